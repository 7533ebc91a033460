#include "marketplace_gallery.h"

#include "demo_backend.h"
#include "modules/marketplace/market_place_details.h"
#include "modules/marketplace/market_place_style.h"
#include "platform/my_app.h"

namespace {

Json::Object demoRow(ScreenshotContext &context, const QString &model, qint64 id)
{
    for (const Json::Value &row : context.demo.rows(model)) {
        if (row.is_object() && Json::integer(row.get_object(), "id") == id)
            return row.get_object();
    }
    return {};
}

// The item's details as the first screen, mirrored for Arabic; with the form open when asked.
std::unique_ptr<QWidget> details(ScreenshotContext &context, qint64 id, bool booking)
{
    const Json::Object configuration =
        MarketPlaceConfig::first(context.demo.rows(QStringLiteral("MarketPlaceConfiguration")));
    auto *page = new MarketPlaceDetails(demoRow(context, QStringLiteral("Service"), id), configuration);
    auto app = std::make_unique<MyApp>(page, MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        app->setLayoutDirection(Qt::RightToLeft);
    if (booking)
        page->viewModel()->setShowBookingModal(true);
    return app;
}

} // namespace

std::unique_ptr<QWidget> marketPlaceProduct(ScreenshotContext &context)
{
    return details(context, 201, false);
}

std::unique_ptr<QWidget> marketPlaceService(ScreenshotContext &context)
{
    return details(context, 204, false);
}

std::unique_ptr<QWidget> marketPlaceProductBooking(ScreenshotContext &context)
{
    return details(context, 201, true);
}

std::unique_ptr<QWidget> marketPlaceServiceBooking(ScreenshotContext &context)
{
    return details(context, 204, true);
}
