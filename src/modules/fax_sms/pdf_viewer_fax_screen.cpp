/*
 * Holds a document's address on a page of its own and, on a press of the button, passes it to the
 * system's launcher. open() finds the opener's navigator and pushes the page; the button's handler
 * parses and checks the stored address, then either launches it or shows a message bar. The page
 * stays open after a launch.
 */
#include "modules/fax_sms/pdf_viewer_fax_screen.h"

#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/start_edge.h"
#include "platform/url_launcher.h"
#include "shared/components/default_button.h"
#include "shared/utilities/app_theme.h"
#include "widgets/text/plain_label.h"

#include <QLabel>
#include <QUrl>

using namespace std::chrono_literals;

PdfViewerFaxScreen::PdfViewerFaxScreen(QString address, QWidget *parent)
    : TitledPage(QStringLiteral("PDF Viewer"), parent), _address(std::move(address))
{
    setObjectName(QStringLiteral("PdfViewerFaxScreen"));
    body()->addStretch();
    auto *text = new PlainLabel(QStringLiteral("The file will be saved to Downloads."), this);
    text->setObjectName(QStringLiteral("saveText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    body()->addWidget(text);
    body()->addSpacing(16);
    DefaultButtonOptions look;
    look.isUpperCase = false;
    look.fontSize = 16;
    look.height = 44;
    look.weight = 200;
    _preview = defaultButton([this] { _downloadToDownloads(_address); }, QStringLiteral("Preview"), look);
    _preview->setObjectName(QStringLiteral("previewButton"));
    _preview->setParent(this);
    body()->addWidget(_preview, 0, Qt::AlignHCenter);
    body()->addStretch();
}

SnackBar PdfViewerFaxScreen::couldNotOpenBar()
{
    SnackBar bar;
    bar.text = QStringLiteral("Could not open the link.");
    bar.duration = 4s;
    return bar;
}

void PdfViewerFaxScreen::_downloadToDownloads(const QString &address)
{
    // Strict parsing leaves a malformed address, such as one with a bare space, an invalid URL
    // instead of repairing it.
    const QUrl url(address, QUrl::StrictMode);
    UrlLauncher &launcher = UrlLauncher::instance();
    // Only web addresses leave the client: no files, no other schemes.
    if (UrlLauncher::isWebAddress(url) && launcher.canOpen(url) && launcher.open(url))
        return;
    // Reached when the address is no web address, the launcher cannot take it or opening fails.
    Messenger::show(nullptr, couldNotOpenBar());
}

void PdfViewerFaxScreen::open(QWidget *opener, const QString &address)
{
    // Without a navigator no page is created, so none is left without an owner.
    if (Navigator *navigator = Navigator::of(opener))
        navigator->open(new PdfViewerFaxScreen(address));
}

void PdfViewerFaxScreen::showEvent(QShowEvent *event)
{
    TitledPage::showEvent(event);
    const AppBarTheme &theme = AppTheme::appBarTheme();
    releaseBackArrow(backButton());
    backButton()->setIcon(MaterialIcon::icon(MaterialIcon::close, theme.iconSize, theme.iconColor));
}
