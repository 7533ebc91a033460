// The task list on screen against the stand-in backend.
#include "Api/sync_stream_manager.h"
#include "demo_backend.h"
#include "modules/filters/task/task_create_filter_screen.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "modules/tasks/create_task_screen.h"
#include "modules/tasks/task_details_screen.h"
#include "modules/tasks/task_list_parts.h"
#include "modules/tasks/task_project_details.h"
#include "modules/tasks/task_view_screen.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/list_frame.h"
#include "shared/components/saved_filter_bar.h"
#include "shared/components/shimmer_card.h"
#include "shared/utilities/bidi_text.h"
#include "shared/utilities/generic_data_fetcher.h"
#include "shared/utilities/list_page_model.h"
#include "support/outbox_fixture.h"
#include "widgets/formFields/text_custom_field.h"

#include <QLabel>
#include <QPushButton>

namespace {

// The scripted answers and the checks on recorded requests share these paths, so a route changed
// here stays the same on both sides of a test.
const QString fetchPath = QStringLiteral("/api/fetchData");
const QString getFilterPath = QStringLiteral("/api/getFilter");
const QString activePath = QStringLiteral("/api/getActiveFilterV2");
const QString setActivePath = QStringLiteral("/api/setActiveFilter");
const QString deletePath = QStringLiteral("/api/deleteFilter");
const QString checkPath = QStringLiteral("/api/checkUpdatesSince");

// Noon in UTC on 16 December 2026.
const QDateTime now(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);

// A project with its sub-tasks by number, one by text, and a "project" by text.
const char *projectPage = R"([
  {"id":5,"title":"Office move","task_type":100,"employees":[{"id":1,"name":"ann"},{"id":2}]},
  {"id":6,"title":"Pack","task_type":10,"parent_id":5},
  {"id":7,"title":"Label","task_type":10,"parent_id":"5"},
  {"id":8,"title":"Carry","task_type":10,"parent_id":5},
  {"id":9,"title":"Not a project","task_type":"100","parent_id":5}
])";

// Visibility is judged relative to root, so a label counts even when root itself is not on screen,
// as long as nothing between the two is hidden. Labels come first and buttons after them, which is
// not the reading order, so callers look for a text with contains() and don't rely on positions.
QStringList visibleTexts(const QWidget *root)
{
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root))
            texts.append(label->text());
    }
    for (const QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (button->isVisibleTo(root))
            texts.append(button->text());
    }
    return texts;
}

// The order of the rows is kept, so comparing with a string such as "6,8,9" checks membership and
// order at once. No rows give an empty string.
QString ids(const Json::Array &rows)
{
    QStringList out;
    for (const Json::Value &row : rows)
        out.append(QString::fromStdString(Json::mapText(row.at("id"))));
    return out.join(u',');
}

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// A tap on the point of the table, given in the table's coordinates.
void tapTable(GenericTableWidget *table, QPoint at)
{
    // mouseClick() delivers to exactly the widget it is given and does no hit test of its own. The
    // child under the point is therefore looked up first, and the point is mapped into that
    // child's coordinates.
    QWidget *target = table->childAt(at);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(table, at));
}

// The full text of a card's label/value pair of that name.
QString attribute(const QWidget *card, const char *name)
{
    const auto *pair = card->findChild<QWidget *>(QLatin1String(name));
    const auto *value = pair ? pair->findChild<ElidedLabel *>(QStringLiteral("attributeValue")) : nullptr;
    return value ? value->fullText() : QStringLiteral("<none>");
}

QString pillText(const QWidget *card, const char *name)
{
    const auto *pill = card->findChild<ElidedLabel *>(QLatin1String(name));
    return pill ? pill->fullText() : QStringLiteral("<none>");
}

// The page of the request's body, as the server reads it.
qint64 requestedPage(const RecordedRequest &request)
{
    // A body that is absent or is no JSON object counts as page 1.
    const std::optional<Json::Value> body = request.json();
    return body && body->is_object() ? Json::integer(body->get_object(), "page", 1) : 1;
}

} // namespace

// Each test, and each data row of a test, runs between its own init() and cleanup(). A test first
// scripts the server where the defaults don't suit it, then calls open(), then acts on the screen
// and checks widgets and recorded requests. Scripting has to come before open(), because opening
// the screen already starts the first page read.
class TestTaskViewScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void firstFrameShowsThePlaceholder();
    void tableOrCardsByWidth_data();
    void tableOrCardsByWidth();
    void footerFollowsThePage_data();
    void footerFollowsThePage();
    void tableCells_data();
    void tableCells();
    void cardTexts_data();
    void cardTexts();
    void cardsAlternateAndOpenTheirTask();
    void emptyPageShowsTheEmptyPanel();
    void failedPageLeavesOnlyTheBusyDialog();

    void projectOpensWithItsSubTasksOfThePage();
    void textTypeOpensTheTaskDetails();
    void subTaskOfAnotherPageIsNotHandedOver();

    void chipsOfTheSavedFilters();
    void tappingAChipAppliesItsFilter();
    void deleteQuestion_data();
    void deleteQuestion();

    void closingTheEditorStartsAgainOnPageOne();
    void refreshComesBackToPageOne();
    void closingTheCreateFormReloadsThePageShown();

