#pragma once

#include "modules/vendors/vendor_form_frame.h"
#include "shared/utilities/record_fill.h"

// The form in which a vendor record is changed: filled from the record it is
// opened with, and saved as an edit through the outbox, which keeps only
// what differs from that record.
class VendorEditScreen : public VendorFormFrame {
    Q_OBJECT
public:
    explicit VendorEditScreen(Json::Object record, QWidget *parent = nullptr);

    const Json::Object &record() const { return _record; }

    // The fields from the record, then its stored address blocks (once there
    // are countries, or a look-up of its own has answered) and contact rows;
    // each member on its own: one of another kind leaves its field empty and
    // is not sent while the field stays so.
    QCoro::Task<> initializeFields();
    QCoro::Task<> update();

protected:
    QCoro::Task<> _save() override;

private:
    Json::Object _record;
    UnreadMembers _unread;
};
