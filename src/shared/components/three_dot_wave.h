#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// The loading sign of three dots that rise and fall one after the other in a
// wave; it moves only while shown.
class ThreeDotWave : public QWidget {
    Q_OBJECT
public:
    // size: the square the dots move in, in pixels; an invalid colour takes the main colour.
    explicit ThreeDotWave(int size = 30, QColor color = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {_size, _size}; }
    QColor color() const { return _color; }
    // Frames drawn since it was made; stands still while hidden.
    int frame() const { return _frame; }
    // How far above its rest each dot stands in the frame, as a share of the rise.
    static double lift(int dot, int frame);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int _size;
    QColor _color;
    QTimer _ticks;
    int _frame = 0;
};
