// The common list frame: table or cards by width, the footer and paging.
#include "Api/sync_stream_manager.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "shared/components/list_frame.h"
#include "shared/components/shimmer_card.h"
#include "shared/local/app_logger.h"
#include "shared/utilities/list_page_model.h"
#include "support/api_fixture.h"

#include <QGridLayout>

using namespace std::chrono_literals;

namespace {

// Pages of tickets: three pages of two unless a test asks for others; no
// row at all gives one empty page.
struct Pages {
    // Rows on each page, and below it the number of the last page: {2, 5} stands for five pages of
    // two tickets, ten in total.
    int rows = 2;
    int last = 3;
};

// Answers with the page number found in the request body, or page 1 when it has none. An id holds
// its page and row, so the second row of page 1 is 1 * 10 + 1 + 1 = 12. Subjects depend on the row
// alone, so each page starts with "Printer jam", and rows past the fourth are called "Other".
ScriptedAnswer ticketPage(const RecordedRequest &request, bool empty, Pages pages = {})
{
    const qint64 page = Json::integer(request.json().value_or(Json::Object()).as_object(), "page", 1);
    Json::Array rows;
    if (!empty) {
        const QStringList subjects = {"Printer jam", "VPN down", "New laptop", "Password reset"};
        for (int row = 0; row < pages.rows; ++row)
            rows.push_back(Json::Object{{"id", page * 10 + row + 1},
                                        {"subject", Json::fromQString(subjects.value(row, QStringLiteral("Other")))}});
    }
    // The total is rows times pages, 2 * 3 = 6 by default. An empty answer still reports one page,
    // with a total of 0.
    return ScriptedAnswer::json(200, Json::Object{{"data", std::move(rows)},
                                                  {"current_page", page},
                                                  {"last_page", empty ? 1 : pages.last},
                                                  {"total", empty ? 0 : pages.rows * pages.last}});
}

} // namespace

class TestListFrame : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void tableAboveAThousandPixels_data();
    void tableAboveAThousandPixels();
    void cardColumns_data();
    void cardColumns();
    void footerText();
    void showsTheModelsPageAndPages();
    void tableRowTapHandsItsRecord();
    void emptyListShowsTheEmptyPanel();

    void footerAlwaysStaysOverAnEmptyPage();
    void footerAlwaysLeavesWithAnError();
    void searchWithoutMatch_data();
    void searchWithoutMatch();
    void pageOfLastStandsBetweenTheButtons();
    void footerWorksOnItsOwn();
    void cardsGetTheirIndexHeightAndGaps();
    void cardsKeptAcrossASearch_data();
    void cardsKeptAcrossASearch();
    void cardColumnsFromTheWindow_data();
    void cardColumnsFromTheWindow();
    void loadingShowsThePlaceholderAlone();
    void refreshButtonRunsItsActionOncePerPress();

private:
    using Tune = std::function<void(ListFrameLayout &)>;
    // A frame over the ticket pages, shown and loaded (unless told not to wait).
    ListFrame *make(int width, bool empty = false, const Tune &tune = {}, bool wait = true);
    ListPageModel *newModel();
    // False when the page has not loaded within five seconds. It looks at the loading flag alone,
    // so the load has to be started first.
    bool waitForLoad();

    ApiFixture _api;
    std::unique_ptr<QWidget> _window;
    // The model made last. A second make() in the same test replaces it, and waitForLoad() then
    // watches the new one.
    ListPageModel *_model = nullptr;
    // Ids of the tapped records, in the order of the taps.
    QList<qint64> _tapped;
    // Read when a request arrives, not when the route is set up, so a test sets it before the load
    // that should use it.
    Pages _pages;
    // How long the page route of make() holds back its answer; a test raises it to look at the
    // frame while it loads.
    std::chrono::milliseconds _delay{0};
};

void TestListFrame::init()
{
    QVERIFY(_api.setUp());
    // The log folder lies in the fixture's home, so this has to follow setUp().
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    // These fixed answers carry no filters and report no changes, which leaves the ticket pages as
    // the data that the tests vary.
    _api.server->script("POST", QStringLiteral("/api/getFilter"), ScriptedAnswer::jsonText(200, R"({"data":[]})"));
    _api.server->script("POST", QStringLiteral("/api/getActiveFilterV2"),
                        ScriptedAnswer::jsonText(200, R"({"data":null})"));
    _api.server->script("POST", QStringLiteral("/api/checkUpdatesSince"),
                        ScriptedAnswer::jsonText(200, R"({"has_changes":false})"));
    _window = std::make_unique<QWidget>();
    // Qt Test runs all test functions on one object, so values left by the previous test are
    // cleared here.
    _tapped.clear();
    _pages = {};
    _delay = 0ms;
}

