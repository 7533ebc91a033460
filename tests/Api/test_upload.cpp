/*
 * Sends real files through the upload call to servers on the loopback interface, then checks both
 * what arrived and what the caller got back. Content tests queue an answer on the fixture's
 * scripted server, run the upload, and compare the recorded request part by part. Timing tests
 * instead use a raw socket server that drains the body at a chosen speed, so a stall can be told
 * from slow progress. The reply parser is tested on hand-built responses with no network at all.
 * The fixture is set up anew around each data row, and files are written below its home folder.
 */
#include "Api/upload.h"
#include "support/api_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

using namespace std::chrono_literals;

namespace {

// A loopback HTTP server that takes a request body at a set pace: after the
// head it reads `chunk` bytes every `pace`, or nothing more when chunk is 0,
// and answers 200 "ok" once the whole body is in.
class PacedServer : public QObject {
public:
    PacedServer(qint64 chunk, std::chrono::milliseconds pace) : _chunk(chunk)
    {
        // With no port given the system picks a free one, so url() has a usable port only after
        // this call.
        _server.listen(QHostAddress::LocalHost);
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            // The socket stays a child of _server and is freed with it. The head and the counters
            // are not reset here, so one object serves one upload.
            _socket = _server.nextPendingConnection();
            // A small window, so what the client has sent is what was read.
            const int size = 64 * 1024;
            ::setsockopt(int(_socket->socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
            // The buffer must hold a whole chunk, or one read could not return it. The lower bound
            // matters too: for chunk 0 a plain 0 would mean an unlimited buffer to Qt, which would
            // go on taking in the body and hide the stall.
            _socket->setReadBufferSize(std::max<qint64>(_chunk, size));
            _timer.start();
        });
        // Connecting by member pointer works for a plain method, so this class needs no Q_OBJECT.
        connect(&_timer, &QTimer::timeout, this, &PacedServer::_readSome);
        _timer.setInterval(pace);
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api/upload-file").arg(_server.serverPort())); }
    qint64 bodyRead() const { return _bodyRead; }

private:
    // One step per timer tick, in two phases: collect the head until the body length is known,
    // then take at most one chunk per tick until that length is reached.
    void _readSome()
    {
        if (!_socket)
            return;
        if (_contentLength < 0) {
            // The head can arrive in pieces, so bytes pile up here across ticks until the blank
            // line shows.
            _head += _socket->readAll();
            const qsizetype end = _head.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // Splitting at the line feed leaves a carriage return on each line, which trimmed()
            // removes. "Content-Length: 2048\r" loses its first 15 characters and gives 2048.
            for (const QByteArray &line : _head.left(end).split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    _contentLength = line.mid(15).trimmed().toLongLong();
            }
            // The last read may have run into the body. With 500 bytes collected and the blank
            // line at 196, 500 - 196 - 4 = 300 of them are body bytes and must count, or the total
            // would never reach the announced length.
            _bodyRead = _head.size() - end - 4;
            return;
        }
        if (_chunk == 0)
            return;
        _bodyRead += _socket->read(_chunk).size();
        if (_bodyRead >= _contentLength) {
            // Stopping first means the answer is written once; a further tick would find the total
            // still reached and send it again.
            _timer.stop();
            _socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok");
        }
    }

    QTcpServer _server;
    QTimer _timer;
    // Null until a client connects; owned by _server.
    QTcpSocket *_socket = nullptr;
    QByteArray _head;
    // -1 means the head is still being read.
    qint64 _contentLength = -1;
    qint64 _bodyRead = 0;
    qint64 _chunk;
};

} // namespace

// Qt Test runs a slot once per row of the slot with the same name plus "_data", with init() before
// and cleanup() after each run.
class TestUpload : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(_api.setUp()); }
    void cleanup() { _api.tearDown(); }

    void sendsOneFilePart_data();
    void sendsOneFilePart();
    void partFileName_data();
    void partFileName();
    void answersStatusAndBody();
    void unreadableFileSendsNothing_data();
    void unreadableFileSendsNothing();
    void stalledUploadFailsAfterTheStallTime();
    void slowMovingUploadOutlastsTheStallTime();
    void storedPath_data();
    void storedPath();

