// The fax conversation list: table or cards by width, the state and owner
// drop-downs and the sequence a change runs, the cards with their first fax,
// the footer, the search, the server-busy block, the screens it opens, and
// the demo from the side menu.
#include "Api/sync_stream_manager.h"
#include "demo_backend.h"
#include "modules/fax_sms/fax_card.h"
#include "modules/fax_sms/fax_choice_field.h"
#include "modules/fax_sms/fax_create_screen.h"
#include "modules/fax_sms/fax_details_screen.h"
#include "modules/fax_sms/fax_message_create_screen.h"
#include "modules/fax_sms/fax_message_details_screen.h"
#include "modules/fax_sms/fax_message_tile.h"
#include "modules/fax_sms/fax_view_screen.h"
#include "modules/fax_sms/pdf_viewer_fax_screen.h"
#include "modules/login/cubit/login_cubit.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "platform/titled_page.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/list_frame.h"
#include "shared/components/slide_menu_drawer.h"
#include "shared/local/app_logger.h"
#include "shared/utilities/bidi_text.h"
#include "shared/utilities/list_page_model.h"
#include "support/api_fixture.h"
#include "support/list_routes.h"
#include "support/side_menu_route.h"

#include <QGridLayout>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

// Runs a FaxViewScreen inside a Navigator against a scripted HTTP server and compares its widgets,
// its rows and the requests the server recorded. init() scripts default answers, a test then
// scripts the page answer with rows from conversation() and onePage(), and open() builds the
// screen and waits for its first load. Scripts for the opening must therefore be set before open()
// is called. card() and cell() look their widgets up afresh through the shared _screen pointer, so
// they need a screen that is already open. cleanup() lets late requests run out before it takes
// the window and the process-wide objects down.
Q_DECLARE_METATYPE(ScriptedAnswer)

using namespace std::chrono_literals;

