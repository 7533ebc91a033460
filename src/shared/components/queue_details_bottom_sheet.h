#pragma once

#include "shared/local/queue_item.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// The pending outbox requests, with buttons to send them by hand and to
// remove them. Reads the outbox when it opens and after each of its actions.
class QueueDetailsBottomSheet : public QWidget {
    Q_OBJECT
public:
    explicit QueueDetailsBottomSheet(QWidget *parent = nullptr);

    bool isLoading() const { return _isLoading; }
    const QList<QueueItem> &pendingItems() const { return _pendingItems; }

    // The share of the screen height it takes: 0.5 to 0.9, 0.7 when opened.
    double heightFraction() const { return _fraction; }
    void setHeightFraction(double fraction);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    QCoro::Task<> _loadPendingItems();
    // Sends the item by hand, as the control panel's Execute does.
    QCoro::Task<> _retrySingleItem(QueueItem item);
    QCoro::Task<> _removeSingleItem(QString id);
    QCoro::Task<> _showClearConfirmation();
    QCoro::Task<> _retryAll();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void _rebuildList();
    QWidget *_buildQueueItem(const QueueItem &item);
    QWidget *_buildStatItem(int glyph, const QString &label, const QString &value, const QColor &color);

    bool _isLoading = true;
    QList<QueueItem> _pendingItems;
    double _fraction = 0.7;
    bool _dragging = false;

    QLabel *_subtitle;
    QLabel *_autoRetry; // the value of the "Auto Retry" indicator
    QVBoxLayout *_list;
};
