// The chat room screen against the stand-in chat server and backend on fake
// timers and a fixed clock: opening, the last messages and older pages,
// received messages and confirmations keyed by id, seen marks, reconnecting
// from the foreground, sends with the chat list beneath, date separators,
// and what the bubbles show and do.
#include "modules/chatV2/chat_list_screen.h"
#include "modules/chatV2/chat_message_list.h"
#include "modules/chatV2/chat_profile_screen.h"
#include "modules/chatV2/chat_room_messages.h"
#include "modules/chatV2/chat_screen.h"
#include "modules/chatV2/image_viewer_screen.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "support/chat_fixture.h"
#include "support/fake_audio_playback.h"
#include "support/recording_url_launcher.h"
#include "widgets/chat/initials_avatar.h"
#include "widgets/chat/windows_audio_player.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QVariantAnimation>

#include <ctime>
#include <limits>

// Drives a real room screen inside a navigator, with a server whose answers the tests script or
// push. Each test starts from init(), opens the screen through open() or openWith(), and moves
// time with advance(); the timers stand still otherwise, while the calendar clock stays fixed.
// Frames and answers travel asynchronously, so results are awaited with waitFor(). To show that
// something did not happen, a test first calls sentinel() for frames sent or pushAndSettle() for
// frames received, because a bare check could come too early. The declaration lets JSON values
// stand in table columns.
Q_DECLARE_METATYPE(Json::Value)

using namespace std::chrono_literals;

namespace {

// The two tokens differ so that a frame shows where its token came from. init() stores the first
// under chat_session_token; the second is handed to the screen by open(). The request for the last
// messages prefers the stored one, whereas seen marks, older pages and the request for the room's
// users carry the opener's.
const QString storedToken = QStringLiteral("stored-token");
const QString openerToken = QStringLiteral("opener-token");

Json::Object frameOf(const char *text)
{
    // The text must hold a JSON object, since the parsed value is taken as one straight away.
    return parsed(QString::fromUtf8(text)).get_object();
}

qint64 at(QDate day, QTime time)
{
    // Date and time are read in the local zone, which initTestCase() sets to Berlin. Called before
    // that, the same arguments could give another instant.
    return QDateTime(day, time).toMSecsSinceEpoch();
}

Json::Object text(const QString &words)
{
    return ChatProtocol::messageContent(words);
}

// A message of room 12 as the server lists it.
Json::Object record(qint64 id, const char *author, qint64 time, const Json::Object &content,
                    const Json::Value &replyTo = nullptr)
{
    // The content is stored as the server sends it, as Base64 text and not as an object, so
    // parsing the record goes through the real decoder.
    Json::Object message{{"id", id},
                         {"room_id", 12},
                         {"username", author},
                         {"message", Json::fromQString(ChatProtocol::encode(content))},
                         {"created_at", time}};
    // The default reply is JSON null, and then the key is left out altogether. With an id such as
    // 10 the record carries encoded information that names message 10 in reply_to.
    if (!replyTo.is_null())
        message["message_information"] =
            Json::fromQString(ChatProtocol::encode(ChatProtocol::messageInformation(replyTo)));
    return message;
}

Json::Object listFrame(const char *event, const Json::Array &messages)
{
    return Json::Object{{"event", event}, {"data", messages}};
}

// A chat_message of room 12.
Json::Object chatMessage(qint64 id, const char *author, qint64 time, const QString &words = QStringLiteral("new"))
{
    // A pushed message names its room under room, a listed one under room_id. The rest of the
    // record is the same, so it is built once and the key exchanged.
    Json::Object message = record(id, author, time, text(words));
    message.erase("room_id");
    message["room"] = 12;
    return Json::Object{{"event", "chat_message"}, {"data", message}};
}

// 30 messages of room 12 from the id `first`, a minute apart from `hour`:00, bob's and dana's in turn.
Json::Array pageOf(qint64 first, int hour, QDate day)
{
    Json::Array messages;
    // Even steps are dana's and odd ones bob's: pageOf(200, 9, day) runs from 200 by dana at 9:00
    // to 229 by bob at 9:29. The newest message of a page is therefore foreign and gets a seen
    // mark.
    for (int i = 0; i < 30; ++i)
        messages.push_back(record(first + i, i % 2 ? "bob" : "dana", at(day, QTime(hour, i)),
                                  text(QStringLiteral("line %1").arg(first + i))));
    return messages;
}

QByteArray png(QColor color)
{
    // A tiny picture written to memory, so that an avatar request is answered with bytes that
    // really decode.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString storedText(const QString &key)
{
    // A missing value and one that is no text both give an empty string, so callers need no check
    // of their own.
    const Json::Value value = CacheHelper::getData(key);
    return value.is_string() ? Json::toQString(value.get_string()) : QString();
}

} // namespace

// Qt Test calls the private slots alone; the functions under the second private section are
// helpers and never run as tests. One object serves all tests, so whatever a test changes in its
// members must be set again in init().
class TestChatScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A zone with daylight saving: the clock stands on the day after it changed.
        qputenv("TZ", "Europe/Berlin");
        // Changing the environment variable does not by itself reach the C library's time
        // functions; tzset() makes them read it again. This happens once, ahead of the first
        // init().
        tzset();
    }
    void init()
    {
        // The backend fixture comes up before the chat fixture, and cleanup() takes them down in
        // the opposite order. A failed check in here keeps the test itself from running.
        QVERIFY(_api.setUp());
        QVERIFY(_chat.setUp());
        QVERIFY(_chat.signInToChat());
        // The stored user name matches the one given to the screen, so dana's messages count as
        // own and everybody else's as foreign. The token is written after signing in, so that the
        // known value is the one that stands.
        run(CacheHelper::saveData(QStringLiteral("username"), Json::Value("dana")));
        run(CacheHelper::saveData(QStringLiteral("chat_session_token"), Json::fromQString(storedToken)));
        _navigator = std::make_unique<Navigator>();
        // The size is fixed because several tests depend on how far the list can scroll, and the
        // window is shown because isVisible() is false for children of a hidden one. The blank
        // page opened in between puts the room screen above another page.
        _navigator->resize(1000, 700);
        _navigator->open(new QWidget);
        _navigator->show();
        _now = 0ms;
        // Frames written while signing in are dropped, so the counts from framesOf() start at zero
        // in each test.
        _chat.server->clearFrames();
    }
    void cleanup()
    {
        // The screens hold a reference to the fixture's timers, so they must be gone before the
        // fixtures are torn down.
        _navigator.reset();
        _chat.tearDown();
        _api.tearDown();
    }

    // The record and its order.
    void timesOfOneInstantSortAsEqual();
    void separatorLabelsByCalendarDate_data();
    void separatorLabelsByCalendarDate();
    void idsHeldOnceAcrossPages();
    void idsAreTheSameWhenTheirTextsAre_data();
    void idsAreTheSameWhenTheirTextsAre();

    // Opening and the last messages.
    void openingListensAndAsksAfterHalfASecond_data();
    void openingListensAndAsksAfterHalfASecond();
    void noAnswerEndsTheRingAfterTenSeconds();
    void lastMessagesOfAnotherRoomChangeNothing();
    void emptyLastMessagesEndTheRingAndKeepMessages();
    void lastMessagesMarkTheNewestForeignMessageOnce_data();
    void lastMessagesMarkTheNewestForeignMessageOnce();

    // Received messages and confirmations.
    void foreignMessageReplacesPendingAndIsSeen();
    void messageWithOnlyRoomIdIsIgnored();
    void serverCopyAfterConfirmationShowsOnce();
    void lateConfirmationOfHeldIdLeavesPendingOne();
    void confirmationGivesFirstPendingItsId_data();
    void confirmationGivesFirstPendingItsId();
    void refusedConfirmationKeepsPendingMessage();

    // Older messages and reconnecting.
    void olderPageNearTheTopWithoutDuplicates();
    void noOlderPageWhenOldestHasNoId();
    void foregroundWhileDisconnectedListensAndAsksAgain();

    // Sends with the chat list beneath, which asks for the room's last messages too.
    void sendsKeepTheLoadedPagesAndThePlace();
    void earlySendKeepsItsBubble_data();
    void earlySendKeepsItsBubble();

    // The display.
    void separatorsAboveNewDays();
    void imageTilesAndTheGallery();
    void singlePhotoTextIsOneTile();
    void documentNamesAndOpening_data();
    void documentNamesAndOpening();
    void voiceNoteAddresses();
    void quotesCutAndFollowLoadedMessages();
    void quoteTapBringsABuiltBubbleIntoView();
    void senderNameAsksTheUserStatus();
    void avatarsFetchedOncePerSender();
    void profileOpensForItsOwnAnswerOnly();
    void deleteAnswersShowOverlayOrError();

