/*
 * Fetches a document over HTTP and stores it in a private folder under the temporary folder.
 * fetch() sends the request, takes the bytes from the body or from a Base64 field, and settles the
 * file name; write() then has folder() create or check the folder and writeNewFile() create the
 * file. Failures come back as an Outcome or a Result naming the reason, not as exceptions.
 * folder() and downloadsFolder() share one replaceable setting for their places, which
 * setFoldersForTesting() changes; freeFileName() helps callers pick a name that does not replace a
 * file.
 */
#include "shared/utilities/document_download.h"

#include "Api/api_client.h"
#include "shared/utilities/base64.h"
#include "shared/utilities/json.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcDocumentDownload, "orvane.documents")

namespace {

std::optional<DocumentDownload::Folders> &folderOverride()
{
    static std::optional<DocumentDownload::Folders> folders;
    return folders;
}

constexpr QFileDevice::Permissions ownerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Any one of these bits on the folder makes folder() narrow its permissions.
constexpr QFileDevice::Permissions othersMay = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther | QFileDevice::ExeOther;

QString folderName()
{
    QString name = QCoreApplication::applicationName();
    // A slash would turn the name into a path through another folder, so such a name gives way to
    // the fixed one.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        name = QStringLiteral("orvane");
#ifdef Q_OS_UNIX
    // The temporary folder may be shared between accounts; the effective user id keeps their
    // folders apart, as in "orvane-1000" for user 1000.
    name += QLatin1Char('-') + QString::number(::geteuid());
#endif
    return name;
}

QString lastSegment(const QString &name)
{
    // Either separator counts, whatever the platform. Without one both searches give -1, so the
    // cut falls at 0 and the whole name is kept.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return name.mid(cut + 1);
}

using Outcome = DocumentDownload::Outcome;
using Failure = DocumentDownload::Failure;

// Status and body stay at their defaults; fetch() fills them in where an answer came.
Outcome failed(Failure failure, QString error, QString step)
{
    Outcome outcome;
    outcome.failure = failure;
    outcome.error = std::move(error);
    outcome.step = std::move(step);
    return outcome;
}

// The name goes into a path unchecked, so callers pass one that has been through safeBaseName().
Outcome written(const QString &name, const QByteArray &bytes)
{
    Result<QString> path = DocumentDownload::write(name, bytes);
    if (!path)
        return failed(Failure::NotWritten, path.error(), QStringLiteral("writing the document"));
    Outcome outcome;
    outcome.path = std::move(path).value();
    return outcome;
}

// The "file" of an answer's object decoded and written under the name.
Outcome decodedAndWritten(const Json::Object &answer, const std::optional<QString> &name)
{
    const Json::Value *file = answer.if_contains("file");
    if (!file || file->is_null())
        return failed(Failure::NoFile, QStringLiteral("File not found in response"),
                      QStringLiteral("reading \"file\" of the answer"));
    if (!file->is_string())
        return failed(Failure::BadBase64, QStringLiteral("\"file\" is not Base64 text"),
                      QStringLiteral("decoding \"file\""));
    // Decoded before the name is looked at, so an answer with both faults is reported as bad
    // Base64.
    const std::optional<QByteArray> decoded = Base64::decode(file->get_string());
    if (!decoded)
        return failed(Failure::BadBase64, QStringLiteral("\"file\" is not Base64 text"),
                      QStringLiteral("decoding \"file\""));
    if (!name)
        return failed(Failure::NoFileName, QStringLiteral("No file name in response"),
                      QStringLiteral("reading \"file_name\" of the answer"));
    return written(*name, *decoded);
}

// "file_name" reduced to a safe base name, else the fallback reduced alike.
std::optional<QString> nameOf(const Json::Object &answer, const std::optional<QString> &fallback)
{
    // "a/b.pdf" is used as "b.pdf"; "a/" leaves nothing, and the fallback is tried as if the key
    // were absent.
    if (const Json::Value *name = answer.if_contains("file_name"); name && name->is_string()) {
        if (std::optional<QString> safe = DocumentDownload::safeBaseName(Json::toQString(name->get_string())))
            return safe;
    }
    return fallback ? DocumentDownload::safeBaseName(*fallback) : std::nullopt;
}

// Looks only at the first character that is not JSON white space, which spares most binary
// documents a parse. An empty or blank body is no object.
bool looksLikeObject(const QByteArray &body)
{
    for (const char c : body) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return c == '{';
    }
    return false;
}

} // namespace

std::optional<QString> DocumentDownload::safeBaseName(const QString &name)
{
    const QString base = lastSegment(name);
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        return std::nullopt;
    return base;
}

QString DocumentDownload::quoteFileName(const QString &id)
{
    return QStringLiteral("quote_") + lastSegment(id) + QStringLiteral(".pdf");
}

