#pragma once

#include "shared/utilities/json.h"

#include <QDateTime>
#include <QFrame>
#include <QTimer>
#include <QUrl>

class QCheckBox;

// One notification's card: selection box, unread dot, title, buttons, body
// and the time footer. It only reports what the user did with it.
class NotificationItem : public QFrame {
    Q_OBJECT
public:
    NotificationItem(const Json::Object &notification, bool selectionMode, bool selected, const QDateTime &now,
                     QWidget *parent = nullptr);

    QString notificationId() const { return _id; }

signals:
    void tapped();
    void selectionToggled();
    void markReadRequested();
    void deleteRequested();
    void linkPressed(const QUrl &url);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *_buildActionButtons(bool unread);
    QWidget *_buildFooter(const Json::Object &notification, bool unread, const QDateTime &now);

    QString _id;
    QTimer _longPress;
    bool _longPressed = false;
};
