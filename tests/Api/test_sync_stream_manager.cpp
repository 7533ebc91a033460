/*
 * Drives the sync manager through whole runs against a scripted server: a change check, removal of
 * deleted rows from cached pages, a fetch for each registered filter page of a changed model, and
 * the closing signals. init() builds a new manager whose clock reads _now, so tests move time by
 * changing that field, and its signal handlers append to _events. A typical test stores pages,
 * scripts the check and fetch paths, calls runSync() and then compares signals, requests, stored
 * entries and ERROR lines. Signals are posted, not delivered directly, so they must be flushed
 * before _events is read.
 */
#include "Api/sync_stream_manager.h"
#include "support/api_fixture.h"

#include <QDateTime>

#include <algorithm>
#include <memory>

using namespace std::chrono_literals;

// The data tables use ScriptedAnswer as a column type, which passes through QVariant and so needs
// a metatype.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

// The page key that a row fetch asked for; empty when the body names none.
QString requestedKey(const RecordedRequest &request)
{
    // Each level is checked before it is entered, so a body of another shape gives an empty key.
    // From {"models":[{"model":"Ticket","dataKey":"TicketF3P2"}]} the result is TicketF3P2; later
    // list items are ignored, since a fetch asks for one page.
    const std::optional<Json::Value> body = request.json();
    const Json::Array *models = body && body->is_object() ? Json::array(body->get_object(), "models") : nullptr;
    if (!models || models->empty() || !models->front().is_object())
        return {};
    return Json::text(models->front().get_object(), "dataKey");
}

const QString checkPath = QStringLiteral("/api/checkUpdatesSince");
const QString fetchPath = QStringLiteral("/api/getDataForChangedModels");
// init() stores previousSync and the scripted answers usually carry nextSync, so the stored value
// afterwards shows whether a check's time was taken over.
const QString previousSync = QStringLiteral("2024-04-30T00:00:00Z");
const QString nextSync = QStringLiteral("2024-05-01T10:00:00Z");

// A change check answer reporting a change of "Ticket" and the next sync time.
Json::Value ticketChanged()
{
    // Type 10 counts as a change and not as a deletion, so a run on this answer goes on to fetch
    // the registered Ticket pages.
    return parsed(QStringLiteral(R"({"has_changes":true,"events":[{"model":"Ticket","model_id":9,"action_type":10}],)"
                                 R"("last_sync_time":"%1"})")
                      .arg(nextSync));
}

// Builds an answer whose single event has type 20, which counts as a deletion. No model is left as
// changed, so the run closes with an empty full_sync list.
Json::Value deletion(const QString &model, int id)
{
    return parsed(QStringLiteral(R"({"has_changes":true,"events":[{"model":"%1","model_id":%2,"action_type":20}],)"
                                 R"("last_sync_time":"%3"})")
                      .arg(model)
                      .arg(id)
                      .arg(nextSync));
}

// One row, with both per_page and total at 1. An answer with two rows therefore shows whether
// missing figures come from the new rows or from this old page.
const QString cachedTicketPage = QStringLiteral(
    R"({"data":{"data":[{"id":1,"subject":"old"}],"last_page":1,"per_page":1,"current_page":1,"total":1}})");

} // namespace

// A macro, because QVERIFY2 leaves the function it stands in and must end the test itself, not a
// helper. Both arguments are evaluated once, as they often read the store or parse text. The
// do/while makes it one statement, which the unbraced if/else pairs below depend on.
#define COMPARE_JSON(actual, expected)                                                                                 \
    do {                                                                                                               \
        const Json::Value actualValue = (actual);                                                                      \
        const Json::Value expectedValue = (expected);                                                                  \
        QVERIFY2(actualValue == expectedValue, qPrintable(QStringLiteral("\n  actual:   %1\n  expected: %2")           \
                                                              .arg(written(actualValue), written(expectedValue))));    \
    } while (false)

// A macro for the same reason as COMPARE_JSON. On a mismatch the message lists the ERROR lines
// that were found.
#define VERIFY_ERRORS(count, start)                                                                                    \
    do {                                                                                                               \
        const QString why = unexpectedErrors((count), (start));                                                        \
        QVERIFY2(why.isEmpty(), qPrintable(why));                                                                      \
    } while (false)

// The data-driven tests get fresh fields for each row, because QTest calls init() and cleanup()
// around a row and not just around a function.
class TestSyncStreamManager : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void wholeRunCleansDeletedRowsAndRefreshesFilterPages();
    void runsAreSpacedAndNeverOverlap();
    void answerWithoutChangesEndsTheRun_data();
    void answerWithoutChangesEndsTheRun();
    void storedSyncTimeAfterACheck_data();
    void storedSyncTimeAfterACheck();
    void firstCheckSendsTheCurrentUtcTime();
    void modelCheckLeavesTheSyncTimeForTheNextRun();
    void modelCheckAnswers_data();
    void modelCheckAnswers();
    void rewrittenPageShapes_data();
    void rewrittenPageShapes();
    void failuresEndTheRunWithoutFullSync_data();
    void failuresEndTheRunWithoutFullSync();
    void deletionTouchesOnlyPagesOfItsModel_data();
    void deletionTouchesOnlyPagesOfItsModel();
    void deletionKeepsTheEntryShape_data();
    void deletionKeepsTheEntryShape();
    void prepareModels_data();
    void prepareModels();
    void hostileCheckAnswers_data();
    void hostileCheckAnswers();
    void hostileFetchAnswers_data();
    void hostileFetchAnswers();
    void fetchWithoutTokenSendsNothing();

private:
    // Runs one sync to its end and delivers its signals. A request refused by the spacing comes
    // back the same way, so callers tell the two apart by the requests and events.
    void runSync();
    void store(const QString &key, const QString &jsonText);
    Json::Value stored(const QString &key) { return _api.stored(key); }
    // The entry with its removal stamp checked and replaced by "<now>".
    Json::Value withCheckedRemovalStamp(Json::Value entry);
    void registerPages(const QStringList &keys);
    // Empty when the log got exactly `count` ERROR lines, each beginning with `start`.
    QString unexpectedErrors(qsizetype count, const QString &start) const;

    ApiFixture _api;
    std::unique_ptr<SyncStreamManager> _sync;
    // The manager's clock. Tests advance it by hand, for example by 120 s to let the next run
    // start, so the spacing costs no real waiting.
    std::chrono::steady_clock::time_point _now{};
    QStringList _events;          // every signal, in arrival order
    QList<Json::Object> _updates; // the data update events
};