private:
    // The default width of 1280 is above the table's limit, so tests get the table unless they ask
    // for less. A windowWidth of 0 makes the window as wide as the content.
    TaskViewScreen *open(int width = 1280, int windowWidth = 0);
    // The saved filters (none), no active one, no change since the last sync, one employee.
    void scriptCommonRoutes();
    // A negative total stands for the number of rows given, so most callers can leave it out while
    // a total of 0 can still be passed on purpose.
    void scriptPage(const char *rows, qint64 current = 1, qint64 last = 1, qint64 total = -1);
    // fetchData answers the page asked for: three rows of it, of 3 pages and 25 rows.
    void servePagesByRequest();
    // The requests since the server started or since the last clearRequests(), which is why tests
    // clear just before the action they measure.
    QList<RecordedRequest> requests(const QString &path) const { return _fx.server->requestsTo(path); }
    // Page reads of the list, not of a details screen's notes.
    qsizetype taskPageReads() const;
    void useDemo();
    // A details screen's notes page and employees have been answered.
    static bool settled(TaskRecordScreen *screen);

    OutboxFixture _fx;
    // Stays empty except in a test that calls useDemo().
    std::unique_ptr<DemoBackend> _demo;
};

void TestTaskViewScreen::init()
{
    // If the fixture fails to set up, QVERIFY leaves init() here and nothing below touches the
    // server.
    QVERIFY(_fx.setUp());
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    // These are defaults. A test that scripts the same route again before open() gets its own
    // answer, as footerFollowsThePage and failedPageLeavesOnlyTheBusyDialog do.
    scriptCommonRoutes();
    scriptPage(projectPage);
}

void TestTaskViewScreen::scriptCommonRoutes()
{
    _fx.server->script("POST", getFilterPath, ScriptedAnswer::jsonText(200, R"({"data":[]})"));
    _fx.server->script("POST", activePath, ScriptedAnswer::jsonText(200, R"({"data":null})"));
    _fx.server->script("POST", checkPath, ScriptedAnswer::jsonText(200, R"({"has_changes":false,"events":[]})"));
    // At least one employee is needed: settled() waits until a details screen has users, and an
    // empty answer would let it run into its timeout.
    _fx.server->script("GET", QStringLiteral("/api/getEmployees"), ScriptedAnswer::jsonText(200, R"({"12":"Ann"})"));
}

void TestTaskViewScreen::cleanup()
{
    // The fixture goes first and the event loop is then drained while the demo backend and the
    // sync manager still exist, so events left over from the screen are handled before those two
    // are dropped.
    _fx.tearDown();
    settleEventLoop();
    _demo.reset();
    SyncStreamManager::setInstance(nullptr);
}

void TestTaskViewScreen::useDemo()
{
    // The answers from init() are cleared so that the demo's own are the ones in use. Call this
    // before open(), or the first page still comes from the script.
    _fx.server->clearScripts();
    _demo = std::make_unique<DemoBackend>(*_fx.server);
}

void TestTaskViewScreen::scriptPage(const char *rows, qint64 current, qint64 last, qint64 total)
{
    // The rows are parsed once and used twice, as the data and for the default total: projectPage
    // gives 5 and "[]" gives 0. The text has to be a JSON array.
    const Json::Value list = parsed(rows);
    _fx.server->script(
        "POST", fetchPath,
        ScriptedAnswer::json(200, Json::Object{{"data", list},
                                               {"current_page", current},
                                               {"last_page", last},
                                               {"total", total < 0 ? qint64(list.as_array().size()) : total}}));
}

void TestTaskViewScreen::servePagesByRequest()
{
    // Clearing also removes the filter, sync and employee answers, so they are scripted again
    // before the page route is added.
    _fx.server->clearScripts();
    scriptCommonRoutes();
    _fx.server->route("POST", fetchPath, [](const RecordedRequest &request) {
        const qint64 page = requestedPage(request);
        Json::Array rows;
        // The ids carry the page number: page 2 has 21, 22 and 23. The three rows don't add up to
        // the total of 25, which is fine because the footer shows the server's figures and doesn't
        // count rows.
        for (qint64 i = 1; i <= 3; ++i)
            rows.push_back(Json::Object{{"id", page * 10 + i}, {"title", "Row"}, {"task_type", 10}});
        return ScriptedAnswer::json(
            200, Json::Object{{"data", rows}, {"current_page", page}, {"last_page", 3}, {"total", 25}});
    });
}

bool TestTaskViewScreen::settled(TaskRecordScreen *screen)
{
    // Waits up to five seconds and returns false on timeout, so callers wrap it in QVERIFY.
    // Waiting here keeps the details screen's own reads from arriving later, in the middle of a
    // count or of the teardown.
    return QTest::qWaitFor(
        [screen] { return !screen->findChild<GenericDataFetcher *>()->loading() && !screen->users().empty(); }, 5000);
}

