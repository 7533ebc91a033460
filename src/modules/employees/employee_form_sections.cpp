// The employee form's five sections, its drop-downs and its date pickers.
#include "modules/employees/employee_form_screen.h"
#include "modules/employees/employee_form_widgets.h"

#include "core/translations/app_translations.h"
#include "platform/date_dialogs.h"
#include "platform/leading_edge.h"
#include "platform/material_icon.h"
#include "platform/text_editing_controller.h"
#include "shared/components/selection_dialog.h"
#include "shared/network/color_manager.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/text/plain_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using MaterialIcon::Glyph;
// These glyphs are cast from their code numbers. _section takes a glyph as a plain int and casts
// it back, so a constant from here and one from MaterialIcon can be passed alike.
constexpr Glyph personOutline = Glyph(0xe7ff);
constexpr Glyph contactPhone = Glyph(0xe0cf);
constexpr Glyph money = Glyph(0xe57d);
constexpr Glyph lockOutline = Glyph(0xe899);
constexpr Glyph workOutline = Glyph(0xe943);
constexpr Glyph supervisorAccount = Glyph(0xe8d3);

const QColor greyText = QColor::fromRgba(0xFF9E9E9E);

// The text is looked up at the moment of the call. Headings and field captions therefore keep what
// they got when the section was built, while _redraw asks again for the captions of unset dates.
QString translated(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// This replaces the label's whole style sheet, so a label coloured here must not carry other style
// rules of its own. HexArgb writes the alpha first: the grey above becomes "#ff9e9e9e".
void paint(QLabel *label, const QColor &color)
{
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
}

// Installs the layout on the given widget, which then becomes the parent of whatever is added to
// the returned column. A widget takes one layout, so call this once for each widget.
QVBoxLayout *stack(QWidget *place, int spacing = 16)
{
    auto *column = new QVBoxLayout(place);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// The icon on a small light main-colour disc.
QIcon avatar(Glyph glyph)
{
    return QIcon(choiceAvatar(MaterialIcon::pixmap(glyph, 18, ColorManager::mainColor)));
}

// The option records of the drop-downs: the value as text and the name shown.
Json::Array options(const Json::Array &entries, std::string_view valueKey, const QString &unnamed)
{
    // The ids are turned into text because the form holds its choices as optional strings. A
    // language {"code": "en"} without a name becomes {"id": "en", "name": "Unknown"}, while an
    // unnamed employee gets an empty name.
    Json::Array items;
    for (const Json::Value &entry : entries) {
        // An entry that is not an object is skipped rather than failing the list, so positions in
        // the result need not match positions in the source list.
        const Json::Object *record = entry.if_object();
        if (!record)
            continue;
        const Json::Value *value = record->if_contains(valueKey);
        const Json::Value *name = record->if_contains("name");
        // A missing name and a null one are treated alike and get the substitute. An empty string
        // is neither, so it is kept as the name.
        const bool named = name && !name->is_null();
        items.push_back(
            Json::Object{{"id", Json::fromQString(EmployeeFormScreen::_textForm(value))},
                         {"name", Json::fromQString(named ? EmployeeFormScreen::_textForm(name) : unnamed)}});
    }
    return items;
}

// Icons are put on the items present now, so this has to follow setItems; items added later would
// have none.
void setIcons(LabelledDropdown *field, const QIcon &icon)
{
    QComboBox *combo = field->combo();
    combo->setIconSize(QSize(32, 32));
    for (int i = 0; i < combo->count(); ++i)
        combo->setItemIcon(i, icon);
}

} // namespace

// Wraps a section's content in a titled card and takes over the content, which callers create
// without a parent. The card is returned without a parent too, so the caller has to place it in a
// layout or give it an owner.
QWidget *EmployeeFormScreen::_section(const char *headingKey, int glyph, const QString &name, QWidget *content)
{
    auto *card = new QFrame;
    card->setObjectName(name);
    // The selector names this one card. QLabel is itself a QFrame, so a bare QFrame rule would
    // draw the border and rounded corners around the labels inside as well.
    card->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }").arg(name));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(MaterialIcon::label(Glyph(glyph), 24, ColorManager::mainColor, card));
    auto *text = new PlainLabel(translated(headingKey), card);
    text->setObjectName(QStringLiteral("heading"));
    text->setFont(sizedFont(18, QFont::Bold));
    paint(text, ColorManager::mainColorDark);
    text->setWordWrap(true);
    alignToLeadingEdge(text);
    heading->addWidget(text, 1);
    column->addLayout(heading);
    content->setParent(card);
    column->addWidget(content);
    return card;
}

