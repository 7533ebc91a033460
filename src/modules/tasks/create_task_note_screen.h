#pragma once

#include "shared/components/note_form_page.h"
#include "shared/utilities/json.h"
#include "shared/utilities/messenger.h"

// The page on which one note on a task or project is written. Create hands
// it to the outbox as a create of "TaskNote", asks for a synchronisation
// run, runs onNoteAdded and closes; an outbox that refuses the note keeps
// the page open with its text and says so in a red bar.
class CreateTaskNoteScreen : public NoteFormPage {
    Q_OBJECT
public:
    // Awaited after the note was queued, before the page closes.
    using NoteAdded = AfterSave;

    CreateTaskNoteScreen(Json::Object task, NoteAdded onNoteAdded, QWidget *parent = nullptr);

    DefaultButton *createButton() const { return button(); }
    bool isLoading() const { return busy(); }
    const QString &description() const { return text(); }

    // Queues the note as typed; the outbox's outcome.
    QCoro::Task<Status> addNote();

    // "Failed to create note: " and the reason, red.
    static SnackBar failedBar(const QString &reason);

private:
    void _onInvalid() override;
    void _onRefused(const QString &reason) override;
    QCoro::Task<Status> _handOver() override { return addNote(); }

    const Json::Object _task;
};
