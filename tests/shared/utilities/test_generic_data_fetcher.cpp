/*
 * Runs GenericDataFetcher against a scripted HTTP server and a temporary box, and checks what it
 * sends, stores, shows and redraws. A test scripts the saved and active filters, builds a loader
 * with make(), opens it with load() and then drives it by paging, filter picks, refreshes or
 * synchronisation signals. Results are read from the recorded requests, the stored entries, the
 * loader's rows and the redraw counter. Pages are served from the box when they are there, so a
 * test that needs to see a request uses a key not yet stored, empties the box first or refreshes.
 * The last test releases a loader in the middle of a request and checks that nothing reaches the
 * screen afterwards.
 */
#include "Api/filter_api.h"
#include "Api/sync_stream_manager.h"
#include "demo_backend.h"
#include "shared/local/app_logger.h"
#include "shared/utilities/generic_data_fetcher.h"
#include "support/api_fixture.h"

#include <algorithm>
#include <functional>

using namespace std::chrono_literals;

// QFETCH and addColumn need this type, and the scope below, to be registered as meta-types.
Q_DECLARE_METATYPE(ScriptedAnswer)
Q_DECLARE_METATYPE(GenericDataFetcher::Scope)

namespace {

// Gives an id the same text whether the server sent it as a number or as a string, so 5 and "5"
// compare alike.
QString textOf(const Json::Value &value)
{
    return QString::fromStdString(Json::mapText(value));
}

// "id" of each row or filter ("-" for none), joined by commas.
QString ids(const Json::Array &records)
{
    QStringList out;
    for (const Json::Value &record : records) {
        const Json::Value *id = record.is_object() ? record.get_object().if_contains("id") : nullptr;
        out.append(id ? textOf(*id) : QStringLiteral("-"));
    }
    return out.join(u',');
}

// Reads "active" with at(), which fails on a missing key. The loader must therefore have marked
// each saved filter itself, also where the server's answer had no such entry.
QString activeFlags(const Json::Array &savedFilters)
{
    QStringList out;
    for (const Json::Value &filter : savedFilters)
        out.append(textOf(filter.at("active")));
    return out.join(u',');
}

const QString fetchPath = QStringLiteral("/api/fetchData");
const QString getFilterPath = QStringLiteral("/api/getFilter");
const QString activePath = QStringLiteral("/api/getActiveFilterV2");
const QString setActivePath = QStringLiteral("/api/setActiveFilter");
const QString deletePath = QStringLiteral("/api/deleteFilter");
// Opening a loader also leads to this update check, which paths() leaves out of its list.
const QString checkPath = QStringLiteral("/api/checkUpdatesSince");

// Two saved filters of the ticket list: 5 "Open" with criteria, 9 "ALL".
const QString openAndAll =
    QStringLiteral(R"([{"id":5,"name":"Open","active":0,"filter":{"period":null,)"
                   R"("search":[{"type":"like","value":"","attribute":"subject"}],)"
                   R"("filters":[{"value":["high"],"attribute":"priority"},{"value":[],"attribute":"list_status"}],)"
                   R"("sorting":[{"attribute":"ticket_number","direction":"asc"}]}},)"
                   R"({"id":9,"name":"ALL","active":0}])");

} // namespace

// The loaders are children of _screen, so no test deletes them: destroying the screen does. Each
// test function, and each row of a data table, starts with a fresh server, box and screen.
class TestGenericDataFetcher : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void cacheKeysAndBodies_data();
    void cacheKeysAndBodies();
    void defaultFilter_data();
    void defaultFilter();
    void activeFilterAppliesOnlyNonEmptyCriteria_data();
    void activeFilterAppliesOnlyNonEmptyCriteria();
    void appliedCriteriaLoadPageOne();
    void pickingAFilterTellsTheServerFirst();
    void pickingAllOrResettingReturnsToTheUnfilteredKey_data();
    void pickingAllOrResettingReturnsToTheUnfilteredKey();
    void refusedActivationKeepsTheSelection_data();
    void refusedActivationKeepsTheSelection();
    void deletingSavedFilters_data();
    void deletingSavedFilters();
    void demoFiltersDriveTheTicketList();
    void withoutAnAllFilterEachKeyHoldsItsOwnRows();
    void savedTicketSortingOrdersTheDemoRows();

    void pagesTakeTheirFiguresFromEachAnswer();
    void overlappingLoadsTheLastRequestWins();
    void unloadablePageSetsTheErrorFlag_data();
    void unloadablePageSetsTheErrorFlag();
    void refreshReloadsFiltersUnlessParentScoped_data();
    void refreshReloadsFiltersUnlessParentScoped();
    void refreshShowsWhatTheServerHolds_data();
    void refreshShowsWhatTheServerHolds();
    // Runs over the same four kinds of key as the refresh test, so a new kind of scope added there
    // is covered here too.
    void firstReadRegistersTheKeyOnce_data() { refreshShowsWhatTheServerHolds_data(); }
    void firstReadRegistersTheKeyOnce();
    void refreshWithoutServerKeepsTheStoredRows();
    void openingAndPagingStoredPagesSendNothing();
    void errorFlagSetByTheScreen();

    void syncRunRedrawsFromTheCache();
    void dataUpdateEventsThatReRead_data();
    void dataUpdateEventsThatReRead();
    void cachedPageShapes_data();
    void cachedPageShapes();
    void deletedItemsRemoveOnlyTheirModelsRows_data();
    void deletedItemsRemoveOnlyTheirModelsRows();
    void localSearchShowsUntilTheNextLoad_data();
    void localSearchShowsUntilTheNextLoad();

    void releasedLoaderNeverTouchesItsScreen_data();
    void releasedLoaderNeverTouchesItsScreen();

private:
    GenericDataFetcher *make(const QString &model, GenericDataFetcher::Scope scope = {});
    // Initialises the loader and waits for its page.
    void load(GenericDataFetcher *loader);
    void settle(GenericDataFetcher *loader);
    // Both texts must be valid JSON, as they are parsed before they are wrapped in "data". The
    // default "null" stands for a server without an active filter.
    void scriptFilters(const QString &savedFilters, const QString &active = QStringLiteral("null"));
    QStringList paths() const;
    QString lastFetchBody() const;
    // Tells only that the key exists in the box; tests that care about the stored rows read the
    // entry itself.
    bool cached(const QString &key) { return run(HiveService::isKeyFound(key)); }

    ApiFixture _api;
    std::unique_ptr<QObject> _screen;
    // Rows that fetchData answers per model; others get two rows numbered by the page.
    QHash<QString, QString> _pageRows;
    // Delay of the fetchData answer by page number; a page without an entry is answered at once.
    QHash<qint64, std::chrono::milliseconds> _pageDelays;
    // Counts the calls of the redraw callback that make() hands to each loader, so with two
    // loaders it is their sum.
    int _redraws = 0;
};

void TestGenericDataFetcher::init()
{
    // If the fixture fails here, QTest skips the test function instead of running it without a
    // server.
    QVERIFY(_api.setUp());
    // Comes after setUp(), which creates the home whose path is used here.
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    _screen = std::make_unique<QObject>();
    _redraws = 0;
    // One test object serves all the test functions, so rows and delays left from the previous one
    // would change this one's answers.
    _pageRows.clear();
    _pageDelays.clear();

    // Reports no changes by default, so that the check made on opening a loader leaves its rows
    // alone. Tests of synchronisation script another answer.
    _api.server->script("POST", checkPath, ScriptedAnswer::jsonText(200, R"({"has_changes":false,"events":[]})"));
    // The standing answer for page loads. A script for the same path takes precedence over this
    // route, and clearScripts() brings the route back, which the error tests rely on.
    _api.server->route("POST", fetchPath, [this](const RecordedRequest &request) {
        const Json::Object body = request.json().value_or(Json::Object()).as_object();
        const QString model = Json::text(body, "model");
        // The page number makes the rows recognisable: page 2 answers ids 201 and 202, page 3
        // answers 301 and 302. The figures stay the same on each page: 3 pages, 2 rows a page, 6
        // in total.
        const qint64 page = Json::integer(body, "page", 1);
        const QString rows =
            _pageRows.value(model, QStringLiteral(R"([{"id":%1},{"id":%2}])").arg(page * 100 + 1).arg(page * 100 + 2));
        const Json::Object answer{
            {"data", parsed(rows)}, {"current_page", page}, {"last_page", 3}, {"per_page", 2}, {"total", 6}};
        return ScriptedAnswer::json(200, answer).after(_pageDelays.value(page, 0ms));
    });
}

