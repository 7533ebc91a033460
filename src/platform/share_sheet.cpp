/*
 * Lets the user pick a place for a file and copies it there. shareFile() opens a dialog without
 * blocking, suspends until the dialog has answered, then passes the chosen path to saveCopy() and
 * reports a failure in a snack bar. instance() gives the sheet set by setInstance(), or else a
 * built-in one.
 */
#include "platform/share_sheet.h"

#include "shared/local/box_await.h"
#include "shared/utilities/messenger.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <memory>
#include <utility>

namespace {

ShareSheet *&installed()
{
    static ShareSheet *sheet = nullptr;
    return sheet;
}

const QColor failureRed = QColor::fromRgba(0xFFF44336);

} // namespace

ShareSheet &ShareSheet::instance()
{
    static ShareSheet desktop;
    return installed() ? *installed() : desktop;
}

void ShareSheet::setInstance(ShareSheet *sheet)
{
    // Only the pointer is kept: the sheet must stay alive until another one or null is installed.
    installed() = sheet;
}

Status ShareSheet::saveCopy(const QString &source, const QString &target)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return Error{QStringLiteral("cannot read %1: %2").arg(source, input.errorString())};
    // QSaveFile writes to a temporary file that replaces the target in commit(). Each earlier
    // return drops it and leaves an existing target as it was.
    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly))
        return Error{QStringLiteral("cannot write %1: %2").arg(target, output.errorString())};
    // Set after open(), which takes over the permissions of an existing target, and before the
    // first byte is written.
    output.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    while (!input.atEnd()) {
        // Reading 1 MiB at a time keeps memory use flat for large files.
        const QByteArray chunk = input.read(1 << 20);
        if (chunk.isEmpty() && input.error() != QFileDevice::NoError)
            return Error{QStringLiteral("cannot read %1: %2").arg(source, input.errorString())};
        if (output.write(chunk) != chunk.size())
            return Error{QStringLiteral("cannot write %1: %2").arg(target, output.errorString())};
    }
    if (!output.commit())
        return Error{QStringLiteral("cannot write %1: %2").arg(target, output.errorString())};
    return {};
}

QCoro::Task<> ShareSheet::shareFile(QString path, QString text, QPointer<QWidget> context)
{
    if (!context)
        co_return;
    QString start = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (start.isEmpty())
        start = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    auto *dialog = new QFileDialog(context->window(), text, start + QLatin1Char('/') + QFileInfo(path).fileName());
    dialog->setObjectName(QStringLiteral("shareSheet"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);

    // The chosen target; empty when the dialog was cancelled or went away.
    // Set once: the dialog is destroyed after it has finished.
    BoxAwait::Shared<QString> chosen;
    // Shared, because each connection holds its own copy of the lambda and all of them must see
    // that an answer was given.
    auto answered = std::make_shared<bool>(false);
    auto answer = [chosen, answered](const QString &target) mutable {
        if (!std::exchange(*answered, true))
            chosen.set(target);
    };
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) mutable {
        answer(result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString());
    });
    // If the window goes away with the dialog still open, finished may never come; this answer
    // keeps the coroutine from waiting for ever.
    QObject::connect(dialog, &QObject::destroyed, [answer]() mutable { answer(QString()); });
    dialog->open();
    const QString target = co_await chosen;
    if (target.isEmpty())
        co_return;
    if (const Status saved = saveCopy(path, target); !saved) {
        SnackBar bar;
        bar.text = QStringLiteral("The file could not be saved: ") + saved.error();
        bar.background = failureRed;
        // The context may be gone by now, so it is not used here.
        Messenger::show(nullptr, bar);
    }
}
