/*
 * Shows a snack bar over the home screen, once with an action button and once as a sticky message.
 * Each builder fills a SnackBar and passes it to overHome, which sets the direction before the
 * app's messenger shows the bar.
 */
#include "feedback_gallery.h"

#include "modules/home/home_screen.h"
#include "platform/my_app.h"
#include "platform/snack_bar_host.h"

namespace {

// The home screen, mirrored for Arabic, showing the bar.
std::unique_ptr<QWidget> overHome(ScreenshotContext &context, const SnackBar &bar)
{
    auto app = std::make_unique<MyApp>(new HomeScreen, MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        app->setLayoutDirection(Qt::RightToLeft);
    app->messenger()->showSnackBar(bar);
    return app;
}

} // namespace

std::unique_ptr<QWidget> actionSnackBar(ScreenshotContext &context)
{
    SnackBar bar;
    bar.text = QStringLiteral("This customer has no outstanding balance.");
    bar.background = QColor(0xFFFF9800u);
    // The action carries a label and a colour but no handler.
    bar.action = SnackBarAction{QStringLiteral("View Balance"), QColor(Qt::white), {}};
    return overHome(context, bar);
}

std::unique_ptr<QWidget> stickySnackBar(ScreenshotContext &context)
{
    SnackBar bar;
    bar.text = QStringLiteral("This message stays until it is closed.");
    bar.background = QColor(0xFF323232u);
    // Marks the bar to stay up, where the one above leaves this field at its default.
    bar.sticky = true;
    return overHome(context, bar);
}