private:
    void advance(std::chrono::milliseconds by)
    {
        // The fixture takes a point in time and no distance, so the steps are added up here.
        // advance(499ms) followed by advance(1ms) lands exactly on 500 ms, which lets a test check
        // both sides of a limit.
        _now += by;
        _chat.advanceTo(_now);
    }
    // Runs the event loop until the condition holds and gives up after 5 s of real time, returning
    // false. The fake timers do not move meanwhile, so anything due on them has to be released
    // with advance() first.
    bool waitFor(const std::function<bool()> &done) { return QTest::qWaitFor(done, 5000); }
    // Counts since init(), whichever part of the program sent the frame. With the chat list open
    // beneath, its requests are counted together with those of the room screen.
    int framesOf(const char *event) const { return int(_chat.server->framesOf(QLatin1String(event)).size()); }
    // Every frame the screen wrote before this request has reached the server once it has.
    bool sentinel()
    {
        // Compared with the count before, so a test can call this several times. Room 99 and the
        // event GetRoomUsers are used for nothing else here, which keeps the marker out of the
        // counts that tests check.
        const int before = framesOf("GetRoomUsers");
        _chat.manager->send(ChatProtocol::getRoomUsers(storedToken, QStringLiteral("99")));
        return waitFor([&] { return framesOf("GetRoomUsers") > before; });
    }
    // A pushed frame and every one before it have been handled once this one has.
    bool pushAndSettle(const Json::Object &frame)
    {
        // The second frame is a marker: a status answer for a user without a status shows the bar
        // "mark is offline". Frames are handled in order, so the pushed frame is done by then. The
        // marker's bar is taken off again, which leaves a bar of the frame itself as the last one;
        // deleteAnswersShowOverlayOrError() reads it there. The text is looked at only after the
        // wait succeeded, so an empty list is not touched.
        const int bars = int(_api.messenger->bars.size());
        _chat.server->pushJson(frame);
        _chat.server->pushJson(frameOf(R"({"event":"user_status_response","data":{"username":"mark"}})"));
        return waitFor([&] { return _api.messenger->bars.size() > bars; }) &&
               _api.messenger->bars.takeLast().text == QLatin1String("mark is offline");
    }

    ChatScreen *open(QString room = QStringLiteral("12"))
    {
        // The clock is passed as a function that reads the member when called. The screen belongs
        // to the navigator once opened, so the test keeps no ownership of it.
        _screen = new ChatScreen(
            *_chat.timers, [this] { return _clock; }, room, QStringLiteral("Front Desk"), QString(),
            QStringLiteral("dana"), openerToken, QStringLiteral("Reception"));
        _navigator->open(_screen);
        return _screen;
    }
    // Opens room 12 with these last messages.
    ChatScreen *openWith(const Json::Array &messages)
    {
        // The answer is scripted before the screen opens because the request goes out by itself
        // 500 ms later. It also serves later requests for the same event, which the reconnecting
        // test relies on. If loading does not end, the result is null, so callers wrap the call in
        // QVERIFY.
        _chat.server->script(QStringLiteral("GetLastMessagesInRoom"),
                             ChatAnswer::json(listFrame("last_messages_in_room", messages)));
        open();
        advance(500ms);
        if (!waitFor([&] { return !_screen->isLoading(); }))
            return nullptr;
        return _screen;
    }
    QList<qint64> ids() const
    {
        // Ids in the order the screen holds them, with -1 for a message that has none yet, such as
        // a pending one. {1, 77, -1} reads as two known messages and one awaiting its
        // confirmation. Ids that are text cannot be listed this way.
        QList<qint64> held;
        for (const ChatMessage &message : _screen->messages().all())
            held.append(message.hasId() ? message.id.to_number<qint64>() : -1);
        return held;
    }
    // Whether the message list still runs to its end.
    bool scrolling() const
    {
        // The animation that scrolls the list is its direct child. Searching deeper would also
        // find animations of widgets inside the list, and those say nothing about scrolling.
        const auto runs = _screen->messageList()->findChildren<QVariantAnimation *>(Qt::FindDirectChildrenOnly);
        return std::any_of(runs.cbegin(), runs.cend(),
                           [](const QVariantAnimation *run) { return run->state() == QAbstractAnimation::Running; });
    }
    // Hours of the fixed clock's date, not of the machine's. The clock stands at 12:00, so times
    // up to noon lie in the past for the screen.
    qint64 today(int hour, int minute = 0) const { return at(_clock.date(), QTime(hour, minute)); }

    ApiFixture _api;
    ChatFixture _chat;
    std::unique_ptr<Navigator> _navigator;
    // The navigator destroys the screen, and the guarded pointer then turns null instead of
    // dangling into the next test.
    QPointer<ChatScreen> _screen;
    std::chrono::milliseconds _now{0};
    // The day after the clocks went forward in Berlin.
    QDateTime _clock = QDateTime(QDate(2025, 3, 31), QTime(12, 0));
};

void TestChatScreen::timesOfOneInstantSortAsEqual()
{
    const qint64 instant = 1736245000000;
    // The ISO form carries whole seconds only, so the instant is chosen to end in 000. With
    // milliseconds in it, the three readings could not be equal.
    const QString iso = QDateTime::fromMSecsSinceEpoch(instant, Qt::UTC).toOffsetFromUtc(3600).toString(Qt::ISODate);
    for (const Json::Value &time :
         {Json::Value(instant), Json::fromQString(QString::number(instant)), Json::fromQString(iso)})
        QCOMPARE(ChatRoomMessages::getTimestamp(time, 0), instant);
    // The second argument is what an unreadable time falls back to.
    QCOMPARE(ChatRoomMessages::getTimestamp(Json::Value("not a time"), 42), 42);

    // Equal times keep their order; an earlier one goes first.
    const Json::Array raw{record(1, "bob", instant, text("int")), record(2, "bob", instant, text("digits")),
                          record(3, "bob", instant - 1, text("earlier"))};
    // Messages 1, 2 and 4 get the same instant as a number, as digits and as ISO text, and message
    // 3 lies one millisecond earlier. The result is 3, 1, 2, 4: a stable sort by the instant. An
    // unstable one could exchange the three equal ones between runs.
    Json::Array list = raw;
    list[1].get_object()["created_at"] = Json::fromQString(QString::number(instant));
    list.push_back(record(4, "bob", 0, text("iso")));
    list[3].get_object()["created_at"] = Json::fromQString(iso);
    QList<qint64> order;
    for (const ChatMessage &message : ChatRoomMessages::parseMessages(list, 0))
        order.append(message.id.to_number<qint64>());
    QCOMPARE(order, (QList<qint64>{3, 1, 2, 4}));
}

void TestChatScreen::separatorLabelsByCalendarDate_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("message");
    QTest::addColumn<QString>("label");
    // Noon on the Monday after the clocks went forward in Berlin. The Sunday before it had 23
    // hours.
    const QDateTime afterChange(QDate(2025, 3, 31), QTime(12, 0));
    QTest::newRow("today") << afterChange << QDateTime(QDate(2025, 3, 31), QTime(0, 5)) << "Today";
    // From midnight to midnight only 23 hours pass here. Dividing that by 24 gives 0 whole days
    // and would label the message "Today", so the dates must be compared and not the hours.
    QTest::newRow("yesterday after the clocks went forward")
        << afterChange << QDateTime(QDate(2025, 3, 30), QTime(0, 30)) << "Yesterday";
    // The two times are 20 minutes apart, but midnight lies between them, and that alone makes it
    // yesterday.
    QTest::newRow("yesterday after the clocks went back")
        << QDateTime(QDate(2025, 10, 27), QTime(0, 10)) << QDateTime(QDate(2025, 10, 26), QTime(23, 50)) << "Yesterday";
    // Only 35.5 hours have passed, less than two full days, yet the date is two days back and the
    // label becomes the written date.
    QTest::newRow("two days ago") << afterChange << QDateTime(QDate(2025, 3, 29), QTime(23, 30)) << "Mar 29, 2025";
    QTest::newRow("older") << afterChange << QDateTime(QDate(2025, 1, 7), QTime(9, 0)) << "Jan 07, 2025";
}

void TestChatScreen::separatorLabelsByCalendarDate()
{
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, message);
    QFETCH(QString, label);
    QCOMPARE(ChatRoomMessages::dateSeparatorLabel(message.toMSecsSinceEpoch(), now), label);
}

