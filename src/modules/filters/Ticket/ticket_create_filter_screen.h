#pragma once

#include "modules/filters/filter_editor_frame.h"

class QLineEdit;

// Composes a named ticket filter: people, teams, statuses, types and
// priorities to tick, a sorting, a search attribute and a search text.
class TicketCreateFilterScreen : public FilterEditorFrame {
    Q_OBJECT
public:
    explicit TicketCreateFilterScreen(QWidget *parent = nullptr);

    QCoro::Task<> fetchTypesTicket();
    QCoro::Task<> fetchStatusTicket();
    QCoro::Task<> fetchPriorityTicket();
    QCoro::Task<> fetchEmployees();
    QCoro::Task<> fetchTeamNames();

protected:
    Json::Object criteria() const override;

private:
    QWidget *_buildSearchField();

    MultiChoiceField *_employees;
    MultiChoiceField *_teams;
    MultiChoiceField *_statuses;
    MultiChoiceField *_types;
    MultiChoiceField *_priorities;
    SingleChoiceField *_direction;
    SingleChoiceField *_sortAttribute;
    SingleChoiceField *_searchAttribute;
    QLineEdit *_search;
};
