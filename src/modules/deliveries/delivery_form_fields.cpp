/*
 * Builds the labelled inputs of a delivery form, a dialog for picking several rows, and the panel
 * of removable owner chips. The picker, multi-select and owner widgets hold no selection logic:
 * they call the handler given at construction, and the caller writes the outcome back through
 * setValue(), setCount() or showOwners(). Rows arrive as JSON arrays whose "id" and "name" are
 * turned into text by textOf(), so ids are matched as strings. Errors travel as optional strings,
 * where an empty string still means an error, only one without a message.
 */
#include "modules/deliveries/delivery_form_fields.h"

#include "modules/deliveries/delivery_control_body.h"
#include "platform/progress_circle.h"
#include "shared/components/selection_dialog.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/date_text.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/outlined_text_field.h"
#include "widgets/text/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace DeliveryFields {

namespace {

// fromRgba() reads 0xAARRGGBB, so the leading FF makes both colours opaque.
const QColor errorRed = QColor::fromRgba(0xFFB3261E);
const QColor hintGrey = QColor::fromRgba(0xFF9E9E9E);

using DeliveryControlBody::textOf;

// The label of a field, with the red " *" of a required one.
QLabel *caption(const QString &label, bool required)
{
    // The label is escaped because the text is shown as rich text: "Oil & Gas" goes in as "Oil
    // &amp; Gas", and a "<" can't start a tag.
    QString html = label.toHtmlEscaped();
    if (required)
        html += QStringLiteral("<span style=\"color:%1\"> *</span>").arg(errorRed.name());
    auto *text = new QLabel(html);
    text->setObjectName(QStringLiteral("label"));
    text->setTextFormat(Qt::RichText);
    QFont font = text->font();
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    text->setFont(font);
    // This colours the label only; the asterisk keeps the red of its own span.
    text->setStyleSheet(QStringLiteral("color: %1;").arg(ColorManager::mainColor.name()));
    return text;
}

// The rule matches the object name "box", so a button must carry that name to get the border. The
// inner arg() puts the red into the border text before the outer one places that text in the
// sheet.
QString boxStyle(bool marked)
{
    return QStringLiteral("QToolButton#box { border: %1; border-radius: 8px; background: white;"
                          " padding: 10px 12px; text-align: left; }")
        .arg(marked ? QStringLiteral("1.5px solid %1").arg(errorRed.name()) : QStringLiteral("1.5px solid #FDE3B5"));
}

// A full-width outlined box with an icon at its start and a text beside it.
QToolButton *pickerBox(MaterialIcon::Glyph icon, QLabel **text, QWidget *parent)
{
    // The button gets no text or icon of its own; both are child labels in a layout. The text
    // label is handed back through the out parameter and belongs to the button, so it must not be
    // used after the button is gone.
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("box"));
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(48);
    button->setStyleSheet(boxStyle(false));
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    row->addWidget(MaterialIcon::label(icon, 20, ColorManager::mainColor, button));
    *text = new PlainLabel(button);
    (*text)->setObjectName(QStringLiteral("value"));
    (*text)->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(*text, 1);
    return button;
}

// Hints steer the input method and don't judge the text; that is the work of
// EnhancedTextField::check(), which has a rule of its own for e-mail but none for phone or number.
Qt::InputMethodHints hintsOf(KeyboardType keyboard)
{
    switch (keyboard) {
    case KeyboardType::phone: return Qt::ImhDialableCharactersOnly;
    case KeyboardType::emailAddress: return Qt::ImhEmailCharactersOnly;
    case KeyboardType::number: return Qt::ImhDigitsOnly;
    default: break;
    }
    return Qt::ImhNone;
}

LabelledDropdown::Options optionsOf(bool required)
{
    LabelledDropdown::Options options;
    options.required = required;
    // Marks hint and group rows, and rows with an empty id, as entries that can't be chosen.
    options.unselectable = [](const QString &value) { return value.isEmpty() || isPlaceholder(value); };
    return options;
}

} // namespace

// The hint must match exactly while a group needs only the prefix: "__group__north" is a
// placeholder, "__hint__2" is not.
bool isPlaceholder(const QString &value)
{
    return value == QLatin1String("__hint__") || value.startsWith(QLatin1String("__group__"));
}

