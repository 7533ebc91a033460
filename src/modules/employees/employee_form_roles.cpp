// The employee form's roles box with its chips and the roles dialog.
#include "modules/employees/employee_form_screen.h"
#include "modules/employees/employee_form_widgets.h"

#include "core/translations/app_translations.h"
#include "platform/leading_edge.h"
#include "platform/material_icon.h"
#include "shared/components/selection_dialog.h"
#include "shared/network/color_manager.h"
#include "widgets/text/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr MaterialIcon::Glyph badge = MaterialIcon::Glyph(0xea67);
constexpr MaterialIcon::Glyph arrowDropDown = MaterialIcon::Glyph(0xe5c5);

// Role ids and names are compared by their text forms.
QString textForm(const Json::Value &value)
{
    return EmployeeFormScreen::_textForm(&value);
}

// An entry that is no object gives null just as an absent key does, so callers need one test for
// both.
const Json::Value *member(const Json::Value &entry, std::string_view key)
{
    const Json::Object *record = entry.if_object();
    return record ? record->if_contains(key) : nullptr;
}

QString emptyText()
{
    return AppTranslations::tr(QStringLiteral("Resources.Sections.empty"));
}

} // namespace

// Stores the translated title before building the dropdown, because _showRoles and the dialog
// reuse _rolesTitle later, with the count added in the former.
QWidget *EmployeeFormScreen::_buildRolesMultiSelect()
{
    _rolesTitle = AppTranslations::tr(QStringLiteral("Models.Employee.roles"));
    auto *place = new QWidget;
    auto *column = new QVBoxLayout(place);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = new PlainLabel(_rolesTitle, place);
    caption->setObjectName(QStringLiteral("rolesCaption"));
    caption->setStyleSheet(QStringLiteral("color: #6758EA;"));
    alignToLeadingEdge(caption);
    column->addWidget(caption);
    column->addWidget(_buildDropdown(_rolesTitle));
    return place;
}

