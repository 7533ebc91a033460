// The chat codec: request frames byte for byte, the Base64 forms of content
// and message information with their fallbacks, message times and the
// notification carried by a "notification" event.
#include "modules/chatV2/chat_protocol.h"
#include "support/api_fixture.h"

#include <QTest>

// Checks the chat codec as plain functions, with no connection, screen or stored state. The frame,
// encoding, receiving, time and notification tests are tables: a data slot fills rows of input and
// expected text, and the slot of the same name fetches one row and compares. JSON is compared as
// written text, so the order of keys and the difference between 12 and "12" count as much as the
// values. The declarations here let the JSON types stand in table columns. Missing values are
// written as empty text in the tables and turned into a null pointer or an empty optional by the
// slots.
Q_DECLARE_METATYPE(Json::Object)
Q_DECLARE_METATYPE(Json::Value)

using namespace ChatProtocol;

// Qt Test finds a table by name: requestFrames_data() is run before requestFrames(), which then
// runs once per row. Renaming one of the two without the other leaves the test without its rows.
class TestChatProtocol : public QObject {
    Q_OBJECT

private slots:
    void requestFrames_data();
    void requestFrames();
    void roomNumbers_data();
    void roomNumbers();
    void encodingIsByteExact_data();
    void encodingIsByteExact();
    void contentRoundTrip();
    void receivedContent_data();
    void receivedContent();
    void receivedMessageInformation_data();
    void receivedMessageInformation();
    void storedFiles();
    void times_data();
    void times();
    void notifications_data();
    void notifications();
    void notificationFieldsFilled();
};

void TestChatProtocol::requestFrames_data()
{
    QTest::addColumn<Json::Object>("frame");
    QTest::addColumn<QString>("expected");
    // A short session token shared by the rows. Builders differ in where they take it:
    // getUserStatus and leaveRoom have it second, updateRoomMembers too, the others that need it
    // have it first. Both arguments are text, so a swap would compile and show up only in the
    // expected frame.
    const QString s = QStringLiteral("sess");
    QTest::newRow("Register") << registerFrame("dana", "ct")
                              << R"({"event":"Register","username":"dana","token":"ct"})";
    QTest::newRow("Ping") << pingFrame() << R"({"event":"Ping"})";
    QTest::newRow("GetRooms") << getRooms(s) << R"({"event":"GetRooms","data":{"session_token":"sess"}})";
    // The same event is built in two shapes. For a partner the name goes under user_id after the
    // token; for a room member it goes under username before the token. The rows keep the two from
    // being merged.
    QTest::newRow("GetUserStatus of a partner")
        << getPartnerStatus(s, "omar")
        << R"({"event":"GetUserStatus","data":{"session_token":"sess","user_id":"omar"}})";
    QTest::newRow("GetUserStatus of a room member")
        << getUserStatus("omar", s) << R"({"event":"GetUserStatus","data":{"username":"omar","session_token":"sess"}})";
    QTest::newRow("GetLastMessagesInRoom")
        << getLastMessagesInRoom(s, "12")
        << R"({"event":"GetLastMessagesInRoom","data":{"session_token":"sess","room":12}})";
    QTest::newRow("GetPrevMessagesInRoom")
        << getPrevMessagesInRoom(s, "12", 40)
        << R"({"event":"GetPrevMessagesInRoom","data":{"session_token":"sess","room":12,"last_id":40}})";
    // The room is sent under room_id here, while GetUsersInRoom in the next row uses room. The
    // number is written without quotes although the builder takes the room as text.
    QTest::newRow("GetRoomUsers") << getRoomUsers(s, "12")
                                  << R"({"event":"GetRoomUsers","data":{"session_token":"sess","room_id":12}})";
    // A room that is no number is still sent, as room 0: roomNumber("abc") gives 0 and the frame
    // is built around it.
    QTest::newRow("GetUsersInRoom") << getUsersInRoom(s, "abc")
                                    << R"({"event":"GetUsersInRoom","data":{"session_token":"sess","room":0}})";
    // Content and information are each encoded to Base64 text before they go into the frame, so
    // the server receives two strings and no nested objects. The same two strings are checked on
    // their own in encodingIsByteExact_data().
    QTest::newRow("BroadcastMessage")
        << broadcastMessage(s, "12", messageContent("hi"), messageInformation())
        << R"({"event":"BroadcastMessage","data":{"session_token":"sess","room":12,"message":"eyJ0ZXh0IjoiaGkifQ==","msginfo":"eyJyZXBsaWVzIjpbXX0="}})";
    QTest::newRow("LastSeenMsg") << lastSeenMsg(s, "12", 91)
                                 << R"({"event":"LastSeenMsg","data":{"session_token":"sess","room":12,"msg_id":91}})";
    QTest::newRow("DeleteMessageInRoom")
        << deleteMessageInRoom(s, "12", 91)
        << R"({"event":"DeleteMessageInRoom","data":{"session_token":"sess","room":12,"msg_id":91}})";
    // The description is not passed in but follows from the room type: "direct" gives "Direct
    // message" and "group" gives "Group chat". The name of a direct room is both user names joined
    // by a comma and a space.
    QTest::newRow("new direct room")
        << makeRoom(s, directRoomName("dana", "omar"), "direct", {"dana", "omar"})
        << R"({"event":"UpdateOrMakeRoom","data":{"session_token":"sess","name":"dana, omar","room_type":"direct","users":["dana","omar"],"description":"Direct message"}})";
    QTest::newRow("new group")
        << makeRoom(s, "Ops", "group", {"dana", "omar", "lee"})
        << R"({"event":"UpdateOrMakeRoom","data":{"session_token":"sess","name":"Ops","room_type":"group","users":["dana","omar","lee"],"description":"Group chat"}})";
    QTest::newRow("members of a room")
        << updateRoomMembers("12", s, "Ops", "Night shift", {"dana"})
        << R"({"event":"UpdateOrMakeRoom","data":{"room":12,"session_token":"sess","name":"Ops","description":"Night shift","users":["dana"]}})";
    QTest::newRow("LeaveRoom") << leaveRoom("12", s)
                               << R"({"event":"LeaveRoom","data":{"room":12,"session_token":"sess"}})";
}

