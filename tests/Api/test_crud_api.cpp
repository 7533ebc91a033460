/*
 * Checks CrudApi against a scripted backend: what a caller gets back, what is left in the box and
 * what went over the wire. A typical test seeds the box or scripts a route, runs the call to its
 * end with run(), then compares the answer, the stored entries and the recorded requests. Two
 * failure statuses recur in the page reads: 400 when no usable answer came, 300 when the server
 * reported an error or the cache had no page to give. init() and cleanup() rebuild the shared
 * fixture around each test and each data row.
 */
#include "Api/crud_api.h"
#include "Api/page_registry.h"
#include "shared/local/box_database.h"
#include "shared/local/manager_queue.h"
#include "support/api_fixture.h"

#include <QFile>

using namespace std::chrono_literals;

// Needed for these types to serve as data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(ScriptedAnswer)
Q_DECLARE_METATYPE(CrudApi::WriteOutcome::Kind)

namespace {

// A wait that is over at once, given to the queue's clock in place of a real delay.
QCoro::Task<> finished()
{
    co_return;
}

// Written without spaces and in this key order because one test compares the sent body with these
// exact bytes.
const QString ticketQuery = QStringLiteral(R"({"model":"Ticket","page":1})");
// Has no "per_page" or "current_page", so tests can see them filled in: 2 from the number of rows,
// and 1 for the page.
const QString pageAnswer =
    QStringLiteral(R"({"data":[{"id":1,"subject":"Printer"},{"id":2,"subject":"Phone"}],"last_page":3,"total":25})");

} // namespace

// Qt Test runs the private slots in the order they are declared and feeds each `_data` slot's rows
// to the test of the same name. The helpers stand outside the slots section so that they are not
// run as tests.
class TestCrudApi : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void cacheHitSendsNoRequestAndAnswersFlatPage();
    void missIsFetchedStoredAndRegisteredOnce();
    void serverErrorStoresNothing();
    void timeoutAnswers400FromIndexAnd300FromGetData();
    void hostileAnswersGiveTheFallback_data();
    void hostileAnswersGiveTheFallback();
    void concurrentMissesKeepEveryRegistryEntry();
    void noStoredLinkFailsEveryCall();

    void rateLimitComesBeforeSuccess_data();
    void rateLimitComesBeforeSuccess();
    void createRejectedReturnsTheAnswerWithoutBar();
    void createAcceptedRefreshesRegistryThenShowsBar();
    void createAnsweredWithHtmlIsAFailure();
    void queryValuesAreEncoded();

    void statusClasses_data();
    void statusClasses();
    void createOutcomes_data();
    void createOutcomes();
    void editOutcomes_data();
    void editOutcomes();
    void reloadPageReadsTheServerFirst();
    void reloadPageWithoutServerAnswersTheStoredPage();

    void refreshWithNoChangesStillAsksForPages();
    void refreshStoresPagesAndCollapsesRepeatedKeys();
    void refreshFailureAnswersStoreNothing();
    void refreshItemThatCannotBeNormalisedEndsTheRefresh();

private:
    Json::Object storedObject(const QString &key);
    Json::Array registry();

    ApiFixture _api;
};

// When this check fails, Qt Test does not run the test function that was to follow.
void TestCrudApi::init()
{
    QVERIFY(_api.setUp(QString())); // signed in without a token
}

void TestCrudApi::cleanup()
{
    _api.tearDown();
}

// Gives an empty object for a missing entry or one of another type, so a page that was not stored
// shows up as a failed comparison.
Json::Object TestCrudApi::storedObject(const QString &key)
{
    Json::Value value = run(HiveService::readData(key));
    return value.is_object() ? value.get_object() : Json::Object();
}

// The list of known page keys, kept under "listModules". A missing list and an empty one look the
// same here; tests that must tell them apart read the key directly.
Json::Array TestCrudApi::registry()
{
    Json::Value value = run(HiveService::readData(QStringLiteral("listModules")));
    return value.is_array() ? value.get_array() : Json::Array();
}

void TestCrudApi::cacheHitSendsNoRequestAndAnswersFlatPage()
{
    // The stored page says one row per page but a total of 2, so the numbers in the answer can be
    // seen to come from the entry and not from counting its single row.
    run(HiveService::writeData(QStringLiteral("TicketF0P1"),
                               parsed(R"({"data":{"data":[{"id":7}],"last_page":2,"per_page":1,"current_page":1,"total":2},"lastUpdated":"t1"})")));
    const Json::Object answer = run(CrudApi::getData(QStringLiteral("TicketF0P1"), parsed(ticketQuery).get_object(), "tok"));
    // The page keeps its nested form under "data", and its four paging numbers are repeated at the
    // top level beside the status, so callers can read either place.
    QCOMPARE(written(answer),
             QStringLiteral(R"({"data":{"data":[{"id":7}],"last_page":2,"per_page":1,"current_page":1,"total":2},"last_page":2,"per_page":1,"current_page":1,"total":2,"statusCode":200})"));
    QVERIFY(_api.server->requests().isEmpty());
    // The entry is written back normalised, keeping its "lastUpdated".
    QCOMPARE(Json::text(storedObject(QStringLiteral("TicketF0P1")), "lastUpdated"), QStringLiteral("t1"));
}

