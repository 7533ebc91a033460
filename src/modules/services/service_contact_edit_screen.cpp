/*
 * Fills the shared contact form from a record and, on Save, queues the typed texts together with
 * that record. Validation and the saving state belong to the base class, whose _queue does the
 * waiting.
 */
#include "modules/services/service_contact_edit_screen.h"

#include "core/translations/app_translations.h"
#include "modules/services/service_record.h"

namespace {

ServiceContactForm::Texts startOf(const Json::Object &contact)
{
    const auto text = [&contact](std::string_view key) {
        return ServiceRecord::text(contact, key, QStringLiteral(" "));
    };
    return {text("company_name"), text("what_for"), text("contact_name"),
            text("email"),        text("phone"),    text("address")};
}

} // namespace

// The base is initialised before _contact, so startOf reads the parameter before it is moved from.
ServiceContactEditScreen::ServiceContactEditScreen(Json::Object contact, QWidget *parent)
    : ServiceContactForm(AppTranslations::tr(QStringLiteral("Resources.Actions.edit")), startOf(contact), parent),
      _contact(std::move(contact))
{
    setObjectName(QStringLiteral("ServiceContactEditScreen"));
}

void ServiceContactEditScreen::_save()
{
    editContactService();
}

QCoro::Task<> ServiceContactEditScreen::editContactService()
{
    if (isSaving() || !validate())
        co_return;
    // A record without an id sends a JSON null in its place.
    const Json::Value *id = _contact.if_contains("id");
    QueueRequest request{model, body(), false, id ? *id : Json::Value(nullptr), _contact};
    co_await _queue(std::move(request), QStringLiteral("Error updating Services Contacts: "));
}
