// Network pictures against the stand-in backend: shared requests, the memory
// of the run, failures, refused addresses, aborts and progress.
#include "platform/network_image_loader.h"
#include "support/api_fixture.h"
#include "widgets/avatars/animated_avatar.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <memory>

// Makes a whole ScriptedAnswer known to Qt's meta-type system, through which addColumn and QFETCH
// carry it from the failure table to the test. The macro specialises a Qt template, so it has to
// stay outside the unnamed namespace.
Q_DECLARE_METATYPE(ScriptedAnswer)

using namespace std::chrono_literals;

namespace {

QByteArray png(QImage image)
{
    QByteArray bytes;
    // The buffer writes straight into bytes, so the encoded picture never touches the disk.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray plainPng(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage starts with uninitialised pixels; the fill gives the encoder defined ones.
    image.fill(Qt::darkGreen);
    return png(image);
}

// Noise does not compress: the picture's file is about as large as its pixels.
QByteArray noisyPng(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // The fixed seed gives the same noise, and so the same file size, on each run. The mask below
    // sets the top byte, which keeps every pixel opaque.
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);
    }
    return png(image);
}

// Counts what the waits of many owners got.
struct Outcomes {
    int loaded = 0;
    int failed = 0;
    // Pairs of received and total bytes in the order they arrived; several watched waits would mix
    // theirs in this one list.
    QList<QPair<qint64, qint64>> progress;

    // Can be called for many waits, which then add to the same counters. The lambdas hold a bare
    // this pointer, so the Outcomes must neither move nor go away while a watched wait can still
    // emit.
    void watch(ImageWait *wait)
    {
        QObject::connect(wait, &ImageWait::loaded, [this] { ++loaded; });
        QObject::connect(wait, &ImageWait::failed, [this] { ++failed; });
        QObject::connect(wait, &ImageWait::progress, [this](qint64 received, qint64 total) {
            progress.append({received, total});
        });
    }
};

} // namespace

// Qt Test runs init and cleanup around each data row too, so every row starts with its own network
// manager and loader.
class TestNetworkImageLoader : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void waitersOfOneAddressShareOneRequest();
    void failureReachesEveryWaiterAndIsNotKept_data();
    void failureReachesEveryWaiterAndIsNotKept();
    void onlyWebAddressesAreFetched_data();
    void onlyWebAddressesAreFetched();
    void loadNobodyWaitsForIsAborted();
    void progressCarriesTheTotal();
    void memoryKeepsPicturesWithinItsBound_data();
    void memoryKeepsPicturesWithinItsBound();

private:
    // Joined as text, so the path brings its own leading slash. Tests pass the same string here as
    // to script() and requestsTo().
    QUrl address(const QString &path) const { return QUrl(_api.server->baseUrl().toString() + path); }
    void useLoader(qsizetype memoryBytes = NetworkImageLoader::defaultMemoryBytes);

    ApiFixture _api;
    std::unique_ptr<QNetworkAccessManager> _network;
    // Declared after _network, which it is given by reference, so it is also destroyed first.
    std::unique_ptr<NetworkImageLoader> _loader;
};

void TestNetworkImageLoader::init()
{
    // A failed check leaves init at once, and Qt Test then skips the test function.
    QVERIFY(_api.setUp());
    _network = std::make_unique<QNetworkAccessManager>();
    useLoader();
}

// Replaces the loader and makes the new one the shared instance. The avatars get no loader from
// the tests, while other tests call _loader directly, so both must name the same object. The
// assignment destroys the previous loader, which is why setInstance has to follow it.
void TestNetworkImageLoader::useLoader(qsizetype memoryBytes)
{
    _loader = std::make_unique<NetworkImageLoader>(*_network, memoryBytes);
    NetworkImageLoader::setInstance(_loader.get());
}

void TestNetworkImageLoader::cleanup()
{
    // Withdrawn before the loader dies, so the shared instance never points at a destroyed object
    // here. The rest undoes init backwards: the loader goes before the manager it uses, and the
    // server goes last.
    NetworkImageLoader::setInstance(nullptr);
    _loader.reset();
    settleEventLoop();
    _network.reset();
    _api.tearDown();
}