qsizetype TestTaskViewScreen::taskPageReads() const
{
    // A details screen posts to the same path for its notes, so the path alone can't tell the
    // reads apart. Only bodies whose model is "Task" are counted.
    qsizetype reads = 0;
    for (const RecordedRequest &request : requests(fetchPath)) {
        const std::optional<Json::Value> body = request.json();
        reads += body && body->is_object() && Json::text(body->get_object(), "model") == u"Task" ? 1 : 0;
    }
    return reads;
}

TaskViewScreen *TestTaskViewScreen::open(int width, int windowWidth)
{
    // Window and navigator are sized separately because the screen uses both widths: with a window
    // of 2000 and content of 1000 the navigator fills only half of the window.
    _fx.window->resize(std::max(width, windowWidth), 800);
    _fx.navigator->resize(width, 800);
    // The clock is pinned to now, so ages in days and the date shown for a task without updated_at
    // are the same on every run.
    auto *screen = new TaskViewScreen(nullptr, [] { return now; });
    _fx.navigator->open(screen);
    if (!QTest::qWaitForWindowExposed(_fx.window.get()))
        return nullptr;
    // Loading also ends when the read fails, so a non-null result means that the page was
    // answered, not that it succeeded. Null means the window was never exposed or the answer took
    // more than five seconds.
    return QTest::qWaitFor([&] { return !screen->dataFetcher().loading(); }, 5000) ? screen : nullptr;
}

void TestTaskViewScreen::firstFrameShowsThePlaceholder()
{
    // The screen is opened by hand because open() waits for the page, and the state under test is
    // over by then. No event loop runs before the first checks, so the answer can't have been
    // handled yet.
    auto *screen = new TaskViewScreen(nullptr, [] { return now; });
    _fx.navigator->open(screen);
    ListFrame *list = screen->list();
    QVERIFY(screen->dataFetcher().loading());
    QVERIFY(list->showsLoadingPanel());
    auto *shimmer = list->findChild<ShimmerCard *>();
    QVERIFY(shimmer);
    QCOMPARE(shimmer->count(), 1);
    QCOMPARE(shimmer->cardRects().front().height(), TaskListParts::shimmerHeight);
    QVERIFY(!list->showsTable());
    QVERIFY(!list->showsEmptyPanel());
    // Before any answer the page, the last page and the total stand at 1, 1 and 0. The range in
    // this text is the page and the last page, not row numbers.
    QCOMPARE(list->footer()->text(), QStringLiteral("Showing 1-1 of 0"));
    QCOMPARE(list->footerRow()->pageLabel()->text(), QStringLiteral("1 / 1"));
    QVERIFY(!list->previousButton()->isEnabled());
    QVERIFY(!list->nextButton()->isEnabled());
    // This is the first point where events are processed and the scripted answer can arrive.
    QTRY_VERIFY(!screen->dataFetcher().loading());
    QVERIFY(!list->showsLoadingPanel());
}

// The first two rows with equal widths pin the limit: 1000 still shows cards and 1001 shows the
// table. The last row separates the two widths. Content of 1000 keeps the cards, while the window
// of 2000 doubles their columns from two to four.
void TestTaskViewScreen::tableOrCardsByWidth_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("content");
    QTest::addColumn<bool>("table");
    QTest::addColumn<int>("cardColumns");
    QTest::newRow("1000 wide: two columns of cards") << 1000 << 1000 << false << 2;
    QTest::newRow("content 1001: the table") << 1001 << 1001 << true << 0;
    QTest::newRow("300 wide: one column") << 300 << 300 << false << 1;
    QTest::newRow("window 2000, content 1000: four") << 2000 << 1000 << false << 4;
}

void TestTaskViewScreen::tableOrCardsByWidth()
{
    QFETCH(int, window);
    QFETCH(int, content);
    TaskViewScreen *screen = open(content, window);
    QVERIFY(screen);
    // The list gets its width through the layouts, possibly after open() has returned, so the
    // check is retried before the table and the columns are looked at.
    QTRY_COMPARE(screen->list()->width(), content);
    QTEST(screen->list()->showsTable(), "table");
    QTEST(screen->list()->shownCardColumns(), "cardColumns");
}

// On page 2 of 5 both buttons work; on page 5 of 5 there is no next one, and on page 1 of 1
// neither works.
void TestTaskViewScreen::footerFollowsThePage_data()
{
    QTest::addColumn<qint64>("current");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("footer");
    QTest::addColumn<QString>("pageOfLast");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");
    QTest::newRow("page 2 of 5") << qint64(2) << qint64(5) << qint64(97) << "Showing 2-5 of 97"
                                 << "2 / 5" << true << true;
    QTest::newRow("last page") << qint64(5) << qint64(5) << qint64(97) << "Showing 5-5 of 97"
                               << "5 / 5" << true << false;
    QTest::newRow("page 1 of 1") << qint64(1) << qint64(1) << qint64(5) << "Showing 1-1 of 5"
                                 << "1 / 1" << false << false;
}

