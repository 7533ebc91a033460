#pragma once

#include "modules/vendors/vendor_form_frame.h"

// The form of a new vendor: empty, with the country list asked for as it
// opens; Save hands a create of "VendorForm" to the outbox and closes.
class VendorCreateScreen : public VendorFormFrame {
    Q_OBJECT
public:
    explicit VendorCreateScreen(QWidget *parent = nullptr);

    QCoro::Task<> create();

protected:
    QCoro::Task<> _save() override;
};
