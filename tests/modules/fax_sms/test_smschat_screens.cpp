// The SMS conversation list and one conversation against the stand-in
// backend: the status pill, the cards and their fallbacks, table or cards by
// width, the saved-filter chips, and in a conversation the read mark, the
// reply, the status and owner edits, the employee list and the back request.
#include "Api/sync_stream_manager.h"
#include "modules/fax_sms/sms_chat_list_parts.h"
#include "modules/fax_sms/sms_chat_records.h"
#include "modules/fax_sms/sms_message_list.h"
#include "modules/fax_sms/smschat_details_screen.h"
#include "modules/fax_sms/smschat_view_screen.h"
#include "shared/components/list_frame.h"
#include "shared/components/saved_filter_bar.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/bidi_text.h"
#include "shared/utilities/generic_data_fetcher.h"
#include "shared/utilities/list_page_model.h"
#include "support/account_screen_fixture.h"
#include "widgets/formFields/text_custom_field.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

// The data tables below carry a ScriptedAnswer as a column, and addColumn and QFETCH need its type
// known to Qt's meta type system.
Q_DECLARE_METATYPE(ScriptedAnswer)

using namespace std::chrono_literals;

namespace {

// These paths serve both to script an answer and to look up the recorded requests, so the two
// cannot drift apart.
const QString fetchPath = QStringLiteral("/api/fetchData");
const QString markPath = QStringLiteral("/api/markAsRead");
const QString sendPath = QStringLiteral("/api/sendMessageFromApp");
const QString editPath = QStringLiteral("/api/edit");
const QString employeesPath = QStringLiteral("/api/getEmployees");

// Conversation 7, status 30, without an owner.
const char *conversation = R"({"id":7,"client_name":"Grace Liu","client_phone":"+1 416 555 0142",
  "org_phone":"+1 416 555 0100","status":30,"employee":null,"unread_count":3,
  "chatmsgs":[{"by":1,"msg":"aMOpbGxv","msg_status":0,"created_at":"2024-03-05T14:07:00Z"},
              {"by":0,"msg":"U1RPUA","msg_status":100,"created_at":"2024-03-05T14:09:00Z"}],
  "last_message":{"created_at":"2024-03-05T14:09:00.000000Z"}})";

// The rows lose their fields step by step. The first has them all, the second has a null name, an
// owner without a name and no "latest_chatmsg" key, and the third has null in nearly every field.
// Tests rely on the order and on the ids 1 to 3.
const char *threeRows = R"([
  {"id":1,"client_name":"Grace Liu","client_phone":"+1 416","status":0,"employee":{"id":12,"name":"Ann Keller"},
   "unread_count":3,"latest_chatmsg":{"msg":"aMOpbGxv","created_at":"2024-03-05T14:07:00+02:00","sender_name":"Grace Liu"}},
  {"id":2,"client_name":null,"client_phone":"+1 905","status":10,"employee":{"id":14},"unread_count":0},
  {"id":3,"client_name":null,"client_phone":null,"status":20,"employee":null,"unread_count":null,
   "latest_chatmsg":null}
])";

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// The texts of the labels that would show inside the widget, in the order findChildren gives them.
// Hidden labels are skipped, so a text found here is one the user could read.
QStringList visibleTexts(const QWidget *widget)
{
    QStringList texts;
    for (const QLabel *label : widget->findChildren<QLabel *>()) {
        if (label->isVisibleTo(widget))
            texts.append(label->text());
    }
    return texts;
}

} // namespace

// Tests script the server's answers first, then open a screen and compare what it shows with what
// the server recorded. Qt Test runs init() and cleanup() around every row of a _data table as
// well, so the rows share neither requests nor bars.
class TestSmschatScreens : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void statusPill_data();
    void statusPill();
    void deliveryStatusText_data();
    void deliveryStatusText();
    void cardsAndTheirFallbacks();
    void datesWithAZoneShowInUtc_data();
    void datesWithAZoneShowInUtc();
    void tableOrCardsByWidth_data();
    void tableOrCardsByWidth();
    void chipsAndTheDeleteQuestion();

    void firstSearchFindsATypedClientPhone();
    void openingMarksTheConversationRead();
    void bubblesStandAtTheirSenderSide_data();
    void bubblesStandAtTheirSenderSide();
    void bubblesArePaintedWithTheirGroundAndSquareCorner();
    void longWordsWrapInsideTheBubble();
    void hoveredTextIsSelectable();
    void acceptedReplyRefreshesAndCloses();
    void refusedOrFailedReplyKeepsTheText_data();
    void refusedOrFailedReplyKeepsTheText();
    void sendButtonFollowsTheText();
    void statusEdit_data();
    void statusEdit();
    void unselectedChoiceSendsNothing_data();
    void unselectedChoiceSendsNothing();
    void editAnsweredAfterTheDrawerClosedLeavesTheScreen();
    void employeeUpdateRewritesTheStoredList();
    void olderRefetchDoesNotReplaceANewerOne();
    void backRequestRefreshesOnceAndCloseButtonOnlyCloses();