void TestTaskViewScreen::footerFollowsThePage()
{
    QFETCH(qint64, current);
    QFETCH(qint64, last);
    QFETCH(qint64, total);
    // The same five rows are served each time and only the figures around them change, so the
    // footer and buttons must come from the answer's current_page, last_page and total.
    scriptPage(projectPage, current, last, total);
    TaskViewScreen *screen = open();
    QVERIFY(screen);
    ListFrame *list = screen->list();
    QVERIFY(list->footer()->isVisible());
    QTEST(list->footer()->text(), "footer");
    QTEST(list->footerRow()->pageLabel()->text(), "pageOfLast");
    QTEST(list->previousButton()->isEnabled(), "previous");
    QTEST(list->nextButton()->isEnabled(), "next");
    QVERIFY(list->footerRow()->refreshButton()->isEnabled());
}

void TestTaskViewScreen::tableCells_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QStringList>("cells");
    // From midnight on the 15th to noon on the 16th is 36 hours, which counts as 1 whole day. The
    // state and priority are put in capitals, and owners are numbered, one to a line, each
    // isolated for text direction.
    QTest::newRow("all there, 36 hours old")
        << R"({"id":1,"title":"Fix","task_type":10,"state":"in_progress","priority":"high",)"
           R"("due_date":"2026-12-20 10:00:00","updated_at":"2026-12-15T00:00:00.000000Z",)"
           R"("employees":[{"id":1,"name":"ann"},{"id":2,"name":"Bob"}]})"
        << QStringList{"1",
                       "Fix",
                       "Task",
                       "IN_PROGRESS",
                       "HIGH",
                       "2026-12-20 10:00:00",
                       BidiText::isolated(QStringLiteral("1. ann")) + u'\n' +
                           BidiText::isolated(QStringLiteral("2. Bob"))};
    QTest::newRow("a project by number") << R"({"id":2,"title":"Move","task_type":100})"
                                         << QStringList{"0", "Move", "Project", "N/A", "N/A", "N/A", "N/A"};
    // Only the number 100 makes a project; the string "100" falls back to a task.
    QTest::newRow("100 as text is a task")
        << R"({"id":3,"title":"T","task_type":"100"})" << QStringList{"0", "T", "Task", "N/A", "N/A", "N/A", "N/A"};
    QTest::newRow("nothing but the id") << R"({"id":4})" << QStringList{"0", "N/A", "Task", "N/A", "N/A", "N/A", "N/A"};
    QTest::newRow("a nameless owner")
        << R"({"id":5,"title":"T","employees":[{"id":9}]})"
        << QStringList{"0", "T", "Task", "N/A", "N/A", "N/A", BidiText::isolated(QStringLiteral("1. Unknown"))};
    QTest::newRow("no owners in the list")
        << R"({"id":6,"title":"T","employees":[]})" << QStringList{"0", "T", "Task", "N/A", "N/A", "N/A", "N/A"};
    // A date that can't be read counts as 0 days, just like a missing one.
    QTest::newRow("updated_at that is no date") << R"({"id":7,"title":"T","updated_at":"yesterday"})"
                                                << QStringList{"0", "T", "Task", "N/A", "N/A", "N/A", "N/A"};
    // From 06:00 on the 9th to noon on the 16th is 7 days and 6 hours, and the part day is
    // dropped.
    QTest::newRow("a week and a bit")
        << R"({"id":8,"title":"T","updated_at":"2026-12-09T06:00:00Z","state":"open","priority":"low"})"
        << QStringList{"7", "T", "Task", "OPEN", "LOW", "N/A", "N/A"};
}

void TestTaskViewScreen::tableCells()
{
    QFETCH(QString, record);
    QFETCH(QStringList, cells);
    // The joined string is a temporary that lives until the end of this statement. That is long
    // enough, because scriptPage() parses the text before it returns.
    scriptPage(qPrintable(QLatin1Char('[') + record + QLatin1Char(']')));
    TaskViewScreen *screen = open();
    QVERIFY(screen);
    GenericTableWidget *table = screen->list()->table();
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->columnTitles(), (QStringList{"Days", "Title", "Type", "State", "Priority", "Due Date", "Owners"}));
    QStringList shown;
    for (const QVariant &cell : table->shownRow(0))
        shown.append(cell.toString());
    QCOMPARE(shown, cells);
}

