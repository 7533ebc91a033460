#pragma once

#include "widgets/formFields/labelled_dropdown.h"

// The country and province drop-downs of the address blocks: labelled
// drop-downs whose rows are at most 200 wide.
class AddressDropdown : public LabelledDropdown {
    Q_OBJECT
public:
    AddressDropdown(const QString &label, ChangeHandler onChanged, QWidget *parent = nullptr);
    AddressDropdown(const QString &label, ChangeHandler onChanged, Options options, QWidget *parent = nullptr);
};
