/*
 * Checks how often a request reaches the server when its connection is dropped, and where a
 * redirected request may go. droppedRequest() makes one answered call, then one that the server
 * drops, and counts arrivals by path. redirectKeepsTheTokenOnItsHost() runs two backends and reads
 * from their request logs which of them the redirected call reached. Both take their cases from
 * the _data function of the same name.
 */
#include "Api/upload.h"
#include "support/api_fixture.h"

#include <QFile>

// A request the server read and then dropped without an answer: Qt sends it
// again by itself, which must never happen to a write. And a request sent on
// by a redirect: one with a bearer token never goes to another host.
class TestResend : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(_api.setUp()); }
    void cleanup() { _api.tearDown(); }

    void droppedRequest_data();
    void droppedRequest();
    void redirectKeepsTheTokenOnItsHost_data();
    void redirectKeepsTheTokenOnItsHost();

private:
    ApiFixture _api;
};

void TestResend::droppedRequest_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<int>("drop");
    QTest::addColumn<bool>("once"); // false: may arrive twice

    const int reset = int(ScriptedAnswer::Fault::Reset);
    const int close = int(ScriptedAnswer::Fault::Close);
    QTest::newRow("POST create, reset") << QByteArray("POST") << "create" << reset << true;
    QTest::newRow("POST create, closed") << QByteArray("POST") << "create" << close << true;
    QTest::newRow("DELETE, reset") << QByteArray("DELETE") << "delete" << reset << true;
    QTest::newRow("DELETE, closed") << QByteArray("DELETE") << "delete" << close << true;
    // UPLOAD is a marker, not an HTTP method: droppedRequest() scripts it as POST and uses it to
    // pick uploadFile().
    QTest::newRow("upload, closed") << QByteArray("UPLOAD") << "upload-file" << close << true;
    // Repeating a read does no harm, so one resend is accepted here.
    QTest::newRow("GET, closed") << QByteArray("GET") << "index" << close << false;
}

void TestResend::droppedRequest()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, endpoint);
    QFETCH(int, drop);
    QFETCH(bool, once);
    const QString path = QStringLiteral("/api/") + endpoint;
    const QByteArray verb = method == "UPLOAD" ? QByteArray("POST") : method;
    _api.server->script("GET", QStringLiteral("/api/ping"), ScriptedAnswer::text(200, "pong"));
    _api.server->script(verb, path, ScriptedAnswer::failing(ScriptedAnswer::Fault(drop)));

    // A kept-alive connection from an earlier answered call, as in a session.
    const HttpHeaders headers = ApiHeaders::withToken(QStringLiteral("tok"));
    // Without this exchange the drop would hit a fresh connection instead of a reused one.
    QCOMPARE(run(ApiClient::get(ApiClient::endpoint(QStringLiteral("ping")), headers)).status, 200);

    const QUrl url = ApiClient::endpoint(endpoint, {{QStringLiteral("model"), QStringLiteral("Payment")}});
    ApiResponse response;
    if (method == "POST") {
        response = run(ApiClient::postJson(url, headers, parsed(R"({"amount":"12.50"})")));
    } else if (method == "DELETE") {
        response = run(ApiClient::deleteResource(url, headers));
    } else if (method == "UPLOAD") {
        const QString file = _api.home->path() + QStringLiteral("/receipt.pdf");
        QFile out(file);
        // The 8 is the length of "%PDF-1.4". The file is closed before the upload because QFile
        // buffers, and the bytes must be on disk when the upload reads them.
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write("%PDF-1.4") == 8);
        out.close();
        response = run(ApiClient::uploadFile(url, {ApiHeaders::authorization(QStringLiteral("tok"))}, file, "file"));
    } else {
        response = run(ApiClient::get(url, headers));
    }

    QCOMPARE(response.failure, ApiResponse::Failure::ConnectionLost);
    // Counting by path keeps the ping calls out of the figure.
    const qsizetype arrived = _api.server->requestsTo(path).size();
    if (once)
        QCOMPARE(arrived, 1);
    else
        QVERIFY(arrived >= 1 && arrived <= 2);
    // The next call of the session still gets through.
    QCOMPARE(run(ApiClient::get(ApiClient::endpoint(QStringLiteral("ping")), headers)).status, 200);
}

void TestResend::redirectKeepsTheTokenOnItsHost_data()
{
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<bool>("sameHost");
    QTest::addColumn<int>("status"); // what the call ends with

    // Ending with 302 means the redirect was handed back to the caller and not followed.
    QTest::newRow("token, another host") << true << false << 302;
    QTest::newRow("token, the same host") << true << true << 200;
    QTest::newRow("no token, another host") << false << false << 200;
}

void TestResend::redirectKeepsTheTokenOnItsHost()
{
    QFETCH(bool, withToken);
    QFETCH(bool, sameHost);
    QFETCH(int, status);
    StandInBackend elsewhere;
    QVERIFY(elsewhere.start() != 0);
    const QString moved = QStringLiteral("/api/moved");
    elsewhere.script("GET", moved, ScriptedAnswer::text(200, "there"));
    // Both backends answer this path with 200, so the status cannot show which one was reached;
    // the request counts below do.
    _api.server->script("GET", moved, ScriptedAnswer::text(200, "here"));
    ScriptedAnswer redirect = ScriptedAnswer::text(302, QByteArray());
    // mid(1) turns "/api/moved" into "api/moved", which resolves relative to the base URL. With
    // the leading slash it would replace any path the base has.
    const QUrl target = (sameHost ? _api.server->baseUrl() : elsewhere.baseUrl()).resolved(QUrl(moved.mid(1)));
    redirect.headers.append({"Location", target.toEncoded()});
    _api.server->script("GET", QStringLiteral("/api/index"), redirect);

    const HttpHeaders headers =
        withToken ? ApiHeaders::withToken(QStringLiteral("tok")) : HttpHeaders{ApiHeaders::acceptJson};
    const ApiResponse response = run(ApiClient::get(ApiClient::endpoint(QStringLiteral("index")), headers));
    QCOMPARE(response.status, status);
    // True for the tokenless row alone. With a token and another host, neither backend may see the
    // moved path.
    const bool reachedElsewhere = !withToken && !sameHost;
    QCOMPARE(elsewhere.requestsTo(moved).size(), reachedElsewhere ? 1 : 0);
    const QList<RecordedRequest> here = _api.server->requestsTo(moved);
    QCOMPARE(here.size(), sameHost ? 1 : 0);
    // Guards first(), which needs a non-empty list. The one same-host row carries a token, so the
    // header is expected without asking withToken; a tokenless same-host row would need another
    // check.
    if (sameHost)
        QCOMPARE(here.first().header("Authorization"), QByteArray("Bearer tok"));
}

QTEST_GUILESS_MAIN(TestResend)
#include "test_resend.moc"