namespace {

// The same constants script the answers and filter the recorded requests, so an edited path moves
// both sides of a check together.
const QString fetchRoute = QStringLiteral("/api/fetchData");
const QString editRoute = QStringLiteral("/api/edit");
const QString registryRoute = QStringLiteral("/api/isModulesUpdated");

// Lays the members of the JSON object in extra over the row, which is a copy, so the caller's
// object stays as it was. A key already present is replaced whole, not merged deeper:
// {"messages":[]} drops the default fax. The text must hold a JSON object, because as_object() is
// called on it.
Json::Object merged(Json::Object row, const char *extra)
{
    const Json::Value changes = parsed(extra);
    for (const auto &entry : changes.as_object())
        row[entry.key()] = entry.value();
    return row;
}

// The preview address is built from the id, so fax(10) points to a file named fax-10.pdf. Tests
// also call this to build the expected value, so a new member here changes the answers and the
// expectations alike.
Json::Object fax(int id, int status = 20)
{
    return Json::Object{{"id", id},
                        {"direction", 2},
                        {"sending_status", status},
                        {"preview", Json::fromQString(QStringLiteral("https://files.example/fax-%1.pdf").arg(id))},
                        {"latest_note", ""},
                        {"created_at", "2024-03-05T14:07:00Z"}};
}

// A conversation of the tests, in the state 20 and owned by employee 12 unless told otherwise.
Json::Object conversation(int id, const char *extra = "{}")
{
    // The remote number ends in the id padded to two digits and the single fax has ten times the
    // id: conversation 1 has the number 5551201 and fax 10. The extra members are laid over these
    // defaults last, so they win.
    return merged(
        Json::Object{{"id", id},
                     {"local", "+1 416 555 0100"},
                     {"remote", Json::fromQString(QStringLiteral("55512%1").arg(id, 2, 10, QLatin1Char('0')))},
                     {"remote_fax_source", "customers"},
                     {"status", 20},
                     {"assigned_to", 12},
                     {"client", nullptr},
                     {"messages", Json::Array{fax(id * 10)}},
                     {"latest_message", fax(id * 10)}},
        extra);
}

// Ids run from 1 upwards in row order, so the row at index 0 is conversation 1. A count of 0 gives
// an empty array.
Json::Array conversations(int count)
{
    Json::Array rows;
    for (int id = 1; id <= count; ++id)
        rows.push_back(conversation(id));
    return rows;
}

// The total is the number of rows handed in, even with a larger lastPage, so three rows are what
// makes the footer end in "of 3". The cast stores it as a signed JSON integer instead of the
// unsigned type of size().
ScriptedAnswer onePage(const Json::Array &rows, int lastPage = 1)
{
    return ScriptedAnswer::json(
        200, Json::Object{
                 {"data", rows}, {"current_page", 1}, {"last_page", lastPage}, {"total", std::int64_t(rows.size())}});
}

// Picks the item of that id as the user does, also when it is shown already.
void choose(FaxChoiceField *field, const QString &id)
{
    // A failed check in this helper returns from the helper alone. The calling test is marked as
    // failed but goes on with its next line.
    QVERIFY(field);
    QTRY_VERIFY(field->isVisible());
    // The press lands in the middle of the field and 12 pixels above its lower edge; in a field 50
    // pixels high that is y = 38.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() / 2, field->height() - 12));
    // This line is reached with the menu still up, so the press must not block in a nested menu
    // loop. If it did, mouseClick() would not return and no item could be triggered from here.
    QMenu *menu = field->menu();
    QVERIFY(menu);
    for (QAction *action : menu->actions()) {
        // Items are matched by the code they carry, compared as text, not by the name on display.
        // A code held as the number 20 and one held as "20" both match.
        if (action->data().toString() == id) {
            // trigger() fires the action without a mouse event on the menu and does not hide it.
            // The explicit close keeps the popup from taking the next clicks of the test.
            action->trigger();
            menu->close();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no item ") + id));
}

// A field with nothing selected is expected to give empty text; QString() in the comparisons
// equals an empty string as well as a null one.
QString shownChoice(FaxChoiceField *field)
{
    return field->shownText();
}

} // namespace

// Qt Test runs init() before and cleanup() after every test function, and once per row where a
// slot ending in _data supplies rows. State kept in the members therefore has to be rebuilt or
// cleared between rows too.
class TestFaxViewScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void contentWidthChoosesTableOrCards_data();
    void contentWidthChoosesTableOrCards();
    void cardColumnsFollowTheWindow_data();
    void cardColumnsFollowTheWindow();
    void tableRowsAndTheirDropdowns();
    void failedLookUpsLeaveNoChoices();

    void stateChangeSequence_data();
    void stateChangeSequence();
    void ownerAndRepeatedChoicesAreSent();

    void cardsShowTheirTitleAndFirstFax();
    void rowsCardsAndButtonsOpenTheirScreens();
    void footerOnOnePage();
    void emptyPageShowsThePanelAndTheFooter();
    void searchWithoutMatchKeepsTheFieldAndFooter();
    void loaderErrorShowsOnlyTheBusyDialog();

    void demoFromTheSideMenu();

private:
    // The screen in a navigator of the width, in a window of its own width unless given, its page loaded.
    FaxViewScreen *open(int width = 1280, int windowWidth = 0);
    FaxCard *card(int index) const;
    FaxChoiceField *cell(int row, int column) const;
    // Returns a list by value, a snapshot of the moment. The QTRY macros evaluate the call again
    // on each attempt, which is why they can wait for a request to arrive.
    QList<RecordedRequest> requestsTo(const QString &path) const { return _api.server->requestsTo(path); }

    ApiFixture _api;
    // Parent of the navigator, so resetting this pointer deletes the navigator as well. The two
    // raw pointers below own nothing.
    std::unique_ptr<QWidget> _window;
    Navigator *_navigator = nullptr;
    // Null until open() or the demo test sets it. cleanup() uses the null to skip its waiting loop
    // when a test ended before it had a screen.
    FaxViewScreen *_screen = nullptr;
};

void TestFaxViewScreen::init()
{
    // Has to come first: the logger's folder and the scripts below use the home folder and the
    // server of the fixture. If this check fails, Qt Test does not run the test function.
    QVERIFY(_api.setUp());
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    // A new manager for each test, so that nothing the previous one held reaches this screen.
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    scriptListStart(*_api.server);
    // The keys are the codes the rows hold, so the default status 20 reads "Active". Code 25 is
    // left out of the list, which a table test uses for a state without a name.
    _api.server->script(
        "GET", QStringLiteral("/api/getFaxState"),
        ScriptedAnswer::jsonText(200, R"({"data":{"10":"New","20":"Active","30":"Finished","40":"Spam"}})"));
    // Employee 12 is the default owner in conversation() and 14 the one tests change to; 99 is not
    // listed. Unlike the states, this object is not wrapped in "data".
    _api.server->script("GET", QStringLiteral("/api/getEmployees"),
                        ScriptedAnswer::jsonText(200, R"({"12":"Ann Keller","14":"Bob Tremblay"})"));
    // Edits succeed unless a test scripts this route again before it makes its change.
    _api.server->script("POST", editRoute, ScriptedAnswer::jsonText(200, R"({"status":true})"));
    _api.server->script("POST", registryRoute, ScriptedAnswer::jsonText(200, "[]"));
    _api.server->script("POST", QStringLiteral("/api/getModulesData"), ScriptedAnswer::jsonText(200, "[]"));
    _window = std::make_unique<QWidget>();
    _navigator = new Navigator(_window.get());
}

void TestFaxViewScreen::cleanup()
{
    // A reload that a synchronisation started ends here, not in the next test's
    // screen, which would take its answer for its own first page.
    for (qsizetype seen = -1; _screen && seen != _api.server->requests().size();) {
        // The count starts at -1, so at least one wait takes place. The loop ends after a 500 ms
        // pause that brought no request: with 7 requests seen and 9 after the pause it goes round
        // again, and with 9 still there it stops.
        seen = _api.server->requests().size();
        QTest::qWait(500);
    }
    // The widgets go while the stream manager, the session and the server still exist, since the
    // screen works with all of them. Taking those away first would leave a live screen without
    // them.
    _window.reset();
    _screen = nullptr;
    // Lets work already queued by the closing widgets run before the singletons below are
    // replaced.
    settleEventLoop();
    SyncStreamManager::setInstance(nullptr);
    // The login candidates and the session outlive the test object's window because they belong to
    // the process. Left as they are, they would carry over into the next test.
    LoginCubit::setCandidatesForTesting(std::nullopt);
    AppSession::instance().resetForTesting();
    _api.tearDown();
    // The logger goes last, so the steps above can still write to it.
    AppLogger::setInstance(nullptr);
}

FaxViewScreen *TestFaxViewScreen::open(int width, int windowWidth)
{
    // The window takes the larger of the two widths while the navigator keeps the one asked for.
    // open(900, 2000) gives a 900 pixel list in a 2000 pixel window; open(1000) gives both the
    // same width.
    _window->resize(std::max(width, windowWidth), 800);
    _navigator->resize(width, 800);
    _window->show();
    _screen = new FaxViewScreen;
    _navigator->open(_screen);
    // Either end of the load will do: a page that came, or the busy block after an error. A
    // timeout is only a warning, because QVERIFY expands to a plain return and cannot be used in a
    // function that returns a pointer.
    if (!QTest::qWaitFor([this] { return !_screen->pages()->loading() || _screen->showsServerBusy(); }, 20000))
        qWarning("the conversations did not load");
    // Both look-ups in.
    if (!QTest::qWaitFor([this] { return requestsTo(QStringLiteral("/api/getEmployees")).size() == 1; }, 10000))
        qWarning("the employees were not asked for");
    // The wait above ends when the request reaches the server. This pause gives the answer time to
    // come back and fill the drop-downs.
    QTest::qWait(50);
    return _screen;
}

// Gives null when the grid has no item at the index or the item is no FaxCard. Callers that come
// after a reload or a change of width wait with QTRY_VERIFY(card(0)) for that reason.
FaxCard *TestFaxViewScreen::card(int index) const
{
    // The grid is taken from the card area on each call, so a test should not hold on to a card
    // across a reload.
    auto *grid = qobject_cast<QGridLayout *>(_screen->frame()->cards()->widget()->layout());
    QLayoutItem *item = grid->itemAt(index);
    return item ? qobject_cast<FaxCard *>(item->widget()) : nullptr;
}

// Column 1 holds the state field and column 2 the owner field, in the order of the column titles.
// A cell that holds plain text, such as the contact, gives null.
FaxChoiceField *TestFaxViewScreen::cell(int row, int column) const
{
    return qobject_cast<FaxChoiceField *>(
        GenericTableWidget::cellWidget(_screen->frame()->table()->shownRow(row).value(column)));
}

void TestFaxViewScreen::contentWidthChoosesTableOrCards_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("table");
    // The two rows sit on either side of the limit: 1000 still shows cards and the table starts
    // one pixel later.
    QTest::newRow("1000: cards") << 1000 << false;
    QTest::newRow("1001: table") << 1001 << true;
}

