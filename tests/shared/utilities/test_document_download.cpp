// The document download: the request, the answer's shapes and failures, the
// safe file name and the client's own folder in the temporary folder.
#include "demo_backend.h"
#include "shared/utilities/document_download.h"
#include "support/api_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

using Failure = DocumentDownload::Failure;
using Answer = DocumentDownload::Answer;

// Qt Test keeps table cells as QVariant, so a type used with addColumn and QFETCH must be known to
// the meta-type system. The macro has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(DocumentDownload::Failure)
Q_DECLARE_METATYPE(DocumentDownload::Answer)
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

// The path the scripted server answers on. The fetch helper at the end of the class passes only
// the last segment, so both must change together.
const QString route = QStringLiteral("/api/downloadQuote");
const QByteArray document = "%PDF-1.4 test";

QByteArray base64(const QByteArray &bytes)
{
    return bytes.toBase64();
}

// Builds the JSON answer that carries the document as Base64. A null fileName leaves file_name out
// altogether, which is not the same input as a key holding null.
ScriptedAnswer encoded(const QByteArray &bytes, const char *fileName)
{
    const QByteArray file = base64(bytes);
    Json::Object body{{"file", std::string_view(file.constData(), std::size_t(file.size()))}};
    if (fileName)
        body["file_name"] = fileName;
    return ScriptedAnswer::json(200, body);
}

// Every file under the folder, as paths relative to it.
QStringList filesUnder(const QString &folder)
{
    QStringList found;
    // Hidden files are listed too, so a temporary file left behind by a failed write is noticed.
    // The iterator promises no order, hence the sort before returning.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(folder).relativeFilePath(it.next()));
    found.sort();
    return found;
}

// Mode 0600, expected of a downloaded file.
constexpr QFileDevice::Permissions ownerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Mode 0700, expected of a folder: its owner needs the execute flag to enter it.
constexpr QFileDevice::Permissions ownerAll = ownerReadWrite | QFileDevice::ExeOwner;
// QFileInfo adds the current user's flags beside the owner's.
constexpr QFileDevice::Permissions userFlags = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;

} // namespace

