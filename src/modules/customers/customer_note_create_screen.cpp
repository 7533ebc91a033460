/*
 * Opens the shared voice-note form for one customer by turning the customer's record into the
 * target that form works with.
 */
#include "modules/customers/customer_note_create_screen.h"

namespace {

VoiceNoteFormPage::Target targetOf(const Json::Object &customer)
{
    VoiceNoteFormPage::Target target;
    target.objectName = QStringLiteral("CustomerNotesCreateScreen");
    target.model = QStringLiteral("CustomerNote");
    target.parentKey = "customer_id";
    const Json::Value *id = customer.if_contains("id");
    target.parentId = id ? *id : Json::Value();
    const Json::Value *name = customer.if_contains("name");
    // A missing or null name falls back to "Customer".
    target.header = name && !name->is_null() ? Json::text(customer, "name") : QStringLiteral("Customer");
    return target;
}

} // namespace

// The base is initialised before the member, so targetOf reads the record before it is moved away.
CustomerNotesCreateScreen::CustomerNotesCreateScreen(Json::Object customer, AfterSave callback, QWidget *parent)
    : VoiceNoteFormPage(targetOf(customer), std::move(callback), parent), _customer(std::move(customer))
{
}
