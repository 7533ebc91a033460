// The demo's front desk, extension 1002: the stand-in SIP server answers
// calls to it with the call audio engine playing a 440 Hz tone, and calls
// to any other number with 404.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <map>
#include <memory>

class StandInSipServer;
class WebRtcCallMedia;
struct OsipMessage;
struct SipServerAnswer;

class DemoFrontDesk : public QObject {
    Q_OBJECT
public:
    static constexpr double tone = 440;
    static QString extension() { return QStringLiteral("1002"); }

    explicit DemoFrontDesk(StandInSipServer &server, QObject *parent = nullptr);
    ~DemoFrontDesk() override;

    // Calls answered and not ended yet.
    int activeCalls() const { return int(_calls.size()); }

private:
    struct Call;
    void _invited(const OsipMessage &invite, std::function<void(SipServerAnswer)> reply);
    void _ended(const QByteArray &callId);

    std::map<QByteArray, std::unique_ptr<Call>> _calls;
};