// Most tests here script one answer on the server, fetch a document and then look at both the
// outcome and the files on disk. The rest call the naming, folder and writing functions directly.
class TestDocumentDownload : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test and each table row, so scripted answers, recorded
    // requests and files don't carry over from one row to the next.
    void init()
    {
        QVERIFY(_api.setUp());
        _temp = std::make_unique<QTemporaryDir>();
        // The first folder takes the place of the temporary folder; the empty second one means
        // that there is no downloads folder.
        DocumentDownload::setFoldersForTesting(DocumentDownload::Folders{_temp->path(), std::nullopt});
    }

    // Runs after a failed test as well. The folder override goes first, so DocumentDownload
    // doesn't keep pointing at a folder that the next line deletes.
    void cleanup()
    {
        DocumentDownload::setFoldersForTesting(std::nullopt);
        _temp.reset();
        _api.tearDown();
    }

    void requestCarriesTheTokenAloneAndTheIdAsOneValue_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("plain id") << QStringLiteral("17");
        // Pasted into the address unescaped, this id would arrive as two query items, id=17 and
        // x=1.
        QTest::newRow("id with a query inside") << QStringLiteral("17&x=1");
    }

    void requestCarriesTheTokenAloneAndTheIdAsOneValue()
    {
        QFETCH(QString, id);
        _api.server->script("GET", route, encoded(document, "q.pdf"));
        const auto outcome = fetch(id, Answer::Encoded, std::nullopt);
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        const QList<RecordedRequest> requests = _api.server->requestsTo(route);
        QCOMPARE(requests.size(), 1);
        const RecordedRequest &request = requests.first();
        QCOMPARE(request.method, QByteArray("GET"));
        // The token is the one the fetch helper passes, sent as a bearer token.
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));
        QVERIFY(request.header("Accept").isEmpty());
        QVERIFY(request.header("Content-Type").isEmpty());
        // Exactly one item shows that the ampersand inside the id was escaped; the next line shows
        // that the id came through whole.
        QCOMPARE(request.query.queryItems(QUrl::FullyDecoded).size(), 1);
        QCOMPARE(request.query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded), id);
    }

    // The server's name comes down to its last segment, inside the client's own folder only.
    void writesTheBytesUnderTheServersBaseNameOwnerOnly()
    {
        // Followed literally, this name would climb two levels out of the client's folder.
        _api.server->script("GET", route, encoded(document, "../../evil/q-17.pdf"));
        // The fallback here would be quote_17.pdf, so the path expected below also proves that the
        // server's own name is preferred.
        const auto outcome = fetch(QStringLiteral("17"), Answer::Encoded, DocumentDownload::quoteFileName("17"));
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        const Result<QString> folder = DocumentDownload::folder();
        QVERIFY(folder);
        QCOMPARE(outcome.path, folder.value() + QStringLiteral("/q-17.pdf"));
        QCOMPARE(readFile(outcome.path), document);
        // With the user flags masked out, the owner, group and other flags must match exactly, so
        // a file readable by the group would fail.
        QCOMPARE(QFileInfo(outcome.path).permissions() & ~userFlags, ownerReadWrite);
        QCOMPARE(QFileInfo(folder.value()).permissions() & ~userFlags, ownerAll);
        // Lists from the parent of the client's folder, so a second copy written beside that
        // folder would show up as well.
        QCOMPARE(filesUnder(_temp->path()), QStringList{QFileInfo(folder.value()).fileName() + "/q-17.pdf"});
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // empty: none
        QTest::newRow("plain") << "q.pdf"
                               << "q.pdf";
        QTest::newRow("folders") << "../../evil/q-17.pdf"
                                 << "q-17.pdf";
        // Backslashes separate segments on every platform, though on Unix they are ordinary
        // characters in a file name.
        QTest::newRow("backslashes") << "..\\..\\evil\\q.pdf"
                                     << "q.pdf";
        QTest::newRow("mixed") << "a\\b/c.pdf"
                               << "c.pdf";
        // Only the last segment counts and here it is empty; the segment before it isn't used
        // instead.
        QTest::newRow("trailing slash") << "evil/" << QString();
        QTest::newRow("dot") << "." << QString();
        QTest::newRow("dot dot") << "evil/.." << QString();
        QTest::newRow("empty") << "" << QString();
    }

    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // safeBaseName returns an optional. Turning none into empty text lets a single text column
        // cover both outcomes.
        QCOMPARE(DocumentDownload::safeBaseName(name).value_or(QString()), expected);
    }

    void quoteFileNameCutsTheId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "17"
                               << "quote_17.pdf";
        QTest::newRow("folders") << "../../17"
                                 << "quote_17.pdf";
        QTest::newRow("backslash") << "a\\17"
                                   << "quote_17.pdf";
        // The id holds no separator, so it is kept whole. Between the prefix and the extension the
        // dots are harmless: the result is an ordinary file name, not a way up.
        QTest::newRow("dot dot") << ".."
                                 << "quote_...pdf";
    }

    void quoteFileNameCutsTheId()
    {
        QFETCH(QString, id);
        QFETCH(QString, expected);
        QCOMPARE(DocumentDownload::quoteFileName(id), expected);
    }

    // A name that gives no safe base name, or none at all, falls back.
    void encodedNameFallsBack_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("withFallback");
        QTest::addColumn<QString>("expected"); // empty: no file name
        // The bodies are put together by hand so that file_name can be absent, null or unusable.
        // Base64 uses no characters that JSON must escape, so plain quotes around it are enough.
        const QByteArray file = "\"" + base64(document) + "\"";
        QTest::newRow("no file_name") << "{\"file\":" + file + "}" << true << "quote_9.pdf";
        QTest::newRow("null file_name") << "{\"file\":" + file + ",\"file_name\":null}" << true << "quote_9.pdf";
        QTest::newRow("folder only") << "{\"file\":" + file + ",\"file_name\":\"evil/\"}" << true << "quote_9.pdf";
        QTest::newRow("dot dot") << "{\"file\":" + file + ",\"file_name\":\"..\"}" << true << "quote_9.pdf";
        // The only row where neither side gives a name: the document arrives intact and is still
        // not written.
        QTest::newRow("no name, no fallback") << "{\"file\":" + file + "}" << false << QString();
    }

    void encodedNameFallsBack()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, withFallback);
        QFETCH(QString, expected);
        _api.server->script("GET", route, ScriptedAnswer::text(200, body, "application/json"));
        const auto outcome = fetch(QStringLiteral("9"), Answer::Encoded,
                                   withFallback ? std::optional(DocumentDownload::quoteFileName("9")) : std::nullopt);
        // An empty expectation stands for a refusal, after which the temporary folder must hold no
        // file at all.
        if (expected.isEmpty()) {
            QCOMPARE(outcome.failure, Failure::NoFileName);
            QVERIFY(filesUnder(_temp->path()).isEmpty());
            return;
        }
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        QCOMPARE(QFileInfo(outcome.path).fileName(), expected);
        QCOMPARE(readFile(outcome.path), document);
    }

    void failures_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<ScriptedAnswer>("reply");
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<int>("status");
        const auto json = [](const char *text) { return ScriptedAnswer::jsonText(200, text); };
        // The status is that of the HTTP answer, so it stays 200 where only the content is
        // unusable. Rows in which no answer arrives expect 0.
        QTest::newRow("200 {}") << Answer::Encoded << json("{}") << Failure::NoFile << 200;
        // A null file counts as missing and gives NoFile, whereas a file of another kind, such as
        // the number 12 below, gives BadBase64.
        QTest::newRow("file null") << Answer::Encoded << json(R"({"file":null,"file_name":"a.pdf"})") << Failure::NoFile
                                   << 200;
        QTest::newRow("500") << Answer::Encoded << ScriptedAnswer::jsonText(500, R"({"message":"boom"})")
                             << Failure::Refused << 500;
        QTest::newRow("bad Base64") << Answer::Encoded << json(R"({"file":"%%not base64%%","file_name":"a.pdf"})")
                                    << Failure::BadBase64 << 200;
        QTest::newRow("file not text") << Answer::Encoded << json(R"({"file":12,"file_name":"a.pdf"})")
                                       << Failure::BadBase64 << 200;
        QTest::newRow("not JSON") << Answer::Encoded << ScriptedAnswer::text(200, "<html>Bad gateway</html>")
                                  << Failure::NotJson << 200;
        // Valid JSON that isn't an object is reported as NotJson too.
        QTest::newRow("a JSON list") << Answer::Encoded << json("[1,2]") << Failure::NotJson << 200;
        QTest::newRow("reset") << Answer::Encoded << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset)
                               << Failure::NotDelivered << 0;
        QTest::newRow("time-out") << Answer::Encoded << ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang)
                                  << Failure::NotDelivered << 0;
        QTest::newRow("raw 404") << Answer::Raw << ScriptedAnswer::text(404, "nope") << Failure::Refused << 404;
        // Even in raw mode an object with a file key is decoded, so bad Base64 is a failure and
        // the JSON isn't saved as if it were the document.
        QTest::newRow("raw, JSON with bad file")
            << Answer::Raw << json(R"({"file":"%%"})") << Failure::BadBase64 << 200;
        QTest::newRow("raw reset") << Answer::Raw << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset)
                                   << Failure::NotDelivered << 0;
    }

    void failures()
    {
        QFETCH(Answer, answer);
        QFETCH(ScriptedAnswer, reply);
        QFETCH(Failure, failure);
        QFETCH(int, status);
        _api.server->script("GET", route, reply);
        // A fallback name is always given here, so no row can fail merely for want of a file name.
        const auto outcome = fetch(QStringLiteral("17"), answer, DocumentDownload::quoteFileName("17"));
        QCOMPARE(outcome.failure, failure);
        QCOMPARE(outcome.status, status);
        QVERIFY(outcome.path.isEmpty());
        QVERIFY(!outcome.error.isEmpty());
        QVERIFY(!outcome.step.isEmpty());
        // A refusal hands on the server's body unchanged, so the caller can still read a message
        // such as boom.
        if (failure == Failure::Refused)
            QCOMPARE(outcome.body, reply.body);
        // No failure may leave a file behind, not even an empty or partial one.
        QVERIFY(filesUnder(_temp->path()).isEmpty());
    }

    // The details page takes the body as the document, unless the server
    // answers as the list reads it.
    void rawAnswers_data()
    {
        QTest::addColumn<ScriptedAnswer>("reply");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("the document itself") << ScriptedAnswer::text(200, document, "application/pdf") << document;
        // The file_name in this answer isn't used: rawAnswers expects the caller's quote_17.pdf
        // for each row.
        QTest::newRow("JSON with Base64")
            << ScriptedAnswer::jsonText(200,
                                        R"({"file":")" + base64(document).toStdString() + R"(","file_name":"x/y.pdf"})")
            << document;
        // Without a file key the JSON is itself the document and is stored byte for byte.
        QTest::newRow("JSON without file") << ScriptedAnswer::jsonText(200, R"({"a":1})") << QByteArray(R"({"a":1})");
        // An empty body is a success in raw mode and gives an empty file.
        QTest::newRow("empty body") << ScriptedAnswer::text(200, QByteArray()) << QByteArray();
    }

    void rawAnswers()
    {
        QFETCH(ScriptedAnswer, reply);
        QFETCH(QByteArray, expected);
        _api.server->script("GET", route, reply);
        const auto outcome = fetch(QStringLiteral("17"), Answer::Raw, DocumentDownload::quoteFileName("17"));
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        QCOMPARE(QFileInfo(outcome.path).fileName(), QStringLiteral("quote_17.pdf"));
        QCOMPARE(readFile(outcome.path), expected);
    }

    void replacesAnOlderFileOfThatName()
    {
        // The old content has 22 bytes and the new one 13, so writing over it without shortening
        // the file would leave nine old bytes at the end.
        const Result<QString> older = DocumentDownload::write(QStringLiteral("quote_17.pdf"), "older and longer bytes");
        QVERIFY(older);
        _api.server->script("GET", route, ScriptedAnswer::text(200, document, "application/pdf"));
        const auto outcome = fetch(QStringLiteral("17"), Answer::Raw, DocumentDownload::quoteFileName("17"));
        QVERIFY(outcome.ok());
        // The same path comes back: the older file is replaced and no numbered copy is made beside
        // it.
        QCOMPARE(outcome.path, older.value());
        QCOMPARE(readFile(outcome.path), document);
    }

    // A link planted under the document's name is replaced, not followed.
    void aLinkInTheFolderIsNotFollowed()
    {
        const Result<QString> folder = DocumentDownload::folder();
        QVERIFY(folder);
        QTemporaryDir elsewhere;
        const QString target = elsewhere.path() + QStringLiteral("/victim");
        // The target doesn't exist yet. A write that followed the link would create it, which the
        // check on the target below would reveal.
        QVERIFY(QFile::link(target, folder.value() + QStringLiteral("/quote_17.pdf")));
        const Result<QString> written = DocumentDownload::write(QStringLiteral("quote_17.pdf"), document);
        QVERIFY(written);
        QVERIFY(!QFileInfo::exists(target));
        // The name must now belong to a regular file. Reading the content alone wouldn't show
        // this, since reads pass through links.
        QVERIFY(!QFileInfo(written.value()).isSymLink());
        QCOMPARE(readFile(written.value()), document);
    }

    // What another local user may plant where the folder goes is refused.
    void plantedFolderIsRefused_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("a link to another folder") << "link";
        QTest::newRow("a file") << "file";
    }

    void plantedFolderIsRefused()
    {
        QFETCH(QString, planted);
        // The name the client gives its folder, found by letting it make it once.
        const Result<QString> made = DocumentDownload::folder();
        QVERIFY(made);
        // The name has to be free again before something else can be put in its place.
        QVERIFY(QDir(made.value()).removeRecursively());
        QTemporaryDir attacker;
        // The link leads to a real, writable folder, so a check that merely asked whether a
        // directory is there would accept it.
        if (planted == QLatin1String("link"))
            QVERIFY(QFile::link(attacker.path(), made.value()));
        else
            QVERIFY(QFile(made.value()).open(QIODevice::WriteOnly));

        // Whatever already stands there is neither removed nor used; folder() reports an error
        // instead.
        QVERIFY(!DocumentDownload::folder());
        _api.server->script("GET", route, encoded(document, "q.pdf"));
        const auto outcome = fetch(QStringLiteral("17"), Answer::Encoded, std::nullopt);
        // The server's answer is good in both rows, so the failure comes from the writing step and
        // not from the request.
        QCOMPARE(outcome.failure, Failure::NotWritten);
        // For the link row this shows that nothing was written through the link before the
        // refusal.
        QVERIFY(filesUnder(attacker.path()).isEmpty());
    }

    void anOpenFolderOfOursIsMadePrivate()
    {
        const Result<QString> made = DocumentDownload::folder();
        QVERIFY(made);
        // Opens the folder to mode 0755. Unlike a link or a file in its place, a folder of the
        // user's own is repaired and kept.
        QVERIFY(QFile::setPermissions(made.value(), ownerAll | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                        QFileDevice::ReadOther | QFileDevice::ExeOther));
        // This call does the repair, so the permissions must be read after it.
        QVERIFY(DocumentDownload::folder());
        QCOMPARE(QFileInfo(made.value()).permissions() & ~userFlags, ownerAll);
    }

    // A fresh account: the desktop's downloads folder (the one user-dirs.dirs
    // names, else ~/Downloads) is made owner-only, and a file goes into it.
    void aMissingDownloadsFolderIsMade_data()
    {
        QTest::addColumn<QByteArray>("userDirs"); // user-dirs.dirs; empty: none
        QTest::addColumn<QString>("expected");    // under HOME
        QTest::newRow("no user-dirs.dirs") << QByteArray() << "Downloads";
        QTest::newRow("user-dirs.dirs names one")
            << QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/Fetched/Files\"\n") << "Fetched/Files";
    }

    void aMissingDownloadsFolderIsMade()
    {
        QFETCH(QByteArray, userDirs);
        QFETCH(QString, expected);
        // The override from init says that there is no downloads folder, so it has to go for the
        // real lookup to run.
        DocumentDownload::setFoldersForTesting(std::nullopt);
        // Qt reads user-dirs.dirs only outside its test mode; HOME and
        // XDG_CONFIG_HOME are temporary all the same.
        QVERIFY(QDir::homePath().startsWith(QDir::tempPath()));
        // These checks must come before test mode is switched off. If the environment weren't
        // temporary, the test would create folders in the user's real home.
        QVERIFY(qEnvironmentVariable("XDG_CONFIG_HOME").startsWith(QDir::homePath()));
        QStandardPaths::setTestModeEnabled(false);
        // A failed QVERIFY returns from the function at once, so a guard is used to restore test
        // mode on that path as well.
        const auto testModeAgain = qScopeGuard([] { QStandardPaths::setTestModeEnabled(true); });
        if (!userDirs.isEmpty()) {
            const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
            QVERIFY(QDir().mkpath(config));
            // The file object lives only in this block, so it is flushed and closed before the
            // lookup below reads the file.
            QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
            QVERIFY(dirs.open(QIODevice::WriteOnly));
            QCOMPARE(dirs.write(userDirs), userDirs.size());
        }
        const QString path = QDir::homePath() + QLatin1Char('/') + expected;
        // A folder left from elsewhere would let the test pass without anything being made.
        QVERIFY(!QFileInfo::exists(path));

        // For the second row two levels, Fetched and then Files, have to be created.
        const std::optional<QString> folder = DocumentDownload::downloadsFolder();
        QCOMPARE(folder, std::optional(path));
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(QFileInfo(path).permissions() & ~userFlags, ownerAll);
        QVERIFY(DocumentDownload::writeNewFile(path + QStringLiteral("/INV-2038.pdf"), document));
        QFile written(path + QStringLiteral("/INV-2038.pdf"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), document);
    }

    void downloadsFolderCanBeTakenAway()
    {
        // The override from init has no downloads folder, and the absence is passed on as none
        // instead of falling back to the one in the home folder.
        QCOMPARE(DocumentDownload::downloadsFolder(), std::nullopt);
        DocumentDownload::setFoldersForTesting(DocumentDownload::Folders{_temp->path(), _temp->path() + "/dl"});
        QCOMPARE(DocumentDownload::downloadsFolder(), std::optional(_temp->path() + "/dl"));
    }

    // The demo's quotes: two pages, and a PDF for each but the one without a template.
    void demoQuotesServeTheirDocuments()
    {
        // The demo backend serves the fixture's server here in place of scripted answers, so the
        // fetches below run against its own rows.
        DemoBackend demo(*_api.server);
        const Json::Array &quotes = demo.rows(QStringLiteral("Quote"));
        QCOMPARE(quotes.size(), std::size_t(12));
        // Asks for the second page, so the twelve quotes must also be reported as two pages there.
        QCOMPARE(Json::integer(demo.page(QStringLiteral("Quote"), Json::Object{{"page", 2}}), "last_page"), 2);
        // Counted so that the loop can't pass by skipping: exactly one of the twelve quotes may go
        // without a document, and the other eleven must download.
        int withoutTemplate = 0;
        for (const Json::Value &row : quotes) {
            const Json::Object &quote = row.as_object();
            // No fallback name is given, so the demo's answer must bring its own, checked below
            // against the quote number.
            const auto outcome = fetch(Json::text(quote, "id"), Answer::Encoded, std::nullopt);
            const Json::Value *templateId = quote.if_contains("quote_template_id");
            // A missing key and a null value both mean that the quote has no template, and its
            // download must be refused with 404.
            if (!templateId || templateId->is_null()) {
                ++withoutTemplate;
                QCOMPARE(outcome.failure, Failure::Refused);
                QCOMPARE(outcome.status, 404);
                continue;
            }
            QVERIFY2(outcome.ok(), qPrintable(outcome.error));
            QCOMPARE(QFileInfo(outcome.path).fileName(),
                     QStringLiteral("Quote-%1.pdf").arg(Json::integer(quote, "quote_number")));
            QVERIFY(readFile(outcome.path).startsWith("%PDF-"));
        }
        QCOMPARE(withoutTemplate, 1);
        // An id that belongs to no quote gives the same 404 as a quote without a template.
        QCOMPARE(fetch(QStringLiteral("999"), Answer::Encoded, std::nullopt).status, 404);
    }

private:
    // Fixes the endpoint and the token for the whole class, so tests vary only the id, the
    // expected kind of answer and the fallback name. Passing no name means that only the server
    // can supply one.
    DocumentDownload::Outcome fetch(const QString &id, Answer answer, std::optional<QString> fileName)
    {
        return run(DocumentDownload::fetch(QStringLiteral("downloadQuote"), id, QStringLiteral("tok"), answer,
                                           std::move(fileName)));
    }

    ApiFixture _api;
    // Held by pointer so that init can make a new folder each time; destroying the object deletes
    // the folder with its content.
    std::unique_ptr<QTemporaryDir> _temp;
};

// Gives the tests a QCoreApplication and so an event loop for the network, without needing a
// display.
QTEST_GUILESS_MAIN(TestDocumentDownload)
#include "test_document_download.moc"
