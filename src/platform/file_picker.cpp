/*
 * Asks the user for existing files in a Qt dialog and hands their paths to a waiting coroutine.
 * pick() sets the dialog up from the request, then waits on a shared result that the dialog's
 * signals complete. The picker itself comes from instance(), which prefers one registered through
 * setInstance() over the built-in one.
 */
#include "platform/file_picker.h"

#include "platform/navigator.h"
#include "shared/local/box_await.h"

#include <QFileDialog>
#include <QStandardPaths>

#include <memory>
#include <utility>

namespace {

// Returns a reference to the pointer, so that setInstance() can replace what instance() reads.
FilePicker *&installed()
{
    static FilePicker *picker = nullptr;
    return picker;
}

QString filterName(FilePicker::Kind kind)
{
    switch (kind) {
    case FilePicker::Kind::Images: return QStringLiteral("Images");
    case FilePicker::Kind::Videos: return QStringLiteral("Videos");
    case FilePicker::Kind::Documents: return QStringLiteral("Documents");
    case FilePicker::Kind::Any: break;
    }
    return QStringLiteral("Files");
}

QString startFolder(FilePicker::Kind kind)
{
    const auto location = [kind] {
        switch (kind) {
        case FilePicker::Kind::Images: return QStandardPaths::PicturesLocation;
        case FilePicker::Kind::Videos: return QStandardPaths::MoviesLocation;
        case FilePicker::Kind::Documents: return QStandardPaths::DocumentsLocation;
        case FilePicker::Kind::Any: break;
        }
        return QStandardPaths::HomeLocation;
    }();
    return QStandardPaths::writableLocation(location);
}

} // namespace

FilePicker &FilePicker::instance()
{
    static FilePicker desktop;
    return installed() ? *installed() : desktop;
}

// The pointer is not owned and must stay valid while installed; null brings the built-in picker
// back.
void FilePicker::setInstance(FilePicker *picker)
{
    installed() = picker;
}

QStringList FilePicker::extensionsOf(const Request &request)
{
    // Extensions given in the request replace the kind's own list rather than add to it.
    if (!request.extensions.isEmpty())
        return request.extensions;
    switch (request.kind) {
    case Kind::Images: return {"bmp", "gif", "jpeg", "jpg", "png"};
    case Kind::Videos: return {"mp4", "avi", "mkv", "mov", "webm"};
    case Kind::Documents: return {"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx"};
    case Kind::Any: break;
    }
    return {};
}

QCoro::Task<std::optional<QStringList>> FilePicker::pick(Request request, QPointer<QObject> context)
{
    // The context may already be destroyed; the caller then gets the same answer as for a
    // cancelled dialog.
    if (!context)
        co_return std::nullopt;
    auto *dialog = new QFileDialog(Navigator::windowOf(context), request.title, startFolder(request.kind));
    dialog->setObjectName(QStringLiteral("filePicker"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    // Images without extensions of their own give "Images (*.bmp *.gif *.jpeg *.jpg *.png)". An
    // empty list sets no filter, so files of any type are offered.
    if (const QStringList extensions = extensionsOf(request); !extensions.isEmpty()) {
        QStringList patterns;
        for (const QString &extension : extensions)
            patterns.append(QStringLiteral("*.") + extension);
        dialog->setNameFilter(filterName(request.kind) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                              QLatin1Char(')'));
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);

    // Whichever way the dialog goes, the wait ends once; a selection comes before the end.
    struct Choice {
        std::optional<QStringList> files;
        bool ended = false;
        BoxAwait::Shared<std::optional<QStringList>> result;
        void end()
        {
            // A closed dialog emits finished and later destroyed, so this runs twice; only the
            // first call sets the result.
            if (!std::exchange(ended, true))
                result.set(files);
        }
    };
    // The handlers share ownership, so the state lasts as long as a connection may still call it.
    auto choice = std::make_shared<Choice>();
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [choice](const QStringList &files) {
        if (!files.isEmpty())
            choice->files = files;
    });
    QObject::connect(dialog, &QDialog::finished, dialog, [choice] { choice->end(); });
    // Covers a dialog deleted without finishing, for instance along with its parent window; the
    // wait would otherwise never end.
    QObject::connect(dialog, &QObject::destroyed, [choice] { choice->end(); });
    const BoxAwait::Shared<std::optional<QStringList>> chosen = choice->result;
    // Unlike exec(), open() returns at once, so the coroutine suspends below instead of running a
    // nested event loop.
    dialog->open();
    co_return co_await chosen;
}
