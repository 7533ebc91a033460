/*
 * Builds the task form and keeps its widgets in step with a set of held values: the choices, the
 * owner ids and the due date. Fields and dialogs write into those members and then call _redraw(),
 * which pushes them back to the widgets, and _requestBody() reads the same members for saving.
 * Each look-up is a coroutine that stores its list, refreshes the choices and redraws. Code that
 * waits for a look-up or dialog guards itself with a QPointer, because the form can be destroyed
 * meanwhile. _redraw() uses the widgets without checking them, so the constructor must have built
 * them all first.
 */
#include "modules/tasks/task_form_frame.h"

#include "Api/get_list_api.h"
#include "core/translations/app_translations.h"
#include "platform/date_dialogs.h"
#include "platform/leading_edge.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "platform/text_editing_controller.h"
#include "shared/components/default_button.h"
#include "shared/components/form_check.h"
#include "shared/components/form_page.h"
#include "shared/components/selection_dialog.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/messenger.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/text/plain_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcTaskForm, "orvane.tasks.form")

using namespace std::chrono_literals;

namespace {

const QColor failedRed = QColor::fromRgba(0xFFF44336);
const QColor greyed = QColor(0, 0, 0, 97);
// Limits only what the owners box shows; the selection itself is not cut.
constexpr int ownersMaxLines = 10;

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

Json::Value textOrNull(const std::optional<QString> &value)
{
    // An unset choice becomes an explicit null, so its key stays in the body and a derived screen
    // can decide whether to leave it out.
    return value ? Json::fromQString(*value) : Json::Value(nullptr);
}

void paint(QLabel *label, const QColor &color)
{
    // The #AARRGGBB form keeps the alpha. The greyed colour has alpha 97 and is written as
    // "#61000000"; the default name() would make it solid black.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
}

// An outlined box that runs its action on a click anywhere in it, or on Space or Return.
class PressableBox : public QFrame {
public:
    PressableBox(const QString &name, std::function<void()> action) : _action(std::move(action))
    {
        setObjectName(name);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // The selector names this one object because QLabel is itself a QFrame: a plain QFrame
        // rule would draw the border around the labels inside too. The name therefore has to work
        // as a style sheet id as well as an object name.
        setStyleSheet(QStringLiteral("QFrame#%1 { border: 1.5px solid #FDE3B5; border-radius: 8px; background: white; }"
                                     "QFrame#%1:focus { border: 2px solid #6758EA; }")
                          .arg(name));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release has to land inside the box, so a press can be called off by dragging out
        // before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _action();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Return and the keypad's Enter are separate key codes. Other keys go to the base class,
        // which lets them travel on to the parent.
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            _action();
        else
            QFrame::keyPressEvent(event);
    }

private:
    std::function<void()> _action;
};

} // namespace

