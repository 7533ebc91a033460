#include "services_gallery.h"

#include "demo_backend.h"
#include "modules/services/service_create_screen.h"
#include "modules/services/service_details_screen.h"
#include "modules/services/service_edit_screen.h"
#include "modules/services/service_view_screen.h"
#include "platform/my_app.h"
#include "platform/navigator.h"

namespace {

// The catalogue list as the first screen, mirrored for Arabic, with the page on top.
std::unique_ptr<MyApp> overTheCatalogue(ScreenshotContext &context, QWidget *page = nullptr)
{
    auto app = std::make_unique<MyApp>(new ServiceViewScreen, MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        app->setLayoutDirection(Qt::RightToLeft);
    if (page)
        app->navigator()->open(page);
    return app;
}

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
