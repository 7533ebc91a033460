#include "modules/customers/customer_details_screen.h"

CustomerDetailsScreen::CustomerDetailsScreen(Json::Object customer, QWidget *parent)
    : PlainScreen(QStringLiteral("Customer details"), QStringLiteral("CustomerDetailsScreen"), parent),
      _customer(std::move(customer))
{
}
