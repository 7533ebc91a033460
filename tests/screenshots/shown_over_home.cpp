/*
 * Builds apps whose screens depend on stored values such as the token and the permissions. The
 * values are written before the screen is created and put back when the app is destroyed, so one
 * app should be gone before the next is built. Screens that need them come as functions, not as
 * finished widgets.
 */
#include "shown_over_home.h"

#include "modules/home/home_screen.h"
#include "modules/login/cubit/role_manager.h"
#include "platform/navigator.h"
#include "shared/local/cache_helper.h"
#include "stand_in_backend.h"

namespace {

std::unique_ptr<MyApp> homeApp(const ScreenshotContext &context)
{
    auto made = std::make_unique<MyApp>(new HomeScreen, MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        made->setLayoutDirection(Qt::RightToLeft);
    return made;
}

} // namespace

std::unique_ptr<MyApp> shownOverHome(ScreenshotContext &context, QWidget *page)
{
    auto made = homeApp(context);
    made->navigator()->open(page);
    return made;
}

std::unique_ptr<MyApp> signedInOverHome(ScreenshotContext &context, const std::function<QWidget *()> &screen)
{
    const QString tokenKey = QStringLiteral("token");
    const Json::Value token = CacheHelper::getData(tokenKey);
    // A token already stored is kept. The same test in the handler below makes sure that only the
    // demo token is removed.
    if (!token.is_string())
        QCoro::waitFor(CacheHelper::saveData(tokenKey, Json::Value("demo-gallery-token")));
    auto made = homeApp(context);
    // The backend is captured by reference and must outlive the app.
    QObject::connect(made.get(), &QObject::destroyed, [&backend = context.backend, token, tokenKey] {
        backend.clearScripts();
        if (!token.is_string())
            CacheHelper::removeData(tokenKey);
    });
    // Calls screen() only now, when the token is in the store.
    made->navigator()->open(screen());
    return made;
}

std::unique_ptr<MyApp> listWithPermissions(ScreenshotContext &context, const std::function<QWidget *()> &list,
                                           const Json::Array &permissions)
{
    const QString permissionsKey = QStringLiteral("permissions");
    // Read before the save below overwrites it.
    const Json::Value stored = CacheHelper::getData(permissionsKey);
    QCoro::waitFor(StoredList::save(permissionsKey, permissions));
    auto app = std::make_unique<MyApp>(list(), MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        app->setLayoutDirection(Qt::RightToLeft);
    QObject::connect(app.get(), &QObject::destroyed, [stored, permissionsKey] {
        // Null stands for nothing stored, so the key is removed and no null is written.
        if (stored.is_null())
            CacheHelper::removeData(permissionsKey);
        else
            CacheHelper::saveData(permissionsKey, stored);
    });
    return app;
}
