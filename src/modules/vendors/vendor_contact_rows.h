#pragma once

#include "modules/vendors/vendor_body.h"

#include <QWidget>

#include <functional>

class OutlinedTextField;
class QPushButton;
class TextEditingController;

// What the contact rows of the two vendor forms share: name, e-mail and
// phone fields, all required, the e-mail and phone checked against their
// patterns, over a red button that removes the row. Each form has its own
// row class with its own labels, messages and button text.
class VendorContactRow : public QWidget {
    Q_OBJECT
public:
    // The e-mail and phone patterns of a contact row.
    static bool isEmail(const QString &text);
    static bool isPhone(const QString &text);

    VendorBody::Contact contact() const;
    // Shows each field's error; true when all three hold.
    bool validate();
    QPushButton *deleteButton() const { return _delete; }

protected:
    // Labels and button text are shown as given; an empty message marks the field without a text.
    struct Wording {
        QString nameLabel;
        QString emailLabel;
        QString phoneLabel;
        QString deleteText;
        QString nameEmpty;
        QString emailEmpty;
        QString emailInvalid;
        QString phoneEmpty;
        QString phoneInvalid;
    };

    // onRemove is given the row whose button was pressed.
    VendorContactRow(const Wording &wording, VendorBody::Contact contact,
                     std::function<void(VendorContactRow *)> onRemove, QWidget *parent);

private:
    TextEditingController *_name;
    TextEditingController *_email;
    TextEditingController *_phone;
    QList<OutlinedTextField *> _fields;
    QPushButton *_delete;
};

// The row of the new-vendor form: translated labels and button, no messages.
namespace VendorCreate {
class ContactPersonWidget : public VendorContactRow {
    Q_OBJECT
public:
    ContactPersonWidget(VendorBody::Contact contact, std::function<void(VendorContactRow *)> onRemove,
                        QWidget *parent = nullptr);
};
} // namespace VendorCreate

// The row of the vendor edit form: fixed labels, a message for each fault
// and "Remove Contact Information".
namespace VendorEdit {
class ContactPersonWidget : public VendorContactRow {
    Q_OBJECT
public:
    ContactPersonWidget(VendorBody::Contact contact, std::function<void(VendorContactRow *)> onRemove,
                        QWidget *parent = nullptr);
};
} // namespace VendorEdit
