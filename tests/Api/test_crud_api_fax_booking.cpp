/*
 * Runs the CrudApi calls for schedules, fax options, fax files, fax sending and bookings against a
 * scripted HTTP server and checks what comes back and what was sent. A test first scripts an
 * answer or a fault for a method and path, then lets run() carry the call to its result. After
 * that it compares the result with the recorded requests, the recorded log lines or the recorded
 * snack bars. The server, log, messenger and home folder all belong to one fixture, which is set
 * up and torn down around each data row, so rows do not build on one another.
 */
#include "Api/crud_api.h"
#include "support/api_fixture.h"

#include <QFile>

using namespace std::chrono_literals;

namespace {

// One expected log entry, matched by logged(): the level must be equal, while the text may be just
// the beginning of the recorded message.
struct LogLine {
    QString level;
    QString text; // the line, or its start when it ends with an error text of the platform
};

// Succeeds as soon as one recorded line fits and ignores the others, so it does not prove that
// nothing else was logged. Tests that need the exact log compare log.lines as a whole instead.
bool logged(const LogRecorder &log, const LogLine &line)
{
    for (const auto &[level, message] : log.lines) {
        if (level == line.level && message.startsWith(line.text))
            return true;
    }
    return false;
}

} // namespace

// Qt Test runs the slot x once per row of x_data. QFETCH looks a column up by name, so the name
// and type there must agree with the addColumn call in the data slot.
class TestCrudApiFaxBooking : public QObject {
    Q_OBJECT
private slots:
    // Called before each data row, not just once per slot. When QVERIFY fails here, Qt Test does
    // not run the test body for that row.
    void init() { QVERIFY(_api.setUp()); }
    void cleanup() { _api.tearDown(); }

    void scheduleAndFaxOptions_data();
    void scheduleAndFaxOptions();
    void scheduleAndFaxOptionsRequests();

    void uploadFaxFileAnswers_data();
    void uploadFaxFileAnswers();
    void uploadsSendOneFilePart_data();
    void uploadsSendOneFilePart();
    void uploadsOfAMissingFileSendNothing();
    void uploadFailuresGiveTheEmptyText();
    void unreadableFileIsNotSent();
    void convertImagesToPdfAnswers_data();
    void convertImagesToPdfAnswers();

    void faxSendingReportsAcceptance_data();
    void faxSendingReportsAcceptance();

    void storeBookingBars_data();
    void storeBookingBars();
    void storeBookingWithoutConnection();

private:
    QString writeFile(const QString &name, const QByteArray &bytes);

    ApiFixture _api;
};

