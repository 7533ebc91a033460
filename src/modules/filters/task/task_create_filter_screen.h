#pragma once

#include "modules/filters/filter_editor_frame.h"

// Composes a named task filter: assignees, creators, statuses and types to
// tick, and a sorting that travels as two criteria.
class TaskCreateFilterScreen : public FilterEditorFrame {
    Q_OBJECT
public:
    explicit TaskCreateFilterScreen(QWidget *parent = nullptr);

    QCoro::Task<> fetchEmployees();
    QCoro::Task<> fetchStatus();
    QCoro::Task<> fetchTypes();

protected:
    Json::Object criteria() const override;

private:
    MultiChoiceField *_employees;
    MultiChoiceField *_creators;
    MultiChoiceField *_statuses;
    MultiChoiceField *_types;
    SingleChoiceField *_direction;
    SingleChoiceField *_sortAttribute;
};