void TestGenericDataFetcher::cleanup()
{
    // The screen takes its loaders with it while the synchronisation manager, the server and the
    // messenger they were built on still exist.
    _screen.reset();
    SyncStreamManager::setInstance(nullptr);
    _api.tearDown();
    AppLogger::setInstance(nullptr);
}

GenericDataFetcher *TestGenericDataFetcher::make(const QString &model, GenericDataFetcher::Scope scope)
{
    // The screen becomes the owner, so the returned pointer is valid until _screen is reset. The
    // callback captures this test object, which outlives each screen.
    return new GenericDataFetcher(
        _screen.get(), model, [this] { ++_redraws; }, std::move(scope), _api.messenger.get());
}

void TestGenericDataFetcher::settle(GenericDataFetcher *loader)
{
    // A failing QVERIFY leaves only this helper, not the test that called it, so a timeout is
    // recorded here and the caller's own checks still run.
    QVERIFY(QTest::qWaitFor([loader] { return !loader->loading(); }, 5000));
}

void TestGenericDataFetcher::load(GenericDataFetcher *loader)
{
    run(loader->initialize());
    // A page load may still be under way when the initialising task has ended, so rows are read
    // only after loading() has dropped.
    settle(loader);
}

// Scripts the two requests that an unscoped loader makes for its filters: the list of saved ones
// and the active one. They have to be in place before load().
void TestGenericDataFetcher::scriptFilters(const QString &savedFilters, const QString &active)
{
    _api.server->script("POST", getFilterPath, ScriptedAnswer::json(200, Json::Object{{"data", parsed(savedFilters)}}));
    _api.server->script("POST", activePath, ScriptedAnswer::json(200, Json::Object{{"data", parsed(active)}}));
}

// Lists the requests in the order in which the server received them. Update checks are left out,
// since they belong to the synchronisation and would disturb the exact lists that the tests
// compare.
QStringList TestGenericDataFetcher::paths() const
{
    QStringList out;
    for (const RecordedRequest &request : _api.server->requests()) {
        if (request.path != checkPath)
            out.append(request.path);
    }
    return out;
}

// Returns the raw body rather than parsed JSON, so comparisons also pin the order of its entries.
// Without a page load the result is an empty string.
QString TestGenericDataFetcher::lastFetchBody() const
{
    const QList<RecordedRequest> fetches = _api.server->requestsTo(fetchPath);
    return fetches.isEmpty() ? QString() : QString::fromUtf8(fetches.last().body);
}

// Filters and pages.

void TestGenericDataFetcher::cacheKeysAndBodies_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("columns");      // JSON list; empty: none
    QTest::addColumn<QString>("deliveryType"); // null: none
    QTest::addColumn<QString>("fieldId");
    QTest::addColumn<QString>("valueFieldId");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("readsSavedFilters");

    // A null string, which the test turns into an absent option. It differs from the empty string
    // used in the row with the empty delivery type.
    const QString none;
    // An unscoped key is the model, F with the filter id, then P with the page. Without a filter
    // in force the id is 0, hence TicketF0P1.
    QTest::newRow("ticket list without saved filters") << "Ticket" << none << none << none << none << 1 << "TicketF0P1"
                                                       << R"({"model":"Ticket","page":1})" << true;
    QTest::newRow("ticket list, page 2") << "Ticket" << none << none << none << none << 2 << "TicketF0P2"
                                         << R"({"model":"Ticket","page":2})" << true;
    // A parent scope replaces the filter part of the key by ModelId, the field and its value. The
    // parent goes to the server as an ordinary filter with a one-element list, and saved filters
    // are not read at all.
    QTest::newRow("notes of task 57")
        << "TaskNote" << none << none << "Task_id"
        << "57" << 1 << "TaskNoteModelIdTask_id57P1"
        << R"({"model":"TaskNote","page":1,"filters":[{"value":["57"],"attribute":"Task_id"}]})" << false;
    QTest::newRow("portal tickets of user 12")
        << "CustomerTicket" << none << none << "Creator_id"
        << "12" << 1 << "CustomerTicketModelIdCreator_id12P1"
        << R"({"model":"CustomerTicket","page":1,"filters":[{"value":["12"],"attribute":"Creator_id"}]})" << false;
    // The delivery type is appended to the key after the page, behind a D, and is sent as an entry
    // of its own.
    QTest::newRow("express deliveries") << "Delivery" << none << "Express" << none << none << 1
                                        << "DeliveryF0P1DExpress"
                                        << R"({"model":"Delivery","page":1,"delivery_type":"Express"})" << true;
    // An empty type is still a type for the key, which ends in a bare D, but it is not sent. So
    // DeliveryF0P1D and DeliveryF0P1 are different entries with the same request body.
    QTest::newRow("empty delivery type") << "Delivery" << none << "" << none << none << 1 << "DeliveryF0P1D"
                                         << R"({"model":"Delivery","page":1})" << true;
    // The key strings together the names and values of each map. The body folds each pair into one
    // entry, {"Created_by":"12"}, and sends the number 12 as text. Both maps begin with
    // column_name, so their order in the key is the given one.
    QTest::newRow("portal deliveries")
        << "Delivery"
        << R"([{"column_name":"Created_by","column_value":12},{"column_name":"Receiver_id","column_value":"34"}])"
        << none << none << none << 1
        << "Deliverycolumn_nameCreated_bycolumn_value12column_nameReceiver_idcolumn_value34P1"
        << R"({"model":"Delivery","page":1,"columns":[{"Created_by":"12"},{"Receiver_id":"34"}]})" << false;
    // The key orders the maps by their first key and each map's entries by key; the body keeps the given order.
    QTest::newRow("columns keyed in key order")
        << "Delivery"
        << R"([{"column_value":"12","column_name":"Created_by"},{"column_name":"Receiver_id","column_value":"34"}])"
        << none << none << none << 1
        << "Deliverycolumn_nameReceiver_idcolumn_value34column_nameCreated_bycolumn_value12P1"
        << R"({"model":"Delivery","page":1,"columns":[{"Created_by":"12"},{"Receiver_id":"34"}]})" << false;
    // The incomplete column still shapes the key. Nothing is left to send after it is skipped, so
    // the body has no "columns" entry rather than an empty list.
    QTest::newRow("a column without its value is not sent")
        << "Delivery"
        << R"([{"column_name":"Created_by"}])" << none << none << none << 1 << "Deliverycolumn_nameCreated_byP1"
        << R"({"model":"Delivery","page":1})" << false;
}

void TestGenericDataFetcher::cacheKeysAndBodies()
{
    QFETCH(QString, model);
    QFETCH(QString, columns);
    QFETCH(QString, deliveryType);
    QFETCH(QString, fieldId);
    QFETCH(QString, valueFieldId);
    QFETCH(int, page);
    QFETCH(QString, key);
    QFETCH(QString, body);
    QFETCH(bool, readsSavedFilters);
    // No saved filters and no active one, so the unscoped rows run with filter id 0.
    scriptFilters(QStringLiteral("[]"));

    GenericDataFetcher::Scope scope;
    if (!columns.isEmpty()) {
        scope.columns.emplace();
        // Held in a variable because get_array() refers into it; a temporary would be gone before
        // the loop body runs.
        const Json::Value columnList = parsed(columns);
        for (const Json::Value &column : columnList.get_array())
            scope.columns->append(column.get_object());
    }
    // Tests for null and not for empty, which keeps an empty delivery type apart from none.
    const auto given = [](const QString &text) { return text.isNull() ? std::nullopt : std::optional<QString>(text); };
    scope.deliveryType = given(deliveryType);
    scope.fieldId = given(fieldId);
    scope.valueFieldId = given(valueFieldId);
    GenericDataFetcher *loader = make(model, scope);
    load(loader);
    // The loader opens on page 1, so another page needs a second load. lastFetchBody() then shows
    // the request for that page.
    if (page != 1) {
        run(loader->goToPage(page));
        QCOMPARE(loader->currentPage(), page);
    }

    QVERIFY2(cached(key), qPrintable(key));
    QCOMPARE(lastFetchBody(), body);
    // Compares emptiness with the negated flag: a scoped loader must send neither filter request,
    // and an unscoped one must send both.
    QCOMPARE(_api.server->requestsTo(getFilterPath).isEmpty(), !readsSavedFilters);
    QCOMPARE(_api.server->requestsTo(activePath).isEmpty(), !readsSavedFilters);
    QCOMPARE(_api.server->requestsTo(fetchPath).first().header("Authorization"), QByteArray("Bearer tok"));
}