// Puts a file into the fixture's home folder and returns its full path. It stops the whole run
// with qFatal because QVERIFY expands to a plain return, which does not compile in a function that
// returns a value. The QFile closes itself on return, so the bytes are flushed before the caller
// uses the path.
QString TestCrudApiFaxBooking::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = _api.home->path() + u'/' + name;
    QFile file(path);
    // write() gives the number of bytes taken, or -1 on an error, so comparing with the size
    // catches a short write as well as a failed one.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestCrudApiFaxBooking::scheduleAndFaxOptions_data()
{
    QTest::addColumn<bool>("schedule");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("line"); // empty: nothing logged

    // Fault values travel through the table as int and are cast back to ScriptedAnswer::Fault in
    // the test.
    const int none = int(ScriptedAnswer::Fault::None);
    const int hang = int(ScriptedAnswer::Fault::Hang);
    const int reset = int(ScriptedAnswer::Fault::Reset);
    // Two different fallbacks: a refused or unusable answer gives the plain empty list, while a
    // time-out or a dropped connection gives the one marked with statusCode 400, so a caller can
    // tell them apart.
    const QString empty = QStringLiteral(R"({"data":[]})");
    const QString marked = QStringLiteral(R"({"statusCode":400,"data":[]})");
    // The answered rows expect the body itself as the written result. Both bodies must therefore
    // stay in the form written() produces, without extra spaces and with the keys in the same
    // order, or the comparison fails on layout alone.
    const QByteArray options = R"({"data":{"org_phones":["+1 416 555 0100"],"customer_phones":{"57":"Harbor"}}})";
    const QByteArray schedule = R"({"data":[{"id":1,"date":"2026-12-15","start_time":"08:30"}]})";

    // Both calls go through the same six cases, which makes twelve rows. They differ just in the
    // answer body and in the wording of the log lines.
    for (const bool isSchedule : {true, false}) {
        const char *call = isSchedule ? "getSchedule" : "getFaxOptions";
        const QString name = QString::fromLatin1(call);
        const QByteArray answer = isSchedule ? schedule : options;
        const QString refused =
            isSchedule ? QStringLiteral("❌ getSchedule failed: ") : QStringLiteral("❌ Failed to fetch fax options: ");
        const QString exception = isSchedule ? QStringLiteral("❗ getSchedule exception: ")
                                             : QStringLiteral("❗ Exception while fetching fax options: ");
        QTest::addRow("%s, answered", call)
            << isSchedule << 200 << answer << none << QString::fromUtf8(answer) << QString() << QString();
        // The log line ends with the raw body, so for getSchedule the full text is: ❌ getSchedule
        // failed: {"message":"Not found"}.
        QTest::addRow("%s, status 404", call) << isSchedule << 404 << QByteArray(R"({"message":"Not found"})") << none
                                              << empty << "ERROR" << refused + R"({"message":"Not found"})";
        // Valid JSON that is not an object is treated like text that is not JSON at all: same
        // fallback, same message.
        QTest::addRow("%s, a list", call) << isSchedule << 200 << QByteArray("[1,2]") << none << empty << "ERROR"
                                          << exception + "the answer is not a JSON object";
        QTest::addRow("%s, not JSON", call) << isSchedule << 200 << QByteArray("<html>") << none << empty << "ERROR"
                                            << exception + "the answer is not a JSON object";
        // Connection trouble is logged as INFO under the name of the call, whereas refused and
        // unusable answers are logged as ERROR.
        QTest::addRow("%s, time-out", call) << isSchedule << 0 << QByteArray() << hang << marked << "INFO"
                                            << name + " : Timeout: Server took too long to respond";
        QTest::addRow("%s, no connection", call)
            << isSchedule << 0 << QByteArray() << reset << marked << "INFO" << name + " : No internet connection";
    }
}

// One body serves both calls; the schedule flag picks the method, the path and the function, and
// has to pick them consistently, since the server is scripted by method and path.
void TestCrudApiFaxBooking::scheduleAndFaxOptions()
{
    QFETCH(bool, schedule);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, fault);
    QFETCH(QString, expected);
    QFETCH(QString, level);
    QFETCH(QString, line);

    ScriptedAnswer answer = ScriptedAnswer::text(status, body, "application/json");
    // The factory takes no fault, so it is set afterwards. In the fault rows status is 0 and the
    // body is empty.
    answer.fault = ScriptedAnswer::Fault(fault);
    _api.server->script(schedule ? "POST" : "GET",
                        schedule ? QStringLiteral("/api/getSchedule") : QStringLiteral("/api/getPhones"), answer);
    const Json::Object query{{"user_id", 7}};
    const Json::Object result = schedule ? run(CrudApi::getSchedule(query, QStringLiteral("tok")))
                                         : run(CrudApi::getFaxOptions(QStringLiteral("tok")));
    QCOMPARE(written(result), expected);
    // The whole list is compared, so an additional log line fails the row too. The extra
    // parentheses around the expected list keep its commas from splitting the macro's arguments.
    if (line.isEmpty())
        QVERIFY(_api.log->lines.isEmpty());
    else
        QCOMPARE(_api.log->lines, (QList<QPair<QString, QString>>{{level, line}}));
}

