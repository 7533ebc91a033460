/*
 * Turns Qt's network state into a list holding a single connection kind. create() picks the
 * implementation: one that follows QNetworkInformation when a backend loads, or one with a fixed
 * answer. In the first, both the query and the change signal go through _kinds(), so they cannot
 * disagree on the naming.
 */
#include "platform/reachability_monitor.h"

#include <QNetworkInformation>

namespace {

// Follows the reachability and the transport medium of Qt's network information.
class NetworkInformationMonitor : public ReachabilityMonitor {
public:
    explicit NetworkInformationMonitor(QNetworkInformation &information) : _information(information)
    {
        // Both signals lead here and the state is read afresh, not taken from their arguments.
        // Nothing is compared with the last report, so the same kinds may be announced twice in a
        // row.
        const auto announce = [this] { emit connectivityChanged(_kinds()); };
        connect(&_information, &QNetworkInformation::reachabilityChanged, this, announce);
        connect(&_information, &QNetworkInformation::transportMediumChanged, this, announce);
    }

    QCoro::Task<QStringList> checkConnectivity() override { co_return _kinds(); }

private:
    QStringList _kinds() const
    {
        // Checked first, so a lost connection gives "none" whatever the medium says. An unknown
        // reachability is not a disconnection and goes on to the medium.
        if (_information.reachability() == QNetworkInformation::Reachability::Disconnected)
            return {QStringLiteral("none")};
        switch (_information.transportMedium()) {
        case QNetworkInformation::TransportMedium::Ethernet: return {QStringLiteral("ethernet")};
        case QNetworkInformation::TransportMedium::WiFi: return {QStringLiteral("wifi")};
        case QNetworkInformation::TransportMedium::Cellular: return {QStringLiteral("mobile")};
        case QNetworkInformation::TransportMedium::Bluetooth: return {QStringLiteral("bluetooth")};
        case QNetworkInformation::TransportMedium::Unknown: break;
        }
        return {QStringLiteral("other")};
    }

    QNetworkInformation &_information;
};

// Without a backend nothing is known about the network: it is never "none",
// and it never changes.
class ProbeOnlyMonitor : public ReachabilityMonitor {
public:
    QCoro::Task<QStringList> checkConnectivity() override { co_return QStringList{QStringLiteral("other")}; }
};

} // namespace

std::unique_ptr<ReachabilityMonitor> ReachabilityMonitor::create()
{
    // The backend has to be loaded first, because instance() returns null without one.
    if (QNetworkInformation::loadDefaultBackend()) {
        if (QNetworkInformation *information = QNetworkInformation::instance())
            return std::make_unique<NetworkInformationMonitor>(*information);
    }
    return std::make_unique<ProbeOnlyMonitor>();
}
