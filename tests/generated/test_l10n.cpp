/*
 * Checks the generated string tables and the code that chooses between them: that English and
 * Arabic hold the same keys, which table a locale or a bare name leads to, and which layout
 * direction a load sets. The current locale and the layout direction are shared by the whole
 * process, so init() puts both back before each test function and each data row. Data rows write
 * an absent table as "none", the word that tableName() gives for a null pointer.
 */
#include "generated/intl/messages_all.h"
#include "generated/intl/messages_ar.h"
#include "generated/intl/messages_en.h"
#include "generated/l10n.h"

#include <QGuiApplication>
#include <QTest>

namespace {

// Turning null into a word lets a row expect "no table" through the same string comparison that
// checks a real table's name.
QString tableName(const Intl::MessageLookup *table)
{
    return table ? table->localeName() : QStringLiteral("none");
}

// The length is passed on because a string_view need not end in a null byte.
QString text(std::string_view value)
{
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

} // namespace

class TestL10n : public QObject {
    Q_OBJECT
private slots:
    void init();
    void bothTablesHoldEveryKeyWithText();
    void loadSwitchesStringsAndLayout_data();
    void loadSwitchesStringsAndLayout();
    void switchingBackRestoresEnglishAndLeftToRight();
    void localeNameVerification_data();
    void localeNameVerification();
    void canonicalForm_data();
    void canonicalForm();
    void stringsExistOnlyAfterLoad();
    void delegate_data();
    void delegate();
};

// Qt Test calls this again for each data row, so no row sees the locale left by the one before.
// stringsExistOnlyAfterLoad() depends on it, as it needs a state in which nothing has been loaded.
void TestL10n::init()
{
    Intl::reset();
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

// One index walks both tables, so the keys must stand in the same order in each, not merely form
// the same set.
void TestL10n::bothTablesHoldEveryKeyWithText()
{
    const auto english = MessagesEn::messages.messages();
    const auto arabic = MessagesAr::messages.messages();
    // A key added to both tables, or removed from both, must change this number too; comparing the
    // two sizes would not notice it.
    QCOMPARE(english.size(), std::size_t(137));
    // A failed QCOMPARE leaves the function, so the loop below can index the Arabic table by the
    // English size.
    QCOMPARE(arabic.size(), english.size());
    for (std::size_t i = 0; i < english.size(); ++i) {
        const QString key = text(english[i].key);
        QCOMPARE(text(arabic[i].key), key);
        QVERIFY2(!text(english[i].text).trimmed().isEmpty(), qPrintable(key));
        QVERIFY2(!text(arabic[i].text).trimmed().isEmpty(), qPrintable(key));
        // The lookup must find the text stored at this index, so a key that occurs twice with
        // different texts fails at one of its two places.
        QCOMPARE(MessagesAr::messages.lookupMessage(english[i].key), text(arabic[i].text));
    }
    QCOMPARE(MessagesEn::messages.localeName(), QStringLiteral("en"));
    QCOMPARE(MessagesAr::messages.localeName(), QStringLiteral("ar"));
    QVERIFY(!MessagesEn::messages.lookupMessage("no_such_key"));

    // Arabic wherever a translation is due: only codes and the brand stay Latin-only.
    const QStringList latinInArabic{"CVV", "title"};
    for (const Intl::Message &message : arabic) {
        const QString arabicText = text(message.text);
        const bool hasArabic = std::any_of(arabicText.begin(), arabicText.end(),
                                           [](QChar c) { return c.script() == QChar::Script_Arabic; });
        // The inequality acts as an exclusive or: a key outside the list needs at least one Arabic
        // character in its text, and a listed key must have none. Translating "title" while it is
        // still listed therefore fails as well.
        QVERIFY2(hasArabic != latinInArabic.contains(text(message.key)), message.key.data());
    }
}

void TestL10n::loadSwitchesStringsAndLayout_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("table");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("ar") << QLocale(QLocale::Arabic) << "ar" << Qt::RightToLeft;
    QTest::newRow("ar_EG") << QLocale(QLocale::Arabic, QLocale::Egypt) << "ar" << Qt::RightToLeft;
    QTest::newRow("ar_SA") << QLocale(QLocale::Arabic, QLocale::SaudiArabia) << "ar" << Qt::RightToLeft;
    QTest::newRow("en") << QLocale(QLocale::English) << "en" << Qt::LeftToRight;
    QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "en" << Qt::LeftToRight;
    QTest::newRow("fr") << QLocale(QLocale::French) << "none" << Qt::LeftToRight;
    // Hebrew is written from right to left, yet left to right is expected: without a table the
    // texts are English, so the direction cannot be taken from the script of the requested locale.
    QTest::newRow("he") << QLocale(QLocale::Hebrew) << "none" << Qt::LeftToRight;
}

void TestL10n::loadSwitchesStringsAndLayout()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, table);
    QFETCH(Qt::LayoutDirection, direction);

    // Starting from the opposite direction makes the check below prove that load() sets it. After
    // init() alone, an English row would pass even if load() left the direction untouched.
    QGuiApplication::setLayoutDirection(direction == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
    const S strings = S::load(locale);
    QCOMPARE(QGuiApplication::layoutDirection(), direction);
    // The table is found through the default locale that load() stored, not through the argument,
    // so this checks the stored name as well.
    QCOMPARE(tableName(Intl::findTable(*Intl::defaultLocale())), table);

    // The table "none" gives false here, so the French and Hebrew rows expect the English texts.
    const bool arabic = table == QLatin1String("ar");
    QCOMPARE(strings.cancel(), arabic ? QStringLiteral("الغاء") : QStringLiteral("Cancel"));
    QCOMPARE(strings.save(), arabic ? QStringLiteral("حفظ") : QStringLiteral("Save"));
    QCOMPARE(strings.or_(), arabic ? QStringLiteral("أو") : QStringLiteral("or"));
    QCOMPARE(strings.Sat(), arabic ? QStringLiteral("س") : QStringLiteral("Sat"));
    QCOMPARE(strings.validate_password_length(), arabic
                                                     ? QStringLiteral("يجب الا تقل كلمة المرور عن 6 احرف علي الاقل")
                                                     : QStringLiteral("Password must be at least 6 characters long"));
    QCOMPARE(strings.title(), QStringLiteral("Halvorn"));
}

