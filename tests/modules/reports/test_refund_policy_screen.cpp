// The terms page: its fixed sections and the organisation's stored details.
#include "modules/reports/refund_policy_screen.h"
#include "shared/local/cache_helper.h"
#include "support/test_support.h"

#include <QCoroTask>
#include <QDate>
#include <QLabel>
#include <QTest>

#include <memory>

// Builds the terms page without a server and compares its labels with the expected texts. The page
// takes the organisation's name, email and address from CacheHelper, so init gives each test an
// empty store in a temporary directory and cleanup lets go of it again. One test checks the fixed
// sections and their numbering, one the texts that depend on stored values, and one that a page
// already built picks up a value stored later.
class TestRefundPolicyScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void sectionsInOrder();
    void organisationDetails_data();
    void organisationDetails();
    void valuesAreReadOnEveryBuild();

private:
    std::unique_ptr<TemporaryHome> _home;
};

void TestRefundPolicyScreen::init()
{
    // The directory must exist before the cache is pointed into it, and the cache must be pointed
    // there before it is initialised. waitFor runs the event loop until the coroutine has
    // finished, so the tests start with a ready cache.
    _home = std::make_unique<TemporaryHome>();
    CacheHelper::resetForTesting(_home->path() + QStringLiteral("/prefs"));
    QCoro::waitFor(CacheHelper::init());
}

void TestRefundPolicyScreen::cleanup()
{
    // The cache is reset first, while the directory that holds its store still exists.
    CacheHelper::resetForTesting();
    _home.reset();
}

void TestRefundPolicyScreen::sectionsInOrder()
{
    RefundPolicyScreen screen;
    QStringList headings;
    for (QLabel *label : screen.findChildren<QLabel *>(QStringLiteral("heading")))
        headings.append(label->text());
    // 21 fixed sections, then the contact one.
    QCOMPARE(RefundPolicyScreen::fixedSections().size(), 21);
    // The numbering ends at 21 although there are 22 headings, because 4.1 has a section of its
    // own.
    QCOMPARE(headings.size(), 22);
    QCOMPARE(headings.first(), QStringLiteral("1. Introduction"));
    QCOMPARE(headings.indexOf(QStringLiteral("4.1 All rights reserved")),
             headings.indexOf(QStringLiteral("4. Intellectual property")) + 1);
    // 4.1 takes index 4, so from section 5 on a section's index equals its number: "5." is at 5
    // and "20." at 20. Adding or removing a subsection shifts the indexes used below.
    QCOMPARE(headings.indexOf(QStringLiteral("5. Newsletter")), 5);
    QCOMPARE(headings.at(20), QStringLiteral("20. Choice of Law and Jurisdiction"));
    QCOMPARE(headings.last(), QStringLiteral("21. Contact information"));
    for (QLabel *body : screen.findChildren<QLabel *>(QStringLiteral("body")))
        QVERIFY(!body->text().isEmpty());
    // The warranty section ends with its two points, each on its own line.
    const QString warranties = RefundPolicyScreen::fixedSections().at(10).body;
    // Section 10 is at index 10. Its lead text and the two points make three lines, so splitting
    // at the line breaks gives 3 parts.
    QCOMPARE(warranties.split(QLatin1Char('\n')).size(), 3);
    QVERIFY(RefundPolicyScreen::fixedSections().at(18).body.contains(QStringLiteral("Halvorn")));
    QCOMPARE(screen.title(), QStringLiteral("POLICY"));
}

void TestRefundPolicyScreen::organisationDetails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("introductionName");
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QString>("footerName");
    // The three values are filled in by one arg() call, which replaces all the markers in a single
    // pass, so a percent sign inside a value is not taken for another marker.
    const QString contact = QStringLiteral("This website is owned and operated by %1\nYou may contact us regarding "
                                           "these Terms and Conditions by writing or emailing us at the following "
                                           "address: %2 %3");
    // A missing name has two substitutes: the introduction and the footer use a default name,
    // while the contact section says N/A.
    QTest::newRow("nothing stored") << QString() << QString() << QString() << QStringLiteral("Orvane")
                                    << contact.arg(QStringLiteral("N/A"), QStringLiteral("N/A"), QStringLiteral("N/A"))
                                    << QStringLiteral("Orvane");
    // Email and address fall back one by one; having a name does not depend on them.
    QTest::newRow("name only") << QStringLiteral("Northwind Facilities") << QString() << QString()
                               << QStringLiteral("Northwind Facilities")
                               << contact.arg(QStringLiteral("Northwind Facilities"), QStringLiteral("N/A"),
                                              QStringLiteral("N/A"))
                               << QStringLiteral("Northwind Facilities");
    QTest::newRow("all three") << QStringLiteral("Northwind Facilities") << QStringLiteral("office@northwind.example")
                               << QStringLiteral("12 Harbour St, Halifax")
                               << QStringLiteral("Northwind Facilities")
                               << contact.arg(QStringLiteral("Northwind Facilities"),
                                              QStringLiteral("office@northwind.example"),
                                              QStringLiteral("12 Harbour St, Halifax"))
                               << QStringLiteral("Northwind Facilities");
}

void TestRefundPolicyScreen::organisationDetails()
{
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, address);
    QFETCH(QString, introductionName);
    QFETCH(QString, contact);
    QFETCH(QString, footerName);
    const QList<QPair<QString, QString>> values = {{QStringLiteral("organizationName"), name},
                                                   {QStringLiteral("organizationEmailAddress"), email},
                                                   {QStringLiteral("organizationBusinessAddress"), address}};
    for (const auto &[key, value] : values) {
        // An empty column means that the key is not stored at all, which is the case the fallbacks
        // are for, and not that an empty text is stored.
        if (!value.isEmpty())
            QVERIFY(QCoro::waitFor(CacheHelper::saveData(key, Json::fromQString(value))));
    }
    RefundPolicyScreen screen;
    // The screen is never shown here, so the texts must be in place once the constructor has run.
    QCOMPARE(screen.findChild<QLabel *>(QStringLiteral("introduction"))->text(),
             QStringLiteral("Read the terms and conditions of ") + introductionName +
                 QStringLiteral(" . Understand the guidelines, policies, and legal agreements that govern the use "
                                "of our website and our services in Canada. Your trust and compliance are "
                                "important to us."));
    // The fixed sections also name their text label "body", so the search has to start from the
    // contact section.
    QCOMPARE(screen.findChild<QWidget *>(QStringLiteral("contactSection"))
                 ->findChild<QLabel *>(QStringLiteral("body"))
                 ->text(),
             contact);
    QCOMPARE(screen.findChild<QLabel *>(QStringLiteral("footer"))->text(),
             footerName + QStringLiteral(" - ") + QString::number(QDate::currentDate().year()));
}

void TestRefundPolicyScreen::valuesAreReadOnEveryBuild()
{
    // Built while no name is stored, so its first texts use the default name.
    RefundPolicyScreen screen;
    QVERIFY(QCoro::waitFor(CacheHelper::saveData(QStringLiteral("organizationName"), Json::Value("Halvorn Ltd"))));
    // Showing the screen has to read the cache again. The label is looked up afterwards, so it
    // makes no difference whether the page changed its text or replaced it.
    screen.show();
    QVERIFY(screen.findChild<QLabel *>(QStringLiteral("introduction"))->text().contains(QStringLiteral("Halvorn Ltd")));
}

QTEST_MAIN(TestRefundPolicyScreen)
#include "test_refund_policy_screen.moc"
