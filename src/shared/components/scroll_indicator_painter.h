#pragma once

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QScrollBar>
#include <QSizeF>
#include <QWidget>

#include <optional>

class QPainter;

// Paints a vertical scroll position as a thumb: where the visible part of a
// list lies in the whole of it. The controller is the list's scroll bar.
class ScrollIndicatorPainter {
public:
    ScrollIndicatorPainter(QScrollBar *controller, QColor color);

    void paint(QPainter &painter, QSizeF size) const;
    // True when the new painter follows another controller or has another colour.
    bool shouldRepaint(const ScrollIndicatorPainter &oldDelegate) const;

    // The thumb in a track of that size; nothing when the list cannot scroll.
    static std::optional<QRectF> thumbRect(QSizeF size, double offset, double visible, double maxExtent);

    QScrollBar *controller() const { return _controller; }
    QColor color() const { return _color; }

private:
    QPointer<QScrollBar> _controller;
    QColor _color;
};

// A thin overlay that paints its painter again whenever the controller moves or changes range.
class ScrollIndicator : public QWidget {
    Q_OBJECT
public:
    ScrollIndicator(QScrollBar *controller, QColor color, QWidget *parent = nullptr);

    const ScrollIndicatorPainter &painter() const { return _painter; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ScrollIndicatorPainter _painter;
};
