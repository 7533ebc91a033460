/*
 * Builds a project's page and the tappable cards of its sub-tasks. The constructor lays out the
 * whole page first and then starts the base screen's loads, which fill the creator's name and the
 * notes into the places the layout left for them. Sub-tasks come from the array handed over, and
 * each card keeps its own copy of its task and passes it back on a tap. Opening a sub-task or the
 * new-task form goes through the navigator around this screen, and nothing happens when there is
 * none.
 */
#include "modules/tasks/task_project_details.h"

#include "modules/tasks/create_task_screen.h"
#include "modules/tasks/task_details_screen.h"
#include "modules/tasks/task_display.h"
#include "modules/tasks/task_screen_parts.h"
#include "platform/navigator.h"
#include "shared/components/navigation.h"
#include "shared/network/color_manager.h"
#include "widgets/formFields/text_custom_field.h"

#include <QHBoxLayout>
#include <QMouseEvent>

using namespace TaskScreenParts;

// The texts are worked out once here. The copy in _task serves only the tap and the accessor, so
// the card does not follow later changes to the task.
SubTaskCard::SubTaskCard(const Json::Object &task, std::function<void(const Json::Object &)> onTap, QWidget *parent)
    : QFrame(parent), _task(task), _onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("subTaskCard"));
    setCursor(Qt::PointingHandCursor);
    // The selector names the card itself, so its background and border are not inherited by the
    // labels and badges inside.
    setStyleSheet(QStringLiteral("#subTaskCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(ColorManager::secondColor.name(), ColorManager::mainColorWhite.name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);

    auto *first = new QHBoxLayout;
    first->setSpacing(12);
    auto *title = new ClampedLabel(TaskDisplay::text(task, "title"), 2, this);
    title->setObjectName(QStringLiteral("subTaskTitle"));
    QFont bold = title->font();
    bold.setPixelSize(16);
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    title->setStyleSheet(
        QStringLiteral("color: %1; background: transparent; border: none;").arg(ColorManager::mainColorDark.name()));
    first->addWidget(title, 1, Qt::AlignTop);
    auto *badges = new QVBoxLayout;
    badges->setSpacing(4);
    badges->addWidget(badge(TaskDisplay::capitalized(TaskDisplay::text(task, "state")), "subTaskState"), 0,
                      Qt::AlignTrailing);
    // The fallback is tested on the final text, so a priority that comes out empty still gets a
    // badge, reading "N/A".
    const QString priority = TaskDisplay::capitalized(TaskDisplay::text(task, "priority"));
    badges->addWidget(badge(priority.isEmpty() ? QStringLiteral("N/A") : priority, "subTaskPriority"), 0,
                      Qt::AlignTrailing);
    first->addLayout(badges);
    column->addLayout(first);

    auto *second = new QHBoxLayout;
    second->setSpacing(12);
    QWidget *due = _buildMobileAttributes(translated("Models.Task.due_date"), TaskDisplay::text(task, "due_date"),
                                          ColorManager::black);
    due->setObjectName(QStringLiteral("subTaskDueDate"));
    second->addWidget(due, 1);
    // The owners text can run over several lines; the card has room for the first only.
    QWidget *owners = _buildMobileAttributes(
        translated("Models.Task.owners"), TaskDisplay::firstLine(TaskDisplay::ownersText(task)), ColorManager::black);
    owners->setObjectName(QStringLiteral("subTaskOwners"));
    second->addWidget(owners, 1);
    column->addLayout(second);
    QWidget *updated = _buildMobileAttributes(translated("Models.FaxGroup.last_updated"),
                                              TaskDisplay::lastUpdated(task), ColorManager::black);
    updated->setObjectName(QStringLiteral("subTaskUpdated"));
    column->addWidget(updated);
}

// A tap counts when the left button is released inside the card, so dragging off before letting go
// cancels it. The check on _onTap matters because calling an empty std::function throws. The
// callback gets a reference to the card's own copy and must copy whatever it keeps longer than the
// card lives.
void SubTaskCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
        _onTap(_task);
}

