/*
 * Scripts answers into an HTTP server running in the test's own process and fetches them with a
 * real QNetworkAccessManager, to pin down what a client sees of each scripted status, delay or
 * broken connection. init gives every test a new server and client, so neither scripts nor logged
 * requests carry over. Apart from the 404 and demo tests, a test registers its answer first, sends
 * the request, waits for the reply to finish and then compares the reply, the server's request log
 * or both. The script has to come before the request, because a path without one is answered with
 * 404.
 */
#include "demo_backend.h"
#include "stand_in_backend.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

class TestStandInBackend : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void scriptedStatusAndBodyReachTheClient_data();
    void scriptedStatusAndBodyReachTheClient();
    void delayedAnswerArrivesLate();
    void hangNeverAnswers();
    void resetAndCloseReachTheClientAsErrors_data();
    void resetAndCloseReachTheClientAsErrors();
    void sequenceAnswersInTurnThenRepeatsTheLast();
    void requestLogShowsExactlyWhatWasSent();
    void multipartPartsAreLogged();
    void unscriptedPathIs404();
    void demoModeServesProbeAndCandidateList();

private:
    QNetworkReply *get(const QString &path);

    std::unique_ptr<StandInBackend> _server;
    std::unique_ptr<QNetworkAccessManager> _network;
};

void TestStandInBackend::init()
{
    _server = std::make_unique<StandInBackend>();
    QVERIFY(_server->start() != 0);
    _network = std::make_unique<QNetworkAccessManager>();
}

void TestStandInBackend::cleanup()
{
    // The client goes first, so its connections are closed while the server still exists.
    _network.reset();
    _server.reset();
}

QNetworkReply *TestStandInBackend::get(const QString &path)
{
    // Callers pass the path without a leading slash. Resolved against the base URL, "api/thing"
    // reaches the server as "/api/thing", the form in which scripts are registered. The caller
    // owns the reply and holds it in a unique_ptr, which deletes it before cleanup removes the
    // client.
    return _network->get(QNetworkRequest(_server->baseUrl().resolved(QUrl(path))));
}

void TestStandInBackend::scriptedStatusAndBodyReachTheClient_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::newRow("500 json") << 500 << QByteArray(R"({"message":"Server Error"})") << QByteArray("application/json");
    QTest::newRow("200 html") << 200 << QByteArray("<html>maintenance</html>") << QByteArray("text/html");
    QTest::newRow("429") << 429 << QByteArray(R"({"message":"Too Many Attempts."})") << QByteArray("application/json");
    // This body stops in the middle of an object: the server must send the bytes as given and not
    // check them as JSON.
    QTest::newRow("truncated json") << 200 << QByteArray(R"({"data":[{"id")") << QByteArray("application/json");
}

void TestStandInBackend::scriptedStatusAndBodyReachTheClient()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    _server->script("GET", QStringLiteral("/api/thing"), ScriptedAnswer::text(status, body, contentType));
    std::unique_ptr<QNetworkReply> reply(get(QStringLiteral("api/thing")));
    QVERIFY(waitForFinished(reply.get()));
    // The status attribute is compared rather than error(), because Qt turns 429 and 500 into
    // reply errors while the body stays readable.
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), contentType);
    QCOMPARE(reply->readAll(), body);
}

void TestStandInBackend::delayedAnswerArrivesLate()
{
    _server->script("GET", QStringLiteral("/slow"), ScriptedAnswer::jsonText(200, R"({"ok":true})").after(300ms));
    QElapsedTimer timer;
    // The clock starts before the request is sent, so the measured time cannot be shorter than the
    // server's delay. The bound of 290 leaves 10 ms for a timer that fires slightly early.
    timer.start();
    std::unique_ptr<QNetworkReply> reply(get(QStringLiteral("slow")));
    QVERIFY(waitForFinished(reply.get()));
    QVERIFY(timer.elapsed() >= 290);
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->readAll(), QByteArray(R"({"ok":true})"));
}

void TestStandInBackend::hangNeverAnswers()
{
    _server->script("POST", QStringLiteral("/api/fetchData"), ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang));
    QNetworkRequest request(_server->baseUrl().resolved(QUrl(QStringLiteral("api/fetchData"))));
    // The server accepts the request and stays silent, so only this 400 ms limit finishes the
    // reply. Qt reports such a time-out as OperationCanceledError, and the request must still be
    // in the server's log.
    request.setTransferTimeout(400);
    std::unique_ptr<QNetworkReply> reply(_network->post(request, QByteArray("{}")));
    QVERIFY(waitForFinished(reply.get()));
    QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
    QCOMPARE(_server->requestsTo(QStringLiteral("/api/fetchData")).size(), 1);
}

void TestStandInBackend::resetAndCloseReachTheClientAsErrors_data()
{
    QTest::addColumn<int>("fault");
    // The fault travels as an int, which a QTest column can hold without a metatype declaration
    // for the enum; the test casts it back.
    QTest::newRow("reset") << int(ScriptedAnswer::Fault::Reset);
    QTest::newRow("close") << int(ScriptedAnswer::Fault::Close);
}