void TestGenericDataFetcher::defaultFilter_data()
{
    QTest::addColumn<QString>("savedFilters");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("flags");

    // Filter 9 is the second of the two, so its flag is the second: "0,1". Filter 5 has criteria
    // but is not the default, so they do not reach the body.
    QTest::newRow("the one named ALL, in any case") << openAndAll << "9"
                                                    << "0,1";
    // The rows are unfiltered, so they are kept under the key of no filter.
    QTest::newRow("none named all: none in force, unmarked")
        << QStringLiteral(
               R"([{"id":5,"name":"Open","filter":{"filters":[{"value":["high"],"attribute":"priority"}]}},{"id":6,"name":"Mine"}])")
        << "0"
        << "0,0";
    // The id stays usable as text: the key becomes TicketF7P1.
    QTest::newRow("ids as text") << QStringLiteral(R"([{"id":"7","name":"all"}])") << "7"
                                 << "1";
    QTest::newRow("no saved filters") << QStringLiteral("[]") << "0"
                                      << "";
}

void TestGenericDataFetcher::defaultFilter()
{
    QFETCH(QString, savedFilters);
    QFETCH(QString, selected);
    QFETCH(QString, flags);
    // An empty object counts as no active filter, which makes the loader choose the default
    // itself.
    scriptFilters(savedFilters, QStringLiteral("{}"));

    GenericDataFetcher *loader = make(QStringLiteral("Ticket"));
    load(loader);
    QCOMPARE(loader->selectedFilterId(), std::optional<QString>(selected));
    QCOMPARE(activeFlags(loader->savedFilters()), flags);
    // The key carries the default filter's id, for example TicketF9P1, although the request has no
    // criteria.
    QVERIFY(cached(QStringLiteral("TicketF%1P1").arg(selected)));
    QCOMPARE(lastFetchBody(), QStringLiteral(R"({"model":"Ticket","page":1})"));
    QCOMPARE(ids(loader->rows()), QStringLiteral("101,102"));
    QVERIFY(!loader->error());
}

void TestGenericDataFetcher::activeFilterAppliesOnlyNonEmptyCriteria_data()
{
    QTest::addColumn<QString>("active");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("body");

    // The expected request where no criteria survive.
    const QString plainBody = QStringLiteral(R"({"model":"Ticket","page":1})");
    // Entries without content are dropped one by one: the empty value list, the blank search, the
    // sorting without an attribute and the one without a direction. One sorting remains, and lists
    // that end up empty are not sent.
    QTest::newRow("criteria text with empty entries and a sorting")
        << QStringLiteral(R"({"id":5,"name":"Open","filter":"{\"filters\":[{\"value\":[],\"attribute\":\"priority\"}],)"
                          R"(\"search\":[{\"type\":\"like\",\"value\":\"\",\"attribute\":\"subject\"}],)"
                          R"(\"sorting\":[{\"attribute\":\"ticket_number\",\"direction\":\"asc\"},)"
                          R"({\"attribute\":\"\",\"direction\":\"asc\"},{\"attribute\":\"id\"}]}"})")
        << "5"
        << "1,0"
        << QStringLiteral(R"({"model":"Ticket","page":1,"sorting":[{"attribute":"ticket_number","direction":"asc"}]})");
    // The active filter's id is text here and the saved one's a number, yet filter 5 is marked.
    // The body has a fixed order, filters, sorting, search, period, whatever the order in the
    // criteria; team_id has no value and is dropped.
    QTest::newRow("criteria object, sent in body order")
        << QStringLiteral(
               R"({"id":"5","filter":{"period":[{"value":"2026-12"}],"search":[{"type":"like","value":"print","attribute":"subject"}],)"
               R"("filters":[{"value":["high"],"attribute":"priority"},{"attribute":"team_id"}],)"
               R"("sorting":[{"attribute":"id","direction":"desc","value":"id"}]}})")
        << "5"
        << "1,0"
        << QStringLiteral(
               R"({"model":"Ticket","page":1,"filters":[{"value":["high"],"attribute":"priority"}],)"
               R"("sorting":[{"attribute":"id","direction":"desc","value":"id"}],)"
               R"("search":[{"type":"like","value":"print","attribute":"subject"}],"period":[{"value":"2026-12"}]})");
    // Unreadable criteria text does not unseat the filter: 5 stays selected and marked, and its
    // page is loaded without criteria.
    QTest::newRow("criteria text that is not JSON") << QStringLiteral(R"({"id":5,"filter":"{oops"})") << "5"
                                                    << "1,0" << plainBody;
    // Within text, a malformed entry is treated like unreadable text and keeps filter 5. The same
    // entry within an object leads to the default filter instead, as the last row shows.
    QTest::newRow("criteria text with an entry that is not a map")
        << QStringLiteral(R"({"id":5,"filter":"{\"filters\":[\"high\"]}"})") << "5"
        << "1,0" << plainBody;
    // Saved filter 5 has a priority criterion, but the body stays plain: on opening, criteria come
    // from the active filter's answer and not from the saved list.
    QTest::newRow("no criteria") << QStringLiteral(R"({"id":5})") << "5"
                                 << "1,0" << plainBody;
    // A criteria object that cannot be applied falls back to the default filter.
    QTest::newRow("criteria object with an entry that is not a map")
        << QStringLiteral(R"({"id":5,"filter":{"filters":["high"]}})") << "9"
        << "0,1" << plainBody;
}

void TestGenericDataFetcher::activeFilterAppliesOnlyNonEmptyCriteria()
{
    QFETCH(QString, active);
    QFETCH(QString, selected);
    QFETCH(QString, flags);
    QFETCH(QString, body);
    scriptFilters(openAndAll, active);

    GenericDataFetcher *loader = make(QStringLiteral("Ticket"));
    load(loader);
    QCOMPARE(loader->selectedFilterId(), std::optional<QString>(selected));
    QCOMPARE(activeFlags(loader->savedFilters()), flags);
    QCOMPARE(lastFetchBody(), body);
    // The page is stored under the selected filter, so a fallback to the default gives TicketF9P1
    // and not TicketF5P1.
    QVERIFY(cached(QStringLiteral("TicketF%1P1").arg(selected)));
}

void TestGenericDataFetcher::appliedCriteriaLoadPageOne()
{
    // With no saved filters, the criteria in the bodies below can come only from
    // extractAttributes().
    scriptFilters(QStringLiteral("[]"));
    GenericDataFetcher *loader = make(QStringLiteral("Ticket"));
    load(loader);
    run(loader->goToPage(3));
    // Pages are served cache-first: start from an empty box to see the queries.
    run(HiveService::deleteAllData());

    // "filters" is null on purpose: a null list counts as absent and does not make the criteria
    // invalid.
    const Json::Value criteria = parsed(R"({"search":[{"type":"like","value":"print","attribute":"subject"}],)"
                                        R"("filters":null,"sorting":[{"attribute":"id","direction":"asc"}]})");
    // The call returns the verdict at once and starts the load by itself. The page number is
    // already 1 before the answer arrives, while the body can be read only after settle().
    QVERIFY(loader->extractAttributes(criteria.get_object()).ok());
    QCOMPARE(loader->currentPage(), 1);
    settle(loader);
    QCOMPARE(lastFetchBody(),
             QStringLiteral(R"({"model":"Ticket","page":1,"sorting":[{"attribute":"id","direction":"asc"}],)"
                            R"("search":[{"type":"like","value":"print","attribute":"subject"}]})"));

    // Criteria that are not lists of maps change nothing and load nothing.
    run(loader->goToPage(2));
    // The page is 2 and the number of requests is noted, so a rejected call that moved the page or
    // loaded anything would show.
    const qsizetype fetches = _api.server->requestsTo(fetchPath).size();
    // The "filters" part is well formed here, but the text under "search" makes the whole call
    // fail.
    QVERIFY(!loader->extractAttributes(parsed(R"({"filters":[{"value":"x"}],"search":"print"})").get_object()).ok());
    QVERIFY(!loader->extractAttributes(parsed(R"({"filters":[["x"]]})").get_object()).ok());
    QCOMPARE(loader->currentPage(), 2);
    QCOMPARE(_api.server->requestsTo(fetchPath).size(), fetches);

    // Page 1 may be in the box again, and a stored page would hide the request that is compared
    // next.
    run(HiveService::deleteAllData());
    // No criteria at all is valid input and clears the earlier ones, so the body is plain again.
    QVERIFY(loader->extractAttributes(std::nullopt).ok());
    settle(loader);
    QCOMPARE(lastFetchBody(), QStringLiteral(R"({"model":"Ticket","page":1})"));
}

void TestGenericDataFetcher::pickingAFilterTellsTheServerFirst()
{
    // The empty active filter lets the loader open on ALL, so picking filter 5 is a real change.
    scriptFilters(openAndAll, QStringLiteral("{}"));
    _api.server->script("GET", setActivePath, ScriptedAnswer::jsonText(200, R"({"status":true})"));
    GenericDataFetcher *loader = make(QStringLiteral("Ticket"));
    load(loader);
    // Leaves page 1 first, so that the return to it after the pick can be observed.
    run(loader->goToPage(2));
    _api.server->clearRequests();

    // Position 0 holds filter 5, "Open".
    run(loader->handleFilterClick(loader->savedFilters().at(0).get_object()));
    settle(loader);

    // The order matters: the server learns of the choice first, then the page is loaded, then the
    // saved filters are read again. The active filter is not asked for.
    QCOMPARE(paths(), QStringList({setActivePath, fetchPath, getFilterPath}));
    const RecordedRequest activation = _api.server->requestsTo(setActivePath).first();
    QCOMPARE(activation.query.queryItemValue(QStringLiteral("filter_model")), QStringLiteral("Ticket"));
    QCOMPARE(activation.query.queryItemValue(QStringLiteral("filter_id")), QStringLiteral("5"));
    // Of the saved criteria only those with content are sent: the blank subject search, the empty
    // list_status and the null period are missing from the body.
    QCOMPARE(lastFetchBody(),
             QStringLiteral(R"({"model":"Ticket","page":1,"filters":[{"value":["high"],"attribute":"priority"}],)"
                            R"("sorting":[{"attribute":"ticket_number","direction":"asc"}]})"));
    QCOMPARE(loader->selectedFilterId(), std::optional<QString>(QStringLiteral("5")));
    QCOMPARE(loader->currentPage(), 1);
    QVERIFY(cached(QStringLiteral("TicketF5P1")));
    QVERIFY(_api.messenger->bars.isEmpty());
}

void TestGenericDataFetcher::pickingAllOrResettingReturnsToTheUnfilteredKey_data()
{
    QTest::addColumn<bool>("pickAll");
    QTest::newRow("picking ALL") << true;
    QTest::newRow("reset") << false;
}

void TestGenericDataFetcher::pickingAllOrResettingReturnsToTheUnfilteredKey()
{
    QFETCH(bool, pickAll);
    // Filter 5 is active with a criterion, so both ways of returning have something to undo.
    scriptFilters(openAndAll,
                  QStringLiteral(R"({"id":5,"filter":{"filters":[{"value":["high"],"attribute":"priority"}]}})"));
    _api.server->script("GET", setActivePath, ScriptedAnswer::jsonText(200, R"({"status":true})"));
    GenericDataFetcher *loader = make(QStringLiteral("Ticket"));
    load(loader);
    QCOMPARE(loader->selectedFilterId(), std::optional<QString>(QStringLiteral("5")));
    _api.server->clearRequests();

    // Position 1 is ALL, filter 9. The reset gets no filter and must find it in the saved list by
    // itself.
    run(pickAll ? loader->handleFilterClick(loader->savedFilters().at(1).get_object()) : loader->resetFilter());
    settle(loader);

    QCOMPARE(paths(), QStringList({setActivePath, fetchPath, getFilterPath}));
    // The server is told the real id 9, while the loader goes on with 0 and the key TicketF0P1.
    // Choosing ALL thus differs from opening on it, where the key carries the 9.
    QCOMPARE(_api.server->requestsTo(setActivePath).first().query.queryItemValue(QStringLiteral("filter_id")),
             QStringLiteral("9"));
    QCOMPARE(loader->selectedFilterId(), std::optional<QString>(QStringLiteral("0")));
    QCOMPARE(lastFetchBody(), QStringLiteral(R"({"model":"Ticket","page":1})"));
    QVERIFY(cached(QStringLiteral("TicketF0P1")));
}

void TestGenericDataFetcher::refusedActivationKeepsTheSelection_data()
{
    QTest::addColumn<bool>("reset");
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("bar");
    QTest::newRow("pick refused") << false << ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})")
                                  << "Error applying filter: the server answered with status 500";
    // Only the start of the message is compared, since the rest describes the connection error.
    QTest::newRow("pick without connection")
        << false << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset) << "Error applying filter: ";
    QTest::newRow("reset refused") << true << ScriptedAnswer::jsonText(403, R"({"message":"Forbidden"})")
                                   << "Error resetting filter: the server answered with status 403";
}

