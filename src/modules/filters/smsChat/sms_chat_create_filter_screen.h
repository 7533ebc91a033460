#pragma once

#include "modules/filters/filter_editor_frame.h"

// Composes a named filter of the SMS conversations: the statuses to show, in
// the order they were ticked, and one sorting entry.
class SmsChatCreateFilterScreen : public FilterEditorFrame {
    Q_OBJECT
public:
    explicit SmsChatCreateFilterScreen(QWidget *parent = nullptr);

    // "0" New, "10" Active, "20" Finished, "30" Spam, with translated names.
    static QList<ChoiceItem> statusOptions();

protected:
    Json::Object criteria() const override;

private:
    MultiChoiceField *_statuses;
    SingleChoiceField *_direction;
    SingleChoiceField *_sortAttribute;
};
