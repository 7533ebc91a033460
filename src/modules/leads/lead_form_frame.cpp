/*
 * Builds the form that creates or edits a lead, with _differences deciding which of the two it is.
 * Callbacks write the user's choices into members, and _showItems, _showFiles and _redraw then
 * paint the drop-downs, the file lines and the rest from them. The fetch methods fill the lists
 * behind the drop-downs while the form is already usable. A save validates, uploads the picked
 * files one by one, builds the body from the members and hands it to the queue. The form can be
 * destroyed during any wait, so each coroutine checks a QPointer to it before touching a member
 * again.
 */
#include "modules/leads/lead_form_frame.h"

#include "Api/api_client.h"
#include "Api/get_list_api.h"
#include "core/translations/app_translations.h"
#include "modules/leads/lead_documents.h"
#include "platform/file_picker.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "platform/text_editing_controller.h"
#include "shared/components/attachment_sheet.h"
#include "shared/components/default_button.h"
#include "shared/components/form_check.h"
#include "shared/components/form_page.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/messenger.h"
#include "widgets/address/address_dropdown.h"
#include "widgets/address/address_leads_widget.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/text/plain_label.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcLeadForm, "orvane.leads.form")

using namespace std::chrono_literals;

namespace {

const QColor failedRed = QColor::fromRgba(0xFFF44336);
const QString notAvailable = QStringLiteral("N/A");
const QString uploadPicture = QStringLiteral("assets/icons/duotone-icons/files/upload.svg");
// In pixels. The edit form has no fixed figure: resizeEvent derives its box from the form's width.
constexpr int createFilesWidth = 200;
// The edit form shows status names cut to 70 pixels, countries and provinces to 200.
constexpr int editStatusNameWidth = 70;
constexpr int editPlaceNameWidth = 200;

QString translated(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

QFont dmSans(int size, int weight = QFont::Normal)
{
    QFont font(QStringLiteral("DMSans"));
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// The column of the place, under its title.
QVBoxLayout *titledColumn(QWidget *place, const char *titleKey)
{
    auto *column = new QVBoxLayout(place);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *title = new PlainLabel(translated(titleKey), place);
    title->setFont(dmSans(16, QFont::Medium));
    column->addWidget(title);
    return column;
}

// A key that holds something other than a text reads as an empty string, so the constructor can
// join the result without a check.
QString storedText(const QString &key)
{
    const Json::Value value = CacheHelper::getData(key);
    return value.is_string() ? Json::toQString(value.get_string()) : QString();
}

// Keeps "nothing chosen" apart from an empty text in the body: the first becomes JSON null, the
// second "".
Json::Value textOrNull(const std::optional<QString> &value)
{
    return value ? Json::fromQString(*value) : Json::Value(nullptr);
}

// The edit form's "N/A" entry stands for no value.
std::optional<QString> leadChoice(const QString &value)
{
    return value == notAvailable ? std::nullopt : std::optional<QString>(value);
}

Json::Object item(const QString &id, const QString &name)
{
    return Json::Object{{"id", Json::fromQString(id)}, {"name", Json::fromQString(name)}};
}

QString unknownName(const QString &value)
{
    return QStringLiteral("Unknown (") + value + QLatin1Char(')');
}

// Draws the drop-down's row of that value as a stand-in: "N/A" small in the
// main colour, an unknown value small, red and italic.
void markStandIn(LabelledDropdown *field, const QString &value, bool unknown)
{
    QComboBox *combo = field->combo();
    for (int i = combo->count() - 1; i >= 0; --i) {
        if (combo->itemData(i).toString() != value)
            continue;
        QFont font = combo->font();
        font.setPixelSize(12);
        font.setItalic(unknown);
        combo->setItemData(i, font, Qt::FontRole);
        combo->setItemData(i, QBrush(unknown ? failedRed : ColorManager::mainColor), Qt::ForegroundRole);
        return;
    }
}

// Picks the text that _load appends to its log line. A refusal and a rate limit both give the
// caller's own wording, a malformed or failed answer gives the error the lookup recorded, and a
// successful read gives an empty text.
QString whyNotRead(const GetListApi::LookupOutcome &outcome, const QString &refused)
{
    using Kind = GetListApi::LookupOutcome::Kind;
    switch (outcome.kind) {
    case Kind::Refused:
    case Kind::RateLimited: return refused;
    case Kind::WrongShape:
    case Kind::Failed: return outcome.error;
    case Kind::Read: break;
    }
    return {};
}

} // namespace

// The order matters: the column builders create the widgets that _showItems, _showFiles and
// _redraw write to, so those three run last, when the drop-downs, the file box, the save button
// and the spinner all exist. The controllers are children of the form and live as long as it does.
LeadFormFrame::LeadFormFrame(Differences differences, QWidget *parent)
    : QWidget(parent), _nameController(new TextEditingController({}, this)),
      _organizationNameController(new TextEditingController({}, this)),
      _departmentController(new TextEditingController({}, this)), _emailController(new TextEditingController({}, this)),
      _phoneController(new TextEditingController({}, this)), _websiteController(new TextEditingController({}, this)),
      _unitController(new TextEditingController({}, this)), _branchController(new TextEditingController({}, this)),
      _leadsDepartmentController(new TextEditingController({}, this)),
      _cityController(new TextEditingController({}, this)), _postalController(new TextEditingController({}, this)),
      _descriptionController(new TextEditingController({}, this)), _differences(std::move(differences))
{
    const QString link = storedText(QStringLiteral("link"));
    _baseUrl = link + QStringLiteral("api/");
    _storageUrl = LeadDocuments::storageUrl();
    _token = storedText(QStringLiteral("token"));

    QVBoxLayout *fields = FormPage::build(this, _differences.title);
    fields->setContentsMargins(16, 16, 16, 16);
    // Found by object name among the children, so this has to follow FormPage::build.
    _scroll = findChild<QScrollArea *>(QStringLiteral("form"));
    const auto always = [] { return true; };

    _textField(fields, _nameController, "Models.Leads.name", QStringLiteral("name"), always);
    fields->addWidget(_buildColumns(_buildBusinessColumn(), _buildOwnersColumn()));

    fields->addWidget(_sectionTitle("Resources.Sections.contact_information"));
    _textField(fields, _emailController, "Models.Leads.email", QStringLiteral("email"), always);
    _textField(fields, _phoneController, "Models.Leads.phone", QStringLiteral("phone"), always);
    _textField(fields, _websiteController, "Models.Leads.website", QStringLiteral("website"), always);
    _contactColumn = _listSection(fields, "Models.Leads.contact_person", QStringLiteral("addContact"),
                                  [this] { addContactPersonWidget(); });

    fields->addWidget(_sectionTitle("Resources.Sections.address_information"));
    _textField(fields, _unitController, "Models.Leads.unit", QStringLiteral("unit"), always);
    _textField(fields, _branchController, "Models.Leads.branch", QStringLiteral("branch"), always);
    _textField(fields, _leadsDepartmentController, "Models.Leads.department", QStringLiteral("leadsDepartment"),
               always);
    _textField(fields, _cityController, "Models.Leads.city", QStringLiteral("city"), always);
    _countryField = _buildDropdownField(
        "Models.Leads.country",
        [this](const QString &value) {
            _country = leadChoice(value);
            // A province belongs to its country, so a new country drops the old choice before
            // anything is drawn. Choosing "N/A" leaves _country empty, and the empty code then
            // makes fetchProvinces clear the list without a request. The returned task is not
            // kept: a QCoro task starts at once and runs on by itself.
            _prov.reset();
            _showItems();
            fetchProvinces(_country.value_or(QString()));
        },
        QStringLiteral("mainCountry"));
    fields->addWidget(_countryField);
    _provinceField = _buildDropdownField(
        "Models.Leads.prov",
        [this](const QString &value) {
            _prov = leadChoice(value);
            _showItems();
        },
        QStringLiteral("mainProvince"));
    fields->addWidget(_provinceField);
    _textField(fields, _postalController, "Models.Leads.postal", QStringLiteral("postal"), always);
    _addressColumn = _listSection(fields, "Models.Leads.others_address", QStringLiteral("addAddress"),
                                  [this] { addAddressWidget(); });

    fields->addWidget(_buildColumns(_buildFilesColumn(), _buildDescriptionColumn()));

    // The row brings both the button and the spinner; _redraw shows one or the other, depending on
    // _isLoading.
    const FormPage::SaveRow row = FormPage::saveRow([this] { _save(); }, _differences.saveLabel);
    _saveButton = row.button;
    _spinner = row.spinner;
    fields->addWidget(row.place);
    fields->addStretch();

    _showItems();
    _showFiles();
    _redraw();
}

OutlinedTextField *LeadFormFrame::_textField(QVBoxLayout *column, TextEditingController *controller,
                                             const char *labelKey, const QString &name, std::function<bool()> required)
{
    // The condition is a function so that it is asked at each validation and not once at
    // construction: the business fields are required while the box is ticked and pass when it is
    // not. Answering nullopt means the text passes; a failure carries no message of its own.
    FieldValidator validator = [required = std::move(required)](const QString &text) -> std::optional<QString> {
        if (!required() || !text.isEmpty())
            return std::nullopt;
        return QString();
    };
    const QString label = translated(labelKey);
    // The two branches create different classes, so one is cast to the shared base to give the
    // conditional a single type.
    OutlinedTextField *field =
        _differences.edit
            ? static_cast<OutlinedTextField *>(new LeadEditField::CustomTextFormField(controller, label, validator))
            : new GeneralField::CustomTextFormField(controller, label, validator, true);
    field->setObjectName(name);
    column->addWidget(field);
    // _validate walks this list, so a field made here is checked on save without further wiring.
    _checkedFields.append(field);
    return field;
}

// Made without a parent; the layout it is added to gives it to the widget that owns that layout.
QLabel *LeadFormFrame::_sectionTitle(const char *key) const
{
    auto *title = new PlainLabel(translated(key));
    title->setObjectName(QStringLiteral("sectionTitle"));
    title->setFont(dmSans(18, QFont::Bold));
    title->setWordWrap(true);
    return title;
}

LabelledDropdown *LeadFormFrame::_buildDropdownField(const char *labelKey,
                                                     std::function<void(const QString &)> onChanged,
                                                     const QString &name)
{
    auto *field = new AddressDropdown(translated(labelKey), std::move(onChanged));
    field->setObjectName(name);
    return field;
}

QWidget *LeadFormFrame::_buildColumns(QWidget *start, QWidget *end)
{
    // Each column 45 % of the width, the rest between them.
    auto *place = new QWidget;
    // The stretches 9, 2 and 9 add up to 20, so on a row 1000 pixels wide each column gets 450 and
    // the gap 100, as far as the minimum sizes allow.
    auto *row = new QHBoxLayout(place);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(start, 9, Qt::AlignTop);
    row->addStretch(2);
    row->addWidget(end, 9, Qt::AlignTop);
    return place;
}

QWidget *LeadFormFrame::_buildBusinessColumn()
{
    auto *place = new QWidget;
    auto *column = new QVBoxLayout(place);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    _businessBox = new QCheckBox(translated("Resources.Sections.business"), place);
    _businessBox->setObjectName(QStringLiteral("businessBox"));
    _businessBox->setFont(dmSans(16, QFont::Bold));
    _businessBox->setCursor(Qt::PointingHandCursor);
    // The tick is stored first, because _redraw reads _isBusiness to show or hide the fields below
    // the box. The validators of those fields read the same member.
    connect(_businessBox, &QCheckBox::toggled, this, [this](bool on) {
        _isBusiness = on;
        _redraw();
    });
    column->addWidget(_businessBox);
    _businessFields = new QWidget(place);
    auto *business = new QVBoxLayout(_businessFields);
    business->setContentsMargins(0, 0, 0, 0);
    business->setSpacing(16);
    const auto whileBusiness = [this] { return _isBusiness; };
    _textField(business, _organizationNameController, "Models.Leads.organization_name",
               QStringLiteral("organizationName"), whileBusiness);
    _textField(business, _departmentController, "Models.Leads.department", QStringLiteral("department"), whileBusiness);
    column->addWidget(_businessFields);
    return place;
}

QWidget *LeadFormFrame::_buildOwnersColumn()
{
    auto *place = new QWidget;
    auto *column = new QVBoxLayout(place);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The choice goes through leadChoice, so picking "N/A" stores no status, and _showItems then
    // rebuilds the list around the new value. That also removes an "Unknown" row that the former
    // value needed.
    _statusField = new LabelledDropdown(translated("Models.Leads.status"), [this](const QString &value) {
        _status = leadChoice(value);
        _showItems();
    });
    _statusField->setObjectName(QStringLiteral("status"));
    column->addWidget(_statusField);
    column->addWidget(_sectionTitle("Resources.Sections.owners"));

    LabelledDropdown::Options typeOptions;
    typeOptions.icon = MaterialIcon::pixmap(MaterialIcon::list, 22, ColorManager::mainColor);
    typeOptions.outlined = false;
    _assignTypeField = new LabelledDropdown(
        translated("Models.Leads.assign_type"),
        [this](const QString &value) {
            // Both redraws are needed: _showItems renews the drop-down, and _redraw renews the
            // names under "assign to", which come from the employees or the teams depending on
            // this type.
            _assignType = value;
            _showItems();
            _redraw();
        },
        std::move(typeOptions));
    _assignTypeField->setObjectName(QStringLiteral("assignType"));
    auto *typeBox = new QFrame(place);
    typeBox->setObjectName(QStringLiteral("assignTypeBox"));
    // The selector names the box itself. QLabel is a QFrame too, so a plain QFrame rule would draw
    // the border around the labels inside as well.
    typeBox->setStyleSheet(QStringLiteral("QFrame#assignTypeBox { border: 1px solid #CBD5E1; border-radius: 8px; }"));
    auto *typeRow = new QVBoxLayout(typeBox);
    typeRow->setContentsMargins(8, 8, 8, 8);
    typeRow->addWidget(_assignTypeField);
    column->addWidget(typeBox);

    auto *assignBox = new QFrame(place);
    assignBox->setObjectName(QStringLiteral("assignToBox"));
    assignBox->setStyleSheet(QStringLiteral("QFrame#assignToBox { border: 1px solid #CBD5E1; border-radius: 8px; }"));
    auto *assignRow = new QHBoxLayout(assignBox);
    assignRow->setContentsMargins(12, 8, 8, 8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *label = new PlainLabel(translated("Models.Leads.assign_to"), assignBox);
    label->setFont(dmSans(14, QFont::Medium));
    texts->addWidget(label);
    _assignToNames = new QLabel(assignBox);
    _assignToNames->setObjectName(QStringLiteral("assignToNames"));
    // The names come from loaded lists; as plain text, a name containing markup is shown letter by
    // letter and not rendered.
    _assignToNames->setTextFormat(Qt::PlainText);
    _assignToNames->setWordWrap(true);
    _assignToNames->setFont(dmSans(14));
    texts->addWidget(_assignToNames);
    assignRow->addLayout(texts, 1);
    _assignToArrow = new QToolButton(assignBox);
    _assignToArrow->setObjectName(QStringLiteral("assignToArrow"));
    _assignToArrow->setIcon(MaterialIcon::icon(MaterialIcon::expandMore, 24, ColorManager::mainColor));
    _assignToArrow->setAutoRaise(true);
    _assignToArrow->setCursor(Qt::PointingHandCursor);
    connect(_assignToArrow, &QToolButton::clicked, this, &LeadFormFrame::_showAssignMenu);
    assignRow->addWidget(_assignToArrow);
    column->addWidget(assignBox);
    return place;
}

QWidget *LeadFormFrame::_buildFilesColumn()
{
    auto *place = new QWidget;
    QVBoxLayout *column = titledColumn(place, "Models.Leads.files");
    _filesBox = new QFrame(place);
    _filesBox->setObjectName(QStringLiteral("filesBox"));
    _filesBox->setStyleSheet(QStringLiteral("QFrame#filesBox { border: 1px solid #BDBDBD; border-radius: 8px; }"));
    // Stays empty here: _showFiles fills this layout and rebuilds it after each change, while
    // resizeEvent sets the width of the box.
    _fileLines = new QVBoxLayout(_filesBox);
    _fileLines->setContentsMargins(8, 8, 8, 8);
    _fileLines->setSpacing(4);
    column->addWidget(_filesBox, 0, Qt::AlignLeading);

    QToolButton *tile =
        AttachmentSheet::tile(QStringLiteral("uploadTile"), uploadPicture, translated("Resources.Actions.upload_file"));
    connect(tile, &QToolButton::clicked, this, &LeadFormFrame::_showAttachmentDialog);
    column->addWidget(tile, 0, Qt::AlignLeading);
    return place;
}

QWidget *LeadFormFrame::_buildDescriptionColumn()
{
    auto *place = new QWidget;
    QVBoxLayout *column = titledColumn(place, "Models.Leads.description");
    // Five lines, any length.
    auto *description =
        new OutlinedTextField(_descriptionController, QString(), {}, true, GeneralField::look(), true, 5, 0, place);
    description->setObjectName(QStringLiteral("description"));
    column->addWidget(description);
    return place;
}

// Returns the inner layout, which sits between the title and the add button. Rows appended to it
// later therefore stay above the button, and the caller keeps the pointer to add more.
QVBoxLayout *LeadFormFrame::_listSection(QVBoxLayout *column, const char *titleKey, const QString &buttonName,
                                         std::function<void()> add)
{
    column->addWidget(_sectionTitle(titleKey));
    auto *list = new QVBoxLayout;
    list->setSpacing(8);
    column->addLayout(list);
    auto *button = new QToolButton;
    button->setObjectName(buttonName);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIcon(MaterialIcon::icon(MaterialIcon::add, 20, ColorManager::mainColor));
    button->setText(translated("Resources.Actions.add"));
    button->setFont(dmSans(14, QFont::DemiBold));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { color: #6758EA; border: 1px solid #6758EA;"
                                         " border-radius: 8px; padding: 6px 12px; background: transparent; }"));
    connect(button, &QToolButton::clicked, this, std::move(add));
    column->addWidget(button, 0, Qt::AlignLeading);
    return list;
}

void LeadFormFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // At a width of 1000 the names may take 300 pixels before they wrap; the file box gets 400 in
    // the edit form and stays at 200 in the create form. The lower bound of 1 keeps a very narrow
    // form from asking for a width of zero.
    _assignToNames->setMaximumWidth(std::max(1, width() * 3 / 10));
    _filesBox->setFixedWidth(_differences.edit ? std::max(1, int(width() / 2.5)) : createFilesWidth);
}

// Gives the entries to offer and, through shown, the id to select. The create form takes the list
// as it is. The edit form keeps the first entry of each id, adds "N/A" if it is not listed, and
// adds a row for a value the list does not know: ids 1, 2, 2 with the value 7 become 1, 2, "N/A"
// and "Unknown (7)", with 7 selected. A lead can thus be shown before its lists have loaded.
Json::Array LeadFormFrame::_dropdownItems(const Json::Array &items, const std::optional<QString> &value,
                                          QString &shown) const
{
    if (!_differences.edit) {
        shown = value.value_or(QString());
        return items;
    }
    Json::Array offered;
    QStringList seen;
    for (const Json::Value &entry : items) {
        const QString id = LabelledDropdown::idOf(entry);
        if (seen.contains(id))
            continue;
        seen.append(id);
        offered.push_back(entry);
    }
    if (!seen.contains(notAvailable)) {
        seen.append(notAvailable);
        offered.push_back(item(notAvailable, notAvailable));
    }
    shown = value.value_or(notAvailable);
    if (!seen.contains(shown))
        offered.push_back(item(shown, unknownName(shown)));
    return offered;
}

// Zero means the names are not cut, which _setDropdown uses directly as its condition. The create
// form cuts nothing.
int LeadFormFrame::_nameWidth(const LabelledDropdown *field) const
{
    if (!_differences.edit)
        return 0;
    if (field == _statusField)
        return editStatusNameWidth;
    return field == _countryField || field == _provinceField ? editPlaceNameWidth : 0;
}

void LeadFormFrame::_setDropdown(LabelledDropdown *field, const Json::Array &items, const std::optional<QString> &value)
{
    // The listed names are cut to their width; the form's own N/A and Unknown entries are not.
    Json::Array shownItems = items;
    // Works on the copy, so the member list keeps its full names and a later redraw starts from
    // them again. Entries that are not objects or have no "name" are left as they are; ids are not
    // touched, so the selection still matches.
    if (const int width = _nameWidth(field)) {
        for (Json::Value &entry : shownItems) {
            Json::Object *item = entry.if_object();
            const Json::Value *name = item ? item->if_contains("name") : nullptr;
            if (name)
                (*item)["name"] =
                    Json::fromQString(field->clippedName(QString::fromStdString(Json::mapText(*name)), width));
        }
    }
    QString shown;
    const Json::Array offered = _dropdownItems(shownItems, value, shown);
    // Without a value the create form passes nullopt, which selects nothing. The edit form has a
    // selection in every case, if need be the "N/A" that _dropdownItems put into shown.
    field->setItems(offered, _differences.edit || value ? std::optional<QString>(shown) : std::nullopt);
    if (!_differences.edit)
        return;
    const auto listed = [&items](const QString &value) {
        return std::any_of(items.begin(), items.end(),
                           [&value](const Json::Value &entry) { return LabelledDropdown::idOf(entry) == value; });
    };
    if (!listed(notAvailable))
        markStandIn(field, notAvailable, false);
    if (shown != notAvailable && !listed(shown))
        markStandIn(field, shown, true);
}

// A type other than "0" or "10" gets a row of its own after the two fixed ones: "5" gives
// Employee, Team and "Unknown (5)".
Json::Array LeadFormFrame::_getAssignTypeItems(const std::optional<QString> &current) const
{
    Json::Array items{item(QStringLiteral("0"), translated("Resources.Selects.employee")),
                      item(QStringLiteral("10"), translated("Resources.Selects.team"))};
    if (current && *current != u"0" && *current != u"10")
        items.push_back(item(*current, unknownName(*current)));
    return items;
}

// Decides what the drop-down shows and leaves _assignType as it is. No type at all gives "0", like
// any unknown one.
QString LeadFormFrame::_getValidAssignTypeValue(const std::optional<QString> &current)
{
    return current && (*current == u"0" || *current == u"10") ? *current : QStringLiteral("0");
}

// Rebuilds all four drop-downs from the lists and the chosen values. Call it after changing any of
// those members; it is cheap to reason about because it keeps no state between calls.
void LeadFormFrame::_showItems()
{
    _setDropdown(_statusField, _statuses, _status);
    _setDropdown(_countryField, _countries, _country);
    _setDropdown(_provinceField, _provinces, _prov);
    _assignTypeField->setItems(_getAssignTypeItems(_assignType), _getValidAssignTypeValue(_assignType));
    if (_assignType && *_assignType != _getValidAssignTypeValue(_assignType))
        markStandIn(_assignTypeField, *_assignType, true);
}

const Json::Array &LeadFormFrame::_getMenuItems() const
{
    return _assignType == QStringLiteral("0") ? _employees : _teams;
}

// The names follow the order of the list and not the order of choice: ids 3 and 1 chosen from a
// list 1, 2, 3 give the names of 1 and 3. A chosen id that the current list lacks gives no name
// but stays in _assignTo.
QStringList LeadFormFrame::_getSelectedNames() const
{
    QStringList names;
    for (const Json::Value &entry : _getMenuItems()) {
        if (_assignTo.contains(LabelledDropdown::idOf(entry)))
            names.append(entry.is_object() ? Json::text(entry.get_object(), "name") : QString());
    }
    return names;
}

void LeadFormFrame::_onMenuItemSelected(const QString &id)
{
    if (id.isEmpty())
        return;
    // Works as a toggle: removeOne answers false when the id was not chosen yet, and then it is
    // added. Entries with an empty id are turned away above, as they could not be told apart.
    if (!_assignTo.removeOne(id))
        _assignTo.append(id);
    _redraw();
}

void LeadFormFrame::_showAssignMenu()
{
    // An earlier menu is closed before a new one is built, so that the ticks on screen always come
    // from the current _assignTo.
    if (_assignToMenu)
        _assignToMenu->close();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("assignToMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 24px 0 32px; }"));
    for (const Json::Value &entry : _getMenuItems()) {
        const QString id = LabelledDropdown::idOf(entry);
        QAction *action = menu->addAction(entry.is_object() ? Json::text(entry.get_object(), "name") : QString());
        action->setData(id);
        action->setCheckable(true);
        action->setChecked(_assignTo.contains(id));
        // The id is captured by value because the menu outlives this loop and this method: popup
        // returns at once, and the choice arrives later through the signal.
        connect(action, &QAction::triggered, this, [this, id] { _onMenuItemSelected(id); });
    }
    _assignToMenu = menu;
    menu->popup(_assignToArrow->mapToGlobal(QPoint(0, _assignToArrow->height())));
}

