#pragma once

#include "shared/components/voice_note_form_page.h"

// The page on which a note is added to one customer, with the employees to
// notify; it is queued as a "CustomerNote" create and the opener's action
// runs before the page closes.
class CustomerNotesCreateScreen : public VoiceNoteFormPage {
    Q_OBJECT
public:
    CustomerNotesCreateScreen(Json::Object customer, AfterSave callback, QWidget *parent = nullptr);

    const Json::Object &customer() const { return _customer; }

private:
    const Json::Object _customer;
};