// The controllers are created before the body runs because the two text fields are built on them,
// and as children of the form they are deleted with it. Fields appear on screen in the order they
// are added here. A derived constructor fills in the held values afterwards and has to call
// _redraw() to show them.
TaskFormFrame::TaskFormFrame(const QString &title, Differences differences, QWidget *parent)
    : QWidget(parent), _titleController(new TextEditingController({}, this)),
      _descriptionController(new TextEditingController({}, this)), _differences(std::move(differences))
{
    QVBoxLayout *fields = FormPage::build(this, title);
    fields->addWidget(_buildDueDateField());

    _titleField = new GeneralField::CustomTextFormField(_titleController, translated("Models.Task.title"),
                                                        GeneralField::markedWhenEmpty(), true);
    _titleField->setObjectName(QStringLiteral("title"));
    fields->addWidget(_titleField);

    // About 300 pixels of text area, growing with longer text.
    _descriptionField = new OutlinedTextField(_descriptionController, translated("Models.Task.description"), {}, true,
                                              GeneralField::look(), true, 12, 0);
    _descriptionField->setObjectName(QStringLiteral("description"));
    _descriptionField->setMinimumHeight(300);
    fields->addWidget(_descriptionField);

    _stateField = _buildDropdownField(MaterialIcon::pendingActions, translated("Models.Task.state"),
                                      &TaskFormFrame::_selectedState, QStringLiteral("state"));
    fields->addWidget(_stateField);
    _typeField = _buildDropdownField(MaterialIcon::list, translated("Resources.Labels.type"),
                                     &TaskFormFrame::_selectedType, QStringLiteral("type"));
    fields->addWidget(_typeField);
    _parentField = _buildDropdownField(MaterialIcon::business, translated("Resources.Selects.project"),
                                       &TaskFormFrame::_selectedParent, QStringLiteral("project"));
    fields->addWidget(_parentField);
    _priorityField = _buildDropdownField(MaterialIcon::warningAmber, translated("Models.Task.priority"),
                                         &TaskFormFrame::_selectedPriority, QStringLiteral("priority"));
    fields->addWidget(_priorityField);

    fields->addWidget(_buildDropdown(translated("Models.Task.owners")));
    fields->addWidget(_buildSaveButton());
    fields->addStretch();
    // This has to stay last, since it reaches into each field, the owners box and the Save row.
    // _isLoading starts as true, so the spinner stands in Save's place from the start.
    _redraw();
}

std::optional<QString> TaskFormFrame::_textOf(const Json::Object &record, std::string_view key)
{
    const Json::Value *value = record.if_contains(key);
    if (!value || value->is_null())
        return std::nullopt;
    // Ids and choices are held as text whatever kind the record uses, so a numeric 10 for
    // "task_type" becomes "10" and compares equal to typeWithProject.
    return value->is_string() ? Json::toQString(value->get_string()) : QString::fromStdString(Json::mapText(*value));
}

QWidget *TaskFormFrame::_buildDueDateField()
{
    _dueDateField = new PressableBox(QStringLiteral("dueDate"), [this] { _pickDueDate(); });
    auto *row = new QHBoxLayout(_dueDateField);
    row->setContentsMargins(12, 14, 12, 14);
    row->setSpacing(12);
    _dueDateText = new PlainLabel(_dueDateField);
    _dueDateText->setObjectName(QStringLiteral("dueDateText"));
    _dueDateText->setFont(dmSans(16));
    paint(_dueDateText, ColorManager::mainColor);
    alignToLeadingEdge(_dueDateText);
    row->addWidget(_dueDateText, 1);
    row->addWidget(MaterialIcon::label(MaterialIcon::calendarToday, 22, ColorManager::mainColor, _dueDateField));
    return _dueDateField;
}

// The pointer to member lets one builder serve the four choices: both callbacks capture it and
// write to the member it names. The widget is not the source of truth; each callback changes the
// member and redraws.
LabelledDropdown *TaskFormFrame::_buildDropdownField(MaterialIcon::Glyph icon, const QString &label,
                                                     std::optional<QString> TaskFormFrame::*value, const QString &name)
{
    LabelledDropdown::Options options;
    options.noOptionsText = QStringLiteral("No options available");
    options.clearable = true;
    options.onClear = [this, value] {
        (this->*value).reset();
        // A full redraw is needed because one choice can affect another field: clearing the type
        // also hides the project field.
        _redraw();
    };
    options.icon = MaterialIcon::pixmap(icon, 22, ColorManager::mainColor);
    auto *field = new LabelledDropdown(
        label,
        [this, value](const QString &id) {
            this->*value = id;
            _redraw();
        },
        std::move(options));
    field->setObjectName(name);
    field->setFont(dmSans(16));
    return field;
}

