/*
 * Gives the bookings screen its "My orders" title on a PlainScreen.
 */
#include "modules/marketplace/marketplace_screens.h"

MarketPlaceBookingsScreen::MarketPlaceBookingsScreen(QWidget *parent)
    : PlainScreen(QStringLiteral("My orders"), QStringLiteral("MarketPlaceBookingsScreen"), parent)
{
}
