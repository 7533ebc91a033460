#include "shared/local/log_sink.h"

#include "shared/local/app_logger.h"

namespace LogSink {
namespace {

// Queued for the log writer: the caller never runs or waits for the write.
void toLogWriter(const QString &message, const QString &level)
{
    AppLogger::instance().post(message, level);
}

Handler &handler()
{
    static Handler current = toLogWriter;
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
