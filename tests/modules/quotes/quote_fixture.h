// A signed-in client with a navigator in a window, the quote pages scripted
// on the stand-in backend and the document folders in a temporary folder.
#pragma once

#include "Api/sync_stream_manager.h"
#include "platform/navigator.h"
#include "shared/local/app_logger.h"
#include "shared/utilities/document_download.h"
#include "support/api_fixture.h"
#include "support/recording_url_launcher.h"

#include <QTemporaryDir>

// Builds the surroundings a quote screen needs and takes them down again, with global singletons
// swapped for test ones in between. setUp must run first and succeed: the logger takes its folder
// from the API fixture's home and the scripted answers go to its server. Pages opened on the
// navigator then talk to that server, while servePage, quoteRow and encodedDocument shape what it
// answers and documents reads back what a download left on disk. tearDown clears the navigator key
// before the window goes, and drops the global instances after it.
struct QuoteFixture {
    ApiFixture api;
    std::unique_ptr<QTemporaryDir> temp;
    std::unique_ptr<RecordingUrlLauncher> launcher;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;

    // Defined inside the struct as inline, so several test files can include this header. Tests
    // use it both to script the answer and to look up the recorded request, which keeps the two
    // paths equal.
    static inline const QString downloadRoute = QStringLiteral("/api/downloadQuote");

    bool setUp(int width = 1280)
    {
        if (!api.setUp())
            return false;
        AppLogger::setInstance(std::make_unique<AppLogger>(api.home->path() + QStringLiteral("/logs")));
        SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
        api.server->script("POST", QStringLiteral("/api/getFilter"), ScriptedAnswer::jsonText(200, R"({"data":[]})"));
        api.server->script("POST", QStringLiteral("/api/getActiveFilterV2"),
                           ScriptedAnswer::jsonText(200, R"({"data":null})"));
        api.server->script("POST", QStringLiteral("/api/checkUpdatesSince"),
                           ScriptedAnswer::jsonText(200, R"({"has_changes":false})"));
        temp = std::make_unique<QTemporaryDir>();
        // Only the tmp folder is made here; dl is named below but not created.
        QDir().mkpath(temp->path() + QStringLiteral("/tmp"));
        DocumentDownload::setFoldersForTesting(
            DocumentDownload::Folders{temp->path() + QStringLiteral("/tmp"), temp->path() + QStringLiteral("/dl")});
        launcher = std::make_unique<RecordingUrlLauncher>();
        window = std::make_unique<QWidget>();
        window->resize(width, 800);
        navigator = new Navigator(window.get());
        navigator->resize(width, 800);
        Navigator::setNavigatorKey(navigator);
        // A blank bottom page: the depth is 1 before a test opens anything, and closing a test's
        // page leads back to it.
        navigator->open(new QWidget);
        window->show();
        // isVisible() on a child is true only once its window is shown, so a window that is not
        // exposed in time fails the set-up.
        return QTest::qWaitForWindowExposed(window.get());
    }

    void tearDown()
    {
        Navigator::setNavigatorKey(nullptr);
        window.reset();
        // Lets work still queued by the closed pages run while the launcher, folders and stream
        // manager exist.
        settleEventLoop();
        launcher.reset();
        DocumentDownload::setFoldersForTesting(std::nullopt);
        temp.reset();
        SyncStreamManager::setInstance(nullptr);
        api.tearDown();
        AppLogger::setInstance(nullptr);
    }

    void resize(int width)
    {
        // Both are resized by hand, because setUp puts the navigator in no layout.
        window->resize(width, 800);
        navigator->resize(width, 800);
    }

    // Every list page answers with these rows and figures.
    void servePage(Json::Array rows, qint64 lastPage = 1, std::optional<qint64> total = std::nullopt)
    {
        // Taken before the rows are moved into the handler. Two rows without a total give 2;
        // servePage(rows, 3, 6) gives 6.
        const qint64 count = total.value_or(qint64(rows.size()));
        api.server->route(
            "POST", QStringLiteral("/api/fetchData"),
            [rows = std::move(rows), lastPage, count](const RecordedRequest &request) {
                // The asked page is echoed, so page 2 comes back as page 2 with the same rows; a
                // request without a page counts as page 1.
                const qint64 page = Json::integer(request.json().value_or(Json::Object()).as_object(), "page", 1);
                return ScriptedAnswer::json(
                    200,
                    Json::Object{{"data", rows}, {"current_page", page}, {"last_page", lastPage}, {"total", count}});
            });
    }

    // The document folder's files, by name.
    QStringList documents() const
    {
        const Result<QString> folder = DocumentDownload::folder();
        return folder ? QDir(folder.value()).entryList(QDir::Files) : QStringList();
    }
};

// A quote as the server lists it; extra keys replace or add to the defaults.
inline Json::Object quoteRow(int id, const char *extra = "{}")
{
    // The id drives the other defaults: 17 gives the id "17" as text, the quote number 1017 as a
    // number and the name "Client 17".
    Json::Object quote{{"id", Json::fromQString(QString::number(id))},
                       {"quote_number", 1000 + id},
                       {"date", "2025-03-05"},
                       {"valid_until", "2025-04-01"},
                       {"state", "new"},
                       {"select_leads_or_add", "Customer"},
                       {"name", Json::fromQString(QStringLiteral("Client %1").arg(id))},
                       {"email", Json::fromQString(QStringLiteral("client%1@example.test").arg(id))},
                       {"phone", "+1 416 555 0100"},
                       {"total_cost", 120.5},
                       {"quote_template_id", 1}};
    const Json::Value changes = parsed(extra);
    for (const auto &entry : changes.as_object()) {
        // The text "<absent>" removes the key altogether, whereas a JSON null stays in the row as
        // null.
        if (entry.value().is_string() && entry.value().get_string() == "<absent>")
            quote.erase(entry.key());
        else
            quote[entry.key()] = entry.value();
    }
    return quote;
}

inline ScriptedAnswer encodedDocument(const QByteArray &bytes, const char *fileName)
{
    // Kept in a named variable because the string view below points into its bytes while the
    // answer is built.
    const QByteArray file = bytes.toBase64();
    return ScriptedAnswer::json(
        200,
        Json::Object{{"file", std::string_view(file.constData(), std::size_t(file.size()))}, {"file_name", fileName}});
}