void TestChatProtocol::requestFrames()
{
    QFETCH(Json::Object, frame);
    QFETCH(QString, expected);
    QCOMPARE(written(frame), expected);
}

void TestChatProtocol::roomNumbers_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<qint64>("number");
    QTest::newRow("digits") << "12" << qint64(12);
    QTest::newRow("letters") << "abc" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    // The whole text must be a number; leading digits are not taken, so "12a" gives 0 and not 12.
    QTest::newRow("digits and letters") << "12a" << qint64(0);
    // This is 2 to the power of 53 plus 1, the first whole number a double cannot hold. A
    // conversion by way of a double would come back as 9007199254740992.
    QTest::newRow("large") << "9007199254740993" << qint64(9007199254740993);
}

void TestChatProtocol::roomNumbers()
{
    QFETCH(QString, room);
    QFETCH(qint64, number);
    QCOMPARE(roomNumber(room), number);
}

void TestChatProtocol::encodingIsByteExact_data()
{
    QTest::addColumn<Json::Object>("value");
    QTest::addColumn<QString>("encoded");
    // Padding is kept. {"text":"hi"} is 13 bytes, one more than a multiple of three, so its Base64
    // ends in two equals signs; {"replies":[]} in the next row has 14 bytes and ends in one.
    QTest::newRow("text") << messageContent("hi") << "eyJ0ZXh0IjoiaGkifQ==";
    QTest::newRow("information") << messageInformation() << "eyJyZXBsaWVzIjpbXX0=";
    // With an id the information gains reply_to after replies, as a number when a number was
    // given. Without one the key is left out and not written as null.
    QTest::newRow("reply") << messageInformation(17) << "eyJyZXBsaWVzIjpbXSwicmVwbHlfdG8iOjE3fQ==";
}