void TestGenericDataFetcher::refusedActivationKeepsTheSelection()
{
    QFETCH(bool, reset);
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, bar);
    // ALL is active at first, so a selection of 9 afterwards means that nothing moved.
    scriptFilters(openAndAll, QStringLiteral(R"({"id":9,"name":"ALL"})"));
    _api.server->script("GET", setActivePath, answer);
    GenericDataFetcher *loader = make(QStringLiteral("Ticket"));
    load(loader);
    // A text snapshot of the list, flags included, taken before the attempt that the server
    // refuses.
    const QString before = written(loader->savedFilters());
    _api.server->clearRequests();

    run(reset ? loader->resetFilter() : loader->handleFilterClick(loader->savedFilters().at(0).get_object()));

    // A lost connection may be retried once by the HTTP client.
    QStringList sent = paths();
    sent.removeDuplicates();
    // The activation is the only kind of request: after a refusal neither the page nor the saved
    // filters are loaded.
    QCOMPARE(sent, QStringList({setActivePath}));
    QCOMPARE(loader->selectedFilterId(), std::optional<QString>(QStringLiteral("9")));
    QCOMPARE(written(loader->savedFilters()), before);
    // The user is told once, even if the request itself was repeated.
    QCOMPARE(_api.messenger->bars.size(), 1);
    QVERIFY2(_api.messenger->bars.first().text.startsWith(bar), qPrintable(_api.messenger->bars.first().text));
}

void TestGenericDataFetcher::deletingSavedFilters_data()
{
    QTest::addColumn<QString>("pick");          // filter picked first; empty: the server's "All"
    QTest::addColumn<int>("position");          // of the deleted filter
    QTest::addColumn<ScriptedAnswer>("answer"); // scripted delete answer; status 0: the demo's
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<QStringList>("requests");

    // Status 0 is no HTTP status, so it can mark the rows that keep the demo's own delete answer.
    ScriptedAnswer demo;
    demo.status = 0;
    // Filter 3 at position 2 goes while filter 1 is selected. One request is enough: the remaining
    // list "1,2" is not read again from the server.
    QTest::newRow("another filter") << "" << 2 << demo << "1"
                                    << "1,2" << QStringList({deletePath});
    // Filter 2 is both picked and deleted, so the loader falls back as in a reset: it activates
    // another filter, loads the page and reads the list again, and the selection becomes 0.
    QTest::newRow("the selected filter") << "2" << 1 << demo << "0"
                                         << "1,3" << QStringList({deletePath, setActivePath, fetchPath, getFilterPath});
    // The refusal leaves the list and the selection as they were, and no request follows.
    QTest::newRow("refused") << "2" << 1 << ScriptedAnswer::jsonText(500, "{}") << "2"
                             << "1,2,3" << QStringList({deletePath});
}

void TestGenericDataFetcher::deletingSavedFilters()
{
    QFETCH(QString, pick);
    QFETCH(int, position);
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, selected);
    QFETCH(QString, remaining);
    QFETCH(QStringList, requests);
    DemoBackend demo(*_api.server);
    // Scripted after the demo backend is set up; the script then answers in place of the demo.
    if (answer.status != 0)
        _api.server->script("POST", deletePath, answer);
    GenericDataFetcher *loader = make(QStringLiteral("Ticket"));
    load(loader);
    if (!pick.isEmpty()) {
        Json::Object picked;
        // The filter is found by the text of its id, so the loop works for numbers and strings.
        // The copy in picked stays valid when the pick replaces the loader's list.
        for (const Json::Value &filter : loader->savedFilters()) {
            if (textOf(filter.at("id")) == pick)
                picked = filter.get_object();
        }
        run(loader->handleFilterClick(picked));
        settle(loader);
        QCOMPARE(loader->selectedFilterId(), std::optional<QString>(pick));
    }
    // Drops the requests of opening and picking, so that only those of the deletion are compared.
    _api.server->clearRequests();

    const Status outcome =
        run(loader->deleteFilter(loader->savedFilters().at(std::size_t(position)).get_object(), position));
    settle(loader);

    // A refusal is the outcome, for the screen to show.
    QCOMPARE(outcome.ok(), answer.status == 0);
    QCOMPARE(outcome.error().isEmpty(), answer.status == 0);
    QCOMPARE(paths(), requests);
    QCOMPARE(loader->selectedFilterId(), std::optional<QString>(selected));
    QCOMPARE(ids(loader->savedFilters()), remaining);
    // The error travels in the returned status alone; a bar as well would show it twice.
    QVERIFY(_api.messenger->bars.isEmpty());
}

