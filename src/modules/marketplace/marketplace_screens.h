// The marketplace screens the side menu opens.
#pragma once

#include "modules/marketplace/market_place_view.h"
#include "platform/plain_screen.h"

// Not built yet: shows its name only.
class MarketPlaceBookingsScreen : public PlainScreen {
    Q_OBJECT
public:
    explicit MarketPlaceBookingsScreen(QWidget *parent = nullptr);
};