void TestCrudApiFaxBooking::scheduleAndFaxOptionsRequests()
{
    _api.server->script("POST", QStringLiteral("/api/getSchedule"), ScriptedAnswer::jsonText(200, R"({"data":[]})"));
    _api.server->script("GET", QStringLiteral("/api/getPhones"), ScriptedAnswer::jsonText(200, R"({"data":{}})"));
    const Json::Object query{{"user_id", 7}};
    run(CrudApi::getSchedule(query, QStringLiteral("tok")));
    run(CrudApi::getFaxOptions(QStringLiteral("tok")));

    const auto sent = _api.server->requests();
    // QCOMPARE leaves the function when it fails, so this check also guards the indexing of sent
    // below.
    QCOMPARE(sent.size(), 2);
    // The GET request is expected to carry a JSON Content-Type as well, although it has no query
    // to send.
    for (const RecordedRequest &request : sent) {
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    }
    // run() hands back the first result before the second call starts, so the requests lie in call
    // order: index 0 is getSchedule, index 1 is getFaxOptions. The query object travels as the
    // request body.
    QCOMPARE(sent[0].body, QByteArray(R"({"user_id":7})"));
    QCOMPARE(sent[1].method, QByteArray("GET"));
}

// Shows how the stored path is taken from several shapes of answer: a text under "path", a bare
// JSON text, or plain text with the white space around it removed.
void TestCrudApiFaxBooking::uploadFaxFileAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    QTest::newRow("path") << 200 << QByteArray(R"({"path":"p"})") << QStringLiteral("p");
    QTest::newRow("plain text") << 200 << QByteArray("  p \n") << QStringLiteral("p");
    // A path that is not a text is not converted. The trimmed body is returned as it came, quotes
    // included.
    QTest::newRow("path not a text") << 200 << QByteArray(R"( {"path":5} )") << QStringLiteral(R"({"path":5})");
    // An object without a path comes back in a different notation from the row above, with no
    // quotes around key and value.
    QTest::newRow("object without path") << 200 << QByteArray(R"({"stored":"fax/a.pdf"})")
                                         << QStringLiteral("{stored: fax/a.pdf}");
    QTest::newRow("JSON text") << 200 << QByteArray(R"("fax/a.pdf")") << QStringLiteral("fax/a.pdf");
    QTest::newRow("refused") << 500 << QByteArray("disk full") << QString();
}

void TestCrudApiFaxBooking::uploadFaxFileAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    const QString path = writeFile(QStringLiteral("scan.pdf"), "%PDF-1.4");
    _api.server->script("POST", QStringLiteral("/api/uploadFaxFile"), ScriptedAnswer::text(status, body));

    QCOMPARE(run(CrudApi::uploadFaxFile(path, QStringLiteral("tok"))), expected);
    // The literal names status 500 and "disk full", which fits the single refused row. Another row
    // with a status other than 200 would need the expected text built from its own values.
    if (status != 200)
        QVERIFY(_api.log->contains(QStringLiteral("ERROR"),
                                   QStringLiteral("❌ Upload failed: %1. Status: 500, Response: disk full").arg(path)));
}

void TestCrudApiFaxBooking::uploadsSendOneFilePart_data()
{
    QTest::addColumn<bool>("document");
    QTest::newRow("uploadFaxFile") << true;
    QTest::newRow("convertImagesToPdf") << false;
}

