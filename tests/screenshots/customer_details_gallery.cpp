#include "customer_details_gallery.h"

#include "demo_backend.h"
#include "modules/customers/customer_details_screen.h"
#include "modules/customers/customer_view_screen.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "shown_over_home.h"

std::unique_ptr<QWidget> customerDetailsGallery(ScreenshotContext &context, std::int64_t customer, int tab)
{
    // The send actions are drawn for a user who may see SMS and faxes.
    std::unique_ptr<MyApp> app = listWithPermissions(
        context, [] { return new CustomerViewScreen; }, Json::Array{1010, 32010});
    Json::Object record{{"id", customer}};
    for (const Json::Value &row : context.demo.rows(QStringLiteral("Customer"))) {
        if (row.is_object() && Json::integer(row.get_object(), "id") == customer)
            record = row.get_object();
    }
    auto *details = new CustomerDetailsScreen(record);
    app->navigator()->open(details);
    details->tabs()->setCurrentIndex(tab);
    return app;
}
