#pragma once

#include "modules/customers/customer_service_form.h"

#include <QCoroTask>

// Changes one service of a customer: filled from the row, saved straight to
// the server's "editNote"; a saved change closes the form, a refused or
// unanswered one keeps it with its values.
class CustomerServiceEditScreen : public CustomerServiceForm {
    Q_OBJECT
public:
    // now: the clock that gives the own dates when the row's texts are no
    // "yyyy-MM-dd" dates; none: the current time.
    CustomerServiceEditScreen(QString customerId, Json::Object service, QWidget *parent = nullptr, Clock now = {});

    const Json::Object &service() const { return _service; }

    // Posts the change and reports the answer in a bar.
    QCoro::Task<> updateCustomerService();
    // "model" first, then every key of the form.
    Json::Object requestBody() const;

    // The own start and end dates: the row's texts read as "yyyy-MM-dd"
    // days, else now and 24 h after the start.
    static QDateTime ownStart(const Json::Object &service, const QDateTime &now);
    static QDateTime ownEnd(const Json::Object &service, const QDateTime &start);

protected:
    void _submitValid() override;

private:
    CustomerServiceEditScreen(QString customerId, Json::Object service, QWidget *parent, QDateTime start);
    void _fillFromRow();

    const Json::Object _service;
};
