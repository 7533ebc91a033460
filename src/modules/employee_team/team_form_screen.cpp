/*
 * Collects a team's name, description, manager and members and queues them as a create or an edit
 * request. The constructor builds the widgets first, then starts prepareData, which loads the
 * employees and copies an existing record into the fields behind a loading panel. The selection,
 * loading and saving state lives in members, and _redraw pushes it into the widgets, so code that
 * changes this state calls _redraw afterwards. Coroutines hold a QPointer to the form and stop
 * after a wait if the form is gone.
 */
#include "modules/employee_team/team_form_screen.h"

#include "Api/get_list_api.h"
#include "core/translations/app_translations.h"
#include "modules/employee_team/team_records.h"
#include "modules/employees/employee_form_widgets.h"
#include "platform/material_icon.h"
#include "platform/progress_circle.h"
#include "platform/text_editing_controller.h"
#include "shared/components/default_button.h"
#include "shared/components/form_check.h"
#include "shared/components/form_page.h"
#include "shared/components/selection_dialog.h"
#include "shared/local/manager_queue.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/messenger.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/labelled_dropdown.h"
#include "widgets/text/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcTeamForm, "orvane.teams.form")

namespace {

using Glyph = MaterialIcon::Glyph;
constexpr Glyph arrowDropDown = Glyph(0xe5c5);
const QColor failedRed = QColor::fromRgba(0xFFF44336);

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

// Marked without a message when empty or only blanks.
FieldValidator required()
{
    return [](const QString &text) -> std::optional<QString> {
        // An optional holding an empty string still counts as an error, just one without words;
        // only nullopt lets the text pass.
        if (text.trimmed().isEmpty())
            return QString();
        return std::nullopt;
    };
}

// An icon before the field, as the form's text fields show it.
QWidget *withIcon(Glyph glyph, QWidget *field)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(MaterialIcon::label(glyph, 24, ColorManager::mainColor, row), 0, Qt::AlignTop | Qt::AlignHCenter);
    // Item 0 is the icon just added. It is aligned to the top of the row, so the margin of 16
    // brings it down towards the field's first line.
    line->itemAt(0)->widget()->setContentsMargins(0, 16, 0, 0);
    line->addWidget(field, 1);
    return row;
}

// An absent or null id gives an empty text, which equals no number's text and does not parse as an
// integer.
QString idText(const Json::Object &employee)
{
    return TeamRecords::textForm(employee.if_contains("id")).value_or(QString());
}

QString nameText(const Json::Object &employee)
{
    return TeamRecords::textForm(employee.if_contains("name")).value_or(QString());
}

} // namespace

// The build order matters: _redraw uses the form area, the loading panel, the manager field, the
// member widgets and the save button without null checks, so all of them must exist before
// prepareData makes its first call to it.
TeamFormScreen::TeamFormScreen(QString title, std::optional<Json::Object> team, QWidget *parent)
    : QWidget(parent), _title(std::move(title)), _team(std::move(team)),
      _nameController(new TextEditingController(QString(), this)),
      _descriptionController(new TextEditingController(QString(), this))
{
    setObjectName(QStringLiteral("TeamFormScreen"));
    QVBoxLayout *fields = FormPage::build(this, _title);
    // Looked up by object name among the widgets FormPage::build made; _redraw hides and shows
    // this area as a whole.
    _form = findChild<QScrollArea *>(QStringLiteral("form"));
    fields->addWidget(_buildNameField());
    fields->addWidget(_buildDescriptionField());
    fields->addWidget(_buildManagerDropdown());
    fields->addWidget(_buildEmployeesMultiSelect());
    fields->addWidget(_buildSaveButton());
    fields->addStretch(1);
    _loadingScreen = _buildLoadingScreen();
    // The panel shares the page layout with the form area, and _redraw keeps exactly one of the
    // two visible.
    layout()->addWidget(_loadingScreen);
    prepareData();
}

