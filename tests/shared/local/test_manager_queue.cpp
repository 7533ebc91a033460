/*
 * Tests the outbox of create and edit requests: how QueueSystem filters, compares and stores them
 * in the "queue_system" box, replays them to a scripted server, and keeps them through restarts
 * and kills. init() sets up the server, the folders and an injected clock; queue() adds a request
 * and moves that clock on, replay() runs one pass, and items() reads back what is stored.
 * Back-offs end at once under the injected clock and are noted in _waits, so repeated failures
 * cost no real waiting. Queue, boxes and events are shared objects, so init() and cleanup() both
 * reset the queue. Two tests start this same program as a child process and kill it, which is why
 * main() handles extra arguments.
 */
#include "Api/crud_api.h"
#include "shared/local/box_database.h"
#include "shared/local/box_files.h"
#include "shared/local/manager_queue.h"
#include "support/api_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <QCoroTimer>

#include <atomic>
#include <cstdio>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

// The _data() tables carry these types in their columns, which QTest can do only for metatypes.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ScriptedAnswer)
Q_DECLARE_METATYPE(Json::Value)
Q_DECLARE_METATYPE(QueueRequest)

namespace {

Json::Object object(const char *text)
{
    return parsed(text).as_object();
}

// Already complete when it returns, so a replay that awaits it as its back-off goes straight on.
QCoro::Task<> finished()
{
    co_return;
}

const QString editPath = QStringLiteral("/api/edit");
const QString createPath = QStringLiteral("/api/create");
const QString token = QStringLiteral("tok-1");

// Without old, oldData stays unset and the body is queued whole. Any old record, even "{}", turns
// the change filter on. The id may be a number, a text or null.
QueueRequest editOf(const QString &model, Json::Value id, const char *body, std::optional<const char *> old = {})
{
    QueueRequest request{model, object(body), false, std::move(id)};
    if (old)
        request.oldData = object(*old);
    return request;
}

QueueRequest createOf(const QString &model, const char *body)
{
    return QueueRequest{model, object(body), true};
}

// The folders of one run of the client, shared with the child process of the kill test.
struct Folders {
    QString prefs;
    QString documents;
};

// The child processes run without the ApiFixture, so they open the parent's stores by folder: the
// cache, where the token is kept, and the boxes behind both BoxDatabase and HiveService.
void pointStoresAt(const Folders &folders)
{
    CacheHelper::resetForTesting(folders.prefs);
    QCoro::waitFor(CacheHelper::init());
    BoxDatabase::shared().setFolder(folders.documents);
    QCoro::waitFor(HiveService::resetForTesting(folders.documents));
}

// The child side of the kill test: replays the outbox until it is killed.
int replayUntilKilled(const Folders &folders)
{
    pointStoresAt(folders);
    // An empty queue does not end the loop, so the child is still alive whenever the parent's kill
    // arrives. There is no messenger, as the child has no screen to report to.
    for (;;)
        QCoro::waitFor(QueueSystem::processQueue(nullptr));
}

// The syncs of box files that have completed; each is counted only after a
// pause, so a caller that did not wait for its sync cannot see it.
std::atomic<int> syncs = 0;
// Milliseconds that countSync() sleeps before it counts: 200 in the durability child, 0 in the
// test that only counts. Both values are atomic so that the observer may run on any thread.
std::atomic<int> syncPauseMs = 0;

void countSync()
{
    QThread::msleep(ulong(syncPauseMs.load()));
    ++syncs;
}

// The child side of the durability test: queues one create, says so with the
// syncs it saw completed, and waits to be killed.
int addThenWait(const Folders &folders)
{
    pointStoresAt(folders);
    // The observer goes in after the stores are open, so only syncs from the add below are slowed
    // and counted.
    syncPauseMs = 200;
    BoxFiles::setSyncObserver(&countSync);
    const Status added =
        QCoro::waitFor(QueueSystem::add(createOf(QStringLiteral("Customer"), R"({"name":"Durable"})")));
    // The parent compares this line byte for byte. Its end of stdout is a pipe, which is buffered,
    // so without the flush the text would stay in the child.
    std::printf("added %d, syncs %d\n", added.ok() ? 1 : 0, syncs.load());
    std::fflush(stdout);
    // The main thread runs no event loop and closes nothing from here on, so the item gets no
    // further help from it on the way to the disk.
    for (;;)
        QThread::sleep(60);
}

// A back-off that lasts until *ends is set; counts the waits that ended.
QCoro::Task<> heldWait(const bool *ends, int *ended)
{
    // Polls on the real event loop, because the injected clock does not move by itself. Both
    // pointers must stay valid until the wait has ended.
    while (!*ends)
        co_await QCoro::sleepFor(5ms);
    ++*ended;
}

// How the server fails a create in the failure table.
enum class CreateFailure { Refused, Unavailable, UnavailableJson, HangsAfterBody, ServerError };

} // namespace

// Stands apart from the other declarations because the enum has to be defined first and the macro
// needs global scope.
Q_DECLARE_METATYPE(CreateFailure)

#define COMPARE_JSON(actual, expected)                                                                                 \
    do {                                                                                                               \
        const QString actualText = written(actual);                                                                    \
        const QString expectedText = written(expected);                                                                \
        QVERIFY2(actualText == expectedText,                                                                           \
                 qPrintable(QStringLiteral("\n  actual:   %1\n  expected: %2").arg(actualText, expectedText)));        \
    } while (false)

class TestManagerQueue : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void storedItemHasElevenKeysInOrder();
    void timeTexts_data();
    void timeTexts();
    void readingStoredMaps_data();
    void readingStoredMaps();

    void changeFilter_data();
    void changeFilter();
    void duplicates_data();
    void duplicates();
    void equalRequestsQueuedAtOnceAreStoredOnce();
    void removedItemsNoLongerBlockEqualRequests();
    void editRepeatsOnlyTheNewestPendingEdit_data();
    void editRepeatsOnlyTheNewestPendingEdit();
    void editsPressedWhileTheFirstIsSentAllArrive();
    void failedDirectEditAnswersAtOnce();
    void failedReplayOfAnOlderEditAddsNothing();

    void replaySendsOnlyTheChangedFields();
    void replayFollowsTheOrderOfQueuing();
    void itemQueuedDuringAReplayIsSentInIt();
    void oneReplayAtATime();
    void manualExecutionNeverSendsBesideTheReplay();
    void itemDeletedWhileBeingSentStaysDeleted_data();
    void itemDeletedWhileBeingSentStaysDeleted();
    void failedEditWaitsAndBecomesFailed();
    void createFailures_data();
    void createFailures();
    void createStoredAfterTwoFailuresIsParked();
    void jsonRejectionMarksTheItemFailed_data();
    void jsonRejectionMarksTheItemFailed();
    void undeliveredAttempts_data();
    void undeliveredAttempts();
    void manualExecution_data();
    void manualExecution();
    void deliveryBarUnlessTheScreenShowedTheResult_data();
    void deliveryBarUnlessTheScreenShowedTheResult();
    void clearsRemoveWhatTheySay();
    void unreadableEntryIsKeptAndSkipped();
    void queuedItemsSurviveARestart();
    void killDuringReplayLosesNothing();
    void onlyTheOutboxWaitsForTheDisk();
    void addedItemSurvivesAKillRightAfterAdd();

private:
    void queue(QueueRequest request);
    QList<QueueItem> items();
    QueueItem onlyItem();
    // Runs one pass to its end, back-offs included, with the messenger whose bars the tests read.
    void replay() { run(QueueSystem::processQueue(_api.messenger.get())); }
    QString textAt(qint64 offsetMs) const;
    // The injected clock: its time moves only when a test or a back-off wait moves it.
    void installClock();
    // One scripted answer serves all later edits until another is scripted; the tests with several
    // failing runs rely on that.
    void scriptEdit(ScriptedAnswer answer) { _api.server->script("POST", editPath, std::move(answer)); }

    ApiFixture _api;
    Folders _folders;
    QDateTime _start;
    qint64 _nowUs = 0; // the injected clock, microseconds after _start
    // The back-offs the queue asked for, in order. An attempt that was delivered or plainly
    // rejected adds none.
    QList<std::chrono::milliseconds> _waits;
    // Counts the replayAttemptFailed signals. A JSON rejection raises none, since the server was
    // reached.
    int _failedAttempts = 0;
};

