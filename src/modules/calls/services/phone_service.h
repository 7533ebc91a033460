#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

// The application-wide phone service. This build has no telephony module:
// starting the service only reports that the phone is unavailable, so it is
// never registered and never has a call.
class PhoneService : public QObject {
    Q_OBJECT
public:
    static PhoneService &instance();

    // Does nothing once the service has been started.
    QCoro::Task<> initialize();
    // Back to not started; announces the change.
    QCoro::Task<> stop();

    bool isStarted() const { return _started; }
    QString status() const { return _status; }

    // A ringing incoming call is the current call.
    bool isIncomingCall() const { return false; }
    // Enabled by its settings and registered with the SIP server.
    bool isReadyForIncomingCalls() const { return false; }
    bool hasCurrentCall() const { return false; }

signals:
    // Every change of the service's state.
    void changed();

private:
    bool _started = false;
    QString _status;
};