void TestChatScreen::idsHeldOnceAcrossPages()
{
    const auto texts = [](const ChatRoomMessageList &list) {
        QStringList shown;
        for (const ChatMessage &message : list.all())
            shown.append(ChatRoomMessages::textOf(message.message));
        return shown;
    };
    // The list is used on its own, without a screen. The second argument of the parser, 0, is the
    // time for records whose own time cannot be read; the records here all have one.
    ChatRoomMessageList list;
    // Within one page, the later record of an id wins.
    list.replaceAll(ChatRoomMessages::parseMessages(Json::Array{record(5, "bob", 500, text("five")),
                                                                record(6, "bob", 600, text("six")),
                                                                record(5, "bob", 500, text("five again"))},
                                                    0));
    QCOMPARE(texts(list), (QStringList{"five again", "six"}));
    // An older page: its held id replaces the record in place, its own duplicate once, the rest in front.
    const std::size_t added = list.prependOlder(ChatRoomMessages::parseMessages(
        Json::Array{record(3, "bob", 300, text("three")), record(6, "bob", 600, text("six edited")),
                    record(4, "bob", 400, text("four")), record(3, "bob", 300, text("three again"))},
        0));
    // Of the four records, 3 and 4 are new. Message 6 was held and is only replaced, and the
    // repeated 3 counts once. The number returned is therefore 2, the growth of the list and not
    // the length of the page.
    QCOMPARE(added, std::size_t(2));
    QCOMPARE(texts(list), (QStringList{"three again", "four", "five again", "six edited"}));
    // Received: a held id replaces its record; a new one goes in by time.
    ChatMessage received = ChatRoomMessages::parseMessage(record(4, "bob", 400, text("four edited")), 0);
    list.addReceived(received);
    list.addReceived(ChatRoomMessages::parseMessage(record(7, "bob", 350, text("seven")), 0));
    // Message 7 has the highest id but the time 350, so it goes between 300 and 400. Order follows
    // time, and the id decides only whether a record is replaced.
    QCOMPARE(texts(list), (QStringList{"three again", "seven", "four edited", "five again", "six edited"}));
    QVERIFY(list.holds(QStringLiteral("7")));
    QVERIFY(!list.holds(QStringLiteral("8")));
}

void TestChatScreen::idsAreTheSameWhenTheirTextsAre_data()
{
    QTest::addColumn<Json::Value>("held");
    QTest::addColumn<Json::Value>("received");
    QTest::addColumn<bool>("same");
    // An id may come as a number in one frame and as digits in another. They are the same id when
    // their texts are equal, so 5 and "5" match.
    QTest::newRow("integer and its digits") << Json::Value(5) << Json::Value("5") << true;
    QTest::newRow("digits and the integer") << Json::Value("42") << Json::Value(42) << true;
    QTest::newRow("unsigned and signed") << Json::Value(std::uint64_t(9)) << Json::Value(9) << true;
    // This value does not fit into a signed 64-bit number. Converting ids to qint64 for the
    // comparison would lose it, while comparing the texts does not.
    QTest::newRow("largest unsigned and its digits")
        << Json::Value(std::numeric_limits<std::uint64_t>::max()) << Json::Value("18446744073709551615") << true;
    // The number 5 is written "5", so "05" is another id although it has the same numeric value.
    // Reading both sides as numbers would wrongly join the two records.
    QTest::newRow("leading zero") << Json::Value(5) << Json::Value("05") << false;
    QTest::newRow("plus sign") << Json::Value(5) << Json::Value("+5") << false;
    QTest::newRow("negative zero") << Json::Value(0) << Json::Value("-0") << false;
    QTest::newRow("negative") << Json::Value(-3) << Json::Value("-3") << true;
    QTest::newRow("text ids") << Json::Value("m-1") << Json::Value("m-1") << true;
    QTest::newRow("other text ids") << Json::Value("m-1") << Json::Value("m-2") << false;
    QTest::newRow("real and its text") << Json::Value(2.5) << Json::Value("2.5") << true;
}

// A received message with the held id replaces the held record instead of showing twice.
void TestChatScreen::idsAreTheSameWhenTheirTextsAre()
{
    QFETCH(Json::Value, held);
    QFETCH(Json::Value, received);
    QFETCH(bool, same);
    // The ids given to record() are overwritten in the next lines, since the helper takes plain
    // integers and the table also needs texts and reals. The second message is later, 200 against
    // 100, so it stands last whether it replaced the first or was added behind it.
    Json::Object first = record(0, "bob", 100, text("first"));
    first["id"] = held;
    Json::Object second = record(0, "bob", 200, text("second"));
    second["id"] = received;
    ChatRoomMessageList list;
    list.replaceAll(ChatRoomMessages::parseMessages(Json::Array{first}, 0));
    list.addReceived(ChatRoomMessages::parseMessage(second, 0));
    QCOMPARE(list.size(), same ? std::size_t(1) : std::size_t(2));
    QCOMPARE(ChatRoomMessages::textOf(list.all().back().message), QStringLiteral("second"));
    // Looked up by the text of the received id. It is found in both cases, because a match means
    // the texts are equal anyway.
    QVERIFY(list.holds(ChatProtocol::valueText(&received)));
}

void TestChatScreen::openingListensAndAsksAfterHalfASecond_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("token");
    QTest::newRow("stored token") << true << storedToken;
    QTest::newRow("opener's token") << false << openerToken;
}

void TestChatScreen::openingListensAndAsksAfterHalfASecond()
{
    QFETCH(bool, stored);
    QFETCH(QString, token);
    // Without a stored token the screen must fall back to the one its opener gave it.
    if (!stored)
        run(CacheHelper::removeData(QStringLiteral("chat_session_token")));
    // These listeners do nothing; only their keys matter, to show which ones opening a room
    // removes and which it leaves.
    const auto silent = [](const Json::Object &) { return Status(); };
    _chat.manager->addListener(QStringLiteral("chat_list"), silent);
    _chat.manager->addListener(QStringLiteral("chat_create"), silent);
    _chat.manager->addListener(QStringLiteral("chat_list_users"), silent);
    _chat.manager->addListener(QStringLiteral("chat_7"), silent);
    _chat.manager->addListener(QStringLiteral("last_msg_3"), silent);

    open();
    // Opening clears the listeners of the create and user pages and of another room, and adds its
    // own. chat_list stays although it starts with "chat_" like the removed ones, and so does
    // last_msg_3, so a prefix alone does not decide.
    QCOMPARE(_chat.manager->listenerKeys(),
             (QStringList{QStringLiteral("chat_list"), QStringLiteral("last_msg_3"), QStringLiteral("chat_12")}));
    QCOMPARE(_screen->messagesView(), ChatScreen::MessagesView::ring);
    // One millisecond short of the half second. The sentinel is needed before counting, otherwise
    // a request sent too early might still be on its way and the zero would prove nothing.
    advance(499ms);
    QVERIFY(sentinel());
    QCOMPARE(framesOf("GetLastMessagesInRoom"), 0);
    advance(1ms);
    QVERIFY(waitFor([&] { return framesOf("GetLastMessagesInRoom") == 1; }));
    const Json::Object asked = _chat.server->framesOf(QStringLiteral("GetLastMessagesInRoom")).first().json();
    QCOMPARE(Json::write(asked), Json::write(ChatProtocol::getLastMessagesInRoom(token, QStringLiteral("12"))));
    // The frame is compared with literal keys as well, so a mistake in the builder used one line
    // above cannot hide itself. The room goes out as the number 12 although the screen was given
    // text.
    QCOMPARE(Json::write(asked.at("data")),
             Json::write(Json::Object{{"session_token", Json::fromQString(token)}, {"room", 12}}));
}

void TestChatScreen::noAnswerEndsTheRingAfterTenSeconds()
{
    open();
    advance(500ms);
    QVERIFY(waitFor([&] { return framesOf("GetLastMessagesInRoom") == 1; }));
    // The ten seconds run from the request and not from the opening. At 500 + 9999 = 10499 ms
    // after opening the ring still turns, and it ends one millisecond later.
    advance(9999ms);
    QCOMPARE(_screen->messagesView(), ChatScreen::MessagesView::ring);
    QVERIFY(_screen->findChild<QWidget *>(QStringLiteral("messagesArea"))->isVisible());
    advance(1ms);
    QCOMPARE(_screen->messagesView(), ChatScreen::MessagesView::emptyState);
    QVERIFY(_screen->findChild<QLabel *>(QStringLiteral("emptyTitle"))->isVisible());
    QCOMPARE(_screen->findChild<QLabel *>(QStringLiteral("emptyTitle"))->text(),
             QStringLiteral("No messages here yet..."));
    QCOMPARE(_screen->findChild<QLabel *>(QStringLiteral("emptyText"))->text(),
             QStringLiteral("Send a message to start the conversation"));
}

void TestChatScreen::lastMessagesOfAnotherRoomChangeNothing()
{
    open();
    Json::Object other = record(5, "bob", today(9), text("other room"));
    // The first record names room 13, so the whole answer is left aside. The ring keeps turning,
    // because the room's own answer is still to come.
    other["room_id"] = 13;
    QVERIFY(pushAndSettle(listFrame("last_messages_in_room", Json::Array{other})));
    QVERIFY(_screen->isLoading());
    QVERIFY(_screen->messages().empty());
}

void TestChatScreen::emptyLastMessagesEndTheRingAndKeepMessages()
{
    open();
    advance(500ms);
    QVERIFY(waitFor([&] { return framesOf("GetLastMessagesInRoom") == 1; }));
    // An empty list has no record and so no room to compare, yet it must end the ring; a new room
    // would otherwise wait the full ten seconds.
    QVERIFY(pushAndSettle(listFrame("last_messages_in_room", Json::Array())));
    QVERIFY(!_screen->isLoading());
    QCOMPARE(_screen->messagesView(), ChatScreen::MessagesView::emptyState);

    // Asked again later, an empty answer keeps what is held.
    QVERIFY(pushAndSettle(listFrame("last_messages_in_room", Json::Array{record(1, "bob", today(9), text("kept"))})));
    QCOMPARE(ids(), (QList<qint64>{1}));
    QVERIFY(pushAndSettle(listFrame("last_messages_in_room", Json::Array())));
    QCOMPARE(ids(), (QList<qint64>{1}));
    QCOMPARE(_screen->messagesView(), ChatScreen::MessagesView::list);
}

