#pragma once

#include "platform/plain_screen.h"
#include "shared/utilities/json.h"

// The details of one customer: not built yet, it shows its name and keeps
// the record it was opened with.
class CustomerDetailsScreen : public PlainScreen {
    Q_OBJECT
public:
    explicit CustomerDetailsScreen(Json::Object customer, QWidget *parent = nullptr);

    const Json::Object &customer() const { return _customer; }

private:
    Json::Object _customer;
};