void TestFaxViewScreen::contentWidthChoosesTableOrCards()
{
    QFETCH(int, width);
    QFETCH(bool, table);
    _api.server->script("POST", fetchRoute, onePage(conversations(3)));
    open(width);
    // Proves that the list gets the full width asked for. With any margin taken off, the rows
    // would test some other width than the limit.
    QCOMPARE(_screen->frame()->width(), width);
    QCOMPARE(_screen->frame()->showsTable(), table);
    QCOMPARE(_screen->frame()->cards()->isVisible(), !table);
    QCOMPARE(AppSession::instance().currentPage(), QStringLiteral("fax"));
}

void TestFaxViewScreen::cardColumnsFollowTheWindow_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("columns");
    // 699 and 700 pin the step from one column to two, and the last row is wide enough to reach
    // the upper limit.
    QTest::newRow("699") << 699 << 1;
    QTest::newRow("700") << 700 << 2;
    QTest::newRow("2000, held at 4") << 2000 << 4;
}

void TestFaxViewScreen::cardColumnsFollowTheWindow()
{
    QFETCH(int, window);
    QFETCH(int, columns);
    // Five cards are more than the four columns allowed, so the widest row can fill a whole line
    // of the grid.
    _api.server->script("POST", fetchRoute, onePage(conversations(5)));
    // The list itself stays narrow: the window alone sets the columns.
    open(std::min(window, 900), window);
    // The list is at most 900 wide here, below the 1001 at which the table would replace the
    // cards.
    QVERIFY(!_screen->frame()->showsTable());
    // Waits, because the columns may be laid out again after the window is shown.
    QTRY_COMPARE(_screen->frame()->shownCardColumns(), columns);
    QTRY_COMPARE(card(0)->height(), 350);
    // right() and bottom() of a QRect are the last pixel inside it, hence the extra 1. A card 300
    // wide at x 0 has right() 299, and a neighbour at x 308 leaves 308 - 299 - 1 = 8 free pixels.
    // With one column the neighbour is below, so the gap is measured downwards.
    if (columns > 1)
        QCOMPARE(card(1)->x() - card(0)->geometry().right() - 1, 8);
    else
        QCOMPARE(card(1)->y() - card(0)->geometry().bottom() - 1, 8);
}