// Follows a miss the whole way: one request, a normalised page in the box, one registry entry, and
// an answer built like that of a cache hit.
void TestCrudApi::missIsFetchedStoredAndRegisteredOnce()
{
    _api.server->script("POST", QStringLiteral("/api/fetchData"), ScriptedAnswer::json(200, parsed(pageAnswer)));
    const Json::Object answer = run(CrudApi::getData(QStringLiteral("TicketF0P1"), parsed(ticketQuery).get_object(), "tok"));

    QCOMPARE(Json::integer(answer, "statusCode"), 200);
    QCOMPARE(Json::integer(answer, "last_page"), 3);
    QCOMPARE(Json::integer(answer, "total"), 25);
    // The server sent no page size, so this is the count of the two rows, while the 3 and the 25
    // above are the server's own figures.
    QCOMPARE(Json::integer(answer, "per_page"), 2);
    // The server gave no "lastUpdated", and the stored entry leaves the field out instead of
    // holding a null. The registry entry below does carry the null.
    QCOMPARE(written(storedObject(QStringLiteral("TicketF0P1"))),
             QStringLiteral(R"({"data":{"data":[{"id":1,"subject":"Printer"},{"id":2,"subject":"Phone"}],"last_page":3,"per_page":2,"current_page":1,"total":25}})"));
    QCOMPARE(written(registry()),
             QStringLiteral(R"([{"dataKey":"TicketF0P1","lastUpdated":null}])"));

    // Exactly one request, with the query passed on byte for byte and the token sent as a bearer
    // header.
    const auto sent = _api.server->requestsTo(QStringLiteral("/api/fetchData"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().body, ticketQuery.toUtf8());
    QCOMPARE(sent.first().header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(sent.first().header("Content-Type"), QByteArray("application/json"));
}

// Contrasts the two ways to read after a status of 500: index() leaves no trace in the box, while
// getData() still registers the key.
void TestCrudApi::serverErrorStoresNothing()
{
    _api.server->script("POST", QStringLiteral("/api/fetchData"),
                        ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    const Json::Object direct = run(CrudApi::index(parsed(ticketQuery).get_object(), QStringLiteral("TicketF0P1"), "tok"));
    QCOMPARE(written(direct), QStringLiteral(R"({"statusCode":300,"data":[]})"));
    QVERIFY(_api.log->contains(QStringLiteral("ERROR"), QStringLiteral(R"(❗ API Error: {"message":"Server Error"})")));
    QVERIFY(!run(HiveService::isKeyFound(QStringLiteral("TicketF0P1"))));
    QVERIFY(registry().empty());

    // getData() reads the box again after the failed fetch and finds null there, hence the log
    // line about the cache format and the same fallback answer.
    const Json::Object read = run(CrudApi::getData(QStringLiteral("TicketF0P1"), parsed(ticketQuery).get_object(), "tok"));
    QCOMPARE(written(read), QStringLiteral(R"({"statusCode":300,"data":[]})"));
    QVERIFY(_api.log->contains(QStringLiteral("ERROR"), QStringLiteral("⚠️ Unexpected cache format:  null")));
    // The key stays registered without a page.
    QCOMPARE(registry().size(), std::size_t(1));
}

// index() reports the time-out itself as 400. getData() goes by the box, which is still empty
// after the failed fetch, and so answers 300 just as it does after a server error.
void TestCrudApi::timeoutAnswers400FromIndexAnd300FromGetData()
{
    // Short, so that the late answer below comes well after it.
    ApiClient::setTimeoutOverride(300ms);
    _api.server->script("POST", QStringLiteral("/api/fetchData"), ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang));
    QCOMPARE(written(run(CrudApi::index(parsed(ticketQuery).get_object(), QStringLiteral("TicketF0P1"), "tok"))),
             QStringLiteral(R"({"statusCode":400,"data":[]})"));
    QCOMPARE(written(run(CrudApi::getData(QStringLiteral("TicketF0P1"), parsed(ticketQuery).get_object(), "tok"))),
             QStringLiteral(R"({"statusCode":300,"data":[]})"));
    QVERIFY(!run(HiveService::isKeyFound(QStringLiteral("TicketF0P1"))));

    // An answer that arrives after the time-out is ignored.
    _api.server->script("POST", QStringLiteral("/api/fetchData"),
                        ScriptedAnswer::json(200, parsed(pageAnswer)).after(600ms));
    // The call gives up at 300 ms while the answer is due at 600 ms. The 500 ms wait that follows
    // carries the test to about 800 ms, so the late answer has had its chance to be stored by
    // mistake.
    QCOMPARE(Json::integer(run(CrudApi::index(parsed(ticketQuery).get_object(), QStringLiteral("TicketF0P1"), "tok")), "statusCode"), 400);
    QTest::qWait(500);
    QVERIFY(!run(HiveService::isKeyFound(QStringLiteral("TicketF0P1"))));
}

// Rows pair an answer with the status index() must give. A 200 whose body is not an object with
// usable "data" counts as no answer and gives 400, as does a broken connection.
void TestCrudApi::hostileAnswersGiveTheFallback_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("expected");
    const int none = int(ScriptedAnswer::Fault::None);
    QTest::newRow("html page") << 200 << QByteArray("<html><body>Bad gateway</body></html>") << none << 400;
    QTest::newRow("truncated") << 200 << QByteArray(R"({"data":[{"id":1},)") << none << 400;
    QTest::newRow("bare list") << 200 << QByteArray(R"([{"id":1}])") << none << 400;
    QTest::newRow("data is text") << 200 << QByteArray(R"({"data":"rows"})") << none << 400;
    QTest::newRow("empty body") << 200 << QByteArray() << none << 400;
    // Well-formed JSON of a little over 10 MB (10 << 20 is 10,485,760 characters of text): it
    // fails because "data" is text, not because it cannot be parsed.
    QTest::newRow("10 MB text") << 200 << QByteArray("{\"data\":\"") + QByteArray(10 << 20, 'x') + "\"}" << none << 400;
    // An error status decides before the body is looked at as a page, so this unreadable body
    // gives 300 and not the 400 of the rows above.
    QTest::newRow("html error page") << 502 << QByteArray("<html>502</html>") << none << 300;
    // The fault replaces the answer, so the status and body in this row and the next play no part.
    QTest::newRow("reset") << 0 << QByteArray() << int(ScriptedAnswer::Fault::Reset) << 400;
    QTest::newRow("closed") << 0 << QByteArray() << int(ScriptedAnswer::Fault::Close) << 400;
}

void TestCrudApi::hostileAnswersGiveTheFallback()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, fault);
    QFETCH(int, expected);
    // The body is declared as JSON in each row, even when it is HTML, so the content type gives
    // the client no hint that something is wrong.
    ScriptedAnswer answer = ScriptedAnswer::text(status, body, "application/json");
    answer.fault = ScriptedAnswer::Fault(fault);
    _api.server->script("POST", QStringLiteral("/api/fetchData"), answer);
    const Json::Object result = run(CrudApi::index(parsed(ticketQuery).get_object(), QStringLiteral("TicketF0P1"), "tok"));
    QCOMPARE(written(result), QStringLiteral(R"({"statusCode":%1,"data":[]})").arg(expected));
    // Whatever the failure was, no page may be left behind, or later reads would take it for a
    // cache hit.
    QVERIFY(!run(HiveService::isKeyFound(QStringLiteral("TicketF0P1"))));
}

