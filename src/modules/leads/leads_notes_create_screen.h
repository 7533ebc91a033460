#pragma once

#include "shared/components/voice_note_form_page.h"

// The page on which a note is added to one lead, with the employees to
// notify and, when a recording is at hand, a voice note; it is queued as a
// "LeadsNote" create.
class LeadsNotesCreateScreen : public VoiceNoteFormPage {
    Q_OBJECT
public:
    explicit LeadsNotesCreateScreen(Json::Object lead, QWidget *parent = nullptr);

    const Json::Object &lead() const { return _lead; }

private:
    const Json::Object _lead;
};