void TestManagerQueue::init()
{
    QVERIFY(_api.setUp(token));
    _folders = {_api.prefsFolder(), _api.boxFolder()};
    BoxDatabase::shared().setFolder(_folders.documents);
    // The queue is shared by all tests, so its state is dropped before the new clock goes in.
    // Tests that reset it midway install the clock again for the same reason.
    run(QueueSystem::resetForTesting());

    // By default both paths accept; a test that needs another answer scripts the same path again.
    _api.server->script("POST", editPath, ScriptedAnswer::json(200, parsed(R"({"message":"Updated"})")));
    _api.server->script("POST", createPath, ScriptedAnswer::json(200, parsed(R"({"message":"Created"})")));

    _start = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::LocalTime);
    _nowUs = 0;
    _waits.clear();
    _failedAttempts = 0;
    installClock();
    connect(&QueueEvents::instance(), &QueueEvents::replayAttemptFailed, this, [this] { ++_failedAttempts; });
}

void TestManagerQueue::cleanup()
{
    // QueueEvents outlives the test and this object serves every test. Without the disconnect, the
    // next init() would connect a second time and each failure would count twice.
    disconnect(&QueueEvents::instance(), nullptr, this, nullptr);
    // The queue is reset while the fixture's folders still exist.
    run(QueueSystem::resetForTesting());
    _api.tearDown();
}

void TestManagerQueue::queue(QueueRequest request)
{
    const Status added = run(QueueSystem::add(std::move(request)));
    // The macro returns from this helper only: after a failed add the calling test runs on,
    // already marked as failed and with the clock not moved.
    QVERIFY2(added, qPrintable(added.error()));
    _nowUs += 1000; // every request is queued a millisecond after the one before
}

void TestManagerQueue::installClock()
{
    // Works in microseconds: the start in milliseconds times 1000, plus _nowUs. With _nowUs at
    // 1500 the clock reads 10:00:00.001500.
    QueueSystem::setClock({[this] { return QueueTime::fromMicroseconds(_start.toMSecsSinceEpoch() * 1000 + _nowUs); },
                           [this](std::chrono::milliseconds wait) {
                               // A wait is noted, moves the clock by its full length and is over
                               // at once: 4 s add 4,000,000 to _nowUs.
                               _waits.append(wait);
                               _nowUs += wait.count() * 1000;
                               return finished();
                           }});
}

QList<QueueItem> TestManagerQueue::items()
{
    Result<QList<QueueItem>> all = run(QueueSystem::getAllItems());
    if (!all) {
        // QVERIFY2 expands to a plain return, which a function with a result cannot use. The
        // failure is recorded by hand and the caller goes on with an empty list.
        QTest::qFail(qPrintable(all.error()), __FILE__, __LINE__);
        return {};
    }
    return std::move(all).value();
}

QueueItem TestManagerQueue::onlyItem()
{
    const QList<QueueItem> all = items();
    // No item and several items both fail here; the caller then compares against a default item.
    if (all.size() != 1) {
        QTest::qFail(qPrintable(QStringLiteral("%1 items stored, not one").arg(all.size())), __FILE__, __LINE__);
        return {};
    }
    return all.first();
}

// The stored form of a time that many milliseconds after the start: local, without a zone, with
// three fraction digits. toText() adds three more digits only when there are microseconds, so
// whole milliseconds match as they are: textAt(5000) is 2024-05-01T10:00:05.000.
QString TestManagerQueue::textAt(qint64 offsetMs) const
{
    return _start.addMSecs(offsetMs).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

void TestManagerQueue::storedItemHasElevenKeysInOrder()
{
    _nowUs = 1500; // 1.5 ms: the microseconds are written
    queue(editOf(QStringLiteral("Ticket"), 12, R"({"subject":"New"})", R"({"id":12,"subject":"Old"})"));

    // Goes through the shared database, whose folder init() set for the queue, and so reads the
    // raw entry without QueueItem in between.
    Result<Box> box = run(BoxDatabase::shared().openBox(QStringLiteral("queue_system")));
    QVERIFY2(box, qPrintable(box.error()));
    const QList<BoxValue> values = box.value().values();
    QCOMPARE(values.size(), 1);
    const Json::Object stored = values.first().toJson().as_object();

    // The order of the keys is part of the stored form, so they are compared as a list and not as
    // a set.
    QStringList keys;
    for (const auto &entry : stored)
        keys.append(QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size())));
    QCOMPARE(keys, QStringList({"id", "model", "action", "record_id", "request_body", "state", "is_create",
                                "created_at", "executed_at", "retry_count", "fingerprint"}));

    // A random UUID of version 4: the third group starts with 4, the fourth with 8, 9, a or b.
    static const QRegularExpression uuid4(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    const QString id = Json::text(stored, "id");
    QVERIFY2(uuid4.match(id).hasMatch(), qPrintable(id));
    // The entry is filed under the item's own id, so an item can be rewritten or deleted by its id
    // alone.
    QCOMPARE(box.value().keys().first().text(), id);

    // created_at is 1500 microseconds after the start: .001 from textAt(1), then 500. The body has
    // lost nothing but unchanged fields. The fingerprint joins the model, the record id as text,
    // the filtered body and the create flag, and requests are compared by it.
    COMPARE_JSON(stored, Json::Object({{"id", Json::fromQString(id)},
                                       {"model", "Ticket"},
                                       {"action", "edit"},
                                       {"record_id", 12},
                                       {"request_body", object(R"({"subject":"New"})")},
                                       {"state", "pending"},
                                       {"is_create", false},
                                       {"created_at", Json::fromQString(textAt(1) + QStringLiteral("500"))},
                                       {"executed_at", nullptr},
                                       {"retry_count", 0},
                                       {"fingerprint", R"(["Ticket","12"]{subject: New}false)"}}));
}

void TestManagerQueue::timeTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("local");
    QTest::addColumn<int>("microseconds");
    QTest::addColumn<QString>("written");

    const QDateTime local(QDate(2024, 5, 1), QTime(10, 20, 30, 123), Qt::LocalTime);
    QTest::newRow("milliseconds") << "2024-05-01T10:20:30.123" << local << 0 << "2024-05-01T10:20:30.123";
    QTest::newRow("microseconds kept, not rounded")
        << "2024-05-01T10:20:30.123999" << local << 999 << "2024-05-01T10:20:30.123999";
    QTest::newRow("digits below microseconds dropped")
        << "2024-05-01T10:20:30.1230051" << local << 5 << "2024-05-01T10:20:30.123005";
    // .1 means 100 ms, hence the 123 ms of the common time less 23.
    QTest::newRow("short fraction") << "2024-05-01T10:20:30.1" << local.addMSecs(-23) << 0 << "2024-05-01T10:20:30.100";
    // The expected local time is worked out by Qt, so the row holds in whatever time zone the test
    // runs.
    const QDateTime utc(QDate(2024, 5, 1), QTime(10, 20, 30, 123), Qt::UTC);
    QTest::newRow("UTC becomes local") << "2024-05-01T10:20:30.123Z" << utc.toLocalTime() << 0
                                       << utc.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // An invalid QDateTime marks a text that must not parse; timeTexts() then stops after checking
    // that there is no value.
    QTest::newRow("not a time") << "yesterday" << QDateTime() << 0 << "";
}

void TestManagerQueue::timeTexts()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, local);
    QFETCH(int, microseconds);
    QFETCH(QString, written);

    const std::optional<QueueTime> time = QueueTime::parse(text);
    QCOMPARE(time.has_value(), local.isValid());
    if (!time)
        return;
    QCOMPARE(time->dateTime, local);
    QCOMPARE(time->microseconds, microseconds);
    QCOMPARE(time->toText(), written);
}

void TestManagerQueue::readingStoredMaps_data()
{
    QTest::addColumn<Json::Value>("stored");
    QTest::addColumn<bool>("readable");

    const char *whole = R"({"id":"a","model":"Customer","action":"edit","record_id":"57","request_body":{"x":1},)"
                        R"("state":"failed","is_create":false,"created_at":"2024-05-01T10:00:00.000",)"
                        R"("executed_at":"2024-05-01T10:00:01.000","retry_count":6,"fingerprint":"f"})";
    QTest::newRow("whole item") << parsed(whole) << true;
    Json::Object item = parsed(whole).as_object();
    // Both helpers change a copy, so a row differs from the whole item in one key and a failure
    // points to that key.
    const auto without = [&](const char *key) {
        Json::Object copy = item;
        copy.erase(key);
        return Json::Value(copy);
    };
    const auto with = [&](const char *key, Json::Value value) {
        Json::Object copy = item;
        copy[key] = std::move(value);
        return Json::Value(copy);
    };
    // The rows up to the loop stay readable: the count and the execution time have a fallback when
    // missing, and an item may have no record id.
    QTest::newRow("retry count missing") << without("retry_count") << true;
    QTest::newRow("execution time missing") << without("executed_at") << true;
    QTest::newRow("execution time null") << with("executed_at", nullptr) << true;
    QTest::newRow("record id null") << with("record_id", nullptr) << true;
    // No fallback exists for these keys; one of them missing makes the whole item unreadable.
    for (const char *key : {"id", "model", "action", "state", "created_at", "fingerprint", "request_body", "is_create"})
        QTest::newRow(qPrintable(QStringLiteral("%1 missing").arg(key))) << without(key) << false;
    QTest::newRow("id not a text") << with("id", 5) << false;
    QTest::newRow("body a list") << with("request_body", Json::Array{1}) << false;
    QTest::newRow("create flag a text") << with("is_create", "false") << false;
    QTest::newRow("retry count a text") << with("retry_count", "2") << false;
    QTest::newRow("creation time not a time") << with("created_at", "soon") << false;
    QTest::newRow("execution time not a time") << with("executed_at", 5) << false;
    QTest::newRow("not a map") << Json::Value(Json::Array{}) << false;
}