// Passing a predicate does three things at once: the caption gets a star, the field gets a
// validator and the field joins _checkedFields. Without one the field is optional and none of
// these happen.
OutlinedTextField *EmployeeFormScreen::_textField(TextEditingController *controller, const char *captionKey,
                                                  const QString &name, std::function<bool()> checked)
{
    const QString caption = translated(captionKey) + (checked ? QStringLiteral(" *") : QString());
    FieldValidator check;
    if (checked) {
        // Marked without a message while the field is shown and empty.
        check = [checked](const QString &text) -> std::optional<QString> {
            // The predicate runs at each check, not when the field is built, so it follows the
            // switches as they stand. Blanks count as empty: "   " fails just as "" does. An empty
            // string returned here means failed, nullopt means passed.
            if (checked() && text.trimmed().isEmpty())
                return QString();
            return std::nullopt;
        };
    }
    auto *field = new EmployeeField::CustomTextFormField(controller, caption, std::move(check));
    field->setObjectName(name);
    if (checked)
        _checkedFields.append(field);
    return field;
}

// The flag is a pointer to member, so one handler serves every switch. The row does not set the
// switch's first state; that comes from _redraw, which reads the flag through the pair stored in
// _switches.
QWidget *EmployeeFormScreen::_switchRow(const char *captionKey, const QString &name, bool EmployeeFormScreen::*flag)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto *caption = new PlainLabel(translated(captionKey), row);
    caption->setFont(sizedFont(16));
    caption->setWordWrap(true);
    alignToLeadingEdge(caption);
    line->addWidget(caption, 1);
    auto *toggle = new SwitchButton(row);
    toggle->setObjectName(name);
    connect(toggle, &QAbstractButton::toggled, this, [this, flag](bool on) {
        // The flag is written before _redraw because the redraw derives visibility from it. The
        // loop below comes last because it needs both the new visibility and the new flag: with
        // remote access turned off, the username is hidden and its predicate is false, so
        // validating it again passes.
        this->*flag = on;
        _redraw();
        // A field that is taken away loses its mark, as it comes back unchecked.
        for (OutlinedTextField *field : std::as_const(_checkedFields)) {
            // isHidden tells whether the field itself was hidden. isVisible would also be false
            // whenever a parent is not on screen, which says nothing about the switches.
            if (field->isHidden())
                field->validate();
        }
    });
    line->addWidget(toggle);
    _switches.emplace_back(toggle, flag);
    return row;
}

// Hands the created label back through the text parameter so that _redraw can fill it later; until
// then the box has no text. The box owns the label, so the stored pointer is valid as long as the
// box is.
QWidget *EmployeeFormScreen::_dateBox(const QString &name, std::function<void()> pick, QLabel **text)
{
    auto *box = new PressableFrame(name, std::move(pick));
    box->setStyleSheet(
        QStringLiteral("QFrame#%1 { border: 1.5px solid #FDE3B5; border-radius: 8px; background: white; }"
                       "QFrame#%1:focus { border: 2px solid #6758EA; }")
            .arg(name));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 14, 12, 14);
    row->setSpacing(12);
    row->addWidget(MaterialIcon::label(MaterialIcon::calendarToday, 22, ColorManager::mainColor, box));
    *text = new PlainLabel(box);
    (*text)->setObjectName(name + QStringLiteral("Text"));
    (*text)->setFont(sizedFont(16));
    alignToLeadingEdge(*text);
    row->addWidget(*text, 1);
    return box;
}

// The predicate is constantly true, so the name is required both when creating and when editing.
QWidget *EmployeeFormScreen::_buildBasicInfoSection()
{
    auto *content = new QWidget;
    stack(content)->addWidget(
        _textField(_nameController, "Models.Employee.name", QStringLiteral("name"), [] { return true; }));
    return _section("Resources.Sections.basic_information", personOutline, QStringLiteral("basicInfo"), content);
}

// Two columns of equal width, with no required field. The stretch at the end of each keeps the
// fields at the top, so the right column's two fields line up with the first two of the left
// column's three.
QWidget *EmployeeFormScreen::_buildContactInfoSection()
{
    auto *content = new QWidget;
    auto *columns = new QHBoxLayout(content);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(16);
    auto *left = new QVBoxLayout;
    left->setSpacing(16);
    left->addWidget(
        _textField(_personalPhoneController, "Models.Employee.personal_phone", QStringLiteral("personalPhone")));
    left->addWidget(_textField(_addressController, "Models.Employee.address", QStringLiteral("address")));
    left->addWidget(_textField(_postalController, "Models.Employee.postal", QStringLiteral("postal")));
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->setSpacing(16);
    right->addWidget(
        _textField(_personalEmailController, "Models.Employee.personal_email", QStringLiteral("personalEmail")));
    right->addWidget(_textField(_cityController, "Models.Employee.city", QStringLiteral("city")));
    right->addStretch();
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    return _section("Resources.Sections.contact_information", contactPhone, QStringLiteral("contactInfo"), content);
}

