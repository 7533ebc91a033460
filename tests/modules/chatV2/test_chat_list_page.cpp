// The chat list's page against the stand-in chat server and backend on fake
// timers: display names and room initials, the tiles' previews, times and
// unread dots in their order, the room-list chips with their sheet and
// deletion, opening a room and coming back, and the controls that follow
// the connection.
#include "modules/chatV2/chat_create_screen.h"
#include "modules/chatV2/chat_error_banner.h"
#include "modules/chatV2/chat_list_screen.h"
#include "modules/chatV2/chat_list_users.h"
#include "modules/chatV2/chat_room_display.h"
#include "modules/chatV2/chat_room_list_chips.h"
#include "modules/chatV2/chat_room_lists.h"
#include "modules/chatV2/chat_screen.h"
#include "platform/navigator.h"
#include "platform/text_editing_controller.h"
#include "support/chat_fixture.h"
#include "widgets/chat/initials_avatar.h"
#include "widgets/formFields/outlined_text_field.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QToolButton>

#include <ctime>

using namespace std::chrono_literals;

namespace {

// init() scripts this into the data of the register_success answer, and open() by default waits
// until the screen reports it, so both sides have to use the same constant.
const QString sessionToken = QStringLiteral("12345");

// Serves for single rooms as well as for frames to push; the text has to hold a JSON object at its
// top level, not an array.
Json::Object frameOf(const QString &text)
{
    return parsed(text).get_object();
}

// A missing key and a value that is not a string both come back as an empty string, so compare
// with a non-empty text when the difference matters.
QString storedText(const QString &key)
{
    const Json::Value value = CacheHelper::getData(key);
    return value.is_string() ? Json::toQString(value.get_string()) : QString();
}

// Reads the day and time in the local zone, which initTestCase() sets before the first test.
qint64 localMillis(QDate day, QTime time)
{
    return QDateTime(day, time).toMSecsSinceEpoch();
}

// A message of the room at `at` ms: the Base64 content, and a reply marker when `replyTo` is set.
Json::Object message(qint64 room, const char *author, qint64 at, const Json::Object &content, int replyTo = 0)
{
    // The id comes from the room alone: both messages of room 12 get id 1200, so created_at is
    // what tells them apart.
    Json::Object record{{"id", room * 100},
                        {"room_id", room},
                        {"username", author},
                        {"message", Json::fromQString(ChatProtocol::encode(content))},
                        {"created_at", at}};
    // With replyTo 0 the key is left out altogether instead of being sent empty.
    if (replyTo)
        record["message_information"] =
            Json::fromQString(ChatProtocol::encode(ChatProtocol::messageInformation(replyTo)));
    return record;
}

// Content with words only; a message with a picture calls ChatProtocol::messageContent directly
// with a file list.
Json::Object text(const char *words)
{
    return ChatProtocol::messageContent(QString::fromUtf8(words));
}

// The rooms the list receives, not in tile order; room 15 has no messages.
const char *rooms = R"([
  {"id":15,"name":"Quiet Corner","room_type":"group"},
  {"id":14,"name":"Dispatch","room_type":"group"},
  {"id":12,"name":"alice, bob","room_type":"direct","description":"Direct message","last_message_at":"2025-01-01"},
  {"id":13,"name":"Front Desk","room_type":"group","last_message_at":"2025-01-01"},
  {"id":16,"name":"alice & carol","room_type":"direct","last_message_at":null}])";

// Bob's image is empty here and Carol appears in no answer to GetRoomUsers. So a picture for bob
// proves that the room's users were read, and a picture for carol proves that the partners were.
const char *partners = R"([
  {"id":7,"username":"bob","employee":{"user":{"name":"Bob","username":"bob","image":""}}},
  {"id":8,"username":"carol","employee":{"user":{"name":"Carol","username":"carol","image":"c.png"}}}])";

// The labels as drawn, with a star on a selected chip, so one comparison checks order, wording and
// selection: "All*" is a selected All. More than one chip can carry a star, as lists whose names
// differ only in case are selected together.
QStringList chipLabels(const ChatListScreen &screen)
{
    QStringList labels;
    for (const ChatRoomListChip *chip : screen.chipBar()->chips())
        labels.append(chip->label() + (chip->isSelected() ? QStringLiteral("*") : QString()));
    return labels;
}

// The ids after filtering and in tile order, so the tests can check both with one list.
QList<qint64> shownIds(const ChatListScreen &screen)
{
    QList<qint64> ids;
    for (const Json::Object *room : screen.shownRooms())
        ids.append(Json::integer(*room, "id"));
    return ids;
}

// Builds one entry in the stored form of a list: its name as given, without the capitals of the
// chip's label, and the ids of its rooms. The type lists All, Direct and Group are stored with no
// ids.
Json::Value roomList(const char *name, std::initializer_list<qint64> ids)
{
    Json::Array roomIds;
    for (const qint64 id : ids)
        roomIds.push_back(id);
    return Json::Object{{"name", name}, {"room_ids", std::move(roomIds)}};
}

} // namespace