private:
    QString writeFile(const QString &name, const QByteArray &bytes);
    QString writeLargeFile(const QString &name, qint64 size);

    ApiFixture _api;
};

// Needs the home folder that init() prepares. A failure ends the whole program, since QVERIFY
// expands to a bare return and cannot be used in a function that returns a value. The file is
// closed on return, so its bytes are on disk before the upload opens it.
QString TestUpload::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = _api.home->path() + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString TestUpload::writeLargeFile(const QString &name, qint64 size)
{
    const QString path = _api.home->path() + u'/' + name;
    QFile file(path);
    const QByteArray block(1 << 20, 'x');
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    // Whole 1 MiB blocks are written, so a size in between is rounded up: 1.5 MiB would give a 2
    // MiB file.
    for (qint64 written = 0; written < size; written += block.size())
        file.write(block);
    return path;
}

void TestUpload::sendsOneFilePart_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QByteArray>("contentType"); // empty: the default
    QTest::addColumn<bool>("accept");

    QTest::newRow("file, default type") << QByteArray("file") << QByteArray() << false;
    QTest::newRow("voice note with Accept") << QByteArray("file") << QByteArray("audio/x-m4a") << true;
    QTest::newRow("image") << QByteArray("image") << QByteArray() << false;
}

void TestUpload::sendsOneFilePart()
{
    QFETCH(QByteArray, field);
    QFETCH(QByteArray, contentType);
    QFETCH(bool, accept);
    // Bytes a text reading would spoil: a NUL, a CR LF and a boundary-like line.
    const QByteArray bytes =
        QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(1, '\0') + "\r\n--boundary\r\n" + QByteArray(300000, 'z');
    const QString path = writeFile(QStringLiteral("note.m4a"), bytes);
    _api.server->script("POST", QStringLiteral("/api/upload-file"), ScriptedAnswer::jsonText(200, R"({"file":"f"})"));

    HttpHeaders headers{ApiHeaders::authorization(QStringLiteral("tok"))};
    if (accept)
        headers.append(ApiHeaders::acceptJson);
    const QUrl url = ApiClient::endpoint(QStringLiteral("upload-file"));
    // The empty row leaves the argument out altogether, so the default of uploadFile itself is
    // tested and not an empty type passed by hand.
    const ApiResponse response = contentType.isEmpty()
                                     ? run(ApiClient::uploadFile(url, headers, path, field))
                                     : run(ApiClient::uploadFile(url, headers, path, field, contentType));
    QCOMPARE(response.status, 200);

    const QList<RecordedRequest> sent = _api.server->requestsTo(QStringLiteral("/api/upload-file"));
    // A failed comparison returns from the test, which keeps the indexing below from reaching into
    // an empty list. The same holds for the parts.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].method, QByteArray("POST"));
    QCOMPARE(sent[0].header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(sent[0].header("Accept"), accept ? QByteArray("application/json") : QByteArray());
    QVERIFY(sent[0].header("Content-Type").startsWith("multipart/form-data; boundary="));
    QCOMPARE(sent[0].parts.size(), 1);
    const MultipartPart &part = sent[0].parts[0];
    QCOMPARE(part.name, field);
    QCOMPARE(part.fileName, QByteArray("note.m4a"));
    QCOMPARE(part.contentType, contentType.isEmpty() ? QByteArray("application/octet-stream") : contentType);
    QCOMPARE(part.data, bytes);
}

void TestUpload::partFileName_data()
{
    QTest::addColumn<QString>("name"); // of a file in the test's folder
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("plain") << QStringLiteral("scan.pdf") << QByteArray("scan.pdf");
    QTest::newRow("backslash is no separator") << QStringLiteral("a\\b.pdf") << QByteArray("a\\b.pdf");
    // Each quote becomes %22, as a bare one would end the quoted file name in the part's header.
    QTest::newRow("quotes") << QStringLiteral("photo \"1\".png") << QByteArray("photo %221%22.png");
    // Raw line breaks would split the part's header, so they are escaped as well.
    QTest::newRow("line breaks") << QStringLiteral("x\r\ny.txt") << QByteArray("x%0D%0Ay.txt");
    // Letters outside ASCII go out as plain UTF-8, two bytes for each é, and are not
    // percent-escaped.
    QTest::newRow("not ASCII") << QStringLiteral("résumé.pdf") << QByteArray("r\xc3\xa9sum\xc3\xa9.pdf");
}

// Checks the name twice against the same expected bytes: as received by the server, and as
// returned by the helper directly.
void TestUpload::partFileName()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, expected);
    const QString path = writeFile(name, "data");
    _api.server->script("POST", QStringLiteral("/api/upload-file"), ScriptedAnswer::text(200, "ok"));

    const HttpHeaders headers{ApiHeaders::authorization(QStringLiteral("tok"))};
    QCOMPARE(
        run(ApiClient::uploadFile(ApiClient::endpoint(QStringLiteral("upload-file")), headers, path, "file")).status,
        200);
    const QList<RecordedRequest> sent = _api.server->requestsTo(QStringLiteral("/api/upload-file"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].parts.size(), 1);
    QCOMPARE(sent[0].parts[0].fileName, expected);
    QCOMPARE(sent[0].parts[0].data, QByteArray("data"));
    // A path without any "/" is its own name.
    QCOMPARE(Upload::dispositionFileName(name).toUtf8(), expected);
}

