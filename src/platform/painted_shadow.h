#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QWidget>

// The drop shadow of a rounded box, painted by a sibling stacked just under
// the box from a picture cached per size and look. With the box painted over
// it, it shows what QGraphicsDropShadowEffect shows for a box filled to its
// edges, without the effect's cost: every paint of a widget with an effect
// walks the whole window's widget tree, which a grid of many cards cannot
// afford.
class PaintedShadow : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QPointF offset;
        double blurRadius = 0;
        QColor color;
        double cornerRadius = 0;
        // The alpha of the box's fill, which the shadow's strength follows.
        double boxOpacity = 1;
    };

    // A shadow under the target, which must have a parent; it follows the
    // target's place, size, visibility and stacking, and goes with it.
    static PaintedShadow *attach(QWidget *target, const Look &look);

    const Look &look() const { return _look; }
    // The shadow's picture for a box of that size, as much of it as shows
    // around and through the box; its origin lies `margins` above and
    // before the box's.
    static QPixmap picture(QSize box, const Look &look, qreal devicePixelRatio, QMargins *margins);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    PaintedShadow(QWidget *target, const Look &look);
    void _follow();

    QWidget *_target;
    Look _look;
    QMargins _margins;
};
