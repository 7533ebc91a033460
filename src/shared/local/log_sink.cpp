#include "shared/local/log_sink.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLogSink, "orvane.log")

namespace LogSink {
namespace {

// Until the log writer exists, lines go to the debug console.
void toConsole(const QString &message, const QString &level)
{
    qCDebug(lcLogSink).noquote() << level << message;
}

Handler &handler()
{
    static Handler current = toConsole;
    return current;
}

} // namespace

void write(const QString &message, const QString &level)
{
    if (const Handler &receiver = handler())
        receiver(message, level);
}

Handler setHandler(Handler replacement)
{
    return std::exchange(handler(), std::move(replacement));
}

} // namespace LogSink
