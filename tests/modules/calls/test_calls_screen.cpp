// The calls page on a scripted SIP agent, against the stand-in backend's
// phone settings and PBX routes.
#include "demo_backend.h"
#include "modules/calls/calls_screen.h"
#include "modules/calls/calls_widgets.h"
#include "modules/calls/services/phone_service.h"
#include "platform/app_session.h"
#include "platform/sip/sip_far_end.h"
#include "platform/sip/web_socket_sip_agent.h"
#include "stand_in_sip_server.h"
#include "support/api_fixture.h"
#include "support/fake_sip_agent.h"
#include "support/fake_timer_source.h"
#include "support/scripted_call_media.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

const QString settingsPath = QStringLiteral("/api/getPhoneSettings");
const QString pbxPath = QStringLiteral("/pbx/api/dev-orvane/organization-status");

// The tones expected of the page are written out here and not read from its code, so a colour
// changed there fails a test.
const QColor green(0x2C, 0xBC, 0x7B);
const QColor orange(0xF6, 0xA5, 0x4B);
const QColor blue(0x3C, 0x8D, 0xFF);
const QColor red(0xF0, 0x5D, 0x5E);
const QColor grey(0x7D, 0x8E, 0xA5);
const QColor greyBlue(0x87, 0xA1, 0xBE);

const char *pbxAnswer = R"({"extensions_status":{"organizations":[{"extensions":[
    {"ext_num":"201","employee_name":"Dana Whitfield","status":"available"},
    {"ext_num":"202","employee_name":"Omar Haddad","status":"ringing"}]}]}})";

// The PBX answer with the first extension in this state.
QByteArray pbxAnswerWith(const char *state)
{
    // The quotes are part of the match, so only a whole JSON value is replaced. With
    // "busy_on_call" the first extension turns busy, while the second stays "ringing".
    return QByteArray(pbxAnswer).replace("\"available\"", QByteArray("\"") + state + '"');
}

void settle()
{
    // Handling one event can post another, such as a layout request after a resize, so a single
    // pass may leave geometry stale. Four rounds let such short chains run out before a test
    // measures.
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Positions of the items' tops, each once: one per row of a grid.
int rowsOf(const ResponsiveGrid &grid)
{
    // Four cards in two columns may have the tops 0, 0, 90 and 90; the list ends as 0 and 90,
    // which makes two rows.
    QList<int> tops;
    for (const QWidget *item : grid.items())
        if (!tops.contains(item->y()))
            tops.append(item->y());
    return int(tops.size());
}

} // namespace

// Each test gets a fresh phone service on the scripted agent and timers, installed as the instance
// because CallsScreen is built with no arguments. The usual order is scriptSettings(),
// scriptPbx(), open(), then reportCall() and deliver() for a call, or a clock advance for a poll.
// Slots ending in _data supply the rows for the test of the same name, and init() and cleanup()
// run around each row.
class TestCallsScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openedBeforeAnySettings();
    void refreshAsksAgainOnlyWhenIdle();
    void widths_data();
    void widths();
    void arabicMirrorsThePage();
    void accessNotice_data();
    void accessNotice();
    void tones_data();
    void tones();
    void countPills_data();
    void countPills();
    void demoRowsThroughTheService();
    void keypadWithoutACallOnlyDials();
    void keypadDuringACallSendsTones();
    void backspace();
    void buttonsAndHeadlines_data();
    void buttonsAndHeadlines();
    void buttonTaps();
    void disabledButtonsAreFaded();
    void peerTextsShowAsTyped();
    void pollRedrawsInPlace();
    void plainHttpPbxShowsTheFailure();
    void closingLeavesThePhoneRunning();
    void failedCallSaysWhy_data();
    void failedCallSaysWhy();

private:
    void scriptSettings(const char *changes = "{}");
    void scriptPbx(const QByteArray &answer = pbxAnswer);
    // The screen in a window of this width; the phone's first initialisation done.
    CallsScreen *open(int width = 1280, bool waitForInit = true);
    // Window widths until the part is exactly `width` wide.
    void fitPart(QWidget *part, int width);
    // Counts what the server has received on the settings path, which tells whether the phone
    // loaded its settings again.
    int settingsRequests() const { return int(_api.server->requestsTo(settingsPath).size()); }

    ApiFixture _api;
    std::unique_ptr<FakeTimerSource> _timers;
    std::unique_ptr<FakeSipAgent> _agent;
    std::unique_ptr<PhoneService> _phone;
    std::unique_ptr<QWidget> _window;
    // Owned by the window and not by the fixture, so it is set back to null wherever _window is
    // reset.
    CallsScreen *_screen = nullptr;
};

namespace {

// How the call to 1001 goes wrong.
enum class Failure {
    NoAudioEngine,   // the real agent without the audio engine
    MediaFails,      // the real agent; the scripted media fail an operation
    FarEndRefuses,   // the real agent; the SIP server answers the INVITE
    RegistrationGone // the scripted agent lost its registration before the call
};

} // namespace

// Lets addColumn and QFETCH carry these enums in a QVariant. The macro has to stand at global
// scope, hence the unnamed namespace is closed before it.
Q_DECLARE_METATYPE(Failure)
Q_DECLARE_METATYPE(SipCallFailure::Reason)

void TestCallsScreen::init()
{
    QVERIFY(_api.setUp());
    _timers = std::make_unique<FakeTimerSource>();
    _agent = std::make_unique<FakeSipAgent>();
    // The agent reports Registered when it is started. A test that needs a phone without
    // registration clears this list before open().
    _agent->reportsOnStart = {SipRegistrationState::Registered};
    _phone = std::make_unique<PhoneService>(PhoneApiService(), *_agent, *_timers);
    PhoneService::setInstanceForTesting(_phone.get());
}

