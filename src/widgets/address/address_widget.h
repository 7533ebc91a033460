#pragma once

#include "widgets/address/address_editor.h"

// The editable address of the customer and vendor forms: unit, address,
// city, country, province and postal code.
class AddressWidget : public AddressEditor {
    Q_OBJECT
public:
    struct Controllers {
        TextEditingController *unit;
        TextEditingController *address;
        TextEditingController *city;
        TextEditingController *postalCode;
    };

    AddressWidget(Json::Array initialProvinces, Json::Array countries, Controllers controllers,
                  std::optional<QString> country, std::optional<QString> province, AddressCallbacks callbacks,
                  QWidget *parent = nullptr);
};
