#pragma once

#include <QWidget>

// The white bell of the app bars, with a red badge holding the count when it
// is not 0 ("99+" from 100 up). It has no tap action of its own.
class NotificationIconWithCount : public QWidget {
    Q_OBJECT
public:
    static constexpr int bellWidth = 32;

    explicit NotificationIconWithCount(int count, QWidget *parent = nullptr);

    int count() const { return _count; }
    // The badge's text; empty when no badge shows.
    QString badgeText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF _badgeRect() const;

    int _count;
    QPixmap _bell;
};