private:
    SmschatViewScreen *openList(int width, const char *rows = threeRows, const char *filters = R"({"data":[]})");
    SmschatDetailsScreen *openConversation(const char *record = conversation);
    // The conversation in a window of this width, its rows laid out.
    SmsMessageList *openMessages(int width, const char *record = conversation);
    QList<SmsChatListParts::SmsChatCard *> cards(SmschatViewScreen *screen) const;
    QList<RecordedRequest> requests(const QString &path) const { return _api.server->requestsTo(path); }

    AccountScreenFixture _api;
    // Counts the calls of the callback that openConversation() hands to the screen. It stands in
    // for the list's reload, so a test can tell a close with a refresh from one without.
    int _refreshes = 0;
};

void TestSmschatScreens::init()
{
    _api.start();
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    _refreshes = 0;
    // Default answers for what the screens ask on their own and for edits that succeed. A test
    // that needs another answer scripts the same path again, and the newer script then applies to
    // the requests that follow.
    _api.server->script("POST", QStringLiteral("/api/getActiveFilterV2"),
                        ScriptedAnswer::jsonText(200, R"({"data":null})"));
    _api.server->script("POST", QStringLiteral("/api/checkUpdatesSince"),
                        ScriptedAnswer::jsonText(200, R"({"has_changes":false,"events":[]})"));
    _api.server->script("POST", markPath, ScriptedAnswer::jsonText(200, R"({"status":true})"));
    _api.server->script("POST", sendPath, ScriptedAnswer::jsonText(200, R"({"status":true})"));
    _api.server->script("POST", editPath, ScriptedAnswer::jsonText(200, R"({"status":true})"));
    // The employees come as an object from id to name. The ids 12 and 14 are the owners used in
    // threeRows, and "14" is what choosing Bob has to send.
    _api.server->script("GET", employeesPath, ScriptedAnswer::jsonText(200, R"({"12":"Ann Keller","14":"Bob"})"));
}

void TestSmschatScreens::cleanup()
{
    _api.stop();
    SyncStreamManager::setInstance(nullptr);
}

SmschatViewScreen *TestSmschatScreens::openList(int width, const char *rows, const char *filters)
{
    // Both answers have to be scripted before the screen opens, because opening it starts the
    // requests.
    _api.server->script("POST", QStringLiteral("/api/getFilter"), ScriptedAnswer::jsonText(200, filters));
    // The total is counted from the given rows and the only page is also the last. For threeRows
    // that makes page 1 of 1 with a total of 3.
    const Json::Value list = parsed(rows);
    _api.server->script("POST", fetchPath,
                        ScriptedAnswer::json(200, Json::Object{{"data", list},
                                                               {"current_page", 1},
                                                               {"last_page", 1},
                                                               {"total", qint64(list.as_array().size())}}));
    // The size is set before the screen opens, so that the choice between table and cards is made
    // for the width under test.
    _api.window->resize(width, 800);
    _api.navigator->resize(width, 800);
    auto *screen = new SmschatViewScreen;
    _api.navigator->open(screen);
    const bool loaded = QTest::qWaitFor([&] { return !screen->dataFetcher().loading(); }, 5000);
    settleEventLoop();
    // Null tells the caller that the load did not end in five seconds. QVERIFY cannot be used
    // here, since it leaves with a plain return and this function returns a value; the callers
    // check the result themselves.
    return loaded ? screen : nullptr;
}

QList<SmsChatListParts::SmsChatCard *> TestSmschatScreens::cards(SmschatViewScreen *screen) const
{
    QList<SmsChatListParts::SmsChatCard *> shown;
    for (auto *card : screen->list()->cards()->findChildren<SmsChatListParts::SmsChatCard *>()) {
        // Only cards that show inside the list count, so a card the list keeps hidden does not
        // disturb the sizes and indexes the tests compare.
        if (card->isVisibleTo(screen->list()))
            shown.append(card);
    }
    return shown;
}

SmschatDetailsScreen *TestSmschatScreens::openConversation(const char *record)
{
    // Opening does not wait for anything. The read mark and the employee list are still under way
    // on return, so tests wait for them where they matter.
    auto *screen = new SmschatDetailsScreen(parsed(record).as_object(), [this] { ++_refreshes; });
    _api.navigator->open(screen);
    return screen;
}

SmsMessageList *TestSmschatScreens::openMessages(int width, const char *record)
{
    _api.window->resize(width, 800);
    _api.navigator->resize(width, 800);
    SmschatDetailsScreen *screen = openConversation(record);
    settleEventLoop();
    SmsMessageList *list = screen->messageList();
    // Item views put off their layout until the event loop or a paint asks for it. Forcing it here
    // makes the bubble rectangles valid as soon as the list is returned.
    list->doItemsLayout();
    return list;
}

// The four known codes have a look of their own. Any other value in the table, and a missing one,
// falls back to the green "New".
void TestSmschatScreens::statusPill_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QColor>("colour");
    const QColor green = QColor::fromRgba(0xFF4CAF50);
    QTest::newRow("0") << R"({"status":0})"
                       << "New" << green;
    QTest::newRow("10") << R"({"status":10})"
                        << "Active" << QColor::fromRgba(0xFF2196F3);
    QTest::newRow("20") << R"({"status":20})"
                        << "Finished" << QColor::fromRgba(0xFFF44336);
    QTest::newRow("30") << R"({"status":30})"
                        << "Spam" << QColor::fromRgba(0xFF9E9E9E);
    // 5 lies between two known codes and 40 beyond the last, so the match has to be exact and not
    // by range.
    QTest::newRow("5") << R"({"status":5})"
                       << "New" << green;
    QTest::newRow("40") << R"({"status":40})"
                        << "New" << green;
    QTest::newRow("absent") << R"({})"
                            << "New" << green;
}

