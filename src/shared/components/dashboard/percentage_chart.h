#pragma once

#include <QEasingCurve>
#include <QWidget>

#include <functional>

class QVariantAnimation;

// The animated half-circle gauge with its percentage label and total pill.
class PercentageChart : public QWidget {
    Q_OBJECT
public:
    PercentageChart(double value, int total, double size, std::function<void()> onTap, QWidget *parent = nullptr);

    // A different value animates from the previous one and plays the scale-in again.
    void setValue(double value);
    void setTotal(int total);

    double value() const { return _value; }
    int total() const { return _total; }
    double chartSize() const { return _size; }
    // The progress and scale at this moment of the animation.
    double progress() const;
    double scale() const;
    // The progress as a rounded percentage, "25%".
    QString percentText() const;
    QVariantAnimation *controller() const { return _controller; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void _start(double from);

    double _value;
    int _total;
    double _size;
    std::function<void()> _onTap;
    QVariantAnimation *_controller;
    double _from = 0;
    QEasingCurve _animation{QEasingCurve::OutQuart};
    QEasingCurve _scaleAnimation{QEasingCurve::OutBack};
};