void TestStandInBackend::resetAndCloseReachTheClientAsErrors()
{
    QFETCH(int, fault);
    _server->script("GET", QStringLiteral("/gone"), ScriptedAnswer::failing(ScriptedAnswer::Fault(fault)));
    std::unique_ptr<QNetworkReply> reply(get(QStringLiteral("gone")));
    QVERIFY(waitForFinished(reply.get()));
    QCOMPARE(reply->error(), QNetworkReply::RemoteHostClosedError);
    // With either fault the connection ends before a status line arrives, so the attribute is not
    // set at all, which differs from a status of 0.
    QVERIFY(!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
}

void TestStandInBackend::sequenceAnswersInTurnThenRepeatsTheLast()
{
    _server->scriptSequence("GET", QStringLiteral("/seq"),
                            {ScriptedAnswer::jsonText(500, "{}"), ScriptedAnswer::jsonText(200, R"({"n":2})")});
    QList<int> statuses;
    // Three requests against two scripted answers: the first gets 500, the second 200, and the
    // third finds the list used up and gets the last answer, 200, again. Each reply is finished
    // before the next request, which fixes the order.
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<QNetworkReply> reply(get(QStringLiteral("seq")));
        QVERIFY(waitForFinished(reply.get()));
        statuses.append(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    }
    QCOMPARE(statuses, QList<int>({500, 200, 200}));
}

void TestStandInBackend::requestLogShowsExactlyWhatWasSent()
{
    _server->script("POST", QStringLiteral("/api/edit"), ScriptedAnswer::jsonText(200, "{}"));
    QUrl url = _server->baseUrl().resolved(QUrl(QStringLiteral("api/edit")));
    url.setQuery(QStringLiteral("model=Customer&id=57"));
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer abc");
    request.setRawHeader("Content-Type", "application/json");
    // The amount is a real number and must stay one on the wire: the log is expected to hold 12.0,
    // not 12, with the keys in the order given here.
    const QByteArray body = Json::writeBytes(Json::Object{{"phone", "555"}, {"amount", 12.0}});
    std::unique_ptr<QNetworkReply> reply(_network->post(request, body));
    QVERIFY(waitForFinished(reply.get()));

    QCOMPARE(_server->requests().size(), 1);
    // path holds only "/api/edit"; model=Customer and id=57 are read from query. The header was
    // sent as "Authorization" and is looked up in lower case, so the lookup must ignore case.
    const RecordedRequest sent = _server->requests().first();
    QCOMPARE(sent.method, QByteArray("POST"));
    QCOMPARE(sent.path, QStringLiteral("/api/edit"));
    QCOMPARE(sent.query.queryItemValue(QStringLiteral("model")), QStringLiteral("Customer"));
    QCOMPARE(sent.query.queryItemValue(QStringLiteral("id")), QStringLiteral("57"));
    QCOMPARE(sent.header("authorization"), QByteArray("Bearer abc"));
    QCOMPARE(sent.body, QByteArray(R"({"phone":"555","amount":12.0})"));
    QVERIFY(sent.json());
}

void TestStandInBackend::multipartPartsAreLogged()
{
    _server->script("POST", QStringLiteral("/api/upload-image"), ScriptedAnswer::jsonText(200, R"({"path":"x.png"})"));
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader, R"(form-data; name="image"; filename="photo.png")");
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, "image/png");
    // The length of 12 is the eight bytes before "rest" plus its four. They include line breaks,
    // so a parser that split the part's data at line ends would lose some of it.
    filePart.setBody(QByteArray("\x89PNG\r\n\x1a\nrest", 12));
    multipart->append(filePart);
    std::unique_ptr<QNetworkReply> reply(_network->post(
        QNetworkRequest(_server->baseUrl().resolved(QUrl(QStringLiteral("api/upload-image")))), multipart));
    // post() does not take ownership of the multipart, which must live until the upload is done.
    // As a child of the reply it is deleted together with it.
    multipart->setParent(reply.get());
    QVERIFY(waitForFinished(reply.get()));

    const auto parts = _server->requests().first().parts;
    QCOMPARE(parts.size(), 1);
    QCOMPARE(parts.first().name, QByteArray("image"));
    QCOMPARE(parts.first().fileName, QByteArray("photo.png"));
    QCOMPARE(parts.first().contentType, QByteArray("image/png"));
    QCOMPARE(parts.first().data, QByteArray("\x89PNG\r\n\x1a\nrest", 12));
}

void TestStandInBackend::unscriptedPathIs404()
{
    std::unique_ptr<QNetworkReply> reply(get(QStringLiteral("api/nothing-here")));
    QVERIFY(waitForFinished(reply.get()));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
}

void TestStandInBackend::demoModeServesProbeAndCandidateList()
{
    // The demo object puts its own answers on the server it is given, so nothing is scripted here.
    DemoBackend demo(*_server);
    QVERIFY(!demo.rows(QStringLiteral("Customer")).empty());

    std::unique_ptr<QNetworkReply> probe(get(QStringLiteral("probe")));
    QVERIFY(waitForFinished(probe.get()));
    QCOMPARE(probe->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);

    std::unique_ptr<QNetworkReply> domains(get(QStringLiteral("domains.txt")));
    QVERIFY(waitForFinished(domains.get()));
    // The candidate list is this server's own base URL on one line, so a client that picks its
    // server from the list comes back to this one.
    QCOMPARE(domains->readAll(), _server->baseUrl().toString().toUtf8() + "\n");
}

QTEST_GUILESS_MAIN(TestStandInBackend)
#include "test_stand_in_backend.moc"