void TestSmschatScreens::statusPill()
{
    QFETCH(QString, record);
    QFETCH(QString, label);
    QFETCH(QColor, colour);
    const Json::Object fields = parsed(record).as_object();
    // In the "absent" row the lookup finds no field, so statusLook() also has to cope with being
    // given none.
    const SmsChat::StatusLook look = SmsChat::statusLook(fields.if_contains("status"));
    QCOMPARE(look.label, label);
    QCOMPARE(look.colour, colour);
    // The pill is made without a parent here, so the test owns it and deletes it through the
    // pointer.
    std::unique_ptr<QLabel> pill(SmsChatListParts::statusPill(fields));
    QCOMPARE(pill->text(), label);
    // The width is the same for each label, from "New" to "Finished", so pills line up from card
    // to card.
    QCOMPARE(pill->width(), SmsChatListParts::pillWidth);
}

void TestSmschatScreens::deliveryStatusText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    // Without a server table the keys show their last segment.
    QTest::newRow("0") << R"({"msg_status":0})"
                       << "Received";
    QTest::newRow("10") << R"({"msg_status":10})"
                        << "Not Sent";
    QTest::newRow("20") << R"({"msg_status":20})"
                        << "Canceled";
    QTest::newRow("30") << R"({"msg_status":30})"
                        << "Sent";
    QTest::newRow("100") << R"({"msg_status":100})"
                         << "Failed";
    // An unlisted code reads "Unknown" here, unlike the conversation status, which falls back to
    // "New".
    QTest::newRow("5") << R"({"msg_status":5})"
                       << "Unknown";
    QTest::newRow("missing") << R"({})"
                             << "Unknown";
}

void TestSmschatScreens::deliveryStatusText()
{
    QFETCH(QString, message);
    // QTEST compares the value with the "text" column of the current data row.
    QTEST(SmschatDetailsScreen::getStatusText(parsed(message).as_object()), "text");
}

void TestSmschatScreens::cardsAndTheirFallbacks()
{
    // At 900 the list shows cards. The table starts above 1000, and no cards would be found then.
    SmschatViewScreen *screen = openList(900);
    QVERIFY(screen);
    const QList<SmsChatListParts::SmsChatCard *> shown = cards(screen);
    QCOMPARE(shown.size(), 3);
    // The shading alternates by position counted from 0, so the first card is an even one.
    QVERIFY(shown.at(0)->even());
    QVERIFY(!shown.at(1)->even());
    // Unread 3, the decoded text and the owner.
    QVERIFY(shown.at(0)->unreadBadge());
    QCOMPARE(shown.at(0)->unreadBadge()->text(), QStringLiteral("3"));
    QCOMPARE(shown.at(0)->messageLabel()->fullText(), QString::fromUtf8("héllo"));
    QCOMPARE(shown.at(0)->senderLabel()->text(), QStringLiteral("Last Message From Grace Liu"));
    // The owner's name is wrapped in direction marks that keep a right-to-left name from
    // reordering the label. The expected text needs the same wrapping, or the comparison would
    // fail on characters that cannot be seen.
    QCOMPARE(shown.at(0)->ownerLabel()->text(),
             QStringLiteral("Owner : ") + BidiText::isolated(QStringLiteral("Ann Keller")));
    // The phone in place of a missing name; an owner without a name.
    QCOMPARE(shown.at(1)->titleLabel()->text(), QStringLiteral("+1 905"));
    QVERIFY(!shown.at(1)->unreadBadge());
    QCOMPARE(shown.at(1)->ownerLabel()->text(),
             QStringLiteral("Owner : ") + BidiText::isolated(QStringLiteral("Empty")));
    // Without "latest_chatmsg": empty date, a blank sender, no badge, "NA".
    QCOMPARE(shown.at(2)->titleLabel()->text(), QStringLiteral("NA"));
    QCOMPARE(shown.at(2)->dateLabel()->text(), QString());
    QCOMPARE(shown.at(2)->senderLabel()->text(), QStringLiteral("Last Message From  "));
    QCOMPARE(shown.at(2)->messageLabel()->fullText(), QString());
    QVERIFY(!shown.at(2)->unreadBadge());
    QCOMPARE(shown.at(2)->ownerLabel()->text(),
             QStringLiteral("Owner : ") + BidiText::isolated(QStringLiteral("Empty")));
    // The missing fields do not affect the status: 20 still gives "Finished".
    QCOMPARE(shown.at(2)->pill()->text(), QStringLiteral("Finished"));

    // A tap opens the conversation with its record.
    click(shown.at(1));
    auto *opened = qobject_cast<SmschatDetailsScreen *>(_api.navigator->top());
    QVERIFY(opened);
    // The read mark is sent by the opened screen and reaches the server through the event loop,
    // hence the wait.
    QTRY_COMPARE(requests(markPath).size(), 1);
    // The body names id 2, which proves that the second card passed on its own record. The number
    // goes out as a string.
    QCOMPARE(QString::fromUtf8(requests(markPath).front().body), QStringLiteral(R"({"chatgroups_id":"2"})"));
}

