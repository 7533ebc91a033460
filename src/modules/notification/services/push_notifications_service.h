#pragma once

#include <QCoroTask>

// Push notifications from the server's push provider; the desktop has none.
class PushNotificationsService {
public:
    static QCoro::Task<> init();
};