// Runs a chain of loads in one test, each starting from what the last one left. The first way back
// from Arabic goes through French, which has no table, so the fallback has to undo the Arabic
// strings and direction and not merely leave them alone.
void TestL10n::switchingBackRestoresEnglishAndLeftToRight()
{
    const S arabic = S::load(QLocale(QLocale::Arabic, QLocale::Egypt));
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    QCOMPARE(arabic.sign_in(), QStringLiteral("تسجيل الدخول"));

    S::load(QLocale(QLocale::French));
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    // Strings follow the current locale, whichever object reads them.
    QCOMPARE(arabic.sign_in(), QStringLiteral("Sign In"));

    S::load(QLocale(QLocale::Arabic));
    QCOMPARE(arabic.remember_me(), QStringLiteral("تذكرنى"));
    S::load(QLocale(QLocale::English));
    QCOMPARE(arabic.remember_me(), QStringLiteral("Remember Me"));
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

// The rows follow the fallback from the exact name to its first two letters in lower case.
// "ar_EG", "ar-eg" and "arabic" come down to "ar", while "fr_CA" comes down to "fr", which has no
// table. "e" and the empty name cannot give two letters and must end with no table.
void TestL10n::localeNameVerification_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("table");
    QTest::newRow("exact en") << "en"
                              << "en";
    QTest::newRow("exact ar") << "ar"
                              << "ar";
    QTest::newRow("two letters of ar_EG") << "ar_EG"
                                          << "ar";
    QTest::newRow("two letters of ar-eg") << "ar-eg"
                                          << "ar";
    QTest::newRow("two letters of en_US") << "en_US"
                                          << "en";
    QTest::newRow("upper case to lower") << "AR"
                                         << "ar";
    QTest::newRow("any name starting ar") << "arabic"
                                          << "ar";
    QTest::newRow("fr") << "fr"
                        << "none";
    QTest::newRow("fr_CA") << "fr_CA"
                           << "none";
    QTest::newRow("one letter") << "e"
                                << "none";
    QTest::newRow("empty") << ""
                           << "none";
}