void TestFaxViewScreen::tableRowsAndTheirDropdowns()
{
    // One row for each case: three messages to count, a state and an owner missing from the
    // look-ups, and codes sent as text together with null messages.
    _api.server->script("POST", fetchRoute,
                        onePage(Json::Array{conversation(1, R"({"messages":[{"id":1},{"id":2},{"id":3}]})"),
                                            conversation(2, R"({"status":25,"assigned_to":99})"),
                                            conversation(3, R"({"status":"30","assigned_to":"14","messages":null})")}));
    open(1280);
    GenericTableWidget *table = _screen->frame()->table();
    QCOMPARE(table->columnTitles(), (QStringList{"Contact", "State", "Owner", "Details"}));
    QCOMPARE(table->shownRow(0).value(0).toString(), QStringLiteral("5551201"));
    QCOMPARE(table->shownRow(0).value(3).toString(), QStringLiteral("3"));
    // Null messages count as none instead of leaving the cell blank.
    QCOMPARE(table->shownRow(2).value(3).toString(), QStringLiteral("0"));

    FaxChoiceField *state = cell(0, 1);
    FaxChoiceField *owner = cell(0, 2);
    QVERIFY(state && owner);
    QCOMPARE(state->label(), QStringLiteral("Status"));
    QCOMPARE(owner->label(), QStringLiteral("Owner"));
    // The names stand in the order of the codes in the scripted answer.
    QCOMPARE(state->names(), (QStringList{"New", "Active", "Finished", "Spam"}));
    QCOMPARE(owner->names(), (QStringList{"Ann Keller", "Bob Tremblay"}));
    // A field that was not laid out yet has no final width, so the two width limits are checked
    // after it shows.
    QTRY_VERIFY(state->isVisible());
    QVERIFY(state->width() <= 100);
    QVERIFY(owner->width() <= 130);
    QCOMPARE(shownChoice(state), QStringLiteral("Active"));
    QCOMPARE(shownChoice(owner), QStringLiteral("Ann Keller"));
    // A state outside the list and an owner who is no listed employee show nothing.
    QCOMPARE(shownChoice(cell(1, 1)), QString());
    QCOMPARE(shownChoice(cell(1, 2)), QString());
    // Codes held as text are compared as text.
    QCOMPARE(shownChoice(cell(2, 1)), QStringLiteral("Finished"));
    QCOMPARE(shownChoice(cell(2, 2)), QStringLiteral("Bob Tremblay"));
}

void TestFaxViewScreen::failedLookUpsLeaveNoChoices()
{
    // Two ways to fail: an error status, and a success status whose body is no JSON. Both replace
    // the good answers of init() and have to be set before the screen asks.
    _api.server->script("GET", QStringLiteral("/api/getFaxState"), ScriptedAnswer::jsonText(500, R"({"message":"x"})"));
    _api.server->script("GET", QStringLiteral("/api/getEmployees"), ScriptedAnswer::text(200, "<html>"));
    _api.server->script("POST", fetchRoute, onePage(conversations(1)));
    open(1280);
    // open() waits for the employees request but not for this one, so its arrival is awaited here
    // before the pause for the answers.
    QTRY_COMPARE(requestsTo(QStringLiteral("/api/getFaxState")).size(), 1);
    QTest::qWait(100);
    QVERIFY(_screen->conversationStates().empty());
    QVERIFY(_screen->employees().empty());
    // The row still gets its field; the field merely has no items to offer.
    QVERIFY(cell(0, 1)->names().isEmpty());
    QCOMPARE(shownChoice(cell(0, 2)), QString());
    // A failed look-up stays silent: no message bar is raised for it.
    QVERIFY(_api.messenger->bars.isEmpty());
}