void TestChatProtocol::encodingIsByteExact()
{
    QFETCH(Json::Object, value);
    QFETCH(QString, encoded);
    QCOMPARE(encode(value), encoded);
}

void TestChatProtocol::contentRoundTrip()
{
    // Letters outside ASCII and an emoji made of two code points must survive as UTF-8, unescaped.
    // Photos and documents are lists, even for one document, while the voice note is a single
    // text.
    const Json::Object content =
        messageContent(QStringLiteral("مرحبا 👋🏽 — ok"), {"chat/a.png", "chat/b.jpg"}, {"docs/report.pdf"},
                       QStringLiteral("voice/n1.m4a"));
    QCOMPARE(written(content),
             QStringLiteral(R"({"text":"مرحبا 👋🏽 — ok","photo":["chat/a.png","chat/b.jpg"],)"
                            R"("document":["docs/report.pdf"],"audio":"voice/n1.m4a"})"));
    // The encoded text is wrapped in a JSON value because the decoders take a pointer to the
    // received value, as found in a frame. The reply id "m-7" shows that text ids stay text on the
    // way back.
    const Json::Value sent = Json::fromQString(encode(content));
    QCOMPARE(written(decodeContent(&sent)), written(content));
    const Json::Value information = Json::fromQString(encode(messageInformation(Json::Value("m-7"))));
    QCOMPARE(decodeMessageInformation(&information), QStringLiteral(R"({"replies":[],"reply_to":"m-7"})"));
}

void TestChatProtocol::receivedContent_data()
{
    // Two kinds of empty must be told apart: an empty cell means the key is missing and becomes a
    // null pointer, while the row "empty" holds two quote characters, which parse to a JSON string
    // without letters.
    QTest::addColumn<QString>("message"); // the received value as JSON; empty: missing
    QTest::addColumn<QString>("content");
    QTest::newRow("missing") << ""
                             << R"({"text":""})";
    QTest::newRow("null") << "null"
                          << R"({"text":""})";
    QTest::newRow("encoded object") << R"("eyJ0ZXh0IjoiaGkiLCJwaG90byI6WyJhLnBuZyJdfQ==")"
                                    << R"({"text":"hi","photo":["a.png"]})";
    QTest::newRow("not Base64") << R"("hello")"
                                << R"({"text":"hello"})";
    // Decoding falls back in steps. Base64 that yields an object is the content itself; Base64
    // that yields other readable text becomes the text of the message, so "[1]" is shown as it
    // stands; whatever does not decode cleanly is kept as received.
    QTest::newRow("Base64 of plain text") << R"("aGk=")"
                                          << R"({"text":"hi"})";
    QTest::newRow("Base64 of a list") << R"("WzFd")"
                                      << R"({"text":"[1]"})";
    QTest::newRow("Base64 of bad UTF-8") << R"("//4=")"
                                         << R"({"text":"//4="})";
    // Base64 is read strictly: missing padding, padding inside and letters outside the standard
    // alphabet make the value plain text. A lenient decoder would turn "aGk" into "hi" and so
    // change a word somebody typed.
    QTest::newRow("unpadded") << R"("aGk")"
                              << R"({"text":"aGk"})";
    QTest::newRow("padding inside") << R"("aG=k")"
                                    << R"({"text":"aG=k"})";
    QTest::newRow("outside the alphabet") << R"("aGk-")"
                                          << R"({"text":"aGk-"})";
    QTest::newRow("empty") << R"("")"
                           << R"({"text":""})";
    QTest::newRow("a number") << "12"
                              << R"({"text":"12"})";
}

void TestChatProtocol::receivedContent()
{
    QFETCH(QString, message);
    QFETCH(QString, content);
    const Json::Value value = message.isEmpty() ? Json::Value() : parsed(message);
    QCOMPARE(written(decodeContent(message.isEmpty() ? nullptr : &value)), content);
}

