#pragma once

#include "shared/utilities/json.h"
#include "widgets/address/province_named_address.h"

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <optional>

class ProvinceLookup;

// The read-only blocks of the customer details; the editable ones of the
// customer forms share their names.
namespace CustomerDetailsView {

// A bordered box with a small label above a bold value; the value label is named "value".
QWidget *box(const std::optional<QString> &label, const QString &value, QWidget *end = nullptr);
// The value of the key written as text; empty when missing or null.
QString text(const Json::Object &record, std::string_view key);
// A wrapping plain-text label at the leading edge; colour invalid: the palette's.
QLabel *label(const QString &content, int size, QFont::Weight weight, const char *name, QColor colour = {});
QString translated(const char *key);

// One other contact: name, e-mail, phone, title and department.
class ContactPersonWidget : public QWidget {
    Q_OBJECT
public:
    explicit ContactPersonWidget(const Json::Object &contact, QWidget *parent = nullptr);

    // The shown values by label key, in their order.
    const QList<QPair<QString, QString>> &values() const { return _values; }

private:
    QList<QPair<QString, QString>> _values;
};

// One other address: unit, address, city, province, country code and postal
// code, every value in bold.
class AddressWidget : public ProvinceNamedAddress {
    Q_OBJECT
public:
    AddressWidget(Json::Object address, ProvinceLookup *lookup, QWidget *parent = nullptr);

protected:
    void _draw(QVBoxLayout *column, const QList<QPair<QString, QString>> &values) override;
};

} // namespace CustomerDetailsView