// The end date box and the days-off field are both built here, but _redraw shows one or the other
// depending on _worksNoMore. Their pointers are kept in members for that purpose.
QWidget *EmployeeFormScreen::_buildPayRateSection()
{
    auto *content = new QWidget;
    QVBoxLayout *column = stack(content);
    column->addWidget(
        _switchRow("Models.Employee.active", QStringLiteral("activeSwitch"), &EmployeeFormScreen::_active));
    // The click handler drops the returned task. That does not cancel the picker: a QCoro task
    // starts running when called and carries on without its handle.
    column->addWidget(_dateBox(
        QStringLiteral("startDate"), [this] { _pickStartDate(); }, &_startDateText));
    column->addWidget(
        _switchRow("Models.Employee.end_date", QStringLiteral("worksNoMoreSwitch"), &EmployeeFormScreen::_worksNoMore));
    _endDateBox = _dateBox(
        QStringLiteral("endDate"), [this] { _pickEndDate(); }, &_endDateText);
    column->addWidget(_endDateBox);
    _daysOffField = _textField(_daysOffController, "Models.Employee.days_off", QStringLiteral("daysOff"));
    column->addWidget(_daysOffField);
    return _section("Resources.Sections.employee_pay_rate", money, QStringLiteral("payRate"), content);
}

QWidget *EmployeeFormScreen::_buildOnlineAccessSection()
{
    auto *content = new QWidget;
    QVBoxLayout *column = stack(content);
    column->addWidget(_switchRow("Models.Employee.remote_access", QStringLiteral("remoteAccessSwitch"),
                                 &EmployeeFormScreen::_remoteAccess));
    // The username and password predicates must match the conditions under which _redraw shows
    // these fields. If they differed, a hidden empty field could fail the check with nothing
    // visible to correct. The password is asked for when creating with remote access on, and not
    // when editing.
    _usernameField = _textField(_usernameController, "Models.Employee.username", QStringLiteral("username"),
                                [this] { return _remoteAccess; });
    column->addWidget(_usernameField);
    _passwordField = _textField(_passwordController, "Models.Employee.password", QStringLiteral("password"),
                                [this] { return _remoteAccess && !isEditMode(); });
    _passwordField->lineEdit()->setEchoMode(QLineEdit::Password);
    column->addWidget(_passwordField);
    column->addWidget(_switchRow("Models.Employee.enable_2_fa", QStringLiteral("twoFactorSwitch"),
                                 &EmployeeFormScreen::_emailTwoFactor));
    return _section("Resources.Sections.onlineAccess", lockOutline, QStringLiteral("onlineAccess"), content);
}

QWidget *EmployeeFormScreen::_buildWorkInfoSection()
{
    auto *content = new QWidget;
    QVBoxLayout *column = stack(content);
    column->addWidget(_textField(_workEmailController, "Models.Employee.work_email", QStringLiteral("workEmail"),
                                 [] { return true; }));
    column->addWidget(_textField(_workPhoneController, "Models.Employee.work_phone", QStringLiteral("workPhone"),
                                 [] { return true; }));
    column->addWidget(_buildManagerDropdown());
    column->addWidget(_buildSupervisorDropdown());
    column->addWidget(_buildRolesMultiSelect());
    column->addWidget(_buildLanguageDropdown());
    return _section("Resources.Sections.employee_work_info", workOutline, QStringLiteral("workInfo"), content);
}

// The pointer to member ties the drop-down to its choice, so choosing and clearing write straight
// into the form's state. Options are not loaded here; _showItems supplies them.
LabelledDropdown *EmployeeFormScreen::_buildDropdownField(const QString &caption, const QString &name,
                                                          std::optional<QString> EmployeeFormScreen::*value)
{
    LabelledDropdown::Options look;
    look.noOptionsText = QStringLiteral("No options available");
    look.clearable = true;
    // Clearing resets the optional instead of storing an empty string, which keeps "nothing
    // chosen" distinct from a value that happens to be empty.
    look.onClear = [this, value] {
        (this->*value).reset();
        _redraw();
    };
    auto *field = new LabelledDropdown(
        caption,
        [this, value](const QString &chosen) {
            this->*value = chosen;
            _redraw();
        },
        std::move(look));
    field->setObjectName(name);
    field->combo()->setMinimumHeight(48);
    return field;
}