void TestChatProtocol::receivedMessageInformation_data()
{
    QTest::addColumn<QString>("information"); // as JSON; empty: missing
    QTest::addColumn<QString>("text");
    QTest::newRow("missing") << ""
                             << R"({"replies":[]})";
    QTest::newRow("encoded") << R"("eyJyZXBsaWVzIjpbXSwicmVwbHlfdG8iOjE3fQ==")"
                             << R"({"replies":[],"reply_to":17})";
    // Unlike decodeContent(), this decoder returns text and no object, so a value that is not
    // Base64 comes back unchanged. A missing value gives the information of a message that replies
    // to nothing.
    QTest::newRow("not Base64") << R"("{\"replies\":[]}")"
                                << R"({"replies":[]})";
    QTest::newRow("Base64 of bad UTF-8") << R"("//4=")"
                                         << "//4=";
}

void TestChatProtocol::receivedMessageInformation()
{
    QFETCH(QString, information);
    QFETCH(QString, text);
    const Json::Value value = information.isEmpty() ? Json::Value() : parsed(information);
    QCOMPARE(decodeMessageInformation(information.isEmpty() ? nullptr : &value), text);
}

void TestChatProtocol::storedFiles()
{
    // The base ends with a slash, and "storage/" is put between it and a stored path. An address
    // that already names its host is returned untouched.
    const QString base = QStringLiteral("https://d.example/");
    QCOMPARE(storedFileUrl(QStringLiteral("chat/a.png"), base), QStringLiteral("https://d.example/storage/chat/a.png"));
    QCOMPARE(storedFileUrl(QStringLiteral("https://cdn.example/a.png"), base),
             QStringLiteral("https://cdn.example/a.png"));
}

void TestChatProtocol::times_data()
{
    QTest::addColumn<Json::Value>("time");
    QTest::addColumn<qint64>("millis"); // -1: does not read
    const qint64 instant = 1700000000000;
    QTest::newRow("integer") << Json::Value(instant) << instant;
    QTest::newRow("digits") << Json::Value("1700000000000") << instant;
    QTest::newRow("ISO-8601 UTC") << Json::Value("2023-11-14T22:13:20Z") << instant;
    // 23:13:20 at one hour ahead of UTC is 22:13:20 UTC, the same instant as the rows above.
    QTest::newRow("ISO-8601 with offset") << Json::Value("2023-11-14T23:13:20.000+01:00") << instant;
    // A time without a zone is read as local time. The expected value is computed on the running
    // machine, so the row holds in whatever zone the test runs.
    const QDateTime local(QDate(2026, 3, 4), QTime(9, 30), Qt::LocalTime);
    QTest::newRow("ISO-8601 local") << Json::Value("2026-03-04T09:30:00") << local.toMSecsSinceEpoch();
    QTest::newRow("not a time") << Json::Value("yesterday") << qint64(-1);
    QTest::newRow("negative digits") << Json::Value("-5") << qint64(-1);
    // Twenty digits exceed the largest signed 64-bit number, 9223372036854775807. Such a text must
    // fail to read and not wrap round to some other time.
    QTest::newRow("digits past 64 bits") << Json::Value("99999999999999999999") << qint64(-1);
    QTest::newRow("Arabic-Indic digits") << Json::Value("\u0661\u0662") << qint64(-1);
    QTest::newRow("a flag") << Json::Value(true) << qint64(-1);
    QTest::newRow("missing") << Json::Value() << qint64(-1);
}

void TestChatProtocol::times()
{
    QFETCH(Json::Value, time);
    QFETCH(qint64, millis);
    QCOMPARE(timeMillis(time).value_or(-1), millis);
}

