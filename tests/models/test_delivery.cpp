/*
 * Checks how a Delivery is read from a JSON row and written back: defaults for absent members,
 * numbers taken as text, dates turned into local time, and repeat_info given as a map or as JSON
 * text. A member of the wrong type fails the row with an error that starts with its name, whereas
 * an unusable repeat_info is dropped and the row survives. The time zone is set once for the whole
 * process before the first test, and the expected local times depend on it.
 */
#include "json_object.h"
#include "models/delivery/delivery.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// Only the fixed start of the log line is matched; what follows it is left open.
const QRegularExpression repeatInfoError(QStringLiteral("^Error parsing repeat_info JSON string: "));

} // namespace

class TestDelivery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void emptyRowGivesDefaults();
    void valuesTakeTheirTextForm();
    void recurrenceFlag_data();
    void recurrenceFlag();
    void deliveredDate_data();
    void deliveredDate();
    void badMembersFailTheRow_data();
    void badMembersFailTheRow();
    void parseRepeatInfo_data();
    void parseRepeatInfo();
    void repeatInfoTextAndMapAgreeInRow();
    void toJsonWritesItsKeysInOrder();
};

// Qt Test runs this once before the other slots, so TZ is in place before the first local time is
// worked out. With this zone 12:00 UTC is 17:30 local.
void TestDelivery::initTestCase()
{
    // A zone off UTC, without summer time, so that zone conversions show.
    qputenv("TZ", "Asia/Kolkata");
}

void TestDelivery::emptyRowGivesDefaults()
{
    // A missing date becomes the current time, which has no fixed expected value. The two clock
    // readings enclose the parse, and the result must lie between them.
    const QDateTime before = QDateTime::currentDateTime();
    const Result<Delivery> parsed = Delivery::fromJson({});
    const QDateTime after = QDateTime::currentDateTime();
    QVERIFY(parsed.ok());
    const Delivery &d = parsed.value();
    QCOMPARE(d.id, QString());
    QCOMPARE(d.receiverName, QStringLiteral("-"));
    QCOMPARE(d.receiverPhone, QStringLiteral("-"));
    QCOMPARE(d.receiverAddress, QStringLiteral("-"));
    QCOMPARE(d.deliveryCode, QStringLiteral("-"));
    QCOMPARE(d.stateDelivery, QStringLiteral("Unknown"));
    QCOMPARE(d.typeDelivery, QStringLiteral("Standard"));
    QVERIFY(d.deliveredDate >= before && d.deliveredDate <= after);
    QCOMPARE(d.deliveredDate.timeSpec(), Qt::LocalTime);
    QVERIFY(!d.isRecurring);
    QCOMPARE(d.recurringState, 0);
    // These members have no default value: their absence is kept as an empty optional.
    QVERIFY(!d.parentDeliveryId);
    QVERIFY(!d.repeatInfo);
    QVERIFY(!d.images);

    // Null members take the same defaults as missing ones.
    const Result<Delivery> nulls = Delivery::fromJson(
        jsonObject(R"({"id": null, "receiver_name": null, "state_delivery": null, "type_delivery": null,
                "delivered_date": null, "recurring_state": null, "repeat_info": null, "images": null,
                "parent_delivery_id": null})"));
    QVERIFY2(nulls.ok(), qPrintable(nulls.error()));
    QCOMPARE(nulls.value().id, QString());
    QCOMPARE(nulls.value().receiverName, QStringLiteral("-"));
    QCOMPARE(nulls.value().stateDelivery, QStringLiteral("Unknown"));
    QCOMPARE(nulls.value().typeDelivery, QStringLiteral("Standard"));
    // Only the lower bound is checked, because this second parse runs after the reading in "after"
    // was taken.
    QVERIFY(nulls.value().deliveredDate >= before);
    QVERIFY(!nulls.value().parentDeliveryId && !nulls.value().images && !nulls.value().repeatInfo);
}

// Numbers in text members turn into their digits: the id 15 becomes "15" and the parent id 7
// becomes "7". recurring_state stays an integer.
void TestDelivery::valuesTakeTheirTextForm()
{
    const Result<Delivery> parsed = Delivery::fromJson(
        jsonObject(R"({"id": 15, "receiver_name": "Rana", "receiver_phone": 5550101, "receiver_address": "1 Main St",
                "state_delivery": "delivered", "type_delivery": "express", "parent_delivery_id": 7,
                "delivery_code": "DL-9", "recurring_state": 10, "images": ["a.png", "b.png"]})"));
    QVERIFY2(parsed.ok(), qPrintable(parsed.error()));
    const Delivery &d = parsed.value();
    QCOMPARE(d.id, QStringLiteral("15"));
    QCOMPARE(d.receiverName, QStringLiteral("Rana"));
    QCOMPARE(d.receiverPhone, QStringLiteral("5550101"));
    QCOMPARE(d.stateDelivery, QStringLiteral("delivered"));
    QCOMPARE(d.typeDelivery, QStringLiteral("express"));
    QCOMPARE(d.parentDeliveryId, std::optional<QString>(QStringLiteral("7")));
    QCOMPARE(d.deliveryCode, QStringLiteral("DL-9"));
    QCOMPARE(d.recurringState, 10);
    QCOMPARE(d.images, std::optional<QStringList>(QStringList{"a.png", "b.png"}));
}

