/*
 * Builds one contact row around values that the row itself holds. The chosen salutation is a
 * member and the texts live in controllers handed to the input fields, so contact() puts the entry
 * together from whatever is there when it is called. Picking a salutation and pressing delete are
 * reported through the two callbacks.
 */
#include "modules/customers/contact_person_widget.h"

#include "core/translations/app_translations.h"
#include "platform/text_editing_controller.h"
#include "shared/components/form_page.h"
#include "widgets/address/address_dropdown.h"
#include "widgets/formFields/custom_text_form_field.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString translated(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

} // namespace

// Only the salutation and the further keys are moved out of entry; its three texts are still whole
// when the controllers copy their start from them. The controllers are children of the row and end
// with it.
ContactPersonWidget::ContactPersonWidget(std::function<void(ContactPersonWidget *)> onRemove,
                                         std::function<void()> onSalutationChanged, Entry entry, QWidget *parent)
    : QWidget(parent), _salutation(std::move(entry.selectedSalutation)), _further(std::move(entry.further)),
      _name(new TextEditingController(entry.name, this)), _email(new TextEditingController(entry.email, this)),
      _phone(new TextEditingController(entry.phone, this))
{
    setObjectName(QStringLiteral("contactPerson"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    _salutationField = new AddressDropdown(translated("Models.Customer.salutation"),
                                           [this, changed = std::move(onSalutationChanged)](const QString &value) {
                                               // Stored before the callback runs, so a listener
                                               // that asks salutation() gets the new choice.
                                               _salutation = value;
                                               // Calling an empty std::function throws, so this
                                               // test lets a row do without a listener.
                                               if (changed)
                                                   changed();
                                           });
    _salutationField->setObjectName(QStringLiteral("salutation"));
    _salutationField->setItems(CustomerBody::optionItems(CustomerBody::salutations), _salutation);
    column->addWidget(_salutationField);

    // The row's fields are never checked.
    const FieldValidator none = [](const QString &) { return std::optional<QString>(); };
    // The order of this table is the order of the fields on screen.
    const struct {
        TextEditingController *controller;
        const char *label;
        const char *name;
    } fields[] = {{_name, "Models.Customer.name", "name"},
                  {_email, "Models.Customer.email", "email"},
                  {_phone, "Models.Customer.phone", "phone"}};
    for (const auto &field : fields) {
        auto *input = new GeneralField::CustomTextFormField(field.controller, translated(field.label), none, true);
        input->setObjectName(QString::fromLatin1(field.name));
        column->addWidget(input);
    }

    _delete = FormPage::deleteButton(translated("Resources.Actions.delete"), this);
    // The row does not take itself out of the form: the callback gets its pointer and decides.
    connect(_delete, &QPushButton::clicked, this, [this, remove = std::move(onRemove)] {
        if (remove)
            remove(this);
    });
    column->addWidget(_delete, 0, Qt::AlignLeading);
    column->addSpacing(8);
}

QString ContactPersonWidget::name() const
{
    return _name->text();
}

QString ContactPersonWidget::email() const
{
    return _email->text();
}

QString ContactPersonWidget::phone() const
{
    return _phone->text();
}

CustomerBody::OtherContact ContactPersonWidget::contact() const
{
    // Filled by position: the three texts have the same type, so swapping them would still
    // compile.
    return {_salutation, name(), email(), phone(), _further};
}