void TestCallsScreen::cleanup()
{
    // The order matters: the page goes while the phone it shows is still alive, the instance is
    // cleared before the phone is destroyed, and the phone goes before the agent and timers it was
    // built on. Pending events then run before the session is reset and the server is taken down.
    _window.reset();
    _screen = nullptr;
    PhoneService::setInstanceForTesting(nullptr);
    _phone.reset();
    _agent.reset();
    _timers.reset();
    settleEventLoop();
    AppSession::instance().resetForTesting();
    _api.tearDown();
}

void TestCallsScreen::scriptSettings(const char *changes)
{
    // Complete settings for extension 201, with both SIP and PBX access. The API base points back
    // at the fixture's server plus "pbx", so status requests land on pbxPath, which begins with
    // /pbx/api/.
    Json::Object data{
        {"enabled", 1},
        {"pbx_status_enabled", 1},
        {"username", "201"},
        {"password", "sip-secret"},
        {"extension", "201"},
        {"caller_id", "Dana Whitfield"},
        {"sip_server", "wss://pbx.test/ws"},
        {"domain", "pbx.test"},
        {"api_base_url", Json::fromQString(_api.server->baseUrl().toString() + QStringLiteral("pbx"))},
        {"pbx_api_token", "pbx-secret"},
    };
    const Json::Value replaced = parsed(changes);
    // A null member removes the setting, and another value replaces or adds it: {"caller_id":null}
    // drops the caller id, while {} leaves the defaults whole.
    for (const auto &member : replaced.get_object()) {
        if (member.value().is_null())
            data.erase(member.key());
        else
            data[member.key()] = member.value();
    }
    _api.server->script("GET", settingsPath, ScriptedAnswer::json(200, Json::Object{{"data", std::move(data)}}));
}

void TestCallsScreen::scriptPbx(const QByteArray &answer)
{
    // Calling this again changes what the route answers from then on, which pollRedrawsInPlace()
    // uses between two polls.
    _api.server->script("GET", pbxPath, ScriptedAnswer::jsonText(200, answer.toStdString()));
}

CallsScreen *TestCallsScreen::open(int width, bool waitForInit)
{
    _window = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(_window.get());
    column->setContentsMargins(0, 0, 0, 0);
    _screen = new CallsScreen;
    column->addWidget(_screen);
    _window->resize(width, 900);
    _window->show();
    if (waitForInit) {
        // Waits at most five seconds. It only warns on a timeout, because QVERIFY returns without
        // a value and cannot be used in a function that returns a pointer.
        if (!QTest::qWaitFor([this] { return !_phone->isInitializing(); }, 5000))
            qWarning("the phone's initialisation did not end");
        // What the agent reported during initialisation, such as Registered, has to be delivered
        // before the page is read.
        FakeSipAgent::deliver();
    }
    settle();
    return _screen;
}

void TestCallsScreen::fitPart(QWidget *part, int width)
{
    // The window is corrected by what the part is off: a window of 1060 and a part of 1012, with
    // 960 wanted, gives 1060 + 960 - 1012 = 1008. It repeats because the space around the part may
    // itself change with the width, and the limit of ten ends the loop for a part that never fits.
    for (int attempt = 0; attempt < 10 && part->width() != width; ++attempt) {
        _window->resize(_window->width() + width - part->width(), 900);
        settle();
    }
    QCOMPARE(part->width(), width);
}

void TestCallsScreen::openedBeforeAnySettings()
{
    // The request gets no answer, so the phone stays in its first initialisation and the page
    // shows its starting values. Waiting for the end would time out, hence the false passed to
    // open().
    _api.server->script("GET", settingsPath, ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang));
    CallsScreen *screen = open(1280, false);
    QTRY_COMPARE(settingsRequests(), 1);
    QVERIFY(_phone->isInitializing());

    // Without settings the badges show placeholders: SIP counts as down and is red, while PBX is
    // merely awaited and is orange.
    QCOMPARE(screen->extensionBadge()->value(), QStringLiteral("-"));
    QCOMPARE(screen->sipBadge()->value(), QStringLiteral("NONE"));
    QCOMPARE(screen->sipBadge()->dotColor(), red);
    QCOMPARE(screen->pbxBadge()->value(), QStringLiteral("Waiting"));
    QCOMPARE(screen->pbxBadge()->dotColor(), orange);
    QCOMPARE(screen->signalOrb()->color(), red);
    QCOMPARE(screen->headline()->text(), QStringLiteral("Phone idle"));
    QCOMPARE(screen->subline()->text(), QStringLiteral("Phone ready"));
    QCOMPARE(screen->insightCards()[0]->value(), QStringLiteral("No"));
    QCOMPARE(screen->insightCards()[0]->color(), QColor(0xF0, 0x6A, 0x6A));
}

void TestCallsScreen::refreshAsksAgainOnlyWhenIdle()
{
    // The 300 ms delay keeps the first request open while the click and the 50 ms wait pass. Null
    // data is enough here, since it still ends the initialisation.
    _api.server->script("GET", settingsPath, ScriptedAnswer::json(200, Json::Object{{"data", nullptr}}).after(300ms));
    CallsScreen *screen = open(1280, false);
    QTRY_COMPARE(settingsRequests(), 1);
    screen->refreshButton()->click();
    QTest::qWait(50);
    QCOMPARE(settingsRequests(), 1);
    QTRY_VERIFY(!_phone->isInitializing());
    screen->refreshButton()->click();
    QTRY_COMPARE(settingsRequests(), 2);
    QTRY_VERIFY(!_phone->isInitializing());
    // Counted again after the second run has ended: a click remembered from the first run would
    // have made it three.
    QCOMPARE(settingsRequests(), 2);
}

