#pragma once

#include "modules/services/service_contact_form.h"

// The new service contact: six empty fields; Save queues a create of
// "ServicesContacts" and the form stays open with its texts.
class ServiceContactCreateScreen : public ServiceContactForm {
    Q_OBJECT
public:
    explicit ServiceContactCreateScreen(QWidget *parent = nullptr);

    QCoro::Task<> createContactService();

protected:
    void _save() override;
};
