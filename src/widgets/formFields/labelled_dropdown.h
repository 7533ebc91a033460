#pragma once

#include "shared/components/default_form_field.h"
#include "shared/utilities/json.h"

#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>

// A label above an outlined drop-down of {"id", "name"} items, valued by the
// id as text. The value is the caller's: one that no choosable item has shows
// no choice and is kept as it is. An error, when set, turns the label and the
// border red and shows its text under the box. A marked drop-down is checked
// again on every change of its value; without a validator, its mark goes
// once a value is chosen.
class LabelledDropdown : public QWidget, public CheckedField {
    Q_OBJECT
public:
    using ChangeHandler = std::function<void(const QString &value)>;

    struct Options {
        bool required = false; // a red " *" after the label
        // With no items: the box is disabled and reads this ("No options available"); empty: no such state.
        QString noOptionsText;
        // A clear button at the end of the box while a value is held, shown or not.
        bool clearable = false;
        std::function<void()> onClear;
        // Rows that are listed but cannot be chosen, by value.
        std::function<bool(const QString &value)> unselectable;
        // Drawn at the start of the box; null: none.
        QPixmap icon;
        // false: the box draws no outline, as inside a bordered box of its own.
        bool outlined = true;
        // Read in the box while no choice is shown; empty: the box stays blank.
        QString placeholder;
    };

    LabelledDropdown(const QString &label, ChangeHandler onChanged, Options options, QWidget *parent = nullptr);
    LabelledDropdown(const QString &label, ChangeHandler onChanged, QWidget *parent = nullptr);

    void setItems(const Json::Array &items, const std::optional<QString> &current);
    // The longest start of the name that the box's font draws within the width.
    QString clippedName(const QString &name, int pixels) const;
    void setValue(const std::optional<QString> &current);
    // The shown item's value; none without a choice shown.
    std::optional<QString> value() const;
    // The value held for the caller, shown or not.
    const std::optional<QString> &heldValue() const { return _held; }
    QStringList names() const;
    QString label() const { return _label->text(); }
    QComboBox *combo() const { return _combo; }
    QToolButton *clearButton() const { return _clear; }

    // none: no error; an empty text: the red look alone.
    void setError(const std::optional<QString> &error);
    std::optional<QString> error() const { return _error; }
    bool isMarked() const override { return _error.has_value(); }
    QWidget *focusTarget() const override { return _combo; }
    QLabel *errorLine() const { return _errorLine; }
    // Runs the validator on the held value ("" when none) and shows its error; true when valid.
    void setValidator(FieldValidator validator) { _validator = std::move(validator); }
    bool validate();

    // The id of an item as text.
    static QString idOf(const Json::Value &item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _chosen(int index);
    void _show();
    void _recheck();
    void _updateLook();
    bool _choosable(int index) const;

    Options _options;
    ChangeHandler _onChanged;
    FieldValidator _validator;
    QLabel *_label;
    QLabel *_marker;
    QWidget *_box;
    QComboBox *_combo;
    QToolButton *_clear;
    QLabel *_errorLine;
    std::optional<QString> _held;
    std::optional<QString> _error;
    bool _filling = false;
};