void TestCallsScreen::widths_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");

    // Each pair sits on the two sides of a breakpoint: 959 and 960, 759 and 760, 419 and 420. It
    // is the part's own width that counts, not the window's, so the test fits the part exactly.
    QTest::newRow("body 959 stacks") << "body" << 959 << 1;
    QTest::newRow("body 960 side by side") << "body" << 960 << 2;
    QTest::newRow("insights 759 in two rows") << "insights" << 759 << 2;
    QTest::newRow("insights 760 in one row") << "insights" << 760 << 4;
    QTest::newRow("buttons 419 in one column") << "buttons" << 419 << 1;
    QTest::newRow("buttons 420 in one row") << "buttons" << 420 << 3;
}

void TestCallsScreen::widths()
{
    QFETCH(QString, part);
    QFETCH(int, width);
    QFETCH(int, columns);

    scriptSettings();
    scriptPbx();
    CallsScreen *screen = open(width + 100);
    ResponsiveGrid *grid = part == QLatin1String("body")       ? screen->bodyGrid()
                           : part == QLatin1String("insights") ? screen->insightStrip()
                                                               : screen->callActions();
    fitPart(grid, width);
    QCOMPARE(grid->columns(), columns);
    // A full grid has items / columns rows: four insight cards in two columns make two rows, three
    // buttons in three columns make one.
    QCOMPARE(rowsOf(*grid), int(grid->items().size()) / columns);
    if (part != QLatin1String("body"))
        return;
    QWidget *dialer = screen->dialerShell();
    QWidget *live = screen->liveStatusColumn();
    if (columns == 1) {
        QVERIFY(live->y() > dialer->geometry().bottom());
        return;
    }
    QCOMPARE(live->y(), dialer->y());
    // QRect::right() is x + width - 1, so one more is taken off: a dialer at 0 with width 400 has
    // right 399, and a live column at 418 gives 418 - 399 - 1 = 18. The check after it allows 11,
    // the effect of one pixel moved by rounding: widths 250 and 300 give 0, while 251 and 299 give
    // 1506 - 1495 = 11.
    QCOMPARE(live->x() - dialer->geometry().right() - 1, 18);
    // 5 : 6 of what the gap and the margins leave.
    QVERIFY(qAbs(dialer->width() * 6 - live->width() * 5) <= 11);
}

void TestCallsScreen::arabicMirrorsThePage()
{
    scriptSettings();
    scriptPbx();
    CallsScreen *screen = open(1280);
    QVERIFY(screen->liveStatusColumn()->x() > screen->dialerShell()->x());
    // The direction is set on the window, and child widgets without one of their own inherit it.
    // The layouts then need settle() to place the columns anew before positions are read.
    _window->setLayoutDirection(Qt::RightToLeft);
    settle();
    QVERIFY(screen->bodyGrid()->isWide());
    QVERIFY(screen->liveStatusColumn()->x() < screen->dialerShell()->x());
    QVERIFY(screen->callButton()->x() > screen->muteButton()->x());
    // The keypad keeps a phone's order.
    QVERIFY(screen->keypadKeys()[0]->x() < screen->keypadKeys()[2]->x());
}

void TestCallsScreen::accessNotice_data()
{
    // The token picks the demo account. An empty text stands for an account with PBX access, where
    // the three sections show instead of the notice.
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("text");

    QTest::newRow("no settings") << "demo-harbor-1"
                                 << "PBX live status unavailable. Calling still works as long as SIP is registered.";
    QTest::newRow("settings without access")
        << "demo-omar-1"
        << "Missing api_base_url + pbx_api_token. Calling still works as long as SIP is registered.";
    QTest::newRow("settings with access") << "demo-dana-1"
                                          << "";
}

void TestCallsScreen::accessNotice()
{
    QFETCH(QString, token);
    QFETCH(QString, text);

    DemoBackend demo(*_api.server);
    // The token has to be stored before open(), since the first settings request already depends
    // on the account.
    QVERIFY(run(CacheHelper::saveData(QStringLiteral("token"), Json::fromQString(token))));
    CallsScreen *screen = open();
    const bool notice = !text.isEmpty();
    QCOMPARE(screen->pbxAccessNotice()->isVisible(), notice);
    QCOMPARE(screen->extensionsSection()->isVisible(), !notice);
    QCOMPARE(screen->queuesSection()->isVisible(), !notice);
    QCOMPARE(screen->parkedSection()->isVisible(), !notice);
    if (!notice)
        return;
    QCOMPARE(screen->pbxAccessText()->text(), text);
    const QList<QLabel *> labels = screen->pbxAccessNotice()->findChildren<QLabel *>();
    QVERIFY(std::any_of(labels.cbegin(), labels.cend(),
                        [](const QLabel *label) { return label->text() == QLatin1String("PBX Panels Unavailable"); }));
}

void TestCallsScreen::tones_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QColor>("tone");
    QTest::addColumn<QString>("pill");

    QTest::newRow("available") << "available" << green << "available";
    QTest::newRow("registered") << "registered" << green << "registered";
    QTest::newRow("idle") << "idle" << green << "idle";
    // Case does not matter for the tone, but the pill keeps the spelling it was given.
    QTest::newRow("upper case") << "Available" << green << "Available";
    QTest::newRow("busy") << "busy" << orange << "busy";
    QTest::newRow("busy on call") << "busy_on_call" << orange << "busy on call";
    QTest::newRow("in call") << "in_call" << orange << "in call";
    QTest::newRow("ringing") << "ringing" << blue << "ringing";
    QTest::newRow("offline") << "offline" << red << "offline";
    // This state and the next contain "registered" and must still be red; a plain substring match
    // would turn them green.
    QTest::newRow("not registered") << "not_registered" << red << "not registered";
    QTest::newRow("unregistered") << "unregistered" << red << "unregistered";
    QTest::newRow("unknown") << "unknown" << grey << "unknown";
    // A state outside the known ones falls back to grey. Its text is still shown, with the
    // underscore as a space: "in_use" becomes "in use".
    QTest::newRow("unlisted") << "in_use" << grey << "in use";
}

