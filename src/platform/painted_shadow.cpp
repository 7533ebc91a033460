/*
 * Renders a box's shadow off screen with Qt's own drop shadow effect, keeps the pixmap in
 * QPixmapCache and afterwards only draws that pixmap. The widget watches its target through an
 * event filter, which either moves it or runs _follow(), and its paint event asks picture() for
 * the target's current size. Geometry and picture both take their margins from marginsFor(), so
 * the two line up without any further offset.
 */
#include "platform/painted_shadow.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <cmath>

namespace {

// The room the effect takes around a box for its blur and offset.
QMargins marginsFor(const PaintedShadow::Look &look)
{
    // The margins do not depend on the box's size, so a 100 by 100 box serves for all. With offset
    // (0, 4) and blur radius 10 the area runs from (-10, -6) to a right() of 109 and a bottom() of
    // 113, against 99 and 99 for the box: margins 10, 6, 10 and 14.
    QGraphicsDropShadowEffect effect;
    effect.setOffset(look.offset);
    effect.setBlurRadius(look.blurRadius);
    const QRect box(0, 0, 100, 100);
    const QRect area = effect.boundingRectFor(box).toAlignedRect();
    return {box.left() - area.left(), box.top() - area.top(), area.right() - box.right(), area.bottom() - box.bottom()};
}

// Every input that changes the pixels must be part of the key, or one look would be drawn with
// another's picture. The margins follow from the look and need no place in it.
QString cacheKey(QSize box, const PaintedShadow::Look &look, qreal devicePixelRatio)
{
    return QStringLiteral("orvane-shadow:%1x%2:%3:%4:%5,%6:%7:%8:%9")
        .arg(box.width())
        .arg(box.height())
        .arg(look.cornerRadius)
        .arg(look.blurRadius)
        .arg(look.offset.x())
        .arg(look.offset.y())
        .arg(look.color.rgba(), 0, 16)
        .arg(look.boxOpacity)
        .arg(devicePixelRatio);
}

} // namespace

PaintedShadow::PaintedShadow(QWidget *target, const Look &look)
    : QWidget(target->parentWidget()), _target(target), _look(look), _margins(marginsFor(look))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    // When destroyed is emitted the target is no longer a QWidget, so the pointer is cleared
    // before anything else can use it. The shadow belongs to the target's parent and would
    // otherwise outlive the target.
    connect(target, &QObject::destroyed, this, [this] {
        _target = nullptr;
        hide();
        deleteLater();
    });
    _follow();
}

PaintedShadow *PaintedShadow::attach(QWidget *target, const Look &look)
{
    Q_ASSERT(target->parentWidget());
    return new PaintedShadow(target, look);
}

QPixmap PaintedShadow::picture(QSize box, const Look &look, qreal devicePixelRatio, QMargins *margins)
{
    const QMargins room = marginsFor(look);
    if (margins)
        *margins = room;
    const QString key = cacheKey(box, look, devicePixelRatio);
    QPixmap shadow;
    if (QPixmapCache::find(key, &shadow))
        return shadow;

    // The effect draws the shadow under a red box of that shape and
    // opacity, the shadow in blue: where the box covers a share a of a
    // pixel, blue holds (1 - a) of the shadow, which gives the shadow
    // wherever the box lets any of it through.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(), box), look.cornerRadius, look.cornerRadius);
    QGraphicsScene scene;
    QColor red(Qt::red);
    red.setAlphaF(float(look.boxOpacity));
    QGraphicsPathItem *item = scene.addPath(shape, Qt::NoPen, red);
    auto *effect = new QGraphicsDropShadowEffect;
    effect->setOffset(look.offset);
    effect->setBlurRadius(look.blurRadius);
    effect->setColor(QColor(0, 0, 255, look.color.alpha()));
    item->setGraphicsEffect(effect);

    // The area starts left of and above the box, at negative scene coordinates; render() maps its
    // corner to the image's origin.
    const QRect area = QRect(QPoint(), box).marginsAdded(room);
    QImage image(area.size() * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(QPointF(), area.size()), area);
    // Painting has to end before the pixels are read and the image is moved away.
    painter.end();

    const QRgb ink = look.color.rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Red in the premultiplied image is the box's share of the pixel. With a half-opaque
            // box over shadow alpha 100, red is 128 and blue 50, so 50 * 255 / 127 gives 100
            // again. Under an opaque box nothing is uncovered and alpha is 0; the cap at 255
            // catches rounding where little is uncovered.
            const int uncovered = 255 - qRed(line[x]);
            const int alpha = uncovered > 0 ? std::min(255, qBlue(line[x]) * 255 / uncovered) : 0;
            line[x] = qPremultiply(qRgba(qRed(ink), qGreen(ink), qBlue(ink), alpha));
        }
    }

    shadow = QPixmap::fromImage(std::move(image));
    // The local pixmap is returned whether or not the cache keeps its copy.
    QPixmapCache::insert(key, shadow);
    return shadow;
}

void PaintedShadow::_follow()
{
    if (!_target)
        return;
    // Reparenting comes first: stackUnder() needs a sibling, and setParent() hides the widget, so
    // visibility is settled last.
    if (parentWidget() != _target->parentWidget())
        setParent(_target->parentWidget());
    setGeometry(_target->geometry().marginsAdded(_margins));
    stackUnder(_target);
    // Shown and hidden with the target; an ancestor's state it shares anyway.
    if (_target->isVisible())
        show();
    else if (_target->isHidden() && _target->testAttribute(Qt::WA_WState_ExplicitShowHide))
        hide();
}

bool PaintedShadow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize: setGeometry(_target->geometry().marginsAdded(_margins)); break;
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange:
        case QEvent::ParentChange: _follow(); break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PaintedShadow::paintEvent(QPaintEvent *)
{
    if (!_target || _target->size().isEmpty())
        return;
    QPainter painter(this);
    // The widget's own top left corner already lies the margins outside the target, so the picture
    // goes to (0, 0).
    painter.drawPixmap(0, 0, picture(_target->size(), _look, devicePixelRatioF(), nullptr));
}
