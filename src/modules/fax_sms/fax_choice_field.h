#pragma once

#include "widgets/formFields/labelled_dropdown.h"

// The state or owner drop-down of a conversation: its {"id", "name"} items in
// small type, cut with an ellipsis; the value shows only when an item has it,
// and every choice, also of the item already shown, is reported.
class FaxChoiceField : public LabelledDropdown {
    Q_OBJECT
public:
    // maxWidth: the widest it asks to be; 0 for no bound.
    FaxChoiceField(const QString &label, const Json::Array &items, const std::optional<QString> &selected,
                   ChangeHandler onChosen, int maxWidth = 0, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int _maxWidth;
};