void TestSyncStreamManager::init()
{
    // This token must come back in the Authorization headers as "Bearer tok-1".
    QVERIFY(_api.setUp(QStringLiteral("tok-1")));

    // Starting at 1000 hours keeps the first run far more than 120 s away from a default
    // time_point, so the spacing cannot be mistaken for a recent run.
    _now = std::chrono::steady_clock::time_point(1000h);
    // The lambda reads _now on each call and does not copy it, so a later change to the field
    // reaches the manager at once, even in the middle of a run.
    _sync = std::make_unique<SyncStreamManager>([this] { return _now; });
    _events.clear();
    _updates.clear();
    connect(_sync.get(), &SyncStreamManager::syncingStatus, this,
            [this](bool syncing) { _events << (syncing ? QStringLiteral("syncing") : QStringLiteral("idle")); });
    connect(_sync.get(), &SyncStreamManager::deletedItems, this,
            [this](const QStringList &items) { _events << QStringLiteral("deleted ") + items.join(QLatin1Char(',')); });
    // Flattens an event to one line so that order can be compared as a list: a page update becomes
    // "update TicketF3P2 page 2", another type becomes its name and models, such as full_sync
    // ["Ticket"]. The full object goes to _updates for closer checks.
    connect(_sync.get(), &SyncStreamManager::dataUpdates, this, [this](const Json::Object &event) {
        _updates << event;
        if (Json::text(event, "type") == QLatin1String("model_update"))
            _events << QStringLiteral("update %1 page %2")
                           .arg(Json::text(event, "dataKey"))
                           .arg(Json::integer(event, "page"));
        else
            _events << QStringLiteral("%1 %2").arg(Json::text(event, "type"), written(event.at("models")));
    });
    // With a time in the store, the first check asks from it and not from the current time.
    run(HiveService::writeData(QStringLiteral("last_sync_time"), Json::fromQString(previousSync)));
}

void TestSyncStreamManager::cleanup()
{
    // The manager goes first, while the server and store it works with still exist.
    _sync.reset();
    _api.tearDown();
}

void TestSyncStreamManager::runSync()
{
    // Running the task to its end is not enough: without the flush below, "idle" could still be
    // waiting in the queue when a test compares _events.
    run(_sync->triggerManualSync());
    // The last signal is posted as the run ends.
    QCoreApplication::sendPostedEvents(_sync.get(), QEvent::MetaCall);
}

void TestSyncStreamManager::store(const QString &key, const QString &jsonText)
{
    run(HiveService::writeData(key, parsed(jsonText)));
}

// Replaces the whole registry. Keys are written as given, with duplicates, blanks and padding,
// which the whole-run test uses to see how the manager filters them.
void TestSyncStreamManager::registerPages(const QStringList &keys)
{
    Json::Array registry;
    for (const QString &key : keys)
        registry.push_back(Json::Object{{"dataKey", Json::fromQString(key)}, {"lastUpdated", nullptr}});
    run(HiveService::writeData(QStringLiteral("listModules"), std::move(registry)));
}

QString TestSyncStreamManager::unexpectedErrors(qsizetype count, const QString &start) const
{
    QStringList errors;
    for (const auto &[level, message] : std::as_const(_api.log->lines)) {
        if (level == QLatin1String("ERROR"))
            errors << message;
    }
    // With count 0 the list must be empty and the prefix no longer matters, so callers may pass an
    // empty start for "no errors".
    const bool expected =
        errors.size() == count &&
        std::all_of(errors.cbegin(), errors.cend(), [&](const QString &line) { return line.startsWith(start); });
    return expected ? QString() : QStringLiteral("ERROR lines: ") + errors.join(QStringLiteral(" | "));
}

// Works on its own copy of the entry. One without metadata comes back unchanged, so the comparison
// that follows decides whether that was right.
Json::Value TestSyncStreamManager::withCheckedRemovalStamp(Json::Value entry)
{
    Json::Object *object = entry.if_object();
    Json::Value *member = object ? object->if_contains("metadata") : nullptr;
    Json::Object *metadata = member ? member->if_object() : nullptr;
    if (!metadata)
        return entry;
    // The stamp must be local time without a zone and within 60 s of now. A text ending in Z
    // parses as UTC and is left in place, so the comparison with "<now>" fails and shows the real
    // value.
    const QDateTime stamp = QDateTime::fromString(Json::text(*metadata, "last_updated"), Qt::ISODateWithMs);
    if (stamp.isValid() && stamp.timeSpec() == Qt::LocalTime && qAbs(stamp.secsTo(QDateTime::currentDateTime())) < 60)
        (*metadata)["last_updated"] = "<now>";
    return entry;
}