void TestCallsScreen::tones()
{
    QFETCH(QString, state);
    QFETCH(QColor, tone);
    QFETCH(QString, pill);

    QCOMPARE(CallsScreen::_statusTone(state), tone);
    // The row is built on the class, without a page. With no employee name given, the row's
    // employee comes out as an empty string.
    const ExtensionRow row = CallsScreen::extensionRow(PbxExtensionStatus{QStringLiteral("201"), std::nullopt, state});
    QCOMPARE(row.tone, tone);
    QCOMPARE(row.state, pill);
    QCOMPARE(row.title, QStringLiteral("Ext 201"));
    QVERIFY(row.employee.isEmpty());
}

void TestCallsScreen::countPills_data()
{
    QTest::addColumn<int>("waiting");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QColor>("color");

    // The singular stands for exactly one call, and the count turns orange as soon as one caller
    // waits.
    QTest::newRow("none") << 0 << "0 calls" << greyBlue;
    QTest::newRow("one") << 1 << "1 call" << orange;
    QTest::newRow("three") << 3 << "3 calls" << orange;
}

void TestCallsScreen::countPills()
{
    QFETCH(int, waiting);
    QFETCH(QString, count);
    QFETCH(QColor, color);

    PbxQueueStatus queue;
    queue.name = QStringLiteral("Support");
    // Caller 0 gets the number +14165550140 and a wait of 7, which the card shows as "Caller 0
    // (+14165550140)" and "7s".
    for (int i = 0; i < waiting; ++i)
        queue.calls.append(PbxQueueCall{QStringLiteral("Caller %1").arg(i), QStringLiteral("+1416555014%1").arg(i), 7});
    const QueueCard card = CallsScreen::queueCard(queue);
    QCOMPARE(card.count, count);
    QCOMPARE(card.countColor, color);
    // The queue carries only a name and its calls, so the ring line has nothing to show.
    QVERIFY(card.ring.isEmpty());
    QCOMPARE(card.calls.size(), waiting);
    // The text for an empty queue is filled in even when calls are waiting.
    QCOMPARE(card.emptyText, QStringLiteral("No active queue calls."));
    if (waiting > 0)
        QCOMPARE(card.calls[0], (QPair<QString, QString>(QStringLiteral("Caller 0 (+14165550140)"), "7s")));
}

void TestCallsScreen::demoRowsThroughTheService()
{
    // Here the rows come from the demo backend's answers by way of the service, unlike in tones()
    // and countPills(), which hand their input straight to the row functions.
    DemoBackend demo(*_api.server);
    QVERIFY(run(CacheHelper::saveData(QStringLiteral("token"), Json::Value("demo-dana-1"))));
    CallsScreen *screen = open();
    QVERIFY(screen->extensionsList()->isVisible());
    QVERIFY(!screen->extensionsEmpty()->isVisible());

    const QList<ExtensionRow> &extensions = screen->extensionsList()->rows();
    QCOMPARE(extensions.size(), 5);
    QCOMPARE(extensions[0].title, QStringLiteral("Ext 201"));
    QCOMPARE(extensions[0].employee, QStringLiteral("Dana Whitfield"));
    QCOMPARE(extensions[0].tone, green);
    QCOMPARE(extensions[1].state, QStringLiteral("in call"));
    QCOMPARE(extensions[3].tone, red);

    const QList<QueueCard> &queues = screen->queuesList()->rows();
    QCOMPARE(queues.size(), 2);
    QCOMPARE(queues[0].name, QStringLiteral("Support"));
    QCOMPARE(queues[0].ring, QStringLiteral("Ring 600"));
    QCOMPARE(queues[0].count, QStringLiteral("2 calls"));
    QVERIFY(queues[0].calls[0].first.startsWith(QStringLiteral("Harbor Dental Group (+14165550142)")));
    QCOMPARE(queues[1].count, QStringLiteral("0 calls"));

    const QList<ParkedRow> &parked = screen->parkedCallsList()->rows();
    QCOMPARE(parked.size(), 1);
    QCOMPARE(parked[0].slot, QStringLiteral("701"));
    QCOMPARE(parked[0].parkedBy, QStringLiteral("Parked by 202"));
    QCOMPARE(parked[0].caller, QStringLiteral("Greenway Property Management (+16475550117)"));
    // Only the minutes are checked; the seconds after them are left open.
    QVERIFY(parked[0].duration.startsWith(QStringLiteral("1m ")));

    // Caption and value are joined, so one comparison covers the texts, the figures and the order
    // of the cards.
    QStringList insights;
    for (const InsightCard *card : screen->insightCards())
        insights.append(card->caption() + QLatin1Char(' ') + card->value());
    QCOMPARE(insights, (QStringList{"Registered Yes", "Extensions 5", "Queues 2", "Parked 1"}));
    QCOMPARE(screen->extensionBadge()->value(), QStringLiteral("201"));
    QCOMPARE(screen->sipBadge()->value(), QStringLiteral("REGISTERED"));
    QCOMPARE(screen->sipBadge()->dotColor(), green);
    QCOMPARE(screen->pbxBadge()->value(), QStringLiteral("Live"));
    QCOMPARE(screen->pbxBadge()->dotColor(), QColor(0x57, 0xD3, 0xA4));
    QCOMPARE(screen->signalOrb()->color(), QColor(0x57, 0xD3, 0xA4));
}