// Adding a key means reading the list, changing it and writing it back. Two overlapping misses
// could each start from the same old list, and the later write would then drop the other's key.
void TestCrudApi::concurrentMissesKeepEveryRegistryEntry()
{
    _api.server->script("POST", QStringLiteral("/api/fetchData"),
                        ScriptedAnswer::json(200, parsed(pageAnswer)).after(50ms));
    // Both tasks are started before either is waited for, and the 50 ms delay on the answers keeps
    // the two fetches under way together.
    auto first = CrudApi::getData(QStringLiteral("TicketF0P1"), parsed(ticketQuery).get_object(), "tok");
    auto second = CrudApi::getData(QStringLiteral("CustomerF0P1"), parsed(R"({"model":"Customer","page":1})").get_object(), "tok");
    QCOMPARE(Json::integer(run(std::move(first)), "statusCode"), 200);
    QCOMPARE(Json::integer(run(std::move(second)), "statusCode"), 200);
    QStringList keys;
    for (const Json::Value &entry : registry())
        keys.append(Json::text(entry.get_object(), "dataKey"));
    // Sorted because the order in which the two calls register their keys is not part of what is
    // promised.
    keys.sort();
    QCOMPARE(keys, QStringList({"CustomerF0P1", "TicketF0P1"}));
}

// Without the stored address there is nowhere to send to, and each call fails in its own form:
// index() with status 400, create() with no value, and getChangedModules() with a list whose first
// item carries the 400.
void TestCrudApi::noStoredLinkFailsEveryCall()
{
    QVERIFY(run(CacheHelper::removeData(QStringLiteral("link"))));
    QCOMPARE(Json::integer(run(CrudApi::index(parsed(ticketQuery).get_object(), QStringLiteral("TicketF0P1"), "tok")), "statusCode"), 400);
    QCOMPARE(run(CrudApi::create(nullptr, "tok", QStringLiteral("Ticket"), {})), std::nullopt);
    QCOMPARE(run(CrudApi::getChangedModules({})).at(0).at("statusCode").as_int64(), 400);
    QVERIFY(_api.server->requests().isEmpty());
}

