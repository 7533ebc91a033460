#include "modules/marketplace/marketplace_screens.h"

MarketPlaceView::MarketPlaceView(QWidget *parent)
    : PlainScreen(QStringLiteral("Marketplace"), QStringLiteral("MarketPlaceView"), parent)
{
}

MarketPlaceBookingsScreen::MarketPlaceBookingsScreen(QWidget *parent)
    : PlainScreen(QStringLiteral("My orders"), QStringLiteral("MarketPlaceBookingsScreen"), parent)
{
}
