#pragma once

#include "shared/utilities/json.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class OutlinedTextField;
class QPushButton;
class TextEditingController;

namespace Leads {

// One extra contact person of a lead: name, e-mail, title and phone, each
// required, over a red delete button. The create variant starts empty in
// the general fields; the edit variant starts with the texts it is opened
// with, in the lead edit form's fields.
class ContactPersonWidget : public QWidget {
    Q_OBJECT
public:
    // The edit variant's opening texts; none gives an empty field.
    struct Opening {
        std::optional<QString> name;
        std::optional<QString> email;
        std::optional<QString> title;
        std::optional<QString> phone;
    };

    // onDelete is given the row whose delete button was pressed.
    using DeleteHandler = std::function<void(ContactPersonWidget *row)>;

    // The create variant.
    explicit ContactPersonWidget(DeleteHandler onDelete, QWidget *parent = nullptr);
    // The edit variant.
    ContactPersonWidget(DeleteHandler onDelete, const Opening &opening, QWidget *parent = nullptr);

    // {"name", "email", "title", "phone"}: what the fields hold now.
    Json::Object value() const;
    // Marks every empty field; true when none is.
    bool validate();

    bool isEditVariant() const { return _edit; }
    QPushButton *deleteButton() const { return _delete; }

private:
    ContactPersonWidget(DeleteHandler onDelete, bool edit, const Opening &opening, QWidget *parent);

    bool _edit;
    TextEditingController *_nameController;
    TextEditingController *_emailController;
    TextEditingController *_titleController;
    TextEditingController *_phoneController;
    QList<OutlinedTextField *> _fields;
    QPushButton *_delete;
};

} // namespace Leads
