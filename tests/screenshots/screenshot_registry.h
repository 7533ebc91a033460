#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class DemoBackend;
class StandInBackend;
class StandInChatServer;

// What a screen gets to build itself: the demo backend it may talk to (its
// address is the stored "link"), its data, the demo chat server beside it,
// and the language the run was asked for.
struct ScreenshotContext {
    StandInBackend &backend;
    DemoBackend &demo;
    StandInChatServer &chat;
    QString language;
};

struct ScreenshotEntry {
    QString name; // file name without ".png"
    QSize size;   // the window size unless the run asks for another
    std::function<std::unique_ptr<QWidget>(ScreenshotContext &)> make;
    int settleMs = 200; // event-loop time before the grab, for loads and animations
};

// Every screen of the application, registered once in screens.cpp.
const std::vector<ScreenshotEntry> &screenshotEntries();