// Either sign is enough: the status 429 with any message, or this message under a status of 200.
// The second row fails if success is tested first.
void TestCrudApi::rateLimitComesBeforeSuccess_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("429") << 429 << QByteArray(R"({"message":"Slow down"})");
    QTest::newRow("200 with the message") << 200 << QByteArray(R"({"message":"Too Many Attempts."})");
}

void TestCrudApi::rateLimitComesBeforeSuccess()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    _api.server->script("POST", QStringLiteral("/api/create"), ScriptedAnswer::text(status, body, "application/json"));
    _api.server->script("POST", QStringLiteral("/api/edit"), ScriptedAnswer::text(status, body, "application/json"));
    // Passed to both calls, so the bars must appear here; the application's messenger is checked
    // below to have stayed empty.
    RecordingMessenger screen;

    QCOMPARE(run(CrudApi::create(&screen, "tok", QStringLiteral("Ticket"), parsed(R"({"subject":"x"})").get_object())),
             std::nullopt);
    QCOMPARE(run(CrudApi::edit(&screen, "tok", QStringLiteral("Ticket"), QStringLiteral("5"), {},
                               parsed(R"({"subject":"y"})").get_object())),
             std::nullopt);
    // One bar from create() and one from edit(), in that order.
    QCOMPARE(screen.bars, QList<SnackBar>({Bars::rateLimited(), Bars::rateLimited()}));
    QCOMPARE(screen.bars.first().background, QColor(0xFFEF6C00u));
    QVERIFY(_api.messenger->bars.isEmpty());
    // Neither refreshed the registry nor started anything else.
    QVERIFY(_api.server->requestsTo(QStringLiteral("/api/isModulesUpdated")).isEmpty());
    QVERIFY(_api.server->requestsTo(QStringLiteral("/api/checkUpdatesSince")).isEmpty());
}

// A refused record gives back the server's text unchanged, so the caller has the field errors. No
// value at all is kept for cases such as a rate limit or an unreadable answer.
void TestCrudApi::createRejectedReturnsTheAnswerWithoutBar()
{
    const QByteArray body = R"({"message":"The subject field is required.","errors":{"subject":["required"]}})";
    _api.server->script("POST", QStringLiteral("/api/create"), ScriptedAnswer::text(422, body, "application/json"));
    // Gives a refresh something to ask about, so that the missing request checked at the end means
    // no refresh was started.
    run(HiveService::writeData(QStringLiteral("listModules"), parsed(R"([{"dataKey":"TicketF0P1","lastUpdated":null}])")));

    const auto result = run(CrudApi::create(nullptr, "tok", QStringLiteral("Ticket"), {}));
    QCOMPARE(result, std::optional<QString>(QString::fromUtf8(body)));
    QVERIFY(_api.messenger->bars.isEmpty());
    // The log shows the answer in an unquoted map form, not as the JSON text that the caller gets.
    QVERIFY(_api.log->contains(
        QStringLiteral("ERROR"),
        QStringLiteral(
            "❌ Failed to create Ticket: {message: The subject field is required., errors: {subject: [required]}}")));
    QVERIFY(_api.server->requestsTo(QStringLiteral("/api/isModulesUpdated")).isEmpty());
}

// Walks the chain after an accepted record: the create call, the question which modules changed,
// the fetch of their pages, and the write of the new page to the box.
void TestCrudApi::createAcceptedRefreshesRegistryThenShowsBar()
{
    _api.server->script("POST", QStringLiteral("/api/create"),
                        ScriptedAnswer::jsonText(200, R"({"status":true,"data":{"id":9}})"));
    _api.server->script("POST", QStringLiteral("/api/isModulesUpdated"),
                        ScriptedAnswer::jsonText(200, R"([{"dataKey":"TicketF0P1","lastUpdated":null}])"));
    _api.server->script(
        "POST", QStringLiteral("/api/getModulesData"),
        ScriptedAnswer::jsonText(
            200,
            R"([{"dataKey":"TicketF0P1","data":{"data":[{"id":9}],"last_page":1},"lastUpdated":"2026-12-15T10:00:00Z","eTag":"e1"}])"));
    run(HiveService::writeData(QStringLiteral("listModules"), parsed(R"([{"dataKey":"TicketF0P1","lastUpdated":null}])")));

    // The amount is written 12.0 to check that it goes out as "12.0" and is not shortened to 12 on
    // the way.
    const auto result = run(CrudApi::create(nullptr, "tok", QStringLiteral("Ticket"), parsed(R"({"subject":"New","amount":12.0})").get_object()));
    QCOMPARE(result, std::optional<QString>(QStringLiteral(R"({"status":true,"data":{"id":9}})")));
    // With no screen passed, the bar goes to the application's messenger.
    QCOMPARE(_api.messenger->bars, QList<SnackBar>({Bars::created()}));

    const auto created = _api.server->requestsTo(QStringLiteral("/api/create"));
    QCOMPARE(created.first().query.queryItemValue(QStringLiteral("model")), QStringLiteral("Ticket"));
    QCOMPARE(created.first().body, QByteArray(R"({"subject":"New","amount":12.0})"));
    QCOMPARE(created.first().header("Accept"), QByteArray("application/json"));
    // The registry is sent as it stands in the box, wrapped in an object under its own name.
    QCOMPARE(_api.server->requestsTo(QStringLiteral("/api/isModulesUpdated")).first().body,
             QByteArray(R"({"listModules":[{"dataKey":"TicketF0P1","lastUpdated":null}]})"));
    // The page arrived with only its rows and "last_page"; the other three numbers are filled in
    // from its single row. The "eTag" that came with it is not stored.
    QCOMPARE(written(storedObject(QStringLiteral("TicketF0P1"))),
             QStringLiteral(R"({"data":{"data":[{"id":9}],"last_page":1,"per_page":1,"current_page":1,"total":1},"lastUpdated":"2026-12-15T10:00:00Z"})"));
}

