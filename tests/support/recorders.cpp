/*
 * Captures log and console output by installing a handler on construction and putting the previous
 * one back on destruction. A Qt message handler is a plain function that cannot capture an object,
 * so the console's one finds its recorder through a shared static pointer, which holds a single
 * recorder at a time.
 */
#include "support/recorders.h"

#include <QLoggingCategory>

LogRecorder::LogRecorder()
{
    _previous = LogSink::setHandler([this](const QString &message, const QString &level) {
        lines.append({level, message});
    });
}

LogRecorder::~LogRecorder()
{
    LogSink::setHandler(std::move(_previous));
}

bool LogRecorder::contains(const QString &level, const QString &message) const
{
    // Both level and message must match a line exactly; containsText() looks for a part of the
    // message.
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

namespace {
ConsoleRecorder *&activeConsole()
{
    static ConsoleRecorder *current = nullptr;
    return current;
}
} // namespace

ConsoleRecorder::ConsoleRecorder(Levels levels) : _levels(levels)
{
    if (_levels == Levels::All)
        QLoggingCategory::setFilterRules(QStringLiteral("orvane.*.debug=true\norvane.*.info=true"));
    // Set before the handler is installed, so that the first message already finds its recorder.
    activeConsole() = this;
    _previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &message) {
        if (ConsoleRecorder *console = activeConsole()) {
            const QMutexLocker lock(&console->_mutex);
            console->lines.append({QString::fromLatin1(context.category ? context.category : ""), message});
        }
    });
}

ConsoleRecorder::~ConsoleRecorder()
{
    // The handler goes before the pointer is cleared, so new messages reach the previous handler.
    qInstallMessageHandler(_previous);
    activeConsole() = nullptr;
    // Empty rules drop those the constructor set.
    if (_levels == Levels::All)
        QLoggingCategory::setFilterRules(QString());
}

QStringList ConsoleRecorder::of(const QString &category) const
{
    const QMutexLocker lock(&_mutex);
    QStringList messages;
    for (const auto &[lineCategory, message] : lines) {
        if (lineCategory == category)
            messages.append(message);
    }
    return messages;
}

bool ConsoleRecorder::containsText(const QString &part) const
{
    const QMutexLocker lock(&_mutex);
    for (const auto &line : lines) {
        if (line.second.contains(part))
            return true;
    }
    return false;
}
