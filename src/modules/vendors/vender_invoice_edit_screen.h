#pragma once

#include "modules/vendors/vendor_invoice_form_frame.h"

// An invoice as stored, changed: the form filled from the record, its stored
// files kept unless removed. A saved change shows "Updated successfully",
// awaits the callback and closes; an invalid one shows "Not updated"; a
// refused one keeps the form.
class VendorInvoiceEditScreen : public VendorInvoiceFormFrame {
    Q_OBJECT
public:
    VendorInvoiceEditScreen(QString invoiceId, Json::Object record, OnSaved onSaved = {}, QWidget *parent = nullptr);

protected:
    QCoro::Task<> _save() override;
    void _invalid() override;

private:
    QString _invoiceId;
    OnSaved _onSaved;
    // A stored "invoice_date" that does not read as a date: sent back as it
    // is unless a day is picked.
    std::optional<Json::Value> _unreadDate;
};