void TestListFrame::cleanup()
{
    // The window goes first, while the stream manager, the server and the logger that its children
    // may use still exist. The logger goes last.
    _window.reset();
    SyncStreamManager::setInstance(nullptr);
    _api.tearDown();
    AppLogger::setInstance(nullptr);
}

ListPageModel *TestListFrame::newModel()
{
    return new ListPageModel(_window.get(), QStringLiteral("Ticket"));
}

bool TestListFrame::waitForLoad()
{
    return QTest::qWaitFor([this] { return !_model->loading(); }, 5000);
}

// Sets the page route, builds a layout with plain defaults, lets the test adjust it, then shows
// the frame and starts the load. With wait set to false it returns while the page may still be
// loading.
ListFrame *TestListFrame::make(int width, bool empty, const Tune &tune, bool wait)
{
    // Captures the empty flag by value but reaches the pages and the delay through the test
    // object, so later changes to those two affect later requests.
    _api.server->route("POST", QStringLiteral("/api/fetchData"), [this, empty](const RecordedRequest &request) {
        return ticketPage(request, empty, _pages).after(_delay);
    });
    _model = newModel();
    ListFrameLayout layout;
    layout.columns = {QStringLiteral("Id"), QStringLiteral("Subject")};
    layout.cells = [](const Json::Object &record) {
        return QVariantList{Json::integer(record, "id"), Json::text(record, "subject")};
    };
    layout.card = [](const Json::Object &record) { return new QLabel(Json::text(record, "subject")); };
    layout.onTap = [this](const Json::Object &record) { _tapped.append(Json::integer(record, "id")); };
    layout.emptyPanel = [] {
        return new MessageNoDataScreen(QStringLiteral("missing.svg"), {}, QStringLiteral("Tickets"), false);
    };
    // Runs after the defaults and before the frame is built, so a test can replace any of them.
    if (tune)
        tune(layout);
    auto *frame = new ListFrame(_model, layout, _window.get());
    // The window gets the same width as the frame because the card columns can be counted from
    // either. No layout ties them together, so they can be resized apart later.
    _window->resize(width, 700);
    frame->resize(width, 700);
    _window->show();
    frame->show();
    _model->loader().initialize();
    // QVERIFY returns without a value and cannot stand in a function that returns a pointer, so a
    // failed load gives a warning and the caller's own checks fail.
    if (wait && !waitForLoad())
        qWarning("the page did not load");
    return frame;
}

void TestListFrame::tableAboveAThousandPixels_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("table");
    // The table needs more than 1000 pixels; exactly 1000 still shows cards.
    QTest::newRow("1001") << 1001 << true;
    QTest::newRow("1000") << 1000 << false;
    QTest::newRow("700") << 700 << false;
}

void TestListFrame::tableAboveAThousandPixels()
{
    QFETCH(int, width);
    QFETCH(bool, table);
    QCOMPARE(ListFrame::tableFits(width), table);
    ListFrame *frame = make(width);
    QCOMPARE(frame->showsTable(), table);
    QCOMPARE(frame->cards()->isVisible(), !table);
    // The table holds its rows even while the cards are shown, so this is checked for both forms.
    QCOMPARE(frame->table()->rowCount(), 2);
    // Resizing across the line switches the form.
    frame->resize(table ? 1000 : 1001, 700);
    QCOMPARE(frame->showsTable(), !table);
}

void TestListFrame::cardColumns_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("maxColumns");
    QTest::addColumn<int>("columns");
    // The rows here fit one column for each full 350 pixels: 700 gives 2, and 1000 gives 2 with
    // 300 left over.
    QTest::newRow("700") << 700 << 4 << 2;
    // Not even one full column fits, and the count is raised to 1.
    QTest::newRow("300, never below 1") << 300 << 4 << 1;
    QTest::newRow("2000, held at 4") << 2000 << 4 << 4;
    // A limit of 0 means no limit, so all five columns stay; the row above holds the same width at
    // 4.
    QTest::newRow("2000 without a limit") << 2000 << 0 << 5;
    QTest::newRow("1000") << 1000 << 4 << 2;
}