void TestFaxViewScreen::stateChangeSequence_data()
{
    QTest::addColumn<bool>("fromTable");
    QTest::addColumn<ScriptedAnswer>("editAnswer");
    // How often the page is read again after the server's page arrived: once for a change in a
    // table row, not at all for one on a card.
    QTest::addColumn<int>("storeReads");
    QTest::newRow("table row: forced refresh") << true << ScriptedAnswer::jsonText(200, R"({"status":true})") << 1;
    QTest::newRow("card: plain refresh") << false << ScriptedAnswer::jsonText(200, R"({"status":true})") << 0;
    QTest::newRow("refused edit still goes on")
        << true << ScriptedAnswer::jsonText(422, R"({"message":"The status is invalid."})") << 1;
}

void TestFaxViewScreen::stateChangeSequence()
{
    QFETCH(bool, fromTable);
    QFETCH(ScriptedAnswer, editAnswer);
    QFETCH(int, storeReads);
    _api.server->script("POST", editRoute, editAnswer);
    // The row starts in state 10 and the server goes on answering 10 after the edit. That makes
    // the locally changed row and the reloaded one easy to tell apart: 20 before the reload, 10
    // after it.
    _api.server->script("POST", fetchRoute, onePage(Json::Array{conversation(5, R"({"status":10})")}));
    open(fromTable ? 1280 : 800);
    // Drops the requests of the opening, so the order and the counts below start with the user's
    // choice.
    _api.server->clearRequests();
    // The registry answers late, so the row can be seen between the edit and the reload.
    _api.server->script("POST", registryRoute, ScriptedAnswer::jsonText(200, "[]").after(400ms));

    // Page reads begun after the server's page came: the forced refresh's read from the store.
    int rereads = 0;
    // Remembers the last loading state, so a read is counted where loading begins and not at each
    // signal sent while it lasts.
    bool wasLoading = false;
    connect(_screen->pages(), &ListPageModel::stateChanged, this, [&rereads, &wasLoading, this] {
        const bool loading = _screen->pages()->loading();
        // Since the requests were cleared, the reload that fetches from the server starts with no
        // fetch recorded and is left out. A read that starts after that fetch is counted.
        if (loading && !wasLoading && !requestsTo(fetchRoute).isEmpty())
            ++rereads;
        wasLoading = loading;
    });
    choose(fromTable ? cell(0, 1) : card(0)->stateField(), QStringLiteral("20"));
    // The press chose; it opened nothing.
    QCOMPARE(_navigator->top(), _screen);

    // The registry is asked after the edit, and its answer is held for 400 ms. The checks up to
    // the reload have to fit into that gap.
    QTRY_COMPARE(requestsTo(registryRoute).size(), 1);
    // The chosen code is in the row as text, and its drop-downs show it.
    const Json::Object row = _screen->dataFetcher().rows().front().get_object();
    QVERIFY(row.at("status").is_string());
    QCOMPARE(Json::text(row, "status"), QStringLiteral("20"));
    QCOMPARE(shownChoice(fromTable ? cell(0, 1) : card(0)->stateField()), QStringLiteral("Active"));

    // The filter request is the last of the sequence, so its arrival shows that the page fetch has
    // been sent too.
    QTRY_COMPARE(requestsTo(QStringLiteral("/api/getFilter")).size(), 1);
    QTRY_VERIFY(!_screen->pages()->loading());
    // Leaves time for a surplus request to arrive, which would then break the comparison of the
    // order.
    QTest::qWait(100);

    QStringList order;
    // The check for updates is filtered out, as its moment is no part of the sequence under test.
    for (const RecordedRequest &request : _api.server->requests()) {
        if (request.path != QLatin1String("/api/checkUpdatesSince"))
            order.append(request.path);
    }
    // The registry refresh asks for the changed pages, then the reload runs.
    QCOMPARE(order,
             (QStringList{editRoute, registryRoute, QStringLiteral("/api/getModulesData"),
                          QStringLiteral("/api/getActiveFilterV2"), fetchRoute, QStringLiteral("/api/getFilter")}));
    const RecordedRequest edit = requestsTo(editRoute).first();
    QCOMPARE(edit.query.queryItemValue(QStringLiteral("model")), QStringLiteral("FaxGroup"));
    QCOMPARE(edit.query.queryItemValue(QStringLiteral("id")), QStringLiteral("5"));
    // The body holds the changed field alone, with the code as text. The raw text is compared, so
    // a number 20 or an added member would fail.
    QCOMPARE(QString::fromUtf8(edit.body), QStringLiteral(R"({"status":"20"})"));
    QCOMPARE(QString::fromUtf8(requestsTo(registryRoute).first().body),
             QStringLiteral(R"({"listModules":[{"dataKey":"FaxGroupF0P1","lastUpdated":null}]})"));
    // From a table row the page is read once more, from the store.
    QCOMPARE(rereads, storeReads);
    // The reload brought back the server's row.
    QCOMPARE(Json::integer(_screen->dataFetcher().rows().front().get_object(), "status"), 10);
}