void TestCallsScreen::keypadWithoutACallOnlyDials()
{
    scriptSettings();
    scriptPbx();
    CallsScreen *screen = open();
    QStringList keys;
    for (const KeypadKey *key : screen->keypadKeys())
        keys.append(key->key() + key->letters());
    QCOMPARE(keys,
             (QStringList{"1", "2ABC", "3DEF", "4GHI", "5JKL", "6MNO", "7PQRS", "8TUV", "9WXYZ", "*", "0+", "#"}));

    // The indices follow the key order checked above: 0 and 1 are the keys 1 and 2, 9 is *, 10 is
    // 0 and 11 is #. The "+" on the 0 key is only lettering, so a tap enters "0".
    for (int index : {0, 1, 9, 10, 11})
        screen->keypadKeys()[index]->click();
    QCOMPARE(screen->dialController.text(), QStringLiteral("12*0#"));
    QCOMPARE(screen->dialField()->text(), QStringLiteral("12*0#"));
    QCOMPARE(screen->dialField()->cursorPosition(), 5);
    // filter() keeps the operations that contain the text; an empty list means that no tone was
    // sent without a call.
    QCOMPARE(_agent->operations.filter(QStringLiteral("dtmf")), QStringList());
}

void TestCallsScreen::keypadDuringACallSendsTones()
{
    scriptSettings();
    scriptPbx();
    CallsScreen *screen = open();
    // A confirmed call makes a key do two things: send its tone on call c1 and add its character
    // to the dial text. Indices 4 and 11 are the keys 5 and #.
    _agent->reportCall(SipCall{QStringLiteral("c1"), SipCallDirection::Outgoing, QString(), QStringLiteral("1001")},
                       SipCallState::Confirmed);
    FakeSipAgent::deliver();
    screen->keypadKeys()[4]->click();
    screen->keypadKeys()[11]->click();
    QCOMPARE(_agent->operations.filter(QStringLiteral("dtmf")), (QStringList{"dtmf c1 5", "dtmf c1 #"}));
    QCOMPARE(screen->dialController.text(), QStringLiteral("5#"));
}

void TestCallsScreen::backspace()
{
    scriptSettings();
    scriptPbx();
    CallsScreen *screen = open();
    // The button is enabled only while there is something to delete. The test follows it from "12"
    // through "1" down to the empty text.
    QVERIFY(!screen->backspaceButton()->isEnabled());
    screen->keypadKeys()[0]->click();
    screen->keypadKeys()[1]->click();
    QVERIFY(screen->backspaceButton()->isEnabled());
    screen->backspaceButton()->click();
    QCOMPARE(screen->dialController.text(), QStringLiteral("1"));
    QCOMPARE(screen->dialField()->text(), QStringLiteral("1"));
    QCOMPARE(screen->dialField()->cursorPosition(), 1);
    screen->backspaceButton()->click();
    QCOMPARE(screen->dialController.text(), QString());
    QVERIFY(!screen->backspaceButton()->isEnabled());

    // Typed text counts as well.
    QTest::keyClicks(screen->dialField(), QStringLiteral("1001"));
    // Typing in the field has to reach dialController too, so that the two agree whichever way the
    // number was entered.
    QCOMPARE(screen->dialController.text(), QStringLiteral("1001"));
    QVERIFY(screen->backspaceButton()->isEnabled());
}

void TestCallsScreen::buttonsAndHeadlines_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("registers");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("identity");
    // Direction and state are kept as int, so that the state can also say "no call" with -1. The
    // direction is then ignored.
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("state"); // -1: no call
    QTest::addColumn<bool>("mute");
    QTest::addColumn<bool>("call");
    QTest::addColumn<QString>("middle");
    QTest::addColumn<bool>("middleEnabled");
    QTest::addColumn<QString>("muteLabel");
    QTest::addColumn<bool>("muteEnabled");
    QTest::addColumn<QString>("headline");
    QTest::addColumn<QString>("subline");

    const int none = -1;
    const int in = int(SipCallDirection::Incoming);
    const int out = int(SipCallDirection::Outgoing);
    const int progress = int(SipCallState::Progress);
    const int confirmed = int(SipCallState::Confirmed);
    // Without a registration the call button is off. Without a call the middle button reads "Hang
    // up" and is off as well, and so is mute.
    QTest::newRow("idle, not registered")
        << "{}" << false << ""
        << "" << out << none << false << false << "Hang up" << false << "Mute" << false << "Connecting to SIP"
        << "Dana Whitfield";
    QTest::newRow("registered") << "{}" << true << ""
                                << "" << out << none << false << true << "Hang up" << false << "Mute" << false
                                << "Registered"
                                << "Dana Whitfield";
    // The subline falls back from the caller id to the domain and then to "Phone ready". A null in
    // the settings column removes that setting, as scriptSettings() does it.
    QTest::newRow("no caller id: the domain")
        << R"({"caller_id":null})" << true << ""
        << "" << out << none << false << true << "Hang up" << false << "Mute" << false << "Registered"
        << "pbx.test";
    QTest::newRow("neither: phone ready") << R"({"caller_id":null,"domain":null})" << false << ""
                                          << "" << out << none << false << false << "Hang up" << false << "Mute"
                                          << false << "Missing phone settings: domain"
                                          << "Phone ready";
    // Only an incoming call that is still ringing turns the middle button into "Answer"; an
    // outgoing or confirmed one keeps "Hang up". The call button is off while there is a call,
    // although the phone is registered.
    QTest::newRow("ringing incoming") << "{}" << true << "Harbor Dental Group"
                                      << "+14165550142" << in << progress << false << false << "Answer" << true
                                      << "Mute" << true << "Harbor Dental Group"
                                      << "Incoming call";
    QTest::newRow("ringing outgoing") << "{}" << true << ""
                                      << "1001" << out << progress << false << false << "Hang up" << true << "Mute"
                                      << true << "1001"
                                      << "Ringing";
    QTest::newRow("in a call") << "{}" << true << "Harbor Dental Group"
                               << "+14165550142" << in << confirmed << false << false << "Hang up" << true << "Mute"
                               << true << "Harbor Dental Group"
                               << "In call";
    QTest::newRow("muted") << "{}" << true << "Harbor Dental Group"
                           << "+14165550142" << in << confirmed << true << false << "Hang up" << true << "Unmute"
                           << true << "Harbor Dental Group"
                           << "Microphone muted";
    // For a call the headline takes the display name, then the identity, and "Ready" when both are
    // empty.
    QTest::newRow("no display name: the identity")
        << "{}" << true << ""
        << "+14165550142" << in << confirmed << false << false << "Hang up" << true << "Mute" << true << "+14165550142"
        << "In call";
    QTest::newRow("neither: ready") << "{}" << true << ""
                                    << "" << in << confirmed << false << false << "Hang up" << true << "Mute" << true
                                    << "Ready"
                                    << "In call";
}

