// The international phone-number field: the complete number it reports, the
// invalid-number message, digits of other scripts and the country search.
#include "support/api_fixture.h"

#include "platform/navigator.h"
#include "widgets/formFields/outlined_text_field.h"
#include "widgets/formFields/phone_number_field.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// Drives a phone-number field as a user would, typing digits, emptying it and picking a country,
// and compares the number it reports with its message and text. init() gives each test a shown
// window with a Navigator, and make() opens a page holding the field there, so that the country
// dialog has somewhere to open. type() sends the characters one by one, and openCountries()
// presses the button and hands back the list. Typed numbers and searches are tables of rows; a few
// direct checks of PhoneNumbers come last.
class TestPhoneNumberField : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startsOnTheUnitedStatesWithoutAMessage();
    void typedNumbers_data();
    void typedNumbers();
    void emptiedAfterTypingIsInvalid();
    void countrySearch_data();
    void countrySearch();
    void choosingACountryReportsItsNumber();
    void unknownRegionsAreNotCountries();

private:
    PhoneNumberField *make(const QString &region = QStringLiteral("US"));
    void type(PhoneNumberField *field, const QString &text);
    QListWidget *openCountries(PhoneNumberField *field);

    std::unique_ptr<QWidget> _window;
    Navigator *_navigator = nullptr;
};

void TestPhoneNumberField::init()
{
    _window = std::make_unique<QWidget>();
    _window->resize(600, 700);
    _navigator = new Navigator(_window.get());
    // No layout manages the navigator, so it is given the window's size by hand.
    _navigator->resize(600, 700);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void TestPhoneNumberField::cleanup()
{
    // The navigator was created with the window as its parent and goes with it, so the raw pointer
    // must not be used until init() sets it again.
    _window.reset();
    // Objects released with deleteLater() would otherwise wait for an event loop; sending these
    // events here keeps them from living on into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

PhoneNumberField *TestPhoneNumberField::make(const QString &region)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *field = new PhoneNumberField(region);
    // The layout belongs to the page, so adding the field makes the page its parent. Tests get a
    // borrowed pointer and must not delete it.
    column->addWidget(field);
    column->addStretch();
    _navigator->open(page);
    QCoreApplication::processEvents();
    return field;
}

void TestPhoneNumberField::type(PhoneNumberField *field, const QString &text)
{
    // Key events with the text, as a keyboard of any script sends them.
    field->lineEdit()->setFocus();
    for (const QChar c : text) {
        // The character travels in the event's text, with Key_unknown as its key. The loop goes by
        // UTF-16 units, which suits the digits used here, as each fits in one.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field->lineEdit(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field->lineEdit(), &release);
    }
}

QListWidget *TestPhoneNumberField::openCountries(PhoneNumberField *field)
{
    field->countryButton()->click();
    // Nothing waits here, so the dialog must be on top by the time click() returns. Callers have
    // to check for null before using the list.
    if (!field->countryList() || _navigator->top()->objectName() != QLatin1String("countryDialog"))
        return nullptr;
    return field->countryList();
}

void TestPhoneNumberField::startsOnTheUnitedStatesWithoutAMessage()
{
    PhoneNumberField *field = make();
    QCOMPARE(field->country().region, QStringLiteral("US"));
    QCOMPARE(field->country().name, QStringLiteral("United States"));
    // With no digits typed, the number is the calling code alone, and no message is shown yet. The
    // same number after typing and erasing does bring one, as emptiedAfterTypingIsInvalid()
    // checks.
    QCOMPARE(field->completeNumber(), QStringLiteral("+1"));
    QCOMPARE(field->errorText(), QString());
    QVERIFY(field->countryButton()->text().endsWith(QStringLiteral("+1")));
    QCOMPARE(field->findChild<OutlinedTextField *>()->labelText(), QStringLiteral("Phone Number"));
}

void TestPhoneNumberField::typedNumbers_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("error");
    const QString invalid = QStringLiteral("Invalid Mobile Number");
    QTest::newRow("US valid") << "US"
                              << "2015550123"
                              << "+12015550123"
                              << "";
    QTest::newRow("US too short") << "US"
                                  << "123"
                                  << "+1123" << invalid;
    // This row and the next look alike but use two separate Unicode digit ranges, from U+0660 and
    // from U+06F0. Both must come out as ASCII digits.
    QTest::newRow("Arabic-Indic digits") << "US" << QStringLiteral("٢٠١٥٥٥٠١٢٣") << "+12015550123"
                                         << "";
    QTest::newRow("Eastern Arabic-Indic digits") << "US" << QStringLiteral("۲۰۱۵۵۵۰۱۲۳") << "+12015550123"
                                                 << "";
    QTest::newRow("separators dropped") << "US"
                                        << "(201) 555-0123"
                                        << "+12015550123"
                                        << "";
    QTest::newRow("GB mobile") << "GB"
                               << "7400123456"
                               << "+447400123456"
                               << "";
    QTest::newRow("GB too short") << "GB"
                                  << "74001"
                                  << "+4474001" << invalid;
}

