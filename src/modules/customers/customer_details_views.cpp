#include "modules/customers/customer_details_views.h"

#include "core/translations/app_translations.h"
#include "platform/leading_edge.h"
#include "platform/progress_circle.h"
#include "shared/network/color_manager.h"
#include "widgets/address/province_lookup.h"
#include "widgets/container/custom_container_border.h"

#include <QHBoxLayout>

namespace CustomerDetailsView {

QString text(const Json::Object &record, std::string_view key)
{
    const Json::Value *value = record.if_contains(key);
    return value && !value->is_null() ? QString::fromStdString(Json::mapText(*value)) : QString();
}

QLabel *label(const QString &content, int size, QFont::Weight weight, const char *name, QColor colour)
{
    auto *shown = new QLabel(content);
    shown->setObjectName(QLatin1String(name));
    shown->setTextFormat(Qt::PlainText);
    shown->setWordWrap(true);
    QFont font = shown->font();
    font.setPixelSize(size);
    font.setWeight(weight);
    shown->setFont(font);
    if (colour.isValid())
        shown->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    alignToLeadingEdge(shown);
    return shown;
}

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

QWidget *box(const std::optional<QString> &label, const QString &value, QWidget *end)
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    auto *shown = new QLabel(value);
    shown->setObjectName(QStringLiteral("value"));
    shown->setTextFormat(Qt::PlainText);
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = shown->font();
    font.setBold(true);
    shown->setFont(font);
    alignToLeadingEdge(shown);
    row->addWidget(shown, 1);
    if (end)
        row->addWidget(end, 0, Qt::AlignVCenter);
    return new CustomContainerBorder(ColorManager::primaryBTNColorYellow, CrossAxisAlignment::stretch, label, content);
}

namespace {

QVBoxLayout *column(QWidget *owner)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return layout;
}

void addBoxes(QVBoxLayout *layout, const QList<QPair<QString, QString>> &values)
{
    for (const auto &[key, value] : values)
        layout->addWidget(box(AppTranslations::tr(key), value));
}

} // namespace

ContactPersonWidget::ContactPersonWidget(const Json::Object &contact, QWidget *parent) : QWidget(parent)
{
    for (const char *key : {"name", "email", "phone", "title", "department"})
        _values.append({QStringLiteral("Models.Customer.") + QLatin1String(key), text(contact, key)});
    addBoxes(column(this), _values);
}

AddressWidget::AddressWidget(Json::Object address, ProvinceLookup *lookup, QWidget *parent)
    : QWidget(parent), _address(std::move(address)), _lookup(lookup), _column(column(this))
{
    if (_lookup) {
        connect(_lookup, &ProvinceLookup::answered, this, [this](const QString &country) {
            if (_loading && country == text(_address, "country"))
                _redraw();
        });
    }
    _redraw();
}

QString AddressWidget::provinceName(const Json::Object &address, const Json::Array &provinces)
{
    if (!address.contains("prov"))
        return {};
    const QString prov = text(address, "prov");
    for (const Json::Value &item : provinces) {
        if (item.is_object() && text(item.get_object(), "id") == prov)
            return text(item.get_object(), "name");
    }
    return prov;
}

void AddressWidget::_redraw()
{
    const QString country = text(_address, "country");
    // Without a country there are no provinces to name the province by.
    if (country.isEmpty() || !_lookup) {
        _show({});
        return;
    }
    if (const std::optional<Json::Array> provinces = _lookup->cached(country)) {
        _show(*provinces);
        return;
    }
    if (!_loading) {
        _loading = true;
        _column->addWidget(new ProgressCircle, 0, Qt::AlignCenter);
    }
    _lookup->request(country);
}

void AddressWidget::_show(const Json::Array &provinces)
{
    while (QLayoutItem *item = _column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    _loading = false;
    _values = {{QStringLiteral("Models.Customer.unit"), text(_address, "unit")},
               {QStringLiteral("Models.Customer.address"), text(_address, "address")},
               {QStringLiteral("Models.Customer.city"), text(_address, "city")},
               {QStringLiteral("Models.Customer.prov"), provinceName(_address, provinces)},
               {QStringLiteral("Models.Customer.country"), text(_address, "country")},
               {QStringLiteral("Models.Customer.postal"), text(_address, "postal")}};
    addBoxes(_column, _values);
}

} // namespace CustomerDetailsView