QWidget *TeamFormScreen::_buildNameField()
{
    _nameField =
        new GeneralField::CustomTextFormField(_nameController, translated("Models.Team.name") + " *", required(), true);
    _nameField->setObjectName(QStringLiteral("name"));
    return withIcon(MaterialIcon::group, _nameField);
}

QWidget *TeamFormScreen::_buildDescriptionField()
{
    _descriptionField = new OutlinedTextField(_descriptionController, translated("Models.Team.team_description") + " *",
                                              required(), true, GeneralField::look(), true, 3);
    _descriptionField->setObjectName(QStringLiteral("description"));
    return withIcon(MaterialIcon::description, _descriptionField);
}

QWidget *TeamFormScreen::_buildManagerDropdown()
{
    LabelledDropdown::Options look;
    look.noOptionsText = QStringLiteral("No managers available");
    look.clearable = true;
    // The member is reset before the redraw because _redraw writes _selectedManager back into the
    // field; in the other order the old choice would return.
    look.onClear = [this] {
        _selectedManager.reset();
        _redraw();
    };
    look.icon = MaterialIcon::pixmap(MaterialIcon::person, 22, ColorManager::mainColor);
    _managerField = new LabelledDropdown(
        translated("Models.Team.manager") + " *",
        [this](const QString &chosen) {
            _selectedManager = chosen;
            _redraw();
        },
        std::move(look));
    _managerField->setObjectName(QStringLiteral("manager"));
    _managerField->combo()->setMinimumHeight(48);
    return _managerField;
}

QWidget *TeamFormScreen::_buildEmployeesMultiSelect()
{
    auto *place = new QWidget;
    auto *column = new QVBoxLayout(place);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    auto *caption = new PlainLabel(translated("Models.Team.employees"), place);
    caption->setFont(sizedFont(16, QFont::DemiBold));
    heading->addWidget(caption);
    _membersBadge = new PlainLabel(place);
    _membersBadge->setObjectName(QStringLiteral("membersBadge"));
    _membersBadge->setAlignment(Qt::AlignCenter);
    _membersBadge->setMinimumWidth(24);
    _membersBadge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 10px;"
                                                " padding: 2px 8px; }")
                                     .arg(ColorManager::mainColor.name()));
    heading->addWidget(_membersBadge);
    heading->addStretch(1);
    column->addLayout(heading);

    // The whole box reacts to a press, not just the arrow. The task returned by the dialog
    // coroutine is dropped and runs on by itself.
    auto *box = new PressableFrame(
        QStringLiteral("membersBox"), [this] { showSelectionDialog(); }, place);
    box->setStyleSheet(
        QStringLiteral("QFrame#membersBox { border: 1.5px solid #E0E0E0; border-radius: 8px; background: white; }"));
    auto *inside = new QVBoxLayout(box);
    inside->setContentsMargins(12, 12, 12, 12);
    inside->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(MaterialIcon::label(MaterialIcon::groupAdd, 22, ColorManager::mainColor, box));
    _membersTitle = new PlainLabel(box);
    _membersTitle->setObjectName(QStringLiteral("membersTitle"));
    _membersTitle->setFont(sizedFont(16));
    row->addWidget(_membersTitle, 1);
    row->addWidget(MaterialIcon::label(arrowDropDown, 24, QColor(0, 0, 0, 138), box));
    inside->addLayout(row);
    _chips = new QWidget(box);
    _chips->setObjectName(QStringLiteral("memberChips"));
    // Stays empty here; _showMembers fills it with one chip per selected member.
    _chipsLayout = new FlowLayout(8, 8, _chips);
    inside->addWidget(_chips);
    column->addWidget(box);
    return place;
}

QWidget *TeamFormScreen::_buildSaveButton()
{
    DefaultButtonOptions look;
    look.height = 52;
    look.isUpperCase = false;
    look.radius = 10;
    look.fontSize = 18;
    // Created without a caption, since _redraw sets the text according to the create, edit and
    // saving state.
    _saveButton = defaultButton([this] { save(); }, QString(), look);
    _saveButton->setObjectName(QStringLiteral("save"));
    // The layout sits inside the button itself, so the spinner appears at its leading edge while
    // the caption is still drawn by the button.
    auto *inside = new QHBoxLayout(_saveButton);
    inside->setContentsMargins(16, 0, 16, 0);
    _spinner = new ProgressCircle(18, 2, Qt::white, _saveButton);
    _spinner->setObjectName(QStringLiteral("saving"));
    inside->addWidget(_spinner, 0, Qt::AlignLeading | Qt::AlignVCenter);
    inside->addStretch(1);
    return _saveButton;
}