// Brings the simple widgets in line with the members: the business part, the assigned names, and
// the button or the spinner. Drop-down entries and file lines have their own methods and are not
// renewed here.
void LeadFormFrame::_redraw()
{
    {
        // Without the blocker, a changed tick would emit toggled, whose handler calls this method
        // again.
        const QSignalBlocker quiet(_businessBox);
        _businessBox->setChecked(_isBusiness);
    }
    _businessFields->setVisible(_isBusiness);
    _assignToNames->setText(_getSelectedNames().join(QStringLiteral(", ")));
    _saveButton->setVisible(!_isLoading);
    _spinner->setVisible(_isLoading);
}

void LeadFormFrame::_showFiles()
{
    // Taking a line out of the layout leaves its widget alive, and deleting the layout item does
    // not delete the widget either, so both are dealt with separately.
    while (QLayoutItem *line = _fileLines->takeAt(0)) {
        if (QWidget *widget = line->widget()) {
            // Out of the form at once; deleted once its own click has ended.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete line;
    }
    if (_differences.edit) {
        for (std::size_t i = 0; i < _files.size(); ++i) {
            const QString path = LeadDocuments::pathOf(_files[i]);
            // The remove action holds an index into _files. That works because _showFiles rebuilds
            // all the lines right after an entry is erased, which gives each remaining line its
            // new index: with the first of three gone, the former second is 0. The path for
            // opening is a copy and does not depend on the index.
            _fileLines->addWidget(_fileLine(
                LeadDocuments::fileName(path),
                [this, i] {
                    if (i < _files.size())
                        _files.erase(_files.begin() + std::ptrdiff_t(i));
                    _showFiles();
                },
                [this, path] { LeadDocuments::open(_storageUrl, path); }));
        }
    }
    for (const PickedFile &picked : std::as_const(_pickedFiles)) {
        // A picked file is removed by its serial and not by its path, since the same document can
        // be picked twice. Its line gets no open action, which _fileLine turns into a plain label.
        const int serial = picked.serial;
        _fileLines->addWidget(_fileLine(LeadDocuments::fileName(picked.path),
                                        [this, serial] {
                                            _pickedFiles.removeIf(
                                                [serial](const PickedFile &file) { return file.serial == serial; });
                                            _showFiles();
                                        },
                                        {}));
    }
    if (_fileLines->isEmpty() && !_differences.edit) {
        auto *empty = new PlainLabel(translated("Resources.Sections.empty"));
        empty->setObjectName(QStringLiteral("filesEmpty"));
        empty->setFont(dmSans(14));
        _fileLines->addWidget(empty);
    }
}

QWidget *LeadFormFrame::_fileLine(const QString &name, std::function<void()> remove, std::function<void()> open)
{
    auto *line = new QWidget;
    // Whether there is an open action decides the kind of line: stored documents get a clickable
    // name, newly picked ones a label. The name has to be set before open is moved into the
    // connection below.
    line->setObjectName(open ? QStringLiteral("storedFile") : QStringLiteral("pickedFile"));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    if (open) {
        auto *link = new QToolButton(line);
        link->setObjectName(QStringLiteral("openFile"));
        link->setText(name);
        link->setFont(dmSans(12));
        link->setAutoRaise(true);
        link->setCursor(Qt::PointingHandCursor);
        connect(link, &QToolButton::clicked, this, std::move(open));
        row->addWidget(link, 1, Qt::AlignLeading);
    } else {
        auto *label = new QLabel(name, line);
        label->setObjectName(QStringLiteral("fileName"));
        label->setTextFormat(Qt::PlainText);
        label->setFont(dmSans(14));
        label->setWordWrap(true);
        row->addWidget(label, 1);
    }
    auto *removeButton = new QToolButton(line);
    removeButton->setObjectName(QStringLiteral("removeFile"));
    removeButton->setIcon(MaterialIcon::icon(MaterialIcon::deleteIcon, 20, failedRed));
    removeButton->setAutoRaise(true);
    removeButton->setCursor(Qt::PointingHandCursor);
    connect(removeButton, &QToolButton::clicked, this, std::move(remove));
    row->addWidget(removeButton);
    return line;
}

QStringList LeadFormFrame::pickedFiles() const
{
    QStringList paths;
    for (const PickedFile &picked : _pickedFiles)
        paths.append(picked.path);
    return paths;
}

QCoro::Task<> LeadFormFrame::fetchStatus()
{
    // Passes on _load's task. With both texts left empty, a failed read leaves no line in the log.
    return _load(QStringLiteral("getLeadsStatus"), false, &LeadFormFrame::_statuses, {}, {});
}

QCoro::Task<> LeadFormFrame::fetchCountries()
{
    return _load(QStringLiteral("getCountries"), true, &LeadFormFrame::_countries, {}, {});
}

QCoro::Task<> LeadFormFrame::fetchEmployees()
{
    // A refused request is logged as "Error fetching employees: Failed to load users"; for a
    // failed one the lookup's own error follows the colon.
    return _load(QStringLiteral("getEmployees"), false, &LeadFormFrame::_employees,
                 QStringLiteral("Error fetching employees: "), QStringLiteral("Failed to load users"));
}

QCoro::Task<> LeadFormFrame::fetchTeamNames()
{
    return _load(QStringLiteral("getTeamNames"), false, &LeadFormFrame::_teams,
                 QStringLiteral("Error fetching teams: "), QStringLiteral("Failed to load teams"));
}

// Shared by the lookups that need no request body; the member pointer says which list to fill. The
// texts are taken by value because the coroutine goes on after its caller has returned, when a
// reference could dangle.
QCoro::Task<> LeadFormFrame::_load(QString endpoint, bool sendsContentType, Json::Array LeadFormFrame::*list,
                                   QString errorLine, QString refusedText)
{
    const QPointer<LeadFormFrame> self(this);
    ++_loadsRunning;
    _redraw();
    GetListApi::LookupRequest request;
    request.endpoint = std::move(endpoint);
    request.sendsContentType = sendsContentType;
    const GetListApi::LookupOutcome outcome = co_await GetListApi::lookup(std::move(request));
    if (!self)
        co_return;
    // Lowered whatever the outcome, to match the increment above, but only after the check that
    // the form still exists.
    --_loadsRunning;
    // Only a successful read replaces the list; after a failure the form goes on with the entries
    // it had.
    if (outcome.kind == GetListApi::LookupOutcome::Kind::Read)
        this->*list = outcome.items;
    else if (!errorLine.isEmpty())
        qCWarning(lcLeadForm).noquote() << errorLine + whyNotRead(outcome, refusedText);
    _showItems();
    _redraw();
}

QCoro::Task<> LeadFormFrame::fetchProvinces(QString countryCode)
{
    const QPointer<LeadFormFrame> self(this);
    // Each call takes a new number, also one with an empty code. If the user picks one country (1)
    // and then another (2), a late answer to the first finds 1 against 2 and is dropped, so the
    // provinces shown belong to the last country chosen.
    const int lookup = ++_provinceLookup;
    if (countryCode.isEmpty()) {
        // No country has no provinces; an answer still on its way is dropped.
        _provinces = Json::Array();
        _showItems();
        _redraw();
        co_return;
    }
    ++_loadsRunning;
    GetListApi::LookupRequest request;
    request.endpoint = QStringLiteral("getProvinces");
    request.body = Json::Object{{"countryCode", Json::fromQString(countryCode)}};
    request.sendsContentType = true;
    const GetListApi::LookupOutcome outcome = co_await GetListApi::lookup(std::move(request));
    if (!self)
        co_return;
    --_loadsRunning;
    if (outcome.kind == GetListApi::LookupOutcome::Kind::Read && lookup == _provinceLookup) {
        _provinces = outcome.items;
        _showItems();
    }
    _redraw();
}

void LeadFormFrame::addContactPersonWidget()
{
    _addContactRow(std::nullopt);
}

Leads::ContactPersonWidget *
LeadFormFrame::_addContactRow(const std::optional<Leads::ContactPersonWidget::Opening> &opening)
{
    const auto remove = [this](Leads::ContactPersonWidget *row) { _removeContactRow(row); };
    // The create form's rows always start blank and ignore opening; the edit form uses it, or a
    // default one when none is given.
    auto *row = _differences.edit
                    ? new Leads::ContactPersonWidget(remove, opening.value_or(Leads::ContactPersonWidget::Opening{}))
                    : new Leads::ContactPersonWidget(remove);
    _contactPersonWidgets.append(row);
    _contactColumn->addWidget(row);
    return row;
}

void LeadFormFrame::_removeContactRow(Leads::ContactPersonWidget *row)
{
    // Answers false when the row has already been taken out, so a second call for the same row
    // does nothing. The deletion is deferred because the call comes from within the row itself.
    if (!_contactPersonWidgets.removeOne(row))
        return;
    row->hide();
    row->deleteLater();
}

void LeadFormFrame::addAddressWidget()
{
    // A new row starts with the country and province last chosen in any of the other address rows,
    // and with empty texts.
    _addAddressRow({}, _lastAddressCountry, _lastAddressProv);
}

AddressLeadsWidget *LeadFormFrame::_addAddressRow(const QStringList &texts, std::optional<QString> country,
                                                  std::optional<QString> province)
{
    // The row's texts live as long as the row.
    auto *holder = new QObject(this);
    // QStringList::value gives an empty text past the end of the list, so a new row can pass an
    // empty list. The order is unit, branch, department, city, postal.
    const RowTexts controllers{
        new TextEditingController(texts.value(0), holder), new TextEditingController(texts.value(1), holder),
        new TextEditingController(texts.value(2), holder), new TextEditingController(texts.value(3), holder),
        new TextEditingController(texts.value(4), holder)};
    auto *row = new AddressLeadsWidget(
        _countries,
        {controllers.unit, controllers.branch, controllers.department, controllers.city, controllers.postal},
        std::move(country), std::move(province),
        AddressCallbacks{[this](const QString &chosen) { _lastAddressCountry = chosen; },
                         [this](const std::optional<QString> &chosen) { _lastAddressProv = chosen; }, nullptr});
    // The controllers had to exist before the row that uses them, so their holder first belongs to
    // the form. From here on it goes when the row goes.
    holder->setParent(row);
    row->setObjectName(QStringLiteral("otherAddress"));
    // Each row's delete removes that row.
    connect(row->deleteButton(), &QPushButton::clicked, this, [this, row] { _removeAddressRow(row); });
    _addressWidgets.append(row);
    _rowTexts.insert(row, controllers);
    _addressColumn->addWidget(row);
    return row;
}

void LeadFormFrame::_removeAddressRow(AddressLeadsWidget *row)
{
    if (!_addressWidgets.removeOne(row))
        return;
    // Removed together with the row, so that _rowTexts keeps no entry whose controllers are about
    // to be deleted with it. _body looks up the texts of each row still listed in _addressWidgets.
    _rowTexts.remove(row);
    row->hide();
    row->deleteLater();
}

void LeadFormFrame::_showAttachmentDialog()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // The sheet's action may run when the form is already gone, so it holds a QPointer and not
    // this.
    const QPointer<LeadFormFrame> self(this);
    AttachmentSheet::open(navigator, {{{AttachmentSheet::tile(QStringLiteral("pickDocuments"), uploadPicture,
                                                              translated("Resources.Actions.upload_file")),
                                        [self] {
                                            if (self)
                                                self->_pickDocuments();
                                        }}}});
}

