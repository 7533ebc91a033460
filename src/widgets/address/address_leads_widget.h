#pragma once

#include "widgets/address/address_editor.h"

// The editable address of the lead forms: unit, branch, department, city,
// country, province and postal code.
class AddressLeadsWidget : public AddressEditor {
    Q_OBJECT
public:
    struct Controllers {
        TextEditingController *unit;
        TextEditingController *branch;
        TextEditingController *department;
        TextEditingController *city;
        TextEditingController *postalCode;
    };

    AddressLeadsWidget(Json::Array countries, Controllers controllers, std::optional<QString> country,
                       std::optional<QString> province, AddressCallbacks callbacks, QWidget *parent = nullptr);
};
