// What the fax screens read of conversations and fax messages: titles and
// contact lines, the delivery icon of a code, the direction and the fax date.
// Runs with TZ=Asia/Tokyo, so a UTC time shown in local time would move by nine hours.
#include "modules/fax_sms/fax_records.h"
#include "support/api_fixture.h"

#include <QFile>
#include <QTest>

// Checks the reading functions of FaxRecords through tables: a slot ending in _data names columns
// and fills rows, and Qt Test runs the matching slot once for each row, where QFETCH takes the
// values back by column name and type. Most records are written as JSON text and parsed, so a row
// can tell the number 1 from the text "1", or null from a missing key. The time zone check in
// initTestCase() runs before all of them.
class TestFaxRecords : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void titles_data();
    void titles();
    void deliveryIcons_data();
    void deliveryIcons();
    void direction_data();
    void direction();
    void faxDates_data();
    void faxDates();
    void messagesAndLatestPreview();
};

void TestFaxRecords::initTestCase()
{
    // A failure here stops the whole run. In a UTC environment the date rows could not tell a time
    // kept in UTC from one converted to local time.
    QCOMPARE(QDateTime(QDate(2024, 3, 5), QTime(12, 0)).offsetFromUtc(), 9 * 3600);
}

void TestFaxRecords::titles_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QString>("name");

    // The card takes the name up to its first blank, so "North Side Clinic" gives "North", while
    // the contact line keeps the whole name.
    QTest::newRow("client of three words") << R"({"remote":"5551234","client":{"name":"North Side Clinic"}})"
                                           << "North : 5551234"
                                           << "North Side Clinic : 5551234"
                                           << "North Side Clinic";
    QTest::newRow("no client") << R"({"remote":"5551234","client":null})"
                               << "5551234"
                               << "5551234"
                               << "5551234";
    QTest::newRow("client key missing") << R"({"remote":"5551234"})"
                                        << "5551234"
                                        << "5551234"
                                        << "5551234";
    // A client object that is present but nameless still brings the separator, hence " : 5551234".
    // The contact name falls back to the number, which here is a JSON number and must come out as
    // the same digits.
    QTest::newRow("client without a name") << R"({"remote":5551234,"client":{}})"
                                           << " : 5551234"
                                           << " : 5551234"
                                           << "5551234";
    // The first blank is at position 0, so the card's first word is empty. The name is not trimmed
    // in the contact line either.
    QTest::newRow("name starting with a blank") << R"({"remote":"5551234","client":{"name":" Harbor"}})"
                                                << " : 5551234"
                                                << " Harbor : 5551234"
                                                << " Harbor";
}

void TestFaxRecords::titles()
{
    QFETCH(QString, record);
    QFETCH(QString, card);
    QFETCH(QString, contact);
    QFETCH(QString, name);
    const Json::Object conversation = parsed(record).as_object();
    QCOMPARE(FaxRecords::cardTitle(conversation), card);
    QCOMPARE(FaxRecords::contactLine(conversation), contact);
    QCOMPARE(FaxRecords::contactName(conversation), name);
}

void TestFaxRecords::deliveryIcons_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("asset");
    QTest::addColumn<QRgb>("tint");

    QTest::newRow("absent") << "{}"
                            << "fax.png" << QRgb(0x61000000);
    QTest::newRow("0") << R"({"sending_status":0})"
                       << "notification-2.png" << QRgb(0xFF6758EA);
    QTest::newRow("5") << R"({"sending_status":5})"
                       << "send.png" << QRgb(0xFF607D8B);
    QTest::newRow("10") << R"({"sending_status":10})"
                        << "in_progress.png" << QRgb(0xFFFF9800);
    QTest::newRow("20") << R"({"sending_status":20})"
                        << "success.png" << QRgb(0xFF4CAF50);
    QTest::newRow("100") << R"({"sending_status":100})"
                         << "fail.png" << QRgb(0xFFF44336);
    // A code that has no icon of its own gets the same icon and tint as a message without a code.
    QTest::newRow("code outside the table") << R"({"sending_status":30})"
                                            << "fax.png" << QRgb(0x61000000);
    QTest::newRow("null") << R"({"sending_status":null})"
                          << "fax.png" << QRgb(0x61000000);
}