QCoro::Task<> LeadFormFrame::_pickDocuments()
{
    const QPointer<LeadFormFrame> self(this);
    const QPointer<QObject> context(this);
    FilePicker::Request request;
    request.kind = FilePicker::Kind::Documents;
    request.extensions = {"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx"};
    request.multiple = true;
    const std::optional<QStringList> chosen = co_await FilePicker::instance().pick(request, context);
    // Without a choice the list stays as it was, and so it does when the form was closed while the
    // picker was open.
    if (!self || !chosen)
        co_return;
    for (const QString &path : *chosen)
        _pickedFiles.append(PickedFile{path, std::nullopt, ++_nextSerial});
    _showFiles();
}

bool LeadFormFrame::_validate()
{
    bool valid = true;
    // The call stands before "&& valid" on purpose of order: the other way round, the first
    // failure would skip the remaining checks, and the user would see one marked field at a time.
    // The same holds for the contact rows.
    for (OutlinedTextField *field : std::as_const(_checkedFields))
        valid = field->validate() && valid;
    for (Leads::ContactPersonWidget *row : std::as_const(_contactPersonWidgets))
        valid = row->validate() && valid;
    if (!valid)
        FormCheck::revealFirstMarked(this);
    return valid;
}

// Gives an error text, or nullopt when every picked file has its answer. Answers are kept in
// _pickedFiles, so a save repeated after a failure on the third file sends the third onwards and
// not the first two again. It also gives nullopt when the form is gone, so the caller has to check
// that first.
QCoro::Task<std::optional<QString>> LeadFormFrame::_uploadPending()
{
    const QPointer<LeadFormFrame> self(this);
    for (;;) {
        // Searches anew in each round, because files can be added or removed during the wait and
        // an iterator would not survive that. Path and serial are copied out for the same reason.
        const auto next = std::find_if(_pickedFiles.cbegin(), _pickedFiles.cend(),
                                       [](const PickedFile &picked) { return !picked.answer; });
        if (next == _pickedFiles.cend())
            co_return std::nullopt;
        const QString path = next->path;
        const int serial = next->serial;
        // A picked file can be moved or deleted before the save, so this is checked right before
        // its upload. A directory fails here too.
        if (!QFileInfo(path).isFile())
            co_return QStringLiteral("File does not exist: ") + path;
        const QUrl url(_baseUrl + QStringLiteral("upload-file"));
        const HttpHeaders headers{ApiHeaders::authorization(_token)};
        const ApiResponse response = co_await ApiClient::uploadFile(url, headers, path, "file");
        if (!self)
            co_return std::nullopt;
        const QString failed = QStringLiteral("Failed to upload file: ") + path;
        if (!response.answered())
            co_return failed + QStringLiteral(". Error: ") + response.error;
        if (response.status != 200)
            co_return failed + QStringLiteral(". Status code: ") + QString::number(response.status);
        std::optional<Json::Value> answer = response.json();
        // The answer itself becomes the file's entry in the body, so anything but an object ends
        // the save with an error.
        if (!answer || !answer->is_object())
            co_return failed + QStringLiteral(". The answer is not a JSON object");
        qCDebug(lcLeadForm).noquote() << QStringLiteral("File uploaded: ") + path;
        // A document removed while it went up is not sent.
        for (PickedFile &picked : _pickedFiles) {
            if (picked.serial == serial)
                picked.answer = std::move(*answer);
        }
    }
}

