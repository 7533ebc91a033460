/*
 * Form for a saved ticket filter that turns the user's choices into the filter's JSON. The
 * constructor creates the dropdowns and the search field, then starts five loads that fill the
 * employee, team, status, type and priority lists. The sorting and searching dropdowns work from
 * fixed lists instead. criteria() reads the widgets at the moment it is called, so the form itself
 * is the only place the choices are kept.
 */
#include "modules/filters/Ticket/ticket_create_filter_screen.h"

#include "Api/filter_api.h"
#include "Api/get_list_api.h"
#include "platform/material_icon.h"
#include "shared/network/color_manager.h"

#include <QAction>
#include <QLineEdit>

namespace {

// The first string of each pair is the attribute name used in the JSON, the second is the label.
// The fallbacks in criteria(), "ticket_number" here and "subject" below, repeat entries of these
// lists, so change both together.
const QList<ChoiceItem> sortAttributes = {{QStringLiteral("ticket_number"), QStringLiteral("Ticket Number")},
                                          {QStringLiteral("created_at"), QStringLiteral("Created Date")},
                                          {QStringLiteral("updated_at"), QStringLiteral("Updated Date")}};
const QList<ChoiceItem> searchAttributes = {{QStringLiteral("subject"), QStringLiteral("Subject")},
                                            {QStringLiteral("list_status"), QStringLiteral("Status")}};

} // namespace

TicketCreateFilterScreen::TicketCreateFilterScreen(QWidget *parent)
    : FilterEditorFrame(Filter::modelClassName(QStringLiteral("Ticket")), Closing::OnSuccess, DialogLook::MainColour,
                        parent)
{
    setObjectName(QStringLiteral("TicketCreateFilterScreen"));
    _employees =
        _buildDropdown(picture(QStringLiteral("assets/icons/filter/employee.svg")), QStringLiteral("Employees"));
    _teams = _buildDropdown(picture(QStringLiteral("assets/icons/filter/team.svg")), QStringLiteral("Teams"));
    _statuses = _buildDropdown(picture(QStringLiteral("assets/icons/filter/status.svg")), QStringLiteral("Status"));
    _types = _buildDropdown(picture(QStringLiteral("assets/icons/filter/type.svg")), QStringLiteral("Type"));
    _priorities =
        _buildDropdown(picture(QStringLiteral("assets/icons/filter/priority.svg")), QStringLiteral("Priority"));
    _direction = _buildDropdownFieldSingleValue(picture(QStringLiteral("assets/icons/filter/sorting_type.svg")),
                                                directions(), QStringLiteral("Sorting Type"));
    _sortAttribute = _buildDropdownFieldSingleValue(picture(QStringLiteral("assets/icons/filter/sorting_field.svg")),
                                                    sortAttributes, QStringLiteral("Sorting Field"));
    _searchAttribute =
        _buildDropdownFieldSingleValue(MaterialIcon::pixmap(MaterialIcon::search, 30, ColorManager::mainColor),
                                       searchAttributes, QStringLiteral("Searching Field"));
    addEntry(_buildSearchField());
    addSaveButton();

    // The loads come last because each one passes on its dropdown pointer at once, which must be
    // set by then. None is awaited: the constructor can return while lists are still empty, and
    // the answers may arrive in any order.
    fetchTypesTicket();
    fetchStatusTicket();
    fetchPriorityTicket();
    fetchEmployees();
    fetchTeamNames();
}

// Creates the field without a parent and leaves its placing to addEntry(). It also sets _search,
// which criteria() reads without a null check, so this has to run in the constructor.
QWidget *TicketCreateFilterScreen::_buildSearchField()
{
    _search = new QLineEdit;
    _search->setObjectName(QStringLiteral("searchText"));
    _search->setPlaceholderText(QStringLiteral("Enter your search query"));
    // QLineEdit cuts longer input, pasted text included, at this length.
    _search->setMaxLength(255);
    _search->setToolTip(QStringLiteral("Search"));
    // The focused border is one pixel thicker and the padding one pixel smaller, so the text stays
    // put: 1 + 10 = 2 + 9 vertically and 1 + 8 = 2 + 7 horizontally.
    _search->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #79747E; border-radius: 12px; "
                                          "padding: 10px 8px; background: white; }"
                                          "QLineEdit:focus { border: 2px solid #6758EA; padding: 9px 7px; }"));
    // The leading icon is decoration with no handler; only the trailing one is connected. Alpha
    // 138 of 255 makes both about 54% black.
    _search->addAction(MaterialIcon::icon(MaterialIcon::search, 24, QColor(0, 0, 0, 138)), QLineEdit::LeadingPosition);
    QAction *clear = _search->addAction(MaterialIcon::icon(MaterialIcon::close, 24, QColor(0, 0, 0, 138)),
                                        QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("clearSearch"));
    connect(clear, &QAction::triggered, _search, &QLineEdit::clear);
    return _search;
}

// Not a coroutine itself: it starts the request and returns the task of fill(), which gets the one
// dropdown that the answer belongs to. The other four loads follow the same pattern.
QCoro::Task<> TicketCreateFilterScreen::fetchTypesTicket()
{
    return fill({_types}, GetListApi::getChoices(QStringLiteral("getTicketTypes"), true,
                                                 QStringLiteral("Failed to load ticket types: ")));
}

QCoro::Task<> TicketCreateFilterScreen::fetchStatusTicket()
{
    return fill({_statuses}, GetListApi::getChoices(QStringLiteral("getTicketStatus"), true,
                                                    QStringLiteral("Failed to load ticket statuses: ")));
}

QCoro::Task<> TicketCreateFilterScreen::fetchPriorityTicket()
{
    return fill({_priorities}, GetListApi::getChoices(QStringLiteral("getTicketPriority"), false,
                                                      QStringLiteral("Failed to load ticket priorities: ")));
}

QCoro::Task<> TicketCreateFilterScreen::fetchEmployees()
{
    return fill({_employees}, GetListApi::getEmployees(nullptr));
}

QCoro::Task<> TicketCreateFilterScreen::fetchTeamNames()
{
    return fill({_teams}, GetListApi::getTeams(nullptr));
}

// With "printer" typed and no single-value choice made, search is type "like", value "printer",
// attribute "subject", and sorting is "ticket_number" with "asc".
Json::Object TicketCreateFilterScreen::criteria() const
{
    Json::Object search;
    search["type"] = "like";
    search["value"] = Json::fromQString(_search->text());
    search["attribute"] = Json::fromQString(_searchAttribute->value().value_or(QStringLiteral("subject")));
    Json::Object sorting;
    sorting["attribute"] = Json::fromQString(_sortAttribute->value().value_or(QStringLiteral("ticket_number")));
    sorting["direction"] = Json::fromQString(_direction->value().value_or(QStringLiteral("asc")));

    Json::Object filter;
    // The key is written with an explicit null, as this form has no field for a period.
    filter["period"] = nullptr;
    filter["search"] = Json::Array{search};
    // All five criteria are written each time, so a dropdown without a selection still contributes
    // an entry, built from its empty id list.
    filter["filters"] = Json::Array{
        criterion("list_ticket_types", idList(_types->selectedIds())),
        criterion("priority", idList(_priorities->selectedIds())),
        criterion("list_status", idList(_statuses->selectedIds())),
        criterion("employee_id", idList(_employees->selectedIds())),
        criterion("team_id", idList(_teams->selectedIds())),
    };
    filter["sorting"] = Json::Array{sorting};
    return filter;
}