QWidget *sectionHeader(MaterialIcon::Glyph icon, const QString &title)
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("sectionHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(12);
    auto *badge = MaterialIcon::label(icon, 20, ColorManager::mainColor);
    badge->setFixedSize(36, 36);
    badge->setAlignment(Qt::AlignCenter);
    // Style sheets read eight hex digits as #AARRGGBB: 1A is 26 of 255, a tint of about 10%.
    badge->setStyleSheet(QStringLiteral("background: #1A6758EA; border-radius: 8px;"));
    row->addWidget(badge);
    auto *text = new PlainLabel(title);
    text->setObjectName(QStringLiteral("title"));
    QFont font = text->font();
    font.setPixelSize(18);
    font.setWeight(QFont::DemiBold);
    text->setFont(font);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return header;
}

// The view is returned without a parent, so the caller has to put it in a layout or own it. The
// stretches above and below keep the circle and text centred vertically.
QWidget *loadingState()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("loadingState"));
    auto *column = new QVBoxLayout(view);
    column->addStretch();
    column->addWidget(new ProgressCircle(36, 4, ColorManager::mainColor), 0, Qt::AlignHCenter);
    auto *text = new PlainLabel(QStringLiteral("Loading delivery data..."));
    text->setObjectName(QStringLiteral("loadingText"));
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: #757575;"));
    column->addSpacing(16);
    column->addWidget(text);
    column->addStretch();
    return view;
}

// Gives exactly one item per row, in the same order. A row that is no object still yields an item,
// and a missing or null name becomes "Unknown". Ids are written as JSON strings whatever their
// type was.
Json::Array dropdownItems(const Json::Array &rows)
{
    Json::Array items;
    items.reserve(rows.size());
    for (const Json::Value &row : rows) {
        const Json::Object *object = row.if_object();
        const Json::Value *id = object ? object->if_contains("id") : nullptr;
        const Json::Value *name = object ? object->if_contains("name") : nullptr;
        items.push_back(Json::Object{
            {"id", Json::fromQString(textOf(id))},
            {"name", Json::fromQString(name && !name->is_null() ? textOf(name) : QStringLiteral("Unknown"))}});
    }
    return items;
}

QString dateText(QDate date)
{
    // Day first and without leading zeros: 5 March 2025 reads "5/3/2025".
    return DateText::format(date, u"d/M/yyyy");
}

QString timeText(QTime time)
{
    // The formatter is given a date and time together, so a fixed day carries the time; the
    // pattern prints only hours and minutes, as in "09:05".
    return DateText::format(QDateTime(QDate(2000, 1, 1), time), u"HH:mm");
}

EnhancedDropdown::EnhancedDropdown(const QString &label, ChangeHandler onChanged, bool required, QWidget *parent)
    : LabelledDropdown(label, std::move(onChanged), optionsOf(required), parent), _required(required)
{
}

// A required field without a current id gets an error with an empty message; any other case clears
// it. Only the id is tested, not whether a row holds it: "7" clears the error even when no row has
// that id.
void EnhancedDropdown::showRows(const Json::Array &rows, const std::optional<QString> &current)
{
    setItems(dropdownItems(rows), current);
    const bool missing = _required && (!current || current->isEmpty());
    setError(missing ? std::optional<QString>(QString()) : std::nullopt);
}

EnhancedTextField::EnhancedTextField(TextEditingController *controller, const QString &label, bool required,
                                     KeyboardType keyboard, QWidget *parent)
    : QWidget(parent), _label(caption(label, required))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_label, 0, Qt::AlignLeading);
    // The validator captures required and keyboard by value because it outlives this constructor's
    // parameters.
    _field = new OutlinedTextField(
        controller, QString(), [required, keyboard](const QString &text) { return check(text, required, keyboard); },
        true, GeneralField::look(), false, 1, 0, this);
    _field->setObjectName(QStringLiteral("field"));
    _field->setInputMethodHints(hintsOf(keyboard));
    column->addWidget(_field);
}

// No value means the text passes. A required empty text fails with an empty message, before the
// e-mail rule is reached; an optional empty e-mail passes. "bob" in an e-mail field gets the
// message, "a@b" passes. The text is not trimmed, so a single space counts as filled.
std::optional<QString> EnhancedTextField::check(const QString &text, bool required, KeyboardType keyboard)
{
    if (required && text.isEmpty())
        return QString();
    if (keyboard == KeyboardType::emailAddress && !text.isEmpty() && !text.contains(QLatin1Char('@')))
        return QStringLiteral("Please enter a valid email");
    return std::nullopt;
}