Json::Object LeadFormFrame::_body() const
{
    Json::Array assignTo;
    for (const QString &id : _assignTo)
        assignTo.push_back(Json::fromQString(id));
    // The edit form sends the stored entries that are left, followed by the new answers, so a
    // stored document removed from the list is simply absent. The create form starts from an empty
    // list.
    Json::Array files = _differences.edit ? _files : Json::Array();
    for (const PickedFile &picked : _pickedFiles) {
        if (picked.answer)
            files.push_back(*picked.answer);
    }
    Json::Array addresses;
    for (AddressLeadsWidget *row : _addressWidgets) {
        const RowTexts &texts = _rowTexts[row];
        Json::Object address;
        address["prov"] = textOrNull(row->province());
        address["city"] = Json::fromQString(texts.city->text());
        address["country"] = textOrNull(row->country());
        address["unit"] = Json::fromQString(texts.unit->text());
        // Both forms send the same keys with the same values; just the order of branch and
        // department differs.
        if (_differences.edit) {
            address["branch"] = Json::fromQString(texts.branch->text());
            address["department"] = Json::fromQString(texts.department->text());
        } else {
            address["department"] = Json::fromQString(texts.department->text());
            address["branch"] = Json::fromQString(texts.branch->text());
        }
        address["postal"] = Json::fromQString(texts.postal->text());
        addresses.push_back(std::move(address));
    }
    Json::Array contacts;
    for (const Leads::ContactPersonWidget *row : _contactPersonWidgets)
        contacts.push_back(row->value());

    Json::Object body;
    // Sent as the number 1 or 0, not as a JSON boolean.
    body["is_business"] = _isBusiness ? 1 : 0;
    body["assign_type"] = textOrNull(_assignType);
    body["assign_to"] = std::move(assignTo);
    body["status"] = textOrNull(_status);
    body["organization_name"] = Json::fromQString(_organizationNameController->text());
    body["department"] = Json::fromQString(_departmentController->text());
    body["name"] = Json::fromQString(_nameController->text());
    body["email"] = Json::fromQString(_emailController->text());
    body["phone"] = Json::fromQString(_phoneController->text());
    body["website"] = Json::fromQString(_websiteController->text());
    body["leads_department"] = Json::fromQString(_leadsDepartmentController->text());
    body["unit"] = Json::fromQString(_unitController->text());
    body["branch"] = Json::fromQString(_branchController->text());
    body["city"] = Json::fromQString(_cityController->text());
    body["prov"] = textOrNull(_prov);
    body["country"] = textOrNull(_country);
    body["postal"] = Json::fromQString(_postalController->text());
    body["description"] = Json::fromQString(_descriptionController->text());
    body["file"] = std::move(files);
    body["others_address"] = std::move(addresses);
    body["contact_person"] = std::move(contacts);
    return body;
}

