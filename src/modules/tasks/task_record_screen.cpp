/*
 * Holds the parts common to the task screens: the app bar, the notes loader, the employees' names
 * and the note form. A derived screen builds its page first, setting _notesSlot and, if there is a
 * creator, _byValue, and then calls _startLoads(). Notes and names arrive independently, and each
 * arrival redraws what depends on it from the current state, so their order does not matter.
 */
#include "modules/tasks/task_record_screen.h"

#include "modules/tasks/create_task_note_screen.h"
#include "modules/tasks/task_display.h"
#include "modules/tasks/task_edit_screen.h"
#include "modules/tasks/task_note_card.h"
#include "modules/tasks/task_screen_parts.h"
#include "modules/tasks/task_user_names.h"
#include "modules/tasks/task_view_screen.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/components/dialogs.h"
#include "shared/components/navigation.h"
#include "shared/utilities/generic_data_fetcher.h"

namespace {

// The note form's callback: the notes read again, once the screen still has them.
QCoro::Task<> refreshNotes(QPointer<GenericDataFetcher> loader)
{
    // The pointer is a by-value parameter and so lives in the coroutine's own frame; it reads null
    // once the loader is destroyed.
    if (loader)
        co_await loader->refreshData(true);
}

} // namespace

// The loader is only created here; _startLoads() starts it. A callback before the slot exists does
// nothing, as _showNotes() returns early.
TaskRecordScreen::TaskRecordScreen(Json::Object task, bool notesTab, QWidget *parent)
    : QWidget(parent), _item(std::move(task)), _notesTab(notesTab)
{
    GenericDataFetcher::Scope scope;
    scope.fieldId = QStringLiteral("Task_id");
    scope.valueFieldId = TaskDisplay::text(_item, "id");
    _notes = new GenericDataFetcher(
        this, QStringLiteral("TaskNote"), [this] { _showNotes(); }, scope);
}

TaskRecordScreen::~TaskRecordScreen()
{
    // Disposed here, while the members its callback reaches through this still exist.
    _notes->dispose();
}

QVBoxLayout *TaskRecordScreen::_pageUnderAppBar()
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // The edit action captures a copy, so it does not depend on the screen's member.
    const Json::Object item = _item;
    page->addWidget(new DetailsAppBar([item] { return new EditTaskScreen(item); }, [] { return new TaskViewScreen; },
                                      TaskDisplay::text(_item, "title"), std::nullopt, this));
    return page;
}

// The first two calls draw the state before loading. The task from fetchUsers() is not awaited: a
// QCoro task starts at once and runs on after its handle is dropped.
void TaskRecordScreen::_startLoads()
{
    _showNames();
    _showNotes();
    _notes->initialize();
    fetchUsers();
}

QList<TaskNoteCard *> TaskRecordScreen::noteCards() const
{
    return _notesContent ? _notesContent->findChildren<TaskNoteCard *>() : QList<TaskNoteCard *>();
}

QCoro::Task<> TaskRecordScreen::fetchUsers()
{
    // The screen may be deleted during the wait, so this guard is checked before any member is
    // touched.
    const QPointer<TaskRecordScreen> self(this);
    std::optional<Json::Array> users = co_await TaskUserNames::fetchUsers();
    if (!self || !users)
        co_return;
    _users = std::move(*users);
    _showNames();
    // Note cards hold the writer's name as finished text, so they are rebuilt to pick up the new
    // names.
    _showNotes();
}

QString TaskRecordScreen::getUserNameById(const Json::Value &id) const
{
    return TaskUserNames::getUserNameById(_users, id);
}

void TaskRecordScreen::_showNames()
{
    // The label exists only if "by" is present and not null, so this test also guards the at()
    // lookup.
    if (_byValue)
        _byValue->setText(getUserNameById(_item.at("by")));
}

void TaskRecordScreen::_showNotes()
{
    if (!_notesSlot)
        return;
    // Deleting the widget also takes it out of the layout, and the QPointer then reads null.
    // Deleting null on the first call is harmless.
    delete _notesContent;
    if (_notesTab && _notes->error()) {
        _notesContent = rateLimitDialog(this);
        _notesSlot->addWidget(_notesContent);
        return;
    }
    auto *list = new QWidget;
    auto *cards = new QVBoxLayout(list);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(12);
    const Json::Array none;
    for (const Json::Value &row : _notes->error() ? none : _notes->rows()) {
        const Json::Object *note = row.if_object();
        if (!note)
            continue;
        const Json::Value *byUser = note->if_contains("by_user");
        // A missing or null "by_user" is looked up as id 0, so the card shows "N/A" unless an
        // employee has that id.
        const Json::Value writer = byUser && !byUser->is_null() ? *byUser : Json::Value(0);
        cards->addWidget(new TaskNoteCard(*note, getUserNameById(writer), list));
    }
    if (_notesTab) {
        cards->addStretch();
        _notesContent = TaskScreenParts::scrolling(list, "notes");
    } else {
        _notesContent = list;
    }
    _notesSlot->addWidget(_notesContent);
}

void TaskRecordScreen::_openNoteForm()
{
    // The form may still be open when the loader is gone; its callback then does nothing.
    const QPointer<GenericDataFetcher> loader(_notes);
    auto *form = new CreateTaskNoteScreen(_item, [loader] { return refreshNotes(loader); });
    navigateTo(this, form);
    slideInFromBottom(form);
}