// Covers one run with deletions and changes of two models. Stored pages fall into three groups:
// filter pages of Ticket are replaced, other Ticket and Task pages lose row 7, and pages of
// TicketNote and TaskNote stay as they are.
void TestSyncStreamManager::wholeRunCleansDeletedRowsAndRefreshesFilterPages()
{
    // Of these seven keys just two may be fetched. The repeated TicketF3P2 counts once, "
    // TicketF0P1 " is used without its spaces, and the empty key is skipped. The DExpress page and
    // the TicketNote page are no plain filter pages of Ticket, and Task has a deletion but no
    // change.
    registerPages({QStringLiteral("TicketF3P2"), QStringLiteral("TicketF3P2DExpress"),
                   QStringLiteral("TicketNoteModelIdTicket_id5P1"), QStringLiteral("TicketF3P2"),
                   QStringLiteral(" TicketF0P1 "), QString(), QStringLiteral("TaskF0P1")});
    store(
        QStringLiteral("TicketF3P2"),
        R"({"data":{"data":[{"id":7,"subject":"old"},{"id":8}],"last_page":2,"per_page":2,"current_page":2,"total":4}})");
    store(
        QStringLiteral("TicketF3P2DExpress"),
        R"({"data":{"data":[{"id":7},{"id":12}],"last_page":1,"per_page":2,"current_page":1,"total":2},"lastUpdated":"t0"})");
    // An entry can be a bare list of rows. After the refresh it is expected as a full page object.
    store(QStringLiteral("TicketF0P1"), R"([{"id":7},{"id":9}])");
    const QString ticketNotes = R"({"data":{"data":[{"id":7}],"last_page":1,"per_page":1,"current_page":1,"total":1}})";
    store(QStringLiteral("TicketNoteModelIdTicket_id5P1"), ticketNotes);
    store(QStringLiteral("TaskF0P1"),
          R"({"data":{"data":[{"id":7},{"id":3}],"last_page":1,"per_page":2,"current_page":1,"total":2}})");
    const QString taskNotes = R"({"data":{"data":[{"id":7}],"last_page":1,"per_page":1,"current_page":1,"total":1}})";
    // Not registered, and its name begins with Task, so a removal that matched by prefix alone
    // would wrongly strip row 7.
    store(QStringLiteral("TaskNoteF0P1"), taskNotes);

    // The Task event gives its id and type as text and must work like the numeric one before it.
    // The two Ticket changes must lead to one fetch per page and one mention in full_sync, not
    // two.
    _api.server->script(
        "POST", checkPath,
        ScriptedAnswer::json(200, parsed(QStringLiteral(R"({"has_changes":true,"events":[)"
                                                        R"({"model":"Ticket","model_id":7,"action_type":20},)"
                                                        R"({"model":"Task","model_id":"7","action_type":"20"},)"
                                                        R"({"model":"Ticket","model_id":9,"action_type":10},)"
                                                        R"({"model":"Ticket","model_id":10,"action_type":10}],)"
                                                        R"("last_sync_time":"%1"})")
                                             .arg(nextSync))));
    // This answer leaves out per_page, so the stored page must get it from elsewhere; the two rows
    // give 2.
    const QString page2Items =
        R"([{"dataKey":"TicketF3P2","data":{"data":[{"id":9,"subject":"new"},{"id":10}],"last_page":3,"current_page":2,"total":25}}])";
    // Both fetches use one path, so the answer is chosen by the key in the request. The two
    // answers also differ in form: a list at the top with figures beside the rows, and a list
    // under "data" with bare rows.
    _api.server->route("POST", fetchPath, [page2Items](const RecordedRequest &request) {
        if (requestedKey(request) == QLatin1String("TicketF3P2"))
            return ScriptedAnswer::json(200, parsed(page2Items));
        return ScriptedAnswer::jsonText(200, R"({"data":[{"dataKey":"TicketF0P1","data":[{"id":9},{"id":11}]}]})");
    });

    // Started by hand and not through runSync(), so that _events can be checked before the event
    // loop turns.
    auto task = _sync->triggerManualSync();
    QVERIFY2(_events.isEmpty(), "signals reach listeners only on a later turn of the event loop");
    run(std::move(task));
    QCoreApplication::sendPostedEvents(_sync.get(), QEvent::MetaCall);

    // The order is part of the contract: deletions per model, then one update per fetched page,
    // then full_sync. Task is missing from full_sync because it was only deleted from.
    QCOMPARE(_events, QStringList({QStringLiteral("syncing"), QStringLiteral("deleted Ticket-7"),
                                   QStringLiteral("deleted Task-7"), QStringLiteral("update TicketF3P2 page 2"),
                                   QStringLiteral("update TicketF0P1 page 1"),
                                   QStringLiteral(R"(full_sync ["Ticket"])"), QStringLiteral("idle")}));

    // Requests: one check, then one fetch per filter-keyed page, one after the other.
    const QList<RecordedRequest> checks = _api.server->requestsTo(checkPath);
    QCOMPARE(checks.size(), 1);
    // The check must send the time stored before the run, not the one its own answer brings.
    QCOMPARE(checks[0].body, QStringLiteral(R"({"last_sync_time":"%1"})").arg(previousSync).toUtf8());
    QCOMPARE(checks[0].header("Authorization"), QByteArray("Bearer tok-1"));
    QCOMPARE(checks[0].header("Content-Type"), QByteArray("application/json"));
    const QList<RecordedRequest> fetches = _api.server->requestsTo(fetchPath);
    QCOMPARE(fetches.size(), 2);
    QCOMPARE(fetches[0].body, QByteArray(R"({"models":[{"model":"Ticket","dataKey":"TicketF3P2"}]})"));
    QCOMPARE(fetches[1].body, QByteArray(R"({"models":[{"model":"Ticket","dataKey":"TicketF0P1"}]})"));
    QCOMPARE(fetches[1].header("Authorization"), QByteArray("Bearer tok-1"));
    QCOMPARE(fetches[1].header("Content-Type"), QByteArray("application/json"));

    // Filter-keyed pages are rewritten from the server's answer, keeping its paging figures.
    const QString syncMetadata = QStringLiteral(R"("metadata":{"last_updated":"%1","dataKey":"%2","version":"1.0"})");
    // last_updated here is the time from the check answer and not the local clock, so it can be
    // compared exactly. Row 8 is gone although nothing deleted it, because a refresh replaces the
    // rows and does not merge them.
    COMPARE_JSON(stored(QStringLiteral("TicketF3P2")),
                 parsed(R"({"data":{"data":[{"id":9,"subject":"new"},{"id":10}],"last_page":3,"per_page":2,)"
                        R"("current_page":2,"total":25},)" +
                        syncMetadata.arg(nextSync, QStringLiteral("TicketF3P2")) + "}"));
    // A bare list has no figures, so they are filled in: two rows give per_page 2 and total 2, and
    // both page numbers are 1.
    COMPARE_JSON(
        stored(QStringLiteral("TicketF0P1")),
        parsed(R"({"data":{"data":[{"id":9},{"id":11}],"last_page":1,"per_page":2,"current_page":1,"total":2},)" +
               syncMetadata.arg(nextSync, QStringLiteral("TicketF0P1")) + "}"));
    // Pages of one delivery type and other pages of the model only lose the deleted rows.
    COMPARE_JSON(withCheckedRemovalStamp(stored(QStringLiteral("TicketF3P2DExpress"))),
                 parsed(R"({"data":{"data":[{"id":12}],"last_page":1,"per_page":2,"current_page":1,"total":2},)"
                        R"("lastUpdated":"t0","metadata":{"last_updated":"<now>","version":"1.0"}})"));
    // A removal leaves the paging figures alone: total stays 2 although one row remains. It also
    // writes no dataKey into the metadata, unlike a refresh.
    COMPARE_JSON(withCheckedRemovalStamp(stored(QStringLiteral("TaskF0P1"))),
                 parsed(R"({"data":{"data":[{"id":3}],"last_page":1,"per_page":2,"current_page":1,"total":2},)"
                        R"("metadata":{"last_updated":"<now>","version":"1.0"}})"));
    // Pages of other models whose names begin alike are untouched.
    COMPARE_JSON(stored(QStringLiteral("TicketNoteModelIdTicket_id5P1")), parsed(ticketNotes));
    COMPARE_JSON(stored(QStringLiteral("TaskNoteF0P1")), parsed(taskNotes));
    COMPARE_JSON(stored(QStringLiteral("last_sync_time")), Json::fromQString(nextSync));

    // The update event carries what the server returned for the key.
    const Json::Object &update = _updates[0];
    QCOMPARE(Json::text(update, "model"), QStringLiteral("Ticket"));
    // The event holds the answer's whole item list, not the page as it was rewritten for the
    // store.
    COMPARE_JSON(update.at("data"), parsed(page2Items));
    // The page number has to be an integer, not text cut from the key.
    QVERIFY(update.at("page").is_int64());
    const qint64 stamp = Json::integer(update, "timestamp");
    // The timestamp is in milliseconds since the epoch, so 60000 allows one minute.
    QVERIFY(qAbs(stamp - QDateTime::currentMSecsSinceEpoch()) < 60000);

    // A second request within 120 s of the end sends nothing and announces nothing.
    _events.clear();
    _api.server->clearRequests();
    // _now stood still during the run, so its end equals its start and 119 s is one second short
    // of the limit.
    _now += 119s;
    runSync();
    QVERIFY(_api.server->requests().isEmpty());
    QVERIFY(_events.isEmpty());
}