void TestNetworkImageLoader::waitersOfOneAddressShareOneRequest()
{
    const QString path = QStringLiteral("/storage/users/7.png");
    // The delay holds the answer back, so the request is still open while the widgets join it. The
    // single request counted below then shows sharing and not the memory.
    _api.server->script("GET", path, ScriptedAnswer::text(200, plainPng(QSize(20, 10)), "image/png").after(100ms));

    // Widgets can be neither copied nor moved; the vector moves only the pointers when it grows.
    std::vector<std::unique_ptr<AnimatedAvatar>> avatars;
    int settled = 0;
    for (int i = 0; i < 20; ++i) {
        avatars.push_back(std::make_unique<AnimatedAvatar>(QStringLiteral("Bo Li"), QStringLiteral("users/7.png")));
        connect(avatars.back().get(), &AnimatedAvatar::pictureSettled, [&settled] { ++settled; });
    }
    QTRY_COMPARE(settled, 20);
    for (const auto &avatar : avatars) {
        QCOMPARE(avatar->picture().size(), QSize(20, 10));
        QVERIFY(!avatar->loadFailed());
    }
    const QList<RecordedRequest> requests = _api.server->requestsTo(path);
    QCOMPARE(requests.size(), 1);
    // Picture requests go out without credentials and do not ask for JSON as an API call would.
    QVERIFY(requests[0].header("Authorization").isEmpty());
    QVERIFY(requests[0].header("Accept") != "application/json");

    // A later one gets the kept picture, from the event loop, with no request.
    AnimatedAvatar later(QStringLiteral("Bo Li"), QStringLiteral("users/7.png"));
    // Even a kept picture is not there right after construction. That is what lets the spy,
    // connected afterwards, still catch the signal.
    QVERIFY(later.picture().isNull());
    QSignalSpy laterSettled(&later, &AnimatedAvatar::pictureSettled);
    QVERIFY(laterSettled.wait(5000));
    QCOMPARE(later.picture().size(), QSize(20, 10));
    QCOMPARE(_api.server->requestsTo(path).size(), 1);
}

void TestNetworkImageLoader::failureReachesEveryWaiterAndIsNotKept_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::newRow("not found") << ScriptedAnswer::text(404, "missing").after(100ms);
    // The request itself succeeds here; only turning the body into a picture can fail.
    QTest::newRow("not a picture") << ScriptedAnswer::text(200, "<html>", "text/html").after(100ms);
    QTest::newRow("connection reset") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset);
}

void TestNetworkImageLoader::failureReachesEveryWaiterAndIsNotKept()
{
    QFETCH(ScriptedAnswer, answer);
    const QString path = QStringLiteral("/storage/broken.png");
    _api.server->script("GET", path, answer);

    QObject owner;
    Outcomes outcomes;
    for (int i = 0; i < 3; ++i)
        outcomes.watch(_loader->load(address(path), &owner));
    QTRY_COMPARE(outcomes.failed, 3);
    QCOMPARE(outcomes.loaded, 0);
    // Qt sends a GET once more when the connection drops before an answer.
    const qsizetype sent = _api.server->requestsTo(path).size();
    // Three waits must not mean three requests. The second one is accepted only in the reset row,
    // where Qt itself repeats the GET.
    QVERIFY(sent == 1 || (sent == 2 && answer.fault == ScriptedAnswer::Fault::Reset));

    // Asked again, it is fetched again.
    _api.server->script("GET", path, ScriptedAnswer::text(200, plainPng(QSize(4, 4)), "image/png"));
    outcomes.watch(_loader->load(address(path), &owner));
    QTRY_COMPARE(outcomes.loaded, 1);
    // One more than before: 1 becomes 2, or 2 becomes 3 after a repeated reset. An unchanged count
    // would mean the failure had been remembered.
    QCOMPARE(_api.server->requestsTo(path).size(), sent + 1);
}

void TestNetworkImageLoader::onlyWebAddressesAreFetched_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("file") << "file:///etc/passwd";
    QTest::newRow("relative path") << "storage/users/7.png";
    QTest::newRow("absolute path") << "/storage/users/7.png";
    QTest::newRow("other scheme") << "ftp://127.0.0.1/users/7.png";
    QTest::newRow("script") << "javascript:x";
    // The scheme is right here but the host is empty; the other rows fail on a missing or foreign
    // scheme.
    QTest::newRow("no host") << "http:///storage/users/7.png";
    QTest::newRow("empty") << "";
}

