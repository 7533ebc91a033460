/*
 * Opens a screen over the home screen of an app with a stored token, and ties the undoing of that
 * preparation to the app's destruction. A token found at the start is left in place; only one
 * stored here is removed again.
 */
#include "gallery_session.h"

#include "modules/home/home_screen.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "shared/local/cache_helper.h"
#include "stand_in_backend.h"

std::unique_ptr<MyApp> signedInOverHome(ScreenshotContext &context, const std::function<QWidget *()> &screen)
{
    const QString tokenKey = QStringLiteral("token");
    const Json::Value token = CacheHelper::getData(tokenKey);
    if (!token.is_string())
        QCoro::waitFor(CacheHelper::saveData(tokenKey, Json::Value("demo-gallery-token")));
    auto app = std::make_unique<MyApp>(new HomeScreen, MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        app->setLayoutDirection(Qt::RightToLeft);
    // The lambda keeps a reference to the backend, so the context's backend must outlive the
    // returned app. The token and its key are copied, as the locals are gone by then.
    QObject::connect(app.get(), &QObject::destroyed, [&backend = context.backend, token, tokenKey] {
        backend.clearScripts();
        if (!token.is_string())
            CacheHelper::removeData(tokenKey);
    });
    // screen() runs only now, so the token is already stored when the screen is constructed.
    app->navigator()->open(screen());
    return app;
}
