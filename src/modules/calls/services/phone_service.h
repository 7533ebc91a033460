#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

// The application-wide phone service. This build has no telephony module:
// starting the service only reports that the phone is unavailable.
class PhoneService : public QObject {
    Q_OBJECT
public:
    static PhoneService &instance();

    // Does nothing once the service has been started.
    QCoro::Task<> initialize();

    bool isStarted() const { return _started; }
    QString status() const { return _status; }

private:
    bool _started = false;
    QString _status;
};
