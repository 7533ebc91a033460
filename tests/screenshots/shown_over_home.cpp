#include "shown_over_home.h"

#include "modules/home/home_screen.h"
#include "platform/navigator.h"

std::unique_ptr<MyApp> shownOverHome(ScreenshotContext &context, QWidget *page)
{
    auto made = std::make_unique<MyApp>(new HomeScreen, MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        made->setLayoutDirection(Qt::RightToLeft);
    made->navigator()->open(page);
    return made;
}
