#pragma once

#include "modules/customers/customer_service_form.h"

#include <QCoroTask>

#include <functional>

// Attaches a catalogue service to one customer: the record goes to the
// outbox as a create of "CustomerService" and the form closes; a
// synchronisation run is asked for and then the completion action runs.
class CustomerServiceCreateScreen : public CustomerServiceForm {
    Q_OBJECT
public:
    using Completion = std::function<QCoro::Task<>()>;

    // now: the clock that gives the first start date; none: the current time.
    CustomerServiceCreateScreen(QString customerId, Completion callback, QWidget *parent = nullptr, Clock now = {});

    // Queues the record with the uploading panel shown; stored, the form
    // closes, else it stays with its entries and a red bar.
    QCoro::Task<> createCustomerService();

    bool busy = false;
    // The uploading panel in place of the fields while busy.
    void _showBusy();
    QWidget *uploadingPanel() const { return _uploading; }

protected:
    void _submitValid() override;

private:
    CustomerServiceCreateScreen(QString customerId, Completion callback, QWidget *parent, QDateTime start);

    const Completion _callback;
    QWidget *_uploading = nullptr;
};