// Builds two alternatives in one place, a grey "empty" label and the pressable box with its chips.
// _showRoles makes exactly one of them visible, depending on whether there are roles to offer.
QWidget *EmployeeFormScreen::_buildDropdown(const QString &title)
{
    auto *place = new QWidget;
    auto *column = new QVBoxLayout(place);
    column->setContentsMargins(0, 0, 0, 0);

    auto *empty = new PlainLabel(emptyText(), place);
    empty->setObjectName(QStringLiteral("rolesEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setMinimumHeight(52);
    empty->setFont(sizedFont(16));
    // The selector names the object so that the border and background apply to this label alone.
    empty->setStyleSheet(QStringLiteral("QLabel#rolesEmpty { color: #9E9E9E; background: #F5F5F5;"
                                        " border: 1px solid #BDBDBD; border-radius: 8px; }"));
    _rolesEmpty = empty;
    column->addWidget(_rolesEmpty);

    _rolesBox = new PressableFrame(
        QStringLiteral("rolesBox"), [this] { showSelectionDialog(); }, place);
    auto *inside = new QVBoxLayout(_rolesBox);
    inside->setContentsMargins(12, 12, 12, 12);
    inside->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(MaterialIcon::label(badge, 22, ColorManager::mainColor, _rolesBox));
    _rolesTitleText = new PlainLabel(title, _rolesBox);
    _rolesTitleText->setObjectName(QStringLiteral("rolesTitle"));
    _rolesTitleText->setFont(sizedFont(16));
    _rolesTitleText->setStyleSheet(QStringLiteral("color: #6758EA;"));
    alignToLeadingEdge(_rolesTitleText);
    row->addWidget(_rolesTitleText, 1);
    row->addWidget(MaterialIcon::label(arrowDropDown, 24, QColor(0, 0, 0, 138), _rolesBox));
    inside->addLayout(row);
    _chips = new QWidget(_rolesBox);
    _chips->setObjectName(QStringLiteral("roleChips"));
    _chipsLayout = new FlowLayout(8, 8, _chips);
    inside->addWidget(_chips);
    column->addWidget(_rolesBox);
    return place;
}

// Resolves the chosen ids to names, in the order they were chosen. An id that the fetched list
// lacks is left out, as is a role with an empty name; a missing or null name is replaced by the
// "empty" text. With roles 1 "Admin" and 2 "", the choice [1, 2, 9] gives just "Admin". The choice
// itself is not altered, so ids left out here remain in _selectedRoles.
QStringList EmployeeFormScreen::_chosenRoleNames() const
{
    QStringList names;
    for (const Json::Value &chosen : _selectedRoles) {
        const QString id = textForm(chosen);
        const Json::Value *role = nullptr;
        for (const Json::Value &entry : _roleList) {
            const Json::Value *roleId = member(entry, "id");
            if (roleId && textForm(*roleId) == id) {
                role = &entry;
                break;
            }
        }
        if (!role)
            continue;
        const Json::Value *name = member(*role, "name");
        const QString shown = name && !name->is_null() ? textForm(*name) : emptyText();
        if (!shown.isEmpty())
            names.append(shown);
    }
    return names;
}

// Derives everything visible from _roleList and _selectedRoles, so it can run after any change to
// them. The count is that of the resolved names, not of the chosen ids: two names give a title
// ending in "(2)", and none gives the bare title, a grey border and hidden chips.
void EmployeeFormScreen::_showRoles()
{
    const bool noRoles = _roleList.empty();
    _rolesEmpty->setVisible(noRoles);
    _rolesBox->setVisible(!noRoles);
    const QStringList names = _chosenRoleNames();
    const qsizetype count = names.size();
    _rolesTitleText->setText(count > 0 ? QStringLiteral("%1 (%2)").arg(_rolesTitle).arg(count) : _rolesTitle);
    _rolesBox->setStyleSheet(
        QStringLiteral("QFrame#rolesBox { border: 1.5px solid %1; border-radius: 8px; background: white; }")
            .arg(count > 0 ? QStringLiteral("rgba(103, 88, 234, 0.3)") : QStringLiteral("#E0E0E0")));
    _chips->setVisible(count > 0);
    showChips(_chipsLayout, this, names, QStringLiteral("roleChip"),
              [this](const QString &name) { _removeRoleChip(name); });
}

// A chip knows only its name, so the way back to the choice goes over the roles list: name to
// entry, entry to id, id to the item in _selectedRoles.
void EmployeeFormScreen::_removeRoleChip(const QString &name)
{
    for (const Json::Value &entry : _roleList) {
        const Json::Value *roleName = member(entry, "name");
        if (!roleName || roleName->is_null() || textForm(*roleName) != name)
            continue;
        const Json::Value *id = member(entry, "id");
        if (!id)
            return;
        const QString idText = textForm(*id);
        for (auto chosen = _selectedRoles.begin(); chosen != _selectedRoles.end(); ++chosen) {
            if (textForm(*chosen) == idText) {
                // Erasing invalidates the iterator, so the method returns without going on with
                // the loop. Clearing _rolesFromRecord marks the roles as changed by the person,
                // which makes _requestBody send them for an existing employee too.
                _selectedRoles.erase(chosen);
                _rolesFromRecord = false;
                _redraw();
                return;
            }
        }
        return;
    }
}

// Lets the person pick roles and replaces the whole selection with the answer. The member has the
// same name as the free function that shows the dialog, hence the leading :: in the call below.
QCoro::Task<> EmployeeFormScreen::showSelectionDialog()
{
    if (_roleList.empty())
        co_return;
    const QPointer<EmployeeFormScreen> self(this);
    QList<ChoiceItem> items;
    for (const Json::Value &entry : _roleList) {
        const Json::Value *id = member(entry, "id");
        const Json::Value *name = member(entry, "name");
        // An entry without an id is still listed, under an empty id, and one without a name
        // appears as "Unknown".
        items.append(
            {id ? textForm(*id) : QString(), name && !name->is_null() ? textForm(*name) : QStringLiteral("Unknown")});
    }
    // The choice is handed over as text, the same form as the item ids, so a number in the record
    // can match its row.
    QStringList selected;
    for (const Json::Value &chosen : _selectedRoles)
        selected.append(textForm(chosen));
    SelectionDialogOptions options;
    options.title = _rolesTitle;
    options.searchHint = QStringLiteral("Search...");
    options.filledSearch = true;
    options.listHeight = 300;
    options.rowLook = SelectionRowLook::avatar;
    options.avatarIcon = MaterialIcon::pixmap(badge, 18, ColorManager::mainColor);
    options.buttons = SelectionButtons::cancelConfirmCount;
    options.widthShare = 0.9;
    const std::optional<QStringList> chosen = co_await ::showSelectionDialog(this, items, selected, options);
    // The form may have been deleted while the dialog was open. An answer without a value leaves
    // the selection as it was, whereas an empty list is a real answer and clears the roles.
    if (!self || !chosen)
        co_return;
    // The ids come back as strings, so a chosen 3 is stored as "3" from now on. Lookups still work
    // because they compare text forms.
    Json::Array roles;
    for (const QString &id : *chosen)
        roles.push_back(Json::fromQString(id));
    _selectedRoles = std::move(roles);
    // Set even if the same roles were confirmed again; from here on Save sends the list.
    _rolesFromRecord = false;
    _redraw();
}