void TestGenericDataFetcher::demoFiltersDriveTheTicketList()
{
    DemoBackend demo(*_api.server);
    GenericDataFetcher *loader = make(QStringLiteral("Ticket"));
    load(loader);
    // The server's active filter is its "All".
    QCOMPARE(loader->selectedFilterId(), std::optional<QString>(QStringLiteral("1")));
    QCOMPARE(activeFlags(loader->savedFilters()), QStringLiteral("1,0,0"));
    // Page 1 of 2 holds ten rows, so this is the first page and not the complete ticket list.
    QCOMPARE(ids(loader->rows()), QStringLiteral("1201,1202,1203,1204,1205,1206,1207,1208,1209,1210"));
    QCOMPARE(loader->lastPage(), 2);

    run(loader->handleFilterClick(loader->savedFilters().at(1).get_object()));
    settle(loader);
    QCOMPARE(ids(loader->rows()), QStringLiteral("1201,1206,1207,1212"));
    // The mark moves with the pick, so exactly one filter is flagged.
    QCOMPARE(activeFlags(loader->savedFilters()), QStringLiteral("0,1,0"));
    QVERIFY(cached(QStringLiteral("TicketF2P1")));

    // The criteria stored as text apply alike.
    run(loader->handleFilterClick(loader->savedFilters().at(2).get_object()));
    settle(loader);
    QCOMPARE(ids(loader->rows()), QStringLiteral("1201,1204,1207,1209,1211,1214"));
    QCOMPARE(lastFetchBody(),
             QStringLiteral(R"({"model":"Ticket","page":1,"filters":[{"value":["open"],"attribute":"list_status"}]})"));

    run(loader->resetFilter());
    settle(loader);
    // The selected id is 0 after a reset, yet the flag stands on "All" as the list is read again.
    // Selection and mark are separate pieces of state here.
    QCOMPARE(loader->selectedFilterId(), std::optional<QString>(QStringLiteral("0")));
    QCOMPARE(ids(loader->rows()), QStringLiteral("1201,1202,1203,1204,1205,1206,1207,1208,1209,1210"));
    QCOMPARE(activeFlags(loader->savedFilters()), QStringLiteral("1,0,0"));
}

void TestGenericDataFetcher::withoutAnAllFilterEachKeyHoldsItsOwnRows()
{
    // Neither filter is named "all" and the active one is empty, so no filter is in force on
    // opening.
    scriptFilters(
        QStringLiteral(
            R"([{"id":5,"name":"Open","filter":{"filters":[{"value":["high"],"attribute":"priority"}]}},{"id":6,"name":"Mine"}])"),
        QStringLiteral("{}"));
    _api.server->script("GET", setActivePath, ScriptedAnswer::jsonText(200, R"({"status":true})"));
    // The server filters: every row without criteria, only the high one with them.
    _api.server->route("POST", fetchPath, [](const RecordedRequest &request) {
        const Json::Object body = request.json().value_or(Json::Object()).as_object();
        // Makes the rows depend on the criteria, so a page kept under the wrong key would be
        // visible by its content: "1,2,3" without filters, "2" with them.
        const char *rows = body.contains("filters") ? R"([{"id":2}])" : R"([{"id":1},{"id":2},{"id":3}])";
        return ScriptedAnswer::json(
            200, Json::Object{
                     {"data", parsed(rows)}, {"current_page", 1}, {"last_page", 1}, {"per_page", 10}, {"total", 3}});
    });
    const auto storedIds = [this](const QString &key) {
        // A stored entry wraps the server's answer in "data", and the answer has its rows under
        // "data" again, hence the double step.
        return ids(_api.stored(key).at("data").at("data").as_array());
    };

    GenericDataFetcher *loader = make(QStringLiteral("Ticket"));
    load(loader);
    QCOMPARE(ids(loader->rows()), QStringLiteral("1,2,3"));
    QCOMPARE(storedIds(QStringLiteral("TicketF0P1")), QStringLiteral("1,2,3"));
    // Unfiltered rows under the first filter's key would later be shown as that filter's result.
    QVERIFY(!cached(QStringLiteral("TicketF5P1")));
    QCOMPARE(activeFlags(loader->savedFilters()), QStringLiteral("0,0"));

    // Picked, the first filter's page is asked for and kept under its own key.
    _api.server->clearRequests();
    run(loader->handleFilterClick(loader->savedFilters().at(0).get_object()));
    settle(loader);
    QCOMPARE(lastFetchBody(),
             QStringLiteral(R"({"model":"Ticket","page":1,"filters":[{"value":["high"],"attribute":"priority"}]})"));
    QCOMPARE(ids(loader->rows()), QStringLiteral("2"));
    QCOMPARE(storedIds(QStringLiteral("TicketF5P1")), QStringLiteral("2"));
    // The filtered load has left the unfiltered page untouched.
    QCOMPARE(storedIds(QStringLiteral("TicketF0P1")), QStringLiteral("1,2,3"));
}

void TestGenericDataFetcher::savedTicketSortingOrdersTheDemoRows()
{
    DemoBackend demo(*_api.server);
    // As the ticket filter editor saves it.
    const Json::Object newestFirst =
        parsed(
            R"({"name":"Newest first","filter_model":"App\\Models\\Ticket","user_id":5,"filter":{"period":null,)"
            R"("search":[{"type":"like","value":"","attribute":"subject"}],"filters":[{"value":[],"attribute":"priority"}],)"
            R"("sorting":[{"attribute":"created_at","direction":"desc"}]}})")
            .as_object();
    // Saved before the loader opens, so that the filter is part of the list it reads.
    QVERIFY(run(Filter::createFilter(QStringLiteral("tok"), newestFirst)));

    GenericDataFetcher *loader = make(QStringLiteral("Ticket"));
    load(loader);
    // The filter is looked up by name, as its place in the demo's list is not fixed here. -1 means
    // not found and stops the test before at() is called with it.
    qsizetype position = -1;
    for (qsizetype index = 0; index < qsizetype(loader->savedFilters().size()); ++index) {
        if (Json::text(loader->savedFilters().at(index).as_object(), "name") == u"Newest first")
            position = index;
    }
    QVERIFY(position >= 0);
    run(loader->handleFilterClick(loader->savedFilters().at(position).get_object()));
    settle(loader);

    QCOMPARE(
        lastFetchBody(),
        QStringLiteral(R"({"model":"Ticket","page":1,"sorting":[{"attribute":"created_at","direction":"desc"}]})"));
    // The times are compared as text, which gives the order in time only as long as they share one
    // format with the largest unit first.
    QStringList created;
    for (const Json::Value &row : loader->rows())
        created.append(Json::text(row.as_object(), "created_at"));
    // With too few rows an order would prove little; the last check also rules out equal times,
    // which would pass as sorted.
    QVERIFY(created.size() > 2);
    QStringList newestFirstOrder = created;
    std::sort(newestFirstOrder.begin(), newestFirstOrder.end(), std::greater<>());
    QCOMPARE(created, newestFirstOrder);
    QVERIFY(created.constFirst() != created.constLast());
}

void TestGenericDataFetcher::pagesTakeTheirFiguresFromEachAnswer()
{
    scriptFilters(QStringLiteral("[]"));
    GenericDataFetcher *loader = make(QStringLiteral("Ticket"));
    load(loader);
    QCOMPARE(loader->lastPage(), 3);
    QCOMPARE(loader->total(), 6);

    // Set after page 1 was loaded, so only the pages fetched from here on have the row 7.
    _pageRows.insert(QStringLiteral("Ticket"), QStringLiteral(R"([{"id":7}])"));
    for (int page : {2, 3}) {
        run(loader->goToPage(page));
        QCOMPARE(loader->currentPage(), page);
        QCOMPARE(ids(loader->visibleRows()), QStringLiteral("7"));
        QVERIFY(cached(QStringLiteral("TicketF0P%1").arg(page)));
    }
    // Going back is served from the cache.
    const qsizetype fetches = _api.server->requestsTo(fetchPath).size();
    run(loader->goToPage(2));
    QCOMPARE(_api.server->requestsTo(fetchPath).size(), fetches);
    QCOMPARE(loader->currentPage(), 2);
}