void TestManagerQueue::readingStoredMaps()
{
    QFETCH(Json::Value, stored);
    QFETCH(bool, readable);

    const Result<QueueItem> item = QueueItem::fromJson(stored);
    QCOMPARE(item.ok(), readable);
    if (!readable)
        return;
    // Read back and written again, the item keeps what it held; a missing
    // count reads as 0 and a missing execution time as none.
    Json::Object expected = stored.as_object();
    if (!expected.contains("retry_count"))
        expected["retry_count"] = 0;
    if (!expected.contains("executed_at"))
        expected["executed_at"] = nullptr;
    // COMPARE_JSON compares written text, which depends on key order. The expected values are
    // therefore laid out in the order toJson() uses, so that only the values count here;
    // storedItemHasElevenKeysInOrder() checks the order.
    Json::Object reordered;
    for (const auto &entry : item.value().toJson())
        reordered[entry.key()] = expected.at(entry.key());
    COMPARE_JSON(item.value().toJson(), reordered);
}

void TestManagerQueue::changeFilter_data()
{
    QTest::addColumn<QueueRequest>("request");
    QTest::addColumn<Json::Value>("sent");

    const auto edit = [](const char *body, std::optional<const char *> old) {
        return editOf(QStringLiteral("Customer"), 57, body, old);
    };
    // Numbers are compared by value, so both fields drop out and {} is left. Such a request is
    // still queued and sent, with an empty object as its body.
    QTest::newRow("integer 1 equals real 1.0") << edit(R"({"a":1,"b":2.0})", R"({"a":1.0,"b":2})") << parsed("{}");
    QTest::newRow("text 1 differs from number 1") << edit(R"({"a":"1"})", R"({"a":1})") << parsed(R"({"a":"1"})");
    QTest::newRow("changed text kept, equal text dropped")
        << edit(R"({"name":"Ann","phone":"555"})", R"({"id":57,"name":"Ann","phone":"123"})")
        << parsed(R"({"phone":"555"})");
    QTest::newRow("lists are always kept")
        << edit(R"({"tags":[1,2]})", R"({"tags":[1,2]})") << parsed(R"({"tags":[1,2]})");
    QTest::newRow("maps are always kept")
        << edit(R"({"address":{"city":"X"}})", R"({"address":{"city":"X"}})") << parsed(R"({"address":{"city":"X"}})");
    // note is null in the body and absent from the old record, which counts as no change; city is
    // new and stays.
    QTest::newRow("absent key counts as null")
        << edit(R"({"note":null,"city":"X"})", R"({})") << parsed(R"({"city":"X"})");
    // a drops out as true against true. b stays, because true and the number 1 are not taken as
    // equal.
    QTest::newRow("booleans by value, not as numbers")
        << edit(R"({"a":true,"b":true})", R"({"a":true,"b":1})") << parsed(R"({"b":true})");
    QTest::newRow("fraction differs from integer") << edit(R"({"a":1.5})", R"({"a":1})") << parsed(R"({"a":1.5})");
    QTest::newRow("order of the body kept")
        << edit(R"({"z":1,"a":2,"m":3})", R"({"a":0})") << parsed(R"({"z":1,"a":2,"m":3})");
    QTest::newRow("without the old record the body is sent whole")
        << edit(R"({"a":1,"b":null})", std::nullopt) << parsed(R"({"a":1,"b":null})");
    // Body and old record are the same here, so a filter run on creates would leave {}.
    QueueRequest create = createOf(QStringLiteral("Customer"), R"({"a":1})");
    create.oldData = object(R"({"a":1})");
    QTest::newRow("a create is never filtered") << create << parsed(R"({"a":1})");
}

void TestManagerQueue::changeFilter()
{
    QFETCH(QueueRequest, request);
    QFETCH(Json::Value, sent);

    queue(request);
    COMPARE_JSON(onlyItem().requestBody, sent);

    replay();
    const QList<RecordedRequest> requests = _api.server->requestsTo(request.isCreate ? createPath : editPath);
    QCOMPARE(requests.size(), 1);
    // Compared as bytes, so the key order and the way numbers are written count as well.
    QCOMPARE(requests.first().body, Json::writeBytes(sent));
}

void TestManagerQueue::duplicates_data()
{
    QTest::addColumn<QueueRequest>("first");
    QTest::addColumn<QueueRequest>("second");
    QTest::addColumn<int>("stored");

    const auto edit = [](const QString &model, Json::Value id, const char *body, const char *old) {
        return editOf(model, std::move(id), body, old);
    };
    const QString customer = QStringLiteral("Customer");
    // The old phones differ, but both edits filter down to {"phone":"555"}. Requests are compared
    // after the filter, so the second is a repeat.
    QTest::newRow("same edit again") << edit(customer, 57, R"({"phone":"555"})", R"({"phone":"1"})")
                                     << edit(customer, 57, R"({"phone":"555"})", R"({"phone":"2"})") << 1;
    QTest::newRow("same change to another record")
        << edit(customer, 57, R"({"phone":"555"})", "{}") << edit(customer, 58, R"({"phone":"555"})", "{}") << 2;
    QTest::newRow("same change to another model") << edit(customer, 57, R"({"phone":"555"})", "{}")
                                                  << edit(QStringLiteral("Leads"), 57, R"({"phone":"555"})", "{}") << 2;
    QTest::newRow("record id as number and as text")
        << edit(customer, 57, R"({"phone":"555"})", "{}") << edit(customer, "57", R"({"phone":"555"})", "{}") << 1;
    // Different fields were submitted, but neither had changed: both bodies become {} for the same
    // record.
    QTest::newRow("edits without changes of one record")
        << edit(customer, 57, R"({"phone":"1"})", R"({"phone":"1"})")
        << edit(customer, 57, R"({"name":"A"})", R"({"name":"A"})") << 1;
    // In the first edit fax goes from "2" to null, a change that stays in the body. In the second
    // the old record has no fax, which counts as null, so fax drops out. The bodies
    // {"phone","fax"} and {"phone"} differ, and two items are stored.
    QTest::newRow("resent edit without its null values is another request")
        << edit(customer, 57, R"({"phone":"555","fax":null})", R"({"phone":"1","fax":"2"})")
        << edit(customer, 57, R"({"phone":"555","fax":null})", "{}") << 2;
    QTest::newRow("same note twice") << createOf(QStringLiteral("TicketNote"), R"({"ticket_id":3,"note":"Hi"})")
                                     << createOf(QStringLiteral("TicketNote"), R"({"ticket_id":3,"note":"Hi"})") << 1;
    // Model, body and missing record id agree; the create flag alone keeps the two apart.
    QTest::newRow("create and edit of one body")
        << createOf(customer, R"({"phone":"555"})") << editOf(customer, nullptr, R"({"phone":"555"})") << 2;
    QTest::newRow("other value") << createOf(customer, R"({"phone":"555"})") << createOf(customer, R"({"phone":"556"})")
                                 << 2;
    // The change filter takes 1 and 1.0 as equal, but the comparison of whole requests goes by
    // written text, where they differ.
    QTest::newRow("real and integer are written apart")
        << createOf(customer, R"({"n":1})") << createOf(customer, R"({"n":1.0})") << 2;
}

void TestManagerQueue::duplicates()
{
    QFETCH(QueueRequest, first);
    QFETCH(QueueRequest, second);
    QFETCH(int, stored);

    queue(first);
    // add() succeeds for a repeat as well, so queue() passes and only the number of items shows
    // what was stored.
    queue(second);
    QCOMPARE(items().size(), stored);
}

