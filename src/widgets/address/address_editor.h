#pragma once

#include "platform/text_editing_controller.h"
#include "shared/utilities/json.h"
#include "widgets/address/address_dropdown.h"

#include <QCoroTask>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <optional>

// How an address block tells its owner about the user's choices.
struct AddressCallbacks {
    std::function<void(const QString &country)> countryChanged;
    // Nothing when the province is cleared.
    std::function<void(const std::optional<QString> &province)> provinceChanged;
    std::function<void()> onDelete;
};

// One text field of an address block: the owner's controller and the
// translation key of its label.
struct AddressField {
    TextEditingController *controller;
    QString labelKey;
};

// What the two editable address blocks share: their text fields, the country
// and province drop-downs, the province look-up and the delete button.
class AddressEditor : public QWidget {
    Q_OBJECT
public:
    struct Layout {
        QList<AddressField> beforeCountry;
        QString countryKey;
        QString provinceKey;
        QList<AddressField> afterProvince;
        QString deleteStyle;
    };

    std::optional<QString> country() const { return _country; }
    std::optional<QString> province() const { return _province; }
    const Json::Array &provinces() const { return _provinces; }
    AddressDropdown *countryDropdown() const { return _countryField; }
    AddressDropdown *provinceDropdown() const { return _provinceField; }
    QPushButton *deleteButton() const { return _delete; }

    // A country list that arrived after the block was made; the choice stays.
    void setCountries(Json::Array countries);
    void chooseCountry(const QString &value);
    void chooseProvince(const QString &value);

signals:
    // A province look-up has answered and its list shows.
    void provincesLoaded();

protected:
    AddressEditor(const Layout &layout, Json::Array countries, std::optional<QString> country,
                  std::optional<QString> province, AddressCallbacks callbacks, QWidget *parent);

    // The start: the initial list when one is given, then the current country's provinces.
    QCoro::Task<> getCountries(std::optional<Json::Array> initialProvinces);

private:
    void _addField(QVBoxLayout *column, const AddressField &field);
    void _setProvinces(Json::Array provinces);
    QCoro::Task<> _fetchProvinces(QString country);

    Json::Array _countries;
    std::optional<QString> _country;
    std::optional<QString> _province;
    AddressCallbacks _callbacks;
    Json::Array _provinces;
    AddressDropdown *_countryField;
    AddressDropdown *_provinceField;
    QPushButton *_delete;
    // Only the answer of the latest look-up is shown.
    int _lookup = 0;
};
