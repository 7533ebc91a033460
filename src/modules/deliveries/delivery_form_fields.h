#pragma once

#include "platform/material_icon.h"
#include "shared/components/default_form_field.h"
#include "shared/utilities/json.h"
#include "widgets/formFields/labelled_dropdown.h"

#include <QCoroTask>
#include <QDate>
#include <QStringList>
#include <QTime>
#include <QWidget>

#include <functional>
#include <optional>

class OutlinedTextField;
class QLabel;
class QToolButton;
class TextEditingController;

// The inputs the delivery control form is built of.
namespace DeliveryFields {

// "__hint__" and every "__group__…" value: listed, never chosen.
bool isPlaceholder(const QString &value);

// The icon on a small tinted badge, then the title in large semi-bold type.
QWidget *sectionHeader(MaterialIcon::Glyph icon, const QString &title);
// A centred spinner above "Loading delivery data...".
QWidget *loadingState();
// Items {"id": the row's id as text, "name": its name as text, or "Unknown"}.
Json::Array dropdownItems(const Json::Array &rows);

// "5/3/2025" and "09:05".
QString dateText(QDate date);
QString timeText(QTime time);

// A labelled drop-down of option rows whose placeholder rows cannot be
// chosen. Required, it carries a red " *" and, while it holds no value,
// shows red with an empty error line; it never blocks saving.
class EnhancedDropdown : public LabelledDropdown {
    Q_OBJECT
public:
    EnhancedDropdown(const QString &label, ChangeHandler onChanged, bool required = false, QWidget *parent = nullptr);

    // The rows as items, and the value held.
    void showRows(const Json::Array &rows, const std::optional<QString> &current);
    // Red for want of a value.
    bool missing() const { return error().has_value(); }

private:
    bool _required;
};

// A label (with a red " *" when required) above an outlined text field.
class EnhancedTextField : public QWidget {
    Q_OBJECT
public:
    EnhancedTextField(TextEditingController *controller, const QString &label, bool required = false,
                      KeyboardType keyboard = KeyboardType::text, QWidget *parent = nullptr);

    // Required and empty: marked without a message; an e-mail field's
    // text without "@": "Please enter a valid email".
    static std::optional<QString> check(const QString &text, bool required, KeyboardType keyboard);

    bool validate();
    OutlinedTextField *field() const { return _field; }
    QLabel *label() const { return _label; }

private:
    OutlinedTextField *_field;
    QLabel *_label;
};

// A labelled box with an icon and a value; pressing it runs the action.
class PickerField : public QWidget {
    Q_OBJECT
public:
    PickerField(MaterialIcon::Glyph icon, const QString &label, std::function<void()> onTap, QWidget *parent = nullptr);

    // An empty value shows the placeholder in grey.
    void setValue(const QString &value, const QString &placeholder = {});
    QString value() const { return _value; }
    QString shownText() const;
    // Outlined in red.
    void setMarked(bool marked);
    bool marked() const { return _marked; }
    QToolButton *box() const { return _box; }

private:
    void _updateLook();

    QToolButton *_box;
    QLabel *_text;
    QString _value;
    QString _placeholder;
    bool _marked = false;
};

// A label above a box that reads "n selected"; pressing the box runs the action.
class MultiSelectField : public QWidget {
    Q_OBJECT
public:
    MultiSelectField(const QString &label, std::function<void()> onTap, QWidget *parent = nullptr);

    void setCount(qsizetype count);
    QString shownText() const;
    QToolButton *box() const { return _box; }

private:
    QToolButton *_box;
    QLabel *_text;
};

// The tick dialog of a multi-select over the rows, titled with the label:
// the ticked ids on "Save", nothing on "Cancel" or any other close.
QCoro::Task<std::optional<QStringList>> showMultiSelectDialog(QObject *context, QString label, Json::Array rows,
                                                              QStringList chosen);

// The tinted "Selected Owners:" panel: a chip per chosen employee and team,
// whose delete icon takes the id out of its selection.
class SelectedOwnersPanel : public QWidget {
    Q_OBJECT
public:
    using Remove = std::function<void(const QString &id)>;

    SelectedOwnersPanel(Remove removeEmployee, Remove removeTeam, QWidget *parent = nullptr);

    void showOwners(const QStringList &employees, const Json::Array &employeeRows, const QStringList &teams,
                    const Json::Array &teamRows);
    // The chips' texts in order, employees first.
    QStringList chipTexts() const;

private:
    QWidget *_chips(const QString &heading, const QStringList &ids, const Json::Array &rows, const Remove &remove);

    Remove _removeEmployee;
    Remove _removeTeam;
    QWidget *_content = nullptr;
};

} // namespace DeliveryFields