// Creates both the empty text and the clickable box in one place; _showOwners() then shows exactly
// one of them. The label is kept because it later serves as the box's placeholder and as the
// dialog's title.
QWidget *TaskFormFrame::_buildDropdown(const QString &label)
{
    _ownersLabel = label;
    auto *place = new QWidget;
    auto *column = new QVBoxLayout(place);
    column->setContentsMargins(0, 0, 0, 0);
    _ownersEmpty = new PlainLabel(_differences.ownersEmptyText, place);
    _ownersEmpty->setObjectName(QStringLiteral("ownersEmpty"));
    _ownersEmpty->setAlignment(Qt::AlignCenter);
    _ownersEmpty->setFont(dmSans(16));
    column->addWidget(_ownersEmpty);

    _ownersBox = new PressableBox(QStringLiteral("ownersBox"), [this] { _chooseOwners(); });
    auto *row = new QHBoxLayout(_ownersBox);
    row->setContentsMargins(12, 14, 12, 14);
    row->setSpacing(12);
    // The icon is held at the top so that it stays beside the first name when the box grows to
    // several lines.
    row->addWidget(MaterialIcon::label(MaterialIcon::group, 22, ColorManager::mainColor, _ownersBox), 0, Qt::AlignTop);
    _ownersText = new PlainLabel(_ownersBox);
    _ownersText->setObjectName(QStringLiteral("ownersText"));
    _ownersText->setFont(dmSans(16));
    alignToLeadingEdge(_ownersText);
    row->addWidget(_ownersText, 1);
    column->addWidget(_ownersBox);
    return place;
}

QWidget *TaskFormFrame::_buildSaveButton()
{
    // The virtual _save() is reached only when the button is used, by which time the derived
    // screen is fully constructed. The same call in this constructor would hit the pure virtual
    // function.
    const FormPage::SaveRow row = FormPage::saveRow([this] { _save(); }, translated("Resources.Actions.save"));
    _saveButton = row.button;
    _saving = row.spinner;
    return row.place;
}

void TaskFormFrame::_startLoaders(std::initializer_list<Loader> order)
{
    // The returned tasks are dropped on purpose: a QCoro task starts at once and keeps running
    // without its handle. The look-ups therefore overlap, and their answers may arrive in another
    // order than the one given here.
    for (const Loader loader : order) {
        switch (loader) {
        case Loader::types: fetchTypes(); break;
        case Loader::status: fetchStatus(); break;
        case Loader::parents: fetchParents(); break;
        case Loader::priorities: fetchPriorities(); break;
        case Loader::employees: fetchEmployees(); break;
        }
    }
}

QCoro::Task<> TaskFormFrame::fetchTypes()
{
    return _load(&TaskFormFrame::_types, GetListApi::getTypesTask(nullptr));
}

QCoro::Task<> TaskFormFrame::fetchStatus()
{
    return _load(&TaskFormFrame::_statuses, GetListApi::getStatusTask(nullptr));
}

QCoro::Task<> TaskFormFrame::fetchParents()
{
    return _load(&TaskFormFrame::_parents, GetListApi::getParentsTask(nullptr));
}

QCoro::Task<> TaskFormFrame::fetchPriorities()
{
    return _load(&TaskFormFrame::_priorities, GetListApi::getPrioritiesTask(nullptr));
}

QCoro::Task<> TaskFormFrame::fetchEmployees()
{
    return _load(&TaskFormFrame::_employees, GetListApi::getEmployees(nullptr));
}

// The look-ups never fail towards their caller: each ends in its fallback list.
QCoro::Task<> TaskFormFrame::_load(Json::Array TaskFormFrame::*list, QCoro::Task<Json::Array> lookup)
{
    // Common path of the five look-ups. The counter and loading state are set before the wait, and
    // everything after it depends on the form still existing, which the QPointer tells.
    const QPointer<TaskFormFrame> self(this);
    ++_loadsRunning;
    _setLoading(true);
    Json::Array items = co_await std::move(lookup);
    if (!self)
        co_return;
    --_loadsRunning;
    // The list must be stored before the two calls below: _showItems() hands it to the dropdowns,
    // and _redraw() finds the owners' names in _employees.
    this->*list = std::move(items);
    _isLoading = false;
    _showItems();
    _redraw();
}