void TestCallsScreen::buttonsAndHeadlines()
{
    QFETCH(QString, settings);
    QFETCH(bool, registers);
    QFETCH(QString, name);
    QFETCH(QString, identity);
    QFETCH(int, direction);
    QFETCH(int, state);
    QFETCH(bool, mute);

    // This has to come before open(), because the agent makes these reports when it starts.
    if (!registers)
        _agent->reportsOnStart.clear();
    scriptSettings(settings.toUtf8().constData());
    scriptPbx();
    CallsScreen *screen = open();
    if (state >= 0) {
        _agent->reportCall(SipCall{QStringLiteral("c1"), SipCallDirection(direction), name, identity},
                           SipCallState(state));
        FakeSipAgent::deliver();
    }
    // Muting goes through the page's own button, so the row covers the tap too. It comes after the
    // call is reported, since the button is disabled without one.
    if (mute)
        screen->muteButton()->click();

    // QTEST compares with the row's column of the given name, which is why these columns are not
    // fetched above.
    QTEST(screen->callButton()->isEnabled(), "call");
    QTEST(screen->answerOrHangupButton()->text(), "middle");
    QTEST(screen->answerOrHangupButton()->isEnabled(), "middleEnabled");
    QTEST(screen->muteButton()->text(), "muteLabel");
    QTEST(screen->muteButton()->isEnabled(), "muteEnabled");
    QTEST(screen->headline()->text(), "headline");
    QTEST(screen->subline()->text(), "subline");
    QCOMPARE(screen->muteButton()->glyph(), mute ? MaterialIcon::micOff : MaterialIcon::mic);
}

void TestCallsScreen::buttonTaps()
{
    scriptSettings();
    scriptPbx();
    CallsScreen *screen = open();
    QTest::keyClicks(screen->dialField(), QStringLiteral(" 1001 "));
    screen->callButton()->click();
    QTRY_COMPARE(_agent->operations.filter(QStringLiteral("call ")), QStringList{"call sip:1001@pbx.test"});
    // The call's outcome is not shown: the line says what the service says.
    QCOMPARE(screen->headline()->text(), QStringLiteral("Calling 1001"));

    // The agent now reports c1 as an incoming call, so the same middle button first answers and,
    // once the call is confirmed, hangs up.
    _agent->reportCall(SipCall{QStringLiteral("c1"), SipCallDirection::Incoming, QString(), QStringLiteral("1002")},
                       SipCallState::Progress);
    FakeSipAgent::deliver();
    screen->answerOrHangupButton()->click();
    screen->muteButton()->click();
    screen->muteButton()->click();
    _agent->reportCall(SipCall{QStringLiteral("c1"), SipCallDirection::Incoming, QString(), QStringLiteral("1002")},
                       SipCallState::Confirmed);
    FakeSipAgent::deliver();
    screen->answerOrHangupButton()->click();
    // The list is cut at the answer, which leaves out the start-up and the outgoing call; what
    // follows has to match in order.
    QCOMPARE(_agent->operations.mid(_agent->operations.indexOf(QStringLiteral("answer c1"))),
             (QStringList{"answer c1", "mute c1", "unmute c1", "hangup c1"}));
    QCOMPARE(screen->headline()->text(), QStringLiteral("Call ended"));
    QVERIFY(!screen->answerOrHangupButton()->isEnabled());
}

