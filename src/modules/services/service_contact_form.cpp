/*
 * Builds the input fields shared by the contact forms and runs the queueing of a request. Each
 * text lives in a controller owned by the form; validate() works on the fields, while body() reads
 * the controllers. A subclass implements _save(), which is expected to check isSaving() and
 * validate(), build a request from body() and await _queue(). _queue() swaps the Save button for
 * the spinner and back.
 */
#include "modules/services/service_contact_form.h"

#include "core/translations/app_translations.h"
#include "modules/services/service_record.h"
#include "platform/progress_circle.h"
#include "platform/text_editing_controller.h"
#include "shared/components/default_button.h"
#include "shared/components/form_check.h"
#include "shared/components/form_page.h"
#include "shared/utilities/messenger.h"
#include "widgets/formFields/custom_text_form_field.h"

#include <QPointer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcServiceContactForm, "orvane.services.contactForm")

using namespace std::chrono_literals;

namespace {

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

} // namespace

ServiceContactForm::ServiceContactForm(const QString &title, const Texts &start, QWidget *parent)
    : QWidget(parent), _companyName(new TextEditingController(start.companyName, this)),
      _whatFor(new TextEditingController(start.whatFor, this)),
      _contactName(new TextEditingController(start.contactName, this)),
      _email(new TextEditingController(start.email, this)), _phone(new TextEditingController(start.phone, this)),
      _address(new TextEditingController(start.address, this))
{
    QVBoxLayout *column = FormPage::build(this, title);
    QWidget *content = column->parentWidget();
    // Creates a required field, places it in the column and appends it to _fields. The accessors
    // in the header read _fields by position, so the calls below must keep their order: company 0,
    // what-for 1, up to address 5.
    const auto field = [&](TextEditingController *text, const char *labelKey, const char *name) {
        auto *shown = new GeneralField::CustomTextFormField(text, translated(labelKey), GeneralField::markedWhenEmpty(),
                                                            true, content);
        shown->setObjectName(QLatin1String(name));
        column->addWidget(shown);
        _fields.append(shown);
    };
    field(_companyName, "Models.ServiceContact.company_name", "companyName");
    // Ten lines, Enter starts a new one, no length limit.
    auto *whatFor =
        new OutlinedTextField(_whatFor, translated("Models.ServiceContact.what_for"), GeneralField::markedWhenEmpty(),
                              true, GeneralField::look(), true, 10, 0, content);
    whatFor->setObjectName(QStringLiteral("whatFor"));
    column->addWidget(whatFor);
    _fields.append(whatFor);
    field(_contactName, "Models.ServiceContact.contact_name", "contactName");
    field(_email, "Models.ServiceContact.email_address", "email");
    field(_phone, "Models.ServiceContact.phone_number", "phone");
    field(_address, "Models.Customer.address", "address");

    // _save() is pure virtual here, so it is called through a lambda that runs on use of the
    // button, after the subclass has been constructed.
    const FormPage::SaveRow save = FormPage::saveRow([this] { _save(); }, translated("Resources.Actions.save"));
    _saveButton = save.button;
    _savingIndicator = save.spinner;
    column->addWidget(save.place);
    column->addStretch(1);
    _saveButton->setVisible(true);
    _savingIndicator->setVisible(false);
}

bool ServiceContactForm::validate()
{
    bool valid = true;
    // The field's own validate() stands first so that it runs even when valid is already false.
    // With company and phone both empty, both get marked, not just company.
    for (OutlinedTextField *field : std::as_const(_fields))
        valid = field->validate() && valid;
    if (!valid)
        FormCheck::revealFirstMarked(this);
    return valid;
}

Json::Object ServiceContactForm::body() const
{
    return Json::Object{{"what_for", Json::fromQString(_whatFor->text())},
                        {"company_name", Json::fromQString(_companyName->text())},
                        {"contact_name", Json::fromQString(_contactName->text())},
                        {"phone", Json::fromQString(_phone->text())},
                        {"email", Json::fromQString(_email->text())},
                        {"address", Json::fromQString(_address->text())}};
}

QCoro::Task<> ServiceContactForm::_queue(QueueRequest request, QString failurePrefix)
{
    // Becomes null if the form is destroyed while the request is being stored.
    const QPointer<ServiceContactForm> self(this);
    // Set before the first suspension, so a second Save during the wait is stopped by the
    // isSaving() check in the caller.
    _saving = true;
    _saveButton->setVisible(false);
    _savingIndicator->setVisible(true);
    const Status stored = co_await QueueSystem::add(std::move(request));
    if (!stored) {
        // Uses no member of the form, so the failure is logged and shown even when the form has
        // been closed meanwhile.
        const QString line = failurePrefix + stored.error();
        qCWarning(lcServiceContactForm).noquote() << line;
        // The texts stay for another try.
        Messenger::show(nullptr, SnackBar{line, ServiceRecord::red, 4s});
    }
    // Members may be touched only after this check. Success and failure both bring the Save button
    // back.
    if (!self)
        co_return;
    _saving = false;
    _saveButton->setVisible(true);
    _savingIndicator->setVisible(false);
}
