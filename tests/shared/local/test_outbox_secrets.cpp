// Passwords in the outbox against a real Secret Service: the suite runs under
// support/with_secret_service.sh, which starts a session bus and an unlocked
// gnome-keyring-daemon for it and stops them afterwards.
#include "outbox_at_rest.h"
#include "shared/local/outbox_keys.h"
#include "shared/local/outbox_secrets.h"

#include <QFile>
#include <QTest>

#include <QCoroSignal>

#include <qt6keychain/keychain.h>

using namespace OutboxAtRest;

namespace {

// The job run to its end, its outcome still readable.
template <typename J> std::unique_ptr<J> finished(std::unique_ptr<J> job)
{
    // A job deletes itself after finishing by default. Turned off, the unique_ptr stays the only
    // owner and the caller can still read error() and the data.
    job->setAutoDelete(false);
    job->setKey(OutboxKeys::entry);
    // The job is passed as an argument, not captured: a coroutine keeps its parameters in its own
    // frame, while captures live in the lambda object.
    QCoro::waitFor([](QKeychain::Job *running) -> QCoro::Task<> {
        // The wait for the signal is set up before start(), so a job that ends at once cannot
        // finish unheard.
        auto done = qCoro(running, &QKeychain::Job::finished);
        running->start();
        co_await std::move(done);
    }(job.get()));
    return job;
}

// Returns the job itself, so a test can look at its error as well as at the bytes. Absence of the
// entry shows as EntryNotFound.
std::unique_ptr<QKeychain::ReadPasswordJob> readStore()
{
    return finished(std::make_unique<QKeychain::ReadPasswordJob>(OutboxKeys::service));
}

QKeychain::Error deleteFromStore()
{
    return finished(std::make_unique<QKeychain::DeletePasswordJob>(OutboxKeys::service))->error();
}

} // namespace

class TestOutboxSecrets : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void passwordsAreSealedAtRestAndSentWhole();
    void keysLiveInTheSecretStoreAndSurviveARestart();
    void itemWhoseKeysAreLostFailsAndIsNotSent();
    void keysOfAnEarlierKeyFileMoveIntoTheStore();
    void plainPasswordOfAnEarlierOutboxReplaysUnchanged();

private:
    // As at a restart of the application: nothing of the outbox held in memory.
    void restart();
    void replay() { run(QueueSystem::processQueue(_fx.messenger.get())); }

    OutboxFixture _fx;
};

// The secret store outlives a single test, so its entry is deleted before each one. EntryNotFound
// is as good as NoError here: it is what a store without keys answers. The keys in memory are
// dropped after that, so the test starts with none in either place.
void TestOutboxSecrets::init()
{
    QVERIFY(_fx.setUp());
    const QKeychain::Error cleared = deleteFromStore();
    QVERIFY(cleared == QKeychain::NoError || cleared == QKeychain::EntryNotFound);
    OutboxKeys::resetForTesting();
    _fx.server->script("POST", createPath, ScriptedAnswer::json(200, parsed(R"({"message":"Created"})")));
}

void TestOutboxSecrets::cleanup()
{
    _fx.tearDown();
    OutboxKeys::resetForTesting();
}

void TestOutboxSecrets::restart()
{
    run(QueueSystem::resetForTesting());
    OutboxKeys::resetForTesting();
}

void TestOutboxSecrets::passwordsAreSealedAtRestAndSentWhole()
{
    const QString id = _fx.queue(OutboxFixture::create(QStringLiteral("Customer"), customerBody));
    QVERIFY(!id.isEmpty());
    // The same create again is the same request.
    QVERIFY(run(QueueSystem::add(OutboxFixture::create(QStringLiteral("Customer"), customerBody))));
    // A second item here would mean that the repeated create was not recognised by its
    // fingerprint.
    QCOMPARE(_fx.items().size(), 1);

    QString found;
    QVERIFY2(holdsNoPassword(boxFile(_fx), found), qPrintable(found));
    // The fingerprint is stored beside the body and is checked by itself: it may show plain fields
    // such as the name, but no password.
    const QueueItem item = *_fx.item(id);
    QVERIFY2(holdsNoPassword(item.fingerprint.toUtf8(), found), qPrintable(item.fingerprint));
    QVERIFY(item.fingerprint.contains(QLatin1String("name: Ann")));
    QVERIFY(!item.passwordLost);
    // Only the password values are sealed.
    QCOMPARE(Json::text(item.requestBody, "name"), QStringLiteral("Ann"));
    QCOMPARE(Json::text(*Json::object(item.requestBody, "user"), "role"), QStringLiteral("owner"));
    // A sealed value is an object with a "secretbox" member in place of the password string; the
    // key "password" stays where it was.
    QVERIFY(Json::object(item.requestBody, "password")->contains("secretbox"));
    // With a store that answers, the key file must not appear at all.
    QVERIFY(!QFile::exists(OutboxKeys::keyFilePath()));

    const QString replayed = replaySendsTheCustomerWhole(_fx, id);
    QVERIFY2(replayed.isEmpty(), qPrintable(replayed));
}

