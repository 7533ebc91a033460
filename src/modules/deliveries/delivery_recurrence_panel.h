#pragma once

#include "modules/deliveries/delivery_control_body.h"
#include "platform/material_icon.h"

#include <QWidget>

#include <functional>

class LabelledDropdown;
class QLabel;
class QLineEdit;
class QToolButton;

namespace DeliveryFields {

class PickerField;

// The recurrence option tables with their labels, translated once.
struct RecurrenceOptions {
    Json::Array frequencies; // rows {"id", "name"}
    Json::Array endKinds;
    Json::Array weekdays;

    static RecurrenceOptions translated();
};

// A label above a number field with an icon before the text and a note
// under it; it reports every change and checks nothing.
class RecurrenceNumberField : public QWidget {
    Q_OBJECT
public:
    RecurrenceNumberField(MaterialIcon::Glyph icon, const QString &label,
                          std::function<void(const QString &)> onChanged, const QString &initial,
                          const QString &note = {}, QWidget *parent = nullptr);

    QLineEdit *edit() const { return _edit; }

private:
    QLineEdit *_edit;
};

// The plan's frequency, interval, weekdays (weekly only), end kind and the
// end date ("on") or the count ("after"). Edits the plan it is given and
// reports each change; the end-date box asks the form for its picker.
class RecurrencePanel : public QWidget {
    Q_OBJECT
public:
    RecurrencePanel(DeliveryControlBody::Recurrence &plan, const RecurrenceOptions &options,
                    std::function<void()> onChanged, std::function<void()> pickEndDate, QWidget *parent = nullptr);

    // Shows the plan as it is held.
    void redraw();

    LabelledDropdown *frequency() const { return _frequency; }
    LabelledDropdown *endKind() const { return _endKind; }
    RecurrenceNumberField *interval() const { return _interval; }
    RecurrenceNumberField *occurrences() const { return _occurrences; }
    QWidget *days() const { return _days; }
    PickerField *endDate() const { return _endDate; }
    // The weekday chip of that code.
    QToolButton *dayChip(const QString &code) const;

private:
    LabelledDropdown *_dropdown(MaterialIcon::Glyph icon, const Json::Array &items,
                                std::function<void(const QString &)> onChanged);
    QWidget *_daysSelection(const Json::Array &weekdays);

    DeliveryControlBody::Recurrence &_plan;
    std::function<void()> _onChanged;
    LabelledDropdown *_frequency;
    RecurrenceNumberField *_interval;
    QWidget *_days;
    QList<QToolButton *> _dayChips;
    LabelledDropdown *_endKind;
    PickerField *_endDate;
    RecurrenceNumberField *_occurrences;
};

} // namespace DeliveryFields
