// Screens of this area that are not built yet: each shows its name only.
#pragma once

#include "platform/plain_screen.h"

class MarketPlaceView : public PlainScreen {
    Q_OBJECT
public:
    explicit MarketPlaceView(QWidget *parent = nullptr);
};

class MarketPlaceBookingsScreen : public PlainScreen {
    Q_OBJECT
public:
    explicit MarketPlaceBookingsScreen(QWidget *parent = nullptr);
};
