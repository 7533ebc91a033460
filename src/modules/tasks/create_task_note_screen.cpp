#include "modules/tasks/create_task_note_screen.h"

#include "core/translations/app_translations.h"
#include "modules/tasks/task_user_names.h"

using namespace std::chrono_literals;

namespace {

NoteFormPage::Look noteLook()
{
    NoteFormPage::Look look;
    look.title = AppTranslations::tr(QStringLiteral("Resources.Actions.add_note"));
    look.hint = AppTranslations::tr(QStringLiteral("Models.Task.note"));
    look.buttonLabel = AppTranslations::tr(QStringLiteral("Resources.Actions.create"));
    look.buttonName = QStringLiteral("create");
    return look;
}

} // namespace

CreateTaskNoteScreen::CreateTaskNoteScreen(Json::Object task, NoteAdded onNoteAdded, QWidget *parent)
    : NoteFormPage(QStringLiteral("CreateTaskNoteScreen"), noteLook(), std::move(onNoteAdded), parent),
      _task(std::move(task))
{
}

void CreateTaskNoteScreen::_onInvalid()
{
    qCWarning(lcTaskDetails).noquote() << QStringLiteral("Failed Add Note");
}

void CreateTaskNoteScreen::_onRefused(const QString &reason)
{
    Messenger::show(nullptr, failedBar(reason));
}

SnackBar CreateTaskNoteScreen::failedBar(const QString &reason)
{
    return SnackBar{QStringLiteral("Failed to create note: ") + reason, QColor::fromRgba(0xFFF44336), 4s, false, 8};
}

QCoro::Task<Status> CreateTaskNoteScreen::addNote()
{
    QueueRequest request;
    request.model = QStringLiteral("TaskNote");
    request.body = Json::Object{{"model", "TaskNote"},
                                {"task_id", _task.contains("id") ? _task.at("id") : Json::Value()},
                                {"description", Json::fromQString(description())}};
    request.isCreate = true;
    co_return co_await queue(std::move(request), lcTaskDetails());
}
