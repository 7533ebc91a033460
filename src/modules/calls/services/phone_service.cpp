#include "modules/calls/services/phone_service.h"

PhoneService &PhoneService::instance()
{
    static PhoneService service;
    return service;
}

QCoro::Task<> PhoneService::initialize()
{
    if (_started)
        co_return;
    _started = true;
    _status = QStringLiteral("Phone module unavailable");
    emit changed();
}

QCoro::Task<> PhoneService::stop()
{
    _started = false;
    emit changed();
    co_return;
}
