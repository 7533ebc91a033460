#pragma once

#include "shared/local/queue_alert_service.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class Navigator;

// The red "Connection Interrupted" dialog for that many unfinished items;
// its buttons close it, "View Details" then opens the details sheet.
QWidget *buildConnectionAlert(int count, const QList<QueueItem> &unfinished);

// Opens the details sheet on the navigator, as a tall modal bottom sheet.
void showQueueDetails(Navigator *navigator);

// Shows the connection dialog on the application's navigator.
class NavigatorQueueAlerts : public QueueAlertUi {
public:
    bool isConnectionAlertOpen() const override;
    void showConnectionAlert(int count, const QList<QueueItem> &unfinished) override;

private:
    QPointer<Navigator> _navigator;
    QPointer<QWidget> _open;
};
