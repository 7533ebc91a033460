#include "support/recorders.h"

LogRecorder::LogRecorder()
{
    _previous = LogSink::setHandler(
        [this](const QString &message, const QString &level) { lines.append({level, message}); });
}

LogRecorder::~LogRecorder()
{
    LogSink::setHandler(std::move(_previous));
}

bool LogRecorder::contains(const QString &level, const QString &message) const
{
    return lines.contains({level, message});
}

bool LogRecorder::containsText(const QString &part) const
{
    for (const auto &line : lines) {
        if (line.second.contains(part))
            return true;
    }
    return false;
}