Json::Array TaskFormFrame::_typeItems() const
{
    Json::Array shown;
    // Builds new items instead of changing _types, which stays as the look-up gave it. Elements
    // that are not objects are left out.
    for (const Json::Value &element : _types) {
        const Json::Object *item = element.if_object();
        if (!item)
            continue;
        // The name is lowered to form a translation key, so "Project" is looked up as
        // "Resources.Selects.project". The id is carried over unchanged, which keeps selections
        // valid whatever the language.
        const QString name = _textOf(*item, "name").value_or(QString());
        shown.push_back(Json::Object{
            {"id", Json::fromQString(LabelledDropdown::idOf(element))},
            {"name", Json::fromQString(AppTranslations::tr(QStringLiteral("Resources.Selects.") + name.toLower()))}});
    }
    return shown;
}

// Refreshes all four dropdowns whichever list has just arrived; the others get their present lists
// again. Employees are absent because the owners dialog reads them when it opens.
void TaskFormFrame::_showItems()
{
    _stateField->setItems(_statuses, _selectedState);
    _typeField->setItems(_typeItems(), _selectedType);
    _parentField->setItems(_parents, _selectedParent);
    _priorityField->setItems(_priorities, _selectedPriority);
}

void TaskFormFrame::_redraw()
{
    // Without a date the field's label acts as the placeholder. 5 March 2024 is shown as
    // "5/3/2024".
    _dueDateText->setText(_dueDate ? DateText::format(*_dueDate, u"d/M/yyyy") : translated("Models.Task.due_date"));
    _stateField->setValue(_selectedState);
    _typeField->setValue(_selectedType);
    _parentField->setValue(_selectedParent);
    _priorityField->setValue(_selectedPriority);
    // An unset type compares unequal, so the field is hidden then too. Hiding leaves
    // _selectedParent alone, and going back to type "10" shows the earlier project again.
    _parentField->setVisible(_selectedType == typeWithProject);
    _showOwners();
    _saveButton->setVisible(!_isLoading);
    _saving->setVisible(_isLoading);
}

void TaskFormFrame::_showOwners()
{
    // The test looks at the list of employees and not at the selection, so the empty text also
    // shows until that look-up has answered, even when owners are already held.
    const bool none = _employees.empty();
    _ownersEmpty->setVisible(none);
    _ownersBox->setVisible(!none);
    if (_selectedEmployees.isEmpty()) {
        _ownersText->setText(_ownersLabel);
        paint(_ownersText, greyed);
        return;
    }
    QStringList lines;
    // Lines follow the order of the selected ids, not that of the employee list. An id that no
    // listed employee carries gives an empty line, so names can still be missing while the list is
    // loading; the redraw after loading fills them in.
    for (const QString &id : std::as_const(_selectedEmployees)) {
        QString name;
        for (const Json::Value &employee : _employees) {
            if (employee.is_object() && LabelledDropdown::idOf(employee) == id) {
                name = _textOf(employee.get_object(), "name").value_or(QString());
                break;
            }
        }
        lines.append(name);
    }
    // With 12 owners the first ten names remain and the tenth gets the ellipsis; exactly ten are
    // shown without one.
    if (lines.size() > ownersMaxLines) {
        lines = lines.mid(0, ownersMaxLines);
        lines.last() += QStringLiteral("\u2026");
    }
    _ownersText->setText(lines.join(QLatin1Char('\n')));
    paint(_ownersText, ColorManager::black);
}

void TaskFormFrame::_setLoading(bool loading)
{
    _isLoading = loading;
    _redraw();
}

