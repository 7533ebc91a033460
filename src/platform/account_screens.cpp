#include "platform/account_screens.h"

#include "platform/alert_dialog.h"
#include "platform/image_editor_page.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "shared/components/navigation.h"
#include "shared/local/box_await.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardPaths>

void AccountScreens::signOut(QPointer<QObject> context)
{
    ::signOut(context);
}

QCoro::Task<std::optional<QString>> AccountScreens::choosePicture(QPointer<QObject> context)
{
    Navigator *navigator = Navigator::of(context);
    auto *dialog = new QFileDialog(navigator ? navigator->window() : nullptr, QStringLiteral("Choose a picture"),
                                   QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                   QStringLiteral("Pictures (*.png *.jpg *.jpeg *.gif *.bmp *.webp)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Whichever way the dialog goes, the wait ends once; a selection comes before the end.
    struct Choice {
        std::optional<QString> file;
        bool ended = false;
        BoxAwait::Shared<std::optional<QString>> result;
        void end()
        {
            if (!std::exchange(ended, true))
                result.set(file);
        }
    };
    auto choice = std::make_shared<Choice>();
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [choice](const QString &file) { choice->file = file; });
    QObject::connect(dialog, &QDialog::finished, dialog, [choice] { choice->end(); });
    QObject::connect(dialog, &QObject::destroyed, [choice] { choice->end(); });
    const BoxAwait::Shared<std::optional<QString>> chosen = choice->result;
    dialog->open();
    co_return co_await chosen;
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