QCoro::Task<> LeadFormFrame::_save()
{
    // One save at a time: a press while one runs does nothing.
    if (_saving || !_validate())
        co_return;
    const QPointer<LeadFormFrame> self(this);
    _saving = true;
    // Uploads come before _body, which takes in just the files that have an answer. The other
    // members are read after the uploads, so text typed meanwhile is sent as well.
    const std::optional<QString> failed = co_await _uploadPending();
    if (!self)
        co_return;
    if (failed) {
        // Released on this path too; otherwise the save button would do nothing from then on.
        _saving = false;
        _showFailure(*failed);
        co_return;
    }
    QueueRequest request = _request(_body());
    // The spinner replaces the button for the queueing alone. During the uploads the button stays
    // visible, and _saving is what ignores its presses.
    _setLoading(true);
    const Status queued = co_await QueueSystem::add(std::move(request));
    if (!self)
        co_return;
    _saving = false;
    _setLoading(false);
    if (!queued) {
        // The technical error goes to the log and the user gets a translated general message,
        // unlike a failed upload, whose text _showFailure shows in full.
        qCWarning(lcLeadForm).noquote() << QStringLiteral("Error: ") + queued.error();
        Messenger::show(nullptr, SnackBar{translated("Messages.error_occurred"), failedRed, 4s});
        co_return;
    }
    _queued();
}

void LeadFormFrame::_showFailure(const QString &text)
{
    qCWarning(lcLeadForm).noquote() << text;
    Messenger::show(nullptr, SnackBar{text, failedRed, 4s});
}

void LeadFormFrame::_setLoading(bool loading)
{
    _isLoading = loading;
    _redraw();
}

void LeadFormFrame::_close()
{
    // Does nothing when the form is not inside a navigator.
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this);
}
