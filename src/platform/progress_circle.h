#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// Material's indeterminate circular progress indicator: an arc that turns
// and grows and shrinks while the widget is visible.
class ProgressCircle : public QWidget {
    Q_OBJECT
public:
    // diameter and strokeWidth in pixels; an invalid colour takes the theme's.
    explicit ProgressCircle(int diameter = 36, double strokeWidth = 4, QColor color = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {_diameter, _diameter}; }
    QColor color() const { return _color; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int _diameter;
    double _strokeWidth;
    QColor _color;
    QTimer _ticks;
    // Starts a quarter into its cycle, where the arc is well open.
    int _frame = 21;
};