// Two kinds of time run side by side. The screen gets its timers from _chat, and they move when
// at() is called; sockets, HTTP answers, storage and animations take real time, which waitFor()
// grants by running the event loop. A test scripts its answers and stores its lists first, then
// opens the screen, because the screen asks for rooms and reads the lists as it opens.
class TestChatListPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A zone with daylight saving, for the day after a clock change.
        qputenv("TZ", "Europe/Berlin");
        // Makes the C library take up the value just set, so that the local times built afterwards
        // by localMillis() and the data rows use this zone.
        tzset();
    }
    // Runs before each data row as well as before each plain test, so a row starts with fresh
    // fixtures. The answers and stored values must be in place before a screen opens, as
    // registration and the client request start from there.
    void init()
    {
        QVERIFY(_api.setUp());
        QVERIFY(_chat.setUp());
        // The fixtures begin anew, so the count of fake time has to do so too; open() and
        // finishRun() add their steps to this value.
        _now = 0ms;
        _api.server->script("GET", QStringLiteral("/api/getClients"),
                            ScriptedAnswer::text(200, QByteArray(partners), "application/json"));
        // The tests read and write the room lists under "chatsLists5", whose ending is this id.
        run(CacheHelper::saveData(QStringLiteral("id"), Json::Value(5)));
        // Makes alice the own user: her messages are shown as "You", and her name is taken out of
        // the names of direct rooms.
        run(HiveService::writeData(QStringLiteral("authUser"),
                                   _chat.server->authUser(QStringLiteral("alice"), QStringLiteral("alice-token"))));
        // The session token travels as the plain string in "data". A test that needs another
        // registration scripts "Register" again before it opens the list.
        _chat.server->script(
            QStringLiteral("Register"),
            ChatAnswer::json(Json::Object{{"event", "register_success"}, {"data", Json::fromQString(sessionToken)}}));
        _navigator = std::make_unique<Navigator>();
        _navigator->resize(1000, 700);
        // A bottom page, so that the list lies over something and can be closed like a page in
        // use.
        _navigator->open(new QWidget);
    }
    void cleanup()
    {
        // The navigator goes first because the screens in it were built on a reference to _chat's
        // timers. The fixtures then go in the reverse order of their setup.
        _navigator.reset();
        _chat.tearDown();
        _api.tearDown();
    }

    // Qt Test pairs a slot ending in _data with the test of the same name: it fills the table
    // once, then runs the test for each row with init() and cleanup() around it.
    void displayNames_data();
    void displayNames();
    void namesWithNumbers_data();
    void namesWithNumbers();
    void messageTimes_data();
    void messageTimes();
    void orderByLastMessageWithAnyId();
    void lastMessageTimesKeepEveryRoomAsTheyArrive();
    void tilesNewestFirstWithPreviewsAndDots();
    void roomsViewFollowsLoadingAndRooms();
    void errorBannerClosesItsText();
    void typeChipFiltersAndIsStored();
    void ownListShowsItsRoomsAndRestartKeepsChipOnly();
    void listNamedGroupKeepsEarlierSelection();
    void createRefusesWithoutNameOrRoom_data();
    void createRefusesWithoutNameOrRoom();
    void firstCreateWritesDefaultsThenShowsChip();
    void longPressDeletesSameNamedLists_data();
    void longPressDeletesSameNamedLists();
    void tapWhileDisconnectedOpensNothing();
    void tapOpensRoomAndBackReloads();
    void createRoomFollowsConnectionAndToken();
    void refreshAsksAgainAndEndsAfterASecond();
    void contactsTabLivesWhileShown();

private:
    // Takes a point in fake time counted from init(), not a step. Callers that want a step pass
    // _now plus the step, which is why the new time is kept here.
    void at(std::chrono::milliseconds time)
    {
        _now = time;
        _chat.advanceTo(time);
    }
    // Waits up to 5 s of real time while events are handled, and returns false when the condition
    // still fails. The fake clock stands still meanwhile, so something that hangs on a timer needs
    // at() first.
    bool waitFor(const std::function<bool()> &done) { return QTest::qWaitFor(done, 5000); }
    // Counts the frames since the server was set up, including those of an earlier opening of the
    // list. Tests that expect one more request note the count beforehand and compare with that
    // count plus one.
    int framesOf(const char *event) const { return int(_chat.server->framesOf(QLatin1String(event)).size()); }

    // Answers for the rooms above: their messages, their users, and none for room 15.
    void scriptRooms(const char *list = rooms)
    {
        // A fixed answer for the rooms, while the two routes below look into the frame and answer
        // by room. A test can script GetRooms again after this call to replace the answer.
        _chat.server->script(QStringLiteral("GetRooms"),
                             ChatAnswer::json(Json::Object{{"event", "get_rooms"}, {"data", parsed(list)}}));
        // Read once and captured by value, so the messages of the different rooms are dated from
        // the same day.
        const QDate today = QDate::currentDate();
        _chat.server->route(QStringLiteral("GetLastMessagesInRoom"), [today](const ChatFrameRecord &frame) {
            Json::Array messages;
            // This request names its room in "room", while GetRoomUsers below uses "room_id".
            switch (frame.field("room").as_int64()) {
            case 12:
                messages.push_back(message(12, "alice", localMillis(today, QTime(9, 0)), text("earlier")));
                // The later of the room's two messages, so the one the tile must show. It has a
                // picture but no words and answers message 5, which gives the preview a reply
                // arrow and "Photo"; 15:07 becomes "3:07 PM".
                messages.push_back(message(12, "bob", localMillis(today, QTime(15, 7)),
                                           ChatProtocol::messageContent(QString(), {QStringLiteral("p.png")}), 5));
                break;
            case 13:
                // Written by the own user in a room that does have a "last_message_at", so the
                // missing dot on this tile can come only from the author.
                messages.push_back(message(13, "alice", localMillis(today.addDays(-1), QTime(23, 59)), text("hi")));
                break;
            case 14:
                messages.push_back(message(14, "carol", localMillis(today.addDays(-2), QTime(12, 0)), text("van")));
                break;
            case 16:
                messages.push_back(message(16, "carol", localMillis(today.addDays(-3), QTime(8, 0)), text("ok")));
                break;
            // No frame at all, which is not the same as an empty list of messages: the run has to
            // get past room 15 by its timeout.
            default: return ChatAnswer::none();
            }
            return ChatAnswer::json(Json::Object{{"event", "last_messages_in_room"}, {"data", messages}});
        });
        _chat.server->route(QStringLiteral("GetRoomUsers"), [](const ChatFrameRecord &frame) {
            const qint64 room = frame.field("room_id").as_int64();
            // With the other rooms left unanswered, carol's full name and picture in rooms 14 and
            // 16 have to come from the chat partners.
            if (room != 12)
                return ChatAnswer::none();
            return ChatAnswer::json(parsed(R"({"event":"room_users","room_id":12,"data":[
                {"username":"alice","name":"Alice"},{"username":"bob","name":"Bob","image":"b.png"}]})"));
        });
    }

    // Opens the list over the navigator's first page and lets it register
    // (or, over a live connection, take the stored session token).
    ChatListScreen *open(std::optional<QString> token = sessionToken)
    {
        // The list is built on the fixture's timers, so its delays pass when at() moves them.
        _screen = new ChatListScreen(*_chat.timers);
        _navigator->open(_screen);
        _navigator->show();
        if (!waitFor([&] { return _chat.server->connectionCount() >= 1; }))
            return nullptr;
        // Fake time does not move by itself, so it is pushed on once the connection exists; timers
        // due within 500 ms fire here.
        at(_now + 500ms);
        // Both conditions are needed. When no token is expected the first holds from the start,
        // and the frame count makes the wait real; when the list is opened a second time the count
        // is already above zero, and the token makes it real.
        if (!waitFor([&] { return _screen->sessionToken() == token && framesOf("Register") > 0; }))
            return nullptr;
        return _screen;
    }

    // Runs the last-message run to its end.
    bool finishRun()
    {
        // The bound on the steps turns a run that does not end into a false result instead of a
        // test that hangs.
        for (int step = 0; step < 200 && _screen->loading(); ++step) {
            // A room that answers nothing is settled by its 3 s wait.
            const bool answered = QTest::qWaitFor([&] { return !_screen->waitingForLastMessages(); }, 300);
            // An answered room moves the clock by 100 ms. Room 15 stays silent, so its step spends
            // 300 ms of real time waiting and then jumps 3 s of fake time, which ends its wait.
            at(_now + (answered ? 100ms : 3s));
        }
        return !_screen->loading();
    }

    // Opens the list, runs the last-message run to its end and waits for the partners.
    ChatListScreen *openLoaded(bool partners = true)
    {
        // The count of five fits the default rooms, so a test with other rooms calls open()
        // itself. The rooms must have arrived before finishRun(), which watches the run that
        // follows them.
        if (!open() || !waitFor([&] { return _screen->rooms().size() == 5; }) || !finishRun())
            return nullptr;
        // The partners come over HTTP, apart from the chat connection, so the end of the run says
        // nothing about them. Pass false when the test looks at ids and chips but not at names or
        // pictures.
        if (partners && !waitFor([&] { return _screen->chatPartners().size() == 2; }))
            return nullptr;
        return _screen;
    }

    // Closes the list and waits until it is gone.
    void closeList()
    {
        // The guarded pointer turns null when the widget is destroyed, which may happen only after
        // events have run. _screen itself keeps the old address until the next open() sets it.
        const QPointer<ChatListScreen> closing(_screen);
        _navigator->close(_screen);
        QVERIFY(waitFor([&] { return !closing; }));
    }

    // Call it before the list opens, so that the screen finds the lists when it reads them.
    void storeLists(const Json::Array &lists) { run(HiveService::writeData(QStringLiteral("chatsLists5"), lists)); }

    // Matches the label as shown, including case: a list stored as "night shift" is found as
    // "Night Shift", and "Team" and "TEAM" are different chips. Returns null when no chip has the
    // label.
    ChatRoomListChip *chip(const QString &label) const
    {
        for (ChatRoomListChip *chip : _screen->chipBar()->chips()) {
            if (chip->label() == label)
                return chip;
        }
        return nullptr;
    }

    // Item views take mouse events on their viewport, and visualRect() is in its coordinates, so
    // the click has to go there. The row is the place in the shown order, not a room id.
    void clickTile(int row)
    {
        ChatRoomTileList *tiles = _screen->roomTiles();
        QTest::mouseClick(tiles->viewport(), Qt::LeftButton, {},
                          tiles->visualRect(tiles->model()->index(row, 0)).center());
    }

    ApiFixture _api;
    ChatFixture _chat;
    std::unique_ptr<Navigator> _navigator;
    // Set by open() and not owned here; closing the page in the navigator destroys it.
    ChatListScreen *_screen = nullptr;
    std::chrono::milliseconds _now{0};
};