void TestChatScreen::lastMessagesMarkTheNewestForeignMessageOnce_data()
{
    QTest::addColumn<QStringList>("authors");
    QTest::addColumn<qint64>("seen"); // 0: none
    // Ids are the positions counted from 1. In bob, carol, dana, dana the newest foreign message
    // is carol's, number 2, although 3 and 4 are newer; own messages are never marked as seen.
    QTest::newRow("newest foreign before own ones") << QStringList{"bob", "carol", "dana", "dana"} << qint64(2);
    QTest::newRow("all own") << QStringList{"dana", "dana"} << qint64(0);
    QTest::newRow("newest is foreign") << QStringList{"dana", "bob"} << qint64(2);
}

void TestChatScreen::lastMessagesMarkTheNewestForeignMessageOnce()
{
    QFETCH(QStringList, authors);
    QFETCH(qint64, seen);
    Json::Array messages;
    // Counts down from the last index to 0, so the record with the highest id and the latest
    // minute comes first. The screen must sort by time before it picks the newest foreign message.
    for (int i = authors.size(); i-- > 0;) // newest first, as a server may send them
        messages.push_back(record(i + 1, authors[i].toUtf8().constData(), today(8, i), text(QStringLiteral("m"))));
    QVERIFY(openWith(messages));
    // Waits until the marks already sent have arrived, so that a second one would be counted and
    // fail the comparison below.
    QVERIFY(sentinel());
    const QList<ChatFrameRecord> marks = _chat.server->framesOf(QStringLiteral("LastSeenMsg"));
    QCOMPARE(marks.size(), seen ? 1 : 0);
    if (seen) {
        QCOMPARE(marks.first().field("msg_id").as_int64(), seen);
        QCOMPARE(marks.first().field("session_token").as_string(), "opener-token");
        QCOMPARE(marks.first().field("room").as_int64(), 12);
    }
}

void TestChatScreen::foreignMessageReplacesPendingAndIsSeen()
{
    QVERIFY(openWith(Json::Array{record(1, "bob", today(9), text("hi"))}));
    // Called directly, this adds the bubble without sending anything to the server. No
    // confirmation can come by itself, and the test decides what reaches the pending message.
    _screen->_addOptimisticMessage(text(QStringLiteral("mine")), ChatProtocol::messageInformation());
    QCOMPARE(ids(), (QList<qint64>{1, -1}));
    // Somebody else's message also ends the pending state: the optimistic bubble goes and message
    // 2 takes its place, so the ids become 1, 2 and not 1, -1, 2.
    _chat.server->pushJson(chatMessage(2, "carol", today(11)));
    QVERIFY(waitFor([&] { return ids() == QList<qint64>{1, 2}; }));
    QVERIFY(!_screen->isSending());
    // The first mark was sent for message 1 when the room opened, so the new message makes it two.
    QVERIFY(waitFor([&] { return framesOf("LastSeenMsg") == 2; }));
    QCOMPARE(_chat.server->framesOf(QStringLiteral("LastSeenMsg")).last().field("msg_id").as_int64(), 2);
}

void TestChatScreen::messageWithOnlyRoomIdIsIgnored()
{
    QVERIFY(openWith(Json::Array{record(1, "bob", today(9), text("hi"))}));
    // The key is moved back from room to room_id, the form of the listed messages. A pushed
    // message is matched by room alone, so this one is ignored although the number is right.
    Json::Object roomless = chatMessage(2, "carol", today(10));
    Json::Object &data = roomless["data"].get_object();
    data.erase("room");
    data["room_id"] = 12;
    QVERIFY(pushAndSettle(roomless));
    Json::Object otherRoom = chatMessage(3, "carol", today(10));
    // The other room comes as text, "13", so the mismatch must be noticed in that form too.
    otherRoom["data"].get_object()["room"] = "13";
    QVERIFY(pushAndSettle(otherRoom));
    QCOMPARE(ids(), (QList<qint64>{1}));
}

void TestChatScreen::serverCopyAfterConfirmationShowsOnce()
{
    QVERIFY(openWith(Json::Array{record(1, "bob", today(9), text("hi"))}));
    _screen->_addOptimisticMessage(text(QStringLiteral("mine")), ChatProtocol::messageInformation());
    // The confirmation gives the pending bubble the id 77. The server's own copy of the message
    // follows with the same id and must replace that bubble, not appear as a second one.
    QVERIFY(pushAndSettle(frameOf(R"({"event":"broadcast_message_response","data":{"msgid":77,"status":true}})")));
    QCOMPARE(ids(), (QList<qint64>{1, 77}));
    _chat.server->pushJson(chatMessage(77, "dana", _clock.toMSecsSinceEpoch() + 200, QStringLiteral("mine")));
    // Settling after this frame covers the copy pushed just before it as well, because both travel
    // in order. Message 78 shows that the list still accepts new ids afterwards.
    QVERIFY(pushAndSettle(chatMessage(78, "bob", _clock.toMSecsSinceEpoch() + 300)));
    QCOMPARE(ids(), (QList<qint64>{1, 77, 78}));
    QCOMPARE(ChatRoomMessages::textOf(_screen->messages()[1].message), QStringLiteral("mine"));
}

void TestChatScreen::lateConfirmationOfHeldIdLeavesPendingOne()
{
    QVERIFY(openWith(Json::Array{record(1, "bob", today(9), text("hi"))}));
    _screen->_addOptimisticMessage(text(QStringLiteral("first")), ChatProtocol::messageInformation());
    // The server's copy comes before its confirmation.
    QVERIFY(pushAndSettle(chatMessage(77, "dana", _clock.toMSecsSinceEpoch(), QStringLiteral("first"))));
    // By now the copy with id 77 has taken the place of the first bubble. The confirmation for 77
    // arrives while only the second message is pending; giving it that id would show one id twice
    // and leave the second message without its own.
    _screen->_addOptimisticMessage(text(QStringLiteral("second")), ChatProtocol::messageInformation());
    QVERIFY(pushAndSettle(frameOf(R"({"event":"broadcast_message_response","msgid":77,"status":true})")));
    QCOMPARE(ids(), (QList<qint64>{1, 77, -1}));
    QVERIFY(_screen->messages()[2].pending());
    // Sending ends all the same, even though no bubble was changed; the field would otherwise stay
    // blocked by an answer that has already come.
    QVERIFY(!_screen->isSending());
}

void TestChatScreen::confirmationGivesFirstPendingItsId_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("in data") << R"({"event":"broadcast_message_response","data":{"msgid":77,"status":true}})";
    QTest::newRow("at the top level") << R"({"event":"broadcast_message_response","msgid":77,"status":true})";
}

void TestChatScreen::confirmationGivesFirstPendingItsId()
{
    QFETCH(QString, answer);
    QVERIFY(openWith(Json::Array{record(1, "bob", today(9), text("hi"))}));
    // Two pending messages at once: the confirmation does not say which text it belongs to, so the
    // id goes to the first one still pending.
    _screen->_addOptimisticMessage(text(QStringLiteral("first")), ChatProtocol::messageInformation());
    _screen->_addOptimisticMessage(text(QStringLiteral("second")), ChatProtocol::messageInformation());
    QVERIFY(_screen->messageList()->bubble(1).pending);
    QVERIFY(pushAndSettle(parsed(answer).get_object()));
    QCOMPARE(ids(), (QList<qint64>{1, 77, -1}));
    // The flag is optional. After the confirmation it holds false, which is not the same as being
    // unset.
    QCOMPARE(_screen->messages()[1].isOptimistic, std::optional<bool>(false));
    // Confirmed, it takes the lighter colour; the next one is still pending.
    QVERIFY(!_screen->messageList()->bubble(1).pending);
    QVERIFY(_screen->messageList()->bubble(1).own);
    QVERIFY(_screen->messageList()->bubble(2).pending);
}

void TestChatScreen::refusedConfirmationKeepsPendingMessage()
{
    QVERIFY(openWith(Json::Array{record(1, "bob", today(9), text("hi"))}));
    _screen->_addOptimisticMessage(text(QStringLiteral("mine")), ChatProtocol::messageInformation());
    // The answer does name an id, but its status is false, so the id must not be used. The plain
    // push is enough here because the bar the frame itself shows is what the test waits for.
    _chat.server->pushJson(frameOf(R"({"event":"broadcast_message_response","data":{"msgid":77,"status":false}})"));
    QVERIFY(waitFor([&] { return !_api.messenger->bars.isEmpty(); }));
    QCOMPARE(_api.messenger->bars.last().text, QStringLiteral("Failed to send message"));
    QCOMPARE(_api.messenger->bars.last().duration, 4s);
    QCOMPARE(ids(), (QList<qint64>{1, -1}));
    // The refused text stays visible as pending and is not removed, so what was written is not
    // lost with the error bar.
    QVERIFY(_screen->messages()[1].pending());
}

