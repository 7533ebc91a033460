/*
 * Shows a ring of pages with one live centre widget and painted snapshots of its neighbours. Every
 * turn goes through _turn(), which moves the index first and then animates _shift from one page
 * width to zero. Each animation step lays out the centre page and repaints the sides with the same
 * shift, so they move together.
 */
#include "modules/home/home_carousel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

namespace {
constexpr double kViewportFraction = 0.8;
constexpr double kSideScale = 0.9;
constexpr int kAutoPeriodMs = 4000;
constexpr int kAutoTurnMs = 1200;
constexpr int kHandTurnMs = 300;
constexpr int kDragDistance = 40;
} // namespace

HomeCarousel::HomeCarousel(QList<QWidget *> pages, bool autoPlay, int initialIndex, QWidget *parent)
    : QWidget(parent), _pages(std::move(pages)), _index(0), _slide(new QVariantAnimation(this))
{
    // The double modulo wraps negative indexes: -1 with 3 pages gives (-1 + 3) % 3 = 2.
    if (!_pages.isEmpty())
        _index = ((initialIndex % count()) + count()) % count();
    for (QWidget *page : _pages) {
        page->setParent(this);
        page->hide();
    }
    _slide->setEasingCurve(QEasingCurve::InOutCubic);
    connect(_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _shift = value.toDouble();
        _layout();
        update();
    });
    if (autoPlay && count() > 1) {
        _autoTimer = new QTimer(this);
        _autoTimer->setInterval(kAutoPeriodMs);
        connect(_autoTimer, &QTimer::timeout, this, [this] {
            // The timer keeps running during a press and merely skips that turn; turning by hand
            // does not restart its period.
            if (!_pressed)
                _turn(1, kAutoTurnMs);
        });
        _autoTimer->start();
    }
    _layout();
}

bool HomeCarousel::autoPlay() const
{
    return _autoTimer != nullptr;
}

QSize HomeCarousel::sizeHint() const
{
    QSize largest(0, 0);
    for (QWidget *page : _pages)
        largest = largest.expandedTo(page->sizeHint());
    // Widened so that the centre page gets its full hint: 560 / 0.8 = 700.
    return QSize(int(largest.width() / kViewportFraction), largest.height());
}

void HomeCarousel::next()
{
    _turn(1, kHandTurnMs);
}

void HomeCarousel::previous()
{
    _turn(-1, kHandTurnMs);
}

void HomeCarousel::_turn(int step, int durationMs)
{
    if (count() < 2)
        return;
    _index = ((_index + step) % count() + count()) % count();
    // Emitted before the slide starts, so a listener already finds the new page in currentIndex().
    emit pageChanged(_index);
    // The new centre page slides in from the side it came from.
    _slide->stop();
    _slide->setDuration(durationMs);
    // A step forward starts one page width to the right, a step back one to the left.
    _slide->setStartValue(double(step));
    _slide->setEndValue(0.0);
    _slide->start();
}

int HomeCarousel::pageWidth(int carouselWidth)
{
    return int(carouselWidth * kViewportFraction);
}

QRect HomeCarousel::_centreRect() const
{
    const int w = pageWidth(width());
    return QRect((width() - w) / 2, 0, w, height());
}

void HomeCarousel::_layout()
{
    // Neighbours stay hidden as widgets; paintEvent draws them from snapshots.
    for (int i = 0; i < count(); ++i)
        _pages[i]->setVisible(i == _index);
    if (QWidget *page = currentPage()) {
        const QRect area = _centreRect();
        page->setGeometry(area.translated(int(_shift * area.width()), 0));
    }
}

void HomeCarousel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _layout();
}

QPixmap HomeCarousel::_snapshot(int index)
{
    QWidget *page = _pages.value(index);
    if (!page)
        return {};
    // A hidden page may still have an old size, and the snapshot must match the centre rectangle
    // to scale evenly.
    if (page->size() != _centreRect().size())
        page->resize(_centreRect().size());
    return page->grab();
}

void HomeCarousel::paintEvent(QPaintEvent *)
{
    if (count() < 2)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect centre = _centreRect();
    const double offset = _shift * centre.width();
    // With two pages both sides show the same neighbour.
    for (int side : {-1, 1}) {
        const int index = ((_index + side) % count() + count()) % count();
        const QPixmap shot = _snapshot(index);
        const QSizeF scaled = QSizeF(centre.size()) * kSideScale;
        const QPointF topLeft(centre.center().x() + side * centre.width() + offset - scaled.width() / 2,
                              (height() - scaled.height()) / 2);
        painter.drawPixmap(QRectF(topLeft, scaled), shot, QRectF(shot.rect()));
    }
}

void HomeCarousel::mousePressEvent(QMouseEvent *event)
{
    _pressed = true;
    _pressAt = event->position().toPoint();
}

void HomeCarousel::mouseReleaseEvent(QMouseEvent *event)
{
    _pressed = false;
    const int dx = event->position().toPoint().x() - _pressAt.x();
    // A drag of at least 40 pixels decides by direction; a shorter move counts as a press on
    // whichever side it ended, and over the centre page does nothing.
    if (dx <= -kDragDistance)
        next();
    else if (dx >= kDragDistance)
        previous();
    else if (event->position().x() < _centreRect().left())
        previous();
    else if (event->position().x() > _centreRect().right())
        next();
}