// The "name" column has two uses: it is the expected display name for alice, and it is the input
// for the initials. The initials are therefore those of the shown name, not of the stored one.
void TestChatListPage::displayNames_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");
    QTest::newRow("comma") << R"({"name":"alice, bob","room_type":"direct"})"
                           << "bob"
                           << "B";
    QTest::newRow("ampersand") << R"({"name":"alice & bob","room_type":"direct"})"
                               << "bob"
                               << "B";
    QTest::newRow("time part dropped") << R"({"name":"time1712, bob","room_type":"direct"})"
                                       << "bob"
                                       << "B";
    // Taking out the own name leaves nothing here, so the own name is shown, and once instead of
    // twice.
    QTest::newRow("own name only") << R"({"name":"alice, alice","room_type":"direct"})"
                                   << "alice"
                                   << "A";
    QTest::newRow("number after the name") << R"({"name":"alice, bob1712345678901","room_type":"direct"})"
                                           << "bob"
                                           << "B";
    // Both parts would be dropped, so the whole name stays as it was, and the initials come from
    // its two words.
    QTest::newRow("only time parts") << R"({"name":"time1, time2","room_type":"direct"})"
                                     << "time1, time2"
                                     << "TT";
    QTest::newRow("no name") << R"({"room_type":"group"})"
                             << "Unnamed Room"
                             << "UR";
    // The initials are those of the first and the last word; the middle one is skipped.
    QTest::newRow("three words") << R"({"name":"Ann Marie Smith","room_type":"group"})"
                                 << "Ann Marie Smith"
                                 << "AS";
    // Without a room_type of "direct" the comma has no meaning, so alice stays in the name.
    QTest::newRow("group names are not split") << R"({"name":"alice, bob"})"
                                               << "alice, bob"
                                               << "AB";
    QTest::newRow("one word") << R"({"name":"dispatch","room_type":"group"})"
                              << "dispatch"
                              << "D";
    // Two spaces count as a name, so "Unnamed Room" is not used. There is no letter to take from
    // them, and the initials fall back to "R".
    QTest::newRow("blank name") << R"({"name":"  ","room_type":"group"})"
                                << "  "
                                << "R";
}

void TestChatListPage::displayNames()
{
    QFETCH(QString, room);
    QFETCH(QString, name);
    QFETCH(QString, initials);
    QCOMPARE(ChatRoomDisplay::displayName(frameOf(room), QStringLiteral("alice")), name);
    QCOMPARE(ChatListScreen::getRoomInitials(name), initials);
}

// The rule under test removes a run of 13 digits at the end of the text or just before a single @.
// The rows around it mark its limits: 12 digits, a second @ and a text of blanks leave the input
// unchanged.
void TestChatListPage::namesWithNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("13 digits") << "bob1712345678901"
                               << "bob";
    QTest::newRow("before the @") << "bob1712345678901@x.com"
                                  << "bob@x.com";
    // Nothing is left after the number, and the result is an empty string instead of the original
    // text.
    QTest::newRow("only the number") << "1712345678901"
                                     << "";
    QTest::newRow("12 digits stay") << "bob171234567890"
                                    << "bob171234567890";
    QTest::newRow("two @") << "bob1712345678901@x@y"
                           << "bob1712345678901@x@y";
    // The spaces at both ends go, and so does the one between the name and the number.
    QTest::newRow("trimmed") << "  bob 1712345678901 "
                             << "bob";
    QTest::newRow("blank stays") << "   "
                                 << "   ";
}

void TestChatListPage::namesWithNumbers()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QCOMPARE(ChatListScreen::getNameWithNumber(text), name);
}

