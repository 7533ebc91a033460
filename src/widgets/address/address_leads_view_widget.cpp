/*
 * Shows an address as labelled values and rebuilds the whole column on each change. setAddress
 * calls _redraw, which shows the values at once if the country's provinces are cached; otherwise
 * it puts up a progress circle and sends a request. The look-up's answered signal then leads back
 * to _redraw, which tries the cache again. _loading is true only during that wait.
 */
#include "widgets/address/address_leads_view_widget.h"

#include "platform/progress_circle.h"
#include "shared/network/color_manager.h"
#include "widgets/address/province_lookup.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/text/plain_label.h"

#include <QLabel>

namespace {

// A missing key and a null value both give an empty string.
QString valueOf(const Json::Object &address, std::string_view key)
{
    const Json::Value *value = address.if_contains(key);
    return value && !value->is_null() ? QString::fromStdString(Json::mapText(*value)) : QString();
}

} // namespace

AddressLeadsViewWidget::AddressLeadsViewWidget(Json::Object address, ProvinceLookup *lookup, QWidget *parent)
    : QWidget(parent), _lookup(lookup ? lookup : new ProvinceLookup(this)), _column(new QVBoxLayout(this))
{
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(8);
    connect(_lookup, &ProvinceLookup::answered, this, [this](const QString &country) {
        // The look-up may serve several blocks, so answers for other countries, or ones this block
        // is not waiting for, are passed over.
        if (_loading && country == _countryOf())
            _redraw();
    });
    setAddress(std::move(address));
}

QString AddressLeadsViewWidget::provinceName(const Json::Object &address, const Json::Array &provinces)
{
    if (!address.contains("prov") || provinces.empty())
        return {};
    const QString prov = valueOf(address, "prov");
    for (const Json::Value &item : provinces) {
        if (item.is_object() && valueOf(item.get_object(), "id") == prov)
            return valueOf(item.get_object(), "name");
    }
    // Without a match the id itself is shown: "7" against a list with ids "1" and "2" gives "7".
    // An empty list gives an empty text instead.
    return prov;
}

void AddressLeadsViewWidget::setAddress(Json::Object address)
{
    _address = std::move(address);
    _redraw();
}

QString AddressLeadsViewWidget::_countryOf() const
{
    return valueOf(_address, "country");
}

void AddressLeadsViewWidget::_redraw()
{
    const QString country = _countryOf();
    // _lookup becomes null if its owner destroys it first. In both cases the values appear with
    // the province left empty.
    if (country.isEmpty() || !_lookup) {
        _show({});
        return;
    }
    if (const std::optional<Json::Array> provinces = _lookup->cached(country)) {
        _show(*provinces);
        return;
    }
    _clear();
    // Set before the request, so that an answer arriving during the call would still be accepted.
    _loading = true;
    _column->addWidget(new ProgressCircle, 0, Qt::AlignCenter);
    _lookup->request(country);
}

void AddressLeadsViewWidget::_clear()
{
    while (QLayoutItem *item = _column->takeAt(0)) {
        // Deleting a layout item does not delete its widget, so both are deleted here.
        delete item->widget();
        delete item;
    }
    _values.clear();
}

void AddressLeadsViewWidget::_show(const Json::Array &provinces)
{
    _clear();
    _loading = false;
    _values = {{QStringLiteral("Unit"), valueOf(_address, "unit")},
               {QStringLiteral("Branch"), valueOf(_address, "branch")},
               {QStringLiteral("Department"), valueOf(_address, "department")},
               {QStringLiteral("City"), valueOf(_address, "city")},
               {QStringLiteral("Province"), provinceName(_address, provinces)},
               {QStringLiteral("Country"), valueOf(_address, "country")},
               {QStringLiteral("Postal Code"), valueOf(_address, "postal")}};
    for (const auto &[label, value] : _values) {
        auto *text = new PlainLabel(value);
        text->setObjectName(QStringLiteral("value"));
        QFont font = text->font();
        font.setBold(true);
        text->setFont(font);
        _column->addWidget(
            new CustomContainerBorder(ColorManager::primaryBTNColorYellow, CrossAxisAlignment::start, label, text));
    }
}
