#pragma once

#include "models/contact_address.h"
#include "shared/utilities/json.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <optional>

class AddressWidget;
class TextEditingController;
class QVBoxLayout;

// The extra-address blocks of a customer or vendor form, laid into one
// column in order. Each block holds its own texts and choices; the country
// and province chosen last in any block are where the next new block starts.
class OtherAddressBlocks : public QObject {
    Q_OBJECT
public:
    OtherAddressBlocks(QVBoxLayout *column, QObject *parent);

    // A block with those texts of unit, address, city and postal code, in that order.
    AddressWidget *add(const Json::Array &initialProvinces, const Json::Array &countries, const QStringList &texts,
                       std::optional<QString> country, std::optional<QString> province);
    // An empty block that starts with the last country and province.
    AddressWidget *addNext(const Json::Array &initialProvinces, const Json::Array &countries);
    void remove(AddressWidget *block);
    void clear();
    // Gives every block the country list, keeping its choices.
    void setCountries(const Json::Array &countries);

    const QList<AddressWidget *> &blocks() const { return _blocks; }
    const std::optional<QString> &lastCountry() const { return _lastCountry; }
    const std::optional<QString> &lastProvince() const { return _lastProvince; }
    // What each block gives to the body, in order, texts as typed.
    QList<OtherAddress> values() const;

signals:
    // A block was added or removed.
    void countChanged();

private:
    QVBoxLayout *_column;
    QList<AddressWidget *> _blocks;
    // Unit, address, city and postal code of each block.
    QHash<AddressWidget *, QList<TextEditingController *>> _texts;
    std::optional<QString> _lastCountry;
    std::optional<QString> _lastProvince;
};