// The check below makes sure that the zone took effect: with a fixed offset the rows about clock
// changes would pass without testing anything. In Berlin the offset goes from one hour to two
// between these two midnights.
void TestChatListPage::messageTimes_data()
{
    // Berlin moved its clocks on 2025-03-30 (forward) and 2025-10-26 (back).
    QVERIFY(QDateTime(QDate(2025, 3, 30), QTime(0, 0)).offsetFromUtc() !=
            QDateTime(QDate(2025, 3, 31), QTime(0, 0)).offsetFromUtc());
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QString>("shown");
    const QDateTime ordinary(QDate(2025, 1, 8), QTime(16, 0));
    QTest::newRow("today") << ordinary << QDateTime(QDate(2025, 1, 8), QTime(15, 7)) << "3:07 PM";
    QTest::newRow("today at midnight") << ordinary << QDateTime(QDate(2025, 1, 8), QTime(0, 0)) << "12:00 AM";
    // This is about 16 hours before "now", less than a full day, yet it is "Yesterday": calendar
    // days count, not spans of 24 hours.
    QTest::newRow("yesterday 23:59") << ordinary << QDateTime(QDate(2025, 1, 7), QTime(23, 59)) << "Yesterday";
    // About 40 hours before "now", so less than two full days, but two calendar days back; from
    // there on the date is shown.
    QTest::newRow("two days back") << ordinary << QDateTime(QDate(2025, 1, 6), QTime(23, 59)) << "Jan 06";
    // 30 March has 23 hours. Dividing the time between the midnights of the 30th and the 31st by
    // 24 hours would give 0 whole days and take yesterday for today; from the 29th it is 47 hours,
    // which would give 1 day instead of 2.
    const QDateTime afterSpring(QDate(2025, 3, 31), QTime(10, 0));
    QTest::newRow("after spring change, yesterday 23:59")
        << afterSpring << QDateTime(QDate(2025, 3, 30), QTime(23, 59)) << "Yesterday";
    QTest::newRow("after spring change, yesterday morning")
        << afterSpring << QDateTime(QDate(2025, 3, 30), QTime(1, 30)) << "Yesterday";
    QTest::newRow("after spring change, two days back")
        << afterSpring << QDateTime(QDate(2025, 3, 29), QTime(23, 59)) << "Mar 29";
    // 26 October has 25 hours, so the distance between midnights is now longer than the calendar
    // suggests: 25 hours for one day and 49 for two.
    const QDateTime afterAutumn(QDate(2025, 10, 27), QTime(8, 0));
    QTest::newRow("after autumn change, yesterday")
        << afterAutumn << QDateTime(QDate(2025, 10, 26), QTime(0, 10)) << "Yesterday";
    QTest::newRow("after autumn change, two days back")
        << afterAutumn << QDateTime(QDate(2025, 10, 25), QTime(23, 30)) << "Oct 25";
}

// "now" is handed in, so the expected texts do not depend on the day the test runs. The message
// time goes through epoch milliseconds, as it does in a chat record.
void TestChatListPage::messageTimes()
{
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, at);
    QFETCH(QString, shown);
    QCOMPARE(ChatRoomDisplay::messageTime(at.toMSecsSinceEpoch(), now), shown);
}

void TestChatListPage::orderByLastMessageWithAnyId()
{
    // The ids come as numbers, as text, negative, zero, missing and beyond 2^53. A double could
    // not hold 1000000000000000001 exactly, so an id that passed through one would no longer match
    // its time.
    const Json::Array rooms = parsed(R"([{"id":12},{"name":"no id"},{"id":"13"},{"id":1000000000000000001},
        {"id":0},{"id":-4},{"id":7},{"name":"x","id":"abc"}])")
                                  .as_array();
    ChatRoomDisplay::LastMessageTimes lastMessages;
    const auto at = [&](const char *room, qint64 time) { lastMessages.set(QString::fromLatin1(room), time); };
    // The highest time of all, so if "012" were read as the number 12, room 12 would move to the
    // front and the order below would fail.
    at("012", 900); // not room 12's text
    at("13", 500);
    at("1000000000000000001", 400);
    at("0", 300);
    at("-4", 600);
    at("abc", 100);
    at("7", 200);
    // Pointers into the array above, which has to stay alive and unchanged while they are in use.
    std::vector<const Json::Object *> sorted;
    for (const Json::Value &room : rooms)
        sorted.push_back(&room.as_object());
    ChatRoomDisplay::sortByLastMessage(sorted, lastMessages);
    QStringList order;
    for (const Json::Object *room : sorted)
        order.append(ChatRoomDisplay::roomId(*room));
    // With a last message newest first; room 12 and the room without id after them.
    QCOMPARE(order.mid(0, 6), (QStringList{"-4", "13", "1000000000000000001", "0", "7", "abc"}));
    // Two rooms have no time, and their order between themselves is left open, so they are
    // compared as a set. The room without an id appears as an empty text.
    QCOMPARE(QSet<QString>(order.begin() + 6, order.end()), (QSet<QString>{"12", ""}));
}

void TestChatListPage::lastMessageTimesKeepEveryRoomAsTheyArrive()
{
    // Enough rooms to grow the table several times; a later message replaces the earlier time.
    ChatRoomDisplay::LastMessageTimes times;
    // The time is the running number, so a mix-up between ids shows at once: 15838 is 2 * 7919 and
    // must give 2. The first entry has id 0 and time 0, and both must count as real values.
    for (int id = 0; id < 300; ++id)
        times.set(QString::number(id * 7919), id);
    times.set(QStringLiteral("7919"), 5000);
    const auto timeOf = [&](const Json::Value &id) { return times.of(Json::Object{{"id", id}}); };
    // A stored time of 0 is not the same as no time, which is why the comparison is with an
    // optional.
    QCOMPARE(timeOf(0), std::optional<qint64>(0));
    QCOMPARE(timeOf(7919), std::optional<qint64>(5000));
    // The time was set for this id as text and is found whether the room carries it as a number or
    // as a string.
    QCOMPARE(timeOf("15838"), std::optional<qint64>(2));
    QCOMPARE(timeOf(299 * 7919), std::optional<qint64>(299));
    QCOMPARE(timeOf(1), std::optional<qint64>());
    times.clear();
    QCOMPARE(timeOf(0), std::optional<qint64>());
    QCOMPARE(timeOf(7919), std::optional<qint64>());
}

