#pragma once

#include "modules/customers/customer_form_frame.h"
#include "shared/utilities/record_fill.h"

// The form in which a customer record is changed: filled from the record it
// is opened with, and saved as an edit through the outbox, which keeps only
// what differs from that record. A saved edit closes the form and the
// details screen beneath it; one the outbox refuses keeps the form open.
class CustomerEditScreen : public CustomerFormFrame {
    Q_OBJECT
public:
    explicit CustomerEditScreen(Json::Object customer, QWidget *parent = nullptr);

    const Json::Object &customer() const { return _customer; }

    // Fills the form from the record, each member on its own: one of another
    // kind than its field takes leaves the field empty and is not sent while
    // the field stays so.
    QCoro::Task<> initializeFields();
    QCoro::Task<> update();

protected:
    // Only while the record holds no password.
    bool _passwordRequired() const override;
    QCoro::Task<> _save() override;

private:
    void _fillFromRecord();
    // Waits for a country look-up of its own while no countries are listed.
    QCoro::Task<> _fillOtherAddresses();
    void _fillOtherContacts();
    // The body before the outbox keeps what differs from the record.
    Json::Object _editBody() const;
    void _closeWithDetails();

    Json::Object _customer;
    Json::Value _accountId = nullptr;
    UnreadMembers _unread;
};