void TestFaxViewScreen::ownerAndRepeatedChoicesAreSent()
{
    _api.server->script("POST", fetchRoute, onePage(Json::Array{conversation(5, R"({"assigned_to":99})")}));
    open(1280);
    // Owner 99 is not among the employees, so the field starts out blank and can still be given a
    // new owner.
    QCOMPARE(shownChoice(cell(0, 2)), QString());
    choose(cell(0, 2), QStringLiteral("14"));
    // The requests were not cleared here: one filter request belongs to the opening and the second
    // to the reload after the change.
    QTRY_COMPARE(requestsTo(QStringLiteral("/api/getFilter")).size(), 2);
    // The second choice has to meet the fields built by the reload, not those about to be
    // replaced.
    QTRY_VERIFY(!_screen->pages()->loading());
    // The state already shown, chosen again.
    QCOMPARE(shownChoice(cell(0, 1)), QStringLiteral("Active"));
    // Triggers the item although its state is already selected; the check that follows expects an
    // edit to be sent all the same.
    choose(cell(0, 1), QStringLiteral("20"));
    QTRY_COMPARE(requestsTo(editRoute).size(), 2);
    QCOMPARE(QString::fromUtf8(requestsTo(editRoute).at(0).body), QStringLiteral(R"({"assigned_to":"14"})"));
    QCOMPARE(QString::fromUtf8(requestsTo(editRoute).at(1).body), QStringLiteral(R"({"status":"20"})"));
}

void TestFaxViewScreen::cardsShowTheirTitleAndFirstFax()
{
    // The first message has direction 1, where fax() would give 2, and no sending status. The two
    // after it carry statuses that must not affect the tile.
    const Json::Object three = conversation(1, R"({"client":{"name":"North Side Clinic"},"remote":"5551234",
               "messages":[{"id":3,"direction":1,"created_at":"2024-03-05T14:07:00Z","preview":"https://f.example/3.pdf"},
                           {"id":2,"sending_status":100},{"id":1,"sending_status":20}]})");
    const Json::Object none = conversation(2, R"({"remote":"5551234","messages":[],"latest_message":null})");
    _api.server->script("POST", fetchRoute, onePage(Json::Array{three, none}));
    open(800);
    QTRY_VERIFY(card(0) && card(1));
    FaxCard *first = card(0);
    FaxCard *second = card(1);
    // Of the client's name only the first word goes into the title: "North Side Clinic" becomes
    // "North", followed by the number.
    QCOMPARE(first->titleText(), QStringLiteral("North : 5551234"));
    QCOMPARE(second->titleText(), QStringLiteral("5551234"));
    QCOMPARE(first->countLabel()->text(), QStringLiteral("Faxes : 3"));
    QCOMPARE(second->countLabel()->text(), QStringLiteral("Faxes : 0"));
    // The same field is labelled "State" on a card but "Status" in the table.
    QCOMPARE(first->stateField()->label(), QStringLiteral("State"));
    QCOMPARE(first->ownerField()->label(), QStringLiteral("Owner"));
    // Only the first fax, with its delivery colour.
    QCOMPARE(first->findChildren<FaxMessageTile *>().size(), 1);
    QVERIFY(!second->messageTile());
    FaxMessageTile *tile = first->messageTile();
    // The time 14:07 of the record is expected as 02:07 PM. The date part is isolated for text
    // direction, and that wrapping belongs to the expected text.
    QCOMPARE(tile->titleLabel()->text(),
             QStringLiteral("Incoming Date ") + BidiText::isolated(QStringLiteral("2024-03-05 02:07 PM")));
    QCOMPARE(tile->icon().asset, QStringLiteral("assets/icons/fax/fax.png"));
    // A QRgb value has its alpha first: 0x61 is 97 of 255, so this is black at about 38 per cent.
    // It is the tint of a fax without a sending status.
    QCOMPARE(tile->icon().tint.rgba(), QRgb(0x61000000));
    // The first message has no note, so no label is made for one.
    QVERIFY(!tile->noteLabel());

    // Without a latest fax the preview opens on an empty address.
    QTest::mouseClick(second->previewButton(), Qt::LeftButton);
    auto *preview = qobject_cast<PdfViewerFaxScreen *>(_navigator->top());
    QVERIFY(preview);
    QCOMPARE(preview->address(), QString());
    // The card must be uncovered again before the button on the other one is pressed.
    _navigator->pop();
    QTest::mouseClick(tile->previewButton(), Qt::LeftButton);
    QCOMPARE(qobject_cast<PdfViewerFaxScreen *>(_navigator->top())->address(),
             QStringLiteral("https://f.example/3.pdf"));
    _navigator->pop();
}

