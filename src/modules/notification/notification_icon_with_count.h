#pragma once

#include <QLabel>
#include <QWidget>

// The bell with a red count badge over its top right corner; no badge for 0.
class NotificationIconWithCount : public QWidget {
    Q_OBJECT
public:
    explicit NotificationIconWithCount(int count, QWidget *parent = nullptr);

    int count() const { return _count; }
    // The badge's text: the count below 100, "99+" from 100 on; empty for 0.
    static QString badgeText(int count);
    // The badge, shown only while the count is not 0.
    QLabel *badge() const { return _badge; }

private:
    int _count;
    QLabel *_badge;
};