void TestOutboxSecrets::keysLiveInTheSecretStoreAndSurviveARestart()
{
    const QString id = _fx.queue(OutboxFixture::create(QStringLiteral("Customer"), customerBody));
    QVERIFY(!id.isEmpty());
    // Read after queueing, since init() emptied the store: sealing this item's password is what
    // put the keys there.
    const auto stored = readStore();
    QCOMPARE(stored->error(), QKeychain::NoError);
    QCOMPARE(stored->binaryData().size(), 2 * OutboxKeyPair::size);
    const Result<OutboxKeyPair> before = run(OutboxKeys::get());
    QVERIFY(before);
    // The entry is the sealing key followed by the hashing key, which is the order the file tests
    // rely on too.
    QCOMPARE(before.value().sealing + before.value().hashing, stored->binaryData());

    restart();
    const Result<OutboxKeyPair> after = run(OutboxKeys::get());
    QVERIFY(after);
    QCOMPARE(after.value().sealing, before.value().sealing);
    QCOMPARE(after.value().hashing, before.value().hashing);
    // The fingerprint still knows the request.
    QVERIFY(run(QueueSystem::add(OutboxFixture::create(QStringLiteral("Customer"), customerBody))));
    // Still one item: the repeated create got the same fingerprint after the restart, which needs
    // the same hashing key as before.
    QCOMPARE(_fx.items().size(), 1);
    const QString replayed = replaySendsTheCustomerWhole(_fx, id);
    QVERIFY2(replayed.isEmpty(), qPrintable(replayed));
}

void TestOutboxSecrets::itemWhoseKeysAreLostFailsAndIsNotSent()
{
    const QString id = _fx.queue(OutboxFixture::create(QStringLiteral("Customer"), customerBody));
    // The counterpart without a password. It depends on no key, so it must still be sent when the
    // keys are gone.
    const QString plain = _fx.queue(OutboxFixture::create(QStringLiteral("Customer"), R"({"name":"Bo"})"));
    QVERIFY(!id.isEmpty() && !plain.isEmpty());
    // The store is emptied before the keys in memory are dropped; otherwise they could be read
    // back from it.
    QCOMPARE(deleteFromStore(), QKeychain::NoError);
    OutboxKeys::resetForTesting(); // as at a restart: new keys are made

    // The loss shows as soon as the item is read, before any attempt to send it.
    QVERIFY(_fx.item(id)->passwordLost);
    QVERIFY(!_fx.item(plain)->passwordLost);
    bool called = false;
    // The callback would return true, so a false result together with called == false shows that
    // the manual run was refused before the callback was reached.
    QVERIFY(!run(QueueSystem::executeManual(id, [&called](Json::Object) -> QCoro::Task<bool> {
        called = true;
        co_return true;
    })));
    QVERIFY(!called);

    replay();
    const QList<RecordedRequest> sent = _fx.server->requestsTo(createPath);
    QCOMPARE(sent.size(), 1); // the item without a password only
    QCOMPARE(QString::fromUtf8(sent.constFirst().body), QStringLiteral(R"({"name":"Bo"})"));
    const QueueItem lost = *_fx.item(id);
    QCOMPARE(lost.state, QueueStates::failed);
    // The item fails without a retry being counted, since nothing was sent for it.
    QCOMPARE(lost.retryCount, 0);
    QVERIFY(lost.passwordLost);
    // A second replay adds no request: one item is failed and the other was already sent, so the
    // total stays at 1.
    replay();
    QCOMPARE(_fx.server->requestsTo(createPath).size(), 1);
}

void TestOutboxSecrets::keysOfAnEarlierKeyFileMoveIntoTheStore()
{
    const QByteArray keys(2 * OutboxKeyPair::size, '\x5a');
    QFile file(OutboxKeys::keyFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(keys) == keys.size());
    // Closed before get() runs, so the bytes have left the QFile buffer and can be read from disk.
    file.close();

    const Result<OutboxKeyPair> got = run(OutboxKeys::get());
    QVERIFY(got);
    QCOMPARE(got.value().sealing + got.value().hashing, keys);
    // The keys are moved, not copied: the store holds the same bytes and the file is gone.
    QCOMPARE(readStore()->binaryData(), keys);
    QVERIFY(!QFile::exists(OutboxKeys::keyFilePath()));
}

void TestOutboxSecrets::plainPasswordOfAnEarlierOutboxReplaysUnchanged()
{
    // An item as the outbox stored it before passwords were sealed.
    const char *body = R"({"name":"Ann","password":"plain-1","user":{"Password":"p2"}})";
    // The item is built by hand and put straight into the box, because queueing it the usual way
    // would seal its passwords.
    QueueItem item;
    item.id = QStringLiteral("0b7a3c1e-8d2f-4e55-9a6b-1c2d3e4f5a6b");
    item.model = QStringLiteral("Customer");
    item.action = QStringLiteral("create");
    item.requestBody = parsed(body).as_object();
    item.state = QueueStates::pending;
    item.isCreate = true;
    item.createdAt = _fx.now();
    // The fingerprint is the body's plain text followed by "true", with the passwords unhashed, so
    // the test also covers reading such a value.
    item.fingerprint = QString::fromStdString(Json::mapText(item.requestBody)) + QStringLiteral("true");
    // The queue is reset before its box is written directly, and the box is closed again before
    // the queue reads the item.
    run(QueueSystem::resetForTesting());
    Result<Box> box = run(BoxDatabase::shared().openBox(QStringLiteral("queue_system")));
    QVERIFY(box);
    QVERIFY(run(box.value().put(item.id, BoxValue::fromJson(item.toJson()))));
    run(box.value().close());

    QVERIFY(!_fx.item(item.id)->passwordLost);
    replay();
    const QList<RecordedRequest> sent = _fx.server->requestsTo(createPath);
    QCOMPARE(sent.size(), 1);
    // Both passwords go out as they were stored, the nested one under "Password" with a capital
    // letter included.
    QCOMPARE(QString::fromUtf8(sent.constFirst().body), written(parsed(body)));
    QCOMPARE(_fx.item(item.id)->state, QueueStates::done);
    // No keys were needed for it.
    QCOMPARE(readStore()->error(), QKeychain::EntryNotFound);
}

QTEST_MAIN(TestOutboxSecrets)
#include "test_outbox_secrets.moc"
