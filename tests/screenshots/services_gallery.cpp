/*
 * Builds the service catalogue and service contact screens for the screenshots. Each public
 * function returns a whole app with a list as its first screen, and the detail and form pages are
 * opened on top through the app's navigator. Detail and edit pages get their row from the demo
 * backend, looked up by model and id. The empty contact list instead puts a stored page in place
 * before its app is built.
 */
#include "services_gallery.h"

#include "demo_backend.h"
#include "modules/services/service_contact_create_screen.h"
#include "modules/services/service_contact_details_screen.h"
#include "modules/services/service_contact_edit_screen.h"
#include "modules/services/service_contact_view_screen.h"
#include "modules/services/service_create_screen.h"
#include "modules/services/service_details_screen.h"
#include "modules/services/service_edit_screen.h"
#include "modules/services/service_view_screen.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "stored_while_shown.h"

namespace {

// The catalogue list as the first screen, mirrored for Arabic, with the page on top.
std::unique_ptr<MyApp> overTheCatalogue(ScreenshotContext &context, QWidget *page = nullptr)
{
    auto app = std::make_unique<MyApp>(new ServiceViewScreen, MyAppPlatform{});
    // Set on the app widget, so child widgets take the direction over unless they set their own.
    if (context.language == QLatin1String("ar"))
        app->setLayoutDirection(Qt::RightToLeft);
    if (page)
        app->navigator()->open(page);
    return app;
}

// The service contact list as the first screen, mirrored for Arabic, with the page on top.
std::unique_ptr<MyApp> overTheContacts(ScreenshotContext &context, QWidget *page = nullptr)
{
    auto app = std::make_unique<MyApp>(new ServiceContactViewScreen, MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        app->setLayoutDirection(Qt::RightToLeft);
    if (page)
        app->navigator()->open(page);
    return app;
}

// Returns the first row with this id and skips rows that aren't objects. An unknown id gives an
// empty object, so the ids used below have to exist in the demo data for the page to have content.
Json::Object demoRow(ScreenshotContext &context, const QString &model, qint64 id)
{
    for (const Json::Value &row : context.demo.rows(model)) {
        if (row.is_object() && Json::integer(row.get_object(), "id") == id)
            return row.get_object();
    }
    return {};
}

} // namespace

std::unique_ptr<QWidget> serviceList(ScreenshotContext &context)
{
    return overTheCatalogue(context);
}

std::unique_ptr<QWidget> serviceDetails(ScreenshotContext &context)
{
    return overTheCatalogue(context, new ServiceDetailsScreen(demoRow(context, QStringLiteral("Service"), 12), {}));
}

std::unique_ptr<QWidget> serviceCreateForm(ScreenshotContext &context)
{
    return overTheCatalogue(context, new ServiceCreateScreen({}));
}

std::unique_ptr<QWidget> serviceEditForm(ScreenshotContext &context)
{
    return overTheCatalogue(context, new ServiceEditScreen(demoRow(context, QStringLiteral("Service"), 37)));
}

std::unique_ptr<QWidget> serviceContactList(ScreenshotContext &context)
{
    return overTheContacts(context);
}

std::unique_ptr<QWidget> serviceContactListEmpty(ScreenshotContext &context)
{
    // The first page, read from the store, holds no contact.
    auto *holder = new QWidget;
    // Has to run before the app is built, so that the list finds this page when it reads the
    // store. The holder is therefore created first, without a parent. The outer "data" wraps the
    // page and the inner one is its empty row list, with a total of 0 on a single page.
    writeWhileShown(
        holder, QStringLiteral("ServicesContactsF0P1"),
        Json::Object{
            {"data",
             Json::Object{
                 {"data", Json::Array()}, {"current_page", 1}, {"last_page", 1}, {"per_page", 10}, {"total", 0}}}});
    std::unique_ptr<MyApp> app = overTheContacts(context);
    // Hands the holder to the app, which deletes it along with its other children.
    holder->setParent(app.get());
    // A child that isn't explicitly hidden would appear together with the app and could end up in
    // the picture.
    holder->hide();
    return app;
}

std::unique_ptr<QWidget> serviceContactDetails(ScreenshotContext &context)
{
    return overTheContacts(context,
                           new ServiceContactDetailsScreen(demoRow(context, QStringLiteral("ServicesContacts"), 1)));
}

std::unique_ptr<QWidget> serviceContactCreateForm(ScreenshotContext &context)
{
    return overTheContacts(context, new ServiceContactCreateScreen);
}

std::unique_ptr<QWidget> serviceContactEditForm(ScreenshotContext &context)
{
    return overTheContacts(context,
                           new ServiceContactEditScreen(demoRow(context, QStringLiteral("ServicesContacts"), 3)));
}