// A time with a zone is converted to UTC: 14:07 at +02:00 is 12:07 in UTC. Under the suite's zone,
// a conversion to local time would show 09:07 PM instead, so the mistake could not go unnoticed.
void TestSmschatScreens::datesWithAZoneShowInUtc_data()
{
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("shown");
    // The suite runs under TZ=Asia/Tokyo.
    QTest::newRow("offset") << "2024-03-05T14:07:00+02:00"
                            << "2024-03-05 12:07 PM";
    // Already UTC, so only the format changes. The hour 0 is written as 12 AM.
    QTest::newRow("Z") << "2024-03-05T00:07:00.000000Z"
                       << "2024-03-05 12:07 AM";
    // Without a zone the time is shown as it stands, 14:07 as 02:07 PM. Reading it as local time
    // and converting it would take nine hours off.
    QTest::newRow("no zone") << "2024-03-05 14:07:00"
                             << "2024-03-05 02:07 PM";
    // A text that is no date gives an empty string, not the raw text.
    QTest::newRow("not a date") << "soon"
                                << "";
}

void TestSmschatScreens::datesWithAZoneShowInUtc()
{
    QFETCH(QString, created);
    Json::Object message{{"created_at", Json::fromQString(created)}};
    QTEST(SmsChat::dateText(message), "shown");
}

// 1000 is the widest window with cards and 1001 the narrowest with the table, so the two rows pin
// the limit from both sides. While the table shows, the number of card columns is 0.
void TestSmschatScreens::tableOrCardsByWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("table");
    QTest::addColumn<int>("columns");
    QTest::newRow("349") << 349 << false << 1;
    QTest::newRow("700") << 700 << false << 2;
    QTest::newRow("1000") << 1000 << false << 2;
    QTest::newRow("1001") << 1001 << true << 0;
}

void TestSmschatScreens::tableOrCardsByWidth()
{
    QFETCH(int, width);
    SmschatViewScreen *screen = openList(width);
    QVERIFY(screen);
    // The list takes the whole width of the window. Without this the limits below would be tested
    // against some other width than the one in the row.
    QCOMPARE(screen->list()->width(), width);
    QTEST(screen->list()->showsTable(), "table");
    QTEST(screen->list()->shownCardColumns(), "columns");
    // The table holds the three rows even while cards are shown, so a change of width has nothing
    // to load.
    QCOMPARE(screen->list()->table()->rowCount(), 3);
    // A window of 2000 holds at most four columns of cards.
    QCOMPARE(ListFrame::cardColumns(2000, 4), 4);
}

void TestSmschatScreens::chipsAndTheDeleteQuestion()
{
    // Two saved filters, of which only the second carries a count. The first turns out to be the
    // chip for all records, although it is named "Mine".
    SmschatViewScreen *screen = openList(900, threeRows,
                                         R"({"data":[{"id":1,"name":"Mine","active":1,"filter":{}},)"
                                         R"({"id":9,"name":"X","active":0,"count":2,"filter":{}}]})");
    QVERIFY(screen);
    // The filters come from a request of their own, which may still be open when the rows have
    // loaded.
    QTRY_COMPARE(screen->filterBar()->chips().size(), 2);
    const QList<SavedFilterChip *> chips = screen->filterBar()->chips();
    QVERIFY(chips.at(0)->isAllRecords());
    // The chip for all records offers no close button, so it cannot be deleted from the bar.
    QVERIFY(!chips.at(0)->closeButton());
    QVERIFY(chips.at(1)->closeButton());
    QCOMPARE(chips.at(1)->countBadge()->text(), QStringLiteral("2"));
    chips.at(1)->closeButton()->click();
    // The close button does not remove the chip at once but puts a question on top of the list.
    // Comparing with the list's screen shows that something was opened at all.
    QWidget *dialog = _api.navigator->top();
    QVERIFY(dialog != screen);
    const QStringList texts = visibleTexts(dialog);
    QVERIFY(texts.contains(QStringLiteral("Delete Filter")));
    QVERIFY(texts.contains(QStringLiteral("Are you sure you want to delete \"X\" filter?")));
}

void TestSmschatScreens::firstSearchFindsATypedClientPhone()
{
    SmschatViewScreen *screen = openList(900, threeRows);
    QVERIFY(screen);
    QTRY_COMPARE(screen->dataFetcher().visibleRows().size(), std::size_t(3));
    auto *box = qobject_cast<SearchFieldWithFilter *>(screen->filterBar()->searchBox());
    QVERIFY(box);
    // The client's phone is the field searched before the user picks one, so digits typed straight
    // away find a conversation.
    QCOMPARE(box->selectedFilterKey(), QStringLiteral("client_phone"));
    // The search field has to be opened before it can take the keys.
    box->searchButton()->click();
    QVERIFY(box->isOpen());
    QTest::keyClicks(box->searchField(), QStringLiteral("905"));
    // "905" occurs only in the phone of row 2. Row 1 has +1 416, and row 3 has no phone, which
    // must count as no match.
    QCOMPARE(box->lastResult().size(), std::size_t(1));
    QCOMPARE(written(box->lastResult().front().at("id")), QStringLiteral("2"));
    // The search box does not only keep its own result: the rows of the list are narrowed to the
    // same one.
    QCOMPARE(screen->dataFetcher().visibleRows().size(), std::size_t(1));
}