void TestGenericDataFetcher::overlappingLoadsTheLastRequestWins()
{
    scriptFilters(QStringLiteral("[]"));
    GenericDataFetcher *loader = make(QStringLiteral("Ticket"));
    load(loader);
    // Page 2 is asked for first but answers last, about 250 ms after page 3.
    _pageDelays.insert(2, 250ms);

    auto slow = loader->goToPage(2);
    auto fast = loader->goToPage(3);
    // Page 3 finishes while the answer for page 2 is still due. loading() must already be false
    // then, since the older request no longer counts.
    run(std::move(fast));
    QCOMPARE(loader->currentPage(), 3);
    QVERIFY(!loader->loading());
    const int redraws = _redraws;
    // Waits for the late answer, which must change neither page, rows nor flag and must not
    // redraw.
    run(std::move(slow));

    QCOMPARE(loader->currentPage(), 3);
    QCOMPARE(ids(loader->rows()), QStringLiteral("301,302"));
    QCOMPARE(ids(loader->visibleRows()), QStringLiteral("301,302"));
    QCOMPARE(_redraws, redraws);
    QVERIFY(!loader->loading());
}

void TestGenericDataFetcher::unloadablePageSetsTheErrorFlag_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<bool>("cachedBefore");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("rows");

    QTest::newRow("server error") << ScriptedAnswer::jsonText(500, R"({"message":"busy"})") << false << true << "";
    QTest::newRow("no connection") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset) << false << true << "";
    QTest::newRow("no answer in time") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang) << false << true << "";
    // The row itself is fine, but "2" as text for last_page makes the whole answer unusable, so no
    // rows are shown.
    QTest::newRow("paging figure that is not an integer")
        << ScriptedAnswer::jsonText(200, R"({"data":[{"id":1}],"last_page":"2"})") << false << true << "";
    QTest::newRow("rows that are not maps")
        << ScriptedAnswer::jsonText(200, R"({"data":[1,2]})") << false << true << "";
    // The stored page hides the lost connection: row 41 is shown and no error is raised.
    QTest::newRow("offline with the page cached")
        << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset) << true << false << "41";
    // No rows is a valid result and must be told apart from a failed load.
    QTest::newRow("an empty page") << ScriptedAnswer::jsonText(200, R"({"data":[],"last_page":1,"total":0})") << false
                                   << false << "";
}

void TestGenericDataFetcher::unloadablePageSetsTheErrorFlag()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(bool, cachedBefore);
    QFETCH(bool, error);
    QFETCH(QString, rows);
    scriptFilters(QStringLiteral("[]"));
    _api.server->script("POST", fetchPath, answer);
    // Written before the loader opens, in the same nested shape as a page the loader stores
    // itself.
    if (cachedBefore)
        run(HiveService::writeData(QStringLiteral("TicketF0P1"),
                                   parsed(R"({"data":{"data":[{"id":41}],"last_page":1,"total":1}})")));

    GenericDataFetcher *loader = make(QStringLiteral("Ticket"));
    load(loader);
    QCOMPARE(loader->error(), error);
    QCOMPARE(ids(loader->rows()), rows);

    // The next load that succeeds clears the flag.
    _api.server->clearScripts();
    // clearScripts() has removed the filter answers too, so they are scripted again.
    scriptFilters(QStringLiteral("[]"));
    // Without this, the row with the stored page would show 41 again instead of asking the server.
    run(HiveService::deleteAllData());
    run(loader->fetchData());
    QVERIFY(!loader->error());
    QCOMPARE(ids(loader->rows()), QStringLiteral("101,102"));
}

void TestGenericDataFetcher::refreshReloadsFiltersUnlessParentScoped_data()
{
    QTest::addColumn<bool>("parentScoped");
    QTest::addColumn<QStringList>("requests");
    // The active filter comes first because its criteria shape the page request; the saved list
    // follows after the page.
    QTest::newRow("main list") << false << QStringList({activePath, fetchPath, getFilterPath});
    QTest::newRow("notes of a task") << true << QStringList({fetchPath});
}

void TestGenericDataFetcher::refreshReloadsFiltersUnlessParentScoped()
{
    QFETCH(bool, parentScoped);
    QFETCH(QStringList, requests);
    // Filter 9 is both saved and active, so the main list keeps the same key before and after the
    // refresh.
    scriptFilters(QStringLiteral(R"([{"id":9,"name":"all"}])"), QStringLiteral(R"({"id":9,"name":"all"})"));
    GenericDataFetcher::Scope scope;
    if (parentScoped) {
        scope.fieldId = QStringLiteral("Task_id");
        scope.valueFieldId = QStringLiteral("57");
    }
    GenericDataFetcher *loader = make(parentScoped ? QStringLiteral("TaskNote") : QStringLiteral("Task"), scope);
    load(loader);
    // Opening made the same requests; only those of the refresh are to be compared.
    _api.server->clearRequests();
    const int redraws = _redraws;

    run(loader->refreshData(true));
    settle(loader);
    // The page comes from the server; the re-read after it from the cache.
    QCOMPARE(paths(), requests);
    QVERIFY(_redraws > redraws);
    QCOMPARE(ids(loader->rows()), QStringLiteral("101,102"));
}

// One row for each way of building a key, so storing and reading must agree on it for all of them.
void TestGenericDataFetcher::refreshShowsWhatTheServerHolds_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<GenericDataFetcher::Scope>("scope");
    QTest::addColumn<QString>("key");

    GenericDataFetcher::Scope notes;
    notes.fieldId = QStringLiteral("Task_id");
    notes.valueFieldId = QStringLiteral("57");
    GenericDataFetcher::Scope express;
    express.deliveryType = QStringLiteral("Express");
    GenericDataFetcher::Scope own;
    own.columns = QList<Json::Object>{parsed(R"({"column_name":"Created_by","column_value":"12"})").get_object()};
    QTest::newRow("filter-keyed") << "Ticket" << GenericDataFetcher::Scope() << "TicketF0P1";
    QTest::newRow("parent-scoped") << "TaskNote" << notes << "TaskNoteModelIdTask_id57P1";
    QTest::newRow("delivery type") << "Delivery" << express << "DeliveryF0P1DExpress";
    QTest::newRow("own columns") << "Delivery" << own << "Deliverycolumn_nameCreated_bycolumn_value12P1";
}

void TestGenericDataFetcher::refreshShowsWhatTheServerHolds()
{
    QFETCH(QString, model);
    QFETCH(GenericDataFetcher::Scope, scope);
    QFETCH(QString, key);
    scriptFilters(QStringLiteral("[]"));
    // Puts row 41 in the box beforehand, so opening needs no page request.
    run(HiveService::writeData(key, parsed(R"({"data":{"data":[{"id":41}],"last_page":1,"total":1}})")));
    // The key is already registered in listModules, as it would be for a page read earlier. The
    // refresh must not add a second entry for it.
    run(HiveService::writeData(
        QStringLiteral("listModules"),
        Json::Array{Json::Object{{"dataKey", Json::fromQString(key)}, {"lastUpdated", nullptr}}}));
    GenericDataFetcher *loader = make(model, scope);
    load(loader);
    QCOMPARE(ids(loader->rows()), QStringLiteral("41"));
    QVERIFY(_api.server->requestsTo(fetchPath).isEmpty());

    // The server holds other rows now: a refresh shows them and stores them.
    _pageRows.insert(model, QStringLiteral(R"([{"id":42},{"id":43}])"));
    run(loader->refreshData());
    settle(loader);
    QCOMPARE(ids(loader->rows()), QStringLiteral("42,43"));
    QCOMPARE(ids(loader->visibleRows()), QStringLiteral("42,43"));
    // The 6 comes from the server's answer and replaces the stored total of 1, so the figures are
    // renewed along with the rows.
    QCOMPARE(loader->total(), 6);
    QVERIFY(!loader->error());
    // Opening sent none, so this single request belongs to the refresh.
    QCOMPARE(_api.server->requestsTo(fetchPath).size(), 1);
    const Json::Value stored = _api.stored(key);
    QCOMPARE(ids(stored.at("data").at("data").as_array()), QStringLiteral("42,43"));
    // Still one entry, with lastUpdated left at null.
    QCOMPARE(written(_api.stored(QStringLiteral("listModules"))),
             QStringLiteral(R"([{"dataKey":"%1","lastUpdated":null}])").arg(key));
}

void TestGenericDataFetcher::firstReadRegistersTheKeyOnce()
{
    QFETCH(QString, model);
    QFETCH(GenericDataFetcher::Scope, scope);
    QFETCH(QString, key);
    scriptFilters(QStringLiteral("[]"));
    GenericDataFetcher *loader = make(model, scope);
    load(loader);
    // The box was empty, so one request is made and the loader itself has to store the page and
    // register its key. The entry starts with a null lastUpdated.
    QCOMPARE(_api.server->requestsTo(fetchPath).size(), 1);
    QVERIFY(cached(key));
    QCOMPARE(written(_api.stored(QStringLiteral("listModules"))),
             QStringLiteral(R"([{"dataKey":"%1","lastUpdated":null}])").arg(key));
}

