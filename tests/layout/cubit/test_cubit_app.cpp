/*
 * Drives a CubitApp against a scripted HTTP server and checks the notes it keeps, the states it
 * emits and the requests it sends. A loading test first scripts the answer for /api/getNotes, then
 * makes a holder and runs the coroutine from fetchNotes() to its end. A StateRecorder, connected
 * before the load of interest, collects the state names. The fixture is set up and torn down
 * around each test function and data row, so the expected request counts begin at zero.
 */
#include "layout/cubit/cubit_app.h"
#include "support/api_fixture.h"

using namespace std::chrono_literals;

namespace {

// The adjacent literals join into one body. The outer "data" is the page and the inner one its
// rows. last_page is 2 because a new holder already reports 1, so a value that was not read would
// show.
const QByteArray notesPage =
    R"({"data":{"data":[{"id":301,"task_id":57,"note":"Driver reinstalled"},{"id":302,"task_id":57,"note":"Toner ordered"}],)"
    R"("current_page":1,"last_page":2,"total":12}})";

// The names of the states a holder emits, in order.
class StateRecorder {
public:
    // Only states emitted after this point are recorded, so the state the holder is already in is
    // missing from the list. The lambda keeps a pointer to this recorder and the connection lasts
    // as long as the holder, so the recorder must stay in place while the holder can still emit.
    explicit StateRecorder(CubitApp &holder)
    {
        QObject::connect(&holder, &CubitApp::stateChanged,
                         [this](const CubitApp::State &state) { names.append(QString::fromLatin1(state->name())); });
    }
    QStringList names;
};

} // namespace

class TestCubitApp : public QObject {
    Q_OBJECT
private slots:
    // When a check in init() fails, Qt Test does not run the test function, so no test works on a
    // half-made fixture.
    void init() { QVERIFY(_api.setUp()); }
    void cleanup() { _api.tearDown(); }

    void startsInTheInitialState();
    void loadsTheFirstPageOfTheTasksNotes();
    void secondLoadReplacesTheRows();
    void refusalEndsInTheErrorState();
    void failuresClearTheLoadingFlag_data();
    void failuresClearTheLoadingFlag();
    void callWhileLoadingDoesNothing();
    void lastPageBelowOneStopsLoading();
    void holderClosedDuringALoad();

private:
    ApiFixture _api;
};

void TestCubitApp::startsInTheInitialState()
{
    CubitApp holder;
    QCOMPARE(holder.state()->name(), "AppInitialState");
    QVERIFY(holder.notes().empty());
    QVERIFY(!holder.isLoading());
    // The start value is 1 and not 0, because a last page below one keeps fetchNotes() from
    // sending anything, as lastPageBelowOneStopsLoading() shows.
    QCOMPARE(holder.lastPage(), 1);
}

void TestCubitApp::loadsTheFirstPageOfTheTasksNotes()
{
    _api.server->script("GET", QStringLiteral("/api/getNotes"),
                        ScriptedAnswer::text(200, notesPage, "application/json"));
    CubitApp holder;
    StateRecorder states(holder);

    QVERIFY(run(holder.fetchNotes(57)).ok());
    QCOMPARE(states.names, (QStringList{"AppNotesLoadingState", "AppNotesLoadedState"}));
    // Comparing the rows as JSON text checks their order and their members together.
    QCOMPARE(
        written(holder.notes()),
        QStringLiteral(
            R"([{"id":301,"task_id":57,"note":"Driver reinstalled"},{"id":302,"task_id":57,"note":"Toner ordered"}])"));
    QCOMPARE(holder.lastPage(), 2);
    QVERIFY(!holder.isLoading());

    const auto sent = _api.server->requests();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().method, QByteArray("GET"));
    QCOMPARE(sent.first().path, QStringLiteral("/api/getNotes"));
    // The query is compared as one string, so the order of its parameters counts too. The argument
    // 57 goes out as id.
    QCOMPARE(sent.first().query.toString(), QStringLiteral("page=1&model=TaskNote&field=task_id&id=57"));
    QCOMPARE(sent.first().header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(sent.first().header("Content-Type"), QByteArray("application/json"));
}

