#include "platform/account_screens.h"

#include "platform/alert_dialog.h"
#include "platform/file_picker.h"
#include "platform/image_editor_page.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "shared/components/navigation.h"

#include <QHBoxLayout>
#include <QLabel>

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
    Navigator *navigator = Navigator::of(context);
    if (!navigator)
        return;
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    row->addWidget(new ProgressCircle);
    row->addWidget(new QLabel(QStringLiteral("Processing...")), 1);
    auto *dialog = new AlertDialog(nullptr, content, {}, {});
    dialog->setObjectName(QStringLiteral("processingDialog"));
    _processing = dialog;
    RouteOptions options;
    options.kind = RouteKind::Dialog;
    options.dismissible = false;
    navigator->open(dialog, options);
}

void AccountScreens::closeProcessing()
{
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
    if (edited.isValid())
        bytes = edited.toByteArray();
    co_return bytes;
}
