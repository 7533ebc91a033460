#pragma once

#include "platform/plain_screen.h"

// The form that creates a customer: not built yet, it shows its name only.
class CustomerCreateScreen : public PlainScreen {
    Q_OBJECT
public:
    explicit CustomerCreateScreen(QWidget *parent = nullptr);
};