// Checks both uploads at the level of the multipart body. The content is 70023 bytes: 8 for the
// PNG signature, 1 NUL, 14 for the boundary-like line with its line ends, and 70000 filler bytes.
// The NUL is added through the count constructor because a plain literal would end there.
void TestCrudApiFaxBooking::uploadsSendOneFilePart()
{
    QFETCH(bool, document);
    // Bytes that a text reading would spoil: a NUL, a CR LF and a boundary-like line.
    const QByteArray bytes =
        QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(1, '\0') + "\r\n--boundary\r\n" + QByteArray(70000, 'z');
    // The quotes in the name are deliberate: unescaped, they would end the quoted filename in the
    // part's header early.
    const QString path = writeFile(QStringLiteral("photo \"1\".png"), bytes);
    const QString endpoint =
        document ? QStringLiteral("/api/uploadFaxFile") : QStringLiteral("/api/convertImagesToPdf");
    // The answer holds both keys, so one script suits either call: uploadFaxFile reads "path" and
    // convertImagesToPdf reads "imageUrl".
    _api.server->script("POST", endpoint, ScriptedAnswer::jsonText(200, R"({"path":"p","imageUrl":"u"})"));

    if (document)
        QCOMPARE(run(CrudApi::uploadFaxFile(path, QStringLiteral("tok"))), QStringLiteral("p"));
    else
        QCOMPARE(run(CrudApi::convertImagesToPdf(path, QStringLiteral("tok"))).value(),
                 QStringList{QStringLiteral("u")});

    const auto sent = _api.server->requestsTo(endpoint);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().header("Authorization"), QByteArray("Bearer tok"));
    QVERIFY(sent.first().header("Content-Type").startsWith("multipart/form-data; boundary="));
    // Uploads send no Accept header, unlike storeBooking, whose test expects one.
    QVERIFY(sent.first().header("Accept").isEmpty());
    QCOMPARE(sent.first().parts.size(), 1);
    const MultipartPart &part = sent.first().parts.first();
    // The two endpoints expect the file under different field names, "file" and "image", so the
    // upload code cannot share one fixed name.
    QCOMPARE(part.name, document ? QByteArray("file") : QByteArray("image"));
    // Each quote is percent-encoded as %22, while the space stays as it is.
    QCOMPARE(part.fileName, QByteArray("photo %221%22.png"));
    // The type is the generic one even for a .png name; it is not derived from the extension.
    QCOMPARE(part.contentType, QByteArray("application/octet-stream"));
    QCOMPARE(part.data, bytes);
}

// Covers two ways of not being a file: a path where nothing exists, and a folder that does exist.
// Both get the same log line, and no request leaves the client.
void TestCrudApiFaxBooking::uploadsOfAMissingFileSendNothing()
{
    const QString missing = _api.home->path() + QStringLiteral("/gone.pdf");
    QCOMPARE(run(CrudApi::uploadFaxFile(missing, QStringLiteral("tok"))), QString());
    const Result<QStringList> converted = run(CrudApi::convertImagesToPdf(_api.home->path(), QStringLiteral("tok")));
    // A missing file is not an error of the Result here: it is ok with an empty list, so a caller
    // has to look at the list as well as at ok().
    QVERIFY(converted.ok());
    QVERIFY(converted.value().isEmpty());
    QVERIFY(_api.server->requests().isEmpty());
    QCOMPARE(_api.log->lines, (QList<QPair<QString, QString>>{
                                  {"ERROR", QStringLiteral("❌ File does not exist: ") + missing},
                                  {"ERROR", QStringLiteral("❌ File does not exist: ") + _api.home->path()}}));
}

// A dropped connection gives the same empty text as a refused upload; just the log line tells them
// apart. Its ending comes from the platform, so the test compares the start alone.
void TestCrudApiFaxBooking::uploadFailuresGiveTheEmptyText()
{
    const QString path = writeFile(QStringLiteral("scan.pdf"), "%PDF-1.4");
    _api.server->script("POST", QStringLiteral("/api/uploadFaxFile"), faultyAnswer(Fault::NoConnection));
    QCOMPARE(run(CrudApi::uploadFaxFile(path, QStringLiteral("tok"))), QString());
    QVERIFY(logged(*_api.log, {QStringLiteral("ERROR"), QStringLiteral("❗ Exception during file upload: ")}));
}

void TestCrudApiFaxBooking::unreadableFileIsNotSent()
{
    const QString path = writeFile(QStringLiteral("scan.pdf"), "%PDF-1.4");
    // Removes every permission. The file still exists, so the call gets past the existence check
    // and fails on opening, which gives a different log line from that of a missing file.
    QFile::setPermissions(path, QFileDevice::Permissions());
    // A user such as root can open the file regardless of its mode. The case cannot be produced
    // then, so the test is skipped rather than failed.
    if (QFile(path).open(QIODevice::ReadOnly))
        QSKIP("running with rights that read any file");
    QCOMPARE(run(CrudApi::uploadFaxFile(path, QStringLiteral("tok"))), QString());
    QVERIFY(_api.server->requests().isEmpty());
    QVERIFY(logged(*_api.log, {QStringLiteral("ERROR"), QStringLiteral("❗ Exception during file upload: ") + path}));
}