void TestSmschatScreens::openingMarksTheConversationRead()
{
    SmschatDetailsScreen *screen = openConversation();
    QTRY_COMPARE(requests(markPath).size(), 1);
    // The id of the record, written as a string, is all the body holds.
    QCOMPARE(QString::fromUtf8(requests(markPath).front().body), QStringLiteral(R"({"chatgroups_id":"7"})"));
    // The request carries the token of the signed-in account.
    QCOMPARE(requests(markPath).front().header("Authorization"), QByteArray("Bearer tok-1"));
    // The bubbles: decoded texts, an unpadded one too, and their delivery states.
    const SmsMessageList *list = screen->messageList();
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->bubble(0).text, QString::fromUtf8("héllo"));
    QCOMPARE(list->bubble(1).text, QStringLiteral("STOP"));
    QCOMPARE(list->bubble(1).status, QStringLiteral("Failed"));
    // The wait gives a second request time to arrive. Without it the count of 1 would prove
    // nothing about repeated marks.
    QTest::qWait(100);
    QCOMPARE(requests(markPath).size(), 1);
}

void TestSmschatScreens::bubblesStandAtTheirSenderSide_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("left to right") << Qt::LeftToRight;
    QTest::newRow("right to left") << Qt::RightToLeft;
}

// The client's message at the start, the own one at the end, each within
// 70 % of the window; a right-to-left layout mirrors both.
void TestSmschatScreens::bubblesStandAtTheirSenderSide()
{
    QFETCH(Qt::LayoutDirection, direction);
    // Set before the conversation opens, so its first layout already runs in this direction.
    _api.window->setLayoutDirection(direction);
    SmsMessageList *list = openMessages(1000);
    const int edge = SmsMessageList::margin;
    const QRect client = list->bubbleRectInView(0);
    const QRect own = list->bubbleRectInView(1);
    const QRect view = list->viewport()->rect();
    const bool ltr = direction == Qt::LeftToRight;
    // The distance is measured from the side the reading starts at. QRect::right() is the last
    // column inside a rectangle, and since both sides use it, the difference is the exact margin.
    QCOMPARE(ltr ? client.left() : view.right() - client.right(), edge);
    QCOMPARE(ltr ? view.right() - own.right() : own.left(), edge);
    QCOMPARE(client.top(), edge);
    // bottom() is the last row inside the bubble, so one is added to reach the first row below it.
    // The gap starts there.
    QCOMPARE(own.top(), client.bottom() + 1 + SmsMessageList::gap);
    // 700 is 70 % of the window's 1000.
    for (const QRect &bubble : {client, own})
        QVERIFY(bubble.width() <= 700);
    _api.window->setLayoutDirection(Qt::LeftToRight);
}

void TestSmschatScreens::bubblesArePaintedWithTheirGroundAndSquareCorner()
{
    SmsMessageList *list = openMessages(1000);
    QImage frame(list->viewport()->size(), QImage::Format_ARGB32);
    // The white ground makes a round corner visible: a pixel outside the curve stays white, while
    // a square corner is filled.
    frame.fill(Qt::white);
    list->viewport()->render(&frame);
    const QRect client = list->bubbleRectInView(0);
    const QRect own = list->bubbleRectInView(1);
    // Inside the bottom padding, away from the texts.
    QCOMPARE(frame.pixelColor(client.center().x(), client.bottom() - 2), QColor::fromRgba(0xFFFAFAFA));
    QCOMPARE(frame.pixelColor(own.center().x(), own.bottom() - 2), QColor::fromRgba(0xFFEDE7F6));
    // The border in the main colour.
    QCOMPARE(frame.pixelColor(own.center().x(), own.bottom()), ColorManager::mainColor);
    // The own bubble's top right corner is square, its top left one round.
    QCOMPARE(frame.pixelColor(own.right() - 1, own.top() + 1), QColor::fromRgba(0xFFEDE7F6));
    // One pixel in from both edges lies inside the border at a square corner but still outside the
    // curve of a round one.
    QCOMPARE(frame.pixelColor(own.left() + 1, own.top() + 1), QColor(Qt::white));
    // The client's the other way round.
    QCOMPARE(frame.pixelColor(client.left() + 1, client.top() + 1), QColor::fromRgba(0xFFFAFAFA));
    QCOMPARE(frame.pixelColor(client.right() - 1, client.top() + 1), QColor(Qt::white));
}

