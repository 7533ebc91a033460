#pragma once

#include "shared/local/queue_item.h"

#include <QColor>
#include <QFrame>

// One outbox item on the control panel, framed in the colour of its state.
class QueueItemCard : public QFrame {
    Q_OBJECT
public:
    QueueItemCard(const QueueItem &item, const QueueTime &now, QWidget *parent = nullptr);

    const QueueItem &item() const { return _item; }

    // "pending" orange, "done" green, "failed" red, anything else grey.
    static QColor _getStateColor(const QString &state);
    // "<n> <days|hours|minutes label>" or "Just now".
    static QString _formatTimeAgo(const QueueTime &time, const QueueTime &now);

signals:
    void executeRequested();
    void deleteRequested();

private:
    QueueItem _item;
};
