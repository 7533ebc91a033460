/*
 * Fills the shared note page with its texts and turns the typed note into an "EmployeeNote" create
 * request. The page's _handOver step runs addNote, and an invalid note and a refused one both end
 * in the same red bar.
 */
#include "modules/employees/employee_note_create_screen.h"

#include "core/translations/app_translations.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/messenger.h"

#include <QLoggingCategory>

using namespace std::chrono_literals;

Q_LOGGING_CATEGORY(lcEmployeeNote, "orvane.employees.note")

namespace {

const QColor failedRed = QColor::fromRgba(0xFFF44336);

void showFailed()
{
    Messenger::show(nullptr, SnackBar{AppTranslations::tr(QStringLiteral("Resources.Selects.failed")), failedRed, 4s});
}

NoteFormPage::Look noteLook()
{
    NoteFormPage::Look look;
    look.title = AppTranslations::tr(QStringLiteral("Resources.Actions.addNote"));
    look.hint = AppTranslations::tr(QStringLiteral("Resources.Labels.note"));
    look.buttonLabel = AppTranslations::tr(QStringLiteral("Resources.Actions.addNote"));
    look.buttonName = QStringLiteral("addNote");
    look.buttonOptions.color = ColorManager::mainColorDark;
    return look;
}

} // namespace

CreateNoteCreateScreen::CreateNoteCreateScreen(Json::Object employee, AfterSave afterSave, QWidget *parent)
    : NoteFormPage(QStringLiteral("CreateNoteCreateScreen"), noteLook(), std::move(afterSave), parent),
      _employee(std::move(employee))
{
}

void CreateNoteCreateScreen::_onInvalid()
{
    showFailed();
}

// The reason is dropped: the user gets the same general text as for an invalid note.
void CreateNoteCreateScreen::_onRefused(const QString &)
{
    showFailed();
}

QCoro::Task<Status> CreateNoteCreateScreen::addNote()
{
    // Points into _employee, which is const and lives as long as the page.
    const Json::Value *id = _employee.if_contains("id");
    QueueRequest request;
    request.model = QStringLiteral("EmployeeNote");
    // The id goes out as text, so 7 becomes "7"; an employee without an "id" key gives an empty
    // string.
    request.body = Json::Object{{"model", "EmployeeNote"},
                                {"employee_id", id ? Json::Value(Json::mapText(*id)) : Json::Value("")},
                                {"notes", Json::fromQString(note())}};
    request.isCreate = true;
    co_return co_await queue(std::move(request), lcEmployeeNote());
}