void TestCallsScreen::disabledButtonsAreFaded()
{
    scriptSettings();
    scriptPbx();
    CallsScreen *screen = open();
    ActionButton *call = screen->callButton();
    ActionButton *hangup = screen->answerOrHangupButton();
    QVERIFY(call->isEnabled());
    QVERIFY(!hangup->isEnabled());
    // DrawChildren alone leaves out the window background, so the image stays transparent where
    // the button paints nothing, and the alpha of its fill can be read. The point lies near the
    // left edge at half height, where the fill is expected and not the caption.
    const auto fillAt = [](ActionButton *button) {
        QImage image(button->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        button->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.pixelColor(8, button->height() / 2);
    };
    const QColor enabled = fillAt(call);
    QCOMPARE(enabled.alpha(), 255);
    QCOMPARE(enabled.rgb(), green.rgb());
    const QColor disabled = fillAt(hangup);
    // 115 of 255 is an opacity of about 0.45. The red channel gets a tolerance as well, because
    // colours lose precision when they are blended at partial alpha.
    QVERIFY2(qAbs(disabled.alpha() - 115) <= 2, qPrintable(QString::number(disabled.alpha())));
    QVERIFY(qAbs(disabled.red() - red.red()) <= 3);

    // A disabled button ignores taps.
    hangup->click();
    QCOMPARE(_agent->operations.filter(QStringLiteral("hangup")), QStringList());
    QCOMPARE(_phone->callState(), SipCallState::Idle);
}

void TestCallsScreen::peerTextsShowAsTyped()
{
    scriptSettings(R"({"caller_id":"<i>Desk</i>"})");
    scriptPbx(R"({"extensions_status":{"organizations":[{"extensions":[
        {"ext_num":"<b>201</b>","employee_name":"<img src=x>Ann","status":"available"}]}]}})");
    CallsScreen *screen = open();
    QCOMPARE(screen->subline()->text(), QStringLiteral("<i>Desk</i>"));
    _agent->reportCall(SipCall{QStringLiteral("c1"), SipCallDirection::Incoming, QStringLiteral("<b>Harbor</b>"),
                               QStringLiteral("1002")},
                       SipCallState::Progress);
    FakeSipAgent::deliver();
    QCOMPARE(screen->headline()->text(), QStringLiteral("<b>Harbor</b>"));
    // A QLabel left on its default format guesses rich text from tags and would render them. So
    // each label in the body that has text must be set to plain text, whether or not its words
    // come from a peer.
    for (const QLabel *label : screen->bodyGrid()->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->text()));
    // Shown as typed: wider than the bold word alone would be.
    QLabel typed;
    typed.setFont(screen->headline()->font());
    typed.setTextFormat(Qt::PlainText);
    typed.setText(QStringLiteral("Harbor"));
    QVERIFY(screen->headline()->sizeHint().width() > typed.sizeHint().width());
    QCOMPARE(screen->extensionsList()->rows()[0].title, QStringLiteral("Ext <b>201</b>"));
    QCOMPARE(screen->extensionsList()->rows()[0].employee, QStringLiteral("<img src=x>Ann"));
}

void TestCallsScreen::pollRedrawsInPlace()
{
    scriptSettings();
    scriptPbx();
    CallsScreen *screen = open();
    QCOMPARE(screen->extensionsList()->rows()[0].state, QStringLiteral("available"));
    // The widget pointers before the poll. The same list afterwards means that no widget was
    // added, removed or replaced.
    const QList<QWidget *> widgets = screen->findChildren<QWidget *>();
    // Taken as a copy, so the poll cannot change it and the second row can be compared with its
    // old self.
    const QList<ExtensionRow> before = screen->extensionsList()->rows();

    scriptPbx(pbxAnswerWith("busy_on_call"));
    // Moving the fake clock by one period makes the poll due without real waiting. The new answer
    // is scripted first, so this poll already gets it.
    _timers->advanceTo(PhoneService::pbxPollPeriod);
    QTRY_COMPARE(screen->extensionsList()->rows()[0].state, QStringLiteral("busy on call"));
    QCOMPARE(screen->extensionsList()->rows()[0].tone, orange);
    QCOMPARE(screen->extensionsList()->rows()[1], before[1]);
    QVERIFY(screen->findChildren<QWidget *>() == widgets);
    // One request from opening the page and one from the poll.
    QCOMPARE(int(_api.server->requestsTo(pbxPath).size()), 2);
}