void TestCubitApp::secondLoadReplacesTheRows()
{
    _api.server->script("GET", QStringLiteral("/api/getNotes"),
                        ScriptedAnswer::text(200, notesPage, "application/json"));
    CubitApp holder;
    QVERIFY(run(holder.fetchNotes(57)).ok());
    QVERIFY(run(holder.fetchNotes(57)).ok());
    QCOMPARE(_api.server->requests().size(), 2);
    // Both loads receive the same two rows, so a size of 4 would mean that the second load
    // appended them.
    QCOMPARE(holder.notes().size(), std::size_t(2));
}

// The first, good load fills the holder so that the refusal has something to leave alone: the two
// old rows must still be there after the 401.
void TestCubitApp::refusalEndsInTheErrorState()
{
    _api.server->scriptSequence("GET", QStringLiteral("/api/getNotes"),
                                {ScriptedAnswer::text(200, notesPage, "application/json"),
                                 ScriptedAnswer::jsonText(401, R"({"message":"Unauthenticated."})")});
    CubitApp holder;
    QVERIFY(run(holder.fetchNotes(57)).ok());
    // Connecting only now keeps the states of the good load out of the list.
    StateRecorder states(holder);

    const Status refused = run(holder.fetchNotes(57));
    QCOMPARE(refused.error(),
             QStringLiteral(R"(Failed to load data. Status code: 401, body: {"message":"Unauthenticated."})"));
    QCOMPARE(states.names, (QStringList{"AppNotesLoadingState", "AppNotesErrorState"}));
    QCOMPARE(holder.state()->name(), "AppNotesErrorState");
    QCOMPARE(holder.notes().size(), std::size_t(2));
    QVERIFY(!holder.isLoading());

    // The holder accepts the next call.
    run(holder.fetchNotes(57));
    // The sequence has just two answers, so the result of this third call is not looked at. A
    // third request at the server is proof enough that neither the error state nor the loading
    // flag blocked it.
    QCOMPARE(_api.server->requests().size(), 3);
}

// The body matters only where the fault is None and a request goes out. sends is false for the
// missing token alone, which has to fail before anything is sent.
void TestCubitApp::failuresClearTheLoadingFlag_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<bool>("sends");

    const int none = int(ScriptedAnswer::Fault::None);
    QTest::newRow("no connection") << QByteArray() << int(ScriptedAnswer::Fault::Reset) << true << true;
    QTest::newRow("time-out") << QByteArray() << int(ScriptedAnswer::Fault::Hang) << true << true;
    QTest::newRow("not JSON") << QByteArray("<html>") << none << true << true;
    // From here the bodies are valid JSON of the wrong shape, each at another place: the page, the
    // list of rows, a single row, and last_page, where the text "2" is not converted to a number.
    QTest::newRow("no data page") << QByteArray(R"({"data":[]})") << none << true << true;
    QTest::newRow("rows not a list") << QByteArray(R"({"data":{"data":{},"last_page":1}})") << none << true << true;
    QTest::newRow("a row not a record") << QByteArray(R"({"data":{"data":[1],"last_page":1}})") << none << true << true;
    QTest::newRow("last_page a text") << QByteArray(R"({"data":{"data":[],"last_page":"2"}})") << none << true << true;
    QTest::newRow("no token") << QByteArray() << none << false << false;
}

