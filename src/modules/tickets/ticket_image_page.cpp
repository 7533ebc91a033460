/*
 * Shows one picture on a darkened page. The constructor creates the viewer and the cross as
 * children and starts loading the address at once; each resize lays both out again. The cross and
 * Escape leave by the same path, which asks the navigator to close the page.
 */
#include "modules/tickets/ticket_image_page.h"

#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "shared/network/color_manager.h"
#include "widgets/image_viewer/zoomable_image_view.h"

#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>

namespace {

// The dark frame around the picture's white ground.
constexpr int frame = 40;
constexpr int crossSize = 36;

} // namespace

TicketImagePage::TicketImagePage(const QUrl &address, QWidget *parent)
    : QWidget(parent), _viewer(new ZoomableImageView({0.8, 2.0, Qt::white, ColorManager::mainColor}, this)),
      _close(new QToolButton(this))
{
    setObjectName(QStringLiteral("TicketImagePage"));
    _close->setObjectName(QStringLiteral("closeImage"));
    _close->setCursor(Qt::PointingHandCursor);
    _close->setFixedSize(crossSize, crossSize);
    _close->setIcon(MaterialIcon::icon(MaterialIcon::close, 24, Qt::white));
    _close->setIconSize(QSize(24, 24));
    _close->setStyleSheet(
        QStringLiteral("QToolButton { border: none; border-radius: %1px; background: #99000000; }").arg(crossSize / 2));
    _close->setToolTip(QStringLiteral("Close"));
    connect(_close, &QToolButton::clicked, this, &TicketImagePage::_closePage);
    _viewer->load(address);
}

void TicketImagePage::_closePage()
{
    // When no navigator is found for the page, the request is dropped and the page stays.
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this);
}

void TicketImagePage::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(0, 0, 0, 204));
}

void TicketImagePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A page of 800 by 600 gives the viewer 720 by 520. The cross covers 2 to 38 px from the top
    // and right edges, so it fits inside the 40 px frame.
    _viewer->setGeometry(rect().adjusted(frame, frame, -frame, -frame));
    // The cross sits in the dark frame's top right corner, in either direction.
    _close->move(width() - crossSize - 2, 2);
    _close->raise();
}

void TicketImagePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Key presses go to the viewer first; those it ignores, Escape among them, travel up to
    // keyPressEvent here.
    _viewer->setFocus();
}

void TicketImagePage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        _closePage();
        return;
    }
    QWidget::keyPressEvent(event);
}
