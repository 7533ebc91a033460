/*
 * Builds the controls that edit one recurrence plan in place. The option tables are translated
 * first and handed to the panel, which fills its drop-downs and weekday chips from them. A
 * control's handler writes its value into the shared plan and then calls the owner's callback,
 * while the end-date box only asks for a picker and leaves the plan alone. redraw() is the step
 * that brings drop-downs, chips and visibility in line with the plan, so it has to run after the
 * frequency or the end kind changes.
 */
#include "modules/deliveries/delivery_recurrence_panel.h"

#include "core/translations/app_translations.h"
#include "modules/deliveries/delivery_form_fields.h"
#include "shared/network/color_manager.h"
#include "widgets/formFields/labelled_dropdown.h"
#include "widgets/text/plain_label.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace DeliveryFields {

namespace {

// Pairs each fixed code with the text behind its translation key. The code becomes "id", the value
// the plan stores and is compared with, so it stays untranslated; "name" is for display. {"MO",
// "Resources.Selects.monday"} gives a row with the id "MO" and the translated day as its name.
// Rows keep the order of the table.
Json::Array rows(std::initializer_list<std::pair<const char *, const char *>> table)
{
    Json::Array made;
    for (const auto &[value, labelKey] : table)
        made.push_back(Json::Object{{"id", value},
                                    {"name", Json::fromQString(AppTranslations::tr(QString::fromLatin1(labelKey)))}});
    return made;
}

QString idOf(const Json::Value &row)
{
    return LabelledDropdown::idOf(row);
}

// Needs a row that is a JSON object, as rows() makes them.
QString nameOf(const Json::Value &row)
{
    return Json::text(row.get_object(), "name");
}

} // namespace

// Filled by position, so the tables must stay in the order in which the struct declares them:
// frequencies, end kinds, weekdays. redraw() compares "WEEKLY", "on" and "after" literally, so
// changing one of these codes here needs the same change there.
RecurrenceOptions RecurrenceOptions::translated()
{
    return {rows({{"DAILY", "Resources.Selects.daily"},
                  {"WEEKLY", "Resources.Selects.weekly"},
                  {"MONTHLY", "Resources.Selects.monthly"},
                  {"YEARLY", "Resources.Selects.yearly"}}),
            rows({{"never", "Resources.Selects.never"},
                  {"on", "Resources.Selects.on"},
                  {"after", "Resources.Selects.after"}}),
            rows({{"MO", "Resources.Selects.monday"},
                  {"TU", "Resources.Selects.tuesday"},
                  {"WE", "Resources.Selects.wednesday"},
                  {"TH", "Resources.Selects.thursday"},
                  {"FR", "Resources.Selects.friday"},
                  {"SA", "Resources.Selects.saturday"},
                  {"SU", "Resources.Selects.sunday"}})};
}

RecurrenceNumberField::RecurrenceNumberField(MaterialIcon::Glyph icon, const QString &label,
                                             std::function<void(const QString &)> onChanged, const QString &initial,
                                             const QString &note, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *caption = new PlainLabel(label);
    caption->setObjectName(QStringLiteral("label"));
    column->addWidget(caption, 0, Qt::AlignLeading);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("numberBox"));
    // Lets a plain QWidget paint the border of its style sheet; the "#numberBox" selector keeps
    // that border off the icon and the edit inside.
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#numberBox { border: 1.5px solid #FDE3B5; border-radius: 8px; }"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 4, 12, 4);
    row->addWidget(MaterialIcon::label(icon, 20, ColorManager::mainColor, box));
    _edit = new QLineEdit(initial, box);
    _edit->setObjectName(QStringLiteral("number"));
    _edit->setFrame(false);
    _edit->setMinimumHeight(36);
    // Only a hint to on-screen keyboards: letters typed on a real keyboard still arrive, so the
    // callback has to cope with text that is no number.
    _edit->setInputMethodHints(Qt::ImhDigitsOnly);
    row->addWidget(_edit, 1);
    column->addWidget(box);
    if (!note.isEmpty()) {
        auto *small = new PlainLabel(note);
        small->setObjectName(QStringLiteral("note"));
        small->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
        column->addWidget(small, 0, Qt::AlignLeading);
    }
    // Connected after the initial text is in place, so building the field reports nothing; from
    // here on a setText() from code is reported like typing.
    connect(_edit, &QLineEdit::textChanged, this, std::move(onChanged));
}