// The value is raw JSON that is pasted into the row, so the quoted rows are texts and the others
// numbers, booleans or null. 1.0 counts as true although JSON reads it as a real.
void TestDelivery::recurrenceFlag_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("recurring");
    QTest::newRow("1") << "1" << true;
    QTest::newRow("true") << "true" << true;
    QTest::newRow("text 1") << "\"1\"" << true;
    QTest::newRow("1.0") << "1.0" << true;
    QTest::newRow("text 0") << "\"0\"" << false;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("false") << "false" << false;
    QTest::newRow("null") << "null" << false;
}

void TestDelivery::recurrenceFlag()
{
    QFETCH(QString, value);
    QFETCH(bool, recurring);
    const Result<Delivery> parsed =
        Delivery::fromJson(jsonObject(QStringLiteral(R"({"is_recurring": %1})").arg(value)));
    QVERIFY(parsed.ok());
    QCOMPARE(parsed.value().isRecurring, recurring);
}

// Each row names the same moment in another form. 14:00 at +02:00 is 12:00 UTC, and 17:30 without
// a zone is read as local, which is 12:00 UTC once the 5:30 hours are taken off.
void TestDelivery::deliveredDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("moment");
    const QDateTime utcNoon(QDate(2024, 3, 10), QTime(12, 0), Qt::UTC);
    QTest::newRow("Z") << "2024-03-10T12:00:00Z" << utcNoon;
    QTest::newRow("offset") << "2024-03-10T14:00:00+02:00" << utcNoon;
    // Six digits are finer than the milliseconds that QTime holds, and must be accepted all the
    // same.
    QTest::newRow("fraction and Z") << "2024-03-10T12:00:00.000000Z" << utcNoon;
    QTest::newRow("no zone is local") << "2024-03-10T17:30:00" << utcNoon;
    QTest::newRow("space between date and time") << "2024-03-10 17:30:00" << utcNoon;
}

void TestDelivery::deliveredDate()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, moment);
    const Result<Delivery> parsed =
        Delivery::fromJson(jsonObject(QStringLiteral(R"({"delivered_date": "%1"})").arg(text)));
    QVERIFY2(parsed.ok(), qPrintable(parsed.error()));
    // Comparing moments would also pass for a value left in UTC or at +02:00, so the next two
    // checks pin down the local form and the clock time.
    QCOMPARE(parsed.value().deliveredDate.toUTC(), moment);
    QCOMPARE(parsed.value().deliveredDate.timeSpec(), Qt::LocalTime);
    QCOMPARE(parsed.value().deliveredDate.time(), QTime(17, 30)); // Kolkata is UTC+05:30
}

void TestDelivery::badMembersFailTheRow_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("member");
    QTest::newRow("date not a date") << R"({"delivered_date": "tomorrow"})"
                                     << "delivered_date";
    // The form is right but the day does not exist, as February 2024 ends on the 29th. The date
    // must fail and not roll over into March.
    QTest::newRow("date out of range") << R"({"delivered_date": "2024-02-30T10:00:00"})"
                                       << "delivered_date";
    // A number is not taken as a count of seconds; the date has to be a text.
    QTest::newRow("date a number") << R"({"delivered_date": 1700000000})"
                                   << "delivered_date";
    // Only a JSON integer will do for recurring_state. This is stricter than is_recurring, which
    // takes both "1" and 1.0.
    QTest::newRow("state a text") << R"({"recurring_state": "10"})"
                                  << "recurring_state";
    QTest::newRow("state a real") << R"({"recurring_state": 10.0})"
                                  << "recurring_state";
    QTest::newRow("images a text") << R"({"images": "a.png"})"
                                   << "images";
    // One wrong element fails the whole row; the 3 is neither skipped nor turned into text.
    QTest::newRow("images with a number") << R"({"images": ["a.png", 3]})"
                                          << "images";
}

void TestDelivery::badMembersFailTheRow()
{
    QFETCH(QString, row);
    QFETCH(QString, member);
    const Result<Delivery> parsed = Delivery::fromJson(jsonObject(row));
    QVERIFY(!parsed.ok());
    QVERIFY2(parsed.error().startsWith(member), qPrintable(parsed.error()));
}

