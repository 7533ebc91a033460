/*
 * Drives ListPageModel against a scripted server that serves three pages of two tickets. Every
 * test builds its model with make(), runs the loader's initialize() and waits in settle() before
 * it looks at rows, properties or signals. The fixture, the logger and the stream manager are
 * shared instances that init() sets up before a model exists and cleanup() takes down after the
 * model is gone. Later changes come from paging, a local search or signals emitted on the stream
 * manager.
 */
#include "Api/sync_stream_manager.h"
#include "shared/local/app_logger.h"
#include "shared/utilities/list_page_model.h"
#include "support/api_fixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

// Pages of two tickets each, three pages in all.
ScriptedAnswer ticketPage(const RecordedRequest &request)
{
    // A request without a JSON body or a page counts as page 1. The ids carry the page number:
    // page 3 yields 31 and 32, so a single id tells which page the model shows.
    const qint64 page = Json::integer(request.json().value_or(Json::Object()).as_object(), "page", 1);
    Json::Array rows{Json::Object{{"id", page * 10 + 1}}, Json::Object{{"id", page * 10 + 2}}};
    return ScriptedAnswer::json(
        200, Json::Object{{"data", std::move(rows)}, {"current_page", page}, {"last_page", 3}, {"total", 6}});
}

} // namespace

class TestListPageModel : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void followsTheLoadersRowsAndFigures();
    void pagesOnlyWithinTheList();
    void redrawWithoutNewRowsKeepsTheViews();
    void unloadablePageShowsAsError();

private:
    ListPageModel *make();
    void settle(ListPageModel *model);

    ApiFixture _api;
    // Parent of the models from make(), which are never deleted by hand; resetting it deletes
    // them.
    std::unique_ptr<QObject> _screen;
};

void TestListPageModel::init()
{
    QVERIFY(_api.setUp());
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    _api.server->script("POST", QStringLiteral("/api/getFilter"), ScriptedAnswer::jsonText(200, R"({"data":[]})"));
    _api.server->script("POST", QStringLiteral("/api/getActiveFilterV2"),
                        ScriptedAnswer::jsonText(200, R"({"data":null})"));
    _api.server->script("POST", QStringLiteral("/api/checkUpdatesSince"),
                        ScriptedAnswer::jsonText(200, R"({"has_changes":false})"));
    // Routed to a function instead of a fixed answer because the rows depend on the page asked
    // for.
    _api.server->route("POST", QStringLiteral("/api/fetchData"), ticketPage);
    _screen = std::make_unique<QObject>();
}

void TestListPageModel::cleanup()
{
    // The model has to go first, while the stream manager whose signals it follows still exists.
    _screen.reset();
    SyncStreamManager::setInstance(nullptr);
    _api.tearDown();
    AppLogger::setInstance(nullptr);
}

ListPageModel *TestListPageModel::make()
{
    auto *model = new ListPageModel(_screen.get(), QStringLiteral("Ticket"));
    // The tester watches the model's signals and indexes throughout the test and reports any
    // inconsistency as a failure. As a child of the model it is deleted with it.
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
    return model;
}

void TestListPageModel::settle(ListPageModel *model)
{
    // Keeps the event loop turning until loading ends, for five seconds at most. Loading also ends
    // when a fetch fails, so a caller that cares must check error() itself.
    QVERIFY(QTest::qWaitFor([model] { return !model->loading(); }, 5000));
}

void TestListPageModel::followsTheLoadersRowsAndFigures()
{
    ListPageModel *model = make();
    // A new model counts as loading before anything was requested, so a view can tell "not yet"
    // from "no rows".
    QVERIFY(model->loading());
    QCOMPARE(model->rowCount(), 0);
    QSignalSpy changed(model, &ListPageModel::stateChanged);

    run(model->loader().initialize());
    settle(model);
    QVERIFY(!changed.isEmpty());
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(Json::integer(model->record(1), "id"), 12);
    QCOMPARE(Json::integer(model->index(0).data(ListPageModel::RecordRole).value<Json::Object>(), "id"), 11);
    // Rows carry no display text; a view gets the whole record through RecordRole.
    QVERIFY(!model->index(0).data(Qt::DisplayRole).isValid());
    QCOMPARE(model->property("page").toLongLong(), 1);
    QCOMPARE(model->property("lastPage").toLongLong(), 3);
    QCOMPARE(model->property("total").toLongLong(), 6);
    QCOMPARE(model->property("loading").toBool(), false);
    QCOMPARE(model->property("error").toBool(), false);

    // A local search narrows the shown rows.
    model->loader().updateSearchResults(Json::Array{Json::Object{{"id", 12}}});
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(Json::integer(model->record(0), "id"), 12);
    // A row past the end gives an empty record, so a caller need not check the range first.
    QVERIFY(model->record(5).empty());
}

void TestListPageModel::pagesOnlyWithinTheList()
{
    ListPageModel *model = make();
    run(model->loader().initialize());
    settle(model);
    QVERIFY(!model->canGoBack());
    // Going back from the first page has to be harmless: the call completes and the page stays 1.
    run(model->previousPage());
    QCOMPARE(model->page(), 1);

    run(model->nextPage());
    run(model->nextPage());
    QCOMPARE(model->page(), 3);
    QCOMPARE(Json::integer(model->record(0), "id"), 31);
    QVERIFY(!model->canGoForward());
    // The page number alone would also stay 3 if the last page were fetched again. An unchanged
    // request count shows that nothing was sent.
    const qsizetype fetches = _api.server->requestsTo(QStringLiteral("/api/fetchData")).size();
    run(model->nextPage());
    QCOMPARE(model->page(), 3);
    QCOMPARE(_api.server->requestsTo(QStringLiteral("/api/fetchData")).size(), fetches);

    run(model->previousPage());
    QCOMPARE(model->page(), 2);
    QCOMPARE(Json::integer(model->record(0), "id"), 21);
}

void TestListPageModel::redrawWithoutNewRowsKeepsTheViews()
{
    ListPageModel *model = make();
    run(model->loader().initialize());
    settle(model);
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(model, &ListPageModel::stateChanged);

    emit SyncStreamManager::instance().syncingStatus(true);
    // A sync status changes the model's state but not its rows. A reset here would make attached
    // views drop their selection for nothing.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(resets.size(), 0);

    // The item key joins the model's type and the record id with a dash. Ticket 11 is on the first
    // page, so one of the two rows goes, and this time the views do need a reset.
    emit SyncStreamManager::instance().deletedItems({QStringLiteral("Ticket-11")});
    QCOMPARE(resets.size(), 1);
    QCOMPARE(model->rowCount(), 1);
}

void TestListPageModel::unloadablePageShowsAsError()
{
    // Set before the model loads, so the fetch meets the failure instead of the page answer that
    // init() routed.
    _api.server->script("POST", QStringLiteral("/api/fetchData"),
                        ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset));
    ListPageModel *model = make();
    run(model->loader().initialize());
    settle(model);
    // The error flag is what sets this apart from a list that is truly empty, since both have no
    // rows.
    QVERIFY(model->error());
    QCOMPARE(model->rowCount(), 0);
}

QTEST_GUILESS_MAIN(TestListPageModel)
#include "test_list_page_model.moc"