void TestPhoneNumberField::typedNumbers()
{
    QFETCH(QString, region);
    QFETCH(QString, typed);
    QFETCH(QString, number);
    QFETCH(QString, error);
    PhoneNumberField *field = make(region);
    QSignalSpy changes(field, &PhoneNumberField::changed);
    type(field, typed);
    QCOMPARE(field->completeNumber(), number);
    // Guards last() below, which must not be called on an empty spy. The final signal has to carry
    // the number as it stands after the last character.
    QVERIFY(!changes.isEmpty());
    QCOMPARE(changes.last().first().toString(), number);
    QCOMPARE(field->errorText(), error);
    // Cutting the calling code off the expected number leaves what the field should show:
    // "+447400123456" without "+44" is "7400123456". So the text itself must hold ASCII digits and
    // no separators, not just the reported number.
    QCOMPARE(field->lineEdit()->text(), number.mid(field->country().dialCode().size()));
}

void TestPhoneNumberField::emptiedAfterTypingIsInvalid()
{
    PhoneNumberField *field = make();
    type(field, QStringLiteral("2015550123"));
    QCOMPARE(field->errorText(), QString());
    field->lineEdit()->selectAll();
    // One Backspace removes the whole selection, so the field goes from a complete number to none
    // in a single edit.
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    QCOMPARE(field->completeNumber(), QStringLiteral("+1"));
    QCOMPARE(field->errorText(), QStringLiteral("Invalid Mobile Number"));
}

void TestPhoneNumberField::countrySearch_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("country");
    QTest::addColumn<int>("code");
    QTest::newRow("by name") << "king"
                             << "United Kingdom" << 44;
    QTest::newRow("by name, case ignored") << "GERMANY"
                                           << "Germany" << 49;
    QTest::newRow("by calling code") << "+971"
                                     << "United Arab Emirates" << 971;
}

void TestPhoneNumberField::countrySearch()
{
    QFETCH(QString, search);
    QFETCH(QString, country);
    QFETCH(int, code);
    PhoneNumberField *field = make();
    QListWidget *list = openCountries(field);
    QVERIFY(list);
    QCOMPARE(field->countrySearch()->placeholderText(), QStringLiteral("Search country"));
    // Counted before typing, as the same list is narrowed in place by the search.
    const int everyCountry = list->count();
    QVERIFY(everyCountry > 200);
    QTest::keyClicks(field->countrySearch(), search);
    QVERIFY(list->count() < everyCountry);
    QList<QListWidgetItem *> rows;
    for (int i = 0; i < list->count(); ++i) {
        // Other countries may match the search too, so the wanted one is picked out by name and
        // must appear exactly once.
        if (list->item(i)->text().contains(country))
            rows.append(list->item(i));
    }
    QCOMPARE(rows.size(), 1);
    QVERIFY(rows.first()->text().endsWith(QStringLiteral("+") + QString::number(code)));
    for (int i = 0; i < list->count(); ++i) {
        const QString row = list->item(i)->text();
        // The plus sign is dropped before comparing, so "+971" looks for "971" in the row. Each
        // remaining row must contain the search text, which shows that the others were filtered
        // out.
        QVERIFY2(row.contains(search.mid(search.startsWith(u'+') ? 1 : 0), Qt::CaseInsensitive), qPrintable(row));
    }
}

void TestPhoneNumberField::choosingACountryReportsItsNumber()
{
    PhoneNumberField *field = make();
    type(field, QStringLiteral("7400123456"));
    QCOMPARE(field->errorText(), QStringLiteral("Invalid Mobile Number"));
    // Created after the typing, so the single signal expected below can come only from choosing
    // the country.
    QSignalSpy changes(field, &PhoneNumberField::changed);
    QListWidget *list = openCountries(field);
    QVERIFY(list);
    QTest::keyClicks(field->countrySearch(), QStringLiteral("united kingdom"));
    QCOMPARE(list->count(), 1);
    // The dialog is remembered before the choice, because its closing is seen by another page
    // being on top. Closing and the change of country may both come later, hence the retries.
    QWidget *dialog = _navigator->top();
    emit list->itemClicked(list->item(0));
    QTRY_VERIFY(_navigator->top() != dialog);
    QTRY_COMPARE(field->country().region, QStringLiteral("GB"));
    // The digits typed under the United States are kept and only the code changes, from +1 to +44.
    // The message goes away without another key press.
    QCOMPARE(field->completeNumber(), QStringLiteral("+447400123456"));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.last().first().toString(), QStringLiteral("+447400123456"));
    QCOMPARE(field->errorText(), QString());
    QVERIFY(field->countryButton()->text().endsWith(QStringLiteral("+44")));
    // The list opens again after a choice.
    QVERIFY(openCountries(field));
}

void TestPhoneNumberField::unknownRegionsAreNotCountries()
{
    QVERIFY(!PhoneNumbers::country(QStringLiteral("ZZ")));
    // The number is one that typedNumbers() accepts for the US, so the refusal comes from the
    // region. The next line turns this round: a known region with no digits.
    QVERIFY(!PhoneNumbers::isValid(QStringLiteral("ZZ"), QStringLiteral("2015550123")));
    QVERIFY(!PhoneNumbers::isValid(QStringLiteral("US"), QString()));
    QCOMPARE(PhoneNumbers::country(QStringLiteral("EG"))->callingCode, 20);
}

QTEST_MAIN(TestPhoneNumberField)
#include "test_phone_number_field.moc"