void TestListFrame::cardColumns()
{
    QFETCH(int, width);
    QFETCH(int, maxColumns);
    QTEST(ListFrame::cardColumns(width, maxColumns), "columns");
}

void TestListFrame::footerText()
{
    // The first two numbers are the page and the last page, not a range of rows.
    QCOMPARE(ListFrame::footerText(2, 5, 48), QStringLiteral("Showing 2-5 of 48"));
    // The suffix is appended as it stands, so it brings its own leading space.
    QCOMPARE(ListFrame::footerText(1, 1, 0, QStringLiteral(" results")), QStringLiteral("Showing 1-1 of 0 results"));
}

void TestListFrame::showsTheModelsPageAndPages()
{
    ListFrame *frame = make(700);
    QCOMPARE(frame->shownCardColumns(), 2);
    auto *grid = qobject_cast<QGridLayout *>(frame->cards()->widget()->layout());
    QCOMPARE(grid->count(), 2);
    // Page 1 of 3, with 3 * 2 = 6 tickets in all.
    QCOMPARE(frame->footer()->text(), QStringLiteral("Showing 1-3 of 6"));
    QVERIFY(!frame->previousButton()->isEnabled());
    QVERIFY(frame->nextButton()->isEnabled());

    QTest::mouseClick(frame->nextButton(), Qt::LeftButton);
    // The next page comes from the server, so the text changes some time after the click.
    QTRY_COMPARE(frame->footer()->text(), QStringLiteral("Showing 2-3 of 6"));
    QVERIFY(frame->previousButton()->isEnabled());
    // The grid fetched before the page change is used again, so the frame has to keep the same
    // layout and replace only the cards in it. The subject is the same on each page.
    QCOMPARE(qobject_cast<QLabel *>(grid->itemAtPosition(0, 0)->widget())->text(), QStringLiteral("Printer jam"));

    frame->resize(300, 700);
    QCOMPARE(frame->shownCardColumns(), 1);
}

void TestListFrame::tableRowTapHandsItsRecord()
{
    ListFrame *frame = make(1280);
    GenericTableWidget *table = frame->table();
    // Row and column count from zero, so this is the second ticket of page 1, whose id is 12.
    const QPoint at = table->cellRect(1, 1).center();
    QWidget *target = table->childAt(at);
    QVERIFY(target);
    // The click goes to the child that lies at that point, as a real one would, so the position is
    // converted to that child's coordinates.
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(table, at));
    QCOMPARE(_tapped, QList<qint64>{12});
}

void TestListFrame::emptyListShowsTheEmptyPanel()
{
    ListFrame *frame = make(1280, true);
    QVERIFY(frame->showsEmptyPanel());
    QVERIFY(!frame->showsTable());
    QVERIFY(!frame->footer()->isVisible());
}

void TestListFrame::footerAlwaysStaysOverAnEmptyPage()
{
    ListFrame *frame = make(1280, true, [](ListFrameLayout &layout) {
        layout.footerAlways = true;
        layout.footerPageOfLast = true;
    });
    QVERIFY(frame->showsEmptyPanel());
    QVERIFY(!frame->showsTable());
    QVERIFY(frame->footer()->isVisible());
    // Even the empty answer has a page number and a last page of 1, which the footer shows with
    // the total of 0.
    QCOMPARE(frame->footer()->text(), QStringLiteral("Showing 1-1 of 0"));
    QCOMPARE(frame->footerRow()->pageLabel()->text(), QStringLiteral("1 / 1"));
    QVERIFY(!frame->previousButton()->isEnabled());
    QVERIFY(!frame->nextButton()->isEnabled());
}

void TestListFrame::footerAlwaysLeavesWithAnError()
{
    // Built by hand instead of through make(), which would install the working page route and
    // start the load before the footer could be checked.
    _api.server->script("POST", QStringLiteral("/api/fetchData"), ScriptedAnswer::jsonText(500, R"({"message":"x"})"));
    _model = newModel();
    ListFrameLayout layout;
    layout.footerAlways = true;
    auto *frame = new ListFrame(_model, layout, _window.get());
    _window->show();
    // Before the load there is neither a page nor an error, and the footer is already there.
    QVERIFY(frame->footer()->isVisible());
    _model->loader().initialize();
    QTRY_VERIFY(_model->error());
    QVERIFY(!frame->footer()->isVisible());
}

