#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

// Lets the user choose files to read. On the desktop this is a file dialog
// that does not block the event loop while it is open.
class FilePicker {
public:
    // What the picker offers; each kind but Any has its usual extensions.
    enum class Kind { Any, Images, Videos, Documents };

    struct Request {
        Kind kind = Kind::Any;
        // Without the dot; when given, only these are offered.
        QStringList extensions;
        bool multiple = false;
        QString title;
    };

    virtual ~FilePicker() = default;

    // The chosen files' paths in the order of the choice; nothing when the
    // user chose none or the context is gone.
    virtual QCoro::Task<std::optional<QStringList>> pick(Request request, QPointer<QObject> context);

    // The picker of the run; tests install their own (null: the desktop one).
    static FilePicker &instance();
    static void setInstance(FilePicker *picker);

    // The extensions a request offers; empty when any file will do.
    static QStringList extensionsOf(const Request &request);
};