void TestSmschatScreens::longWordsWrapInsideTheBubble()
{
    // 400 letters without a space, Base64 of "a" repeated.
    const QByteArray word(400, 'a');
    // The record is put together around the encoded word. Its sender is 1, the client.
    const QByteArray record = QByteArrayLiteral(R"({"id":7,"status":10,"chatmsgs":[{"by":1,"msg":")") +
                              word.toBase64() +
                              QByteArrayLiteral(R"(","msg_status":0,"created_at":"2024-03-05T14:07:00Z"}]})");
    SmsMessageList *list = openMessages(600, record.constData());
    const SmsBubble &bubble = list->bubble(0);
    // All 400 letters are still there, so the text was wrapped and not cut short.
    QCOMPARE(bubble.text.size(), 400);
    // 420 is 70 % of 600, the same share as in the wider window.
    QVERIFY(bubble.bubbleRect.width() <= 420);
    QVERIFY(bubble.textRect.right() < bubble.bubbleRect.right());
    // Taller than three lines of text, which only a word broken across lines can be.
    QVERIFY(bubble.textRect.height() > 3 * list->fontMetrics().height());
}

void TestSmschatScreens::hoveredTextIsSelectable()
{
    SmsMessageList *list = openMessages(1000);
    // There is no text widget before the mouse comes near, so a long conversation does not need
    // one per message.
    QVERIFY(!list->selectableText());
    QTest::mouseMove(list->viewport(), list->bubbleRectInView(1).center());
    // The widget appears in answer to the mouse event, which may take a turn of the event loop.
    QTRY_VERIFY(list->selectableText());
    QTextEdit *text = list->selectableText();
    QCOMPARE(text->toPlainText(), QStringLiteral("STOP"));
    // Selecting needs the mouse, but the text of a message must not be editable.
    QVERIFY(text->isReadOnly());
    QVERIFY(text->textInteractionFlags() & Qt::TextSelectableByMouse);
    QVERIFY(list->bubbleRectInView(1).contains(text->geometry().topLeft()));
    // Moving to the other message moves the selectable text there.
    QTest::mouseMove(list->viewport(), list->bubbleRectInView(0).center());
    QTRY_COMPARE(list->selectableText()->toPlainText(), QString::fromUtf8("héllo"));
    // Only one such widget may remain after the move. The wait allows for the earlier one being
    // deleted a little later.
    QTRY_COMPARE(list->findChildren<QTextEdit *>(QStringLiteral("selectableText")).size(), 1);
}

void TestSmschatScreens::acceptedReplyRefreshesAndCloses()
{
    SmschatDetailsScreen *screen = openConversation();
    QTest::keyClicks(screen->replyField(), QStringLiteral("hi"));
    screen->sendButton()->click();
    // One route remains beneath the conversation, so a depth of 1 means that it has closed.
    QTRY_COMPARE(_api.navigator->depth(), 1);
    QCOMPARE(requests(sendPath).size(), 1);
    // "from" is the client's phone and "to" the organisation's. The text goes out as typed,
    // whereas the texts in "chatmsgs" arrive encoded.
    QCOMPARE(QString::fromUtf8(requests(sendPath).front().body),
             QStringLiteral(R"({"chatgroups_id":"7","from":"+1 416 555 0142","to":"+1 416 555 0100","msg":"hi"})"));
    // Exactly one refresh: none would leave the list without the reply, and two would load it
    // twice.
    QCOMPARE(_refreshes, 1);
}

// A server error, a refusal and a lost connection have to end alike for the user, with the same
// bar and the text still in the field.
void TestSmschatScreens::refusedOrFailedReplyKeepsTheText_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::newRow("500") << ScriptedAnswer::jsonText(500, R"({"message":"boom"})");
    QTest::newRow("422") << ScriptedAnswer::jsonText(422, R"({"message":"no"})");
    QTest::newRow("no connection") << faultyAnswer(Fault::NoConnection);
}

void TestSmschatScreens::refusedOrFailedReplyKeepsTheText()
{
    QFETCH(ScriptedAnswer, answer);
    // Replaces the accepting answer from init() before anything is sent.
    _api.server->script("POST", sendPath, answer);
    SmschatDetailsScreen *screen = openConversation();
    QTest::keyClicks(screen->replyField(), QStringLiteral("hi"));
    screen->sendButton()->click();
    QTRY_COMPARE(_api.messenger->bars.size(), 1);
    QCOMPARE(_api.messenger->bars.first().text, QStringLiteral("Failed to send the SMS. Please try again."));
    QCOMPARE(_api.messenger->bars.first().background, QColor::fromRgba(0xFFDC2626));
    // The conversation stays open and keeps the text, so the user can press send again without
    // typing it anew.
    QCOMPARE(_api.navigator->top(), screen);
    QCOMPARE(screen->replyField()->toPlainText(), QStringLiteral("hi"));
    // Nothing was stored on the server, so there is nothing for the list to reload.
    QCOMPARE(_refreshes, 0);
}

