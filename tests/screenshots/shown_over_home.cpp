#include "shown_over_home.h"

#include "modules/home/home_screen.h"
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
    if (!token.is_string())
        QCoro::waitFor(CacheHelper::saveData(tokenKey, Json::Value("demo-gallery-token")));
    auto made = homeApp(context);
    QObject::connect(made.get(), &QObject::destroyed, [&backend = context.backend, token, tokenKey] {
        backend.clearScripts();
        if (!token.is_string())
            CacheHelper::removeData(tokenKey);
    });
    made->navigator()->open(screen());
    return made;
}
