/*
 * Fills in the bar at once and queues a copy of it, so the caller's text need not outlive the call
 * and a destroyed context drops the bar.
 */
#include "modules/chatV2/chat_feedback.h"

#include "shared/utilities/messenger.h"

#include <QColor>

using namespace std::chrono_literals;

namespace ChatFeedback {

void showSnackBar(QObject *context, const QString &text, bool isError)
{
    // Material red and green, shade 600.
    SnackBar bar;
    bar.text = text;
    bar.background = isError ? QColor::fromRgba(0xFFE53935) : QColor::fromRgba(0xFF43A047);
    bar.duration = isError ? 4s : 2s;
    bar.cornerRadius = 8;
    QMetaObject::invokeMethod(
        context, [bar] { Messenger::show(nullptr, bar); }, Qt::QueuedConnection);
}

} // namespace ChatFeedback
