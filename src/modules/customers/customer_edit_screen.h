#pragma once

#include "modules/customers/customer_form_frame.h"

// The form in which a customer record is changed: filled from the record it
// is opened with, and saved as an edit through the outbox, which keeps only
// what differs from that record. A saved edit closes the form and the
// details screen beneath it; one the outbox refuses keeps the form open.
class CustomerEditScreen : public CustomerFormFrame {
    Q_OBJECT
public:
    explicit CustomerEditScreen(Json::Object customer, QWidget *parent = nullptr);

    const Json::Object &customer() const { return _customer; }

    // Fills the form from the record; the first member of another kind than
    // expected stops the filling, and what is not filled keeps its default.
    QCoro::Task<> initializeFields();
    QCoro::Task<> update();

protected:
    // Only while the record holds no password.
    bool _passwordRequired() const override;
    QCoro::Task<> _save() override;

private:
    // Each step of the filling gives why it stopped, or nothing.
    // The members in their order up to the lists.
    std::optional<QString> _fillFromRecord();
    // Waits for a country look-up of its own while no countries are listed.
    QCoro::Task<std::optional<QString>> _fillOtherAddresses();
    std::optional<QString> _fillOtherContacts();
    void _closeWithDetails();

    Json::Object _customer;
    Json::Value _accountId = nullptr;
};