void TestSyncStreamManager::runsAreSpacedAndNeverOverlap()
{
    // The delay keeps the first run open at the server while the second request is made.
    _api.server->script(
        "POST", checkPath,
        ScriptedAnswer::json(200, parsed(R"({"has_changes":false,"last_sync_time":"t1"})")).after(200ms));

    auto first = _sync->triggerManualSync();
    auto overlapping = _sync->triggerManualSync();
    // The second task is finished on return: the request is neither queued nor joined to the
    // running one.
    QVERIFY2(overlapping.isReady(), "a request during a run is dropped at once");
    run(std::move(first));
    QCOMPARE(_api.server->requestsTo(checkPath).size(), 1);

    _now += 10s;
    runSync();
    // Makes 10 s + 109.999 s = 119.999 s since the end, which is still too early.
    _now += 109s + 999ms;
    runSync();
    QCOMPARE(_api.server->requestsTo(checkPath).size(), 1);

    // Exactly 120 s is enough, so the limit is inclusive. It also shows that the refused requests
    // did not restart the count; otherwise the one at 10 s would have pushed the limit to 130 s.
    _now += 1ms;
    runSync();
    const QList<RecordedRequest> checks = _api.server->requestsTo(checkPath);
    QCOMPARE(checks.size(), 2);
    // The time t1 came with an answer without changes, and it is still the starting point of the
    // next check.
    QCOMPARE(checks[1].body, QByteArray(R"({"last_sync_time":"t1"})"));

    // The spacing counts from the end of the run, not its start.
    _now += 120s;
    _api.server->script(
        "POST", checkPath,
        ScriptedAnswer::json(200, parsed(R"({"has_changes":false,"last_sync_time":"t2"})")).after(300ms));
    auto slow = _sync->triggerManualSync();
    // Time moves while the run waits for its answer, so it ends 200 s after it began. The next
    // request comes 319 s after the start but 119 s after the end, and must be refused.
    _now += 200s;
    run(std::move(slow));
    _now += 119s;
    runSync();
    QCOMPARE(_api.server->requestsTo(checkPath).size(), 3);
}

// Just the JSON value true counts as a change. The text "true" and the number 1 must not be
// converted to it. An empty cell leaves the member out of the answer.
void TestSyncStreamManager::answerWithoutChangesEndsTheRun_data()
{
    QTest::addColumn<QString>("hasChanges");
    QTest::newRow("false") << "false";
    QTest::newRow("absent") << "";
    QTest::newRow("text true") << R"("true")";
    QTest::newRow("number 1") << "1";
}

void TestSyncStreamManager::answerWithoutChangesEndsTheRun()
{
    QFETCH(QString, hasChanges);
    registerPages({QStringLiteral("TicketF1P1")});
    // The answer still lists a deletion and a new time. The event must be ignored, with no
    // "deleted" signal, while the time is stored all the same.
    const QString member = hasChanges.isEmpty() ? QString() : QStringLiteral(R"("has_changes":%1,)").arg(hasChanges);
    _api.server->script(
        "POST", checkPath,
        ScriptedAnswer::json(200, parsed(QStringLiteral(R"({%1"events":[{"model":"Ticket","model_id":1,)"
                                                        R"("action_type":20}],"last_sync_time":"%2"})")
                                             .arg(member, nextSync))));
    runSync();
    QCOMPARE(_events, QStringList({QStringLiteral("syncing"), QStringLiteral("idle")}));
    QVERIFY(_api.server->requestsTo(fetchPath).isEmpty());
    COMPARE_JSON(stored(QStringLiteral("last_sync_time")), Json::fromQString(nextSync));
}

void TestSyncStreamManager::storedSyncTimeAfterACheck_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("new time") << 200 << R"({"has_changes":false,"last_sync_time":"t1"})"
                              << "t1";
    // A missing, null or empty time keeps the old one, so the next check does not ask with a blank
    // time.
    QTest::newRow("no time") << 200 << R"({"has_changes":false})" << previousSync;
    QTest::newRow("null time") << 200 << R"({"has_changes":false,"last_sync_time":null})" << previousSync;
    QTest::newRow("empty time") << 200 << R"({"has_changes":false,"last_sync_time":""})" << previousSync;
    // The body is valid and has a time, but the error status must keep it from being stored.
    QTest::newRow("error status") << 500 << R"({"has_changes":false,"last_sync_time":"t1"})" << previousSync;
}

void TestSyncStreamManager::storedSyncTimeAfterACheck()
{
    QFETCH(int, status);
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    _api.server->script("POST", checkPath, ScriptedAnswer::json(status, parsed(answer)));
    runSync();
    COMPARE_JSON(stored(QStringLiteral("last_sync_time")), Json::fromQString(expected));

    // The next check asks from the kept time.
    _now += 120s;
    // The spacing applies after a failed check too, hence the 120 s step before this run.
    runSync();
    const QList<RecordedRequest> checks = _api.server->requestsTo(checkPath);
    QCOMPARE(checks.size(), 2);
    QCOMPARE(checks[1].body, QStringLiteral(R"({"last_sync_time":"%1"})").arg(expected).toUtf8());
}

void TestSyncStreamManager::firstCheckSendsTheCurrentUtcTime()
{
    // A stored null stands for a device that has not synced yet.
    run(HiveService::writeData(QStringLiteral("last_sync_time"), nullptr));
    _api.server->script("POST", checkPath, ScriptedAnswer::json(200, parsed(R"({"has_changes":false})")));
    runSync();
    const QList<RecordedRequest> checks = _api.server->requestsTo(checkPath);
    QCOMPARE(checks.size(), 1);
    const QString sent = Json::text(checks[0].json()->get_object(), "last_sync_time");
    QVERIFY2(sent.endsWith(QLatin1Char('Z')), qPrintable(sent));
    const QDateTime when = QDateTime::fromString(sent, Qt::ISODateWithMs);
    QVERIFY(when.isValid());
    // secsTo() compares instants, so local clock time wrongly marked with Z would be off by the
    // zone's offset and fail outside UTC.
    QVERIFY(qAbs(when.secsTo(QDateTime::currentDateTimeUtc())) < 60);
}

