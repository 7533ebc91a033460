/*
 * Event-loop waits and file reading shared by the tests.
 */
#include "support/test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkReply>
#include <QTest>

bool waitForFinished(QNetworkReply *reply, int timeoutMs)
{
    return QTest::qWaitFor([reply] { return reply->isFinished(); }, timeoutMs);
}

void settleEventLoop()
{
    constexpr int rounds = 5;
    for (int round = 0; round < rounds; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Deferred deletions are asked for by type, because the plain calls above can leave them
        // pending when made outside a running event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
