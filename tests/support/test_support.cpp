#include "support/test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTest>

namespace {
const char *const homeVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"};
}

TemporaryHome::TemporaryHome()
{
    for (const char *name : homeVariables)
        _saved.append({name, qgetenv(name)});
    const QByteArray root = _dir.path().toLocal8Bit();
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/.config");
    qputenv("XDG_DATA_HOME", root + "/.local/share");
    qputenv("XDG_CACHE_HOME", root + "/.cache");
    qputenv("XDG_RUNTIME_DIR", root + "/.run");
    QStandardPaths::setTestModeEnabled(true);
}

TemporaryHome::~TemporaryHome()
{
    for (const auto &[name, value] : _saved) {
        if (value.isNull())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
}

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
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