// The second add starts while the first is still waiting to write. A check against the stored
// items alone would find nothing yet and let both in.
void TestManagerQueue::equalRequestsQueuedAtOnceAreStoredOnce()
{
    // The 61st rewrite of one item starts a compaction of the box file, which
    // keeps the box busy: the two adds below both wait for their write.
    queue(createOf(QStringLiteral("Customer"), R"({"name":"Ann"})"));
    const QString id = onlyItem().id;
    const auto deliver = [](Json::Object) -> QCoro::Task<bool> { co_return true; };
    for (int i = 0; i < 60; ++i)
        QVERIFY(run(QueueSystem::executeManual(id, deliver)));
    // Left running on purpose: this is the rewrite that keeps the box busy while the two adds
    // start.
    QCoro::Task<bool> compacting = QueueSystem::executeManual(id, deliver);

    const QueueRequest request = createOf(QStringLiteral("CustomerNote"), R"({"customer_id":4,"note":"Call back"})");
    QCoro::Task<Status> first = QueueSystem::add(request);
    QCoro::Task<Status> second = QueueSystem::add(request);
    // Shows that the first add is really waiting. Were it complete here, the overlap this test is
    // about would not have happened.
    QVERIFY(!first.isReady());
    QVERIFY(run(std::move(compacting)));
    QVERIFY(run(std::move(first)));
    QVERIFY(run(std::move(second)));
    // The customer and one note.
    QCOMPARE(items().size(), 2);
}

// A create is held back by an equal item for as long as that item is stored, even when it is done.
// Each way of removing items must therefore also free the queue to take the same request again.
void TestManagerQueue::removedItemsNoLongerBlockEqualRequests()
{
    const QueueRequest request = createOf(QStringLiteral("Customer"), R"({"name":"Ann"})");
    const auto storedAfterQueuingAgain = [&] {
        queue(request);
        return items().size();
    };

    queue(request);
    QVERIFY(run(QueueSystem::deleteItem(onlyItem().id)));
    QCOMPARE(storedAfterQueuingAgain(), 1);

    QVERIFY(run(QueueSystem::executeManual(onlyItem().id, [](Json::Object) -> QCoro::Task<bool> { co_return true; })));
    QCOMPARE(storedAfterQueuingAgain(), 1); // a done item still counts
    QVERIFY(run(QueueSystem::clearDone()));
    QCOMPARE(storedAfterQueuingAgain(), 1);

    QVERIFY(run(QueueSystem::clearAll()));
    QVERIFY(!QFile::exists(_folders.documents + QStringLiteral("/queue_system.hive")));
    QCOMPARE(storedAfterQueuingAgain(), 1); // a new, empty box
    QVERIFY(QFile::exists(_folders.documents + QStringLiteral("/queue_system.hive")));
}

// An edit counts as a repeat only of the newest pending edit of its record. In Stop, Play, Stop
// the third equals the first, yet dropping it would leave the plan playing, so all three are
// stored and sent.
void TestManagerQueue::editRepeatsOnlyTheNewestPendingEdit_data()
{
    QTest::addColumn<QStringList>("states"); // queued in turn for one plan; "done" delivers the one before
    QTest::addColumn<int>("stored");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("Stop, Play, Stop") << QStringList{"Stop", "Play", "Stop"} << 3
                                      << QStringList{"Stop", "Play", "Stop"};
    QTest::newRow("two equal Stops in a row") << QStringList{"Stop", "Stop"} << 1 << QStringList{"Stop"};
    QTest::newRow("Stop, Play, Play") << QStringList{"Stop", "Play", "Play"} << 2 << QStringList{"Stop", "Play"};
    // The first Stop is delivered through the callback and never reaches the server, so the replay
    // sends just the second.
    QTest::newRow("Stop again after it was delivered")
        << QStringList{"Stop", "done", "Stop"} << 2 << QStringList{"Stop"};
}

void TestManagerQueue::editRepeatsOnlyTheNewestPendingEdit()
{
    QFETCH(QStringList, states);
    QFETCH(int, stored);
    QFETCH(QStringList, sent);
    const auto deliver = [](Json::Object) -> QCoro::Task<bool> { co_return true; };
    for (const QString &state : states) {
        if (state == u"done") {
            // items() lists by id and not by time. last() is the right item here because the one
            // row with "done" has a single item at that point.
            QVERIFY(run(QueueSystem::executeManual(items().last().id, deliver)));
            continue;
        }
        const QByteArray body = QStringLiteral(R"({"status":"%1"})").arg(state).toUtf8();
        queue(editOf(QStringLiteral("DeliveryControl"), 8, body.constData()));
    }
    QCOMPARE(items().size(), stored);

    replay();
    QStringList bodies;
    for (const RecordedRequest &request : _api.server->requestsTo(editPath))
        bodies.append(Json::text(request.json().value_or(Json::Object()).as_object(), "status"));
    // The plan ends as the last press left it.
    QCOMPARE(bodies, sent);
}

// The edit being sent is still pending in the box while the later presses come in. The replay has
// to pick them up in the same run and in the order pressed.
void TestManagerQueue::editsPressedWhileTheFirstIsSentAllArrive()
{
    queue(editOf(QStringLiteral("DeliveryControl"), 8, R"({"status":"Stop"})"));
    // The 400 ms before the first answer leave time to queue two more edits; the immediate second
    // answer serves both of them.
    _api.server->scriptSequence(
        "POST", editPath,
        {ScriptedAnswer::json(200, parsed("{}")).after(400ms), ScriptedAnswer::json(200, parsed("{}"))});
    QCoro::Task<> replaying = QueueSystem::processQueue(_api.messenger.get());
    // Kept in a variable and checked after the replay has been waited for. A failing QVERIFY
    // returns at once and would leave the run going past the end of the test.
    const bool sending = QTest::qWaitFor([&] { return _api.server->requestsTo(editPath).size() == 1; }, 5000);
    // Play, then Stop again, while the first Stop waits for its answer.
    queue(editOf(QStringLiteral("DeliveryControl"), 8, R"({"status":"Play"})"));
    // Equal to the Stop on its way, but the newest pending edit is Play by now, so it is stored.
    queue(editOf(QStringLiteral("DeliveryControl"), 8, R"({"status":"Stop"})"));
    run(std::move(replaying));
    QVERIFY(sending);

    QStringList bodies;
    for (const RecordedRequest &request : _api.server->requestsTo(editPath))
        bodies.append(Json::text(request.json().value_or(Json::Object()).as_object(), "status"));
    QCOMPARE(bodies, QStringList({"Stop", "Play", "Stop"})); // the plan ends stopped
    for (const QueueItem &item : items())
        QCOMPARE(item.state, QueueStates::done);
}

// An edit that cannot reach the server queues itself and sets off a replay. With the port closed
// that replay runs into back-offs, and the caller must get its answer without sitting through
// them.
void TestManagerQueue::failedDirectEditAnswersAtOnce()
{
    queue(editOf(QStringLiteral("Customer"), 1, R"({"phone":"1"})"));
    queue(createOf(QStringLiteral("Task"), R"({"title":"A"})"));
    QVERIFY(_api.pointAtClosedPort());
    // Back-offs that last until the test lets them end.
    bool waitsEnd = false;
    int waitsEnded = 0;
    // Unlike the clock of installClock(), this one holds each back-off until waitsEnd is set. An
    // edit that waited for the replay would miss the one-second limit below.
    QueueSystem::setClock({[this] { return QueueTime::fromMicroseconds(_start.toMSecsSinceEpoch() * 1000 + _nowUs); },
                           [&](std::chrono::milliseconds wait) {
                               _waits.append(wait);
                               return heldWait(&waitsEnd, &waitsEnded);
                           }});

    QElapsedTimer took;
    took.start();
    QCoro::Task<CrudApi::WriteOutcome> editing =
        CrudApi::editWithOutcome(nullptr, token, QStringLiteral("Customer"), QStringLiteral("2"),
                                 object(R"({"id":2,"phone":"1"})"), object(R"({"phone":"2"})"));
    const bool answered = QTest::qWaitFor([&] { return editing.isReady(); }, 1000);
    const qint64 elapsed = took.elapsed();
    // Released before anything is checked, so that run() below can finish even if the edit did
    // wait for the replay.
    waitsEnd = true;
    const CrudApi::WriteOutcome outcome = run(std::move(editing));
    QVERIFY2(answered, "the edit waited for the replay");
    QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
    QCOMPARE(outcome.kind, CrudApi::WriteOutcome::Kind::Queued);

    // The replay goes on by itself: every item is tried once.
    QTRY_COMPARE(waitsEnded, 3);
    const QList<QueueItem> all = items();
    // The two items queued at the start and the edit that failed.
    QCOMPARE(all.size(), 3);
    for (const QueueItem &item : all) {
        QCOMPARE(item.state, QueueStates::pending);
        QCOMPARE(item.retryCount, 1);
    }
}