void TestChatListPage::tilesNewestFirstWithPreviewsAndDots()
{
    scriptRooms();
    ChatListScreen *screen = openLoaded();
    QVERIFY(screen);
    QCOMPARE(screen->roomsView(), ChatListScreen::RoomsView::list);
    // With previews newest first, then the room without one.
    QCOMPARE(shownIds(*screen), (QList<qint64>{12, 13, 14, 16, 15}));
    ChatRoomTileList *tiles = screen->roomTiles();
    QCOMPARE(tiles->count(), 5);

    // A partner's reply with a photo, under the partner's name from the room's users.
    const ChatRoomTile &direct = tiles->tile(0);
    // The tile takes the person's name "Bob" from the room's users, while the room's own name
    // gives the user name "bob".
    QCOMPARE(direct.title, QStringLiteral("Bob"));
    QCOMPARE(direct.preview, QStringLiteral("Bob: \u21A9\uFE0F 📷 Photo"));
    QCOMPARE(direct.time, QStringLiteral("3:07 PM"));
    QVERIFY(direct.unread);
    // The file name from the room's users is appended to the stored link and "storage/".
    QCOMPARE(tiles->avatar(0)->pictureAddress(), QUrl(storedText(QStringLiteral("link")) + "storage/b.png"));

    const ChatRoomTile &own = tiles->tile(1);
    QCOMPARE(own.title, QStringLiteral("Front Desk"));
    QCOMPARE(own.preview, QStringLiteral("You: hi"));
    QCOMPARE(own.time, QStringLiteral("Yesterday"));
    QVERIFY(!own.unread);
    QCOMPARE(tiles->avatar(1)->initials(), QStringLiteral("FD"));
    QVERIFY(tiles->avatar(1)->pictureAddress().isEmpty());
    QCOMPARE(tiles->avatar(1)->look().background, ColorManager::mainColorDark);

    // Another sender, but no "last_message_at": no dot.
    const ChatRoomTile &noMark = tiles->tile(2);
    QCOMPARE(noMark.preview, QStringLiteral("Carol: van"));
    // The C locale keeps the expected month name in English whatever the system's language is.
    QCOMPARE(noMark.time, QLocale::c().toString(QDate::currentDate().addDays(-2), u"MMM dd"));
    QVERIFY(!noMark.unread);

    // A direct room whose partner is only among the chat partners; a null "last_message_at" is none.
    const ChatRoomTile &fromPartners = tiles->tile(3);
    QCOMPARE(fromPartners.title, QStringLiteral("Carol"));
    QVERIFY(!fromPartners.unread);
    QCOMPARE(tiles->avatar(3)->pictureAddress(), QUrl(storedText(QStringLiteral("link")) + "storage/c.png"));

    const ChatRoomTile &silent = tiles->tile(4);
    QCOMPARE(silent.title, QStringLiteral("Quiet Corner"));
    // The preview is absent, not an empty text, as the room's last-message request had no answer.
    QVERIFY(!silent.preview);
    QVERIFY(silent.time.isEmpty());
    QVERIFY(!silent.unread);

    // The stored user name, when there is one, is the own name of the previews.
    run(CacheHelper::saveData(QStringLiteral("username"), Json::Value("bob")));
    // With bob as the own name the same two messages swap roles. Alice appears by her bare user
    // name in room 13, because neither its users nor the partners supply a full name for her.
    QCOMPARE(screen->_formatLastMessage(screen->lastMessages().value(QStringLiteral("12"))),
             QStringLiteral("You: \u21A9\uFE0F 📷 Photo"));
    QCOMPARE(screen->_formatLastMessage(screen->lastMessages().value(QStringLiteral("13"))),
             QStringLiteral("alice: hi"));
}

void TestChatListPage::roomsViewFollowsLoadingAndRooms()
{
    scriptRooms("[]");
    // Replaces the empty list that scriptRooms() has just set, so that the request stays open and
    // the spinner can be seen.
    _chat.server->script(QStringLiteral("GetRooms"), ChatAnswer::none());
    ChatListScreen *screen = open();
    QVERIFY(screen);
    // Asked for, not answered: the spinner.
    QVERIFY(waitFor([&] { return framesOf("GetRooms") == 1; }));
    QVERIFY(screen->loading());
    QCOMPARE(screen->roomsView(), ChatListScreen::RoomsView::spinner);
    // Delivers the missing answer by hand, which lets the test choose the moment at which loading
    // ends.
    _chat.server->pushJson(frameOf(R"({"event":"get_rooms","data":[]})"));
    QVERIFY(waitFor([&] { return !screen->loading(); }));
    QCOMPARE(screen->roomsView(), ChatListScreen::RoomsView::emptyState);
    QStringList texts;
    // The search also finds labels on hidden pages of the screen, so the visible ones are picked
    // out.
    for (const QLabel *label : screen->findChildren<QLabel *>())
        if (label->isVisible())
            texts.append(label->text());
    QVERIFY(texts.contains(QStringLiteral("No rooms yet")));
    QVERIFY(texts.contains(QStringLiteral("Create your first room to start\nchatting with others")));
    QCOMPARE(screen->emptyStateButton()->text(), QStringLiteral("Create Room"));
    _chat.server->pushJson(frameOf(R"({"event":"get_rooms","data":[{"id":1,"name":"A"}]})"));
    QVERIFY(waitFor([&] { return screen->roomsView() == ChatListScreen::RoomsView::list; }));
    // Nothing is stored for this user, and the three type chips are there all the same.
    QCOMPARE(chipLabels(*screen), (QStringList{"All*", "Direct", "Group"}));
    QCOMPARE(screen->chipBar()->addButton()->toolTip(), QStringLiteral("Add List"));
}

void TestChatListPage::errorBannerClosesItsText()
{
    scriptRooms("[]");
    ChatListScreen *screen = open();
    QVERIFY(screen);
    _chat.server->pushJson(frameOf(R"({"event":"error","data":"Room not found"})"));
    QVERIFY(waitFor([&] { return screen->errorBanner()->isOpen(); }));
    QCOMPARE(screen->errorBanner()->text(), QStringLiteral("Room not found"));
    screen->errorBanner()->closeButton()->click();
    // The text and the open state are gone at once, while the widget stays visible until it has
    // folded; the wait below therefore looks at visibility.
    QVERIFY(!screen->errorText());
    QVERIFY(!screen->errorBanner()->isOpen());
    // It folds away over 300 ms.
    QVERIFY(screen->errorBanner()->isVisible());
    QVERIFY(waitFor([&] { return !screen->errorBanner()->isVisible(); }));
}

void TestChatListPage::typeChipFiltersAndIsStored()
{
    scriptRooms();
    storeLists(
        Json::Array{roomList("All", {}), roomList("Direct", {}), roomList("Group", {}), roomList("Team", {13, 14})});
    ChatListScreen *screen = openLoaded();
    QVERIFY(screen);
    QCOMPARE(chipLabels(*screen), (QStringList{"All*", "Direct", "Group", "Team"}));
    // An own list first, then Direct: the direct rooms only, for its selection is empty.
    QTest::mouseClick(chip(QStringLiteral("Team")), Qt::LeftButton);
    QCOMPARE(shownIds(*screen), (QList<qint64>{13, 14}));
    QTest::mouseClick(chip(QStringLiteral("Direct")), Qt::LeftButton);
    QCOMPARE(storedText(QStringLiteral("chatsFiltered")), QStringLiteral("direct"));
    QCOMPARE(screen->filterName(), QStringLiteral("direct"));
    QVERIFY(screen->selectedRoomIds().isEmpty());
    QCOMPARE(shownIds(*screen), (QList<qint64>{12, 16}));
    QCOMPARE(chipLabels(*screen), (QStringList{"All", "Direct*", "Group", "Team"}));
    QTest::mouseClick(chip(QStringLiteral("Group")), Qt::LeftButton);
    // Room 15 belongs to the group rooms but has no last message, so it comes last here as well.
    QCOMPARE(shownIds(*screen), (QList<qint64>{13, 14, 15}));
    QTest::mouseClick(chip(QStringLiteral("All")), Qt::LeftButton);
    QCOMPARE(shownIds(*screen), (QList<qint64>{12, 13, 14, 16, 15}));
}