// Cards word the same record differently from the table: only the first letter of the state and
// priority is raised, only the first owner is listed, and the update is shown as a date and time
// instead of a number of days.
void TestTaskViewScreen::cardTexts_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QStringList>("texts"); // band, title, state, priority, due date, last updated, owners
    QTest::newRow("all there") << R"({"id":1,"title":"Fix","task_type":10,"state":"in_progress","priority":"high",)"
                                  R"("due_date":"2026-12-20 10:00:00","updated_at":"2026-12-15T00:00:00.000000Z",)"
                                  R"("employees":[{"id":1,"name":"ann"},{"id":2,"name":"Bob"}]})"
                               << QStringList{"Task",
                                              "Fix",
                                              "In_progress",
                                              "High",
                                              "2026-12-20 10:00:00",
                                              "2026-12-15 12:00 AM",
                                              BidiText::isolated(QStringLiteral("1. ann"))};
    // The time stays as written with its own offset: 14:30+02:00 is shown as 02:30 PM, not as the
    // 12:30 PM it would be in UTC. Without a state the pill is empty, while a missing priority
    // reads "N/A".
    QTest::newRow("a project") << R"({"id":2,"title":"Move","task_type":100,"updated_at":"2026-12-15T14:30:00+02:00"})"
                               << QStringList{"Project", "Move", "", "N/A", "N/A", "2026-12-15 02:30 PM", "N/A"};
    // Empty strings behave like missing fields here. With no updated_at the card shows the pinned
    // now, noon on the 16th.
    QTest::newRow("100 as text") << R"({"id":3,"task_type":"100","state":"","priority":""})"
                                 << QStringList{"Task", "", "", "N/A", "N/A", "2026-12-16 12:00 PM", "N/A"};
    // A first owner without a name leaves just the number on the card, where the table writes
    // "Unknown". The named second owner doesn't take its place.
    QTest::newRow("a nameless owner first")
        << R"({"id":4,"employees":[{"id":9},{"id":8,"name":"Bo"}]})"
        << QStringList{"Task", "", "", "N/A", "N/A", "2026-12-16 12:00 PM", BidiText::isolated(QStringLiteral("1. "))};
    // Text that is no date is shown unchanged, unlike in the table, where it ends up as 0 days.
    QTest::newRow("updated_at that is no date")
        << R"({"id":5,"updated_at":"yesterday"})" << QStringList{"Task", "", "", "N/A", "N/A", "yesterday", "N/A"};
}

void TestTaskViewScreen::cardTexts()
{
    QFETCH(QString, record);
    QFETCH(QStringList, texts);
    // The card is built directly, without a screen or a page read, so these cases check its texts
    // alone.
    TaskListParts::TaskCard card(parsed(record).as_object(), 0, now, {});
    card.resize(340, TaskListParts::cardHeight);
    QCOMPARE(card.findChild<QLabel *>(QStringLiteral("band"))->text(), texts.at(0));
    QCOMPARE(card.findChild<ElidedLabel *>(QStringLiteral("title"))->fullText(), texts.at(1));
    QCOMPARE(pillText(&card, "statePill"), texts.at(2));
    QCOMPARE(pillText(&card, "priorityPill"), texts.at(3));
    QCOMPARE(attribute(&card, "dueDate"), texts.at(4));
    QCOMPARE(attribute(&card, "lastUpdated"), texts.at(5));
    QCOMPARE(attribute(&card, "owners"), texts.at(6));
}

void TestTaskViewScreen::cardsAlternateAndOpenTheirTask()
{
    // 700 is below the table's limit, so the page is laid out as cards.
    TaskViewScreen *screen = open(700);
    QVERIFY(screen);
    QVERIFY(!screen->list()->showsTable());
    // findChildren() also returns hidden cards, so those not visible within the list are left out.
    const auto shownCards = [screen] {
        QList<TaskListParts::TaskCard *> cards;
        for (auto *card : screen->list()->cards()->findChildren<TaskListParts::TaskCard *>()) {
            if (card->isVisibleTo(screen->list()))
                cards.append(card);
        }
        return cards;
    };
    QTRY_COMPARE(shownCards().size(), 5);
    const QList<TaskListParts::TaskCard *> cards = shownCards();
    QCOMPARE(cards.front()->height(), TaskListParts::cardHeight);
    // The style depends on whether the position is odd or even: the first and third cards match
    // and the second differs.
    QVERIFY(cards.at(0)->styleSheet() != cards.at(1)->styleSheet());
    QCOMPARE(cards.at(0)->styleSheet(), cards.at(2)->styleSheet());

    click(cards.at(1));
    auto *details = qobject_cast<TaskDetailsScreen *>(_fx.navigator->top());
    QVERIFY(details);
    QCOMPARE(Json::integer(details->task(), "id"), 6);
    // The details screen's own reads must be over before the count is taken, or one of them could
    // still be running when the screen closes.
    QVERIFY(settled(details));
    const qsizetype pages = taskPageReads();
    _fx.navigator->close(details);
    // Nothing is read again when it closes.
    settleEventLoop();
    QCOMPARE(taskPageReads(), pages);

    // This reuses a card pointer taken before the details screen was opened, which works because
    // closing that screen did not rebuild the list.
    click(cards.at(0));
    auto *project = qobject_cast<TaskProjectDetailsScreen *>(_fx.navigator->top());
    QVERIFY(project);
    // Task 7 is left out because its parent_id is the string "5", not the number. Task 9 is in,
    // since its text task_type has no bearing on its parent.
    QCOMPARE(ids(project->subTasks()), QStringLiteral("6,8,9"));
    QVERIFY(settled(project));
}