void TestChatProtocol::notifications_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("notification"); // empty: none
    // Fields of the message object are laid over the outer ones: title keeps its place but takes
    // "M", x is added at the end, and message itself stays.
    QTest::newRow("message object wins") << R"({"id":1,"title":"own","message":{"title":"M","x":1}})"
                                         << R"({"id":1,"title":"M","message":{"title":"M","x":1},"x":1})";
    QTest::newRow("message as Base64 JSON")
        << R"({"id":2,"message":"eyJ0aXRsZSI6IlQiLCJib2R5IjoiQiJ9"})"
        << R"({"id":2,"message":"eyJ0aXRsZSI6IlQiLCJib2R5IjoiQiJ9","title":"T","body":"B"})";
    QTest::newRow("message as Base64 of text") << R"({"id":3,"message":"aGk="})"
                                               << R"({"id":3,"message":"aGk="})";
    // An object under notification or data replaces the outer fields instead of being merged with
    // them, which is why the title "outer" is gone.
    QTest::newRow("notification object") << R"({"notification":{"id":4,"title":"N"},"title":"outer"})"
                                         << R"({"id":4,"title":"N"})";
    QTest::newRow("data object") << R"({"data":{"id":5,"title":"D"},"title":"outer"})"
                                 << R"({"id":5,"title":"D"})";
    QTest::newRow("notification that is no object") << R"({"notification":"x","data":{"id":6}})"
                                                    << R"({"id":6})";
    // The message is laid over the outer fields first and the notification looked for afterwards,
    // so one nested inside the message is found too.
    QTest::newRow("notification inside the message") << R"({"message":{"notification":{"id":7,"title":"in"}}})"
                                                     << R"({"id":7,"title":"in"})";
    QTest::newRow("JSON text") << R"("{\"id\":8,\"title\":\"J\"}")"
                               << R"({"id":8,"title":"J"})";
    QTest::newRow("JSON text of a list") << R"("[1]")"
                                         << "";
    QTest::newRow("not JSON") << R"("hello")"
                              << "";
    QTest::newRow("list") << "[1]"
                          << "";
    QTest::newRow("null") << "null"
                          << "";
}

void TestChatProtocol::notifications()
{
    QFETCH(QString, data);
    QFETCH(QString, notification);
    const std::optional<Json::Object> extracted = extractNotification(parsed(data));
    // An empty object would be written as {}, so the empty text stands unmistakably for no
    // notification.
    QCOMPARE(extracted ? written(*extracted) : QString(), notification);
}

void TestChatProtocol::notificationFieldsFilled()
{
    // The time of receipt is passed in and has milliseconds, so the filled id and created_at can
    // be predicted exactly. A missing id becomes the milliseconds since the epoch as text, and
    // created_at is local time without an offset.
    const QDateTime received(QDate(2026, 5, 1), QTime(10, 15, 30, 250), Qt::LocalTime);
    const QString millis = QString::number(received.toMSecsSinceEpoch());
    QCOMPARE(
        written(normalizeNotification(parsed(R"({"title":"T"})").get_object(), received)),
        QStringLiteral(R"({"title":"T","read_at":null,"created_at":"2026-05-01T10:15:30.250","id":"%1"})").arg(millis));
    // A null id or created_at counts as missing and is filled where it stands; keys that are
    // absent are added at the end, read_at first. An unread notification keeps read_at as null.
    QCOMPARE(written(normalizeNotification(parsed(R"({"id":null,"created_at":null,"read_at":null})").get_object(),
                                           received)),
             QStringLiteral(R"({"id":"%1","created_at":"2026-05-01T10:15:30.250","read_at":null})").arg(millis));
    QCOMPARE(
        written(normalizeNotification(
            parsed(R"({"id":9,"created_at":"2026-01-01T00:00:00","read_at":"2026-01-02"})").get_object(), received)),
        QStringLiteral(R"({"id":9,"created_at":"2026-01-01T00:00:00","read_at":"2026-01-02"})"));
}

// The codec needs no window, so a plain core application is enough. The .moc include after it is
// required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestChatProtocol)
#include "test_chat_protocol.moc"
