/*
 * Builds the form row for one contact person and reads it back. Both public constructors delegate
 * to the private one, where the edit flag selects the field class and the opening texts fill the
 * controllers. value() reads those controllers, while validate() goes through the fields kept in
 * _fields. The row does not remove itself: the delete button only hands it to the handler.
 */
#include "modules/leads/contact_person_widget.h"

#include "core/translations/app_translations.h"
#include "platform/text_editing_controller.h"
#include "widgets/formFields/custom_text_form_field.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace Leads {

ContactPersonWidget::ContactPersonWidget(DeleteHandler onDelete, QWidget *parent)
    : ContactPersonWidget(std::move(onDelete), false, Opening{}, parent)
{
}

ContactPersonWidget::ContactPersonWidget(DeleteHandler onDelete, const Opening &opening, QWidget *parent)
    : ContactPersonWidget(std::move(onDelete), true, opening, parent)
{
}

// Each controller is a child of the row, and a missing opening text becomes an empty string, so
// the create variant needs no path of its own.
ContactPersonWidget::ContactPersonWidget(DeleteHandler onDelete, bool edit, const Opening &opening, QWidget *parent)
    : QWidget(parent), _edit(edit), _nameController(new TextEditingController(opening.name.value_or(QString()), this)),
      _emailController(new TextEditingController(opening.email.value_or(QString()), this)),
      _titleController(new TextEditingController(opening.title.value_or(QString()), this)),
      _phoneController(new TextEditingController(opening.phone.value_or(QString()), this))
{
    setObjectName(QStringLiteral("contactPerson"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The order of this table sets both the order on screen and the order in which validate()
    // visits the fields. Labels are translated once, while the row is built.
    const struct {
        TextEditingController *controller;
        const char *label;
        const char *name;
    } fields[] = {{_nameController, "Models.Leads.name", "contactName"},
                  {_emailController, "Models.Leads.email", "contactEmail"},
                  {_titleController, "Models.Leads.title", "contactTitle"},
                  {_phoneController, "Models.Leads.phone", "contactPhone"}};
    for (const auto &field : fields) {
        const QString label = AppTranslations::tr(QString::fromLatin1(field.label));
        // The two branches yield different pointer types, so one is cast to the shared base to
        // give the conditional a single type.
        OutlinedTextField *input =
            edit
                ? static_cast<OutlinedTextField *>(
                      new LeadEditField::CustomTextFormField(field.controller, label, GeneralField::markedWhenEmpty()))
                : new GeneralField::CustomTextFormField(field.controller, label, GeneralField::markedWhenEmpty(), true);
        input->setObjectName(QString::fromLatin1(field.name));
        column->addWidget(input);
        _fields.append(input);
    }

    _delete = new QPushButton(AppTranslations::tr(QStringLiteral("Resources.Action.delete")), this);
    _delete->setObjectName(QStringLiteral("deleteContact"));
    _delete->setCursor(Qt::PointingHandCursor);
    _delete->setStyleSheet(QStringLiteral("QPushButton { color: white; background: #F44336;"
                                          " border: 1px solid #F44336; border-radius: 8px; padding: 8px 16px; }"));
    // An empty handler makes the button do nothing. The row owns the button that is still emitting
    // clicked, so a handler that disposes of the row should use deleteLater() and not delete it
    // directly.
    connect(_delete, &QPushButton::clicked, this, [this, remove = std::move(onDelete)] {
        if (remove)
            remove(this);
    });
    column->addWidget(_delete);
    column->addSpacing(16);
}

// Texts are returned as they stand, without validation; an empty field still gives its key with an
// empty string.
Json::Object ContactPersonWidget::value() const
{
    return Json::Object{{"name", Json::fromQString(_nameController->text())},
                        {"email", Json::fromQString(_emailController->text())},
                        {"title", Json::fromQString(_titleController->text())},
                        {"phone", Json::fromQString(_phoneController->text())}};
}

bool ContactPersonWidget::validate()
{
    bool valid = true;
    // validate() is called before the && so that it runs for every field. With name and phone both
    // empty, the reverse order would stop at name and leave phone unmarked.
    for (OutlinedTextField *field : std::as_const(_fields))
        valid = field->validate() && valid;
    return valid;
}

} // namespace Leads
