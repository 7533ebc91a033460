#pragma once

#include "modules/vendors/vendor_invoice_form_frame.h"

// A new invoice of the vendor: every field "0", today's date, no files.
// A saved invoice is followed by a synchronisation and the callback, awaited
// in turn, and the form closes; a refused one keeps the form as it is.
class VendorInvoiceCreateScreen : public VendorInvoiceFormFrame {
    Q_OBJECT
public:
    VendorInvoiceCreateScreen(QString vendorId, OnSaved onSaved, QWidget *parent = nullptr);

protected:
    QCoro::Task<> _save() override;

private:
    QString _vendorId;
    OnSaved _onSaved;
};