void TestGenericDataFetcher::refreshWithoutServerKeepsTheStoredRows()
{
    scriptFilters(QStringLiteral("[]"));
    run(HiveService::writeData(QStringLiteral("TicketF0P1"),
                               parsed(R"({"data":{"data":[{"id":41}],"last_page":1,"total":1}})")));
    GenericDataFetcher *loader = make(QStringLiteral("Ticket"));
    load(loader);
    // Scripted only after opening, so the failure hits the refresh.
    _api.server->script("POST", fetchPath, ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset));
    run(loader->refreshData());
    settle(loader);
    // Proves that the refresh did try the server. More than one request is allowed, as a lost
    // connection may be retried.
    QVERIFY(!_api.server->requestsTo(fetchPath).isEmpty());
    QCOMPARE(ids(loader->rows()), QStringLiteral("41"));
    QVERIFY(!loader->error());
}

void TestGenericDataFetcher::openingAndPagingStoredPagesSendNothing()
{
    scriptFilters(QStringLiteral("[]"));
    // Page 1 gets row 41 and page 2 row 42, so the row shown tells which stored page was read.
    for (int page : {1, 2})
        run(HiveService::writeData(
            QStringLiteral("TicketF0P%1").arg(page),
            parsed(QStringLiteral(R"({"data":{"data":[{"id":%1}],"last_page":2,"total":2}})").arg(40 + page))));
    GenericDataFetcher *loader = make(QStringLiteral("Ticket"));
    load(loader);
    QCOMPARE(ids(loader->rows()), QStringLiteral("41"));
    run(loader->goToPage(2));
    QCOMPARE(ids(loader->rows()), QStringLiteral("42"));
    run(loader->goToPage(1));
    QCOMPARE(ids(loader->rows()), QStringLiteral("41"));
    QVERIFY(_api.server->requestsTo(fetchPath).isEmpty());
}

void TestGenericDataFetcher::errorFlagSetByTheScreen()
{
    scriptFilters(QStringLiteral("[]"));
    GenericDataFetcher *loader = make(QStringLiteral("Ticket"));
    load(loader);
    QVERIFY(!loader->error());

    int redraws = _redraws;
    loader->setError();
    QVERIFY(loader->error());
    // Setting the flag redraws exactly once and needs no load.
    QCOMPARE(_redraws, redraws + 1);

    // The next page load that succeeds clears it.
    run(loader->goToPage(2));
    QVERIFY(!loader->error());
    QCOMPARE(ids(loader->rows()), QStringLiteral("201,202"));

    loader->dispose();
    redraws = _redraws;
    // After dispose() the call is ignored: no flag and no redraw.
    loader->setError();
    QVERIFY(!loader->error());
    QCOMPARE(_redraws, redraws);
}

// Synchronisation.

void TestGenericDataFetcher::syncRunRedrawsFromTheCache()
{
    scriptFilters(QStringLiteral("[]"));
    GenericDataFetcher *loader = make(QStringLiteral("Ticket"));
    // A second loader of another model, to show that a run touches only the model it reports.
    GenericDataFetcher *customers = make(QStringLiteral("Customer"));
    load(loader);
    load(customers);
    QCOMPARE(ids(loader->rows()), QStringLiteral("101,102"));

    // Ticket 101 deleted, 102 changed: the run removes one and refetches the page.
    _api.server->script(
        "POST", checkPath,
        ScriptedAnswer::jsonText(
            200, R"({"has_changes":true,"events":[{"model":"Ticket","model_id":101,"action_type":20},)"
                 R"({"model":"Ticket","model_id":102,"action_type":10}],"last_sync_time":"2026-12-15T10:00:00Z"})"));
    // The answer names its page by key, so it is stored as TicketF0P1, the page the loader shows.
    // Row 103 is new and can come only from here.
    _api.server->script(
        "POST", QStringLiteral("/api/getDataForChangedModels"),
        ScriptedAnswer::jsonText(
            200,
            R"([{"dataKey":"TicketF0P1","data":{"data":[{"id":102,"subject":"changed"},{"id":103}],"last_page":2,"total":3}}])"));
    const QString customersBefore = written(customers->rows());
    const int redraws = _redraws;
    run(SyncStreamManager::instance().triggerManualSync());

    // The run may end before the loader has read the box again, so the rows are awaited.
    QVERIFY(QTest::qWaitFor([loader] { return ids(loader->rows()) == QStringLiteral("102,103"); }, 5000));
    // The figures come from the changed page: last_page drops from 3 to 2 and the total from 6 to
    // 3.
    QCOMPARE(loader->lastPage(), 2);
    QCOMPARE(loader->total(), 3);
    QCOMPARE(ids(loader->visibleRows()), QStringLiteral("102,103"));
    QVERIFY(_redraws > redraws);
    QCOMPARE(written(customers->rows()), customersBefore);
}

void TestGenericDataFetcher::dataUpdateEventsThatReRead_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("reReads");
    QTest::newRow("model_update of the model") << R"({"type":"model_update","model":"Ticket","page":1})" << true;
    // A full sync concerns each loader, even one whose model is not in the list.
    QTest::newRow("full_sync") << R"({"type":"full_sync","models":["Customer"]})" << true;
    QTest::newRow("model_update of another model") << R"({"type":"model_update","model":"Customer"})" << false;
    QTest::newRow("another event of the model") << R"({"type":"something","model":"Ticket"})" << false;
}

void TestGenericDataFetcher::dataUpdateEventsThatReRead()
{
    QFETCH(QString, event);
    QFETCH(bool, reReads);
    scriptFilters(QStringLiteral("[]"));
    GenericDataFetcher *loader = make(QStringLiteral("Ticket"));
    load(loader);
    // Changes the stored page without telling the loader. Row 9 then appears only if the event
    // makes it read the box again.
    run(HiveService::writeData(QStringLiteral("TicketF0P1"),
                               parsed(R"({"data":{"data":[{"id":9}],"last_page":1,"total":1}})")));
    const int redraws = _redraws;

    emit SyncStreamManager::instance().dataUpdates(parsed(event).get_object());
    // A fixed wait, since the rows expecting no reaction have no change to wait for.
    QTest::qWait(100);
    QCOMPARE(ids(loader->rows()), reReads ? QStringLiteral("9") : QStringLiteral("101,102"));
    QCOMPARE(_redraws > redraws, reReads);
}

void TestGenericDataFetcher::cachedPageShapes_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<qint64>("lastPage");
    QTest::addColumn<qint64>("total");

    QTest::newRow("cached page shape") << R"({"data":{"data":[{"id":9}],"last_page":4,"total":31}})"
                                       << "9" << qint64(4) << qint64(31);
    // Missing figures in this shape fall back to 1 page and a total of 0; the earlier 3 and 6 are
    // not kept.
    QTest::newRow("cached page without figures") << R"({"data":{"data":[{"id":9}]}})"
                                                 << "9" << qint64(1) << qint64(0);
    QTest::newRow("rows with figures in the metadata") << R"({"data":[{"id":9}],"metadata":{"last_page":5,"total":40}})"
                                                       << "9" << qint64(5) << qint64(40);
    // Each figure is looked up separately: last_page 6 beside the rows wins over 5 in the
    // metadata, while the total is found only there.
    QTest::newRow("rows with their own figures first")
        << R"({"data":[{"id":9}],"last_page":6,"metadata":{"last_page":5,"total":40}})"
        << "9" << qint64(6) << qint64(40);
    // A list has no place for figures, so the 3 and 6 from opening remain.
    QTest::newRow("a bare list keeps the figures") << R"([{"id":9}])"
                                                   << "9" << qint64(3) << qint64(6);
    QTest::newRow("rows that are text: nothing taken") << R"({"data":"rows"})"
                                                       << "101,102" << qint64(3) << qint64(6);
    // One wrong figure rejects the entry as a whole, including its valid row 9, so rows and
    // figures never come from different entries.
    QTest::newRow("a figure that is not an integer: nothing taken") << R"({"data":{"data":[{"id":9}],"last_page":"4"}})"
                                                                    << "101,102" << qint64(3) << qint64(6);
}

