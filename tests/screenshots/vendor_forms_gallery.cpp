/*
 * Builds pictures of the vendor forms over the vendor list, and of the billing screen on its own.
 * The app helper makes the first screen, sets the direction and then opens the second screen, if
 * there is one, through the navigator.
 */
#include "vendor_forms_gallery.h"

#include "demo_backend.h"
#include "modules/billing/billing_screen.h"
#include "modules/vendors/vendor_create_screen.h"
#include "modules/vendors/vendor_edit_screen.h"
#include "modules/vendors/vendor_view_screen.h"
#include "platform/my_app.h"
#include "platform/navigator.h"

namespace {

// The screen first, or over the vendor list; mirrored for Arabic.
std::unique_ptr<MyApp> app(ScreenshotContext &context, QWidget *first, QWidget *over = nullptr)
{
    auto made = std::make_unique<MyApp>(first, MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        made->setLayoutDirection(Qt::RightToLeft);
    if (over)
        made->navigator()->open(over);
    return made;
}

} // namespace

std::unique_ptr<QWidget> vendorCreateForm(ScreenshotContext &context)
{
    return app(context, new VendorViewScreen, new VendorCreateScreen);
}

std::unique_ptr<QWidget> vendorEditForm(ScreenshotContext &context)
{
    // Stays empty if the demo has no row with id 31, and the form then opens on an empty record.
    // The loop does not stop at a match, so the last of several would count.
    Json::Object vendor;
    for (const Json::Value &row : context.demo.rows(QStringLiteral("VendorForm"))) {
        if (row.is_object() && Json::integer(row.get_object(), "id") == 31)
            vendor = row.get_object();
    }
    return app(context, new VendorViewScreen, new VendorEditScreen(vendor));
}

std::unique_ptr<QWidget> billingScreen(ScreenshotContext &context)
{
    return app(context, new BillingScreen);
}