void TestChatScreen::olderPageNearTheTopWithoutDuplicates()
{
    Json::Array messages;
    for (int i = 0; i < 30; ++i)
        messages.push_back(
            record(100 + i, i % 2 ? "bob" : "dana", today(9, i), text(QStringLiteral("line %1").arg(i))));
    QVERIFY(openWith(messages));
    QScrollBar *bar = _screen->messageList()->verticalScrollBar();
    // The list lays itself out and runs to its end after loading. Only then do the positions below
    // mean anything, and the range must be well over 100 for the limit to be crossed from above.
    QVERIFY(waitFor([&] { return bar->maximum() > 300 && bar->value() == bar->maximum(); }));
    // The limit is 100 from the top: at 101 nothing is asked for, at 100 the older page is.
    bar->setValue(101);
    QVERIFY(sentinel());
    QCOMPARE(framesOf("GetPrevMessagesInRoom"), 0);
    bar->setValue(100);
    QVERIFY(waitFor([&] { return framesOf("GetPrevMessagesInRoom") == 1; }));
    const ChatFrameRecord asked = _chat.server->framesOf(QStringLiteral("GetPrevMessagesInRoom")).first();
    // This 100 is the id of the oldest message held, not the scroll position. The server is asked
    // for what comes before it.
    QCOMPARE(asked.field("last_id").as_int64(), 100);
    QCOMPARE(asked.field("session_token").as_string(), "opener-token");
    QVERIFY(_screen->isLoadingMore());
    // The ring is the first row.
    ChatMessageListView *list = _screen->messageList();
    // While a page is loading, row numbers and message numbers differ by one, because the ring
    // takes row 0. Code that goes from one to the other must use these two functions.
    QVERIFY(!list->messageOfRow(0));
    QCOMPARE(list->rowOfMessage(0), 1);

    // Nothing more while the page is awaited.
    bar->setValue(0);
    QVERIFY(sentinel());
    QCOMPARE(framesOf("GetPrevMessagesInRoom"), 1);
    QVERIFY(list->loadingRing()->isVisibleTo(list));

    // The page overlaps what is held.
    const Json::Array older{record(98, "bob", today(8, 0), text("older")), record(99, "bob", today(8, 1), text("o")),
                            record(100, "dana", today(9, 0), text("line 0"))};
    _chat.server->pushJson(listFrame("prev_messages_in_room", older));
    QVERIFY(waitFor([&] { return !_screen->isLoadingMore(); }));
    // 30 held plus 3 received minus the one that overlaps, message 100, makes 32.
    QCOMPARE(_screen->messages().size(), std::size_t(32));
    QCOMPARE(ids().mid(0, 4), (QList<qint64>{98, 99, 100, 101}));
}

void TestChatScreen::noOlderPageWhenOldestHasNoId()
{
    Json::Array messages;
    for (int i = 0; i < 30; ++i)
        messages.push_back(record(100 + i, "bob", today(9, i), text(QStringLiteral("line %1").arg(i))));
    // Removes the id of the 9:00 message, the oldest one. Older pages are asked for by the id of
    // the oldest message, so without it there is nothing to ask with.
    messages[0].get_object().erase("id");
    QVERIFY(openWith(messages));
    QScrollBar *bar = _screen->messageList()->verticalScrollBar();
    QVERIFY(waitFor([&] { return bar->maximum() > 300 && bar->value() == bar->maximum(); }));
    bar->setValue(0);
    QVERIFY(sentinel());
    QCOMPARE(framesOf("GetPrevMessagesInRoom"), 0);
    // Loading must not even begin, since no answer would come to end it and the ring would stay.
    QVERIFY(!_screen->isLoadingMore());
}

void TestChatScreen::foregroundWhileDisconnectedListensAndAsksAgain()
{
    QVERIFY(openWith(Json::Array{record(1, "bob", today(9), text("hi"))}));
    QVERIFY(!_screen->showsConnectionBanner());
    _chat.server->closeConnection();
    QVERIFY(waitFor([&] { return _chat.manager->connectionState() != ConnectionState::connected; }));
    QVERIFY(_screen->showsConnectionBanner());
    QVERIFY(_screen->findChild<QWidget *>(QStringLiteral("connectionBanner"))->isVisible());
    QCOMPARE(_screen->findChild<QLabel *>(QStringLiteral("connectionBannerText"))->text(),
             QStringLiteral("Connection lost. Trying to reconnect..."));
    // Taking the listener away makes it visible that returning to the foreground registers it
    // again. Were it left in place, the check below would pass without that.
    _chat.manager->removeListener(QStringLiteral("chat_12"));

    // The change of state is handed over directly, as the platform would report it when the window
    // becomes active. The screen reacts half a second later and not at once.
    _screen->didChangeAppLifecycleState(Qt::ApplicationActive);
    advance(499ms);
    QVERIFY(!_chat.manager->listenerKeys().contains(QStringLiteral("chat_12")));
    advance(1ms);
    QCOMPARE(_chat.manager->listenerKeys(), QStringList{QStringLiteral("chat_12")});
    // What was held is dropped and the ring comes back, because messages may have been missed
    // while disconnected. The list is filled again by the new request.
    QVERIFY(_screen->messages().empty());
    QVERIFY(_screen->isLoading());
    QVERIFY(waitFor([&] { return _chat.server->connectionCount() == 2; }));
    QVERIFY(waitFor([&] {
        const QList<ChatFrameRecord> asked = _chat.server->framesOf(QStringLiteral("GetLastMessagesInRoom"));
        // Frames remember the connection they came over. The last request must belong to the
        // second one; the first request, from opening, came over the connection that was closed.
        return !asked.isEmpty() && asked.last().connection == 2;
    }));
    QVERIFY(waitFor([&] { return ids() == QList<qint64>{1}; }));
}

void TestChatScreen::sendsKeepTheLoadedPagesAndThePlace()
{
    // The chat list needs one room to show, and it asks for that room's last messages itself. This
    // is what makes two screens wait for the same kind of answer.
    _chat.server->script(
        QStringLiteral("GetRooms"),
        ChatAnswer::json(Json::Object{{"event", "get_rooms"},
                                      {"data", parsed(R"([{"id":12,"name":"Front Desk","room_type":"group"}])")}}));
    const Json::Array last = pageOf(200, 9, _clock.date());
    // The answer is held back for 300 ms on the fake timers, so the test can act between a request
    // and its answer and release it with advance().
    _chat.server->script(QStringLiteral("GetLastMessagesInRoom"),
                         ChatAnswer::json(listFrame("last_messages_in_room", last)).after(300ms));
    const QDate day = _clock.date();
    _chat.server->route(QStringLiteral("GetPrevMessagesInRoom"), [day](const ChatFrameRecord &frame) {
        // Answers by the id asked from: 200 brings 170 to 199, 170 brings 140 to 169, and anything
        // else an empty page. The hours fall along with the ids, so the pages also sort in front
        // of each other.
        const qint64 lastId = frame.field("last_id").as_int64();
        const Json::Array older = lastId == 200   ? pageOf(170, 8, day)
                                  : lastId == 170 ? pageOf(140, 7, day)
                                                  : Json::Array();
        return ChatAnswer::json(listFrame("prev_messages_in_room", older));
    });
    auto *list = new ChatListScreen(*_chat.timers);
    _navigator->open(list);
    QVERIFY(waitFor([&] { return framesOf("GetLastMessagesInRoom") == 1; }));
    advance(300ms);
    QVERIFY(waitFor([&] { return list->processedRooms() == 1; }));

    open();
    advance(500ms);
    // The first request came from the chat list and this second one from the room screen.
    QVERIFY(waitFor([&] { return framesOf("GetLastMessagesInRoom") == 2; }));
    advance(300ms);
    QVERIFY(waitFor([&] { return _screen->messages().size() == 30; }));
    QScrollBar *bar = _screen->messageList()->verticalScrollBar();
    QVERIFY(waitFor([&] { return bar->maximum() > 300 && bar->value() == bar->maximum(); }));
    // Two trips to the top, with 30 more messages after each: 30, then 60, then 90. Waiting for
    // the loading to end matters, because a further scroll is ignored while a page is awaited.
    for (const std::size_t held : {60, 90}) {
        bar->setValue(0);
        QVERIFY(waitFor([&] { return _screen->messages().size() == held && !_screen->isLoadingMore(); }));
    }
    QCOMPARE(_screen->messages().front().id.as_int64(), 140);
    QVERIFY(sentinel());
    // Taken after the sentinel, so marks from opening are included. The two sends must not add to
    // it.
    const int seenMarks = framesOf("LastSeenMsg");
    int fades = 0;
    // Counts how often the fade starts from here on. A start would mean the list was shown anew,
    // as on a first load.
    connect(_screen->fadeAnimation(), &QAbstractAnimation::stateChanged, this,
            [&fades](QAbstractAnimation::State state) { fades += state == QAbstractAnimation::Running; });

    for (qint64 sent : {300, 301}) {
        const Json::Object confirmed{{"event", "broadcast_message_response"},
                                     {"data", Json::Object{{"msgid", sent}, {"status", true}}}};
        // The server answers a send with two frames, the confirmation and its own copy of the
        // message, both with the same id. The message must still be held once.
        _chat.server->script(QStringLiteral("BroadcastMessage"),
                             ChatAnswer::jsonList({confirmed, chatMessage(sent, "dana", _clock.toMSecsSinceEpoch(),
                                                                          QStringLiteral("mine"))}));
        QTest::keyClicks(_screen->messageField(), QStringLiteral("mine"));
        run(_screen->_sendMessage());
        QVERIFY(waitFor([&] { return _screen->messages().holds(QString::number(sent)); }));
        // The send runs the list to its end; the person then scrolls up before the list's run is answered.
        QVERIFY(waitFor([&] { return !scrolling() && bar->value() == bar->maximum(); }));
        // The middle of the list is away from both ends, so neither a jump to the newest message
        // nor the loading of an older page could leave the bar at the same place by accident.
        const int place = bar->maximum() / 2;
        bar->setValue(place);
        // The send made the chat list ask for the last messages again, and that answer is still
        // held back. When released it carries just the 30 records of the last page, and the room
        // above must not take them as its whole list.
        QVERIFY(list->waitingForLastMessages());
        advance(300ms);
        QVERIFY(waitFor([&] { return !list->waitingForLastMessages(); }));
        QVERIFY(sentinel());
        QCOMPARE(bar->value(), place);
        QCOMPARE(_screen->messages().front().id.as_int64(), 140);
    }
    // 90 loaded messages and the two sent ones. The four ids from position 88 show the join: 229
    // ends the loaded page, and 300 and 301 follow once each.
    QCOMPARE(_screen->messages().size(), std::size_t(92));
    QCOMPARE(ids().mid(88), (QList<qint64>{228, 229, 300, 301}));
    QCOMPARE(fades, 0);
    QCOMPARE(framesOf("LastSeenMsg"), seenMarks);
    // The answers the room did not ask for still reached the list's tile.
    QCOMPARE(list->lastMessages().value(QStringLiteral("12")).message, QStringLiteral("line 229"));
}