void TestSyncStreamManager::modelCheckLeavesTheSyncTimeForTheNextRun()
{
    registerPages({QStringLiteral("TicketF1P1")});
    _api.server->script("POST", checkPath, ScriptedAnswer::json(200, parsed(R"({"has_changes":false})")));
    // This answer has no time, so previousSync stays stored. The run also starts the spacing, and
    // since _now does not move, the model check below falls inside it.
    runSync();
    // Neither the run spacing nor the sync time bind the model check.
    _api.server->script("POST", checkPath, ScriptedAnswer::json(200, ticketChanged()));
    QVERIFY(run(_sync->hasModelChanges(QStringLiteral("Ticket"))));
    // The answer carried nextSync, but storing it here would make the next run ask from after the
    // change and miss it.
    COMPARE_JSON(stored(QStringLiteral("last_sync_time")), Json::fromQString(previousSync));

    // The next run still asks from the old time and refreshes the page the check saw change.
    _api.server->script("POST", fetchPath,
                        ScriptedAnswer::jsonText(200, R"([{"dataKey":"TicketF1P1","data":[{"id":9}]}])"));
    _now += 120s;
    runSync();
    const QList<RecordedRequest> checks = _api.server->requestsTo(checkPath);
    // One check from the first run, one from the model check, one from the second run. The same
    // script answers the last two, since it stays in place until replaced.
    QCOMPARE(checks.size(), 3);
    QCOMPARE(checks[1].body, checks[2].body);
    QCOMPARE(checks[2].body, QStringLiteral(R"({"last_sync_time":"%1"})").arg(previousSync).toUtf8());
    QCOMPARE(_api.server->requestsTo(fetchPath).size(), 1);
    COMPARE_JSON(stored(QStringLiteral("last_sync_time")), Json::fromQString(nextSync));
}

// An empty "logged" cell means no ERROR line; otherwise it is the start of the single line
// expected.
void TestSyncStreamManager::modelCheckAnswers_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("logged");
    const auto body = [](const char *text) { return ScriptedAnswer::jsonText(200, text); };
    QTest::newRow("model changed") << body(R"({"has_changes":true,"events":[{"model":"Lead"},{"model":"Ticket"}]})")
                                   << true << "";
    // The event's model must match the whole name; TicketNote merely begins with Ticket.
    QTest::newRow("other model") << body(R"({"has_changes":true,"events":[{"model":"TicketNote"}]})") << false << "";
    QTest::newRow("no changes") << body(R"({"has_changes":false,"events":[{"model":"Ticket"}]})") << false << "";
    QTest::newRow("events not a list") << body(R"({"has_changes":true,"events":"Ticket"})") << false
                                       << "[SyncStreamManager] Error checking model changes: ";
    // The bad first event makes the whole answer fail, even though a matching one follows it.
    QTest::newRow("event not a map") << body(R"({"has_changes":true,"events":[3,{"model":"Ticket"}]})") << false
                                     << "[SyncStreamManager] Error checking model changes: ";
    // An error status gives false without an ERROR line, although the body names the model.
    QTest::newRow("error status") << ScriptedAnswer::jsonText(500,
                                                              R"({"has_changes":true,"events":[{"model":"Ticket"}]})")
                                  << false << "";
    // Here the line comes from the change check and not from the model check, so its prefix
    // differs from the two rows above.
    QTest::newRow("not JSON") << ScriptedAnswer::text(200, "<html>oops</html>", "text/html") << false
                              << "Check updates error: ";
}

void TestSyncStreamManager::modelCheckAnswers()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(bool, expected);
    QFETCH(QString, logged);
    _api.server->script("POST", checkPath, answer);
    QCOMPARE(run(_sync->hasModelChanges(QStringLiteral("Ticket"))), expected);
    VERIFY_ERRORS(logged.isEmpty() ? 0 : 1, logged);
}

void TestSyncStreamManager::rewrittenPageShapes_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expectedPage"); // empty: the cached page stays as it was

    // last_page and total are taken from the answer. per_page is missing there and becomes the
    // number of rows, 1, and current_page becomes 1.
    QTest::newRow("rows beside paging figures")
        << R"([{"dataKey":"TicketF1P1","data":{"data":[{"id":9}],"last_page":3,"total":25}}])"
        << R"({"data":[{"id":9}],"last_page":3,"per_page":1,"current_page":1,"total":25})";
    // The rows lie one level deeper here. current_page 2 is taken from the answer even though the
    // key ends in P1, while the update event still says page 1. The extra member "from" is not
    // stored.
    QTest::newRow("inner page object")
        << R"({"data":[{"dataKey":"TicketF1P1","data":{"data":{"data":[{"id":9}],"current_page":2,"from":11}}}]})"
        << R"({"data":[{"id":9}],"last_page":1,"per_page":1,"current_page":2,"total":1})";
    // The cached page has per_page 1 but 2 is expected, so the missing figures come from the new
    // rows and not from the old page.
    QTest::newRow("bare list")
        << R"([{"dataKey":"TicketF1P1","data":[{"id":9},{"id":10}]}])"
        << R"({"data":[{"id":9},{"id":10}],"last_page":1,"per_page":2,"current_page":1,"total":2})";
    QTest::newRow("last item wins")
        << R"([{"dataKey":"TicketF1P1","data":[{"id":9}]},{"dataKey":"TicketF2P1","data":[]},{"dataKey":"TicketF1P1","data":[{"id":10}]}])"
        << R"({"data":[{"id":10}],"last_page":1,"per_page":1,"current_page":1,"total":1})";
    // Neither item fits: one has another key, one has none.
    QTest::newRow("items for other keys") << R"([{"dataKey":"TicketF2P1","data":[{"id":9}]},{"data":[{"id":9}]}])"
                                          << "";
}