bool EnhancedTextField::validate()
{
    return _field->validate();
}

PickerField::PickerField(MaterialIcon::Glyph icon, const QString &label, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(caption(label, false), 0, Qt::AlignLeading);
    // pickerBox() sets _text here, and _updateLook() uses both _box and _text, so it can run only
    // after this.
    _box = pickerBox(icon, &_text, this);
    column->addWidget(_box);
    connect(_box, &QToolButton::clicked, this, std::move(onTap));
    _updateLook();
}

// Leaves the mark alone: a caller that marked the field red must call setMarked(false) itself once
// a value is there.
void PickerField::setValue(const QString &value, const QString &placeholder)
{
    _value = value;
    _placeholder = placeholder;
    _updateLook();
}

// Returns the placeholder while no value is set, so it tells what is on screen and not whether
// something was picked.
QString PickerField::shownText() const
{
    return _text->text();
}

void PickerField::setMarked(bool marked)
{
    _marked = marked;
    _updateLook();
}

// Single place that turns _value, _placeholder and _marked into the look; each setter stores its
// part and calls it. An empty value shows the placeholder in grey.
void PickerField::_updateLook()
{
    _text->setText(_value.isEmpty() ? _placeholder : _value);
    _text->setStyleSheet(
        QStringLiteral("color: %1;").arg(_value.isEmpty() ? hintGrey.name() : QStringLiteral("#0F172A")));
    _box->setStyleSheet(boxStyle(_marked));
}

// Same box as a PickerField but with the arrow at the end and no leading icon. It keeps neither
// ids nor a mark, just the text from setCount().
MultiSelectField::MultiSelectField(const QString &label, std::function<void()> onTap, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(caption(label, false), 0, Qt::AlignLeading);
    _box = new QToolButton(this);
    _box->setObjectName(QStringLiteral("box"));
    _box->setCursor(Qt::PointingHandCursor);
    _box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _box->setMinimumHeight(48);
    _box->setStyleSheet(boxStyle(false));
    auto *row = new QHBoxLayout(_box);
    row->setContentsMargins(12, 0, 12, 0);
    _text = new PlainLabel(_box);
    _text->setObjectName(QStringLiteral("value"));
    // Presses on the text fall through to the button underneath, so the whole box reacts.
    _text->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_text, 1);
    row->addWidget(MaterialIcon::label(MaterialIcon::keyboardArrowDown, 24, QColor(0, 0, 0, 138), _box));
    column->addWidget(_box);
    connect(_box, &QToolButton::clicked, this, std::move(onTap));
}

// 3 shows "3 selected"; 0 empties the box instead of showing a zero.
void MultiSelectField::setCount(qsizetype count)
{
    _text->setText(count > 0 ? QString::number(count) + QStringLiteral(" selected") : QString());
}

QString MultiSelectField::shownText() const
{
    return _text->text();
}

// The label, rows and chosen ids are taken by value so that they live in the coroutine while the
// dialog is open. Rows that are no objects are skipped here, unlike in dropdownItems(). For the
// subtitle a role wins over the members: role "Driver" with members "4" shows "Driver", and
// without the role "4 members".
QCoro::Task<std::optional<QStringList>> showMultiSelectDialog(QObject *context, QString label, Json::Array rows,
                                                              QStringList chosen)
{
    QList<ChoiceItem> items;
    for (const Json::Value &row : rows) {
        const Json::Object *object = row.if_object();
        if (!object)
            continue;
        const Json::Value *name = object->if_contains("name");
        QString subtitle;
        if (const Json::Value *role = object->if_contains("role"); role && !role->is_null())
            subtitle = textOf(role);
        else if (const Json::Value *members = object->if_contains("members"); members && !members->is_null())
            subtitle = textOf(members) + QStringLiteral(" members");
        items.append({textOf(object->if_contains("id")),
                      name && !name->is_null() ? textOf(name) : QStringLiteral("Unknown"), subtitle});
    }
    SelectionDialogOptions options;
    options.title = std::move(label);
    options.searchHint = std::nullopt;
    options.rowLook = SelectionRowLook::subtitle;
    options.buttons = SelectionButtons::cancelSave;
    options.listHeight = 240;
    co_return co_await showSelectionDialog(context, std::move(items), std::move(chosen), std::move(options));
}

