#pragma once

#include <QList>
#include <QPixmap>
#include <QWidget>

class QTimer;
class QVariantAnimation;

// Pages in a ring: the centre page at full size, its neighbours shown at
// 90 % on either side. Turned by a drag or a press on a neighbour, and, when
// it plays by itself, every 4 s unless it is being touched.
class HomeCarousel : public QWidget {
    Q_OBJECT
public:
    HomeCarousel(QList<QWidget *> pages, bool autoPlay, int initialIndex = 0, QWidget *parent = nullptr);

    int currentIndex() const { return _index; }
    int count() const { return int(_pages.size()); }
    QWidget *page(int index) const { return _pages.value(index); }
    QWidget *currentPage() const { return page(_index); }
    bool autoPlay() const;

    void next();
    void previous();

    QSize sizeHint() const override;
    // The centre page's width in a carousel of that width.
    static int pageWidth(int carouselWidth);

signals:
    void pageChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void _turn(int step, int durationMs);
    void _layout();
    QRect _centreRect() const;
    QPixmap _snapshot(int index);

    QList<QWidget *> _pages;
    int _index;
    QTimer *_autoTimer = nullptr;
    QVariantAnimation *_slide;
    double _shift = 0; // the centre page's offset during a turn, in page widths
    QPoint _pressAt;
    bool _pressed = false;
};
