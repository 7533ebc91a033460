/*
 * Constructs two PlainScreen-based delivery screens: one with a literal title, the other titled by
 * its caller and keeping a type key.
 */
#include "modules/deliveries/deliveries_screens.h"

DeliveryControlViewScreen::DeliveryControlViewScreen(QWidget *parent)
    : PlainScreen(QStringLiteral("Scheduled deliveries"), QStringLiteral("DeliveryControlViewScreen"), parent)
{
}

DeliveryViewScreen::DeliveryViewScreen(QString typeKey, QString label, QWidget *parent)
    : PlainScreen(label, QStringLiteral("DeliveryViewScreen"), parent), _typeKey(std::move(typeKey))
{
}
