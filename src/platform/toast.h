#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <chrono>

// A short message in a rounded box near the bottom of a window, over
// everything in it, gone after its time. The text is always plain text.
struct ToastStyle {
    QColor background;
    QColor textColor;
    int fontSize = 16;
    std::chrono::milliseconds duration{2000};
};

// Shows the toast over the window's content; it deletes itself. Null when
// there is no window to show it in.
QWidget *showToast(QWidget *window, const QString &text, const ToastStyle &style);