void TestChatScreen::earlySendKeepsItsBubble_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<bool>("inAnswer");
    QTest::addColumn<QList<qint64>>("tail");
    QTest::newRow("unconfirmed, not in the answer") << false << false << QList<qint64>{2, -1};
    QTest::newRow("confirmed, not in the answer") << true << false << QList<qint64>{2, 77};
    // The answer brings the message with an id while its bubble is still pending. The bubble must
    // be recognised as the same message and take the id 77; otherwise the text would stand there
    // twice, as 77 and as -1.
    QTest::newRow("unconfirmed, in the answer") << false << true << QList<qint64>{2, 77};
    QTest::newRow("confirmed, in the answer") << true << true << QList<qint64>{2, 77};
}

void TestChatScreen::earlySendKeepsItsBubble()
{
    QFETCH(bool, confirmed);
    QFETCH(bool, inAnswer);
    QFETCH(QList<qint64>, tail);
    // An earlier message of the same words is no copy of the new one.
    Json::Array last{record(1, "dana", today(9), text(QStringLiteral("early"))),
                     record(2, "bob", today(10), text(QStringLiteral("hi")))};
    // The server's time is 50 ms after the local one, so copy and bubble cannot be matched by an
    // equal time.
    if (inAnswer)
        last.push_back(record(77, "dana", _clock.toMSecsSinceEpoch() + 50, text(QStringLiteral("early"))));
    _chat.server->script(QStringLiteral("GetLastMessagesInRoom"),
                         ChatAnswer::json(listFrame("last_messages_in_room", last)));
    _chat.server->script(QStringLiteral("BroadcastMessage"),
                         confirmed ? ChatAnswer::json(frameOf(R"({"event":"broadcast_message_response",
                                                                  "data":{"msgid":77,"status":true}})"))
                                   : ChatAnswer::none());
    open();
    // 100 ms after opening, ahead of the request for the last messages at 500 ms. The list is
    // still empty and the ring shown when the message is sent.
    advance(100ms);
    QTest::keyClicks(_screen->messageField(), QStringLiteral("early"));
    run(_screen->_sendMessage());
    QCOMPARE(ids(), QList<qint64>{-1});
    if (confirmed)
        QVERIFY(waitFor([&] { return ids() == QList<qint64>{77}; }));
    // Together with the 100 ms above this reaches the half second, and the request goes out. Its
    // answer used to fill an empty list; now it has to be joined with the bubble already there.
    advance(400ms);
    QVERIFY(waitFor([&] { return !_screen->isLoading(); }));
    // Message 1 has the same words but was sent at 9:00. It stays a message of its own in all four
    // rows, in front of 2 and the new one.
    QCOMPARE(ids(), QList<qint64>{1} + tail);
    QCOMPARE(ChatRoomMessages::textOf(_screen->messages().all().back().message), QStringLiteral("early"));
}

void TestChatScreen::separatorsAboveNewDays()
{
    // The first two messages are 23 hours apart on one date and share a separator. The third falls
    // on the short day of the clock change, so the labels on the screen depend on dates in the
    // same way as in separatorLabelsByCalendarDate().
    QVERIFY(openWith(Json::Array{record(1, "bob", at(QDate(2025, 1, 7), QTime(0, 30)), text("a")),
                                 record(2, "bob", at(QDate(2025, 1, 7), QTime(23, 30)), text("b")),
                                 record(3, "bob", at(QDate(2025, 3, 30), QTime(10, 0)), text("c")),
                                 record(4, "bob", at(QDate(2025, 3, 31), QTime(9, 0)), text("d"))}));
    QList<std::optional<QString>> labels;
    for (std::size_t i = 0; i < 4; ++i)
        labels.append(_screen->messageList()->bubble(i).separator);
    QCOMPARE(labels, (QList<std::optional<QString>>{QStringLiteral("Jan 07, 2025"), std::nullopt,
                                                    QStringLiteral("Yesterday"), QStringLiteral("Today")}));
    QCOMPARE(_screen->messageList()->bubble(3).time, QStringLiteral("9:00 AM"));
}

void TestChatScreen::imageTilesAndTheGallery()
{
    // Four stored paths and one full address: one image more than there are tiles.
    const QStringList five{"chat/p1.png", "chat/p2.png", "chat/p3.png", "chat/p4.png", "https://cdn.example/p5.png"};
    QVERIFY(openWith(Json::Array{record(1, "bob", today(9), ChatProtocol::messageContent(QString(), five))}));
    const ChatBubble &bubble = _screen->messageList()->bubble(0);
    QCOMPARE(int(bubble.tiles.size()), 4);
    QStringList shown;
    for (const ChatBubble::Tile &tile : bubble.tiles)
        shown.append(tile.more);
    // The fourth tile stands for itself and what follows: 5 images minus the 3 shown plainly
    // leaves "+2".
    QCOMPARE(shown, (QStringList{QString(), QString(), QString(), QStringLiteral("+2")}));
    const QString storage = storedText(QStringLiteral("link")) + QStringLiteral("storage/");
    QCOMPARE(bubble.tiles[0].address, storage + QStringLiteral("chat/p1.png"));

    // A tap on the "+2" tile opens the gallery at the fourth image.
    ChatMessageListView *list = _screen->messageList();
    QVERIFY(waitFor([&] { return list->rowRect(0).isValid(); }));
    // The rectangles in a bubble are relative to its row. Moving them by the row's corner gives
    // the viewport position a mouse event needs.
    const QRect row = list->rowRect(0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, bubble.tileRects[3].translated(row.topLeft()).center());
    auto *viewer = qobject_cast<ImageViewerScreen *>(_navigator->top());
    QVERIFY(viewer);
    // Indices count from 0, so 3 is the fourth image. The gallery receives all five, not just the
    // four that had tiles.
    QCOMPARE(viewer->initialIndex(), 3);
    QCOMPARE(viewer->images().size(), std::size_t(5));
    QCOMPARE(viewer->baseUrl(), storage);
}

