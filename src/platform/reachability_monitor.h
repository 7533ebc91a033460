#pragma once

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <memory>

// Reports the kinds of network connection the computer has: "wifi",
// "ethernet", "mobile", "bluetooth" or "other", and "none" when it has no
// network at all.
class ReachabilityMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<QStringList> checkConnectivity() = 0;

    // Qt's network information where one of its backends loads; otherwise a
    // monitor that never reports "none", which leaves the decision to the probe.
    static std::unique_ptr<ReachabilityMonitor> create();

signals:
    void connectivityChanged(const QStringList &kinds);
};
