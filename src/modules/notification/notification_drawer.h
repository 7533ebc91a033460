#pragma once

#include "modules/notification/notification_drawer_model.h"

#include <QWidget>

#include <memory>

class NotificationNavigation;
class QLabel;
class QScrollArea;
class QToolButton;
class ProgressCircle;

// The in-app notification list, placed as a screen's end drawer: the user's
// notifications newest first, read and delete one or a selection, and a tap
// that opens the ticket or task a notification links to.
class NotificationDrawer : public QWidget {
    Q_OBJECT
public:
    explicit NotificationDrawer(QWidget *parent = nullptr, NotificationDrawerModel::Clock now = {});
    ~NotificationDrawer() override;

    NotificationDrawerModel *model() const { return _model; }
    QSize sizeHint() const override;

    // Reads the list again (the stored one, else the server's).
    void refresh();
    QCoro::Task<> handleNotificationTap(QString id);

private:
    QWidget *_buildHeader();
    QWidget *_buildSelectionActions();
    void _update();
    QWidget *_buildNotificationList();
    QWidget *_buildEmptyState();
    QWidget *_buildLoadingSkeleton();
    QWidget *_buildNotificationItem(const Json::Object &notification);
    QCoro::Task<> _handleNotificationNavigation(Json::Object notification);
    void _close();

    NotificationDrawerModel *_model;
    std::shared_ptr<NotificationNavigation> _navigation;
    QLabel *_chip = nullptr;
    QWidget *_selectionBar = nullptr;
    QLabel *_selectedCount = nullptr;
    ProgressCircle *_spinner = nullptr;
    QList<QToolButton *> _selectionButtons;
    QScrollArea *_scroll = nullptr;
};

// Opens a new notification drawer along the end edge of the context's screen.
void openNotificationDrawer(QObject *context);
