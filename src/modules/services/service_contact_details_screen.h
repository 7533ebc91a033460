#pragma once

#include "shared/utilities/json.h"

#include <QWidget>

// One service contact as the list held it: the company and what it is for,
// then the contact person, e-mail, phone and fax with the send-SMS and
// send-fax actions, and the address. The record is never read again; the
// back arrow puts a new list in place of the page.
class ServiceContactDetailsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ServiceContactDetailsScreen(Json::Object contact, QWidget *parent = nullptr);

    const Json::Object &contact() const { return _contact; }

private:
    const Json::Object _contact;
};