void TestSmschatScreens::sendButtonFollowsTheText()
{
    SmschatDetailsScreen *screen = openConversation();
    QCOMPARE(screen->sendButton()->objectName(), QStringLiteral("send_button"));
    // isHidden() asks about the button's own state. isVisible() would also be false whenever a
    // parent is not shown.
    QVERIFY(screen->sendButton()->isHidden());
    QTest::keyClicks(screen->replyField(), QStringLiteral("a"));
    QVERIFY(!screen->sendButton()->isHidden());
    // Deleting the last letter hides the button again, so it follows the text and not merely the
    // first key.
    QTest::keyClick(screen->replyField(), Qt::Key_Backspace);
    QVERIFY(screen->sendButton()->isHidden());
    // The size button toggles one and ten lines.
    QCOMPARE(screen->lineCount(), 1);
    screen->sizeButton()->click();
    QCOMPARE(screen->lineCount(), 10);
    screen->sizeButton()->click();
    QCOMPARE(screen->lineCount(), 1);
}

// Both rows choose the same status. A saved edit closes the drawer, a refused one leaves it open
// for another try.
void TestSmschatScreens::statusEdit_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<bool>("drawerOpen");
    QTest::newRow("saved") << ScriptedAnswer::jsonText(200, R"({"status":true})") << "Assign is saved successfully"
                           << false;
    QTest::newRow("422") << ScriptedAnswer::jsonText(422, R"({"message":"no"})") << "Not saved" << true;
}

void TestSmschatScreens::statusEdit()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, bar);
    QFETCH(bool, drawerOpen);
    _api.server->script("POST", editPath, answer);
    SmschatDetailsScreen *screen = openConversation();
    // The owner dropdown is filled from the employees, so the drawer is opened only once they are
    // there.
    QTRY_VERIFY(!screen->loadingEmployees());
    screen->moreButton()->click();
    QVERIFY(screen->drawer());
    QCOMPARE(screen->drawer()->width(), SmschatDetailsScreen::drawerWidth);
    QVERIFY(visibleTexts(screen->drawer()).contains(QStringLiteral("Chat Information")));
    QVERIFY(visibleTexts(screen->drawer()).contains(QStringLiteral("2024-03-05")));
    QComboBox *status = screen->statusDropdown();
    QVERIFY(status);
    // Status 30 is not offered: the un-selected entry shows.
    QCOMPARE(status->currentIndex(), 0);
    // Four entries: the un-selected one and the three statuses on offer.
    QCOMPARE(status->count(), 4);
    QCOMPARE(status->itemText(0), QStringLiteral("Un Selected"));
    // The record has no owner, so this dropdown also stands on its un-selected entry.
    QCOMPARE(screen->ownerDropdown()->currentIndex(), 0);
    // QComboBox emits activated only when the user picks an entry, not when code sets the index.
    // The test therefore emits it itself.
    emit status->activated(status->findText(QStringLiteral("Active")));
    QTRY_COMPARE(_api.messenger->bars.size(), 1);
    QCOMPARE(_api.messenger->bars.first().text, bar);
    QCOMPARE(_api.messenger->bars.first().duration, 4000ms);
    // Only the changed field is sent beside the id and the model; the owner is left out.
    QCOMPARE(QString::fromUtf8(requests(editPath).front().body),
             QStringLiteral(R"({"id":"7","model":"Chatgroup","status":"10"})"));
    // drawer() gives null once the drawer is gone. Closing takes a turn of the event loop, hence
    // the wait.
    QTRY_COMPARE(bool(screen->drawer()), drawerOpen);
    // With the drawer closed the conversation is on top again, otherwise the drawer is. The next
    // check shows that the conversation itself stays open in both cases.
    QCOMPARE(_api.navigator->top() == screen, !drawerOpen);
    QVERIFY(_api.navigator->routes().contains(screen));
    // The chosen status is kept even when the server refused it, so the row with 422 expects "10"
    // too.
    QCOMPARE(screen->selectedStatus(), std::optional<QString>(QStringLiteral("10")));
}

void TestSmschatScreens::unselectedChoiceSendsNothing_data()
{
    QTest::addColumn<QString>("dropdown");
    QTest::newRow("owner") << "owner";
    QTest::newRow("status") << "status";
}

void TestSmschatScreens::unselectedChoiceSendsNothing()
{
    QFETCH(QString, dropdown);
    // This record has both an owner and an offered status, unlike the default one, so that each
    // dropdown starts on a real entry.
    SmschatDetailsScreen *screen = openConversation(
        R"({"id":7,"status":10,"employee":{"id":12,"name":"Ann Keller"},"client_phone":"1","org_phone":"2"})");
    QTRY_VERIFY(!screen->loadingEmployees());
    screen->openDrawer();
    QComboBox *box = dropdown == u"owner" ? screen->ownerDropdown() : screen->statusDropdown();
    // Going back to the un-selected entry is a change only if another entry was chosen before.
    QVERIFY(box->currentIndex() > 0);
    emit box->activated(0);
    // A request sent by mistake gets the chance to reach the server before its absence is checked.
    settleEventLoop();
    QVERIFY(requests(editPath).isEmpty());
    QVERIFY(_api.messenger->bars.isEmpty());
    // The drawer closes after a saved edit, and nothing was saved here.
    QVERIFY(screen->drawer());
}