void TestChatListPage::ownListShowsItsRoomsAndRestartKeepsChipOnly()
{
    scriptRooms();
    // Room 16 stands before room 12 in the stored list, but the tiles below follow the time of the
    // last message.
    storeLists(Json::Array{roomList("All", {}), roomList("Direct", {}), roomList("Group", {}),
                           roomList("night shift", {16, 12})});
    ChatListScreen *screen = openLoaded();
    QVERIFY(screen);
    // The chip shows "Night Shift" with capitals, while the filter is kept in lower case.
    QTest::mouseClick(chip(QStringLiteral("Night Shift")), Qt::LeftButton);
    QCOMPARE(storedText(QStringLiteral("chatsFiltered")), QStringLiteral("night shift"));
    QCOMPARE(shownIds(*screen), (QList<qint64>{12, 16}));

    // A new opening: the chip is selected, the selection is not kept.
    closeList();
    // The chat connection is still up, so this opening takes the token from it. The checks below
    // use chips and ids, so the partners are not waited for.
    screen = openLoaded(false);
    QVERIFY(screen);
    QCOMPARE(screen->filterName(), QStringLiteral("night shift"));
    QCOMPARE(chipLabels(*screen), (QStringList{"All", "Direct", "Group", "Night Shift*"}));
    QCOMPARE(shownIds(*screen), (QList<qint64>{12, 13, 14, 16, 15}));
    // Clicking the chip that is already selected applies its list again and brings the two rooms
    // back.
    QTest::mouseClick(chip(QStringLiteral("Night Shift")), Qt::LeftButton);
    QCOMPARE(shownIds(*screen), (QList<qint64>{12, 16}));
}

void TestChatListPage::listNamedGroupKeepsEarlierSelection()
{
    scriptRooms();
    // The second list bears the name of a type, so its chip filters by room type. Its own room 14
    // plays no part, and the selection made through Team stays.
    storeLists(Json::Array{roomList("Team", {12, 13}), roomList("group", {14})});
    ChatListScreen *screen = openLoaded();
    QVERIFY(screen);
    QTest::mouseClick(chip(QStringLiteral("Team")), Qt::LeftButton);
    QTest::mouseClick(chip(QStringLiteral("Group")), Qt::LeftButton);
    QCOMPARE(screen->filterName(), QStringLiteral("group"));
    QCOMPARE(screen->selectedRoomIds(), (QList<qint64>{12, 13}));
    // The group rooms among the earlier selection.
    QCOMPARE(shownIds(*screen), QList<qint64>{13});
}

// Each row leaves out one of the two things the sheet asks for, so each condition is tested with
// the other one met.
void TestChatListPage::createRefusesWithoutNameOrRoom_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("pickRoom");
    QTest::newRow("no name") << QString() << true;
    QTest::newRow("no room") << QStringLiteral("Team") << false;
}

void TestChatListPage::createRefusesWithoutNameOrRoom()
{
    QFETCH(QString, name);
    QFETCH(bool, pickRoom);
    scriptRooms();
    ChatListScreen *screen = openLoaded();
    QVERIFY(screen);
    screen->chipBar()->addButton()->click();
    auto *sheet = qobject_cast<CreateListSheet *>(_navigator->top());
    QVERIFY(sheet);
    QTest::keyClicks(sheet->findChild<OutlinedTextField *>()->lineEdit(), name);
    if (pickRoom)
        sheet->toggleRoomSelection(13);
    // Opening may already have shown messages, so the test counts from here.
    const qsizetype bars = _api.messenger->bars.size();
    sheet->createButton()->click();
    QVERIFY(waitFor([&] { return _api.messenger->bars.size() == bars + 1; }));
    QCOMPARE(_api.messenger->bars.last().text, QStringLiteral("Please fill all fields"));
    QCOMPARE(_navigator->top(), sheet);
    // A refused list writes nothing at all, not even the default lists that a first successful
    // creation stores.
    QVERIFY(_api.stored(QStringLiteral("chatsLists5")).is_null());
}

void TestChatListPage::firstCreateWritesDefaultsThenShowsChip()
{
    scriptRooms();
    ChatListScreen *screen = openLoaded();
    QVERIFY(screen);
    QCOMPARE(chipLabels(*screen), (QStringList{"All*", "Direct", "Group"}));
    screen->chipBar()->addButton()->click();
    auto *sheet = qobject_cast<CreateListSheet *>(_navigator->top());
    QVERIFY(sheet);
    QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("sheetTitle"))->text(), QStringLiteral("Create List Filter"));
    QCOMPARE(sheet->findChild<OutlinedTextField *>()->labelText(), QStringLiteral("Name"));

    // Every room in received order; a picture by the "," or "&" rule.
    QStringList names;
    QList<bool> pictures;
    for (const CreateListRow *row : sheet->rows()) {
        names.append(row->room().displayName);
        pictures.append(row->room().picture);
    }
    QCOMPARE(names, (QStringList{"Quiet Corner", "Dispatch", "bob", "Front Desk", "carol"}));
    // The true entries are rooms 12 and 16, whose stored names contain "," and "&"; the names
    // shown in the rows no longer do.
    QCOMPARE(pictures, (QList<bool>{false, false, true, false, true}));
    QCOMPARE(sheet->rows().at(2)->room().image, QStringLiteral("b.png"));

    // The two spaces between the words are meant: they must survive in the stored name and in the
    // chip's label.
    QTest::keyClicks(sheet->findChild<OutlinedTextField *>()->lineEdit(), QStringLiteral("Late  shift"));
    // The rows stand in received order, not in tile order, so index 3 is room 13.
    CreateListRow *frontDesk = sheet->rows().at(3);
    QTest::mouseClick(frontDesk, Qt::LeftButton, {}, QPoint(frontDesk->width() / 2, frontDesk->height() / 2));
    QVERIFY(frontDesk->isChecked());
    QVERIFY(waitFor([&] { return frontDesk->selectedness() == 1.0; }));
    // Toggling 14 twice adds and removes it. What remains is in the order of picking, 13 before
    // 12, and is stored that way.
    sheet->toggleRoomSelection(12);
    sheet->toggleRoomSelection(14);
    sheet->toggleRoomSelection(14);
    QCOMPARE(sheet->selection(), (QList<qint64>{13, 12}));

    // No timer runs from here on: the chip comes from the read after the sheet closed.
    sheet->createButton()->click();
    QVERIFY(waitFor([&] { return _navigator->top() == screen; }));
    // Compared as written JSON, so the order of the lists and of the ids counts too.
    QCOMPARE(written(_api.stored(QStringLiteral("chatsLists5"))),
             QStringLiteral(R"([{"name":"All","room_ids":[]},{"name":"Direct","room_ids":[]},)"
                            R"({"name":"Group","room_ids":[]},{"name":"Late  shift","room_ids":[13,12]}])"));
    QVERIFY(waitFor([&] { return chipLabels(*screen).size() == 4; }));
    QCOMPARE(chipLabels(*screen), (QStringList{"All*", "Direct", "Group", "Late  Shift"}));
    // Creating does not switch the filter.
    QCOMPARE(screen->filterName(), QStringLiteral("all"));

    // A second list goes after the first, without the defaults again.
    screen->chipBar()->addButton()->click();
    sheet = qobject_cast<CreateListSheet *>(_navigator->top());
    QVERIFY(sheet);
    QVERIFY(sheet->selection().isEmpty());
    sheet->nameController()->setText(QStringLiteral("Vans"));
    sheet->toggleRoomSelection(14);
    sheet->createButton()->click();
    QVERIFY(waitFor([&] { return chipLabels(*screen).size() == 5; }));
    // Three defaults and two own lists make five; writing the defaults a second time would give
    // eight.
    QCOMPARE(_api.stored(QStringLiteral("chatsLists5")).as_array().size(), std::size_t(5));
}

