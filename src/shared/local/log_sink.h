#pragma once

#include <QString>

#include <functional>

// Lines meant for the log files, sent without waiting for the write. Core
// services that the log writer itself depends on (the box database) log
// through here, so the two can never wait on each other.
namespace LogSink {

using Handler = std::function<void(const QString &message, const QString &level)>;

void write(const QString &message, const QString &level = QStringLiteral("INFO"));

// Replaces the receiver and returns the previous one; tests install a recorder.
Handler setHandler(Handler handler);

} // namespace LogSink
