// Screens of this area that are not built yet: each shows its name only.
#pragma once

#include "platform/plain_screen.h"

class CustomerInvoiceViewScreen : public PlainScreen {
    Q_OBJECT
public:
    explicit CustomerInvoiceViewScreen(QWidget *parent = nullptr);
};

class CustomerDeliveryViewScreen : public PlainScreen {
    Q_OBJECT
public:
    explicit CustomerDeliveryViewScreen(QWidget *parent = nullptr);
};