// The false tells the base that the notes stand in the page, without a scroll area or error panel
// of their own. build() has to run before _startLoads(), since it sets _byValue and _notesSlot,
// the two places the loads write to; without them the names and notes would have nowhere to
// appear.
TaskProjectDetailsScreen::TaskProjectDetailsScreen(Json::Object project, Json::Array subTasks,
                                                   std::function<void()> onRefresh, QString ownerNames, QWidget *parent)
    : TaskRecordScreen(std::move(project), false, parent), _subTasks(std::move(subTasks)),
      _onRefresh(std::move(onRefresh)), _ownerNames(std::move(ownerNames))
{
    setObjectName(QStringLiteral("TaskProjectDetailsScreen"));
    setAutoFillBackground(true);
    build();
    _startLoads();
}

void TaskProjectDetailsScreen::build()
{
    QVBoxLayout *page = _pageUnderAppBar();

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(titleBox(_item));
    column->addWidget(detailsHeading());
    column->addWidget(descriptionBox(_item));

    // The header creates the button and stores it in _addSubTask, so the connect below must come
    // after this call.
    column->addLayout(sectionHeader(translated("Resources.NavigationLabels.sub_tasks"), "subTasksHeading", "addSubTask",
                                    &_addSubTask));
    connect(_addSubTask, &QToolButton::clicked, this, &TaskProjectDetailsScreen::_openSubTaskForm);
    auto *subTaskCards = new QVBoxLayout;
    subTaskCards->setSpacing(12);
    if (_subTasks.empty()) {
        _emptySubTasks = new QLabel(translated("Resources.Sections.empty"), content);
        _emptySubTasks->setObjectName(QStringLiteral("emptySubTasks"));
        _emptySubTasks->setTextFormat(Qt::PlainText);
        _emptySubTasks->setAlignment(Qt::AlignCenter);
        _emptySubTasks->setMinimumHeight(100);
        _emptySubTasks->setStyleSheet(
            QStringLiteral("QLabel { color: #757575; border: 1px solid %1; border-radius: 12px; }")
                .arg(ColorManager::gray.name()));
        subTaskCards->addWidget(_emptySubTasks);
    }
    // Entries that are not JSON objects are passed over without a card. The lambda's captured
    // screen pointer is fine here because the cards are descendants of the screen and go with it.
    for (const Json::Value &row : _subTasks) {
        if (const Json::Object *task = row.if_object())
            subTaskCards->addWidget(new SubTaskCard(
                *task, [this](const Json::Object &tapped) { _openSubTask(tapped); }, content));
    }
    column->addLayout(subTaskCards);

    // _byValue comes back null when the project has no creator; otherwise it is an empty label
    // that _showNames() fills. The owners text is shown as it was handed over, with no lookup by
    // id.
    column->addLayout(
        attributeColumns(_item, "Models.Accounting.type", TaskDisplay::lastUpdated(_item), _ownerNames, &_byValue));

    column->addLayout(sectionHeader(translated("Resources.Labels.notes"), "notesHeading", "addNote", &_addNote));
    connect(_addNote, &QToolButton::clicked, this, [this] { _openNoteForm(); });
    // The slot stays empty during the build; _showNotes() puts its list in and replaces it on each
    // later call.
    _notesSlot = new QVBoxLayout;
    _notesSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_notesSlot);
    column->addStretch();
    page->addWidget(scrolling(content, "projectPage"), 1);
}

// No separate list of cards is kept: the search goes through the whole widget tree, because the
// cards sit inside the scroll area's content.
QList<SubTaskCard *> TaskProjectDetailsScreen::subTaskCards() const
{
    return findChildren<SubTaskCard *>();
}

// The navigator is looked up before the screen is created, so no screen without an owner is left
// over when there is none.
void TaskProjectDetailsScreen::_openSubTask(const Json::Object &task)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->open(new TaskDetailsScreen(task));
}

void TaskProjectDetailsScreen::_openSubTaskForm()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    auto *form = new CreateTaskScreen(_item, _onRefresh);
    navigator->open(form);
    slideInFromBottom(form);
}