void TestTaskViewScreen::emptyPageShowsTheEmptyPanel()
{
    // No rows also means a total of 0, which the footer shows below.
    scriptPage("[]");
    TaskViewScreen *screen = open();
    QVERIFY(screen);
    QVERIFY(screen->list()->showsEmptyPanel());
    auto *panel = screen->list()->findChild<MessageNoDataScreen *>();
    QVERIFY(panel);
    QCOMPARE(panel->sentence(), QStringLiteral("You have no tasks yet."));
    QCOMPARE(panel->createButton()->text(), QStringLiteral("NEW TASKS"));
    QVERIFY(!panel->picture().isNull());
    QVERIFY(screen->filterBar()->editorButton()->isVisible());
    QCOMPARE(screen->list()->footer()->text(), QStringLiteral("Showing 1-1 of 0"));

    // Its form reloads nothing when it closes.
    click(panel->createButton());
    auto *form = qobject_cast<CreateTaskScreen *>(_fx.navigator->top());
    QVERIFY(form);
    const qsizetype pages = taskPageReads();
    _fx.navigator->close(form);
    settleEventLoop();
    QCOMPARE(taskPageReads(), pages);
}

void TestTaskViewScreen::failedPageLeavesOnlyTheBusyDialog()
{
    // This takes the place of the page scripted in init(), and open() still returns the screen
    // because a failed read ends the loading too.
    _fx.server->script("POST", fetchPath, ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    TaskViewScreen *screen = open();
    QVERIFY(screen);
    QVERIFY(screen->dataFetcher().error());
    QVERIFY(screen->showsBusy());
    const QStringList texts = visibleTexts(screen);
    QVERIFY(texts.contains(QStringLiteral("Sorry, The server is busy")));
    QVERIFY(texts.contains(QStringLiteral("Please try again later few minutes.")));
    QVERIFY(texts.contains(QStringLiteral("Back to Dashboard")));
    QVERIFY(!screen->appBar()->isVisible());
    QVERIFY(!screen->filterBar()->isVisible());
    QVERIFY(!screen->list()->footer()->isVisible());

    // A page that loads brings the list back.
    scriptPage(projectPage);
    // The checks below are not retried, so they depend on run() returning only once the refresh
    // has finished.
    run(screen->dataFetcher().refreshData());
    QVERIFY(!screen->showsBusy());
    QVERIFY(screen->list()->showsTable());
}

void TestTaskViewScreen::projectOpensWithItsSubTasksOfThePage()
{
    TaskViewScreen *screen = open();
    QVERIFY(screen);
    GenericTableWidget *table = screen->list()->table();
    // Row 0 is project 5, whose task_type is the number 100, so the tap leads to the project
    // screen and not to the task details.
    tapTable(table, table->cellRect(0, 1).center());
    auto *project = qobject_cast<TaskProjectDetailsScreen *>(_fx.navigator->top());
    QVERIFY(project);
    QCOMPARE(Json::integer(project->project(), "id"), 5);
    QCOMPARE(ids(project->subTasks()), QStringLiteral("6,8,9"));
    // The second owner has only an id, so the number stands alone here, as on a card.
    QCOMPARE(project->ownerNames(),
             BidiText::isolated(QStringLiteral("1. ann")) + u'\n' + BidiText::isolated(QStringLiteral("2. ")));
    QVERIFY(settled(project));

    // Nothing is read again when it closes.
    const qsizetype filterReads = requests(getFilterPath).size();
    _fx.navigator->close(project);
    settleEventLoop();
    QCOMPARE(requests(getFilterPath).size(), filterReads);
}

void TestTaskViewScreen::textTypeOpensTheTaskDetails()
{
    TaskViewScreen *screen = open();
    QVERIFY(screen);
    GenericTableWidget *table = screen->list()->table();
    // Title descending puts "Not a project" second: Pack, Office move, Not a project, Label, Carry.
    tapTable(table, table->headerCellRect(1).center());
    // Row 2 counts from zero. In the order the server sent, it would be "Label" with id 7, so
    // getting id 9 below shows that a tap follows the order on screen and not the position in the
    // page.
    tapTable(table, table->headerCellRect(1).center());
    QCOMPARE(table->shownRow(2).value(1).toString(), QStringLiteral("Not a project"));
    tapTable(table, table->cellRect(2, 1).center());
    auto *details = qobject_cast<TaskDetailsScreen *>(_fx.navigator->top());
    QVERIFY(details);
    // Task 9 has the string "100" as its type, so it opens as a plain task, matching what the
    // table's Type column says.
    QCOMPARE(Json::integer(details->task(), "id"), 9);
    QVERIFY(settled(details));
}

void TestTaskViewScreen::subTaskOfAnotherPageIsNotHandedOver()
{
    // Called for its common routes; the page route it sets is replaced just below by one with two
    // pages.
    servePagesByRequest();
    // Page 2's first row belongs to the project of page 1.
    _fx.server->route("POST", fetchPath, [](const RecordedRequest &request) {
        const qint64 page = requestedPage(request);
        const char *rows = page == 1 ? R"([{"id":5,"title":"P","task_type":100},{"id":6,"parent_id":5}])"
                                     : R"([{"id":11,"parent_id":5},{"id":12}])";
        return ScriptedAnswer::json(
            200, Json::Object{{"data", parsed(rows)}, {"current_page", page}, {"last_page", 2}, {"total", 4}});
    });
    TaskViewScreen *screen = open();
    QVERIFY(screen);
    // Going to page 2 and back makes sure that both pages have been loaded. If sub-tasks were
    // gathered from everything read so far, the project would get "6,11" instead of "6".
    click(screen->list()->nextButton());
    QTRY_COMPARE(screen->dataFetcher().currentPage(), 2);
    QTRY_VERIFY(!screen->dataFetcher().loading());
    QCOMPARE(ids(screen->dataFetcher().rows()), QStringLiteral("11,12"));
    click(screen->list()->previousButton());
    // Both conditions are tested together, so the wait ends only when page 1 is current and
    // nothing is still being read.
    QTRY_VERIFY(screen->dataFetcher().currentPage() == 1 && !screen->dataFetcher().loading());

    GenericTableWidget *table = screen->list()->table();
    tapTable(table, table->cellRect(0, 1).center());
    auto *project = qobject_cast<TaskProjectDetailsScreen *>(_fx.navigator->top());
    QVERIFY(project);
    QCOMPARE(ids(project->subTasks()), QStringLiteral("6"));
    QVERIFY(settled(project));
}

void TestTaskViewScreen::chipsOfTheSavedFilters()
{
    // The four filters differ in what decides a chip's look: one marked active, one named "all",
    // one with a count and one with a count of zero.
    _fx.server->script("POST", getFilterPath, ScriptedAnswer::jsonText(200, R"({"data":[
        {"id":1,"name":"Everything","active":1},
        {"id":4,"name":"all","active":0},
        {"id":5,"name":"Mine","active":0,"count":3},
        {"id":6,"name":"None yet","active":0,"count":0}]})"));
    TaskViewScreen *screen = open();
    QVERIFY(screen);
    QTRY_COMPARE(screen->filterBar()->chips().size(), 4);
    const QList<SavedFilterChip *> chips = screen->filterBar()->chips();
    // The first chip can't be deleted from the bar, so it has no close button, while every later
    // one does.
    QVERIFY(!chips.at(0)->closeButton());
    for (SavedFilterChip *chip : chips.mid(1))
        QVERIFY(chip->closeButton());
    // Without an active filter on the server, the one named "all" is in force.
    QVERIFY(!chips.at(0)->isActive());
    QVERIFY(chips.at(1)->isActive());
    QVERIFY(chips.at(2)->countBadge());
    QCOMPARE(chips.at(2)->countBadge()->text(), QStringLiteral("3"));
    // A count of zero gives no badge at all, not one that reads "0".
    QVERIFY(!chips.at(3)->countBadge());
}

