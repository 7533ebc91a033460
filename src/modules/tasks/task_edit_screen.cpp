/*
 * Fills the task form from an existing record and queues the changed values as an update. The
 * constructor starts the look-ups, copies the record's members into the values the base form
 * holds, and redraws. Saving validates those values, drops the blank ones, and hands the rest to
 * QueueSystem together with the record as it was loaded. The answer decides whether the screen
 * closes or stays open with an error.
 */
#include "modules/tasks/task_edit_screen.h"

#include "platform/text_editing_controller.h"
#include "shared/local/manager_queue.h"

#include <QPointer>

namespace {

// "due_date" as the form holds it: a written zone gives a UTC value, none a local one.
std::optional<DateTimeValue> dueDateOf(const Json::Object &task)
{
    const Json::Value *text = task.if_contains("due_date");
    if (!text || !text->is_string())
        return std::nullopt;
    std::optional<DateTimeValue> value = DateText::parse(Json::toQString(text->get_string()));
    // Another offset or zone is turned into UTC, so the form holds only local or UTC values:
    // 10:00+02:00 becomes 08:00 UTC.
    if (value && value->dateTime.timeSpec() != Qt::LocalTime && value->dateTime.timeSpec() != Qt::UTC)
        value->dateTime = value->dateTime.toUTC();
    return value;
}

bool blank(const Json::Value &value)
{
    // Only null and whitespace-only strings are blank. An empty array is not, so a body without
    // owners still carries "employees".
    return value.is_null() || (value.is_string() && Json::toQString(value.get_string()).trimmed().isEmpty());
}

} // namespace

// The base class is initialised before _task, so the title is read while the parameter still holds
// the record. After the move only _task may be read.
EditTaskScreen::EditTaskScreen(Json::Object task, QWidget *parent)
    : TaskFormFrame(_textOf(task, "title").value_or(QString()),
                    Differences{QStringLiteral("No items available"), QStringLiteral("DMSans"), true}, parent),
      _task(std::move(task))
{
    setObjectName(QStringLiteral("EditTaskScreen"));
    _startLoaders({Loader::status, Loader::priorities, Loader::parents, Loader::types, Loader::employees});
    _titleController->setText(_textOf(_task, "title").value_or(QString()));
    _descriptionController->setText(_textOf(_task, "description").value_or(QString()));
    if (const Json::Array *owners = Json::array(_task, "employees")) {
        for (const Json::Value &owner : *owners) {
            // An entry without an id names nobody.
            if (const std::optional<QString> id = owner.is_object() ? _textOf(owner.get_object(), "id") : std::nullopt)
                _selectedEmployees.append(*id);
        }
    }
    _dueDate = dueDateOf(_task);
    _selectedType = _textOf(_task, "task_type");
    _selectedParent = _textOf(_task, "parent_id");
    _selectedPriority = _textOf(_task, "priority");
    _selectedState = _textOf(_task, "state");
    _redraw();
}

QCoro::Task<> EditTaskScreen::_save()
{
    return updateTask();
}

Json::Object EditTaskScreen::_editBody() const
{
    Json::Object body;
    for (const auto &member : _requestBody()) {
        if (!blank(member.value()))
            body[member.key()] = member.value();
    }
    return body;
}

QCoro::Task<> EditTaskScreen::updateTask()
{
    if (!_validate())
        co_return;
    // The screen can be destroyed while the queue is awaited; no member may be touched after that
    // point until self has been checked.
    const QPointer<EditTaskScreen> self(this);
    // Loading hides the Save button, which keeps a second click from queueing the same edit twice.
    _setLoading(true);
    QueueRequest request;
    request.model = model;
    request.body = _editBody();
    request.isCreate = false;
    if (const std::optional<QString> id = _textOf(_task, "id"))
        request.recordId = Json::fromQString(*id);
    request.oldData = _task;
    const Status queued = co_await QueueSystem::add(std::move(request));
    if (!self)
        co_return;
    // This comes before the result is examined, so that a refused request leaves the form with its
    // Save button back.
    _setLoading(false);
    if (!queued) {
        _showRefused(queued.error());
        co_return;
    }
    _close();
}