QWidget *TeamFormScreen::_buildLoadingScreen()
{
    auto *place = new QWidget(this);
    place->setObjectName(QStringLiteral("loading"));
    auto *column = new QVBoxLayout(place);
    column->addWidget(new ProgressCircle(36, 4, ColorManager::mainColor, place), 0, Qt::AlignCenter);
    return place;
}

// Shows the loading panel, fills the state from both sources and then redraws once with everything
// in place.
QCoro::Task<> TeamFormScreen::prepareData()
{
    const QPointer<TeamFormScreen> self(this);
    _isLoading = true;
    _redraw();
    // The look-up starts here, not at the co_await, so the record is copied into the fields while
    // the request may still be running.
    QCoro::Task<> employees = loadEmployees();
    prepareFormData();
    co_await std::move(employees);
    if (!self)
        co_return;
    _isLoading = false;
    // The dropdown needs its items before _redraw sets the chosen manager on it. That redraw also
    // shows the members taken from the record, because prepareFormData itself redraws nothing.
    _showEmployees();
    _redraw();
}

// Builds the new list locally and moves it into _allEmployees at the end. Each stored entry is an
// object with an "id" text and a "name", which is why other methods call get_object and at("id")
// on entries without checking.
QCoro::Task<> TeamFormScreen::loadEmployees()
{
    const QPointer<TeamFormScreen> self(this);
    const Json::Array answer = co_await GetListApi::getEmployees(nullptr);
    if (!self)
        co_return;
    Json::Array employees;
    // Maps an id text to its index in the new list. A repeated id overwrites the earlier entry in
    // place: for the ids 4, 9, 4 the result is 4 with the data of the third entry, then 9.
    QHash<QString, qsizetype> places;
    for (const Json::Value &entry : answer) {
        if (!entry.is_object() || !entry.get_object().contains("id"))
            continue;
        const Json::Object &employee = entry.get_object();
        const QString id = idText(employee);
        // The id is normalised to text, while the name keeps its JSON form, or null when the key
        // is missing.
        Json::Object item{{"id", Json::fromQString(id)},
                          {"name", employee.contains("name") ? employee.at("name") : nullptr}};
        if (const auto seen = places.constFind(id); seen != places.constEnd()) {
            employees[std::size_t(*seen)] = std::move(item);
            continue;
        }
        places.insert(id, qsizetype(employees.size()));
        employees.push_back(std::move(item));
    }
    _allEmployees = std::move(employees);
}

// Does nothing when creating. Otherwise it overwrites the fields and the selection, but leaves the
// redraw to the caller.
void TeamFormScreen::prepareFormData()
{
    if (!_team)
        return;
    _nameController->setText(TeamRecords::textForm(_team->if_contains("name")).value_or(QString()));
    _descriptionController->setText(TeamRecords::textForm(_team->if_contains("team description")).value_or(QString()));
    _selectedManager = TeamRecords::textForm(_team->if_contains("manager"));
    _selectedMembers.clear();
    for (const Json::Object &member : TeamRecords::members(*_team)) {
        // An absent or unreadable id falls back to 0, and 0 is never taken as a member. Members
        // with the ids "12", "x" and none give the selection 12 alone.
        const qint64 id =
            TeamRecords::parsedInteger(TeamRecords::textForm(member.if_contains("id")).value_or(QString())).value_or(0);
        if (id != 0)
            _selectedMembers.append(id);
    }
}