// An error page that is not JSON gives no value, unlike the 422 with a JSON body, whose text is
// returned. The log check covers just the fixed start of the message.
void TestCrudApi::createAnsweredWithHtmlIsAFailure()
{
    _api.server->script("POST", QStringLiteral("/api/create"),
                        ScriptedAnswer::text(500, "<html>oops</html>", "text/html"));
    QCOMPARE(run(CrudApi::create(nullptr, "tok", QStringLiteral("Ticket"), {})), std::nullopt);
    QVERIFY(_api.log->containsText(QStringLiteral("❗ Error creating Ticket: ")));
    QVERIFY(_api.messenger->bars.isEmpty());
}

// Sent unencoded, this name would break the query: "&model=x" would become a second item and
// everything from "#" on would be cut off as a fragment.
void TestCrudApi::queryValuesAreEncoded()
{
    _api.server->script("POST", QStringLiteral("/api/create"), ScriptedAnswer::jsonText(422, "{}"));
    run(CrudApi::create(nullptr, "tok", QStringLiteral("Odd&model=x #1"), {}));
    const auto sent = _api.server->requestsTo(QStringLiteral("/api/create"));
    QCOMPARE(sent.size(), 1);
    // The whole item list is compared, not just the value, so an extra item split off the name
    // would be noticed. The outer parentheses keep the commas in the braces from being read as
    // macro arguments.
    QCOMPARE(sent.first().query.queryItems(QUrl::FullyDecoded),
             (QList<QPair<QString, QString>>{{QStringLiteral("model"), QStringLiteral("Odd&model=x #1")}}));
}

// An empty list of changes does not end the refresh early: the page request still goes out, with
// an empty list in it.
void TestCrudApi::refreshWithNoChangesStillAsksForPages()
{
    _api.server->script("POST", QStringLiteral("/api/isModulesUpdated"), ScriptedAnswer::jsonText(200, "[]"));
    _api.server->script("POST", QStringLiteral("/api/getModulesData"), ScriptedAnswer::jsonText(200, "[]"));
    QVERIFY(run(CrudApi::loadModulesData(parsed(R"([{"dataKey":"TicketF0P1","lastUpdated":null}])").get_array())).ok());
    QCOMPARE(_api.server->requestsTo(QStringLiteral("/api/getModulesData")).first().body,
             QByteArray(R"({"listUpdatedModules":[]})"));
    // Read directly because registry() would turn a missing list into an empty one. With no pages
    // received, the list must not be written at all.
    QVERIFY(run(HiveService::readData(QStringLiteral("listModules"))).is_null());
}

// Starts from three registry entries, two of them for the same key, and ends with three different
// ones: the repeat is dropped, the untouched customer key stays, and the newly received key is
// added at the end.
void TestCrudApi::refreshStoresPagesAndCollapsesRepeatedKeys()
{
    run(HiveService::writeData(QStringLiteral("listModules"),
                               parsed(R"([{"dataKey":"TicketF0P1","lastUpdated":null},{"dataKey":"CustomerF0P1","lastUpdated":null},{"dataKey":"TicketF0P1","lastUpdated":null}])")));
    _api.server->script("POST", QStringLiteral("/api/isModulesUpdated"),
                        ScriptedAnswer::jsonText(200, R"([{"dataKey":"TicketF0P1"}])"));
    // Two shapes in one answer: a page object with its own "last_page", and a bare list of rows
    // that has to be wrapped into a page.
    _api.server->script(
        "POST", QStringLiteral("/api/getModulesData"),
        ScriptedAnswer::jsonText(
            200,
            R"([{"dataKey":"TicketF0P1","data":{"data":[{"id":1}],"last_page":3},"lastUpdated":"2026-12-15 09:00:00"},{"dataKey":"LeadsF2P1","data":[{"id":4}],"lastUpdated":null}])"));
    QVERIFY(run(CrudApi::loadModulesData(registry())).ok());

    // The time that came with the first page belongs to the stored page; the registry entry keeps
    // its null.
    QCOMPARE(written(registry()),
             QStringLiteral(R"([{"dataKey":"TicketF0P1","lastUpdated":null},{"dataKey":"CustomerF0P1","lastUpdated":null},{"dataKey":"LeadsF2P1","lastUpdated":null}])"));
    QCOMPARE(written(storedObject(QStringLiteral("TicketF0P1"))),
             QStringLiteral(R"({"data":{"data":[{"id":1}],"last_page":3,"per_page":1,"current_page":1,"total":1},"lastUpdated":"2026-12-15 09:00:00"})"));
    // The bare list became a full page with counts taken from its one row, and the null
    // "lastUpdated" was left out.
    QCOMPARE(written(storedObject(QStringLiteral("LeadsF2P1"))),
             QStringLiteral(R"({"data":{"data":[{"id":4}],"last_page":1,"per_page":1,"current_page":1,"total":1}})"));
}