void TestNetworkImageLoader::onlyWebAddressesAreFetched()
{
    QFETCH(QString, url);
    // Counts every reply the manager finishes, including one for a file address, which the server
    // could never see.
    QSignalSpy sent(_network.get(), &QNetworkAccessManager::finished);
    QObject owner;
    Outcomes outcomes;
    outcomes.watch(_loader->load(QUrl(url), &owner));
    // The failure comes from the event loop, so the owner could connect first.
    QCOMPARE(outcomes.failed, 0);
    QTRY_COMPARE(outcomes.failed, 1);
    // Leaves time for a request started by mistake to show up before the counts are checked.
    QTest::qWait(50);
    QCOMPARE(sent.size(), 0);
    QCOMPARE(outcomes.loaded, 0);
    QVERIFY(_api.server->requests().isEmpty());
}

void TestNetworkImageLoader::loadNobodyWaitsForIsAborted()
{
    const QString path = QStringLiteral("/storage/users/9.png");
    // The server never answers, so the load can end only by being aborted.
    _api.server->script("GET", path, ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang));
    QList<QNetworkReply::NetworkError> ended;
    connect(_network.get(), &QNetworkAccessManager::finished,
            [&ended](QNetworkReply *reply) { ended.append(reply->error()); });

    auto first = std::make_unique<AnimatedAvatar>(QStringLiteral("Ada"), QStringLiteral("users/9.png"));
    auto second = std::make_unique<AnimatedAvatar>(QStringLiteral("Ada"), QStringLiteral("users/9.png"));
    QTRY_COMPARE(_api.server->requestsTo(path).size(), 1);

    // One widget still waits: the load goes on.
    first.reset();
    // An abort caused by the first widget's end would be reported within this wait.
    QTest::qWait(50);
    QCOMPARE(ended.size(), 0);

    second.reset();
    // The whole list is compared: exactly one reply ended, with the error Qt gives to an aborted
    // one.
    QTRY_COMPARE(ended, QList<QNetworkReply::NetworkError>{QNetworkReply::OperationCanceledError});

    // The next widget starts a new request.
    AnimatedAvatar third(QStringLiteral("Ada"), QStringLiteral("users/9.png"));
    // The count covers the whole test, so 2 means one new request; the aborted load was not joined
    // again.
    QTRY_COMPARE(_api.server->requestsTo(path).size(), 2);
}

void TestNetworkImageLoader::progressCarriesTheTotal()
{
    const QString path = QStringLiteral("/storage/large.png");
    const QByteArray body = noisyPng(QSize(300, 300));
    // 300 x 300 pixels with three random colour bytes each make about 270,000 bytes. A body that
    // shrank below the limit would be too small for this test.
    QVERIFY(body.size() > 200000);
    _api.server->script("GET", path, ScriptedAnswer::text(200, body, "image/png"));

    QObject owner;
    Outcomes outcomes;
    outcomes.watch(_loader->load(address(path), &owner));
    QTRY_COMPARE(outcomes.loaded, 1);
    QVERIFY(!outcomes.progress.isEmpty());
    qint64 before = 0;
    for (const auto &[received, total] : outcomes.progress) {
        // The total must be right from the first report on, and the received count may stand still
        // but never fall.
        QCOMPARE(total, qint64(body.size()));
        QVERIFY(received >= before);
        before = received;
    }
    QCOMPARE(outcomes.progress.last().first, qint64(body.size()));
}

void TestNetworkImageLoader::memoryKeepsPicturesWithinItsBound_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("requests");
    // 4 bytes a pixel against a bound of 10,000 bytes.
    QTest::newRow("within the bound") << QSize(40, 40) << 1;
    QTest::newRow("beyond the bound") << QSize(60, 60) << 2;
}

void TestNetworkImageLoader::memoryKeepsPicturesWithinItsBound()
{
    QFETCH(QSize, size);
    // Takes the place of the loader from init before anything is loaded, so the small bound holds
    // for both loads.
    useLoader(10000);
    const QString path = QStringLiteral("/storage/sized.png");
    _api.server->script("GET", path, ScriptedAnswer::text(200, plainPng(size), "image/png"));

    QObject owner;
    Outcomes outcomes;
    outcomes.watch(_loader->load(address(path), &owner));
    QTRY_COMPARE(outcomes.loaded, 1);
    // Starts only after the first load has ended, so it cannot share that request; the count then
    // depends on the memory alone.
    outcomes.watch(_loader->load(address(path), &owner));
    QTRY_COMPARE(outcomes.loaded, 2);
    QTEST(int(_api.server->requestsTo(path).size()), "requests");
}

QTEST_MAIN(TestNetworkImageLoader)
#include "test_network_image_loader.moc"