// Returns exactly one name per id in the given order, so the result lines up with the selection.
// Ids are compared as decimal text, so 7 matches only the text "7".
QStringList TeamFormScreen::getEmployeeNames(const QList<qint64> &ids) const
{
    QStringList names;
    for (const qint64 id : ids) {
        const QString wanted = QString::number(id);
        QString name = QStringLiteral("Unknown");
        for (const Json::Value &entry : _allEmployees) {
            if (idText(entry.get_object()) == wanted) {
                name = nameText(entry.get_object());
                break;
            }
        }
        names.append(name);
    }
    return names;
}

// Replaces the whole selection; badge, title and chips follow through the redraw.
void TeamFormScreen::setSelectedMembers(QList<qint64> members)
{
    _selectedMembers = std::move(members);
    _redraw();
}

void TeamFormScreen::_removeChip(const QString &label)
{
    for (const Json::Value &entry : _allEmployees) {
        if (nameText(entry.get_object()) != label)
            continue;
        // removeAll also drops repeats of the id, which a record may bring in because
        // prepareFormData does not filter duplicates.
        if (const std::optional<qint64> id = TeamRecords::parsedInteger(idText(entry.get_object())))
            _selectedMembers.removeAll(*id);
        break;
    }
    _redraw();
}

// Offers the loaded employees in a dialog, with ids passed as decimal text, and replaces the
// selection only when the dialog returns a list.
QCoro::Task<> TeamFormScreen::showSelectionDialog()
{
    const QPointer<TeamFormScreen> self(this);
    QList<ChoiceItem> items;
    for (const Json::Value &entry : _allEmployees) {
        // Members are integer ids: an employee whose id is none cannot be one.
        const std::optional<qint64> id = TeamRecords::parsedInteger(idText(entry.get_object()));
        if (!id || *id == 0)
            continue;
        const QString name = nameText(entry.get_object());
        items.append({QString::number(*id), name.isEmpty() ? QStringLiteral("Unknown") : name});
    }
    QStringList selected;
    for (const qint64 id : _selectedMembers)
        selected.append(QString::number(id));
    SelectionDialogOptions options;
    options.title = QStringLiteral("Select Team Members");
    options.searchHint = QStringLiteral("Search employees...");
    options.listHeight = 300;
    options.rowLook = SelectionRowLook::avatar;
    options.avatarIcon = MaterialIcon::pixmap(MaterialIcon::person, 18, ColorManager::mainColor);
    options.buttons = SelectionButtons::cancelConfirmCount;
    options.widthShare = 0.9;
    // The leading :: picks the free function; without it the name would resolve to this method,
    // which takes no arguments. An empty optional leaves the selection as it was, whereas an empty
    // list clears it.
    const std::optional<QStringList> chosen = co_await ::showSelectionDialog(this, items, selected, options);
    if (!self || !chosen)
        co_return;
    QList<qint64> members;
    // Turns the ids back into the integers they were before being handed to the dialog as text.
    for (const QString &id : *chosen)
        members.append(id.toLongLong());
    setSelectedMembers(std::move(members));
}

bool TeamFormScreen::_validate()
{
    // Each field is checked in its own statement so that all marks are refreshed; joining the
    // calls with && would stop at the first failure and leave later fields unmarked.
    const bool name = _nameField->validate();
    const bool description = _descriptionField->validate();
    const bool manager = _managerField->value().has_value();
    // nullopt clears the mark, and an empty string sets it without a message, matching the text
    // fields.
    _managerField->setError(manager ? std::nullopt : std::optional<QString>(QString()));
    if (!name || !description || !manager)
        FormCheck::revealFirstMarked(this);
    return name && description && manager;
}

// Texts are trimmed here, not in the fields. The manager goes out as text and the members as
// integers: a name " Ops ", manager "7" and members 3 and 5 give "Ops", "7" and [3, 5].
Json::Object TeamFormScreen::_requestBody() const
{
    Json::Array members;
    for (const qint64 id : _selectedMembers)
        members.push_back(id);
    return Json::Object{{"name", Json::fromQString(_nameController->text().trimmed())},
                        {"team description", Json::fromQString(_descriptionController->text().trimmed())},
                        {"manager", Json::fromQString(_selectedManager.value_or(QString()))},
                        {"employees", std::move(members)}};
}

