/*
 * Shows one picture in a zoomable viewer under a white bar with a close button. The address is
 * checked and loaded once, at the end of the constructor, so another picture needs a new screen.
 */
#include "modules/employees/image_detail_screen.h"

#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/app_bar_parts.h"
#include "shared/components/html_view.h"
#include "shared/network/color_manager.h"
#include "widgets/image_viewer/zoomable_image_view.h"

#include <QUrl>
#include <QVBoxLayout>

ImageDetailScreen::ImageDetailScreen(QString address, QWidget *parent)
    : QWidget(parent), _address(std::move(address)),
      _viewer(new ZoomableImageView({0.8, 2.0, Qt::white, ColorManager::mainColor}, this)), _close(new QToolButton)
{
    setObjectName(QStringLiteral("ImageDetailScreen"));
    setAutoFillBackground(true);
    // The automatic background is painted in the palette's Window colour, so white has to be set
    // there.
    QPalette ground = palette();
    ground.setColor(QPalette::Window, Qt::white);
    setPalette(ground);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    QHBoxLayout *row = nullptr;
    // The call hands back the bar's row through the last argument, so it must come before anything
    // is added to the row.
    QWidget *bar = AppBarParts::bar(new QWidget(this), Qt::white, 56, &row);
    _close->setObjectName(QStringLiteral("close"));
    _close->setAutoRaise(true);
    _close->setCursor(Qt::PointingHandCursor);
    _close->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    _close->setIcon(MaterialIcon::icon(MaterialIcon::close, 24, ColorManager::black));
    _close->setIconSize(QSize(24, 24));
    _close->setToolTip(QStringLiteral("Close"));
    connect(_close, &QToolButton::clicked, this, [this] {
        // Closing is left to the navigator; without one the click does nothing.
        if (Navigator *navigator = Navigator::of(this))
            navigator->close(this);
    });
    AppBarParts::addLeading(row, 56, {16, 8, 0, 8}, _close);
    // The empty text takes the remaining width, which keeps the close button at the leading edge.
    row->addWidget(AppBarParts::barText(QString(), QString(), 20, ColorManager::black), 1);
    page->addWidget(bar);
    page->addWidget(_viewer, 1);

    // Anything but a picture address loads nothing and shows as broken.
    const QUrl url(_address);
    _viewer->load(HtmlView::isPictureAddress(url) ? url : QUrl());
}