void TestSmschatScreens::editAnsweredAfterTheDrawerClosedLeavesTheScreen()
{
    // The delay leaves time to close the drawer while the answer is still on its way.
    _api.server->script("POST", editPath, ScriptedAnswer::jsonText(200, R"({"status":true})").after(300ms));
    SmschatDetailsScreen *screen = openConversation();
    QTRY_VERIFY(!screen->loadingEmployees());
    screen->openDrawer();
    QComboBox *owner = screen->ownerDropdown();
    emit owner->activated(owner->findText(QStringLiteral("Bob")));
    // The edit has to have reached the server before the drawer closes. Otherwise the test could
    // not tell a late answer from an edit that was never sent.
    QTRY_COMPARE(requests(editPath).size(), 1);
    QCOMPARE(QString::fromUtf8(requests(editPath).front().body),
             QStringLiteral(R"({"id":"7","model":"Chatgroup","assign_to":"14"})"));
    QVERIFY(_api.navigator->close(screen->drawer()));
    QCOMPARE(_api.navigator->top(), screen);
    // The user still learns that the edit was saved, although the drawer is gone.
    QTRY_COMPARE(_api.messenger->bars.size(), 1);
    QCOMPARE(_api.messenger->bars.first().text, QStringLiteral("Assign is saved successfully"));
    settleEventLoop();
    QVERIFY(!screen->drawer());
    // A saved edit normally closes the drawer. Here that has already happened, and closing
    // whatever is on top instead would take the conversation away.
    QCOMPARE(_api.navigator->top(), screen);
}

void TestSmschatScreens::employeeUpdateRewritesTheStoredList()
{
    SmschatDetailsScreen *screen = openConversation();
    QTRY_COMPARE(screen->employees().size(), 2);
    // Scripted after the first load, so only a second request can bring this list.
    _api.server->script("GET", employeesPath, ScriptedAnswer::jsonText(200, R"({"21":"Lina"})"));
    // An update of another model must not load the employees again.
    emit SyncStreamManager::instance().dataUpdates(parsed(R"({"type":"model_update","model":"Ticket"})").as_object());
    emit SyncStreamManager::instance().dataUpdates(parsed(R"({"type":"model_update","model":"Employee"})").as_object());
    QTRY_COMPARE(screen->employees().size(), 1);
    // One request from opening the screen and one for the Employee update. A third would mean that
    // the Ticket update had counted too.
    QCOMPARE(requests(employeesPath).size(), 2);
    // The object from id to name is stored as one page of rows. With one employee, "per_page" and
    // "total" are both 1, and Ann and Bob are gone rather than merged.
    QTRY_COMPARE(written(_api.stored(QStringLiteral("SmsChatEmployees"))),
                 QStringLiteral(R"({"data":{"data":[{"id":"21","name":"Lina"}],"last_page":1,"per_page":1,)"
                                R"("current_page":1,"total":1}})"));
}

void TestSmschatScreens::olderRefetchDoesNotReplaceANewerOne()
{
    SmschatDetailsScreen *screen = openConversation();
    QTRY_COMPARE(screen->employees().size(), 2);
    const Json::Object update = parsed(R"({"type":"model_update","model":"Employee"})").as_object();
    // The first refetch is answered 400 ms late, so that the second one can overtake it.
    _api.server->script("GET", employeesPath, ScriptedAnswer::jsonText(200, R"({"1":"Earlier"})").after(400ms));
    emit SyncStreamManager::instance().dataUpdates(update);
    // The script may only change once the server has the first refetch, or that request would be
    // given the "Later" answer as well.
    QTRY_COMPARE(requests(employeesPath).size(), 2);
    _api.server->script("GET", employeesPath, ScriptedAnswer::jsonText(200, R"({"2":"Later"})"));
    emit SyncStreamManager::instance().dataUpdates(update);
    QTRY_COMPARE(Json::text(screen->employees().value(0), "name"), QStringLiteral("Later"));
    // 600 ms outlasts the delay of 400 ms, so the checks below run after the older answer had its
    // chance to overwrite the newer one.
    QTest::qWait(600); // the earlier answer has arrived by now
    QCOMPARE(screen->employees().size(), 1);
    QCOMPARE(Json::text(screen->employees().value(0), "name"), QStringLiteral("Later"));
    // The older answer is dropped, but the loading state still has to end.
    QVERIFY(!screen->loadingEmployees());
    // The stored copy must hold the newer list too, not only the one in memory.
    QVERIFY(written(_api.stored(QStringLiteral("SmsChatEmployees"))).contains(QStringLiteral("Later")));
}

void TestSmschatScreens::backRequestRefreshesOnceAndCloseButtonOnlyCloses()
{
    SmschatDetailsScreen *screen = openConversation();
    // Two requests in a row, as from a double press, before the event loop has run. The second
    // must neither refresh again nor close another route.
    screen->requestBack();
    screen->requestBack();
    QTRY_COMPARE(_api.navigator->depth(), 1);
    QCOMPARE(_refreshes, 1);

    screen = openConversation();
    // The close button leaves without calling the callback, so the count stays at the 1 from the
    // first half.
    screen->closeButton()->click();
    QTRY_COMPARE(_api.navigator->depth(), 1);
    QCOMPARE(_refreshes, 1);
}

// The macro creates the QApplication that the widgets need and runs the slots. The moc file is
// included because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestSmschatScreens)
#include "test_smschat_screens.moc"