// Only a text is tried as JSON, so only a text can fail with a log line. Null, a number and a list
// give no map and stay silent. The text "[]" is good JSON but holds no map, so it is logged like
// garbage.
void TestDelivery::parseRepeatInfo_data()
{
    QTest::addColumn<QString>("value");    // the member's JSON
    QTest::addColumn<QString>("expected"); // the map's JSON; empty for none
    QTest::addColumn<bool>("logged");
    const QString map =
        QStringLiteral(R"({"is_recurring":true,"frequency":"WEEKLY","interval":1,"by_day":"MO,TU,WE,TH,FR",)"
                       R"("ends":"after","until":null,"count":10})");
    // Escaping the quotes lets the map stand inside a JSON string: {"count":10} becomes
    // {\"count\":10}. The map contains no backslash, so nothing else needs escaping.
    QString mapAsText = map;
    mapAsText.replace(QLatin1Char('"'), QLatin1String("\\\""));
    QTest::newRow("map") << map << map << false;
    QTest::newRow("JSON text of a map") << QStringLiteral("\"%1\"").arg(mapAsText) << map << false;
    QTest::newRow("JSON text of a list") << R"("[]")"
                                         << "" << true;
    QTest::newRow("garbage text") << R"("{not json")"
                                  << "" << true;
    QTest::newRow("empty text") << R"("")"
                                << "" << true;
    QTest::newRow("null") << "null"
                          << "" << false;
    QTest::newRow("number") << "5"
                            << "" << false;
    QTest::newRow("list") << R"(["MO"])"
                          << "" << false;
}

void TestDelivery::parseRepeatInfo()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QFETCH(bool, logged);
    // The expected message must be announced before the call that logs it. Qt Test fails the row
    // if it does not come, so this is a check and not just a way to keep the output quiet.
    if (logged)
        QTest::ignoreMessage(QtDebugMsg, repeatInfoError);
    // The dereference requires that each value in the rows is well-formed JSON; the garbage sits
    // inside a JSON string.
    const std::optional<Json::Object> info = Delivery::parseRepeatInfo(*Json::parse(value.toUtf8()));
    if (expected.isEmpty()) {
        QVERIFY(!info);
    } else {
        QVERIFY(info);
        // Comparing the written text checks the order of the keys as well, and that the null in
        // "until" is kept.
        QCOMPARE(QString::fromStdString(Json::write(*info)), expected);
    }
}

void TestDelivery::repeatInfoTextAndMapAgreeInRow()
{
    // by_day is a list here and a comma-separated text in the rows of parseRepeatInfo(): the
    // content of the map is carried along whatever its form.
    const Result<Delivery> asMap = Delivery::fromJson(
        jsonObject(R"({"repeat_info": {"frequency": "DAILY", "interval": 2, "by_day": ["MO", "FR"]}})"));
    const Result<Delivery> asText = Delivery::fromJson(
        jsonObject(R"({"repeat_info": "{\"frequency\": \"DAILY\", \"interval\": 2, \"by_day\": [\"MO\", \"FR\"]}"})"));
    QVERIFY(asMap.ok() && asText.ok());
    QVERIFY(asMap.value().repeatInfo);
    QCOMPARE(*asText.value().repeatInfo, *asMap.value().repeatInfo);

    // A bad text never fails the row.
    QTest::ignoreMessage(QtDebugMsg, repeatInfoError);
    // Here the same text "[]" goes through the whole row, where the failure must end as an empty
    // optional.
    const Result<Delivery> bad = Delivery::fromJson(jsonObject(R"({"id": 1, "repeat_info": "[]"})"));
    QVERIFY(bad.ok());
    QVERIFY(!bad.value().repeatInfo);
}

void TestDelivery::toJsonWritesItsKeysInOrder()
{
    const Result<Delivery> parsed = Delivery::fromJson(
        jsonObject(R"({"images": ["x.png"], "recurring_state": 10, "repeat_info": {"frequency": "MONTHLY"},
                "id": 3, "is_recurring": 1, "delivered_date": "2024-03-10T12:00:00.250Z", "extra": true})"));
    QVERIFY2(parsed.ok(), qPrintable(parsed.error()));
    // The written record leaves out images, recurring_state and the unknown "extra", although the
    // input has them. The id 3 comes out as text, and the parent id is written as null and not
    // omitted. The date is local time without a zone: 12:00:00.250 UTC plus 5:30 hours is
    // 17:30:00.250.
    QCOMPARE(QString::fromStdString(Json::write(parsed.value().toJson())),
             QStringLiteral(R"({"id":"3","receiver_name":"-","receiver_phone":"-","receiver_address":"-",)"
                            R"("state_delivery":"Unknown","type_delivery":"Standard",)"
                            R"("delivered_date":"2024-03-10T17:30:00.250","is_recurring":true,)"
                            R"("parent_delivery_id":null,"delivery_code":"-",)"
                            R"("repeat_info":{"frequency":"MONTHLY"}})"));

    // What toJson writes reads back to the same record.
    const Result<Delivery> again = Delivery::fromJson(parsed.value().toJson());
    QVERIFY(again.ok());
    // This holds because a date without a zone is read as local time, so 17:30:00.250 leads back
    // to the same moment, as long as the zone does not change between writing and reading.
    QCOMPARE(again.value().deliveredDate, parsed.value().deliveredDate);
    // The records are compared through toJson(), so images and recurring_state, which it does not
    // write, have no part in the check.
    QCOMPARE(again.value().toJson(), parsed.value().toJson());
}

QTEST_GUILESS_MAIN(TestDelivery)
#include "test_delivery.moc"