void TestSyncStreamManager::rewrittenPageShapes()
{
    QFETCH(QString, answer);
    QFETCH(QString, expectedPage);
    registerPages({QStringLiteral("TicketF1P1")});
    store(QStringLiteral("TicketF1P1"), cachedTicketPage);
    _api.server->script("POST", checkPath, ScriptedAnswer::json(200, ticketChanged()));
    _api.server->script("POST", fetchPath, ScriptedAnswer::json(200, parsed(answer)));
    runSync();

    // The last_updated value is the check's time, so this comparison needs no removal stamp
    // handling.
    if (expectedPage.isEmpty())
        COMPARE_JSON(stored(QStringLiteral("TicketF1P1")), parsed(cachedTicketPage));
    else
        COMPARE_JSON(stored(QStringLiteral("TicketF1P1")),
                     parsed(QStringLiteral(R"({"data":%1,"metadata":{"last_updated":"%2","dataKey":"TicketF1P1",)"
                                           R"("version":"1.0"}})")
                                .arg(expectedPage, nextSync)));
    // A non-empty answer is announced whether or not it held the key.
    QCOMPARE(_events, QStringList({QStringLiteral("syncing"), QStringLiteral("update TicketF1P1 page 1"),
                                   QStringLiteral(R"(full_sync ["Ticket"])"), QStringLiteral("idle")}));
}

void TestSyncStreamManager::failuresEndTheRunWithoutFullSync_data()
{
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("error");

    // Good rows, used where the check answer is the faulty part, so that a run which wrongly went
    // on would visibly rewrite the cached page.
    const QString items = R"([{"dataKey":"TicketF1P1","data":[{"id":9}]}])";
    QTest::newRow("sync time not a text")
        << R"({"has_changes":true,"events":[{"model":"Ticket","action_type":10}],"last_sync_time":5})" << items
        << R"(Sync error: the change check answer has no text "last_sync_time")";
    // The check succeeds here and the failure comes with the first fetched page.
    QTest::newRow("page data a text") << written(ticketChanged())
                                      << R"([{"dataKey":"TicketF1P1","data":{"data":"rows"}}])"
                                      << "Sync error: the page TicketF1P1 cannot be stored: ";
    // The open parenthesis makes the name an invalid regular expression, so no page keys can be
    // matched with it.
    QTest::newRow("model name no pattern")
        << R"({"has_changes":true,"events":[{"model":"Ticket(","action_type":10}],"last_sync_time":"t1"})" << items
        << "Sync error: the model name Ticket( gives no valid pattern: ";
}

void TestSyncStreamManager::failuresEndTheRunWithoutFullSync()
{
    QFETCH(QString, check);
    QFETCH(QString, items);
    QFETCH(QString, error);
    // Two pages are registered so that a run which went on after its failure would show up as a
    // second fetch.
    registerPages({QStringLiteral("TicketF1P1"), QStringLiteral("TicketF2P1")});
    store(QStringLiteral("TicketF1P1"), cachedTicketPage);
    _api.server->script("POST", checkPath, ScriptedAnswer::json(200, parsed(check)));
    _api.server->script("POST", fetchPath, ScriptedAnswer::json(200, parsed(items)));
    runSync();

    // "idle" must come even after a failure, but no update and no full_sync.
    QCOMPARE(_events, QStringList({QStringLiteral("syncing"), QStringLiteral("idle")}));
    COMPARE_JSON(stored(QStringLiteral("TicketF1P1")), parsed(cachedTicketPage));
    QVERIFY2(_api.server->requestsTo(fetchPath).size() <= 1, "the run stops at its failure");
    VERIFY_ERRORS(1, error);

    // The failed run ended: the next one after the spacing starts.
    _now += 120s;
    // A run that failed without clearing its running state would block this one.
    runSync();
    QCOMPARE(_api.server->requestsTo(checkPath).size(), 2);
}

// Rows pair a deleted model with one stored key and say whether that page belongs to the model.
// The cases that must stay untouched mostly begin with the model's name, so a plain prefix test
// would get them wrong.
void TestSyncStreamManager::deletionTouchesOnlyPagesOfItsModel_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("touched");
    QTest::newRow("filter page") << "Ticket"
                                 << "TicketF3P2" << true;
    QTest::newRow("delivery type page") << "Delivery"
                                        << "DeliveryF0P1DExpress" << true;
    QTest::newRow("parent page") << "Ticket"
                                 << "TicketModelIdCustomer_id3P1" << true;
    // Keys built from column names count as pages of Delivery. The row for Ticket further down has
    // the same form and must stay untouched.
    QTest::newRow("delivery columns page") << "Delivery"
                                           << "Deliverycolumn_nameCreated_bycolumn_value12P1" << true;
    QTest::newRow("longer model, filter page") << "Task"
                                               << "TaskNoteF0P1" << false;
    QTest::newRow("longer model, parent page") << "Task"
                                               << "TaskNoteModelIdTask_id57P1" << false;
    // After "Task" comes an F, as in the filter key TaskF0P1, but no digit follows it, so the key
    // belongs to TaskFile.
    QTest::newRow("longer model starting with F") << "Task"
                                                  << "TaskFileF0P1" << false;
    QTest::newRow("columns of another model") << "Ticket"
                                              << "Ticketcolumn_namexcolumn_value1P1" << false;
    // The bare model name has no page part, so the entry is left alone although it holds rows.
    QTest::newRow("not a page key") << "Ticket"
                                    << "Ticket" << false;
}

void TestSyncStreamManager::deletionTouchesOnlyPagesOfItsModel()
{
    QFETCH(QString, model);
    QFETCH(QString, key);
    QFETCH(bool, touched);
    // Row 7 is the deleted one and row 8 must survive. The page is not registered, so the removal
    // has to find it among the stored entries and not through the registry.
    const QString page =
        R"({"data":{"data":[{"id":7},{"id":8}],"last_page":1,"per_page":2,"current_page":1,"total":2}})";
    store(key, page);
    _api.server->script("POST", checkPath, ScriptedAnswer::json(200, deletion(model, 7)));
    runSync();

    // full_sync is sent even when no model changed, with an empty list.
    QCOMPARE(_events, QStringList({QStringLiteral("syncing"), QStringLiteral("deleted %1-7").arg(model),
                                   QStringLiteral("full_sync []"), QStringLiteral("idle")}));
    if (touched)
        COMPARE_JSON(withCheckedRemovalStamp(stored(key)),
                     parsed(R"({"data":{"data":[{"id":8}],"last_page":1,"per_page":2,"current_page":1,"total":2},)"
                            R"("metadata":{"last_updated":"<now>","version":"1.0"}})"));
    else
        COMPARE_JSON(stored(key), parsed(page));
}