void TestUpload::answersStatusAndBody()
{
    const QString path = writeFile(QStringLiteral("scan.pdf"), "data");
    _api.server->script("POST", QStringLiteral("/api/upload-file"),
                        ScriptedAnswer::jsonText(422, R"({"message":"too large"})"));
    const HttpHeaders headers{ApiHeaders::authorization(QStringLiteral("tok"))};
    const ApiResponse response =
        run(ApiClient::uploadFile(ApiClient::endpoint(QStringLiteral("upload-file")), headers, path, "file"));
    // An HTTP error status still counts as answered, and its body must reach the caller unchanged.
    QVERIFY(response.answered());
    QCOMPARE(response.status, 422);
    QCOMPARE(response.body, QByteArray(R"({"message":"too large"})"));
}

void TestUpload::unreadableFileSendsNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << QStringLiteral("missing");
    QTest::newRow("no read right") << QStringLiteral("unreadable");
}

void TestUpload::unreadableFileSendsNothing()
{
    QFETCH(QString, kind);
    // Nothing creates this file, so the "missing" row uses the path as it is.
    QString path = _api.home->path() + QStringLiteral("/gone.pdf");
    if (kind == QLatin1String("unreadable")) {
        path = writeFile(QStringLiteral("locked.pdf"), "data");
        QFile::setPermissions(path, QFileDevice::Permissions());
        // Root can read a file whatever its permission bits say, so the row is skipped when
        // opening still works.
        if (QFile(path).open(QIODevice::ReadOnly))
            QSKIP("running with rights that read any file");
    }
    const HttpHeaders headers{ApiHeaders::authorization(QStringLiteral("tok"))};
    const ApiResponse response =
        run(ApiClient::uploadFile(ApiClient::endpoint(QStringLiteral("upload-file")), headers, path, "file"));
    QCOMPARE(response.failure, ApiResponse::Failure::Other);
    // The message must lead with the full path, so that the user can tell which file failed.
    QVERIFY(response.error.startsWith(path + QStringLiteral(": ")));
    // Looks at requests to any path, to show that the file is opened before anything is sent.
    QVERIFY(_api.server->requests().isEmpty());
}

