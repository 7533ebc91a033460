/*
 * Sets up the address editor for leads: unit, branch, department and city above the country, the
 * postal code below the province, and a red delete button. The behaviour sits in the base class.
 */
#include "widgets/address/address_leads_widget.h"

AddressLeadsWidget::AddressLeadsWidget(Json::Array countries, Controllers controllers, std::optional<QString> country,
                                       std::optional<QString> province, AddressCallbacks callbacks, QWidget *parent)
    : AddressEditor({{{controllers.unit, QStringLiteral("Models.Leads.unit")},
                      {controllers.branch, QStringLiteral("Models.Leads.branch")},
                      {controllers.department, QStringLiteral("Models.Leads.department")},
                      {controllers.city, QStringLiteral("Models.Leads.city")}},
                     QStringLiteral("Models.Leads.country"),
                     QStringLiteral("Models.Leads.prov"),
                     {{controllers.postalCode, QStringLiteral("Models.Leads.postal")}},
                     QStringLiteral("QPushButton { color: white; background: #F44336;"
                                    " border: 1px solid #F44336; border-radius: 8px; padding: 8px 16px; }")},
                    std::move(countries), std::move(country), std::move(province), std::move(callbacks), parent)
{
    // Without an initial list, the provinces come from the look-up alone, and an empty country
    // starts none. The task is not awaited, so the constructor returns before the answer is in.
    getCountries(std::nullopt);
}
