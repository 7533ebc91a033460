/*
 * Builds one editable contact row, reads it back and checks it. The base class creates the three
 * text controllers, lays a field over each and puts the remove button below; the two subclasses at
 * the end supply only the wording. The same controllers serve the fields and `contact()`, so what
 * is read back is the current text. The checks are attached to the fields at construction, and
 * `validate()` runs them.
 */
#include "modules/vendors/vendor_contact_rows.h"

#include "core/translations/app_translations.h"
#include "platform/text_editing_controller.h"
#include "shared/components/form_page.h"
#include "widgets/formFields/custom_text_form_field.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Refuses an empty text with one message and one that fails the pattern with the other.
FieldValidator checked(QString whenEmpty, QString whenInvalid, bool (*matches)(const QString &))
{
    // The messages are moved into the returned function, which therefore does not depend on the
    // row's wording staying alive. An empty message is still returned as a value, not as
    // `nullopt`, so the field counts as refused even when there is no text to show.
    return [whenEmpty = std::move(whenEmpty), whenInvalid = std::move(whenInvalid),
            matches](const QString &text) -> std::optional<QString> {
        if (text.isEmpty())
            return whenEmpty;
        // A null `matches` means that any text that is not empty will do, as for the name.
        if (matches && !matches(text))
            return whenInvalid;
        return std::nullopt;
    };
}

QString translated(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

} // namespace

bool VendorContactRow::isEmail(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$"));
    return pattern.match(text).hasMatch();
}

bool VendorContactRow::isPhone(const QString &text)
{
    // Only digits may follow the leading plus signs, 10 to 15 of them. "+14165550123" passes with
    // 11 digits; "416-555-0123" fails because of its dashes.
    static const QRegularExpression pattern(QStringLiteral("^[+]*[0-9]{10,15}$"));
    return pattern.match(text).hasMatch();
}

VendorContactRow::VendorContactRow(const Wording &wording, VendorBody::Contact contact,
                                   std::function<void(VendorContactRow *)> onRemove, QWidget *parent)
    : QWidget(parent), _name(new TextEditingController(contact.name, this)),
      _email(new TextEditingController(contact.email, this)), _phone(new TextEditingController(contact.phone, this))
{
    setObjectName(QStringLiteral("contactPerson"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The labels are references into `wording`, which is enough because the table is used only
    // inside this constructor. Its order is the order of the fields on screen.
    const struct {
        TextEditingController *controller;
        const QString &label;
        const char *name;
        FieldValidator validator;
    } fields[] = {{_name, wording.nameLabel, "name", checked(wording.nameEmpty, {}, nullptr)},
                  {_email, wording.emailLabel, "email", checked(wording.emailEmpty, wording.emailInvalid, &isEmail)},
                  {_phone, wording.phoneLabel, "phone", checked(wording.phoneEmpty, wording.phoneInvalid, &isPhone)}};
    for (const auto &field : fields) {
        auto *input = new GeneralField::CustomTextFormField(field.controller, field.label, field.validator, true);
        input->setObjectName(QString::fromLatin1(field.name));
        column->addWidget(input);
        _fields.append(input);
    }
    _delete = FormPage::deleteButton(wording.deleteText, this);
    // The row does not remove itself; it passes its own pointer to the callback, and whoever holds
    // the rows decides what happens to it.
    connect(_delete, &QPushButton::clicked, this, [this, remove = std::move(onRemove)] {
        if (remove)
            remove(this);
    });
    column->addWidget(_delete, 0, Qt::AlignLeading);
    column->addSpacing(8);
}

VendorBody::Contact VendorContactRow::contact() const
{
    return {_name->text(), _email->text(), _phone->text()};
}

bool VendorContactRow::validate()
{
    bool valid = true;
    // `field->validate()` stands first so that it runs for each field. With `valid` in front, the
    // first fault would stop the later fields from being checked and from showing their errors.
    for (OutlinedTextField *field : std::as_const(_fields))
        valid = field->validate() && valid;
    return valid;
}

namespace VendorCreate {
// The five messages are left empty, yet the same email and phone patterns apply: a wrong entry
// still blocks the form, only without a text.
ContactPersonWidget::ContactPersonWidget(VendorBody::Contact contact, std::function<void(VendorContactRow *)> onRemove,
                                         QWidget *parent)
    : VendorContactRow({translated("Models.VendorForm.name"),
                        translated("Models.VendorForm.email_address"),
                        translated("Models.VendorForm.phone_number"),
                        translated("Resources.Actions.delete"),
                        {},
                        {},
                        {},
                        {},
                        {}},
                       std::move(contact), std::move(onRemove), parent)
{
}
} // namespace VendorCreate

namespace VendorEdit {
// Gives a message for each of the five faults, in the order of the fields in `Wording`; a changed
// order there would mix up the texts here.
ContactPersonWidget::ContactPersonWidget(VendorBody::Contact contact, std::function<void(VendorContactRow *)> onRemove,
                                         QWidget *parent)
    : VendorContactRow({QStringLiteral("Name"), QStringLiteral("Email"), QStringLiteral("Phone"),
                        QStringLiteral("Remove Contact Information"), QStringLiteral("Please, Enter The Name"),
                        QStringLiteral("Please, Enter The Email"), QStringLiteral("Please, Enter a Valid Email"),
                        QStringLiteral("Please, Enter The Phone Number"),
                        QStringLiteral("Please, Enter a Valid Phone Number")},
                       std::move(contact), std::move(onRemove), parent)
{
}
} // namespace VendorEdit