void TestFaxViewScreen::rowsCardsAndButtonsOpenTheirScreens()
{
    _api.server->script("POST", fetchRoute, onePage(conversations(2)));
    open(1280);
    // The count after the opening is the base for both halves: unchanged after the table row, one
    // more after the card.
    const qsizetype fetched = requestsTo(fetchRoute).size();

    // A table row opens the details; nothing reloads after them.
    GenericTableWidget *table = _screen->frame()->table();
    const QPoint at = table->cellRect(1, 0).center();
    // Test events go straight to the widget they are given, not to whatever lies under the point.
    // So the child at the cell's centre is looked up first and the point converted to its
    // coordinates.
    QWidget *target = table->childAt(at);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(table, at));
    auto *details = qobject_cast<FaxDetailsScreen *>(_navigator->top());
    QVERIFY(details);
    QCOMPARE(details->conversation(), conversation(2));
    _navigator->pop();
    // Nothing can be awaited for a request that should not come, so the test pauses and then
    // compares the count.
    QTest::qWait(100);
    QCOMPARE(requestsTo(fetchRoute).size(), fetched);

    // A card opens them too; once they close the list reloads from the server.
    _navigator->resize(800, 800);
    // Narrowing the navigator to 800 switches the open screen from table to cards, without a new
    // screen.
    QTRY_VERIFY(card(0) && card(0)->isVisible());
    // Aims 8 pixels above the lower edge, because a press on the tile or on a button of the card
    // would open another screen.
    QTest::mouseClick(card(0), Qt::LeftButton, {}, QPoint(card(0)->width() / 2, card(0)->height() - 8));
    details = qobject_cast<FaxDetailsScreen *>(_navigator->top());
    QVERIFY(details);
    QCOMPARE(Json::integer(details->conversation(), "id"), 1);
    _navigator->pop();
    QTRY_COMPARE(requestsTo(fetchRoute).size(), fetched + 1);
    QTRY_VERIFY(!_screen->pages()->loading());

    // The reload may have built new cards, so the card is looked up again before it is used.
    QTRY_VERIFY(card(0) && card(0)->isVisible());
    QTest::mouseClick(card(0)->messageTile(), Qt::LeftButton);
    auto *message = qobject_cast<FaxMessageDetailsScreen *>(_navigator->top());
    QVERIFY(message);
    QCOMPARE(message->conversation(), conversation(1));
    // Conversation 1 holds the single fax 10, so the tile has to pass on exactly that record.
    QCOMPARE(message->message(), fax(10));
    _navigator->pop();

    QTest::mouseClick(card(0)->furtherFaxButton(), Qt::LeftButton);
    auto *further = qobject_cast<FaxMessageCreateScreen *>(_navigator->top());
    QVERIFY(further);
    QCOMPARE(further->titleText(), QStringLiteral("5551201"));
    _navigator->pop();

    auto *add = _screen->appBar()->findChild<QToolButton *>(QStringLiteral("add"));
    QVERIFY(add);
    QTest::mouseClick(add, Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<FaxCreateScreen *>(_navigator->top()));
}

void TestFaxViewScreen::footerOnOnePage()
{
    _api.server->script("POST", fetchRoute, onePage(conversations(3)));
    open(1280);
    ListFrame *frame = _screen->frame();
    // The 3 is the total of the answer, which onePage() takes from the number of rows.
    QCOMPARE(frame->footer()->text(), QStringLiteral("Showing 1-1 of 3"));
    QCOMPARE(frame->footerRow()->pageLabel()->text(), QStringLiteral("1 / 1"));
    // With a single page there is nowhere to go, so both buttons are disabled.
    QVERIFY(!frame->previousButton()->isEnabled());
    QVERIFY(!frame->nextButton()->isEnabled());
    QVERIFY(_screen->searchField()->isVisible());
}