// Both requests fail, yet the refresh ends with an ok status: failed requests are logged and leave
// the box as it was. Compare the next test, where a malformed page does end in an error.
void TestCrudApi::refreshFailureAnswersStoreNothing()
{
    _api.server->script("POST", QStringLiteral("/api/isModulesUpdated"),
                        ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset));
    _api.server->script("POST", QStringLiteral("/api/getModulesData"),
                        ScriptedAnswer::jsonText(500, R"({"message":"down"})"));
    QVERIFY(run(CrudApi::loadModulesData(parsed(R"([{"dataKey":"TicketF0P1","lastUpdated":null}])").get_array())).ok());

    // The change query's failure answer travels on as the page query's body.
    QCOMPARE(_api.server->requestsTo(QStringLiteral("/api/getModulesData")).first().body,
             QByteArray(R"({"listUpdatedModules":[{"statusCode":400,"dataKey":""}]})"));
    QVERIFY(_api.log->contains(QStringLiteral("INFO"), QStringLiteral("getChangedModules : No internet connection")));
    QVERIFY(_api.log->contains(QStringLiteral("ERROR"), QStringLiteral(R"(❗ Server Error: {"message":"down"})")));
    QVERIFY(!run(HiveService::isKeyFound(QString())));
    QVERIFY(run(HiveService::readData(QStringLiteral("listModules"))).is_null());
}

// Pages are stored one after another as they are read. The first is kept, the second has text
// where its rows should be and stops the run, and the third is not reached although it is well
// formed. Nothing already stored is taken back.
void TestCrudApi::refreshItemThatCannotBeNormalisedEndsTheRefresh()
{
    _api.server->script("POST", QStringLiteral("/api/isModulesUpdated"), ScriptedAnswer::jsonText(200, "[]"));
    _api.server->script(
        "POST", QStringLiteral("/api/getModulesData"),
        ScriptedAnswer::jsonText(
            200,
            R"([{"dataKey":"AF0P1","data":[]},{"dataKey":"BF0P1","data":{"data":"bad"}},{"dataKey":"CF0P1","data":[]}])"));
    const Status status = run(CrudApi::loadModulesData({}));
    QVERIFY(!status.ok());
    QVERIFY(run(HiveService::isKeyFound(QStringLiteral("AF0P1"))));
    QVERIFY(!run(HiveService::isKeyFound(QStringLiteral("BF0P1"))));
    QVERIFY(!run(HiveService::isKeyFound(QStringLiteral("CF0P1"))));
}

// Separates two questions asked of a response: is2xx() takes the whole range, here 200 to 299,
// while isSuccess() takes 200 alone. A broken connection is neither.
void TestCrudApi::statusClasses_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<bool>("is2xx");
    QTest::addColumn<bool>("success");
    QTest::newRow("200") << ScriptedAnswer::jsonText(200, "{}") << true << true;
    QTest::newRow("201") << ScriptedAnswer::jsonText(201, "{}") << true << false;
    // An empty body must not change how the status is classed.
    QTest::newRow("204") << ScriptedAnswer::text(204, QByteArray()) << true << false;
    QTest::newRow("299") << ScriptedAnswer::jsonText(299, "{}") << true << false;
    QTest::newRow("404") << ScriptedAnswer::jsonText(404, "{}") << false << false;
    QTest::newRow("no answer") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset) << false << false;
}

void TestCrudApi::statusClasses()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(bool, is2xx);
    QFETCH(bool, success);
    // Goes straight through ApiClient, so the classes are tested without CrudApi's own handling of
    // the answer.
    _api.server->script("GET", QStringLiteral("/api/status"), answer);
    const ApiResponse response = run(ApiClient::get(ApiClient::endpoint(QStringLiteral("status")), {}));
    QCOMPARE(response.is2xx(), is2xx);
    QCOMPARE(response.isSuccess(), success);
}