void TestListFrame::searchWithoutMatch_data()
{
    QTest::addColumn<bool>("fromLoader");
    QTest::addColumn<bool>("panel");
    // The loader still holds the page's rows during a search, so judged by them the list is not
    // empty and no panel appears.
    QTest::newRow("panel from the loader's rows") << true << false;
    QTest::newRow("panel from the shown rows") << false << true;
}

void TestListFrame::searchWithoutMatch()
{
    QFETCH(bool, fromLoader);
    QFETCH(bool, panel);
    ListFrame *frame = make(1280, false, [fromLoader](ListFrameLayout &layout) {
        layout.footerAlways = true;
        layout.emptyFromLoader = fromLoader;
    });
    QVERIFY(frame->showsTable());
    // An empty search result empties the model's shown rows but leaves the loader's own rows,
    // which the end of the test uses to restore the page.
    _model->loader().updateSearchResults({});
    QCOMPARE(_model->rowCount(), 0);
    QCOMPARE(frame->showsEmptyPanel(), panel);
    QVERIFY(!frame->showsTable());
    QVERIFY(!frame->cards()->isVisible());
    QVERIFY(frame->footer()->isVisible());
    // The footer keeps counting the loaded pages, not the matches of the search.
    QCOMPARE(frame->footer()->text(), QStringLiteral("Showing 1-3 of 6"));

    // Closing the search shows the page again.
    _model->loader().updateSearchResults(_model->loader().rows());
    QVERIFY(frame->showsTable());
    QVERIFY(!frame->showsEmptyPanel());
}

void TestListFrame::pageOfLastStandsBetweenTheButtons()
{
    // Set before make(), because the first request already reads it.
    _pages = {2, 5};
    // Without footerPageOfLast the row has no page label at all, so the accessor gives null.
    QVERIFY(!make(1280)->footerRow()->pageLabel());

    ListFrame *frame = make(1280, false, [](ListFrameLayout &layout) { layout.footerPageOfLast = true; });
    QLabel *page = frame->footerRow()->pageLabel();
    QCOMPARE(page->text(), QStringLiteral("1 / 5"));
    QTest::mouseClick(frame->nextButton(), Qt::LeftButton);
    QTRY_COMPARE(page->text(), QStringLiteral("2 / 5"));
    QCOMPARE(frame->footer()->text(), QStringLiteral("Showing 2-5 of 10"));
    // All three share one parent, so their edges can be compared directly; this and the next line
    // prove the order previous, label, next.
    QVERIFY(frame->previousButton()->geometry().right() < page->geometry().left());
    QVERIFY(page->geometry().right() < frame->nextButton()->geometry().left());
}

void TestListFrame::footerWorksOnItsOwn()
{
    _pages = {2, 5};
    _api.server->route("POST", QStringLiteral("/api/fetchData"),
                       [this](const RecordedRequest &request) { return ticketPage(request, false, _pages); });
    _model = newModel();
    // The three values are the text after the total, the page label switched on and no refresh
    // action. Without an action no refresh button is made.
    auto *footer = new ListFooter(_model, {QStringLiteral(" results"), true, {}}, _window.get());
    _window->show();
    _model->loader().initialize();
    QVERIFY(waitForLoad());
    QCOMPARE(footer->label()->text(), QStringLiteral("Showing 1-5 of 10 results"));
    QVERIFY(!footer->refreshButton());
    QVERIFY(!footer->previousButton()->isEnabled());
    QTest::mouseClick(footer->nextButton(), Qt::LeftButton);
    QTRY_COMPARE(footer->pageLabel()->text(), QStringLiteral("2 / 5"));
    QVERIFY(footer->previousButton()->isEnabled());
    QTest::mouseClick(footer->previousButton(), Qt::LeftButton);
    QTRY_COMPARE(footer->label()->text(), QStringLiteral("Showing 1-5 of 10 results"));
}