// The fails column separates an error Result from an ok one with little in it. Bodies that are not
// a JSON object and a dropped connection are errors, while a refusal by status is ok with an empty
// list.
void TestCrudApiFaxBooking::convertImagesToPdfAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QStringList>("expected");

    const int none = int(ScriptedAnswer::Fault::None);
    QTest::newRow("address") << 200 << QByteArray(R"({"imageUrl":"https://x/fax/1.pdf"})") << none << false
                             << QStringList{QStringLiteral("https://x/fax/1.pdf")};
    // A missing imageUrl gives a list holding one empty text, not an empty list, so checking
    // isEmpty() on the list does not detect it.
    QTest::newRow("no address") << 200 << QByteArray("{}") << none << false << QStringList{QString()};
    QTest::newRow("refused") << 413 << QByteArray("too large") << none << false << QStringList();
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << none << true << QStringList();
    QTest::newRow("a list") << 200 << QByteArray(R"(["u"])") << none << true << QStringList();
    QTest::newRow("no connection") << 0 << QByteArray() << int(ScriptedAnswer::Fault::Reset) << true << QStringList();
}

void TestCrudApiFaxBooking::convertImagesToPdfAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, fault);
    QFETCH(bool, fails);
    QFETCH(QStringList, expected);
    const QString path = writeFile(QStringLiteral("photo.jpg"), "\xff\xd8\xff");
    ScriptedAnswer answer = ScriptedAnswer::text(status, body);
    answer.fault = ScriptedAnswer::Fault(fault);
    _api.server->script("POST", QStringLiteral("/api/convertImagesToPdf"), answer);

    const Result<QStringList> result = run(CrudApi::convertImagesToPdf(path, QStringLiteral("tok")));
    QCOMPARE(result.ok(), !fails);
    // value() is read just for ok results. The rows that fail end here, including the one with
    // status 0, so they never reach the log check below.
    if (fails)
        return;
    QCOMPARE(result.value(), expected);
    // The 413 row is the one that gets here with a status other than 200, which is why the status
    // and body can be written out in the expected line.
    if (status != 200)
        QCOMPARE(
            _api.log->lines,
            (QList<QPair<QString, QString>>{
                {"ERROR",
                 QStringLiteral("❌ Failed to upload image: %1. Status code: 413. Response: too large").arg(path)}}));
}

// Runs newFax and newFaxMessage through the same four outcomes. The message column selects the
// call, and accepted is the plain bool that the caller receives.
void TestCrudApiFaxBooking::faxSendingReportsAcceptance_data()
{
    QTest::addColumn<bool>("message");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("line"); // its start; empty: nothing logged

    const int none = int(ScriptedAnswer::Fault::None);
    const int hang = int(ScriptedAnswer::Fault::Hang);
    const int reset = int(ScriptedAnswer::Fault::Reset);
    QTest::newRow("newFax, accepted") << false << 200 << none << true << QString();
    QTest::newRow("newFax, refused") << false << 422 << none << false << QStringLiteral("❌ New Fax is not added");
    QTest::newRow("newFax, time-out") << false << 0 << hang << false
                                      << QStringLiteral(
                                             "❗ Error while adding new fax: Timeout: Server took too long to respond");
    QTest::newRow("newFax, no connection")
        << false << 0 << reset << false << QStringLiteral("❗ Error while adding new fax: ");
    QTest::newRow("newFaxMessage, accepted") << true << 200 << none << true << QString();
    QTest::newRow("newFaxMessage, refused")
        << true << 500 << none << false << QStringLiteral("❌ New Fax Message is not added");
    // The time-out wording differs by call: newFaxMessage has a fixed sentence of its own, while
    // newFax puts its prefix before the general time-out text.
    QTest::newRow("newFaxMessage, time-out")
        << true << 0 << hang << false << QStringLiteral("❗ Connection timed out, please try again");
    QTest::newRow("newFaxMessage, no connection")
        << true << 0 << reset << false << QStringLiteral("❗ No internet connection");
}