// The replay sends an edit through the call that queues it again on failure. The older Stop is not
// the newest pending edit, so an ordinary add would store it a second time; the replay's own send
// must not add a third item.
void TestManagerQueue::failedReplayOfAnOlderEditAddsNothing()
{
    queue(editOf(QStringLiteral("DeliveryControl"), 8, R"({"status":"Stop"})"));
    queue(editOf(QStringLiteral("DeliveryControl"), 8, R"({"status":"Play"})"));
    scriptEdit(ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset));
    replay();
    // Each failed send comes back through the edit's failure path and stays its one item.
    const QList<QueueItem> all = items();
    QCOMPARE(all.size(), 2);
    for (const QueueItem &item : all) {
        QCOMPARE(item.state, QueueStates::pending);
        QCOMPARE(item.retryCount, 1);
    }
}

void TestManagerQueue::replaySendsOnlyTheChangedFields()
{
    queue(editOf(QStringLiteral("Customer"), 57, R"({"name":"Ann","phone":"555"})",
                 R"({"id":57,"name":"Ann","phone":"123"})"));
    // Five seconds after the start, which is the execution time expected below as textAt(5000).
    _nowUs = 5'000'000;
    replay();

    const QList<RecordedRequest> requests = _api.server->requestsTo(editPath);
    QCOMPARE(requests.size(), 1);
    const RecordedRequest &sent = requests.first();
    QCOMPARE(sent.method, QByteArray("POST"));
    // Model and record id travel in the query; the body holds nothing but the changed field.
    QCOMPARE(sent.query.toString(), QStringLiteral("model=Customer&id=57"));
    QCOMPARE(sent.body, QByteArray(R"({"phone":"555"})"));
    QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok-1"));
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(sent.header("Accept"), QByteArray("application/json"));

    const QueueItem item = onlyItem();
    QCOMPARE(item.state, QStringLiteral("done"));
    QVERIFY(item.executedAt);
    QCOMPARE(item.executedAt->toText(), textAt(5000));
    QCOMPARE(item.retryCount, 0);
    QVERIFY(_waits.isEmpty());
    QCOMPARE(_failedAttempts, 0);
    QVERIFY(!_api.messenger->bars.isEmpty());
    QCOMPARE(_api.messenger->bars.last().text, QStringLiteral("Updated successfully"));

    replay(); // the next run removes the done item and sends nothing
    QVERIFY(items().isEmpty());
    QCOMPARE(_api.server->requestsTo(editPath).size(), 1);
}

void TestManagerQueue::replayFollowsTheOrderOfQueuing()
{
    // Eight edits of one record, queued one after the other: the ids are random,
    // so only the order of queuing brings them in order.
    QStringList queued;
    for (int i = 0; i < 8; ++i) {
        // The phones run from 100 to 107, all different, so no edit is dropped as a repeat of the
        // one before.
        const std::string body = "{\"phone\":\"" + std::to_string(100 + i) + "\"}";
        queue(editOf(QStringLiteral("Customer"), 57, body.c_str()));
        queued.append(QString::fromStdString(body));
    }
    // Two at the same moment go by id.
    _nowUs += 1000;
    const qint64 moment = _nowUs;
    queue(createOf(QStringLiteral("Task"), R"({"title":"A"})"));
    // queue() has moved the clock on, so it is set back to give both tasks the same creation time.
    _nowUs = moment;
    queue(createOf(QStringLiteral("Task"), R"({"title":"B"})"));

    QStringList tied;
    for (const QueueItem &item : items()) {
        if (item.isCreate)
            tied.append(QString::fromStdString(Json::write(item.requestBody)));
    }
    replay();

    QStringList edits;
    for (const RecordedRequest &request : _api.server->requestsTo(editPath))
        edits.append(QString::fromUtf8(request.body));
    QCOMPARE(edits, queued);
    QStringList creates;
    for (const RecordedRequest &request : _api.server->requestsTo(createPath))
        creates.append(QString::fromUtf8(request.body));
    QCOMPARE(creates, tied); // items() lists in id order
}

void TestManagerQueue::itemQueuedDuringAReplayIsSentInIt()
{
    queue(editOf(QStringLiteral("Customer"), 1, R"({"phone":"1"})"));
    scriptEdit(ScriptedAnswer::json(200, parsed("{}")).after(50ms));
    std::optional<QCoro::Task<Status>> adding;
    // The add starts inside the signal, while the replay waits 50 ms for its first answer. The
    // optional keeps the task alive after the handler returns and stops the second request from
    // starting another add.
    connect(_api.server.get(), &StandInBackend::requestReceived, this, [&](const RecordedRequest &request) {
        if (request.path == editPath && !adding)
            adding = QueueSystem::add(editOf(QStringLiteral("Customer"), 2, R"({"phone":"2"})"));
    });
    replay();
    QVERIFY(adding);
    QVERIFY(run(std::move(*adding)));
    QCOMPARE(_api.server->requestsTo(editPath).size(), 2);
    QCOMPARE(_api.server->requestsTo(editPath).last().query.toString(), QStringLiteral("model=Customer&id=2"));
}

void TestManagerQueue::oneReplayAtATime()
{
    queue(editOf(QStringLiteral("Customer"), 1, R"({"phone":"1"})"));
    scriptEdit(ScriptedAnswer::json(200, parsed("{}")).after(300ms));

    // The first run is always waited for, so that no run outlives the test.
    QCoro::Task<> first = QueueSystem::processQueue(_api.messenger.get());
    const bool sending = QTest::qWaitFor([&] { return _api.server->requestsTo(editPath).size() == 1; }, 5000);
    QCoro::Task<> second = QueueSystem::processQueue(_api.messenger.get());
    // A run that finds another one under way returns without waiting, so its task is complete
    // straight after the call.
    const bool returnedAtOnce = second.isReady();
    run(std::move(first));
    QVERIFY(sending);
    QVERIFY(returnedAtOnce);

    replay(); // the flag is down again: a new run starts
    // Still one request: the new run found the item done and removed it without sending.
    QCOMPARE(_api.server->requestsTo(editPath).size(), 1);
    QVERIFY(items().isEmpty());
}

// If both ways of sending overlapped, one edit would go out twice. executeManual() is called while
// the replay waits for its answer, and the callback reads the stored state at the moment of
// sending, which shows whether it waited its turn.
void TestManagerQueue::manualExecutionNeverSendsBesideTheReplay()
{
    queue(editOf(QStringLiteral("Customer"), 1, R"({"phone":"1"})"));
    const QString id = onlyItem().id;
    scriptEdit(ScriptedAnswer::json(200, parsed("{}")).after(300ms));

    QCoro::Task<> replaying = QueueSystem::processQueue(_api.messenger.get());
    const bool sending = QTest::qWaitFor([&] { return _api.server->requestsTo(editPath).size() == 1; }, 5000);
    QString stateWhenSentByHand;
    const bool delivered = run(QueueSystem::executeManual(id, [&](Json::Object) -> QCoro::Task<bool> {
        const Result<QList<QueueItem>> all = co_await QueueSystem::getAllItems();
        stateWhenSentByHand = all.value().first().state;
        co_return true;
    }));
    run(std::move(replaying));
    QVERIFY(sending);
    QVERIFY(delivered);
    QCOMPARE(stateWhenSentByHand, QStringLiteral("done")); // the replay had finished with it
}

void TestManagerQueue::itemDeletedWhileBeingSentStaysDeleted_data()
{
    QTest::addColumn<QueueRequest>("request");
    QTest::addColumn<QString>("path");
    QTest::addColumn<ScriptedAnswer>("answer");

    QTest::newRow("delivered") << editOf(QStringLiteral("Customer"), 1, R"({"phone":"1"})") << editPath
                               << ScriptedAnswer::json(200, parsed("{}")).after(200ms);
    QTest::newRow("not delivered") << createOf(QStringLiteral("Customer"), R"({"name":"Ann"})") << createPath
                                   << ScriptedAnswer::text(500, "<html>Error</html>", "text/html").after(200ms);
}

// The item is deleted during the 200 ms before the answer. Whatever the replay then has to record,
// a done state or a failed attempt, it must not write the item back into the box.
void TestManagerQueue::itemDeletedWhileBeingSentStaysDeleted()
{
    QFETCH(QueueRequest, request);
    QFETCH(QString, path);
    QFETCH(ScriptedAnswer, answer);

    queue(request);
    _api.server->script("POST", path, answer);
    QCoro::Task<> replaying = QueueSystem::processQueue(_api.messenger.get());
    const bool sending = QTest::qWaitFor([&] { return !_api.server->requestsTo(path).isEmpty(); }, 5000);
    const Status deleted = run(QueueSystem::deleteItem(onlyItem().id));
    run(std::move(replaying));
    QVERIFY(sending);
    QVERIFY(deleted);
    QVERIFY(items().isEmpty());
}