void TestCallsScreen::plainHttpPbxShowsTheFailure()
{
    // The settings stay complete, with an address and a token, but the address is plain http on
    // another host. The page has to say so in its PBX badge, in orange.
    scriptSettings(R"({"api_base_url":"http://pbx.northwind.example/pbx"})");
    scriptPbx();
    CallsScreen *screen = open();
    QCOMPARE(screen->pbxBadge()->value(), QStringLiteral("PBX error"));
    QCOMPARE(screen->pbxBadge()->dotColor(), orange);
    QVERIFY(_api.server->requestsTo(pbxPath).isEmpty());
}

void TestCallsScreen::closingLeavesThePhoneRunning()
{
    scriptSettings();
    scriptPbx();
    open();
    QVERIFY(_phone->pbxTimer());
    QVERIFY(_agent->isRegistered());
    // A copy of the operations so far: closing the page must add none, such as a hang-up.
    const QStringList operations = _agent->operations;
    // Deletes the page together with its window. The event loop then settles, so work put off by
    // the deletion is done before the phone is checked.
    _window.reset();
    _screen = nullptr;
    settleEventLoop();
    QVERIFY(_agent->isRegistered());
    QCOMPARE(_agent->operations, operations);
    QVERIFY(_phone->pbxTimer());
    QCOMPARE(_phone->registrationState(), SipRegistrationState::Registered);
    // The poll goes on without the page.
    _timers->advanceTo(PhoneService::pbxPollPeriod);
    QTRY_COMPARE(int(_api.server->requestsTo(pbxPath).size()), 2);
}

QTEST_MAIN(TestCallsScreen)
#include "test_calls_screen.moc"

void TestCallsScreen::failedCallSaysWhy_data()
{
    QTest::addColumn<Failure>("failure");
    // MediaFails: the operation that fails and why; FarEndRefuses: the answer.
    QTest::addColumn<QString>("operation");
    // The reason counts only for MediaFails, the status and phrase only for FarEndRefuses; the
    // other rows carry fillers in these columns.
    QTest::addColumn<SipCallFailure::Reason>("reason");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("phrase");
    QTest::addColumn<QString>("statusText");

    using Reason = SipCallFailure::Reason;
    QTest::newRow("no audio engine") << Failure::NoAudioEngine << QString() << Reason::Other << 0 << QByteArray()
                                     << "Call failed: this build has no audio engine";
    // "offer" fails before the far end rings, "apply" once it has answered. With NoAudioDevice
    // both lead to the same words.
    QTest::newRow("no microphone or speaker, before ringing")
        << Failure::MediaFails << "offer" << Reason::NoAudioDevice << 0 << QByteArray()
        << "Call failed: no microphone or speaker could be opened";
    QTest::newRow("no microphone or speaker, once answered")
        << Failure::MediaFails << "apply" << Reason::NoAudioDevice << 0 << QByteArray()
        << "Call failed: no microphone or speaker could be opened";
    // With Reason::Other the headline stays at "Call failed", and the message scripted for the
    // media is not shown.
    QTest::newRow("the network path") << Failure::MediaFails << "apply" << Reason::Other << 0 << QByteArray()
                                      << "Call failed";
    QTest::newRow("busy") << Failure::FarEndRefuses << QString() << Reason::Other << 486 << QByteArray("Busy Here")
                          << "Call failed: the call was refused (486 Busy Here)";
    QTest::newRow("no such number") << Failure::FarEndRefuses << QString() << Reason::Other << 404
                                    << QByteArray("Not Found") << "Call failed: the call was refused (404 Not Found)";
    // The phrase is the far end's own text, so tags in it must come out as typed.
    QTest::newRow("declined, markup as typed")
        << Failure::FarEndRefuses << QString() << Reason::Other << 603 << QByteArray("<b>Decline</b>")
        << "Call failed: the call was refused (603 <b>Decline</b>)";
    QTest::newRow("not registered") << Failure::RegistrationGone << QString() << Reason::Other << 0 << QByteArray()
                                    << "Call failed: the phone is not registered";
}

// The headline carries the reason once the call is gone.
void TestCallsScreen::failedCallSaysWhy()
{
    QFETCH(Failure, failure);
    QFETCH(QString, operation);
    QFETCH(SipCallFailure::Reason, reason);
    QFETCH(int, status);
    QFETCH(QByteArray, phrase);
    QFETCH(QString, statusText);

    // Declared before the agent, so the server outlives its client even when a check returns
    // early.
    StandInSipServer sip;
    std::unique_ptr<WebSocketSipAgent> agent;
    if (failure != Failure::RegistrationGone) {
        // The account matches the username and password in scriptSettings(), which the agent
        // registers with.
        sip.addAccount("201", "sip-secret");
        QVERIFY(sip.start() != 0);
        auto media = std::make_shared<ScriptedCallMedia::Log>();
        if (failure == Failure::MediaFails) {
            media->setFailure(operation, QStringLiteral("The call's audio failed: Could not open device."));
            media->setFailureReason(reason);
        }
        agent = std::make_unique<WebSocketSipAgent>(
            failure == Failure::NoAudioEngine ? UnavailableCallMedia::factory() : ScriptedCallMedia::factory(media));
        // The instance is taken back first, because assigning _phone destroys the service that
        // init() installed. The new service runs on the real agent but keeps the fake timers.
        PhoneService::setInstanceForTesting(nullptr);
        _phone = std::make_unique<PhoneService>(PhoneApiService(), *agent, *_timers);
        PhoneService::setInstanceForTesting(_phone.get());
        const QByteArray changes = R"({"sip_server":")" + sip.url().toUtf8() + R"("})";
        scriptSettings(changes.constData());
        // The refusal follows a 180, so the call has already been ringing. In the other rows the
        // far end is set to answer, which a failing "apply" needs to be reached.
        if (failure == Failure::FarEndRefuses)
            sip.script("INVITE",
                       {SipServerAnswer::respond(180, "Ringing").then(SipServerAnswer::respond(status, phrase))});
        else
            sip.script("INVITE", {farEndAnswer()});
    } else {
        scriptSettings();
    }
    scriptPbx();
    CallsScreen *screen = open();
    // The real agent registers over a real connection, which may take longer than open() waits
    // for, and the call button stays off until then.
    QTRY_COMPARE(_phone->registrationState(), SipRegistrationState::Registered);
    if (failure == Failure::RegistrationGone) {
        // The PBX let the registration go; the agent refuses the call.
        _agent->stop();
        _agent->refuseCalls = true;
    }
    settle();
    // The button must still be enabled here, or the tap would not reach the agent and no failure
    // would come back.
    QVERIFY(screen->callButton()->isEnabled());

    QTest::keyClicks(screen->dialField(), QStringLiteral("1001"));
    QTest::mouseClick(screen->callButton(), Qt::LeftButton);
    QTRY_COMPARE(screen->headline()->text(), statusText);
    // The text is checked again after a pause, because events that arrive after the failure, such
    // as the end of the call, must not put another text over the reason.
    QTest::qWait(100);
    settle();
    QCOMPARE(screen->headline()->text(), statusText);
    QCOMPARE(_phone->statusText(), statusText);
    QVERIFY(!_phone->currentCall());
    QCOMPARE(screen->headline()->textFormat(), Qt::PlainText);

    // The service was built on the local agent, which is gone by the time cleanup() runs. So page,
    // instance and service are taken down here in the same order as there, and the agent goes
    // last.
    _window.reset();
    _screen = nullptr;
    PhoneService::setInstanceForTesting(nullptr);
    _phone.reset();
    agent.reset();
}
