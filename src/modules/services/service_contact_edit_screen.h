#pragma once

#include "modules/services/service_contact_form.h"

// The edit form of one service contact: each field starts from the record,
// a key that is absent or null as a single blank; Save queues an edit of
// "ServicesContacts" with the record's "id" and the record as loaded, and
// the form stays open.
class ServiceContactEditScreen : public ServiceContactForm {
    Q_OBJECT
public:
    explicit ServiceContactEditScreen(Json::Object contact, QWidget *parent = nullptr);

    QCoro::Task<> editContactService();
    const Json::Object &contact() const { return _contact; }

protected:
    void _save() override;

private:
    const Json::Object _contact;
};