void TestManagerQueue::failedEditWaitsAndBecomesFailed()
{
    queue(editOf(QStringLiteral("Customer"), 57, R"({"phone":"555"})", R"({"phone":"1"})"));
    scriptEdit(ScriptedAnswer::text(500, "<html><body>Server Error</body></html>", "text/html"));

    QList<qint64> counts;
    for (int run = 0; run < 7; ++run) {
        replay();
        counts.append(onlyItem().retryCount); // the edit call's own queuing adds nothing
    }
    // The wait starts at 4 s and doubles up to a limit of 60 s: 4, 8, 16, 32, then 60 where 64
    // would follow. The sixth failure turns the item to failed, so the seventh run sends nothing,
    // waits for nothing and leaves the count at 6.
    QCOMPARE(_waits, QList<std::chrono::milliseconds>({4s, 8s, 16s, 32s, 60s, 60s}));
    QCOMPARE(counts, QList<qint64>({1, 2, 3, 4, 5, 6, 6}));
    QCOMPARE(onlyItem().state, QStringLiteral("failed"));
    QVERIFY(!onlyItem().executedAt);
    QCOMPARE(_api.server->requestsTo(editPath).size(), 6);
    QCOMPARE(_failedAttempts, 6);
}

void TestManagerQueue::createFailures_data()
{
    QTest::addColumn<CreateFailure>("failure");
    QTest::addColumn<QList<std::chrono::milliseconds>>("waits"); // after seven runs
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("parked");

    // In the first three rows the server did not take the create, so it is retried up to the same
    // limit as an edit. After a hang or a 500 the record may exist already; sending again could
    // create it twice, so the item is parked after two attempts, still pending.
    const QList<std::chrono::milliseconds> toTheLimit{4s, 8s, 16s, 32s, 60s, 60s};
    QTest::newRow("connection refused") << CreateFailure::Refused << toTheLimit << "failed" << false;
    QTest::newRow("503, not JSON") << CreateFailure::Unavailable << toTheLimit << "failed" << false;
    QTest::newRow("503, JSON") << CreateFailure::UnavailableJson << toTheLimit << "failed" << false;
    QTest::newRow("no answer after the body arrived")
        << CreateFailure::HangsAfterBody << QList<std::chrono::milliseconds>{4s, 8s} << "pending" << true;
    QTest::newRow("500, JSON") << CreateFailure::ServerError << QList<std::chrono::milliseconds>{4s, 8s} << "pending"
                               << true;
}

void TestManagerQueue::createFailures()
{
    QFETCH(CreateFailure, failure);
    QFETCH(QList<std::chrono::milliseconds>, waits);
    QFETCH(QString, state);
    QFETCH(bool, parked);
    // Keeps the hanging row short: the client gives up on an answer after 300 ms.
    ApiClient::setTimeoutOverride(300ms);
    const auto fail = [&] {
        switch (failure) {
        case CreateFailure::Refused: QVERIFY(_api.pointAtClosedPort()); break;
        case CreateFailure::Unavailable:
            _api.server->script("POST", createPath,
                                ScriptedAnswer::text(503, "<html>Service Unavailable</html>", "text/html"));
            break;
        case CreateFailure::UnavailableJson:
            _api.server->script("POST", createPath, ScriptedAnswer::json(503, parsed(R"({"message":"Down"})")));
            break;
        case CreateFailure::HangsAfterBody:
            _api.server->script("POST", createPath, ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang));
            break;
        case CreateFailure::ServerError:
            _api.server->script("POST", createPath, ScriptedAnswer::json(500, parsed(R"({"message":"Oops"})")));
            break;
        }
    };
    const auto recover = [&] {
        QVERIFY(_api.pointAtServer());
        _api.server->script("POST", createPath, ScriptedAnswer::json(200, parsed(R"({"message":"Created"})")));
    };

    // Failing for good: sent again until the edits' limit, or parked.
    queue(createOf(QStringLiteral("Customer"), R"({"name":"Ann"})"));
    fail();
    for (int run = 0; run < 7; ++run)
        replay();
    QCOMPARE(_waits, waits);
    QueueItem item = onlyItem();
    QCOMPARE(item.state, state);
    // One attempt, one wait. The runs after the limit or after the parking add neither.
    QCOMPARE(item.retryCount, qint64(waits.size()));
    QCOMPARE(item.isParked(), parked);
    // With the port closed the requests cannot reach the test server, so it has nothing to count;
    // in the other rows it saw every attempt.
    if (failure != CreateFailure::Refused)
        QCOMPARE(_api.server->requestsTo(createPath).size(), waits.size());
    else
        QVERIFY(_api.server->requestsTo(createPath).isEmpty());
    // Clears the way for the second half, where onlyItem() expects a single item again.
    QVERIFY(run(QueueSystem::deleteItem(item.id)));

    // Failing twice, then the server is back: a create that it did not take
    // goes out by itself; a parked one stays for the person.
    _waits.clear();
    _api.server->clearRequests();
    // The failure set above is still in force for the next two runs.
    queue(createOf(QStringLiteral("Customer"), R"({"name":"Bea"})"));
    replay();
    replay();
    recover();
    replay();
    item = onlyItem();
    QCOMPARE(item.state, parked ? QStringLiteral("pending") : QStringLiteral("done"));
    QCOMPARE(item.isParked(), parked);
    QCOMPARE(item.retryCount, 2);
    // A fourth run sends nothing in any row: a done item is removed, a parked one is passed over.
    replay();
    // Expected requests: 0 + 1 when the port was closed, 2 + 1 after the two kinds of 503, and 2 +
    // 0 for a parked create.
    const qsizetype failedSends = failure == CreateFailure::Refused ? 0 : 2;
    QCOMPARE(_api.server->requestsTo(createPath).size(), failedSends + (parked ? 0 : 1));
    QCOMPARE(_waits.size(), 2);
}

void TestManagerQueue::createStoredAfterTwoFailuresIsParked()
{
    queue(createOf(QStringLiteral("Customer"), R"({"name":"Ann"})"));
    QueueItem stored = onlyItem();
    // Makes the queue let go of its box, so that the entry can be rewritten by hand and is read
    // afresh afterwards.
    run(QueueSystem::resetForTesting());
    {
        // As an earlier version left it: pending, two failures, nothing more.
        stored.retryCount = 2;
        Result<Box> box = run(BoxDatabase::shared().openBox(QStringLiteral("queue_system")));
        QVERIFY2(box, qPrintable(box.error()));
        QVERIFY(run(box.value().put(stored.id, BoxValue::fromJson(stored.toJson()))));
        // No key of its own records the parking: isParked() has to follow from what the eleven
        // ordinary keys say.
        QCOMPARE(stored.toJson().size(), 11);
        run(box.value().close());
    }
    installClock();
    replay();
    QVERIFY(_api.server->requestsTo(createPath).isEmpty());
    const QueueItem item = onlyItem();
    QVERIFY(item.isParked());
    // Passing over a parked create leaves its entry exactly as it was.
    COMPARE_JSON(item.toJson(), stored.toJson());
}

void TestManagerQueue::jsonRejectionMarksTheItemFailed_data()
{
    QTest::addColumn<QueueRequest>("request");
    QTest::addColumn<QString>("path");

    QTest::newRow("edit") << editOf(QStringLiteral("Customer"), 57, R"({"phone":"x"})") << editPath;
    QTest::newRow("create") << createOf(QStringLiteral("Customer"), R"({"phone":"x"})") << createPath;
}

// A JSON answer with status 422 is a decision by the server, and repeating the request would not
// change it. The item fails at the first attempt, with no count, no back-off and no failure
// signal.
void TestManagerQueue::jsonRejectionMarksTheItemFailed()
{
    QFETCH(QueueRequest, request);
    QFETCH(QString, path);

    queue(request);
    _api.server->script("POST", path, ScriptedAnswer::json(422, parsed(R"({"message":"The phone is invalid."})")));
    replay();

    QueueItem item = onlyItem();
    QCOMPARE(item.state, QStringLiteral("failed"));
    QCOMPARE(item.retryCount, 0);
    QVERIFY(!item.executedAt);
    QVERIFY(_waits.isEmpty());
    QCOMPARE(_failedAttempts, 0); // the server was reached

    replay(); // kept, and never sent again by itself
    QCOMPARE(_api.server->requestsTo(path).size(), 1);
    QCOMPARE(onlyItem().state, QStringLiteral("failed"));
    QVERIFY(_api.log->containsText(QStringLiteral("The phone is invalid.")));
}