void TestCubitApp::failuresClearTheLoadingFlag()
{
    QFETCH(QByteArray, body);
    QFETCH(int, fault);
    QFETCH(bool, withToken);
    QFETCH(bool, sends);
    ScriptedAnswer failing = ScriptedAnswer::text(200, body, "application/json");
    failing.fault = ScriptedAnswer::Fault(fault);
    _api.server->script("GET", QStringLiteral("/api/getNotes"), failing);
    if (!withToken)
        QVERIFY(run(CacheHelper::removeData(QStringLiteral("token"))));
    CubitApp holder;
    StateRecorder states(holder);

    const Status failed = run(holder.fetchNotes(57));
    QVERIFY(!failed.ok());
    // The loading state comes first even in the row without a token, so the flag is already up
    // when the token turns out to be missing and must be lowered on that path too.
    QCOMPARE(states.names, (QStringList{"AppNotesLoadingState", "AppNotesErrorState"}));
    QVERIFY(!holder.isLoading());
    // A dropped connection is tried again by the HTTP client.
    QCOMPARE(_api.server->requests().isEmpty(), !sends);

    if (!withToken)
        QVERIFY(run(CacheHelper::saveData(QStringLiteral("token"), Json::Value("tok"))));
    // This answer takes the place of the failing one for the same path. The same holder must now
    // load normally, which shows that the failure left nothing behind that blocks it.
    _api.server->script("GET", QStringLiteral("/api/getNotes"),
                        ScriptedAnswer::text(200, notesPage, "application/json"));
    QVERIFY(run(holder.fetchNotes(57)).ok());
    QCOMPARE(holder.state()->name(), "AppNotesLoadedState");
    QCOMPARE(holder.notes().size(), std::size_t(2));
}

void TestCubitApp::callWhileLoadingDoesNothing()
{
    // The delay keeps the first load waiting for its answer while the second call is made.
    _api.server->script("GET", QStringLiteral("/api/getNotes"),
                        ScriptedAnswer::text(200, notesPage, "application/json").after(100ms));
    CubitApp holder;
    StateRecorder states(holder);
    // A QCoro task starts running when it is called and goes on to its first suspension, so the
    // loading flag is already up before anything waits for the task.
    QCoro::Task<Status> first = holder.fetchNotes(57);
    QVERIFY(holder.isLoading());

    // The second call ends well at once, without a state or a request, so the notes of task 58 are
    // not asked for.
    QVERIFY(run(holder.fetchNotes(58)).ok());
    QCOMPARE(states.names, QStringList{"AppNotesLoadingState"});
    QVERIFY(run(std::move(first)).ok());
    QCOMPARE(_api.server->requests().size(), 1);
    QCOMPARE(states.names, (QStringList{"AppNotesLoadingState", "AppNotesLoadedState"}));
}

// A last_page of 0 is accepted as a good answer and stored. It then stops the next call, which
// still reports success but emits no state and sends nothing.
void TestCubitApp::lastPageBelowOneStopsLoading()
{
    _api.server->script("GET", QStringLiteral("/api/getNotes"),
                        ScriptedAnswer::jsonText(200, R"({"data":{"data":[],"last_page":0}})"));
    CubitApp holder;
    QVERIFY(run(holder.fetchNotes(57)).ok());
    StateRecorder states(holder);
    QVERIFY(run(holder.fetchNotes(57)).ok());
    QVERIFY(states.names.isEmpty());
    QCOMPARE(_api.server->requests().size(), 1);
}

// The holder is deleted while its coroutine waits for an answer 50 ms away. The task belongs to
// the test and outlives the holder, so on resuming it must notice the loss and end with an error
// instead of touching the members.
void TestCubitApp::holderClosedDuringALoad()
{
    _api.server->script("GET", QStringLiteral("/api/getNotes"),
                        ScriptedAnswer::text(200, notesPage, "application/json").after(50ms));
    auto *holder = new CubitApp;
    QCoro::Task<Status> load = holder->fetchNotes(57);
    delete holder;
    QVERIFY(!run(std::move(load)).ok());
}

QTEST_GUILESS_MAIN(TestCubitApp)
#include "test_cubit_app.moc"
