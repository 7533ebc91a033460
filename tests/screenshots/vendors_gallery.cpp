/*
 * Builds pictures of the vendor list and of vendor details opened over it. The details are filled
 * from demo rows looked up by id, while the empty list comes from a stored first page written
 * before the list screen is built.
 */
#include "vendors_gallery.h"

#include "demo_backend.h"
#include "modules/vendors/vendor_details_screen.h"
#include "modules/vendors/vendor_view_screen.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "stored_while_shown.h"

namespace {

// The vendor list as the first screen, mirrored for Arabic, with the page on top.
std::unique_ptr<MyApp> overTheList(ScreenshotContext &context, QWidget *page = nullptr)
{
    auto app = std::make_unique<MyApp>(new VendorViewScreen, MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        app->setLayoutDirection(Qt::RightToLeft);
    if (page)
        app->navigator()->open(page);
    return app;
}

// Returns a copy of the row, or an empty object if no row has the id.
Json::Object demoVendor(ScreenshotContext &context, qint64 id)
{
    for (const Json::Value &row : context.demo.rows(QStringLiteral("VendorForm"))) {
        if (row.is_object() && Json::integer(row.get_object(), "id") == id)
            return row.get_object();
    }
    return {};
}

} // namespace

std::unique_ptr<QWidget> vendorList(ScreenshotContext &context)
{
    return overTheList(context);
}

std::unique_ptr<QWidget> vendorListEmpty(ScreenshotContext &context)
{
    // The first page, read from the store, holds no vendor.
    auto *holder = new QWidget;
    // Written before the list is built, so that the list finds this page when it loads.
    writeWhileShown(
        holder, QStringLiteral("VendorFormF0P1"),
        Json::Object{
            {"data",
             Json::Object{
                 {"data", Json::Array()}, {"current_page", 1}, {"last_page", 1}, {"per_page", 10}, {"total", 0}}}});
    std::unique_ptr<MyApp> app = overTheList(context);
    // The stored page is tied to the holder, so the holder must live as long as the app; as its
    // child it is deleted with it. Hidden explicitly, it does not appear when the app is shown.
    holder->setParent(app.get());
    holder->hide();
    return app;
}

std::unique_ptr<QWidget> vendorDetailsComplete(ScreenshotContext &context)
{
    return overTheList(context, new VendorDetailsScreen(demoVendor(context, 31)));
}

std::unique_ptr<QWidget> vendorDetailsBare(ScreenshotContext &context)
{
    return overTheList(context, new VendorDetailsScreen(demoVendor(context, 33)));
}