// Stops at once when a required field is missing; otherwise it builds the request, waits for the
// queue and restores the button.
QCoro::Task<> TeamFormScreen::save()
{
    if (!_validate())
        co_return;
    const QPointer<TeamFormScreen> self(this);
    // Stays set for the whole wait. The redraw disables the button with it, so a second press
    // cannot queue the same team again.
    _isSaving = true;
    _redraw();
    QueueRequest request;
    request.model = model;
    request.body = _requestBody();
    request.isCreate = !isEditMode();
    // An edit also carries the record's id as text and the record as it was before the changes; a
    // create sets neither.
    if (_team) {
        request.recordId = Json::fromQString(TeamRecords::textForm(_team->if_contains("id")).value_or(QString()));
        request.oldData = *_team;
    }
    const Status queued = co_await QueueSystem::add(std::move(request));
    if (!self)
        co_return;
    _isSaving = false;
    // On failure the fields keep their content and the button becomes usable again, so the user
    // can retry.
    if (!queued) {
        qCDebug(lcTeamForm).noquote() << QStringLiteral("Error Team Save! :") + queued.error();
        Messenger::show(nullptr, SnackBar{QStringLiteral("Error saving team: ") + queued.error(), failedRed});
    }
    _redraw();
}

// Read from the chip layout rather than from the selection, so it reports what is on view.
QStringList TeamFormScreen::chipLabels() const
{
    return chipNames(_chipsLayout);
}

void TeamFormScreen::_showEmployees()
{
    Json::Array items;
    // Names become plain text here; a null name turns into an empty string.
    for (const Json::Value &entry : _allEmployees)
        items.push_back(Json::Object{{"id", entry.get_object().at("id")},
                                     {"name", Json::fromQString(nameText(entry.get_object()))}});
    _managerField->setItems(items, _selectedManager);
    const QIcon avatar(choiceAvatar(MaterialIcon::pixmap(MaterialIcon::person, 18, ColorManager::mainColor)));
    QComboBox *combo = _managerField->combo();
    combo->setIconSize(QSize(32, 32));
    // Runs after setItems because it walks the rows now in the combo. Rows without item data get
    // no avatar.
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).isValid())
            combo->setItemIcon(i, avatar);
    }
}

// Derives badge, title and chips from the selection alone. With three members the badge reads "3"
// and the title "Selected Members (3)"; with none, badge and chips are hidden and the title falls
// back to the general caption.
void TeamFormScreen::_showMembers()
{
    const qsizetype count = _selectedMembers.size();
    _membersBadge->setVisible(count > 0);
    _membersBadge->setText(QString::number(count));
    _membersTitle->setText(count > 0 ? QStringLiteral("Selected Members (%1)").arg(count)
                                     : translated("Models.Team.employees"));
    const QStringList names = getEmployeeNames(_selectedMembers);
    _chips->setVisible(count > 0);
    // A chip's delete goes to _removeChip, whose redraw leads back here and shows the chips anew.
    showChips(_chipsLayout, this, names, QStringLiteral("memberChip"),
              [this](const QString &name) { _removeChip(name); });
}

// Copies the whole state into the widgets and changes none of it, so it can be called after any
// change, in any number.
void TeamFormScreen::_redraw()
{
    _form->setVisible(!_isLoading);
    _loadingScreen->setVisible(_isLoading);
    _managerField->setValue(_selectedManager);
    _showMembers();
    // When editing, the idle caption is the save text and the busy one the edit text with "...";
    // when creating, both use the create text.
    const QString idle = isEditMode() ? translated("Resources.Action.save") : translated("Resources.Action.create");
    const QString busy = (isEditMode() ? translated("Resources.Action.edit") : translated("Resources.Action.create")) +
                         QStringLiteral("...");
    _saveButton->setText(_isSaving ? busy : idle);
    _saveButton->setEnabled(!_isSaving);
    _spinner->setVisible(_isSaving);
}
