#pragma once

#include "shared/utilities/result.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <optional>

// A document fetched from the server for the document page: GET <endpoint>
// with the record's id, written to the client's own owner-only folder inside
// the temporary folder under a safe base name, replacing a file of that name.
class DocumentDownload {
public:
    // How the server sends the document.
    enum class Answer {
        // A JSON object: "file" the bytes in Base64, "file_name" their name.
        Encoded,
        // The body itself; a JSON object with a "file" is read as Encoded.
        Raw,
    };

    enum class Failure {
        None,
        NotDelivered, // no answer: no address, no connection, time-out
        Refused,      // a status other than 200
        NotJson,      // an Encoded answer that is no JSON object
        NoFile,       // "file" absent or null
        NoFileName,   // no usable "file_name" and no name to fall back on
        BadBase64,    // "file" is not Base64 text
        NotWritten,   // the folder or the file could not be written
    };

    struct Outcome {
        Failure failure = Failure::None;
        QString path;    // the file written; empty on failure
        int status = 0;  // the answer's status; 0 without an answer
        QByteArray body; // the answer's body when refused
        QString error;   // why it failed
        QString step;    // the step that failed

        bool ok() const { return failure == Failure::None; }
    };

    // Sends the GET with "Authorization" as its only header and the data
    // layer's time-out. fileName: for Raw the name to write; for Encoded the
    // name used when "file_name" is absent or has no safe base name (none:
    // that is a failure).
    static QCoro::Task<Outcome> fetch(QString endpoint, QString id, QString token, Answer answer,
                                      std::optional<QString> fileName);

    // The part after the last "/" or "\"; nothing when that is empty, "." or "..".
    static std::optional<QString> safeBaseName(const QString &name);
    // "quote_<id>.pdf", the id cut after its last separator.
    static QString quoteFileName(const QString &id);

    // The client's folder in the temporary folder, created owner-only; refused
    // when what stands there is a link, another user's or not a folder.
    static Result<QString> folder();
    // Writes the bytes into folder() under the name (already a base name),
    // replacing a file of that name; the file is readable by its owner only.
    static Result<QString> write(const QString &name, const QByteArray &bytes);
    // Writes the bytes to a new file at the path, readable by its owner only;
    // refused when anything (a link included) stands there already.
    static Result<QString> writeNewFile(const QString &path, const QByteArray &bytes);

    // The user's downloads folder (the desktop's, XDG), made owner-only when
    // missing; none when the platform has none.
    static std::optional<QString> downloadsFolder();
    // The name itself when nothing of that name is in the folder, else the
    // first free one of "q-17 (1).pdf", "q-17 (2).pdf", …
    static QString freeFileName(const QString &folder, const QString &name);

    // Tests: the folders to use in place of the platform's (downloads none:
    // there is no downloads folder); nothing: the platform's again.
    struct Folders {
        QString temporary;
        std::optional<QString> downloads;
    };
    static void setFoldersForTesting(std::optional<Folders> folders);
};