// An edit the server answered is settled by that answer, and nothing is queued. One that got no
// answer goes to the outbox, and counts as not delivered only when the outbox cannot take it.
void TestCrudApi::editOutcomes_data()
{
    using Kind = CrudApi::WriteOutcome::Kind;
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<bool>("outboxWritable");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("text"); // the answer text; "-" for none
    QTest::addColumn<int>("queued");

    QTest::newRow("200") << ScriptedAnswer::jsonText(200, R"({"message":"Updated"})") << true << Kind::Accepted
                         << R"({"message":"Updated"})" << 0;
    QTest::newRow("422") << ScriptedAnswer::jsonText(422, R"({"errors":{"phone":["bad"]}})") << true << Kind::Rejected
                         << R"({"errors":{"phone":["bad"]}})" << 0;
    // The message of a rate-limited answer is not handed on, so the text column is "-" although
    // the body was valid JSON.
    QTest::newRow("429") << ScriptedAnswer::jsonText(429, R"({"message":"Slow down"})") << true << Kind::RateLimited
                         << "-" << 0;
    QTest::newRow("reset") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset) << true << Kind::Queued << "-" << 1;
    QTest::newRow("reset, outbox unwritable")
        << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset) << false << Kind::NotDelivered << "-" << 0;
}

void TestCrudApi::editOutcomes()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(bool, outboxWritable);
    QFETCH(CrudApi::WriteOutcome::Kind, kind);
    QFETCH(QString, text);
    QFETCH(int, queued);
    // The outbox's replay waits pass at once; the one after the queued edit's
    // attempt ends the replay that the edit started.
    int waits = 0;
    // Replaces the queue's waiting but keeps its real time. The counter is captured by reference
    // and tells the test how far the replay has come.
    QueueSystem::setClock({&QueueTime::now, [&waits](std::chrono::milliseconds) {
                               ++waits;
                               return finished();
                           }});
    // An ordinary file is created at this path and then given as the box's folder. A box cannot be
    // opened inside a file, which makes the outbox unwritable.
    const QString notAFolder = _api.home->path() + QStringLiteral("/not-a-folder");
    if (!outboxWritable) {
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    BoxDatabase::shared().setFolder(outboxWritable ? _api.boxFolder() : notAFolder);
    _api.server->script("POST", QStringLiteral("/api/edit"), answer);

    const Json::Object loaded = parsed(R"({"id":57,"phone":"1"})").get_object();
    const Json::Object changes = parsed(R"({"phone":"555"})").get_object();
    const CrudApi::WriteOutcome outcome = run(
        CrudApi::editWithOutcome(nullptr, "tok", QStringLiteral("Customer"), QStringLiteral("57"), loaded, changes));
    QCOMPARE(outcome.kind, kind);
    QCOMPARE(outcome.answerText().value_or(QStringLiteral("-")), text);
    // The replay goes on after the edit has returned, so the count is polled: it must reach 1 for
    // a queued edit and stay 0 when nothing was queued.
    QTRY_COMPARE(waits, queued);

    // Back to the usable folder before the items are read; otherwise the unwritable row could not
    // open the box to show that it holds none.
    BoxDatabase::shared().setFolder(_api.boxFolder());
    run(QueueSystem::resetForTesting());
    const Result<QList<QueueItem>> items = run(QueueSystem::getAllItems());
    QVERIFY(items);
    QCOMPARE(items.value().size(), queued);
    // Emptied so that no queued edit is left to be replayed later.
    run(QueueSystem::clearAll());
    run(QueueSystem::resetForTesting());
}

// A create that fails is not queued, so the outcome must tell the caller whether sending again
// could make a second record. NotDelivered means it could not; Uncertain means the first one may
// have been taken.
void TestCrudApi::createOutcomes_data()
{
    using Kind = CrudApi::WriteOutcome::Kind;
    QTest::addColumn<ScriptedAnswer>("answer"); // a status of 0: the port is closed
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("text"); // the answer text; "-" for none

    QTest::newRow("200") << ScriptedAnswer::jsonText(200, R"({"id":7})") << Kind::Accepted << R"({"id":7})";
    QTest::newRow("422") << ScriptedAnswer::jsonText(422, R"({"message":"No"})") << Kind::Rejected
                         << R"({"message":"No"})";
    QTest::newRow("429") << ScriptedAnswer::jsonText(429, R"({"message":"Slow down"})") << Kind::RateLimited << "-";
    // The server says it did not take it: sending it again makes nothing twice.
    for (int status : {502, 503, 504}) {
        // The same status with and without a JSON body: the kind depends on the status alone, and
        // the body decides only whether there is an answer text to pass on.
        QTest::addRow("%d, JSON", status) << ScriptedAnswer::jsonText(status, R"({"message":"Down"})")
                                          << Kind::NotDelivered << R"({"message":"Down"})";
        QTest::addRow("%d, not JSON", status)
            << ScriptedAnswer::text(status, "<html>Unavailable</html>", "text/html") << Kind::NotDelivered << "-";
    }
    ScriptedAnswer refused;
    refused.status = 0; // the case below sends to a closed port
    QTest::newRow("connection refused") << refused << Kind::NotDelivered << "-";
    // The body arrived: the record may exist.
    QTest::newRow("500, JSON") << ScriptedAnswer::jsonText(500, R"({"message":"Oops"})") << Kind::Uncertain
                               << R"({"message":"Oops"})";
    QTest::newRow("500, not JSON") << ScriptedAnswer::text(500, "<html>oops</html>", "text/html") << Kind::Uncertain
                                   << "-";
    QTest::newRow("no answer until the time-out")
        << ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang) << Kind::Uncertain << "-";
    QTest::newRow("dropped after the body")
        << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset) << Kind::Uncertain << "-";
}

