#include "customer_details_gallery.h"

#include "demo_backend.h"
#include "modules/customers/customer_details_screen.h"
#include "modules/customers/customer_view_screen.h"
#include "modules/login/cubit/role_manager.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "shared/local/cache_helper.h"

std::unique_ptr<QWidget> customerDetailsGallery(ScreenshotContext &context, std::int64_t customer, int tab)
{
    // The send actions are drawn for a user who may see SMS and faxes.
    const QString permissionsKey = QStringLiteral("permissions");
    const Json::Value permissions = CacheHelper::getData(permissionsKey);
    QCoro::waitFor(StoredList::save(permissionsKey, Json::Array{1010, 32010}));
    auto app = std::make_unique<MyApp>(new CustomerViewScreen, MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        app->setLayoutDirection(Qt::RightToLeft);
    QObject::connect(app.get(), &QObject::destroyed, [permissions, permissionsKey] {
        if (permissions.is_null())
            CacheHelper::removeData(permissionsKey);
        else
            CacheHelper::saveData(permissionsKey, permissions);
    });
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