void TestFaxViewScreen::emptyPageShowsThePanelAndTheFooter()
{
    _api.server->script("POST", fetchRoute, onePage(Json::Array()));
    open(1280);
    ListFrame *frame = _screen->frame();
    QVERIFY(frame->showsEmptyPanel());
    auto *panel = frame->findChild<MessageNoDataScreen *>();
    QCOMPARE(panel->sentence(), QStringLiteral("You have no fax yet."));
    // An empty list hides the search, while a search that finds nothing keeps it; the next test
    // covers that side.
    QVERIFY(!_screen->searchField()->isVisible());
    QVERIFY(frame->footer()->isVisible());
    QTest::mouseClick(panel->createButton(), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<FaxCreateScreen *>(_navigator->top()));
}

void TestFaxViewScreen::searchWithoutMatchKeepsTheFieldAndFooter()
{
    _api.server->script("POST", fetchRoute, onePage(conversations(3)));
    open(1280);
    SearchFieldWithFilter *search = _screen->searchField();
    QCOMPARE(search->selectedFilterKey(), QStringLiteral("remote"));
    QCOMPARE(search->filters().size(), 1);
    QCOMPARE(search->filters().first().label, QStringLiteral("Contact"));

    // Taken before the typing, so that the last check can show that the search sent nothing.
    const qsizetype asked = _api.server->requests().size();
    QTest::mouseClick(search->searchButton(), Qt::LeftButton);
    QTest::keyClicks(search->searchField(), QStringLiteral("5551202"));
    // The full number of conversation 2 leaves one of the three loaded rows.
    QCOMPARE(_screen->pages()->rowCount(), 1);
    // The extra digit makes the text 55512029, which no row contains.
    QTest::keyClicks(search->searchField(), QStringLiteral("9"));
    QCOMPARE(_screen->pages()->rowCount(), 0);
    QVERIFY(search->isVisible());
    QVERIFY(!_screen->frame()->showsEmptyPanel());
    QVERIFY(!_screen->frame()->showsTable());
    QVERIFY(_screen->frame()->footer()->isVisible());
    // The footer keeps describing the loaded page; the search does not lower its total to 0.
    QCOMPARE(_screen->frame()->footer()->text(), QStringLiteral("Showing 1-1 of 3"));
    QTest::qWait(50);
    QCOMPARE(_api.server->requests().size(), asked);
}

void TestFaxViewScreen::loaderErrorShowsOnlyTheBusyDialog()
{
    _api.server->script("POST", fetchRoute, ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    // open() gets past its first wait here through the busy block, since no page arrives.
    open(1280);
    QTRY_VERIFY(_screen->showsServerBusy());
    auto *panel = _screen->findChild<QWidget *>(QStringLiteral("rateLimitDialog"));
    QVERIFY(panel && panel->isVisible());
    QVERIFY(!_screen->appBar()->isVisible());
    QVERIFY(!_screen->frame()->isVisible());
    QVERIFY(!_screen->searchField()->isVisible());
}

void TestFaxViewScreen::demoFromTheSideMenu()
{
    DemoBackend demo(*_api.server);
    // Takes away the fixed answers of init(), which would otherwise stand in for those of the demo
    // backend.
    _api.server->clearScripts();
    signInAsDemoAdministrator(*_api.server);

    // open() is not used, because the screen has to come from the menu. The sizes are set here
    // instead, and 800 is narrow enough for cards.
    _window->resize(800, 900);
    _navigator->resize(800, 900);
    _window->show();
    openFromSideMenu(_navigator, QStringLiteral("fax"));
    // The assignment inside the check is deliberate: it is repeated until the top page is a fax
    // list. It also sets the pointer that card() and cleanup() depend on.
    QTRY_VERIFY((_screen = qobject_cast<FaxViewScreen *>(_navigator->top())));
    QTRY_VERIFY(!_screen->pages()->loading() && card(0));
    QTRY_COMPARE(_screen->employees().size(), DemoBackend::employeeNames().size());
    QTRY_COMPARE(_screen->conversationStates().size(), std::size_t(4));
    QVERIFY(_screen->pages()->rowCount() > 0);

    // The first conversation's state, changed on its card, comes back from the server.
    const qint64 id = Json::integer(_screen->dataFetcher().rows().front().get_object(), "id");
    choose(card(0)->stateField(), QStringLiteral("40"));
    // One filter request from the opening and one from the reload after the change.
    QTRY_COMPARE(requestsTo(QStringLiteral("/api/getFilter")).size(), 2);
    QTRY_VERIFY(!_screen->pages()->loading());
    // Unlike the scripted server, which repeats its first answer, the demo backend keeps the edit.
    // The new state is therefore still there after the reload.
    QTRY_COMPARE(shownChoice(card(0)->stateField()), QStringLiteral("Spam"));
    QCOMPARE(Json::integer(_screen->dataFetcher().rows().front().get_object(), "id"), id);
}

QTEST_MAIN(TestFaxViewScreen)
#include "test_fax_view_screen.moc"