// Separates the lookups that fall back from those that do not. For "ar_EG" the general lookup
// gives the "ar" table and initializeMessages() succeeds, but _messagesExistFor() is false and
// _findExact() finds nothing.
void TestL10n::localeNameVerification()
{
    QFETCH(QString, name);
    QFETCH(QString, table);

    QCOMPARE(tableName(MessagesAll::_findGeneratedMessagesFor(name)), table);
    QCOMPARE(MessagesAll::initializeMessages(name), table != QLatin1String("none"));
    // Only the exact names are tables.
    QCOMPARE(MessagesAll::_messagesExistFor(name), name == QLatin1String("en") || name == QLatin1String("ar"));
    QCOMPARE(tableName(MessagesAll::_findExact(name)), MessagesAll::_messagesExistFor(name) ? name : "none");
}

// The separator counts only as the third character, so "english" stays as it is. A short region
// such as "us" is put in upper case, while "hant" gets the underscore but keeps its lower case.
// "en-u" is too short and keeps even its hyphen.
void TestL10n::canonicalForm_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("canonical");
    QTest::newRow("en-us") << "en-us"
                           << "en_US";
    QTest::newRow("ar_eg") << "ar_eg"
                           << "ar_EG";
    QTest::newRow("three-letter region") << "es-419"
                                         << "es_419";
    QTest::newRow("long region kept") << "zh-hant"
                                      << "zh_hant";
    QTest::newRow("language only") << "ar"
                                   << "ar";
    QTest::newRow("no separator at 3") << "english"
                                       << "english";
    QTest::newRow("too short") << "en-u"
                               << "en-u";
}

void TestL10n::canonicalForm()
{
    QFETCH(QString, name);
    QFETCH(QString, canonical);
    QCOMPARE(Intl::canonicalizedLocale(name), canonical);
}

// Before the first load maybeOf() is empty and of() is a failed result; neither falls back to
// English by itself.
void TestL10n::stringsExistOnlyAfterLoad()
{
    QVERIFY(!S::maybeOf());
    QVERIFY(!S::of().ok());

    // A locale without a table still loads: every text is English.
    S::load(QLocale(QLocale::French));
    // Qt fills in the default territory of a bare language, so French is stored as "fr_FR". The
    // name is kept although it has no table.
    QCOMPARE(Intl::defaultLocale(), std::optional<QString>(QStringLiteral("fr_FR")));
    QVERIFY(S::maybeOf());
    QVERIFY(S::of().ok());
    QCOMPARE(S::of().value().c_delete(), QStringLiteral("Confirm Delete"));
}

// Support goes by language alone: en_CA and ar_MA count although supportedLocales() lists no such
// territories.
void TestL10n::delegate_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("supported");
    QTest::newRow("en") << QLocale(QLocale::English) << true;
    QTest::newRow("en_CA") << QLocale(QLocale::English, QLocale::Canada) << true;
    QTest::newRow("ar") << QLocale(QLocale::Arabic) << true;
    QTest::newRow("ar_MA") << QLocale(QLocale::Arabic, QLocale::Morocco) << true;
    QTest::newRow("fr") << QLocale(QLocale::French) << false;
    QTest::newRow("de_AT") << QLocale(QLocale::German, QLocale::Austria) << false;
}

void TestL10n::delegate()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, supported);

    const AppLocalizationDelegate delegate;
    QCOMPARE(delegate.isSupported(locale), supported);
    QVERIFY(!delegate.shouldReload(AppLocalizationDelegate()));

    const QList<QLocale> locales = AppLocalizationDelegate::supportedLocales();
    QCOMPARE(locales.size(), 2);
    QCOMPARE(locales.at(0).language(), QLocale::English);
    QCOMPARE(locales.at(1).language(), QLocale::Arabic);

    // load() is called for the unsupported rows too. isSupported() does not guard it, so fr and
    // de_AT must still give English texts and left to right.
    const S strings = delegate.load(locale);
    const bool arabic = locale.language() == QLocale::Arabic;
    QCOMPARE(strings.logout(), arabic ? QStringLiteral("الخروج") : QStringLiteral("Logout"));
    QCOMPARE(QGuiApplication::layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
}

// The tests set and read the direction on QGuiApplication, so the main function is the one that
// creates a GUI application, which needs a platform plugin at run time.
QTEST_MAIN(TestL10n)
#include "test_l10n.moc"