void TestCrudApiFaxBooking::faxSendingReportsAcceptance()
{
    QFETCH(bool, message);
    QFETCH(int, status);
    QFETCH(int, fault);
    QFETCH(bool, accepted);
    QFETCH(QString, line);
    const QString endpoint = message ? QStringLiteral("/api/newFaxMsg") : QStringLiteral("/api/newFax");
    // The body says "status":true in the 422 and 500 rows too, and these still expect false.
    // Acceptance must therefore follow the HTTP status and not the content of the answer.
    ScriptedAnswer answer = ScriptedAnswer::jsonText(status, R"({"status":true})");
    answer.fault = ScriptedAnswer::Fault(fault);
    _api.server->script("POST", endpoint, answer);

    // The object is held by value, so it outlives the temporary that parsed() returns and can be
    // compared with the sent body at the end.
    const Json::Object body =
        message
            ? parsed(
                  R"({"faxgroups_id":"12","fax_path":"fax/a.pdf","remote":"+1 416 555 0143","local":"+1 416 555 0100"})")
                  .get_object()
            : parsed(
                  R"({"local":"+1 416 555 0100","remote_fax_source":"MANUAL","remote":"+1 905 555 0198","fax_path":"fax/a.pdf"})")
                  .get_object();
    const bool result = message ? run(CrudApi::newFaxMessage(body, QStringLiteral("tok")))
                                : run(CrudApi::newFax(body, QStringLiteral("tok")));
    QCOMPARE(result, accepted);
    if (line.isEmpty())
        QVERIFY(_api.log->lines.isEmpty());
    else
        QVERIFY2(logged(*_api.log, {QStringLiteral("ERROR"), line}), qPrintable(line));

    // A dropped connection is tried again by the HTTP client.
    const auto sent = _api.server->requestsTo(endpoint);
    // The number of requests is left open for that reason, and the first one is examined. Time-out
    // and reset rows must show a request as well, so body and headers are checked in all eight
    // rows.
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent.first().body, Json::writeBytes(body));
    QCOMPARE(sent.first().header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(sent.first().header("Content-Type"), QByteArray("application/json"));
}

// Maps each kind of answer to the bar it shows. Success is green for 3 seconds, a reported error
// orange for 5, the attempt limit a darker orange for 5, and an answer that is not JSON red for 4
// with no result returned.
void TestCrudApiFaxBooking::storeBookingBars_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("barText");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("answered"); // the decoded answer is given

    const QColor green(0xFF43A047u);
    const QColor orange(0xFFF57C00u);
    const QColor rate(0xFFEF6C00u);
    const QString tooMany = QStringLiteral("Too many attempts. Please wait one minute before trying again.");
    QTest::newRow("201") << 201 << QByteArray(R"({"message":"Booking created successfully","data":{"id":4}})")
                         << "Booking created successfully" << green << 3 << true;
    // The success text appears even when the body has no message.
    QTest::newRow("200") << 200 << QByteArray("{}") << "Booking created successfully" << green << 3 << true;
    // Listed errors take precedence over the message, and each entry gets its own line with the
    // field name repeated.
    QTest::newRow("422 with listed errors")
        << 422 << QByteArray(R"({"message":"The given data was invalid.","errors":{"booking_date":["a","b"]}})")
        << "booking_date: a\nbooking_date: b" << orange << 5 << true;
    // Fields keep the order of the body. The one whose value is not a list, quantity, is left out.
    QTest::newRow("422, errors of two fields, one not a list")
        << 422 << QByteArray(R"({"errors":{"quantity":"bad","booking_date":["a"],"start_time":["c"]}})")
        << "booking_date: a\nstart_time: c" << orange << 5 << true;
    // With no list among the errors nothing can be shown from them, so the message is used
    // instead.
    QTest::newRow("422 with a message only")
        << 422 << QByteArray(R"({"message":"Slot taken","errors":{"x":"y"}})") << "Slot taken" << orange << 5 << true;
    QTest::newRow("500 without message") << 500 << QByteArray("{}") << "Unknown error" << orange << 5 << true;
    QTest::newRow("500 with a null message")
        << 500 << QByteArray(R"({"message":null})") << "Unknown error" << orange << 5 << true;
    // A list counts as a decoded answer here and is returned, unlike in getSchedule and
    // getFaxOptions, where it is an error.
    QTest::newRow("500 with a list") << 500 << QByteArray("[]") << "Unknown error" << orange << 5 << true;
    QTest::newRow("429") << 429 << QByteArray(R"({"message":"slow down"})") << tooMany << rate << 5 << true;
    // The limit is recognised by its message as well as by status 429, so this check has to win
    // over the success status. The returned status remains 200.
    QTest::newRow("200 with Too Many Attempts")
        << 200 << QByteArray(R"({"message":"Too Many Attempts."})") << tooMany << rate << 5 << true;
    QTest::newRow("not JSON") << 500 << QByteArray("<html>") << "❌ Failed to create booking: the answer is not JSON"
                              << QColor(0xFFD32F2Fu) << 4 << false;
}