LabelledDropdown *EmployeeFormScreen::_buildManagerDropdown()
{
    _managerField = _buildDropdownField(translated("Models.Employee.manager"), QStringLiteral("manager"),
                                        &EmployeeFormScreen::_selectedManager);
    return _managerField;
}

LabelledDropdown *EmployeeFormScreen::_buildSupervisorDropdown()
{
    _supervisorField = _buildDropdownField(translated("Models.Employee.supervisor"), QStringLiteral("supervisor"),
                                           &EmployeeFormScreen::_selectedSupervisor);
    return _supervisorField;
}

LabelledDropdown *EmployeeFormScreen::_buildLanguageDropdown()
{
    _languageField = _buildDropdownField(translated("Models.User.language"), QStringLiteral("language"),
                                         &EmployeeFormScreen::_selectedLanguage);
    return _languageField;
}

// Run this after the look-up lists or the record have changed. Each setItems comes before its
// setIcons, since the icons go onto the items just created. Employees are matched by "id",
// languages by "code".
void EmployeeFormScreen::_showItems()
{
    _managerField->setItems(options(_employeeList, "id", QString()), _selectedManager);
    setIcons(_managerField, avatar(MaterialIcon::person));
    _supervisorField->setItems(options(_employeeList, "id", QString()), _selectedSupervisor);
    setIcons(_supervisorField, avatar(supervisorAccount));
    _languageField->setItems(options(_languageList, "code", QStringLiteral("Unknown")), _selectedLanguage);
    setIcons(_languageField, MaterialIcon::icon(MaterialIcon::language, 22, ColorManager::mainColor));
}

// Brings the widgets in line with the state and can be repeated at will. It dereferences the
// widgets of several sections and the loading screen without checks, so they must be built before
// the first call.
void EmployeeFormScreen::_redraw()
{
    _form->setVisible(!_isLoading);
    _loadingScreen->setVisible(_isLoading);
    for (const auto &[toggle, flag] : _switches) {
        // Without the blocker, setChecked would emit toggled on a change, and the handler in
        // _switchRow would call _redraw again from inside this loop.
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(this->*flag);
    }
    _endDateBox->setVisible(_worksNoMore);
    _daysOffField->setVisible(!_worksNoMore);
    _usernameField->setVisible(_remoteAccess);
    _passwordField->setVisible(_remoteAccess && !isEditMode());
    const std::pair<QLabel *, const std::optional<DateTimeValue> *> dates[] = {{_startDateText, &_startDate},
                                                                               {_endDateText, &_endDate}};
    const char *captions[] = {"Models.Employee.start_date", "Models.Employee.end_date"};
    // The two arrays run in parallel, so their order must agree. A set date is shown in black,
    // such as 5/3/2024 for 5 March 2024; an unset one shows its caption in grey as a placeholder.
    for (int i = 0; i < 2; ++i) {
        const auto &[text, date] = dates[i];
        text->setText(*date ? DateText::format(**date, u"d/M/yyyy") : translated(captions[i]));
        paint(text, *date ? QColor(Qt::black) : greyText);
    }
    _managerField->setValue(_selectedManager);
    _supervisorField->setValue(_selectedSupervisor);
    _languageField->setValue(_selectedLanguage);
    _showRoles();
}

// Not a coroutine itself: it passes on the task of _pickDate, so awaiting it waits for the dialog
// to finish.
QCoro::Task<> EmployeeFormScreen::_pickStartDate()
{
    return _pickDate(&EmployeeFormScreen::_startDate);
}

QCoro::Task<> EmployeeFormScreen::_pickEndDate()
{
    return _pickDate(&EmployeeFormScreen::_endDate);
}

QCoro::Task<> EmployeeFormScreen::_pickDate(std::optional<DateTimeValue> EmployeeFormScreen::*date)
{
    // The form may be destroyed while the dialog is open, and the suspended coroutine would then
    // resume with a dangling this. The guard lives in the coroutine's frame and can still be
    // tested.
    const QPointer<EmployeeFormScreen> self(this);
    DateDialogOptions options;
    options.firstDate = QDate(2000, 1, 1);
    options.lastDate = QDate(2100, 1, 1);
    options.initialDate = (this->*date) ? (this->*date)->dateTime.date() : QDate::currentDate();
    const std::optional<QDate> picked = co_await showDateDialog(this, options);
    // The guard is tested before any member is touched. A dialog closed without a choice ends here
    // too and leaves the earlier date as it was.
    if (!self || !picked)
        co_return;
    // Only the day is picked, so the value becomes midnight local time, for example 2024-03-05
    // 00:00. A time of day that the earlier value held is replaced.
    this->*date = DateTimeValue{QDateTime(*picked, QTime(0, 0), Qt::LocalTime)};
    _redraw();
}
