/*
 * Carries the account flow's requests to the file picker, the navigator and the image editor. A
 * processing dialog opened here is remembered in _processing, so that closeProcessing can find it
 * again.
 */
#include "platform/account_screens.h"

#include "platform/alert_dialog.h"
#include "platform/file_picker.h"
#include "platform/image_editor_page.h"
#include "platform/navigator.h"
#include "shared/components/navigation.h"

// The leading :: reaches the free function; without it the method would call itself.
void AccountScreens::signOut(QPointer<QObject> context)
{
    ::signOut(context);
}

QCoro::Task<std::optional<QString>> AccountScreens::choosePicture(QPointer<QObject> context)
{
    FilePicker::Request request;
    request.kind = FilePicker::Kind::Images;
    request.title = QStringLiteral("Choose a picture");
    const std::optional<QStringList> files = co_await FilePicker::instance().pick(request, context);
    if (!files || files->isEmpty())
        co_return std::nullopt;
    co_return files->first();
}

void AccountScreens::showProcessing(QPointer<QObject> context)
{
    if (Navigator *navigator = Navigator::of(context))
        _processing = openProcessingDialog(navigator, QStringLiteral("Processing..."));
}

void AccountScreens::closeProcessing()
{
    // The QPointer is null before a dialog is opened and after it is destroyed, so an extra call
    // does nothing.
    if (!_processing)
        return;
    if (Navigator *navigator = Navigator::of(_processing))
        navigator->close(_processing);
}

QCoro::Task<Result<std::optional<QByteArray>>> AccountScreens::editPicture(QString path, QPointer<QObject> context)
{
    const QImage image(path);
    if (image.isNull())
        co_return Error{QStringLiteral("the file is not a picture: ") + path};
    Navigator *navigator = Navigator::of(context);
    if (!navigator)
        co_return Error{QStringLiteral("no screen to open the editor on")};
    const QVariant edited = co_await navigator->push(new ImageEditorPage(image));
    std::optional<QByteArray> bytes;
    // An invalid QVariant means the editor returned no picture: the result is then a success
    // holding no bytes, not an Error.
    if (edited.isValid())
        bytes = edited.toByteArray();
    co_return bytes;
}