void TestCrudApiFaxBooking::storeBookingBars()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, barText);
    QFETCH(QColor, background);
    QFETCH(int, seconds);
    QFETCH(bool, answered);
    _api.server->script("POST", QStringLiteral("/api/storeBooking"),
                        ScriptedAnswer::text(status, body, "application/json"));
    // A messenger separate from the fixture's, so that the test can tell which of the two received
    // the bar.
    RecordingMessenger screen;
    const Json::Object booking =
        parsed(R"({"service_id":3,"booking_date":"2026-12-20","start_time":"10:00",)"
               R"("duration_minutes":90,"quantity":1,"notes":"Side entrance","total_price":120.0})")
            .get_object();

    const std::optional<CrudApi::BookingAnswer> result =
        run(CrudApi::storeBooking(&screen, QStringLiteral("tok"), booking));
    // The result may be dereferenced just when it holds a value, so the status and answer checks
    // are limited to answered rows.
    QCOMPARE(result.has_value(), answered);
    if (answered) {
        QCOMPARE(result->status, status);
        // Both sides pass through written(), so spacing in the scripted body makes no difference.
        QCOMPARE(written(result->answer), written(parsed(QString::fromUtf8(body))));
    }
    QCOMPARE(screen.bars.size(), 1);
    const SnackBar &bar = screen.bars.first();
    QCOMPARE(bar.text, barText);
    QCOMPARE(bar.background, background);
    // The table holds seconds and the bar milliseconds: 3 becomes 3000.
    QCOMPARE(bar.duration, std::chrono::milliseconds(seconds * 1000));
    // The icons follow the colour: a check mark with green, an error icon with orange, and neither
    // with the attempt-limit or red bar.
    QCOMPARE(bar.checkIcon, background == QColor(0xFF43A047u));
    QCOMPARE(bar.errorIcon, background == QColor(0xFFF57C00u));
    // With a messenger passed in, the fixture's own must stay untouched.
    QVERIFY(_api.messenger->bars.isEmpty());

    const auto sent = _api.server->requestsTo(QStringLiteral("/api/storeBooking"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().body, Json::writeBytes(booking));
    QCOMPARE(sent.first().header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(sent.first().header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(sent.first().header("Accept"), QByteArray("application/json"));
}

// Passes a null messenger, in which case the bar is expected on the fixture's messenger. No answer
// arrived, so the optional is empty, and the bar's text is compared by its start because a
// platform error text may follow.
void TestCrudApiFaxBooking::storeBookingWithoutConnection()
{
    _api.server->script("POST", QStringLiteral("/api/storeBooking"), faultyAnswer(Fault::NoConnection));
    QVERIFY(!run(CrudApi::storeBooking(nullptr, QStringLiteral("tok"), Json::Object{{"service_id", 3}})).has_value());
    QCOMPARE(_api.messenger->bars.size(), 1);
    QVERIFY(_api.messenger->bars.first().text.startsWith(QStringLiteral("❌ Failed to create booking: ")));
    QCOMPARE(_api.messenger->bars.first().cornerRadius, 0);
}

// The guiless main creates a QCoreApplication, so no display is needed; QColor is a plain value
// type and works without a GUI application. The .moc include below it is required because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCrudApiFaxBooking)
#include "test_crud_api_fax_booking.moc"