void TestTaskViewScreen::tappingAChipAppliesItsFilter()
{
    // The demo has to replace the scripts before the screen opens, because the chips and the first
    // page are already expected from it.
    useDemo();
    TaskViewScreen *screen = open();
    QVERIFY(screen);
    QTRY_COMPARE(screen->filterBar()->chips().size(), 2);
    const QList<SavedFilterChip *> chips = screen->filterBar()->chips();
    QCOMPARE(chips.at(1)->name(), QStringLiteral("Open tasks"));
    QCOMPARE(chips.at(1)->countBadge()->text(), QStringLiteral("6"));
    // The demo's twelve tasks, ten a page.
    QCOMPARE(screen->list()->footer()->text(), QStringLiteral("Showing 1-2 of 12"));
    QCOMPARE(screen->list()->table()->rowCount(), 10);
    // From here on the record holds only what the tap causes.
    _fx.server->clearRequests();

    click(chips.at(1));
    // Loading is also false before the new read begins, so the request is awaited first; otherwise
    // the next check could pass too early.
    QTRY_VERIFY(!requests(fetchPath).isEmpty());
    QTRY_VERIFY(!screen->dataFetcher().loading());
    QCOMPARE(requests(setActivePath).size(), 1);
    QCOMPARE(requests(setActivePath).front().query.queryItemValue(QStringLiteral("filter_id")), QStringLiteral("5"));
    // The body is compared byte for byte, so the order of its keys counts as well. The page is 1,
    // because a newly applied filter starts from the beginning.
    QCOMPARE(requests(fetchPath).front().body,
             QByteArray(R"({"model":"Task","page":1,"filters":[{"value":["open"],"attribute":"state"}]})"));
    // The chips are fetched anew instead of using the earlier list, since applying a filter may
    // rebuild the bar.
    QTRY_VERIFY(screen->filterBar()->chips().size() == 2 && screen->filterBar()->chips().at(1)->isActive());
    // The six rows match the count on the chip's badge.
    QCOMPARE(screen->dataFetcher().rows().size(), std::size_t(6));
    for (const Json::Value &row : screen->dataFetcher().rows())
        QCOMPARE(Json::text(row.as_object(), "state"), QStringLiteral("open"));
}

void TestTaskViewScreen::deleteQuestion_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("sent");
    // The first column is the object name of the dialog's button, which the test uses to find it.
    QTest::newRow("cancel sends nothing") << "cancel" << false;
    QTest::newRow("delete sends deleteFilter") << "confirm" << true;
}