void TestCrudApi::createOutcomes()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(CrudApi::WriteOutcome::Kind, kind);
    QFETCH(QString, text);
    // Keeps the row whose server never answers short.
    ApiClient::setTimeoutOverride(300ms);
    // The status of 0 is only the row's marker, and no answer is scripted for it.
    if (answer.status == 0)
        QVERIFY(_api.pointAtClosedPort());
    else
        _api.server->script("POST", QStringLiteral("/api/create"), answer);

    const Json::Object record = parsed(R"({"name":"Ann"})").get_object();
    const CrudApi::WriteOutcome outcome =
        run(CrudApi::createWithOutcome(nullptr, "tok", QStringLiteral("Lead"), record));
    QCOMPARE(outcome.kind, kind);
    // A missing text is compared as "-", which keeps it apart from an answer text that is present
    // but empty.
    QCOMPARE(outcome.answerText().value_or(QStringLiteral("-")), text);
}

void TestCrudApi::reloadPageReadsTheServerFirst()
{
    const QString key = QStringLiteral("TicketF0P1");
    // Row 41 is not in the server's page, so its presence or absence shows which source an answer
    // came from.
    run(HiveService::writeData(key, parsed(R"({"data":{"data":[{"id":41}],"last_page":1,"total":1}})")));
    _api.server->script("POST", QStringLiteral("/api/fetchData"), ScriptedAnswer::json(200, parsed(pageAnswer)));

    // The cache-first read keeps the stored page.
    QCOMPARE(written(run(CrudApi::getData(key, parsed(ticketQuery).get_object(), "tok")).at("data").at("data")),
             QStringLiteral(R"([{"id":41}])"));
    QVERIFY(_api.server->requests().isEmpty());

    // Run twice because the second round starts with the key already stored and registered, where
    // a cache-first read would send nothing and a careless one would register the key again.
    for (int reload = 0; reload < 2; ++reload) {
        const Json::Object answer = run(CrudApi::reloadPage(key, parsed(ticketQuery).get_object(), "tok"));
        QCOMPARE(Json::integer(answer, "statusCode"), 200);
        QCOMPARE(Json::integer(answer, "total"), 25);
        QCOMPARE(written(answer.at("data").at("data")),
                 QStringLiteral(R"([{"id":1,"subject":"Printer"},{"id":2,"subject":"Phone"}])"));
        // The box must hold the same rows as the answer, so the old row 41 is gone from it too.
        QCOMPARE(written(storedObject(key).at("data").at("data")), written(answer.at("data").at("data")));
        // Registered once, however often it is reloaded.
        QCOMPARE(written(registry()), QStringLiteral(R"([{"dataKey":"TicketF0P1","lastUpdated":null}])"));
    }
    // One request for each reload; the getData() call before the loop added none.
    QCOMPARE(_api.server->requestsTo(QStringLiteral("/api/fetchData")).size(), 2);
}

// When the server cannot be reached, a reload falls back to the stored page and reports 200, so
// the caller cannot tell from the status that the page is an old one. With no stored page it gives
// the usual 300.
void TestCrudApi::reloadPageWithoutServerAnswersTheStoredPage()
{
    const QString key = QStringLiteral("TicketF0P1");
    _api.server->script("POST", QStringLiteral("/api/fetchData"),
                        ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset));

    // Nothing stored: the fallback after one attempt, nothing registered.
    QCOMPARE(written(run(CrudApi::reloadPage(key, parsed(ticketQuery).get_object(), "tok"))),
             QStringLiteral(R"({"statusCode":300,"data":[]})"));
    QVERIFY(!_api.server->requestsTo(QStringLiteral("/api/fetchData")).isEmpty());
    // Unlike getData(), which registers its key even when the fetch fails, a reload that got no
    // page leaves the registry alone. The same holds below, where the stored page is given back.
    QVERIFY(registry().empty());

    run(HiveService::writeData(key, parsed(R"({"data":{"data":[{"id":41}],"last_page":1,"total":1}})")));
    const Json::Object answer = run(CrudApi::reloadPage(key, parsed(ticketQuery).get_object(), "tok"));
    QCOMPARE(Json::integer(answer, "statusCode"), 200);
    QCOMPARE(written(answer.at("data").at("data")), QStringLiteral(R"([{"id":41}])"));
    QVERIFY(registry().empty());
}

// Runs the tests on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCrudApi)
#include "test_crud_api.moc"
