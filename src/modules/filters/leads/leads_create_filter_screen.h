#pragma once

#include "modules/filters/filter_editor_frame.h"

// Composes a named lead filter: statuses to tick and a sorting that travels
// as two criteria.
class LeadsCreateFilterScreen : public FilterEditorFrame {
    Q_OBJECT
public:
    explicit LeadsCreateFilterScreen(QWidget *parent = nullptr);

    QCoro::Task<> fetchStatus();

protected:
    Json::Object criteria() const override;

private:
    MultiChoiceField *_statuses;
    SingleChoiceField *_direction;
    SingleChoiceField *_sortAttribute;
};