void TestListFrame::cardsGetTheirIndexHeightAndGaps()
{
    // Three tickets in two columns put the third card alone into the second row, which gives a
    // neighbour to the right and one below to measure against.
    _pages = {3, 1};
    QList<int> indexes;
    ListFrame *frame = make(800, false, [&indexes](ListFrameLayout &layout) {
        layout.cardAt = [&indexes](const Json::Object &record, int index) {
            indexes.append(index);
            return new QLabel(Json::text(record, "subject"));
        };
        layout.cardHeight = 120;
        layout.cardGap = 8;
    });
    // One entry for each card, in row order, shows that no card was built twice during the load.
    QCOMPARE(indexes, (QList<int>{0, 1, 2}));
    QCOMPARE(frame->shownCardColumns(), 2);
    auto *grid = qobject_cast<QGridLayout *>(frame->cards()->widget()->layout());
    // Before the layout has run the cards have no final places, so the measurements wait until the
    // second row lies below the first.
    QTRY_VERIFY(grid->itemAtPosition(1, 0)->widget()->y() > grid->itemAtPosition(0, 0)->widget()->y());
    const QRect first = grid->itemAtPosition(0, 0)->widget()->geometry();
    const QRect beside = grid->itemAtPosition(0, 1)->widget()->geometry();
    const QRect below = grid->itemAtPosition(1, 0)->widget()->geometry();
    QCOMPARE(first.height(), 120);
    QCOMPARE(below.height(), 120);
    // QRect::bottom() is the last pixel inside the rectangle, hence the extra 1: a card from 0 to
    // 119 and the next at 128 give 128 - 119 - 1 = 8.
    QCOMPARE(below.top() - first.bottom() - 1, 8);
    QCOMPARE(beside.left() - first.right() - 1, 8);
    QCOMPARE(qobject_cast<QLabel *>(grid->itemAtPosition(1, 0)->widget())->text(), QStringLiteral("New laptop"));
}

void TestListFrame::cardsKeptAcrossASearch_data()
{
    QTest::addColumn<bool>("keep");
    QTest::newRow("moveCard set") << true;
    QTest::newRow("no moveCard") << false;
}

// With moveCard a search keeps the cards of the records it shows again and
// tells them their new index; rebuild() and changed records build anew.
void TestListFrame::cardsKeptAcrossASearch()
{
    QFETCH(bool, keep);
    _pages = {4, 1};
    int built = 0;
    QList<std::pair<QString, int>> moved;
    ListFrame *frame = make(800, false, [&](ListFrameLayout &layout) {
        // Counts the cards built, which tells a kept card from a new one with the same text.
        layout.cardAt = [&built](const Json::Object &record, int) {
            ++built;
            return new QLabel(Json::text(record, "subject"));
        };
        if (keep)
            layout.moveCard = [&moved](QWidget *card, int index) {
                moved.append({qobject_cast<QLabel *>(card)->text(), index});
            };
    });
    // Reads the cards in the order in which the grid holds them, for comparing by address before
    // and after the search.
    const auto shownCards = [frame] {
        QList<QLabel *> cards;
        auto *grid = qobject_cast<QGridLayout *>(frame->cards()->widget()->layout());
        for (int i = 0; i < grid->count(); ++i)
            cards.append(qobject_cast<QLabel *>(grid->itemAt(i)->widget()));
        return cards;
    };
    QCOMPARE(built, 4);
    const QList<QLabel *> before = shownCards();
    // A QPointer turns null when its object is deleted, so it can be checked safely after the
    // frame has dropped the card.
    const QPointer<QLabel> dropped = before[0];

    // A search showing the second and fourth rows, then a row whose subject changed.
    Json::Array rows = _model->loader().rows();
    // A copy with the same id and another subject: the id alone must not be enough to keep the old
    // card.
    Json::Object changed = rows[2].as_object();
    changed["subject"] = "Toner low";
    _model->loader().updateSearchResults(Json::Array{rows[1], rows[3], changed});
    const QList<QLabel *> after = shownCards();
    QCOMPARE(after.size(), 3);
    QCOMPARE(after[2]->text(), QStringLiteral("Toner low"));
    if (keep) {
        // Four cards at first plus one for the changed record; the other two are used again.
        QCOMPARE(built, 5);
        QCOMPARE(after[0], before[1]);
        QCOMPARE(after[1], before[3]);
        // The second ticket moves from index 1 to 0 and the fourth from 3 to 1. The changed
        // record's card is new, so it is not reported as moved.
        QCOMPARE(moved, (QList<std::pair<QString, int>>{{QStringLiteral("VPN down"), 0},
                                                        {QStringLiteral("Password reset"), 1}}));
    } else {
        // Without moveCard all three shown records get new cards: 4 + 3 = 7.
        QCOMPARE(built, 7);
        QVERIFY(!before.contains(after[0]));
    }
    // The cards no longer shown go.
    QVERIFY(dropped->isHidden());
    // The card is hidden at once but deleted later from the event loop, so its end has to be
    // waited for.
    QTRY_VERIFY(!dropped);

    // A change that is not in the rows builds every card again.
    moved.clear();
    frame->rebuild();
    // The search is still active, so three cards are built again: 5 + 3 = 8, or 7 + 3 = 10.
    QCOMPARE(built, keep ? 8 : 10);
    QVERIFY(moved.isEmpty());
    QVERIFY(!after.contains(shownCards()[0]));
}