void TestChatListPage::longPressDeletesSameNamedLists_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("Delete") << true;
    QTest::newRow("Cancel") << false;
}

void TestChatListPage::longPressDeletesSameNamedLists()
{
    QFETCH(bool, confirm);
    scriptRooms();
    // Team and TEAM differ only in case and hold different rooms, so the room shown tells which of
    // the two was applied.
    const Json::Array lists{roomList("All", {}), roomList("Team", {13}), roomList("Direct", {}),
                            roomList("TEAM", {12})};
    storeLists(lists);
    // Stored before the list opens, so the screen starts with this filter but without a selection;
    // the click on Team below supplies room 13.
    run(CacheHelper::saveData(QStringLiteral("chatsFiltered"), Json::Value("team")));
    ChatListScreen *screen = openLoaded();
    QVERIFY(screen);
    QTest::mouseClick(chip(QStringLiteral("Team")), Qt::LeftButton);
    QCOMPARE(shownIds(*screen), QList<qint64>{13});

    ChatRoomListChip *team = chip(QStringLiteral("TEAM"));
    QTest::mousePress(team, Qt::LeftButton);
    // The press is held in real time while events run, so that it becomes a long press. The
    // release afterwards must not act as a tap: that would apply TEAM and show room 12, whereas
    // the last check still finds room 13.
    QTest::qWait(600);
    QTest::mouseRelease(team, Qt::LeftButton);
    QWidget *dialog = _navigator->top();
    QCOMPARE(dialog->objectName(), QStringLiteral("confirmationDialog"));
    QStringList texts;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        texts.append(label->text());
    // The question repeats the name with its own capitals, even though the deletion ignores case.
    QCOMPARE(texts, (QStringList{"Confirm Delete", "Are you sure you want to delete \"TEAM\"?"}));
    QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("cancel"))->text(), QStringLiteral("Cancel"));
    QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("confirm"))->text(), QStringLiteral("Delete"));
    const qsizetype bars = _api.messenger->bars.size();
    dialog->findChild<QPushButton *>(QLatin1String(confirm ? "confirm" : "cancel"))->click();
    QVERIFY(waitFor([&] { return _navigator->top() == screen; }));
    if (!confirm) {
        // Nothing is expected to happen after Cancel, so there is no condition to wait for; the
        // short pause gives an unwanted deletion time to show up.
        QTest::qWait(50);
        QCOMPARE(written(_api.stored(QStringLiteral("chatsLists5"))), written(Json::Value(lists)));
        // Both chips carry the star because the filter "team" matches list names without regard to
        // case.
        QCOMPARE(chipLabels(*screen), (QStringList{"All", "Team*", "Direct", "TEAM*"}));
        QCOMPARE(_api.messenger->bars.size(), bars);
        return;
    }
    // Both lists of that name go; the filter and its selection stay.
    QVERIFY(waitFor([&] { return chipLabels(*screen).size() == 2; }));
    QCOMPARE(chipLabels(*screen), (QStringList{"All", "Direct"}));
    QCOMPARE(written(_api.stored(QStringLiteral("chatsLists5"))),
             QStringLiteral(R"([{"name":"All","room_ids":[]},{"name":"Direct","room_ids":[]}])"));
    QVERIFY(waitFor([&] { return _api.messenger->bars.size() == bars + 1; }));
    QCOMPARE(_api.messenger->bars.last().text, QStringLiteral("\"TEAM\" has been deleted"));
    // The filter keeps the name although no chip bears it any more, and the rooms on show stay as
    // they were.
    QCOMPARE(screen->filterName(), QStringLiteral("team"));
    QCOMPARE(shownIds(*screen), QList<qint64>{13});
}

void TestChatListPage::tapWhileDisconnectedOpensNothing()
{
    scriptRooms();
    ChatListScreen *screen = openLoaded();
    QVERIFY(screen);
    // Refuse first and close second, or the manager could connect again before the tile is
    // clicked.
    _chat.server->setRefuseHandshakes(true);
    _chat.server->closeConnection();
    QVERIFY(waitFor([&] { return _chat.manager->connectionState() != ConnectionState::connected; }));
    const int depth = _navigator->depth();
    const qsizetype bars = _api.messenger->bars.size();
    clickTile(0);
    QVERIFY(waitFor([&] { return _api.messenger->bars.size() == bars + 1; }));
    QCOMPARE(_api.messenger->bars.last().text, QStringLiteral("Please wait, loading chats..."));
    QCOMPARE(_api.messenger->bars.last().background, QColor::fromRgba(0xFFE53935));
    QCOMPARE(_navigator->depth(), depth);
    QVERIFY(!_chat.manager->activeRoom());
}

