/*
 * Sets up the page for a lead filter and turns what is chosen on it into the criteria object. The
 * constructor adds the fields, ends them with Save and starts the status look-up, whose items
 * reach the status field later through fill(). At each save the frame calls criteria(), which puts
 * the sorting into "filters" as two criteria and leaves "sorting" null.
 */
#include "modules/filters/leads/leads_create_filter_screen.h"

#include "Api/filter_api.h"
#include "Api/get_list_api.h"

namespace {

const QList<ChoiceItem> sortAttributes = {{QStringLiteral("name"), QStringLiteral("Name")},
                                          {QStringLiteral("created_at"), QStringLiteral("Created Date")},
                                          {QStringLiteral("updated_at"), QStringLiteral("Updated Date")}};

} // namespace

LeadsCreateFilterScreen::LeadsCreateFilterScreen(QWidget *parent)
    : FilterEditorFrame(Filter::modelClassName(QStringLiteral("Leads")), Closing::OnSuccess, DialogLook::BlueAccent,
                        parent)
{
    setObjectName(QStringLiteral("LeadsCreateFilterScreen"));
    _statuses = _buildDropdown(picture(QStringLiteral("assets/icons/filter/status.svg")), QStringLiteral("Status"));
    _direction = _buildDropdownFieldSingleValue(picture(QStringLiteral("assets/icons/filter/sorting_type.svg")),
                                                directions(), QStringLiteral("Sorting Type"));
    _sortAttribute =
        _buildDropdownFieldSingleValue(picture(QStringLiteral("assets/icons/filter/sorting_field.svg"), 20),
                                       sortAttributes, QStringLiteral("Sorting Field"));
    addSaveButton();

    // Must come after _statuses is set, because fetchStatus() copies that pointer as soon as it is
    // called.
    fetchStatus();
}

QCoro::Task<> LeadsCreateFilterScreen::fetchStatus()
{
    // A failed load says nothing: the status list stays empty.
    return fill({_statuses}, GetListApi::getChoices(QStringLiteral("getLeadsStatus"), false, QString()));
}

Json::Object LeadsCreateFilterScreen::criteria() const
{
    Json::Object filter;
    filter["period"] = nullptr;
    filter["search"] = nullptr;
    // All three criteria are sent even when nothing is chosen: with only "Ascending" picked,
    // "sort_type" holds "asc" while "status" and "sort_by" hold empty lists.
    filter["filters"] = Json::Array{
        criterion("status", idList(_statuses->selectedIds())),
        criterion("sort_type", choiceOrEmpty(_direction->value())),
        criterion("sort_by", choiceOrEmpty(_sortAttribute->value())),
    };
    filter["sorting"] = nullptr;
    return filter;
}