// The run deletes ids 7 and 99. Entries come in several shapes, and rows must go without the rest
// of the entry being lost. Where no list of rows is found, the entry stays as it was and gets no
// stamp.
void TestSyncStreamManager::deletionKeepsTheEntryShape_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("expected"); // empty: unchanged

    const QString stamp = R"("metadata":{"last_updated":"<now>","version":"1.0"})";
    // Two of three rows go, yet per_page 3 and total 6 stay, and so does lastUpdated.
    QTest::newRow("cached page")
        << R"({"data":{"data":[{"id":7},{"id":8},{"id":99}],"last_page":2,"per_page":3,"current_page":1,"total":6},"lastUpdated":"t0"})"
        << R"({"data":{"data":[{"id":8}],"last_page":2,"per_page":3,"current_page":1,"total":6},"lastUpdated":"t0",)" +
               stamp + "}";
    // The text id "7" matches the deleted number 7. The old metadata is replaced as a whole, so
    // its dataKey disappears.
    QTest::newRow("synchronisation form")
        << R"({"data":{"data":[{"id":"7"},{"id":8}],"last_page":1,"per_page":2,"current_page":1,"total":2},"metadata":{"last_updated":"t0","dataKey":"TicketF0P1","version":"1.0"}})"
        << R"({"data":{"data":[{"id":8}],"last_page":1,"per_page":2,"current_page":1,"total":2},)" + stamp + "}";
    QTest::newRow("rows under data") << R"({"data":[{"id":7},{"id":8}],"total":2})"
                                     << R"({"data":[{"id":8}],"total":2,)" + stamp + "}";
    // A bare list has no place for metadata, so it is wrapped in an object with the rows under
    // "data". Rows with a missing or null id match no deletion and stay.
    QTest::newRow("bare list, rows without id stay")
        << R"([{"id":7},{"name":"no id"},{"id":null},{"id":8}])"
        << R"({"data":[{"name":"no id"},{"id":null},{"id":8}],)" + stamp + "}";
    QTest::newRow("no rows") << R"({"rows":[{"id":7}]})"
                             << "";
    QTest::newRow("page without rows") << R"({"data":{"total":3}})"
                                       << "";
    QTest::newRow("text") << R"("7")"
                          << "";
}

void TestSyncStreamManager::deletionKeepsTheEntryShape()
{
    QFETCH(QString, entry);
    QFETCH(QString, expected);
    store(QStringLiteral("TicketF0P1"), entry);
    // One id is a number and the other a text, so both forms are tried against the stored rows.
    _api.server->script("POST", checkPath,
                        ScriptedAnswer::json(200, parsed(R"({"has_changes":true,"events":[)"
                                                         R"({"model":"Ticket","model_id":7,"action_type":20},)"
                                                         R"({"model":"Ticket","model_id":"99","action_type":20}],)"
                                                         R"("last_sync_time":"t1"})")));
    runSync();
    // Deletions of one model share a single signal. value(1) gives an empty string when the list
    // is too short, so a broken run shows up as a mismatch and not as an access out of range.
    QCOMPARE(_events.value(1), QStringLiteral("deleted Ticket-7,Ticket-99"));
    COMPARE_JSON(withCheckedRemovalStamp(stored(QStringLiteral("TicketF0P1"))),
                 parsed(expected.isEmpty() ? entry : expected));
}

void TestSyncStreamManager::prepareModels_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");
    const QString nothing = R"({"deletedEventModels":{},"notDeletedEventModels":[],"status":true})";
    // Missing or null events are valid input: both lists are empty and the status is still true.
    QTest::newRow("no events") << R"({"has_changes":true})" << nothing;
    QTest::newRow("null events") << R"({"events":null})" << nothing;
    // Ids are turned into text, and type "20" counts like 20. Types 10 and 11 count as changes,
    // with a model listed once. Lead appears on both sides because it has a change and a deletion.
    // The last event has neither model nor id, which gives an empty name with an empty id.
    QTest::newRow("mixed events")
        << R"({"events":[{"model":"Ticket","model_id":7,"action_type":20},{"model":"Ticket","model_id":"8","action_type":"20"},)"
           R"({"model":"Ticket","model_id":9,"action_type":10},{"model":"Lead","action_type":11},{"model":"Ticket"},)"
           R"({"model":"Lead","model_id":1,"action_type":20},{"action_type":20}]})"
        << R"({"deletedEventModels":{"Ticket":["7","8"],"Lead":["1"],"":[""]},"notDeletedEventModels":["Ticket","Lead"],"status":true})";
    QTest::newRow("events a text") << R"({"events":"Ticket"})"
                                   << R"({"status":false})";
    // One bad event discards the good one before it: the result has the false status and no
    // partial lists.
    QTest::newRow("event not a map") << R"({"events":[{"model":"Ticket","action_type":10},7]})"
                                     << R"({"status":false})";
}

void TestSyncStreamManager::prepareModels()
{
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    // A static call on parsed data, so neither the manager nor the server takes part.
    COMPARE_JSON(SyncStreamManager::prepareModels(parsed(answer).get_object()), parsed(expected));
}

void TestSyncStreamManager::hostileCheckAnswers_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("storedAfter");
    QTest::addColumn<QString>("logged"); // the start of the one ERROR line; empty: none

    const QString fails = QStringLiteral("Check updates error: ");
    QTest::newRow("not JSON") << ScriptedAnswer::text(200, "changes: yes") << previousSync << fails;
    // An error status ends the check without an ERROR line, unlike the same kind of page sent with
    // status 200.
    QTest::newRow("HTML error page") << ScriptedAnswer::text(500, "<html><body>Error</body></html>", "text/html")
                                     << previousSync << "";
    QTest::newRow("HTML with 200") << ScriptedAnswer::text(200, "<html><body>Login</body></html>", "text/html")
                                   << previousSync << fails;
    QTest::newRow("truncated") << ScriptedAnswer::jsonText(200, R"({"has_changes":true,"events":[{"model":"Tic)")
                               << previousSync << fails;
    QTest::newRow("list") << ScriptedAnswer::jsonText(200, R"([{"has_changes":true}])") << previousSync << fails;
    QTest::newRow("text") << ScriptedAnswer::jsonText(200, R"("has_changes")") << previousSync << fails;
    // Valid JSON with has_changes true, so the time t1 is stored. The events are no list, though,
    // and the run ends without a fetch, a full_sync or an ERROR line.
    QTest::newRow("events a map") << ScriptedAnswer::jsonText(
                                         200,
                                         R"({"has_changes":true,"events":{"model":"Ticket"},"last_sync_time":"t1"})")
                                  << "t1"
                                  << "";
    // 10 << 20 is 10485760 bytes.
    QTest::newRow("10 MB not JSON") << ScriptedAnswer::text(200, QByteArray(10 << 20, 'x')) << previousSync << fails;
    // A large answer that is valid must be accepted in full: its time comes after the padding.
    QTest::newRow("10 MB JSON") << ScriptedAnswer::jsonText(200, R"({"has_changes":false,"pad":")" +
                                                                     std::string(10 << 20, 'x') +
                                                                     R"(","last_sync_time":"t1"})")
                                << "t1"
                                << "";
    QTest::newRow("reset") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset) << previousSync << fails;
    QTest::newRow("closed") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Close) << previousSync << fails;
    QTest::newRow("hang") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang) << previousSync << fails;
}