void TestListFrame::cardColumnsFromTheWindow_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("columns");
    // One pixel short of two full columns of 350, so it falls back to one.
    QTest::newRow("699") << 699 << 1;
    QTest::newRow("700") << 700 << 2;
    QTest::newRow("2000") << 2000 << 4;
}

void TestListFrame::cardColumnsFromTheWindow()
{
    QFETCH(int, window);
    QFETCH(int, columns);
    ListFrame *frame = make(1000, false, [](ListFrameLayout &layout) { layout.cardColumnsFromWindow = true; });
    // Only the window changes; the frame stays 1000 pixels wide, so a new column count can come
    // from the window alone.
    _window->resize(window, 700);
    // The frame's own width still picks cards over the table.
    QVERIFY(!frame->showsTable());
    QTRY_COMPARE(frame->shownCardColumns(), columns);
    auto *grid = qobject_cast<QGridLayout *>(frame->cards()->widget()->layout());
    // The page has two tickets, so the second place in the first row is filled as soon as there
    // are two columns.
    QCOMPARE(grid->itemAtPosition(0, 1) != nullptr, columns > 1);
    frame->resize(1001, 700);
    QVERIFY(frame->showsTable());
    frame->resize(1000, 700);
    // The window's width still counts after a spell as a table: 1050 is three full columns of 350,
    // while the frame's own 1000 would give two.
    _window->resize(1050, 700);
    QTRY_COMPARE(frame->shownCardColumns(), 3);
}

void TestListFrame::loadingShowsThePlaceholderAlone()
{
    // Holds the answer back long enough to check the frame while it loads; make() is told below
    // not to wait.
    _delay = 300ms;
    ShimmerCard *shimmer = nullptr;
    ListFrame *frame = make(
        1280, true,
        [&shimmer](ListFrameLayout &layout) {
            // Hands the panel out to the test as the frame asks for it. The frame has done so by
            // the time make() returns, or the pointer would still be null below.
            layout.loadingPanel = [&shimmer] { return shimmer = new ShimmerCard(1, 110); };
        },
        false);
    QVERIFY(_model->loading());
    QVERIFY(frame->showsLoadingPanel());
    QVERIFY(shimmer->isAnimating());
    QVERIFY(!frame->showsTable());
    QVERIFY(!frame->cards()->isVisible());
    QVERIFY(!frame->showsEmptyPanel());

    QVERIFY(waitForLoad());
    QVERIFY(!frame->showsLoadingPanel());
    // The panel is looked at after the load, so the frame has to keep it alive and stop it instead
    // of deleting it.
    QVERIFY(!shimmer->isAnimating());
    QVERIFY(frame->showsEmptyPanel());
}

void TestListFrame::refreshButtonRunsItsActionOncePerPress()
{
    // With no refresh action in the layout there is no button, and the accessor gives null.
    QVERIFY(!make(1280)->footerRow()->refreshButton());

    _delay = 300ms;
    int refreshes = 0;
    ListFrame *frame = make(
        1280, false, [&refreshes](ListFrameLayout &layout) { layout.onRefresh = [&refreshes] { ++refreshes; }; },
        false);
    QToolButton *refresh = frame->footerRow()->refreshButton();
    QVERIFY(refresh->isVisible());
    // Nothing to pull while the page loads.
    QVERIFY(!refresh->isEnabled());
    // A disabled button ignores the click, so the counter must stay at zero.
    QTest::mouseClick(refresh, Qt::LeftButton);
    QCOMPARE(refreshes, 0);
    QVERIFY(waitForLoad());
    QVERIFY(refresh->isEnabled());
    QTest::mouseClick(refresh, Qt::LeftButton);
    QCOMPARE(refreshes, 1);
    // A second press counts again, so one press neither uses the button up nor runs the action
    // twice.
    QTest::mouseClick(refresh, Qt::LeftButton);
    QCOMPARE(refreshes, 2);
}

QTEST_MAIN(TestListFrame)
#include "test_list_frame.moc"