void TestFaxRecords::deliveryIcons()
{
    QFETCH(QString, message);
    QFETCH(QString, asset);
    QFETCH(QRgb, tint);
    const FaxRecords::DeliveryIcon icon =
        FaxRecords::deliveryIcon(FaxRecords::deliveryCode(parsed(message).as_object()));
    QCOMPARE(icon.asset, QStringLiteral("assets/icons/fax/") + asset);
    // The value is 0xAARRGGBB and the alpha counts: 0x61 is 97 of 255, about 38 percent opaque.
    // Comparing rgb() instead would lose that.
    QCOMPARE(icon.tint.rgba(), tint);
    // The icon holds a path without a prefix. With ":/" in front it must name a file in the Qt
    // resources linked into this test.
    QVERIFY(QFile::exists(QStringLiteral(":/") + icon.asset));
}

void TestFaxRecords::direction_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("incoming");
    QTest::newRow("number 1") << R"({"direction":1})" << true;
    // Only the JSON number 1 means incoming; the same digit as text does not.
    QTest::newRow("text 1") << R"({"direction":"1"})" << false;
    QTest::newRow("2") << R"({"direction":2})" << false;
    QTest::newRow("absent") << "{}" << false;
}

void TestFaxRecords::direction()
{
    QFETCH(QString, message);
    QFETCH(bool, incoming);
    QCOMPARE(FaxRecords::isIncoming(parsed(message).as_object()), incoming);
}

void TestFaxRecords::faxDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Shown in Tokyo time this would read 11:07 PM.
    QTest::newRow("UTC stays UTC") << "2024-03-05T14:07:00Z"
                                   << "2024-03-05 02:07 PM";
    // 14:07 at two hours ahead of UTC is 12:07 in UTC, which is PM on a twelve-hour clock.
    QTest::newRow("offset shown in UTC") << "2024-03-05T14:07:00+02:00"
                                         << "2024-03-05 12:07 PM";
    // Without a zone the clock time is kept. Taken as Tokyo time and moved to UTC it would become
    // 12:30 AM.
    QTest::newRow("no zone, as written") << "2024-03-05 09:30:00"
                                         << "2024-03-05 09:30 AM";
    QTest::newRow("date alone, midnight") << "2024-03-05"
                                          << "2024-03-05 12:00 AM";
    // Seconds and fractions are cut off, not rounded; rounding up would move this to midnight of
    // the next day.
    QTest::newRow("microseconds") << "2024-03-05T23:59:59.123456Z"
                                  << "2024-03-05 11:59 PM";
    QTest::newRow("unreadable") << "yesterday"
                                << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestFaxRecords::faxDates()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(FaxRecords::formatFaxDate(text), shown);
}

void TestFaxRecords::messagesAndLatestPreview()
{
    // A null list reads as an empty one, so a caller can loop over it without a check.
    QVERIFY(FaxRecords::messages(parsed(R"({"messages":null})").as_object()).empty());
    QCOMPARE(FaxRecords::messages(parsed(R"({"messages":[{"id":1},{"id":2}]})").as_object()).size(), std::size_t(2));
    const Json::Object latest{{"latest_message", Json::Object{{"preview", "https://f.example/a.pdf"}}}};
    QCOMPARE(FaxRecords::latestPreview(latest), QStringLiteral("https://f.example/a.pdf"));
    // A null message and a message without a preview both give an empty string.
    QCOMPARE(FaxRecords::latestPreview(parsed(R"({"latest_message":null})").as_object()), QString());
    QCOMPARE(FaxRecords::latestPreview(parsed(R"({"latest_message":{}})").as_object()), QString());
    QCOMPARE(FaxRecords::ownerName(parsed(R"({"owner":{"name":"Ann Keller"}})").as_object()),
             QStringLiteral("Ann Keller"));
    QCOMPARE(FaxRecords::ownerName(parsed(R"({"owner":{"id":12}})").as_object()), QStringLiteral("N/A"));
}

// No window system is needed: the tests handle values, and QColor works without a GUI application.
QTEST_GUILESS_MAIN(TestFaxRecords)

#include "test_fax_records.moc"