void TestManagerQueue::undeliveredAttempts_data()
{
    QTest::addColumn<QueueRequest>("request");
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("state");

    const QueueRequest edit = editOf(QStringLiteral("Customer"), 57, R"({"phone":"555"})");
    const ScriptedAnswer accepted = ScriptedAnswer::json(200, parsed("{}"));
    // The shared shape of most rows: the request goes out with a token, but what comes back does
    // not count as delivery.
    const auto notDelivered = [&](const char *name, ScriptedAnswer answer) {
        QTest::newRow(name) << edit << std::move(answer) << true << true << "pending";
    };
    // Status 200 alone does not make a delivery: the body must also be complete JSON, and further
    // down a rate-limit message is refused even with 200.
    notDelivered("not JSON", ScriptedAnswer::text(200, "OK"));
    notDelivered("HTML error page", ScriptedAnswer::text(502, "<html><h1>Bad Gateway</h1></html>", "text/html"));
    notDelivered("truncated JSON", ScriptedAnswer::jsonText(200, R"({"message":"Upd)"));
    // 10 << 20 is 10,485,760 bytes, each an opening brace, so the text is large and never becomes
    // valid JSON.
    notDelivered("10 MB that is not JSON", ScriptedAnswer::text(200, QByteArray(10 << 20, '{')));
    notDelivered("connection reset", ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset));
    notDelivered("connection closed", ScriptedAnswer::failing(ScriptedAnswer::Fault::Close));
    notDelivered("no answer", ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang));
    notDelivered("rate limit status", ScriptedAnswer::json(429, parsed(R"({"message":"Slow down"})")));
    notDelivered("rate limit message", ScriptedAnswer::json(200, parsed(R"({"message":"Too Many Attempts."})")));
    QTest::newRow("JSON of another kind is an answer")
        << edit << ScriptedAnswer::json(200, parsed("[1,2]")) << true << true << "done";
    // In the last two rows no request goes out at all, yet each still counts as a failed attempt.
    QTest::newRow("no token") << edit << accepted << false << false << "pending";
    QTest::newRow("no record id") << editOf(QStringLiteral("Customer"), nullptr, R"({"phone":"555"})") << accepted
                                  << true << false << "pending";
}

void TestManagerQueue::undeliveredAttempts()
{
    QFETCH(QueueRequest, request);
    QFETCH(ScriptedAnswer, answer);
    QFETCH(bool, withToken);
    QFETCH(bool, sent);
    QFETCH(QString, state);

    // Bounds the row in which the server does not answer.
    ApiClient::setTimeoutOverride(testTimeout);
    if (!withToken)
        QVERIFY(run(CacheHelper::removeData(QStringLiteral("token"))));
    queue(request);
    scriptEdit(answer);
    replay();

    // Qt's HTTP layer may resend once on a dropped connection: one attempt all the same.
    QCOMPARE(!_api.server->requestsTo(editPath).isEmpty(), sent);
    const QueueItem item = onlyItem();
    QCOMPARE(item.state, state);
    const bool delivered = state == QLatin1String("done");
    // An undelivered attempt costs exactly one count, one signal and one back-off, whether or not
    // a request left the client.
    QCOMPARE(item.retryCount, delivered ? 0 : 1);
    QCOMPARE(_failedAttempts, delivered ? 0 : 1);
    QCOMPARE(_waits.size(), delivered ? 0 : 1);
}

void TestManagerQueue::manualExecution_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("state");

    QTest::newRow("delivered") << "true"
                               << "done";
    QTest::newRow("not delivered") << "false"
                                   << "failed";
    QTest::newRow("send throws") << "throw"
                                 << "failed";
}

void TestManagerQueue::manualExecution()
{
    QFETCH(QString, outcome);
    QFETCH(QString, state);

    queue(editOf(QStringLiteral("Customer"), 57, R"({"phone":"555"})"));
    _api.server->script("POST", editPath, ScriptedAnswer::json(422, parsed(R"({"message":"No"})")));
    replay(); // now failed
    const QueueItem before = onlyItem();
    _nowUs = 9'000'000;

    Json::Object given;
    // The callback stands in for the screen that sends by hand. A failed item, which the replay
    // leaves alone, can still be sent this way.
    const bool delivered = run(QueueSystem::executeManual(before.id, [&](Json::Object body) -> QCoro::Task<bool> {
        given = body;
        // An exception from the callback must come back as false and a failed state, and must not
        // escape from executeManual().
        if (outcome == QLatin1String("throw"))
            throw std::runtime_error("send failed");
        co_return outcome == QLatin1String("true");
    }));
    QCOMPARE(delivered, outcome == QLatin1String("true"));
    COMPARE_JSON(given, before.requestBody);
    const QueueItem after = onlyItem();
    QCOMPARE(after.state, state);
    // Sending by hand leaves the replay's count alone. The execution time is set on delivery only:
    // 9,000,000 microseconds is textAt(9000).
    QCOMPARE(after.retryCount, before.retryCount);
    QCOMPARE(after.executedAt ? after.executedAt->toText() : QString(), delivered ? textAt(9000) : QString());

    // This callback would answer true, so the false can only come from the unknown id.
    QVERIFY(!run(QueueSystem::executeManual(QStringLiteral("no-such-id"),
                                            [](Json::Object) -> QCoro::Task<bool> { co_return true; })));
}

void TestManagerQueue::clearsRemoveWhatTheySay()
{
    const auto deliverByHand = [](const QString &id) {
        return run(QueueSystem::executeManual(id, [](Json::Object) -> QCoro::Task<bool> { co_return true; }));
    };
    for (const char *name : {"A", "B", "C", "D"})
        queue(createOf(QStringLiteral("Customer"), (std::string(R"({"name":")") + name + "\"}").c_str()));
    // A snapshot in id order. Its ids stay usable below while the stored items go one by one.
    QList<QueueItem> all = items();
    QVERIFY(deliverByHand(all[0].id));
    QVERIFY(deliverByHand(all[1].id));

    QVERIFY(run(QueueSystem::clearDone()));
    QCOMPARE(items().size(), 2);
    QVERIFY(deliverByHand(all[2].id));
    // Called without a state it removes the done item: of the two left, all[2] was just delivered
    // and goes, all[3] is still pending and stays.
    QVERIFY(run(QueueSystem::clearByState()));
    QCOMPARE(items().size(), 1);
    // Deleting an id that is not stored succeeds and changes nothing.
    QVERIFY(run(QueueSystem::deleteItem(QStringLiteral("not-stored"))));
    QCOMPARE(items().size(), 1);
    QVERIFY(run(QueueSystem::deleteItem(all[3].id)));
    QVERIFY(items().isEmpty());
}

void TestManagerQueue::unreadableEntryIsKeptAndSkipped()
{
    queue(editOf(QStringLiteral("Customer"), 57, R"({"phone":"555"})"));
    run(QueueSystem::resetForTesting());
    {
        Result<Box> box = run(BoxDatabase::shared().openBox(QStringLiteral("queue_system")));
        QVERIFY2(box, qPrintable(box.error()));
        // A map with two of the required keys, put directly into the box because add() would write
        // a whole item.
        QVERIFY(run(box.value().put(QStringLiteral("0-broken"),
                                    BoxValue::fromJson(parsed(R"({"id":"0-broken","fingerprint":"f"})")))));
        run(box.value().close());
    }

    // One unreadable entry makes the full listing fail, while the replay passes over it and sends
    // the rest. That is why the last check looks into the box and does not use items().
    QVERIFY(!run(QueueSystem::getAllItems()).ok());
    replay();
    QCOMPARE(_api.server->requestsTo(editPath).size(), 1);
    Result<Box> box = run(BoxDatabase::shared().openBox(QStringLiteral("queue_system")));
    QVERIFY2(box, qPrintable(box.error()));
    QVERIFY(box.value().contains(QStringLiteral("0-broken")));
}

void TestManagerQueue::deliveryBarUnlessTheScreenShowedTheResult_data()
{
    QTest::addColumn<QueueRequest>("request");
    QTest::addColumn<bool>("restart"); // between queuing and the replay
    QTest::addColumn<QStringList>("bars");

    QueueRequest create = createOf(QStringLiteral("Ticket"), R"({"subject":"Jam"})");
    QueueRequest edit = editOf(QStringLiteral("Customer"), 57, R"({"phone":"555"})");
    QTest::newRow("create") << create << false << QStringList{"Created successfully"};
    QTest::newRow("edit") << edit << false << QStringList{"Updated successfully"};
    // The rows above hold copies made before this change, so they keep the flag unset.
    create.resultShown = true;
    edit.resultShown = true;
    QTest::newRow("create whose screen showed it") << create << false << QStringList{};
    QTest::newRow("edit whose screen showed it") << edit << false << QStringList{};
    // The flag has to be stored with the item, or a restart would bring the bar back.
    QTest::newRow("create whose screen showed it, after a restart") << create << true << QStringList{};
}

