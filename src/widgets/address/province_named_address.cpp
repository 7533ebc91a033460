/*
 * Shows a stored address whose province has to be looked up by its country. A redraw either draws
 * at once, from cached provinces or without any, or puts up a spinner and asks the shared look-up.
 * The answer signal then leads back to the redraw, which finds the provinces cached and replaces
 * the spinner with the values.
 */
#include "widgets/address/province_named_address.h"

#include "platform/progress_circle.h"
#include "widgets/address/province_lookup.h"

#include <QVBoxLayout>

namespace {

QString text(const Json::Object &record, std::string_view key)
{
    const Json::Value *value = record.if_contains(key);
    return value && !value->is_null() ? QString::fromStdString(Json::mapText(*value)) : QString();
}

} // namespace

ProvinceNamedAddress::ProvinceNamedAddress(Json::Object address, ProvinceLookup *lookup, QWidget *parent)
    : QWidget(parent), _address(std::move(address)), _lookup(lookup), _column(new QVBoxLayout(this))
{
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(8);
    if (_lookup) {
        connect(_lookup, &ProvinceLookup::answered, this, [this](const QString &country) {
            // The look-up may serve several blocks, so answers for other countries, or for a block
            // that is not waiting, are passed over.
            if (_loading && country == text(_address, "country"))
                _redraw();
        });
    }
}

// Not called from this class's constructor, because _draw is pure virtual until the subclass is in
// place.
void ProvinceNamedAddress::_redraw()
{
    const QString country = text(_address, "country");
    // Without a country there are no provinces to name the province by.
    if (country.isEmpty() || !_lookup) {
        // With no provinces the name falls back to the stored "prov".
        _show({});
        return;
    }
    if (const std::optional<Json::Array> provinces = _lookup->cached(country)) {
        _show(*provinces);
        return;
    }
    // A repeated redraw while waiting must not add a second spinner.
    if (!_loading) {
        _loading = true;
        _column->addWidget(new ProgressCircle, 0, Qt::AlignCenter);
    }
    _lookup->request(country);
}

void ProvinceNamedAddress::_show(const Json::Array &provinces)
{
    // Deleting a layout item does not delete its widget, so both go: the spinner or the values
    // drawn before.
    while (QLayoutItem *item = _column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    _loading = false;
    _values = {{QStringLiteral("Models.Customer.unit"), text(_address, "unit")},
               {QStringLiteral("Models.Customer.address"), text(_address, "address")},
               {QStringLiteral("Models.Customer.city"), text(_address, "city")},
               {QStringLiteral("Models.Customer.prov"), ProvinceLookup::provinceName(_address, provinces)},
               {QStringLiteral("Models.Customer.country"), text(_address, "country")},
               {QStringLiteral("Models.Customer.postal"), text(_address, "postal")}};
    _draw(_column, _values);
}
