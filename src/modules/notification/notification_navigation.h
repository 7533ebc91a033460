#pragma once

#include "modules/notification/model_details_finder.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

// Opens the ticket or task that a notification's first link leads to, on
// top of the current screen, from the cached list pages.
class NotificationNavigation {
public:
    QCoro::Task<> handleNotificationNavigation(QPointer<QWidget> context, Json::Object notification);
    QCoro::Task<> navigateToModelDetails(QPointer<QWidget> context, QString id, QString model);

private:
    static void _navigateToScreen(QWidget *context, const QString &model, Json::Object row);

    ModelDetailsFinder _finder;
};
