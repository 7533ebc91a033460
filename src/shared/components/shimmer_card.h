#pragma once

#include <QList>
#include <QRect>
#include <QWidget>

class QVariantAnimation;

// Placeholder cards shown while a list loads: count rounded cards of one
// height, gap apart, inside the contents margins, under a highlight that
// sweeps across them while the widget is shown.
class ShimmerCard : public QWidget {
    Q_OBJECT
public:
    explicit ShimmerCard(int count = 1, int cardHeight = 100, int gap = 10, int radius = 12, QWidget *parent = nullptr);

    int count() const { return _count; }
    int radius() const { return _radius; }
    // Where the cards are painted, top to bottom.
    QList<QRect> cardRects() const;
    bool isAnimating() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int _count;
    int _cardHeight;
    int _gap;
    int _radius;
    QVariantAnimation *_sweep;
};
