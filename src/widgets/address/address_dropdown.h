#pragma once

#include "shared/utilities/json.h"

#include <QComboBox>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <optional>

// The country and province drop-downs of the address blocks: one item per
// {"id", "name"} map, valued by the id as text; a current value that no item
// has shows no selection.
class AddressDropdown : public QWidget {
    Q_OBJECT
public:
    using ChangeHandler = std::function<void(const QString &value)>;

    AddressDropdown(const QString &label, ChangeHandler onChanged, QWidget *parent = nullptr);

    void setItems(const Json::Array &items, const std::optional<QString> &current);
    // The shown item's value; none without a selection.
    std::optional<QString> value() const;
    QStringList names() const;
    QString label() const { return _label->text(); }
    QComboBox *combo() const { return _combo; }

    // The id of an item as text.
    static QString idOf(const Json::Value &item);

private:
    QLabel *_label;
    QComboBox *_combo;
    ChangeHandler _onChanged;
    bool _filling = false;
};