void TestTaskViewScreen::deleteQuestion()
{
    QFETCH(QString, button);
    QFETCH(bool, sent);
    _fx.server->script("POST", getFilterPath, ScriptedAnswer::jsonText(200, R"({"data":[
        {"id":1,"name":"All","active":1},{"id":5,"name":"Mine","active":0}]})"));
    _fx.server->script("POST", deletePath, ScriptedAnswer::jsonText(200, R"({"status":true})"));
    TaskViewScreen *screen = open();
    QVERIFY(screen);
    QTRY_COMPARE(screen->filterBar()->chips().size(), 2);
    _fx.server->clearRequests();

    click(screen->filterBar()->chips().at(1)->closeButton());
    // The question is opened through the navigator, so it is the top entry there and not a
    // separate window.
    QWidget *dialog = _fx.navigator->top();
    QCOMPARE(dialog->objectName(), QStringLiteral("confirmationDialog"));
    const QStringList texts = visibleTexts(dialog);
    QVERIFY(texts.contains(QStringLiteral("Delete Filter")));
    QVERIFY(texts.contains(QStringLiteral("Are you sure you want to delete \"Mine\" filter?")));
    click(dialog->findChild<QPushButton *>(button));
    // Either answer closes the dialog at once and leaves the list on top.
    QCOMPARE(_fx.navigator->top(), screen);
    if (!sent) {
        // There is no event to wait for when nothing should happen, so the loop is drained before
        // checking that no request went out.
        settleEventLoop();
        QVERIFY(requests(deletePath).isEmpty());
        QCOMPARE(screen->filterBar()->chips().size(), 2);
        return;
    }
    QTRY_COMPARE(requests(deletePath).size(), 1);
    // The filter is named in the query string, and the whole list is compared, so an extra item or
    // another order would fail.
    QCOMPARE(requests(deletePath).front().query.queryItems(),
             (QList<QPair<QString, QString>>{{"model", "Filter"}, {"id", "5"}}));
    // The scripted getFilter answer still holds both filters, so the chip goes because the screen
    // drops it, not because the server's list got shorter.
    QTRY_COMPARE(screen->filterBar()->chips().size(), 1);
}

void TestTaskViewScreen::closingTheEditorStartsAgainOnPageOne()
{
    servePagesByRequest();
    TaskViewScreen *screen = open();
    QVERIFY(screen);
    run(screen->dataFetcher().goToPage(2));
    QCOMPARE(screen->list()->footer()->text(), QStringLiteral("Showing 2-3 of 25"));

    click(screen->filterBar()->editorButton());
    auto *editor = qobject_cast<TaskCreateFilterScreen *>(_fx.navigator->top());
    QVERIFY(editor);
    // Cleared between opening and closing the editor, so the counts below cover the closing alone.
    _fx.server->clearRequests();
    _fx.navigator->close(editor);
    // Page 1 comes from its cached copy.
    QTRY_VERIFY(screen->dataFetcher().currentPage() == 1 && !screen->dataFetcher().loading());
    QTRY_COMPARE(requests(getFilterPath).size(), 1);
    QCOMPARE(requests(activePath).size(), 1);
    QCOMPARE(screen->list()->footer()->text(), QStringLiteral("Showing 1-3 of 25"));
}

void TestTaskViewScreen::refreshComesBackToPageOne()
{
    servePagesByRequest();
    TaskViewScreen *screen = open();
    QVERIFY(screen);
    run(screen->dataFetcher().goToPage(2));
    QCOMPARE(screen->dataFetcher().currentPage(), 2);
    _fx.server->clearRequests();

    click(screen->list()->footerRow()->refreshButton());
    // The refresh reads the filters again as well. Waiting for that request first keeps the
    // loading check from passing before the refresh has begun.
    QTRY_VERIFY(!requests(getFilterPath).isEmpty());
    QTRY_VERIFY(!screen->dataFetcher().loading());
    // Page 1 had been read when the screen opened, yet a refresh asks the server for it again,
    // whereas closing the filter editor is content with the cached copy.
    QCOMPARE(requestedPage(requests(fetchPath).front()), 1);
    QCOMPARE(screen->dataFetcher().currentPage(), 1);
    QCOMPARE(screen->list()->footerRow()->pageLabel()->text(), QStringLiteral("1 / 3"));
}

void TestTaskViewScreen::closingTheCreateFormReloadsThePageShown()
{
    servePagesByRequest();
    TaskViewScreen *screen = open();
    QVERIFY(screen);
    run(screen->dataFetcher().goToPage(2));
    auto *add = screen->appBar()->findChild<QToolButton *>(QStringLiteral("add"));
    QVERIFY(add);
    click(add);
    auto *form = qobject_cast<CreateTaskScreen *>(_fx.navigator->top());
    QVERIFY(form);
    _fx.server->clearRequests();
    _fx.navigator->close(form);
    QTRY_VERIFY(!requests(fetchPath).isEmpty());
    QTRY_VERIFY(!screen->dataFetcher().loading());
    // The reload asks for page 2, the one on screen, and the saved filters are left alone: a new
    // task keeps the user's place, while closing the filter editor starts again from page 1.
    QCOMPARE(requestedPage(requests(fetchPath).front()), 2);
    QVERIFY(requests(getFilterPath).isEmpty());
    QCOMPARE(screen->dataFetcher().currentPage(), 2);
}

// Supplies main() with an application object and runs the private slots. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTaskViewScreen)

#include "test_task_view_screen.moc"
