/*
 * Turns a lead into the target of a voice-note form, with its id as "leads_id" and its name as
 * header.
 */
#include "modules/leads/leads_notes_create_screen.h"

#include "modules/leads/lead_record.h"

namespace {

VoiceNoteFormPage::Target targetOf(const Json::Object &lead)
{
    VoiceNoteFormPage::Target target;
    target.objectName = QStringLiteral("LeadsNotesCreateScreen");
    target.model = QStringLiteral("LeadsNote");
    target.parentKey = "leads_id";
    const Json::Value *id = lead.if_contains("id");
    target.parentId = id ? *id : Json::Value();
    target.header = LeadRecord::textOrEmpty(lead, "name");
    return target;
}

} // namespace

// The base is built before _lead, so targetOf reads the lead before it is moved from.
LeadsNotesCreateScreen::LeadsNotesCreateScreen(Json::Object lead, QWidget *parent)
    : VoiceNoteFormPage(targetOf(lead), {}, parent), _lead(std::move(lead))
{
}