// Holds the plan by reference, so the plan must outlive the panel. The options are read only while
// the controls are built.
RecurrencePanel::RecurrencePanel(DeliveryControlBody::Recurrence &plan, const RecurrenceOptions &options,
                                 std::function<void()> onChanged, std::function<void()> pickEndDate, QWidget *parent)
    : QWidget(parent), _plan(plan), _onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("recurrencePanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(16);
    // The handler stores the code and notifies, but does not call redraw() itself; the weekday
    // chips appear or vanish at the next redraw().
    _frequency = _dropdown(MaterialIcon::repeat, options.frequencies, [this](const QString &value) {
        _plan.frequency = value;
        _onChanged();
    });
    _frequency->setObjectName(QStringLiteral("frequency"));
    column->addWidget(_frequency);
    _interval = new RecurrenceNumberField(
        MaterialIcon::tag, AppTranslations::tr(QStringLiteral("Models.Delivery.every")),
        [this](const QString &text) {
            _plan.interval = DeliveryControlBody::countOr(text, 1);
            _onChanged();
        },
        QString::number(_plan.interval));
    _interval->setObjectName(QStringLiteral("interval"));
    column->addWidget(_interval);
    _days = _daysSelection(options.weekdays);
    column->addWidget(_days);
    _endKind = _dropdown(MaterialIcon::stop, options.endKinds, [this](const QString &value) {
        _plan.ends = value;
        _onChanged();
    });
    _endKind->setObjectName(QStringLiteral("endKind"));
    column->addWidget(_endKind);
    // The panel never writes the end date: whoever supplies pickEndDate stores it in the plan, and
    // redraw() then shows it.
    _endDate = new PickerField(MaterialIcon::calendarToday, QStringLiteral("End Date"), std::move(pickEndDate));
    _endDate->setObjectName(QStringLiteral("endDate"));
    column->addWidget(_endDate);
    _occurrences = new RecurrenceNumberField(
        MaterialIcon::calculate, QStringLiteral("Occurrences"),
        [this](const QString &text) {
            _plan.count = DeliveryControlBody::countOr(text, 10);
            _onChanged();
        },
        QString::number(_plan.count), QStringLiteral("Number of deliveries before ending"));
    _occurrences->setObjectName(QStringLiteral("occurrences"));
    column->addWidget(_occurrences);
    // Last, because it touches the drop-downs, the chips, the end-date box and the occurrences
    // field, which must all exist by now.
    redraw();
}

LabelledDropdown *RecurrencePanel::_dropdown(MaterialIcon::Glyph icon, const Json::Array &items,
                                             std::function<void(const QString &)> onChanged)
{
    LabelledDropdown::Options look;
    look.icon = MaterialIcon::pixmap(icon, 20, ColorManager::mainColor);
    auto *dropdown = new LabelledDropdown(QString(), std::move(onChanged), look);
    // Relies on LabelledDropdown having a child QLabel named "label"; findChild would return null
    // without it. The caption is empty here, so hiding it also frees its space.
    dropdown->findChild<QLabel *>(QStringLiteral("label"))->hide();
    // No value is chosen yet; the constructor's closing redraw() sets the one held in the plan.
    dropdown->setItems(items, std::nullopt);
    return dropdown;
}

QWidget *RecurrencePanel::_daysSelection(const Json::Array &weekdays)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("days"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *caption = new PlainLabel(AppTranslations::tr(QStringLiteral("Models.Delivery.repeat")));
    caption->setObjectName(QStringLiteral("label"));
    column->addWidget(caption, 0, Qt::AlignLeading);
    // Four chips a line, so that seven fit a narrow window.
    QHBoxLayout *line = nullptr;
    for (const Json::Value &day : weekdays) {
        // The stretch is added only when a line is finished, so count() is the number of chips
        // until then. Seven weekdays give a line of four and a line of three.
        if (!line || line->count() == 4) {
            if (line)
                line->addStretch();
            line = new QHBoxLayout;
            line->setSpacing(8);
            column->addLayout(line);
        }
        const QString code = idOf(day);
        auto *chip = new QToolButton;
        // The code doubles as the object name, through which dayChip() and redraw() find out which
        // day a chip stands for.
        chip->setObjectName(code);
        chip->setText(nameOf(day));
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid #CBD5E1; border-radius: 14px;"
                                           " padding: 4px 12px; background: white; color: #0F172A; }"
                                           "QToolButton:checked { background: #6758EA; border-color: #6758EA;"
                                           " color: white; }"));
        // clicked fires for the user's press but not for setChecked(), so redraw() can tick chips
        // without editing the plan. Codes are kept in the order of pressing: WE and then MO gives
        // WE, MO.
        connect(chip, &QToolButton::clicked, this, [this, code](bool selected) {
            if (selected)
                _plan.weekdays.append(code);
            else
                _plan.weekdays.removeAll(code);
            _onChanged();
        });
        line->addWidget(chip);
        _dayChips.append(chip);
    }
    // Closes the last line; with no weekdays at all there is no line to close.
    if (line)
        line->addStretch();
    return box;
}

// Returns null for a code that no chip carries.
QToolButton *RecurrencePanel::dayChip(const QString &code) const
{
    for (QToolButton *chip : _dayChips) {
        if (chip->objectName() == code)
            return chip;
    }
    return nullptr;
}

// Copies the plan into the controls and shows only the parts its frequency and end kind call for.
// Hiding a part leaves its data in the plan, so going from WEEKLY to DAILY and back finds the same
// days ticked. The number fields keep their own text, which is set from the plan once, at
// construction.
void RecurrencePanel::redraw()
{
    _frequency->setValue(_plan.frequency);
    _endKind->setValue(_plan.ends);
    _days->setVisible(_plan.frequency == QLatin1String("WEEKLY"));
    for (QToolButton *chip : std::as_const(_dayChips))
        chip->setChecked(_plan.weekdays.contains(chip->objectName()));
    _endDate->setVisible(_plan.ends == QLatin1String("on"));
    _endDate->setValue(_plan.endDate ? dateText(*_plan.endDate) : QString(), QStringLiteral("Select end date"));
    _occurrences->setVisible(_plan.ends == QLatin1String("after"));
}

} // namespace DeliveryFields
