// The marketplace screens the side menu opens.
#pragma once

#include "modules/marketplace/market_place_bookings_screen.h"
#include "modules/marketplace/market_place_view.h"