void TestChatScreen::singlePhotoTextIsOneTile()
{
    Json::Object content = text(QStringLiteral("look"));
    // A single photo may come as bare text instead of a list. It is shown like a list with one
    // entry.
    content["photo"] = "chat/one.png";
    Json::Object withNull = text(QString());
    // List entries may also be null or an object with the path in imageUrl. Null is skipped and
    // takes no tile, so the object becomes tile 0.
    withNull["photo"] = Json::Array{nullptr, Json::Object{{"imageUrl", "chat/two.png"}}};
    QVERIFY(openWith(Json::Array{record(1, "bob", today(9), content), record(2, "bob", today(10), withNull)}));
    const QString storage = storedText(QStringLiteral("link")) + QStringLiteral("storage/");
    const ChatBubble &one = _screen->messageList()->bubble(0);
    QCOMPARE(int(one.tiles.size()), 1);
    QCOMPARE(one.tiles[0].address, storage + QStringLiteral("chat/one.png"));
    QCOMPARE(one.text, QStringLiteral("look"));
    const ChatBubble &two = _screen->messageList()->bubble(1);
    QCOMPARE(int(two.tiles.size()), 1);
    QCOMPARE(two.tiles[0].address, storage + QStringLiteral("chat/two.png"));
    _screen->messageList()->tapTile(1, 0);
    auto *viewer = qobject_cast<ImageViewerScreen *>(_navigator->top());
    QVERIFY(viewer);
    // The gallery skips the null entry as well; if it counted it, the index of the tapped tile
    // would point at the wrong image.
    QCOMPARE(viewer->images().size(), std::size_t(1));
}

void TestChatScreen::documentNamesAndOpening_data()
{
    QTest::addColumn<QString>("document"); // JSON of the item
    QTest::addColumn<bool>("refusing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("opened"); // empty: the launcher is not asked
    QTest::addColumn<QString>("bar");
    QTest::newRow("stored path") << R"("chat/a/report.pdf")" << false << "report.pdf"
                                 << "storage/chat/a/report.pdf"
                                 << "Opening report.pdf...";
    // The name is not taken from the address when the item is an object: x.pdf is ignored and
    // "Document" shown. A bare path, as in the row above, is named by its last part.
    QTest::newRow("object without names") << R"({"fileUrl":"https://files.example/x.pdf"})" << false << "Document"
                                          << "https://files.example/x.pdf"
                                          << "Opening Document...";
    QTest::newRow("object with a name") << R"({"fileUrl":"chat/q.pdf","name":"Quote"})" << false << "Quote"
                                        << "storage/chat/q.pdf"
                                        << "Opening Quote...";
    // The launcher is asked and says no. The address is still recorded as opened, and only the bar
    // tells the difference.
    QTest::newRow("refused") << R"("chat/a/report.pdf")" << true << "report.pdf"
                             << "storage/chat/a/report.pdf"
                             << "Cannot open file";
    // The address starts with "http" but its scheme is another one, so a test for those four
    // letters would let it through. Nothing is handed to the launcher.
    QTest::newRow("not a web address") << R"("httpx://x")" << false << "x" << QString() << "Cannot open file";
}

void TestChatScreen::documentNamesAndOpening()
{
    QFETCH(QString, document);
    QFETCH(bool, refusing);
    QFETCH(QString, name);
    QFETCH(QString, opened);
    QFETCH(QString, bar);
    RecordingUrlLauncher launcher;
    launcher.refusing = refusing;
    Json::Object content = text(QString());
    content["document"] = parsed(document);
    QVERIFY(openWith(Json::Array{record(1, "bob", today(9), content)}));
    const ChatBubble &bubble = _screen->messageList()->bubble(0);
    QCOMPARE(int(bubble.documents.size()), 1);
    QCOMPARE(bubble.documents[0].name, name);
    ChatMessageListView *list = _screen->messageList();
    const QRect row = list->rowRect(0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, bubble.documentRects[0].translated(row.topLeft()).center());
    QVERIFY(waitFor([&] { return !_api.messenger->bars.isEmpty(); }));
    QCOMPARE(_api.messenger->bars.last().text, bar);
    // The name of the colour shows which kind of bar it is: green while opening, red for a
    // failure.
    QCOMPARE(_api.messenger->bars.last().background.name(),
             bar.startsWith(QLatin1String("Opening")) ? QStringLiteral("#43a047") : QStringLiteral("#e53935"));
    const QString link = storedText(QStringLiteral("link"));
    // The host of the backend is known only while running, so the table writes "storage/" paths
    // and the stored link is put in front here. Full addresses are compared as they stand.
    QCOMPARE(launcher.opened,
             opened.isEmpty()
                 ? QList<QUrl>()
                 : QList<QUrl>{QUrl(opened.startsWith(QLatin1String("storage/")) ? link + opened : opened)});
}

void TestChatScreen::voiceNoteAddresses()
{
    FakeAudioPlayers players;
    QVERIFY(openWith(Json::Array{
        record(1, "bob", today(9), ChatProtocol::messageContent(QString(), {}, {}, "https://cdn.example/a.webm")),
        record(2, "bob", today(10), ChatProtocol::messageContent(QString(), {}, {}, "chat/a.webm"))}));
    ChatMessageListView *list = _screen->messageList();
    // The audio cards are widgets placed over their rows and may not exist yet when loading ends,
    // so both are awaited before they are used.
    QVERIFY(waitFor([&] { return list->audioCard(0) && list->audioCard(1); }));
    QCOMPARE(list->audioCard(0)->address(), QStringLiteral("https://cdn.example/a.webm"));
    QCOMPARE(list->audioCard(1)->address(), storedText(QStringLiteral("link")) + QStringLiteral("storage/chat/a.webm"));
    // The card has a fixed size. The list reserves the space for it while painting, and another
    // size would leave a gap or cover the text.
    QCOMPARE(list->audioCard(1)->size(), ChatMessageListView::audioSize);
    QVERIFY(list->audioCard(1)->isVisible());
}

void TestChatScreen::quotesCutAndFollowLoadedMessages()
{
    // The sender of a quote is shown by the name in the stored partner list, found by user name.
    // Without this entry there would be no "Bob Tremblay" to show.
    run(HiveService::writeData(QStringLiteral("clients"),
                               parsed(R"([{"id":7,"name":"Bob Tremblay","username":"bob","image":""}])")));
    const QString longText = QString(60, QLatin1Char('x'));
    // Message 11 replies to 10, which is held. Message 12 replies to 3, which is not, so it has no
    // quote at first.
    QVERIFY(openWith(Json::Array{record(10, "bob", today(9), text(longText)),
                                 record(11, "dana", today(10), text(QStringLiteral("reply")), 10),
                                 record(12, "dana", today(11), text(QStringLiteral("to an old one")), 3)}));
    QVERIFY(waitFor([&] { return !_screen->clients().empty(); }));
    ChatMessageListView *list = _screen->messageList();
    const ChatBubble &reply = list->bubble(1);
    QVERIFY(reply.quote);
    QCOMPARE(reply.quote->name, QStringLiteral("Bob Tremblay"));
    // Sixty letters are cut to 50 and followed by three dots.
    QCOMPARE(reply.quote->text, QString(50, QLatin1Char('x')) + QStringLiteral("..."));
    QVERIFY(!list->bubble(2).quote);

    // Once the older page brings message 3, the reply shows its quote.
    _chat.server->pushJson(listFrame("prev_messages_in_room", Json::Array{record(3, "bob", today(7), text("old"))}));
    QVERIFY(waitFor([&] { return _screen->messages().size() == 4; }));
    // The older message went in front, so the reply that was bubble 2 is now bubble 3. Its quote
    // is looked up afresh when the messages change, not just when the reply arrives.
    QVERIFY(list->bubble(3).quote);
    QCOMPARE(list->bubble(3).quote->text, QStringLiteral("old"));
}

void TestChatScreen::quoteTapBringsABuiltBubbleIntoView()
{
    Json::Array messages;
    // Ids 100 to 159 take the places 0 to 59, so message 150 is at place 50. The two replies
    // follow at 60 and 61 and point to messages 101 and 150. Minutes must stay below 60 for the
    // times to be valid.
    for (int i = 0; i < 60; ++i)
        messages.push_back(record(100 + i, "bob", today(9, i), text(QStringLiteral("line %1").arg(i))));
    messages.push_back(record(200, "dana", today(11), text(QStringLiteral("far back")), 101));
    messages.push_back(record(201, "dana", today(11, 1), text(QStringLiteral("a screen above")), 150));
    QVERIFY(openWith(messages));
    ChatMessageListView *list = _screen->messageList();
    QScrollBar *bar = list->verticalScrollBar();
    QVERIFY(waitFor([&] { return bar->maximum() > 2000 && bar->value() == bar->maximum(); }));
    // Message 150 has been drawn once; the view is back at the end, a screen below it.
    bar->setValue(bar->value() + list->rowRect(50).top());
    // A row's position is relative to the viewport, so adding its top to the scroll value brings
    // message 150 to the upper edge. Only bubbles that have been drawn get a key, and the tap on a
    // quote depends on that key.
    QVERIFY(waitFor([&] { return list->messageKeys().contains(QStringLiteral("150")); }));
    bar->setValue(bar->maximum());
    QVERIFY(list->rowRect(50).bottom() < 0);
    // Message 150 is out of sight, but by less than one viewport, so it is still among the bubbles
    // kept near the view.
    QVERIFY(list->rowRect(50).bottom() > -list->viewport()->height());

    // The quoted message far back has never been drawn: nothing moves.
    list->tapQuote(60);
    // Real time, long enough for a scroll to have begun had one been started. A check right after
    // the tap would pass even if the list were about to move.
    QTest::qWait(400);
    QCOMPARE(bar->value(), bar->maximum());
    // The one a screen above is: it comes to the top of the view.
    list->tapQuote(61);
    QVERIFY(waitFor([&] { return list->rowRect(50).top() == 0; }));
}

void TestChatScreen::senderNameAsksTheUserStatus()
{
    run(HiveService::writeData(QStringLiteral("clients"),
                               parsed(R"([{"id":7,"name":"Bob Tremblay","username":"bob","image":""}])")));
    _chat.server->script(
        QStringLiteral("GetUserStatus"),
        ChatAnswer::json(frameOf(R"({"event":"user_status_response","data":{"username":"bob","status":true}})")));
    QVERIFY(openWith(Json::Array{record(1, "bob", today(9), text(QStringLiteral("hi")))}));
    QVERIFY(waitFor([&] { return !_screen->clients().empty(); }));
    ChatMessageListView *list = _screen->messageList();
    const ChatBubble &bubble = list->bubble(0);
    QCOMPARE(bubble.senderName, QStringLiteral("Bob Tremblay"));
    // The name is painted and not a widget, so the click goes to the viewport at the place of the
    // name within its row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      bubble.senderRect.translated(list->rowRect(0).topLeft()).center());
    QVERIFY(waitFor([&] { return framesOf("GetUserStatus") == 1; }));
    const ChatFrameRecord asked = _chat.server->framesOf(QStringLiteral("GetUserStatus")).first();
    // The tap shows the full name but asks with the user name, which is what the server knows.
    QCOMPARE(asked.field("username").as_string(), "bob");
    // This request carries the token of the manager's own session, neither the stored one nor the
    // opener's as in the other requests of this screen.
    QCOMPARE(Json::toQString(asked.field("session_token").as_string()), *_chat.manager->sessionToken());
    QVERIFY(waitFor([&] { return !_api.messenger->bars.isEmpty(); }));
    QCOMPARE(_api.messenger->bars.last().text, QStringLiteral("bob is online"));
    QCOMPARE(_api.messenger->bars.last().duration, 2s);
}

void TestChatScreen::avatarsFetchedOncePerSender()
{
    run(HiveService::writeData(QStringLiteral("clients"), parsed(R"([
        {"id":1,"name":"Ann Keller","username":"ann","image":"avatars/ann.png"},
        {"id":2,"name":"Bob Tremblay","username":"bob","image":"avatars/bob.png"},
        {"id":3,"name":"Carol","username":"carol","image":"avatars/carol.png"}])")));
    // One picture per sender. Further requests would also reach the server and show in the counts
    // below.
    for (const char *name : {"ann", "bob", "carol"})
        _api.server->script("GET", QStringLiteral("/storage/avatars/%1.png").arg(QLatin1String(name)),
                            ScriptedAnswer::text(200, png(Qt::red), "image/png"));
    const char *senders[] = {"ann", "bob", "carol"};
    Json::Array messages;
    // Five hundred messages one second apart, with the three senders in turn. A fetch per message
    // would ask about 167 times for each picture.
    for (int i = 0; i < 500; ++i)
        messages.push_back(record(1000 + i, senders[i % 3], today(0) + i * 1000, text(QStringLiteral("m"))));
    _chat.server->script(QStringLiteral("GetLastMessagesInRoom"),
                         ChatAnswer::json(listFrame("last_messages_in_room", messages)));
    open();
    // The partner list must be there before the messages arrive, as it holds the addresses of the
    // pictures.
    QVERIFY(waitFor([&] { return _screen->clients().size() == 3; }));
    advance(500ms);
    QVERIFY(waitFor([&] { return _screen->messages().size() == 500; }));
    ChatMessageListView *list = _screen->messageList();
    QVERIFY(waitFor([&] {
        return list->avatarCount() == 3 && list->avatar(QStringLiteral("carol")) &&
               list->avatar(QStringLiteral("carol"))->showsPicture() &&
               list->avatar(QStringLiteral("ann"))->showsPicture();
    }));
    // A short stretch of real time in which a surplus request could still arrive; the counts would
    // otherwise be taken too early to notice it.
    QTest::qWait(50);
    QCOMPARE(_api.server->requestsTo(QStringLiteral("/storage/avatars/ann.png")).size(), 1);
    QCOMPARE(_api.server->requestsTo(QStringLiteral("/storage/avatars/bob.png")).size(), 1);
    QCOMPARE(_api.server->requestsTo(QStringLiteral("/storage/avatars/carol.png")).size(), 1);
    QCOMPARE(list->avatarCount(), 3);
}

void TestChatScreen::profileOpensForItsOwnAnswerOnly()
{
    // The profile asks for the partner list when it opens.
    _api.server->script("GET", QStringLiteral("/api/getClients"), ScriptedAnswer::text(200, "[]", "application/json"));
    QVERIFY(openWith(Json::Array{record(1, "bob", today(9), text(QStringLiteral("hi")))}));
    // In this form the data is an object with users and owners. The form pushed further down has a
    // plain list of users as its data and the room beside it.
    const char *formB = R"({"event":"room_users","data":{"users":[{"id":1,"username":"dana","online":true},
        {"id":2,"username":"bob","online":false}],"owners":[{"id":1,"username":"dana"}]}})";
    // Not asked for: nothing opens.
    QVERIFY(pushAndSettle(frameOf(formB)));
    QCOMPARE(_navigator->top(), _screen.data());

    QTest::mouseClick(_screen->menuButton(), Qt::LeftButton);
    // Tapping the menu button sends the request, and from then on the next answer of the matching
    // form opens the profile. The answer itself names no room, so having asked is what ties it to
    // this screen.
    QVERIFY(waitFor([&] { return framesOf("GetUsersInRoom") == 1; }));
    const ChatFrameRecord asked = _chat.server->framesOf(QStringLiteral("GetUsersInRoom")).first();
    QCOMPARE(asked.field("session_token").as_string(), "opener-token");
    QCOMPARE(asked.field("room").as_int64(), 12);
    // The chat list's form-A answer does not open it either.
    QVERIFY(pushAndSettle(frameOf(R"({"event":"room_users","room_id":12,"data":[{"username":"dana"}]})")));
    QCOMPARE(_navigator->top(), _screen.data());

    QVERIFY(pushAndSettle(frameOf(formB)));
    auto *profile = qobject_cast<ChatProfileScreen *>(_navigator->top());
    QVERIFY(profile);
    QCOMPARE(profile->roomId(), QStringLiteral("12"));
    QCOMPARE(profile->roomName(), QStringLiteral("Front Desk"));
    // The profile is given the opener's token, not the stored one, along with the room's name and
    // description as this screen received them.
    QCOMPARE(profile->sessionToken(), openerToken);
    QCOMPARE(profile->description(), QStringLiteral("Reception"));
    QCOMPARE(profile->users().size(), std::size_t(2));
    QCOMPARE(profile->owners().size(), std::size_t(1));

    // A second answer without a second request opens nothing more.
    const int depth = _navigator->depth();
    QVERIFY(pushAndSettle(frameOf(formB)));
    // The first answer used up the request. Without that, each later answer would put another
    // profile on top.
    QCOMPARE(_navigator->depth(), depth);
}

