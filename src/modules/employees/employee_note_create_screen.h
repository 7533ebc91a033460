#pragma once

#include "shared/components/note_form_page.h"
#include "shared/utilities/json.h"

// The page on which a note about one employee is written. The button hands
// it to the outbox as a create of "EmployeeNote"; once the outbox has stored
// it, it asks for a synchronisation run, runs the after-save action and
// closes. An outbox that cannot store the note keeps the page open with its
// text and a red bar.
class CreateNoteCreateScreen : public NoteFormPage {
    Q_OBJECT
public:
    CreateNoteCreateScreen(Json::Object employee, AfterSave afterSave, QWidget *parent = nullptr);

    DefaultButton *addButton() const { return button(); }
    bool isBusy() const { return busy(); }
    const QString &note() const { return text(); }

    // Hands the note as typed to the outbox; the outbox's outcome.
    QCoro::Task<Status> addNote();

private:
    void _onInvalid() override;
    void _onRefused(const QString &reason) override;
    QCoro::Task<Status> _handOver() override { return addNote(); }

    const Json::Object _employee;
};