void TestSyncStreamManager::hostileCheckAnswers()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, storedAfter);
    QFETCH(QString, logged);
    // A hanging server ends with the client's timeout, so it is cut to 300 ms to keep the row
    // short.
    if (answer.fault == ScriptedAnswer::Fault::Hang)
        ApiClient::setTimeoutOverride(300ms);
    registerPages({QStringLiteral("TicketF1P1")});
    store(QStringLiteral("TicketF1P1"), cachedTicketPage);
    _api.server->script("POST", checkPath, answer);
    runSync();

    QCOMPARE(_events, QStringList({QStringLiteral("syncing"), QStringLiteral("idle")}));
    QVERIFY(_api.server->requestsTo(fetchPath).isEmpty());
    COMPARE_JSON(stored(QStringLiteral("TicketF1P1")), parsed(cachedTicketPage));
    COMPARE_JSON(stored(QStringLiteral("last_sync_time")), Json::fromQString(storedAfter));
    VERIFY_ERRORS(logged.isEmpty() ? 0 : 1, logged);
    // The rest is for rows where the check itself failed; the error status and the accepted
    // answers stop here.
    if (logged.isEmpty())
        return;
    // The direct call shows the fallback a failed check returns, which the run hides. It stands
    // after the count of ERROR lines because failing again may add another.
    COMPARE_JSON(run(SyncStreamManager::checkUpdatesSince(SyncStreamManager::SyncTime::Keep)),
                 parsed(R"({"has_changes":false,"updated_models":[]})"));
}

void TestSyncStreamManager::hostileFetchAnswers_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("logged"); // the start of the ERROR line of each fetch; empty: none

    const QString fails = QStringLiteral("Error fetching model data: ");
    QTest::newRow("not JSON") << ScriptedAnswer::text(200, "rows") << fails;
    // An error status is logged with its number, and the body's type makes no difference, as the
    // JSON refusal below shows.
    QTest::newRow("HTML error page") << ScriptedAnswer::text(500, "<html><body>Error</body></html>", "text/html")
                                     << "Fetch failed with status: 500";
    QTest::newRow("JSON refusal") << ScriptedAnswer::jsonText(401, R"({"message":"Unauthenticated."})")
                                  << "Fetch failed with status: 401";
    QTest::newRow("truncated") << ScriptedAnswer::jsonText(200, R"([{"dataKey":"TicketF1P1","data":[{"id":)") << fails;
    // Readable JSON without a list of items counts as an empty answer: nothing is stored,
    // announced or logged.
    QTest::newRow("map without list") << ScriptedAnswer::jsonText(200, R"({"data":{"dataKey":"TicketF1P1"}})") << "";
    QTest::newRow("text") << ScriptedAnswer::jsonText(200, R"("TicketF1P1")") << "";
    QTest::newRow("empty list") << ScriptedAnswer::jsonText(200, "[]") << "";
    // The first item is valid and has no rows. Storing it before the second item fails would empty
    // the cached page.
    QTest::newRow("item not a map") << ScriptedAnswer::jsonText(200, R"([{"dataKey":"TicketF1P1","data":[]},"x"])")
                                    << fails;
    // Millions of opened brackets test the parser's nesting as well as its size: it must give up
    // with an error and not exhaust the stack.
    QTest::newRow("10 MB not JSON") << ScriptedAnswer::text(200, QByteArray(10 << 20, '[')) << fails;
    QTest::newRow("reset") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset) << fails;
    // A timeout has its own prefix, so the log tells it apart from other failures.
    QTest::newRow("hang") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang) << "Timeout fetching model data: ";
}

void TestSyncStreamManager::hostileFetchAnswers()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, logged);
    if (answer.fault == ScriptedAnswer::Fault::Hang)
        ApiClient::setTimeoutOverride(300ms);
    // Both pages get the same bad answer, so the second fetch shows that a failed one does not
    // stop the run. Just the first has a cached page to lose.
    registerPages({QStringLiteral("TicketF1P1"), QStringLiteral("TicketF2P1")});
    store(QStringLiteral("TicketF1P1"), cachedTicketPage);
    _api.server->script("POST", checkPath, ScriptedAnswer::json(200, ticketChanged()));
    _api.server->script("POST", fetchPath, answer);
    runSync();

    // Each page is asked for (Qt resends once after a reset), keeps its content and
    // gets no event, and the run still ends as a success.
    QStringList asked;
    for (const RecordedRequest &request : _api.server->requestsTo(fetchPath)) {
        const QString key = requestedKey(request);
        // Drops repeats that follow each other, so TicketF1P1, TicketF1P1, TicketF2P1 counts as
        // two pages. A later return to the first page would still show.
        if (asked.isEmpty() || asked.last() != key)
            asked << key;
    }
    QCOMPARE(asked, QStringList({QStringLiteral("TicketF1P1"), QStringLiteral("TicketF2P1")}));
    // full_sync names the changed model even though neither of its pages could be refreshed.
    QCOMPARE(_events, QStringList({QStringLiteral("syncing"), QStringLiteral(R"(full_sync ["Ticket"])"),
                                   QStringLiteral("idle")}));
    COMPARE_JSON(stored(QStringLiteral("TicketF1P1")), parsed(cachedTicketPage));
    // A failed fetch must not create an entry for a page that had none.
    QVERIFY(stored(QStringLiteral("TicketF2P1")).is_null());
    // One line per page.
    VERIFY_ERRORS(logged.isEmpty() ? 0 : 2, logged);
}

void TestSyncStreamManager::fetchWithoutTokenSendsNothing()
{
    // Undoes the token that init() put in place. The change check is still answered and reports a
    // change, so the run gets as far as the fetch, which is where the missing token must stop it.
    QVERIFY(run(CacheHelper::removeData(QStringLiteral("token"))));
    registerPages({QStringLiteral("TicketF1P1")});
    _api.server->script("POST", checkPath, ScriptedAnswer::json(200, ticketChanged()));
    runSync();
    QVERIFY(_api.server->requestsTo(fetchPath).isEmpty());
    VERIFY_ERRORS(1, QStringLiteral("No token available for fetch"));
    // The run continues past the skipped fetch: full_sync follows "syncing" directly, with no
    // update between them.
    QCOMPARE(_events.value(1), QStringLiteral(R"(full_sync ["Ticket"])"));
}

QTEST_GUILESS_MAIN(TestSyncStreamManager)
#include "test_sync_stream_manager.moc"