void TestChatScreen::deleteAnswersShowOverlayOrError()
{
    QVERIFY(openWith(Json::Array{record(1, "bob", today(9), text(QStringLiteral("hi")))}));
    // The outcome stands at the top level of the frame and not under data. A failure shows a bar
    // and no overlay.
    QVERIFY(pushAndSettle(frameOf(R"({"event":"delete_messages_in_room","success":false})")));
    QCOMPARE(_api.messenger->bars.last().text, QStringLiteral("Failed to delete message"));
    QVERIFY(!_screen->successOverlay());
    _chat.server->pushJson(frameOf(R"({"event":"delete_messages_in_room","success":true})"));
    // The overlay is made when the answer is handled, so it is awaited. Asking for its label
    // before that would go through a null pointer.
    QVERIFY(waitFor([&] { return _screen->successOverlay() != nullptr; }));
    QCOMPARE(_screen->successOverlay()->findChild<QLabel *>(QStringLiteral("successText"))->text(),
             QStringLiteral("Deleted Successfully"));
    // Gone 2 s after it has grown in.
    QTest::qWait(450);
    // The growing runs on real time and has been waited out above, while the 2 s run on the fake
    // timers. Advancing before the growing had ended would move the timers while there was nothing
    // yet to run down.
    advance(1999ms);
    QVERIFY(_screen->successOverlay());
    advance(1ms);
    // The overlay may go only after another turn of the event loop, so its absence is awaited and
    // not checked at once.
    QVERIFY(waitFor([&] { return !_screen->successOverlay(); }));
}

// Widgets need a full application object, unlike the codec test, which does without a GUI.
QTEST_MAIN(TestChatScreen)
#include "test_chat_screen.moc"