void TestGenericDataFetcher::cachedPageShapes()
{
    QFETCH(QString, entry);
    QFETCH(QString, rows);
    QFETCH(qint64, lastPage);
    QFETCH(qint64, total);
    scriptFilters(QStringLiteral("[]"));
    GenericDataFetcher *loader = make(QStringLiteral("Ticket"));
    load(loader);
    run(HiveService::writeData(QStringLiteral("TicketF0P1"), parsed(entry)));
    // Counted after opening, so the wait below ends with the redraw caused by the event. It comes
    // for rejected entries too.
    const int redraws = _redraws;

    emit SyncStreamManager::instance().dataUpdates(parsed(R"({"type":"full_sync","models":[]})").get_object());
    QVERIFY(QTest::qWaitFor([&] { return _redraws > redraws; }, 5000));
    QCOMPARE(ids(loader->rows()), rows);
    QCOMPARE(ids(loader->visibleRows()), rows);
    QCOMPARE(loader->lastPage(), lastPage);
    QCOMPARE(loader->total(), total);
    QCOMPARE(loader->currentPage(), 1);
}

void TestGenericDataFetcher::deletedItemsRemoveOnlyTheirModelsRows_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("tasks");
    QTest::addColumn<QString>("notes");
    // A row without "id" stays.
    QTest::newRow("a task") << QStringList({"Task-4"}) << "5,-"
                            << "4,6";
    // Items are written as model, hyphen, id. "TaskNote-4" begins with "Task" but must not remove
    // task 4, so the whole model name has to match.
    QTest::newRow("a task note") << QStringList({"TaskNote-4"}) << "4,5,-"
                                 << "6";
    // Removes the number 4 and the text "5" alike. Ticket-6 leaves note 6 in place, since the ids
    // of different models are unrelated.
    QTest::newRow("several, ids as text") << QStringList({"Task-4", "Task-5", "Ticket-6"}) << "-"
                                          << "4,6";
    QTest::newRow("another model") << QStringList({"Ticket-4"}) << "4,5,-"
                                   << "4,6";
}

void TestGenericDataFetcher::deletedItemsRemoveOnlyTheirModelsRows()
{
    QFETCH(QStringList, items);
    QFETCH(QString, tasks);
    QFETCH(QString, notes);
    scriptFilters(QStringLiteral("[]"));
    _pageRows.insert(QStringLiteral("Task"), QStringLiteral(R"([{"id":4},{"id":"5"},{"subject":"no id"}])"));
    _pageRows.insert(QStringLiteral("TaskNote"), QStringLiteral(R"([{"id":4},{"id":6}])"));
    GenericDataFetcher *taskList = make(QStringLiteral("Task"));
    // The scope's members are given in order: columns, delivery type, field and value, with the
    // first two absent.
    GenericDataFetcher *taskNotes =
        make(QStringLiteral("TaskNote"), {{}, {}, QStringLiteral("Task_id"), QStringLiteral("57")});
    load(taskList);
    load(taskNotes);
    const qint64 total = taskList->total();

    emit SyncStreamManager::instance().deletedItems(items);
    // Read straight after the signal, without waiting: the rows are removed while the signal is
    // being delivered.
    QCOMPARE(ids(taskList->rows()), tasks);
    QCOMPARE(ids(taskList->visibleRows()), tasks);
    QCOMPARE(ids(taskNotes->rows()), notes);
    // Only rows are taken out; the total keeps the server's figure until the next load.
    QCOMPARE(taskList->total(), total);
}

void TestGenericDataFetcher::localSearchShowsUntilTheNextLoad_data()
{
    QTest::addColumn<bool>("scoped");
    QTest::newRow("a whole model") << false;
    // The rows of one parent are searched the same way.
    QTest::newRow("one parent's rows") << true;
}

void TestGenericDataFetcher::localSearchShowsUntilTheNextLoad()
{
    QFETCH(bool, scoped);
    scriptFilters(QStringLiteral("[]"));
    GenericDataFetcher::Scope scope;
    if (scoped) {
        scope.fieldId = QStringLiteral("Creator_id");
        scope.valueFieldId = QStringLiteral("3");
    }
    GenericDataFetcher *loader = make(QStringLiteral("Ticket"), scope);
    load(loader);
    const int redraws = _redraws;

    // The result replaces what is visible but not the loaded rows, and it causes one redraw and no
    // request.
    loader->updateSearchResults(parsed(R"([{"id":102}])").get_array());
    QCOMPARE(_redraws, redraws + 1);
    QCOMPARE(ids(loader->visibleRows()), QStringLiteral("102"));
    QCOMPARE(ids(loader->rows()), QStringLiteral("101,102"));
    QVERIFY(_api.server->requestsTo(fetchPath).size() == 1);

    // A deletion of the model shows every remaining row again.
    emit SyncStreamManager::instance().deletedItems({QStringLiteral("Ticket-999")});
    // Ticket 999 is not in the list, so no row is removed; the event by itself ends the search.
    QCOMPARE(ids(loader->visibleRows()), QStringLiteral("101,102"));

    // Starts a new search, which the page change below has to end.
    loader->updateSearchResults(parsed(R"([{"id":101}])").get_array());
    run(loader->goToPage(2));
    QCOMPARE(ids(loader->visibleRows()), QStringLiteral("201,202"));
}

// Release.

void TestGenericDataFetcher::releasedLoaderNeverTouchesItsScreen_data()
{
    QTest::addColumn<QString>("slowPath");
    QTest::addColumn<bool>("deleteScreen"); // else dispose the loader
    QTest::addColumn<bool>("pick");         // release while picking a filter

    // Five rows for each way of release: four requests made while opening and the activation made
    // by a pick.
    for (bool deleteScreen : {true, false}) {
        const char *how = deleteScreen ? "screen deleted" : "disposed";
        for (const QString &path : {getFilterPath, activePath, fetchPath, checkPath})
            QTest::addRow("%s during %s", how, qPrintable(path)) << path << deleteScreen << false;
        QTest::addRow("%s while picking", how) << setActivePath << deleteScreen << true;
    }
}

void TestGenericDataFetcher::releasedLoaderNeverTouchesItsScreen()
{
    QFETCH(QString, slowPath);
    QFETCH(bool, deleteScreen);
    QFETCH(bool, pick);
    scriptFilters(openAndAll, QStringLiteral("{}"));
    GenericDataFetcher *loader = make(QStringLiteral("Ticket"));
    // Becomes null when the screen takes the loader with it, which proves the ownership without
    // touching a dead object.
    const QPointer<GenericDataFetcher> alive(loader);
    // A pick needs a loader that is already open. In the other rows the slow request is part of
    // opening itself.
    if (pick)
        load(loader);

    // The slow request answers 150 ms later.
    const QByteArray method = slowPath == setActivePath ? "GET" : "POST";
    // Page answers are delayed through the standing route, so their rows stay valid; the other
    // paths get a delayed script. The check reports a change, which a loader still alive would act
    // on.
    if (slowPath == fetchPath)
        _pageDelays.insert(1, 150ms);
    else if (slowPath == setActivePath)
        _api.server->script(method, slowPath, ScriptedAnswer::jsonText(200, "{}").after(150ms));
    else if (slowPath == checkPath)
        _api.server->script(
            method, slowPath,
            ScriptedAnswer::jsonText(200, R"({"has_changes":true,"events":[{"model":"Ticket"}]})").after(150ms));
    else
        _api.server->script(
            method, slowPath,
            ScriptedAnswer::json(
                200, Json::Object{{"data", slowPath == getFilterPath ? parsed(openAndAll) : Json::Object()}})
                .after(150ms));

    auto task =
        pick ? loader->handleFilterClick(parsed(R"({"id":5,"name":"Open"})").get_object()) : loader->initialize();
    // Waits until the request has arrived, so that the release falls within its delay and not
    // before it.
    QVERIFY(QTest::qWaitFor([&] { return !_api.server->requestsTo(slowPath).isEmpty(); }, 5000));
    // Redraws and requests made up to the release are allowed; only later ones count.
    const int redraws = _redraws;
    const qsizetype requests = paths().size();
    if (deleteScreen) {
        _screen.reset();
        QVERIFY(alive.isNull());
    } else {
        loader->dispose();
    }
    // The task must still come to its end, even when the loader it belongs to has been deleted.
    run(std::move(task));
    // Twice the delay of the answer, to leave time for a late redraw, message or follow-up
    // request.
    QTest::qWait(300);

    QCOMPARE(_redraws, redraws);
    QCOMPARE(paths().size(), requests);
    QVERIFY(_api.messenger->bars.isEmpty());
    // A disposed loader still exists, so its state can be read: it is unmounted and has let go of
    // its rows and filters. After deletion the pointer must not be used.
    if (!deleteScreen) {
        QVERIFY(!loader->mounted());
        QVERIFY(loader->rows().empty());
        QVERIFY(loader->savedFilters().empty());
        // Synchronisation events no longer reach it.
        emit SyncStreamManager::instance().syncingStatus(true);
        QCOMPARE(_redraws, redraws);
    }
}

QTEST_GUILESS_MAIN(TestGenericDataFetcher)
#include "test_generic_data_fetcher.moc"
