#pragma once

#include "modules/customers/customer_body.h"

#include <QWidget>

#include <functional>
#include <optional>

class LabelledDropdown;
class QPushButton;
class TextEditingController;

// One editable other-contact row of the customer forms: a salutation of the
// six, name, e-mail and phone, and a delete button. The row keeps its own
// salutation; one outside the six shows no choice and stays until another is picked.
class ContactPersonWidget : public QWidget {
    Q_OBJECT
public:
    // The row's starting values; a loaded entry's further keys go back unchanged.
    struct Entry {
        QString name;
        QString email;
        QString phone;
        std::optional<QString> selectedSalutation;
        Json::Object further;
    };

    // onRemove is given the row whose delete button was pressed.
    ContactPersonWidget(std::function<void(ContactPersonWidget *)> onRemove, std::function<void()> onSalutationChanged,
                        Entry entry = {}, QWidget *parent = nullptr);

    QString name() const;
    QString email() const;
    QString phone() const;
    const std::optional<QString> &salutation() const { return _salutation; }
    // What the row gives to the body.
    CustomerBody::OtherContact contact() const;

    LabelledDropdown *salutationField() const { return _salutationField; }
    QPushButton *deleteButton() const { return _delete; }

private:
    std::optional<QString> _salutation;
    Json::Object _further;
    TextEditingController *_name;
    TextEditingController *_email;
    TextEditingController *_phone;
    LabelledDropdown *_salutationField;
    QPushButton *_delete;
};
