#pragma once

#include "platform/plain_screen.h"
#include "shared/utilities/json.h"

#include <QCoroTask>

#include <functional>

// The form that attaches a catalogue service to one customer; its callback
// runs once the new service is queued.
class CustomerServiceCreateScreen : public PlainScreen {
    Q_OBJECT
public:
    CustomerServiceCreateScreen(QString customerId, std::function<QCoro::Task<>()> callback, QWidget *parent = nullptr);

    const QString &customerId() const { return _customerId; }

private:
    const QString _customerId;
    const std::function<QCoro::Task<>()> _callback;
};

// The form that edits one service of a customer.
class CustomerServiceEditScreen : public PlainScreen {
    Q_OBJECT
public:
    CustomerServiceEditScreen(QString customerId, Json::Object service, QWidget *parent = nullptr);

    const QString &customerId() const { return _customerId; }
    const Json::Object &service() const { return _service; }

private:
    const QString _customerId;
    const Json::Object _service;
};