SelectedOwnersPanel::SelectedOwnersPanel(Remove removeEmployee, Remove removeTeam, QWidget *parent)
    : QWidget(parent), _removeEmployee(std::move(removeEmployee)), _removeTeam(std::move(removeTeam))
{
    setObjectName(QStringLiteral("selectedOwners"));
    // A plain QWidget subclass paints a style sheet background only with this attribute. The rule
    // below names the panel itself, which keeps its border off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#selectedOwners { background: #0D6758EA; border: 1px solid #336758EA;"
                                 " border-radius: 12px; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    auto *heading = new PlainLabel(QStringLiteral("Selected Owners:"));
    QFont font = heading->font();
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    column->addWidget(heading, 0, Qt::AlignLeading);
}

// Rebuilds all chips on every call, while the heading from the constructor stays. An empty list
// gets no group; with both empty the heading still shows, so hiding the panel is left to the
// caller.
void SelectedOwnersPanel::showOwners(const QStringList &employees, const Json::Array &employeeRows,
                                     const QStringList &teams, const Json::Array &teamRows)
{
    // A chip's own press lands here: the old chips go once it has returned.
    if (_content) {
        // deleteLater() waits for the event loop, so the old chips are hidden now to keep them
        // from showing beside the new ones.
        _content->hide();
        _content->deleteLater();
    }
    _content = new QWidget(this);
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    if (!employees.isEmpty())
        column->addWidget(_chips(QStringLiteral("Employees:"), employees, employeeRows, _removeEmployee));
    if (!teams.isEmpty())
        column->addWidget(_chips(QStringLiteral("Teams:"), teams, teamRows, _removeTeam));
    layout()->addWidget(_content);
    _content->show();
}

// Makes one chip per id in the order given, named after the first row with that id. An id found in
// no row still gets a chip, "Unknown", so it can be removed too.
QWidget *SelectedOwnersPanel::_chips(const QString &heading, const QStringList &ids, const Json::Array &rows,
                                     const Remove &remove)
{
    auto *group = new QWidget;
    auto *column = new QVBoxLayout(group);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(6);
    auto *title = new PlainLabel(heading);
    title->setStyleSheet(QStringLiteral("color: #475569;"));
    column->addWidget(title, 0, Qt::AlignLeading);
    // Chips wrap a few to a line.
    QHBoxLayout *line = nullptr;
    int onLine = 0;
    for (const QString &id : ids) {
        QString name = QStringLiteral("Unknown");
        for (const Json::Value &row : rows) {
            const Json::Object *object = row.if_object();
            if (object && textOf(object->if_contains("id")) == id) {
                name = textOf(object->if_contains("name"));
                break;
            }
        }
        // A new line starts for the first chip and after every third: 7 ids give lines of 3, 3 and
        // 1.
        if (!line || onLine == 3) {
            line = new QHBoxLayout;
            line->setSpacing(6);
            column->addLayout(line);
            onLine = 0;
        }
        auto *chip = new QToolButton;
        chip->setObjectName(QStringLiteral("chip"));
        chip->setText(name);
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The tool button puts its icon before the text; giving the chip the opposite direction to
        // the panel moves the cancel icon behind the name.
        chip->setLayoutDirection(layoutDirection() == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight);
        chip->setIcon(MaterialIcon::icon(MaterialIcon::cancel, 16, QColor(0, 0, 0, 138)));
        chip->setToolTip(QStringLiteral("Delete"));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(QStringLiteral("QToolButton { background: white; border: 1px solid #CBD5E1;"
                                           " border-radius: 14px; padding: 4px 10px; color: #0F172A; }"));
        // The handler and id are copied, since both references end with this call or with the
        // caller's list, long before a click.
        connect(chip, &QToolButton::clicked, this, [remove, id] { remove(id); });
        line->addWidget(chip);
        ++onLine;
    }
    // Only the last line gets a stretch, which packs its chips at the start; without ids there is
    // no line at all.
    if (line)
        line->addStretch();
    return group;
}

// Looks only inside the current content, so replaced chips still waiting for deletion are not
// counted. The list is empty before the first showOwners().
QStringList SelectedOwnersPanel::chipTexts() const
{
    QStringList texts;
    if (!_content)
        return texts;
    for (const QToolButton *chip : _content->findChildren<QToolButton *>(QStringLiteral("chip")))
        texts.append(chip->text());
    return texts;
}

} // namespace DeliveryFields
