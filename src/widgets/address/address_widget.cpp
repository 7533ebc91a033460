/*
 * Lays out one address editor by passing the shared base a fixed plan of text fields and label
 * keys, then starts it off with the provinces already at hand.
 */
#include "widgets/address/address_widget.h"

AddressWidget::AddressWidget(Json::Array initialProvinces, Json::Array countries, Controllers controllers,
                             std::optional<QString> country, std::optional<QString> province,
                             AddressCallbacks callbacks, QWidget *parent)
    : AddressEditor({{{controllers.unit, QStringLiteral("Models.VendorForm.unit")},
                      {controllers.address, QStringLiteral("Models.VendorForm.address")},
                      {controllers.city, QStringLiteral("Models.VendorForm.city")}},
                     QStringLiteral("Models.VendorForm.country"),
                     QStringLiteral("Models.Customer.prov"),
                     {{controllers.postalCode, QStringLiteral("Models.VendorForm.postal_code")}},
                     QStringLiteral("QPushButton { color: #F44336; background: rgba(244,67,54,26);"
                                    " border: 1px solid #F44336; border-radius: 8px; padding: 8px 16px; }")},
                    std::move(countries), std::move(country), std::move(province), std::move(callbacks), parent)
{
    // The provinces are handed over here and not through the base constructor, so this runs once
    // the base has its countries, choices and callbacks.
    getCountries(std::move(initialProvinces));
}