void TestManagerQueue::deliveryBarUnlessTheScreenShowedTheResult()
{
    QFETCH(QueueRequest, request);
    QFETCH(bool, restart);
    // Read now, because the request is moved away on the next line.
    const bool shown = request.resultShown;
    queue(std::move(request));
    const Json::Object stored = onlyItem().toJson();
    QCOMPARE(stored.contains("result_shown"), shown);
    // result_shown is written only when it is set, as a twelfth key; other items keep their
    // eleven.
    QCOMPARE(stored.size(), shown ? std::size_t(12) : std::size_t(11));
    if (restart) {
        // A restart in miniature: both holders of boxes let go, and the queue reads its file again
        // on the next call.
        run(QueueSystem::resetForTesting());
        run(HiveService::resetForTesting(_folders.documents));
        installClock();
    }

    replay();
    QCOMPARE(onlyItem().state, QueueStates::done);
    QStringList texts;
    for (const SnackBar &bar : std::as_const(_api.messenger->bars))
        texts.append(bar.text);
    // QTEST compares with the "bars" column of the current row, so that column needs no QFETCH.
    QTEST(texts, "bars");
}

// After both resets the items can only come from the file. Content, recognition of equal requests
// and sending order must all be as before.
void TestManagerQueue::queuedItemsSurviveARestart()
{
    queue(editOf(QStringLiteral("Customer"), 57, R"({"phone":"555"})"));
    queue(createOf(QStringLiteral("Customer"), R"({"name":"Ann"})"));
    const QList<QueueItem> before = items();

    run(QueueSystem::resetForTesting());
    run(HiveService::resetForTesting(_folders.documents));
    installClock();

    const QList<QueueItem> after = items();
    QCOMPARE(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i)
        COMPARE_JSON(after[i].toJson(), before[i].toJson());
    queue(createOf(QStringLiteral("Customer"), R"({"name":"Ann"})")); // still an equal request
    QCOMPARE(items().size(), 2);

    replay(); // still in the order of queuing
    QCOMPARE(_api.server->requests().first().path, editPath);
    QCOMPARE(_api.server->requestsTo(createPath).size(), 1);
}

void TestManagerQueue::killDuringReplayLosesNothing()
{
    // Each request's phone is its record id; every one must reach the server
    // at least once, whatever moment the client is killed at.
    constexpr int count = 60;
    // 60 edits of 60 different records, so none is a repeat and each can be traced by its id.
    for (int i = 0; i < count; ++i)
        queue(editOf(QStringLiteral("Customer"), i, ("{\"phone\":\"" + std::to_string(i) + "\"}").c_str()));
    QSet<QString> delivered;
    // A scripted answer goes before the route, so the scripts from init() must be gone for this
    // handler to see the edits. It notes an id when the server takes the request, before the
    // answer leaves.
    _api.server->clearScripts();
    _api.server->route("POST", editPath, [&](const RecordedRequest &request) {
        delivered.insert(request.query.queryItemValue(QStringLiteral("id")));
        // bounded() leaves out its upper limit: the answer comes after 0 to 3 ms.
        const auto delay = std::chrono::milliseconds(QRandomGenerator::global()->bounded(0, 4));
        return ScriptedAnswer::json(200, parsed("{}")).after(delay);
    });

    QStringList summary;
    for (int round = 0; round < 6; ++round) {
        // The parent has to let go of both boxes first, or the child could not open them.
        run(QueueSystem::resetForTesting());
        run(HiveService::resetForTesting(_folders.documents));
        // The first round is killed while its send hangs; the others at random
        // moments around an answer and its write-back.
        _api.server->clearScripts();
        if (round == 0)
            scriptEdit(ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang));

        QProcess child;
        // In the later rounds the kill is tied to the first, second, third or fourth edit the
        // server receives.
        const int killAt = round == 0 ? 1 : QRandomGenerator::global()->bounded(1, 5);
        int seen = 0;
        const QMetaObject::Connection killer =
            connect(_api.server.get(), &StandInBackend::requestReceived, this, [&](const RecordedRequest &request) {
                // seen goes up for edits only, because || stops at another path. Just the request
                // with the number killAt gets past this line.
                if (request.path != editPath || ++seen != killAt)
                    return;
                if (round == 0)
                    child.kill();
                else
                    QTimer::singleShot(QRandomGenerator::global()->bounded(0, 5), &child, [&] { child.kill(); });
            });
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--replay-until-killed"), _folders.prefs, _folders.documents});
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        // Waits in the event loop and not with waitForFinished(), because the server that answers
        // the child and the timer that kills it both live in this loop.
        QVERIFY(QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 30000));
        // The handler refers to locals of this round, so it must be gone before they are.
        disconnect(killer);
        // Shows that the child was ended by the kill and did not stop by itself.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        if (round == 0)
            QVERIFY(delivered.isEmpty()); // the hanging send never reached the handler

        // Makes the parent read the file as the child left it.
        run(QueueSystem::resetForTesting());
        QSet<QString> stillQueued;
        for (const QueueItem &item : items()) {
            QVERIFY2(item.state == QLatin1String("pending") || item.state == QLatin1String("done"),
                     qPrintable(item.state));
            // Nothing the child sent was refused, and a send that was cut off must not be counted
            // as a failed attempt.
            QCOMPARE(item.retryCount, 0);
            const QString id = QueueItem::recordIdText(item.recordId);
            COMPARE_JSON(item.requestBody, Json::Object({{"phone", Json::fromQString(id)}}));
            if (item.state == QLatin1String("pending"))
                stillQueued.insert(id);
        }
        // The promise under test: an edit is either known to the server or still waiting to be
        // sent. Both at once is allowed, neither is a loss.
        for (int i = 0; i < count; ++i) {
            const QString id = QString::number(i);
            QVERIFY2(delivered.contains(id) || stillQueued.contains(id), qPrintable(QStringLiteral("lost: ") + id));
        }
        // Delivered but still pending: the kill came between the answer and its write-back.
        summary.append(QStringLiteral("%1 delivered, %2 of them still pending")
                           .arg(delivered.size())
                           .arg((QSet<QString>(delivered) &= stillQueued).size()));
    }
    qInfo().noquote() << "after each kill:" << summary.join(QStringLiteral("; "));

    _api.server->clearScripts();
    replay();
    // delivered is a set, so an edit sent twice because of a kill counts once: sending again is
    // accepted, losing is not.
    QCOMPARE(delivered.size(), count);
    for (const QueueItem &item : items())
        QCOMPARE(item.state, QStringLiteral("done"));
}

void TestManagerQueue::onlyTheOutboxWaitsForTheDisk()
{
    syncs = 0;
    syncPauseMs = 0;
    BoxFiles::setSyncObserver(&countSync);
    // An ordinary HiveService write completes without a sync of the box file, so the count stays
    // at 0.
    run(HiveService::writeData(QStringLiteral("employees"), Json::Array{"Ann"}));
    QCOMPARE(syncs.load(), 0);
    queue(createOf(QStringLiteral("Customer"), R"({"name":"Ann"})"));
    // One stored request costs one sync, and it is already counted when add() has completed.
    QCOMPARE(syncs.load(), 1);
    queue(createOf(QStringLiteral("Customer"), R"({"name":"Ann"})")); // an equal request writes nothing
    QCOMPARE(syncs.load(), 1);
    replay(); // the delivered item is written back
    QCOMPARE(syncs.load(), 2);
    // The observer is shared by the whole process, so it is taken out again for the tests that
    // follow.
    BoxFiles::setSyncObserver(nullptr);
}

void TestManagerQueue::addedItemSurvivesAKillRightAfterAdd()
{
    // As in the other kill test, the child can open the boxes only after the parent has let go of
    // them.
    run(QueueSystem::resetForTesting());
    run(HiveService::resetForTesting(_folders.documents));
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--add-then-wait"), _folders.prefs, _folders.documents});
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    // canReadLine() waits for a whole line, so no half-written text is read. The second condition
    // ends the wait early if the child stops before saying anything.
    QVERIFY(QTest::qWaitFor([&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }, 30000));
    const QByteArray said = child.readLine();
    child.kill(); // SIGKILL
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // The add completed only after its sync had.
    QCOMPARE(said, QByteArray("added 1, syncs 1\n"));

    // Has the queue open the file that the killed child left behind.
    run(QueueSystem::resetForTesting());
    const QueueItem item = onlyItem();
    COMPARE_JSON(item.requestBody, object(R"({"name":"Durable"})"));
    QCOMPARE(item.state, QStringLiteral("pending"));
}

// Written out in place of a QTEST macro, because the two child modes must be recognised before
// QTest sees the arguments and takes them for its own.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Four arguments: the program, the mode, the preferences folder and the box folder. Anything
    // else is left to QTest, so its usual options work.
    if (argc == 4 && qstrcmp(argv[1], "--replay-until-killed") == 0)
        return replayUntilKilled({QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])});
    // Neither child mode returns; the parent ends the process.
    if (argc == 4 && qstrcmp(argv[1], "--add-then-wait") == 0)
        return addThenWait({QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])});
    TestManagerQueue test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_manager_queue.moc"
