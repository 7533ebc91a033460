/*
 * Turns the first link in a notification's body into an open details screen. The link is split
 * into a model and an id, the finder looks up the row for them, and the model's name picks the
 * screen that receives the row. A step that finds nothing ends the chain quietly, except an
 * unknown model, which is logged.
 */
#include "modules/notification/notification_navigation.h"

#include "modules/notification/services/notification_logging.h"
#include "modules/tasks/task_details_screen.h"
#include "modules/tickets/ticket_details_screen.h"
#include "shared/components/html_view.h"
#include "shared/components/navigation.h"

QCoro::Task<> NotificationNavigation::handleNotificationNavigation(QPointer<QWidget> context, Json::Object notification)
{
    const std::optional<QString> url = HtmlView::firstLink(Json::text(notification, "body"));
    if (!url)
        co_return;
    const std::optional<ModelLink> link = ModelDetailsFinder::linkOf(*url);
    if (!link)
        co_return;
    co_await navigateToModelDetails(context, link->id, link->model);
}

QCoro::Task<> NotificationNavigation::navigateToModelDetails(QPointer<QWidget> context, QString id, QString model)
{
    std::optional<Json::Object> row = co_await _finder.find(id, model);
    // The widget can be destroyed while the lookup is awaited; the QPointer is then null and there
    // is nothing to open the screen on.
    if (!row || !context)
        co_return;
    _navigateToScreen(context, model, std::move(*row));
}

void NotificationNavigation::_navigateToScreen(QWidget *context, const QString &model, Json::Object row)
{
    // Lower case makes "Ticket" and "ticket" pick the same screen.
    const QString kind = model.toLower();
    QWidget *screen = nullptr;
    if (kind == QStringLiteral("ticket"))
        screen = new TicketDetailsScreen(std::move(row));
    else if (kind == QStringLiteral("task"))
        screen = new TaskDetailsScreen(std::move(row));
    if (!screen) {
        qCDebug(lcNotifications).noquote() << "No navigation defined for model:" << model;
        return;
    }
    // Nobody waits for the details screen to close.
    navigateTo(context, screen);
}