// The server reads the head and then stops. 48 MiB is far more than the socket buffers hold, so
// sending comes to a halt midway and the stall time of 800 ms has to end it. The lower limit is
// 800 * 95 / 100 = 760 ms.
void TestUpload::stalledUploadFailsAfterTheStallTime()
{
    constexpr auto stall = 800ms;
    ApiClient::setTimeoutOverride(stall);
    const QString path = writeLargeFile(QStringLiteral("big.bin"), 48 << 20);
    PacedServer server(0, 20ms);

    QElapsedTimer clock;
    clock.start();
    const ApiResponse response = run(ApiClient::uploadFile(server.url(), HttpHeaders(), path, "file"));
    QCOMPARE(response.failure, ApiResponse::Failure::TimedOut);
    // Qt's transfer timer is a coarse one, which may fire up to 5 % early.
    QVERIFY2(clock.elapsed() >= stall.count() * 95 / 100, qPrintable(QString::number(clock.elapsed())));
    // A wide upper limit of 8000 ms, so a loaded machine does not fail the test while a missing
    // timeout would.
    QVERIFY2(clock.elapsed() < 10 * stall.count(), qPrintable(QString::number(clock.elapsed())));
}

void TestUpload::slowMovingUploadOutlastsTheStallTime()
{
    constexpr auto stall = 800ms;
    ApiClient::setTimeoutOverride(stall);
    constexpr qint64 size = 48 << 20;
    const QString path = writeLargeFile(QStringLiteral("big.bin"), size);
    // About 25 MB a second: longer than the stall time in all, never a stall.
    PacedServer server(512 << 10, 20ms);

    QElapsedTimer clock;
    clock.start();
    const ApiResponse response = run(ApiClient::uploadFile(server.url(), HttpHeaders(), path, "file"));
    QVERIFY2(
        response.answered(),
        qPrintable(
            QStringLiteral("%1 after %2 ms, %3 read").arg(response.error).arg(clock.elapsed()).arg(server.bodyRead())));
    QCOMPARE(response.status, 200);
    QCOMPARE(response.body, QByteArray("ok"));
    // The body is larger than the file because the multipart boundaries and part headers are
    // counted too.
    QVERIFY(server.bodyRead() > size);
    // Without this check a machine that finished early would pass without having tested anything.
    QVERIFY2(clock.elapsed() > stall.count(), qPrintable(QString::number(clock.elapsed())));
}

void TestUpload::storedPath_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<std::optional<QString>>("expected");

    QTest::newRow("JSON text") << QByteArray(R"("p")") << std::optional<QString>(QStringLiteral("p"));
    QTest::newRow("fileUrl") << QByteArray(R"({"fileUrl":"u"})") << std::optional<QString>(QStringLiteral("u"));
    QTest::newRow("imageUrl") << QByteArray(R"({"imageUrl":"i"})") << std::optional<QString>(QStringLiteral("i"));
    QTest::newRow("file") << QByteArray(R"({"size":3,"file":"f"})") << std::optional<QString>(QStringLiteral("f"));
    QTest::newRow("path") << QByteArray(R"({"path":"fax/a.pdf"})")
                          << std::optional<QString>(QStringLiteral("fax/a.pdf"));
    // imageUrl stands last in this body and still wins, so the choice follows a fixed preference
    // and not the order in the JSON.
    QTest::newRow("imageUrl first") << QByteArray(R"({"path":"p","fileUrl":"u","file":"f","imageUrl":"i"})")
                                    << std::optional<QString>(QStringLiteral("i"));
    // A member holding an object does not end the search; the next one holding a text is used.
    QTest::newRow("a member not a text is passed")
        << QByteArray(R"({"file":{"id":1},"fileUrl":"u"})") << std::optional<QString>(QStringLiteral("u"));
    QTest::newRow("no such member") << QByteArray(R"({"x":1})") << std::optional<QString>();
    // A text inside a list is not taken, although a bare JSON text is.
    QTest::newRow("a list") << QByteArray(R"(["p"])") << std::optional<QString>();
    // A reply that is not JSON gives no value, even when it looks like a path.
    QTest::newRow("not JSON") << QByteArray("stored/p.pdf") << std::optional<QString>();
}

void TestUpload::storedPath()
{
    QFETCH(QByteArray, body);
    QFETCH(std::optional<QString>, expected);
    ApiResponse response;
    response.status = 200;
    response.body = body;
    QCOMPARE(Upload::storedPath(response), expected);
}

// Runs on a core application, so no display is needed. The moc include below is required because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestUpload)
#include "test_upload.moc"
