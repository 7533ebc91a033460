/*
 * Turns values of a customer record into plain-text labels and bordered boxes for the details
 * page. Both widgets reduce their map to pairs of translation key and text, which addBoxes draws
 * one below the other. A contact is drawn once in its constructor, while an address is drawn
 * through its base class, which hands the pairs to _draw.
 */
#include "modules/customers/customer_details_views.h"

#include "core/translations/app_translations.h"
#include "platform/leading_edge.h"
#include "shared/network/color_manager.h"
#include "widgets/address/province_lookup.h"
#include "widgets/container/custom_container_border.h"

#include <QHBoxLayout>

namespace CustomerDetailsView {

// Missing and null both give an empty text, so a caller cannot tell them from an empty string.
QString text(const Json::Object &record, std::string_view key)
{
    const Json::Value *value = record.if_contains(key);
    return value && !value->is_null() ? QString::fromStdString(Json::mapText(*value)) : QString();
}

// The size is in pixels. An invalid colour leaves the label in its inherited colour.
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
    // CustomerDetailsScreen finds the country and province labels by this name; renaming it would
    // leave those boxes empty.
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

// The first of each pair is a translation key, the second a finished text. An empty text still
// gets its box.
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
    : ProvinceNamedAddress(std::move(address), lookup, parent)
{
    // Called here because a virtual call made in the base class constructor would not reach this
    // class's _draw.
    _redraw();
}

// Only appends; boxes already in the column stay.
void AddressWidget::_draw(QVBoxLayout *column, const QList<QPair<QString, QString>> &values)
{
    addBoxes(column, values);
}

} // namespace CustomerDetailsView