// The parameters are taken by value because the coroutine still uses them after the wait, when a
// caller's temporaries may be gone.
QCoro::Task<DocumentDownload::Outcome> DocumentDownload::fetch(QString endpoint, QString id, QString token,
                                                               Answer answer, std::optional<QString> fileName)
{
    const QList<QPair<QString, QString>> query{{QStringLiteral("id"), id}};
    const QUrl url = ApiClient::endpoint(endpoint, query);
    const HttpHeaders headers{ApiHeaders::authorization(token)};
    const ApiResponse response = co_await ApiClient::get(url, headers);
    const QString request = QStringLiteral("GET ") + endpoint;
    if (!response.answered())
        co_return failed(Failure::NotDelivered, response.error, request);
    if (response.status != 200) {
        Outcome outcome = failed(Failure::Refused, QStringLiteral("status %1").arg(response.status), request);
        outcome.status = response.status;
        outcome.body = response.body;
        co_return outcome;
    }

    if (answer == Answer::Raw) {
        // A server that answers as the list reads it sends JSON, not the document.
        if (looksLikeObject(response.body)) {
            const std::optional<Json::Value> decoded = Json::parse(response.body);
            // A JSON object without "file" falls through and is written as the document itself.
            if (decoded && decoded->is_object() && decoded->get_object().contains("file")) {
                // On this path the name comes from the caller alone; a "file_name" in the answer
                // is not read.
                Outcome outcome =
                    decodedAndWritten(decoded->get_object(), fileName ? safeBaseName(*fileName) : std::nullopt);
                outcome.status = response.status;
                co_return outcome;
            }
        }
        if (!fileName || !safeBaseName(*fileName))
            co_return failed(Failure::NoFileName, QStringLiteral("No file name for the document"), request);
        Outcome outcome = written(*safeBaseName(*fileName), response.body);
        outcome.status = response.status;
        co_return outcome;
    }

    const std::optional<Json::Value> decoded = Json::parse(response.body);
    if (!decoded || !decoded->is_object()) {
        Outcome outcome = failed(Failure::NotJson, QStringLiteral("The answer is not a JSON object"),
                                 QStringLiteral("decoding the answer"));
        outcome.status = response.status;
        co_return outcome;
    }
    // Set on success and failure alike, so a missing "file" in a 200 answer still carries its
    // status.
    Outcome outcome = decodedAndWritten(decoded->get_object(), nameOf(decoded->get_object(), fileName));
    outcome.status = response.status;
    co_return outcome;
}

Result<QString> DocumentDownload::folder()
{
    const QString root = folderOverride() ? folderOverride()->temporary : QDir::tempPath();
    const QString path = QDir(root).filePath(folderName());
    // exists() follows links and reports false for one whose target is gone, hence the separate
    // link test.
    if (QFileInfo info(path); !info.exists() && !info.isSymLink())
        QDir().mkdir(path, ownerOnlyFolder); // a folder made meanwhile is checked below
    // Read afresh, since the first look was taken before the folder was made. What stands there
    // now decides, not the result of mkdir.
    const QFileInfo info(path);
    // Tested before isDir(), which follows links and would accept one that leads to a folder.
    if (info.isSymLink())
        return Error{path + QStringLiteral(" is a link")};
    if (!info.isDir())
        return Error{QStringLiteral("cannot create the folder ") + path};
#ifdef Q_OS_UNIX
    // Permissions say little while another user owns the folder, as its owner could widen them
    // again.
    if (info.ownerId() != ::geteuid())
        return Error{path + QStringLiteral(" belongs to another user")};
#endif
    // A folder kept from an earlier run may be wider than wanted: mode 755 is brought down to 700.
    if ((info.permissions() & othersMay) && !QFile::setPermissions(path, ownerOnlyFolder))
        return Error{QStringLiteral("cannot make ") + path + QStringLiteral(" private")};
    return path;
}

Result<QString> DocumentDownload::write(const QString &name, const QByteArray &bytes)
{
    Result<QString> folderPath = folder();
    if (!folderPath)
        return Error{folderPath.error()};
    const QString path = folderPath.value() + QLatin1Char('/') + name;
    // A file (or link) of that name goes first, so the document is a new file of ours.
    QFile::remove(path);
    // The result of the removal needs no test: if something still stands there, creating the file
    // fails and names the reason.
    return writeNewFile(path, bytes);
}

Result<QString> DocumentDownload::writeNewFile(const QString &path, const QByteArray &bytes)
{
    QFile out(path);
    // NewOnly makes the existence check and the creation one step, and passing the permissions
    // here means the file is not first created with wider ones.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnlyFile))
        return Error{QStringLiteral("cannot write %1: %2").arg(path, out.errorString())};
    // Small writes may sit in the buffer, so a full disk can show only at the flush.
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        // Kept before close(), which resets the error text. The partly written file is then
        // removed, so no cut-off document stays behind.
        const QString why = out.errorString();
        out.close();
        QFile::remove(path);
        return Error{QStringLiteral("cannot write %1: %2").arg(path, why)};
    }
    out.close();
    return path;
}

QString DocumentDownload::freeFileName(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(name)))
        return name;
    // "q-17.pdf" numbers "q-17"; a name without a stem or a suffix numbers the whole.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot is no suffix: ".notes" becomes ".notes (1)", while "a.tar.gz" becomes "a.tar
    // (1).gz".
    const bool split = dot > 0;
    const QString stem = split ? name.left(dot) : name;
    const QString suffix = split ? name.mid(dot) : QString();
    // The name is free only at the moment of the check. Writing it with writeNewFile() turns a
    // name taken since then into an error instead of a replaced file.
    for (int number = 1;; ++number) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(number).arg(suffix);
        if (!QFileInfo::exists(dir.filePath(candidate)))
            return candidate;
    }
}

std::optional<QString> DocumentDownload::downloadsFolder()
{
    // An override without a downloads folder yields an empty path, and so the same answer as a
    // platform that has none.
    const QString path = folderOverride() ? folderOverride()->downloads.value_or(QString())
                                          : QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (path.isEmpty())
        return std::nullopt;
    // A fresh account has none yet: it is made, for its owner alone. When that
    // fails, writing into it names the reason.
    if (!QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).absolutePath();
        // Missing parents get the default permissions; only the last folder is made for the owner
        // alone.
        if (!QDir().mkpath(parent) || !QDir().mkdir(path, ownerOnlyFolder))
            qCWarning(lcDocumentDownload).noquote() << "Cannot make the downloads folder" << path;
    }
    return path;
}

void DocumentDownload::setFoldersForTesting(std::optional<Folders> folders)
{
    folderOverride() = std::move(folders);
}
