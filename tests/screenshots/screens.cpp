// The screens the harness renders. Add each new screen here.
#include "screenshot_registry.h"

#include "platform/main_window.h"

const std::vector<ScreenshotEntry> &screenshotEntries()
{
    static const std::vector<ScreenshotEntry> entries = {
        {QStringLiteral("main_window"), QSize(1280, 800),
         [](ScreenshotContext &) { return std::make_unique<MainWindow>(); }},
    };
    return entries;
}