QCoro::Task<> TaskFormFrame::_chooseOwners()
{
    // The box is hidden without employees, but this method is public and can be called directly.
    if (_employees.empty())
        co_return;
    const QPointer<TaskFormFrame> self(this);
    SelectionDialogOptions options;
    options.title = _ownersLabel;
    options.titleFamily = _differences.dialogTitleFamily;
    // These locals live in the coroutine's frame while the dialog is open, so a look-up that
    // replaces _employees in the meantime does not disturb the items on show.
    const QList<ChoiceItem> items = choiceItems(_employees);
    const QStringList selected = _selectedEmployees;
    const std::optional<QStringList> chosen = co_await showSelectionDialog(this, items, selected, options);
    // No value means that nothing was chosen and the owners stay. An empty list is a value and
    // removes all owners.
    if (!self || !chosen)
        co_return;
    _selectedEmployees = *chosen;
    _redraw();
}

QCoro::Task<> TaskFormFrame::_pickDueDate()
{
    const QPointer<TaskFormFrame> self(this);
    DateDialogOptions options;
    options.firstDate = QDate(2000, 1, 1);
    options.lastDate = QDate(2100, 1, 1);
    options.initialDate = _dueDate ? _dueDate->dateTime.date() : QDate::currentDate();
    const std::optional<QDate> picked = co_await showDateDialog(this, options);
    if (!self || !picked)
        co_return;
    const QDateTime midnight(*picked, QTime(0, 0), Qt::LocalTime);
    // Equality of QDateTime compares instants, so the time spec is checked separately: a UTC value
    // at the same instant is not the same held value. A held 5 March 14:30 is also replaced when 5
    // March is picked, and its time becomes 00:00. Only an exact local midnight is left as it is.
    const bool same = _dueDate && _dueDate->microseconds == 0 && _dueDate->dateTime.timeSpec() == Qt::LocalTime &&
                      _dueDate->dateTime == midnight;
    if (same)
        co_return;
    _dueDate = DateTimeValue{midnight};
    _redraw();
}

Json::Object TaskFormFrame::_requestBody() const
{
    // Without owners this stays an empty array, not null, unlike the unset choices below.
    Json::Array owners;
    for (const QString &id : _selectedEmployees)
        owners.push_back(Json::fromQString(id));
    Json::Object body;
    body["title"] = Json::fromQString(_titleController->text());
    body["description"] = Json::fromQString(_descriptionController->text());
    body["state"] = textOrNull(_selectedState);
    body["employees"] = std::move(owners);
    body["parent_id"] = textOrNull(_selectedParent);
    body["task_type"] = textOrNull(_selectedType);
    body["priority"] = textOrNull(_selectedPriority);
    body["due_date"] = _dueDate ? Json::fromQString(DateText::toText(*_dueDate)) : Json::Value(nullptr);
    return body;
}

bool TaskFormFrame::_validate()
{
    // Both checks run before either result is used, so one press on Save marks the title and the
    // state together instead of one after the other.
    const bool title = _titleField->validate();
    // The strict form asks the dropdown for the value it can really show; the other form needs a
    // loaded status list and any held state. If "done" is held but not listed, the first fails and
    // the second passes.
    const bool state = _differences.stateMustBeShown ? _stateField->value().has_value()
                                                     : !_statuses.empty() && _selectedState.has_value();
    // An empty text, as opposed to none, marks the field without a message; passing none removes a
    // mark left by an earlier attempt.
    _stateField->setError(state ? std::nullopt : std::optional<QString>(QString()));
    if (!title || !state)
        FormCheck::revealFirstMarked(this);
    return title && state;
}

void TaskFormFrame::_close()
{
    // A form that is not shown under a navigator stays as it is.
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this);
}

void TaskFormFrame::_showRefused(const QString &reason)
{
    qCWarning(lcTaskForm).noquote() << QStringLiteral("Error: ") + reason;
    Messenger::show(nullptr, SnackBar{translated("Messages.error_occurred"), failedRed, 4s});
}
