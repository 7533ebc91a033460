#pragma once

#include "shared/local/log_sink.h"
#include "shared/utilities/messenger.h"

#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Keeps every bar it is asked to show.
class RecordingMessenger : public Messenger {
    Q_OBJECT
public:
    using Messenger::Messenger;
    void showSnackBar(const SnackBar &bar) override { bars.append(bar); }

    QList<SnackBar> bars;
};

// Receives the log-file lines while it lives, in place of the log writer.
class LogRecorder {
public:
    LogRecorder();
    ~LogRecorder();
    LogRecorder(const LogRecorder &) = delete;
    LogRecorder &operator=(const LogRecorder &) = delete;

    // (level, message) in the order written.
    QList<QPair<QString, QString>> lines;
    bool contains(const QString &level, const QString &message) const;
    bool containsText(const QString &part) const;

private:
    LogSink::Handler _previous;
};

// Receives every debug-console message while it lives, in place of the console.
// Messages of other threads are taken too; read lines only once they are quiet.
class ConsoleRecorder {
public:
    // Every area's debug and info lines, the traces that are off by default
    // included, so that a check of the console covers them; or the levels as
    // the application starts with them.
    enum class Levels { All, AsConfigured };

    explicit ConsoleRecorder(Levels levels = Levels::All);
    ~ConsoleRecorder();
    ConsoleRecorder(const ConsoleRecorder &) = delete;
    ConsoleRecorder &operator=(const ConsoleRecorder &) = delete;

    // (category, message) in the order written.
    QList<QPair<QString, QString>> lines;
    // The messages of one category.
    QStringList of(const QString &category) const;
    bool containsText(const QString &part) const;

private:
    QtMessageHandler _previous;
    Levels _levels;
    mutable QMutex _mutex;
};
