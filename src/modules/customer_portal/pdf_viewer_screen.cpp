/*
 * Offers a local file for saving to the downloads folder, on a page that holds just the file's
 * path. open() pushes the page, and the bar's save action and the large button both lead to
 * _saveToDownloads, which finds the folder, picks a free name, copies, and reports the result in a
 * snack bar. The share action leads to a message. Both handlers are coroutines without a wait, so
 * they finish within the click.
 */
#include "modules/customer_portal/pdf_viewer_screen.h"

#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/share_sheet.h"
#include "platform/url_launcher.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/app_theme.h"
#include "shared/utilities/document_download.h"
#include "shared/utilities/messenger.h"
#include "widgets/text/plain_label.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>

using namespace std::chrono_literals;

namespace {

const QColor documentRed = QColor::fromRgba(0xFFF44336);

// For plain messages without a button; the bar after a successful save is built separately because
// it carries an action.
void showBar(const QString &text)
{
    SnackBar bar;
    bar.text = text;
    bar.duration = 4s;
    Messenger::show(nullptr, bar);
}

// Size and colour come from the app bar theme, so the buttons match the rest of the bar. The
// parent owns the button, but the caller must still add it to a layout.
QToolButton *barAction(MaterialIcon::Glyph glyph, const QString &tip, const QString &name, QWidget *parent)
{
    const AppBarTheme &theme = AppTheme::appBarTheme();
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(theme.iconSize, theme.iconSize));
    button->setIcon(MaterialIcon::icon(glyph, theme.iconSize, theme.iconColor));
    button->setToolTip(tip);
    return button;
}

} // namespace

PdfViewerScreen::PdfViewerScreen(QString file, QWidget *parent)
    : TitledPage(QStringLiteral("Invoice PDF"), parent), _file(std::move(file))
{
    setObjectName(QStringLiteral("PdfViewerScreen"));
    // The title bar belongs to the base page and is reached here as the parent of its back button.
    // The cast below checks that its layout really is a horizontal row before anything is
    // appended.
    QWidget *bar = backButton()->parentWidget();
    _saveAction =
        barAction(MaterialIcon::download, QStringLiteral("Save to Downloads"), QStringLiteral("saveAction"), bar);
    _shareAction = barAction(MaterialIcon::share, QStringLiteral("Share"), QStringLiteral("shareAction"), bar);
    if (auto *row = qobject_cast<QHBoxLayout *>(bar->layout())) {
        row->addWidget(_saveAction);
        row->addWidget(_shareAction);
    }

    auto *column = new QVBoxLayout;
    column->setSpacing(16);
    // This stretch and the one at the end share the spare height, which keeps the block vertically
    // centred.
    column->addStretch();
    column->addWidget(MaterialIcon::label(MaterialIcon::pictureAsPdf, 100, documentRed, this), 0, Qt::AlignHCenter);
    auto *heading = new PlainLabel(QStringLiteral("PDF Viewer"), this);
    heading->setObjectName(QStringLiteral("heading"));
    QFont bold = heading->font();
    bold.setPixelSize(24);
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading, 0, Qt::AlignHCenter);
    auto *name = new QLabel(QStringLiteral("File: ") + fileName(), this);
    name->setObjectName(QStringLiteral("fileName"));
    // Without this QLabel would guess the format, and a file name containing tags could be shown
    // as rich text.
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    name->setAlignment(Qt::AlignCenter);
    name->setStyleSheet(QStringLiteral("color: #757575;"));
    column->addWidget(name);
    _saveButton = new QPushButton(MaterialIcon::icon(MaterialIcon::download, 20, ColorManager::white),
                                  QStringLiteral("Save to Downloads"), this);
    _saveButton->setObjectName(QStringLiteral("saveButton"));
    _saveButton->setCursor(Qt::PointingHandCursor);
    _saveButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; "
                                              "padding: 10px 20px; }")
                                   .arg(ColorManager::mainColor.name()));
    column->addWidget(_saveButton, 0, Qt::AlignHCenter);
    column->addStretch();
    body()->addLayout(column, 1);

    connect(_saveAction, &QToolButton::clicked, this, [this] { _saveToDownloads(); });
    connect(_saveButton, &QPushButton::clicked, this, [this] { _saveToDownloads(); });
    connect(_shareAction, &QToolButton::clicked, this, [this] { _shareFile(); });
}

QString PdfViewerScreen::fileName() const
{
    // For "/tmp/quote.pdf" the last slash is at 4, so the text from 5 on is "quote.pdf". With no
    // slash the index is -1 and the whole text is returned; a path ending in a slash gives an
    // empty name.
    return _file.mid(_file.lastIndexOf(QLatin1Char('/')) + 1);
}

QCoro::Task<> PdfViewerScreen::_saveToDownloads()
{
    // Must be tested before the folder is used: without a value there is nothing to build a target
    // path from.
    const std::optional<QString> downloads = DocumentDownload::downloadsFolder();
    if (!downloads) {
        showBar(QStringLiteral("Error saving file: there is no downloads folder"));
        co_return;
    }
    // An older file of that name stays as it is; this one takes a free name.
    const QString name = DocumentDownload::freeFileName(*downloads, fileName());
    const QString target = *downloads + QLatin1Char('/') + name;
    // The status converts to false on failure and then holds the reason, which is shown to the
    // user; no "Open" action is offered in that case.
    if (const Status copied = ShareSheet::saveCopy(_file, target); !copied) {
        showBar(QStringLiteral("Error saving file: ") + copied.error());
        co_return;
    }
    SnackBar bar;
    // The name is mentioned only when it had to differ from the file's own, so the user can find
    // the copy.
    bar.text = name == fileName() ? QStringLiteral("File saved to Downloads")
                                  : QStringLiteral("File saved to Downloads as %1").arg(name);
    // The action captures the target path by value and nothing of the page, so "Open" still works
    // after the page is closed.
    bar.action =
        SnackBarAction{QStringLiteral("Open"), QColor(), [target] { UrlLauncher::instance().openFile(target); }};
    Messenger::show(nullptr, bar);
}

QCoro::Task<> PdfViewerScreen::_shareFile()
{
    showBar(QStringLiteral("Share functionality would open here"));
    // With no co_await in the body, this statement is what makes the function a coroutine and
    // gives the caller a task.
    co_return;
}

void PdfViewerScreen::open(QWidget *opener, const QString &file)
{
    // The page is created only once a navigator is found to take it, so a missing one leaves
    // nothing to delete.
    if (Navigator *navigator = Navigator::of(opener))
        navigator->open(new PdfViewerScreen(file));
}