void TestChatListPage::tapOpensRoomAndBackReloads()
{
    scriptRooms();
    ChatListScreen *screen = openLoaded();
    QVERIFY(screen);
    // Both counts are taken before the tap: opening a room must leave the number of room requests
    // alone, and coming back must raise each by one.
    const int rooms = framesOf("GetRooms");
    const qsizetype clients = _api.server->requestsTo(QStringLiteral("/api/getClients")).size();
    clickTile(0);
    QCOMPARE(_chat.manager->activeRoom(), QStringLiteral("12"));
    auto *room = qobject_cast<ChatScreen *>(_navigator->top());
    QVERIFY(room);
    QCOMPARE(room->roomId(), QStringLiteral("12"));
    // The room receives the display name, which is the user name "bob", and not the tile's title
    // "Bob". The image goes along as the bare file name.
    QCOMPARE(room->roomName(), QStringLiteral("bob"));
    QCOMPARE(room->roomImage(), QStringLiteral("b.png"));
    QCOMPARE(room->userName(), QStringLiteral("alice"));
    QCOMPARE(room->chatSessionToken(), sessionToken);
    QCOMPARE(room->description(), QStringLiteral("Direct message"));
    QCOMPARE(framesOf("GetRooms"), rooms);

    _navigator->close(room);
    QVERIFY(waitFor([&] { return !_chat.manager->activeRoom(); }));
    QVERIFY(waitFor([&] { return framesOf("GetRooms") == rooms + 1; }));
    QVERIFY(waitFor([&] { return _api.server->requestsTo(QStringLiteral("/api/getClients")).size() == clients + 1; }));

    // A group room passes no picture.
    QVERIFY(finishRun());
    // The position in shownRooms() is also the tile's row, so room 15 is looked up by id instead
    // of relying on its place.
    const int groupRow = int(std::find_if(screen->shownRooms().begin(), screen->shownRooms().end(),
                                          [](const Json::Object *r) { return Json::integer(*r, "id") == 15; }) -
                             screen->shownRooms().begin());
    clickTile(groupRow);
    room = qobject_cast<ChatScreen *>(_navigator->top());
    QVERIFY(room);
    QCOMPARE(room->roomId(), QStringLiteral("15"));
    QCOMPARE(room->roomName(), QStringLiteral("Quiet Corner"));
    QVERIFY(room->roomImage().isEmpty());
    QVERIFY(room->description().isEmpty());
}

void TestChatListPage::createRoomFollowsConnectionAndToken()
{
    scriptRooms("[]");
    // Connected, but registered without a session token.
    _chat.server->script(QStringLiteral("Register"), ChatAnswer::json(frameOf(R"({"event":"register_success"})")));
    ChatListScreen *screen = open(std::nullopt);
    QVERIFY(screen);
    // Waits for the message that this opening shows, so that it does not get into the count taken
    // below.
    QVERIFY(waitFor([&] { return !_api.messenger->bars.isEmpty(); }));
    QVERIFY(screen->floatingButton()->isVisible());
    qsizetype bars = _api.messenger->bars.size();
    screen->floatingButton()->click();
    QVERIFY(waitFor([&] { return _api.messenger->bars.size() == bars + 1; }));
    // A live connection without a token is refused with the same words as no connection at all.
    QCOMPARE(_api.messenger->bars.last().text, QStringLiteral("Not connected to server"));
    QCOMPARE(_api.messenger->bars.last().background, QColor::fromRgba(0xFFE53935));
    QCOMPARE(_navigator->top(), screen);

    // With a session token both buttons open the new-channel page.
    _chat.server->pushJson(Json::Object{{"event", "register_success"}, {"data", Json::fromQString(sessionToken)}});
    QVERIFY(
        waitFor([&] { return screen->roomsView() == ChatListScreen::RoomsView::emptyState && framesOf("GetRooms"); }));
    QVERIFY(screen->emptyStateButton()->isEnabled());
    screen->emptyStateButton()->click();
    auto *page = qobject_cast<ChatListUsers *>(_navigator->top());
    QVERIFY(page);
    QCOMPARE(page->sessionToken(), sessionToken);
    _navigator->close(page);
    screen->floatingButton()->click();
    QVERIFY(qobject_cast<ChatListUsers *>(_navigator->top()));
    _navigator->close(_navigator->top());

    // Without a connection, at the next redraw, neither shows nor acts.
    _chat.server->setRefuseHandshakes(true);
    _chat.server->closeConnection();
    QVERIFY(waitFor([&] { return _chat.manager->connectionState() != ConnectionState::connected; }));
    // Stands for the next redraw: the buttons take up the lost connection when the screen is drawn
    // again.
    emit screen->changed();
    QVERIFY(!screen->floatingButton()->isVisible());
    QVERIFY(!screen->emptyStateButton()->isEnabled());
    bars = _api.messenger->bars.size();
    // Called directly, as the floating button is hidden by now; the action checks the connection
    // itself and not just through the buttons.
    screen->_createRoom();
    QVERIFY(waitFor([&] { return _api.messenger->bars.size() == bars + 1; }));
    QCOMPARE(_api.messenger->bars.last().text, QStringLiteral("Not connected to server"));
}

void TestChatListPage::refreshAsksAgainAndEndsAfterASecond()
{
    scriptRooms();
    ChatListScreen *screen = openLoaded();
    QVERIFY(screen);
    const int rooms = framesOf("GetRooms");
    const qsizetype clients = _api.server->requestsTo(QStringLiteral("/api/getClients")).size();
    // The moment of the press, so the two checks below are measured from it and not from the last
    // step of opening.
    const std::chrono::milliseconds pressed = _now;
    screen->refreshButton()->click();
    QVERIFY(screen->refreshing());
    QVERIFY(!screen->refreshButton()->isVisible());
    QVERIFY(waitFor([&] { return framesOf("GetRooms") == rooms + 1; }));
    QVERIFY(waitFor([&] { return _api.server->requestsTo(QStringLiteral("/api/getClients")).size() == clients + 1; }));
    // One millisecond before the end and exactly at the end, which pins the length of the refresh
    // to 1 s of fake time.
    at(pressed + 999ms);
    QVERIFY(screen->refreshing());
    at(pressed + 1000ms);
    QVERIFY(!screen->refreshing());
    QVERIFY(screen->refreshButton()->isVisible());
}

void TestChatListPage::contactsTabLivesWhileShown()
{
    scriptRooms("[]");
    ChatListScreen *screen = open();
    QVERIFY(screen);
    QCOMPARE(screen->tabBar()->tabText(0), QStringLiteral("Chats"));
    QCOMPARE(screen->tabBar()->tabText(1), QStringLiteral("Contacts"));
    QVERIFY(!screen->contactsScreen());
    screen->tabBar()->setCurrentIndex(1);
    // A guarded pointer, so the test can see that the page is destroyed and not merely hidden. It
    // has to be null right after the tab changes, without events being run in between.
    QPointer<ChatCreateScreen> contacts = screen->contactsScreen();
    QVERIFY(contacts);
    QVERIFY(contacts->isVisible());
    screen->tabBar()->setCurrentIndex(0);
    QVERIFY(!contacts);
    QVERIFY(!screen->contactsScreen());
}

// Supplies main() with the application object and runs the private slots. The include after it
// brings in the meta-object code, which a Q_OBJECT class defined in a .cpp file needs.
QTEST_MAIN(TestChatListPage)
#include "test_chat_list_page.moc"
