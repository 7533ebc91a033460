/*
 * Builds the task filter form and turns what is chosen in it into the criteria of the filter. The
 * constructor creates four multi-choice fields and two single-choice fields, then starts three
 * fetches that fill the multi-choice lists. The two sorting fields need no fetch and get their
 * choices at once. criteria() reads all six fields as they stand at the moment of the call.
 */
#include "modules/filters/task/task_create_filter_screen.h"

#include "Api/filter_api.h"
#include "Api/get_list_api.h"

namespace {

// The first string of each pair is the attribute name, the second the wording shown: "parent_id"
// appears as "Project".
const QList<ChoiceItem> sortAttributes = {{QStringLiteral("title"), QStringLiteral("Title")},
                                          {QStringLiteral("task_type"), QStringLiteral("Type")},
                                          {QStringLiteral("parent_id"), QStringLiteral("Project")},
                                          {QStringLiteral("created_at"), QStringLiteral("Created Date")},
                                          {QStringLiteral("updated_at"), QStringLiteral("Updated Date")}};

} // namespace

TaskCreateFilterScreen::TaskCreateFilterScreen(QWidget *parent)
    : FilterEditorFrame(Filter::modelClassName(QStringLiteral("Task")), Closing::OnSuccess, DialogLook::BlueAccent,
                        parent)
{
    setObjectName(QStringLiteral("TaskCreateFilterScreen"));
    _employees =
        _buildDropdown(picture(QStringLiteral("assets/icons/filter/employee.svg")), QStringLiteral("Employees"));
    _creators =
        _buildDropdown(picture(QStringLiteral("assets/icons/filter/form_and_to.svg")), QStringLiteral("Created By"));
    _statuses = _buildDropdown(picture(QStringLiteral("assets/icons/filter/status.svg")), QStringLiteral("Status"));
    _types = _buildDropdown(picture(QStringLiteral("assets/icons/filter/team.svg")), QStringLiteral("Type"));
    _direction = _buildDropdownFieldSingleValue(picture(QStringLiteral("assets/icons/filter/sorting_type.svg")),
                                                directions(), QStringLiteral("Sorting Type"));
    _sortAttribute = _buildDropdownFieldSingleValue(picture(QStringLiteral("assets/icons/filter/sorting_field.svg")),
                                                    sortAttributes, QStringLiteral("Sorting Field"));
    addSaveButton();

    // The fields must exist by now, because each fetch takes their pointers as they are when it is
    // called. The returned tasks are not awaited, so the constructor ends without waiting for the
    // lists.
    fetchEmployees();
    fetchStatus();
    fetchTypes();
}

QCoro::Task<> TaskCreateFilterScreen::fetchEmployees()
{
    // Both people fields choose from the one employee list.
    return fill({_employees, _creators}, GetListApi::getEmployees(nullptr));
}

QCoro::Task<> TaskCreateFilterScreen::fetchStatus()
{
    return fill({_statuses}, GetListApi::getStatusTask(nullptr));
}

QCoro::Task<> TaskCreateFilterScreen::fetchTypes()
{
    return fill({_types}, GetListApi::getTypesTask(nullptr));
}

Json::Object TaskCreateFilterScreen::criteria() const
{
    Json::Object filter;
    filter["period"] = nullptr;
    filter["search"] = nullptr;
    // The sorting travels in this array as "sort_type" and "sort_by", while "sorting" itself is
    // null. "employee_id" carries the first people field and "by" the creators, although both
    // offer the same employees.
    filter["filters"] = Json::Array{
        criterion("task_type", idList(_types->selectedIds())),
        criterion("state", idList(_statuses->selectedIds())),
        criterion("employee_id", idList(_employees->selectedIds())),
        criterion("sort_type", choiceOrEmpty(_direction->value())),
        criterion("sort_by", choiceOrEmpty(_sortAttribute->value())),
        criterion("by", idList(_creators->selectedIds())),
    };
    filter["sorting"] = nullptr;
    return filter;
}
