#pragma once

#include "support/temporary_home.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <chrono>

// The client's time-out in tests: long enough for a loaded machine running
// the sanitizers, short enough for the cases that wait for it.
inline constexpr std::chrono::milliseconds testTimeout{2000};

class QNetworkReply;

// Headers Qt's network stack sets on every request, as opposed to the ones the client sets itself.
inline bool isTransportHeader(const QByteArray &name)
{
    static const QList<QByteArray> transport{
        "host", "content-type", "content-length", "connection", "accept-encoding", "accept-language", "user-agent"};
    return transport.contains(name.toLower());
}

// Runs the event loop until the reply finishes; false when it does not within the time.
bool waitForFinished(QNetworkReply *reply, int timeoutMs = 10000);

// Runs what the event loop has pending (posted events, coroutines woken for
// later, deferred deletions) until nothing new comes, at most a few rounds.
// Called after a fixture destroys its windows, so the routes' waiters finish.
void settleEventLoop();

// Reads a whole file; empty when it cannot be read.
QByteArray readFile(const QString &path);
