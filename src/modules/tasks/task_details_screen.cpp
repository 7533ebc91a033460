#include "modules/tasks/task_details_screen.h"

#include "core/translations/app_translations.h"
#include "modules/tasks/create_task_note_screen.h"
#include "modules/tasks/task_display.h"
#include "modules/tasks/task_edit_screen.h"
#include "modules/tasks/task_note_card.h"
#include "modules/tasks/task_user_names.h"
#include "modules/tasks/tasks_screens.h"
#include "platform/leading_edge.h"
#include "platform/material_icon.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/components/dialogs.h"
#include "shared/components/html_view.h"
#include "shared/components/navigation.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/generic_data_fetcher.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>

namespace {

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

QLabel *text(const QString &content, int size, QFont::Weight weight, const char *name)
{
    auto *label = new QLabel(content);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(size);
    font.setWeight(weight);
    label->setFont(font);
    alignToLeadingEdge(label);
    return label;
}

QLabel *caption(const char *key)
{
    QLabel *label = text(translated(key), 13, QFont::DemiBold, "caption");
    label->setStyleSheet(QStringLiteral("color: #757575;"));
    return label;
}

QLabel *badge(const QString &content, const char *name)
{
    auto *label = new QLabel(content);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 4px 12px; }")
                             .arg(ColorManager::mainColorWhite.name(), ColorManager::mainColorDark.name()));
    return label;
}

QScrollArea *scrolling(QWidget *content, const char *name)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QLatin1String(name));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

// The note form's callback: the notes read again, once the screen still has them.
QCoro::Task<> refreshNotes(QPointer<GenericDataFetcher> loader)
{
    if (loader)
        co_await loader->refreshData(true);
}

} // namespace

TaskDetailsScreen::TaskDetailsScreen(Json::Object task, QWidget *parent) : QWidget(parent), _item(std::move(task))
{
    setObjectName(QStringLiteral("TaskDetailsScreen"));
    setAutoFillBackground(true);
    GenericDataFetcher::Scope scope;
    scope.fieldId = QStringLiteral("Task_id");
    scope.valueFieldId = TaskDisplay::text(_item, "id");
    _dataFetcherTaskNote = new GenericDataFetcher(
        this, QStringLiteral("TaskNote"), [this] { _showNotes(); }, scope);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    const Json::Object item = _item;
    page->addWidget(new DetailsAppBar([item] { return new EditTaskScreen(item); }, [] { return new TaskViewScreen; },
                                      TaskDisplay::text(_item, "title"), std::nullopt, this));
    _tabs = new QTabWidget(this);
    _tabs->setObjectName(QStringLiteral("tabs"));
    _tabs->setDocumentMode(true);
    _tabs->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 12px 24px; border: none; color: #757575; }"
                                        "QTabBar::tab:selected { color: %1; border-bottom: 3px solid %1; }")
                             .arg(ColorManager::mainColor.name()));
    _tabs->addTab(_buildDetailsTab(TaskDisplay::ownerLines(_item), TaskDisplay::lastUpdated(_item)),
                  translated("Models.FaxGroup.details"));
    _tabs->addTab(_buildNotesTab(), translated("Resources.Labels.notes"));
    page->addWidget(_tabs, 1);

    _showNotes();
    _dataFetcherTaskNote->initialize();
    fetchUsers();
}

TaskDetailsScreen::~TaskDetailsScreen()
{
    _dataFetcherTaskNote->dispose();
}

QWidget *TaskDetailsScreen::_buildDetailsTab(const QStringList &ownerLines, const QString &lastUpdated)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    QLabel *title = text(TaskDisplay::text(_item, "title"), 20, QFont::Bold, "titleBox");
    title->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 10px; padding: 12px; }")
                             .arg(ColorManager::primaryBTNColorYellowCard.name()));
    column->addWidget(title);
    QLabel *heading = text(translated("Models.FaxGroup.details"), 18, QFont::Bold, "detailsHeading");
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(ColorManager::mainColorDark.name()));
    column->addWidget(heading);

    auto *descriptionBox = new QFrame;
    descriptionBox->setObjectName(QStringLiteral("descriptionBox"));
    descriptionBox->setMinimumHeight(300);
    descriptionBox->setStyleSheet(QStringLiteral("#descriptionBox { border: 1px solid %1; border-radius: 12px; }")
                                      .arg(ColorManager::gray.name()));
    auto *inBox = new QVBoxLayout(descriptionBox);
    inBox->setContentsMargins(12, 12, 12, 12);
    auto *description = new HtmlView(TaskDisplay::text(_item, "description"), descriptionBox);
    description->setObjectName(QStringLiteral("description"));
    inBox->addWidget(description);
    inBox->addStretch();
    column->addWidget(descriptionBox);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(24);
    const auto addColumn = [columns] {
        auto *one = new QVBoxLayout;
        one->setSpacing(6);
        columns->addLayout(one, 1);
        return one;
    };
    QVBoxLayout *first = addColumn();
    first->addWidget(caption("Models.Task.state"));
    first->addWidget(badge(TaskDisplay::capitalized(TaskDisplay::text(_item, "state")), "stateValue"), 0,
                     Qt::AlignLeft);
    first->addWidget(caption("Models.Task.priority"));
    first->addWidget(
        text(TaskDisplay::capitalized(TaskDisplay::text(_item, "priority")), 14, QFont::Normal, "priorityValue"));
    first->addWidget(caption("Resources.Labels.type"));
    first->addWidget(text(TaskDisplay::typeText(_item), 14, QFont::Normal, "typeValue"));
    first->addStretch();

    QVBoxLayout *second = addColumn();
    second->addWidget(caption("Models.Task.due_date"));
    second->addWidget(text(TaskDisplay::text(_item, "due_date"), 14, QFont::Normal, "dueDateValue"));
    second->addWidget(caption("Models.FaxGroup.last_updated"));
    second->addWidget(text(lastUpdated, 14, QFont::Normal, "lastUpdatedValue"));
    second->addStretch();

    QVBoxLayout *third = addColumn();
    QLabel *byCaption = caption("Models.Task.by");
    byCaption->setObjectName(QStringLiteral("byCaption"));
    third->addWidget(byCaption);
    const Json::Value *by = _item.if_contains("by");
    if (by && !by->is_null()) {
        _byValue = text(QString(), 14, QFont::Normal, "byValue");
        third->addWidget(_byValue);
    }
    third->addWidget(caption("Models.Task.owners"));
    third->addWidget(text(ownerLines.join(QLatin1Char('\n')), 14, QFont::Normal, "ownersValue"));
    third->addStretch();
    column->addLayout(columns);
    column->addStretch();
    _showNames();
    return scrolling(content, "detailsTab");
}

QWidget *TaskDetailsScreen::_buildNotesTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("notesTab"));
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->addWidget(text(translated("Resources.Labels.notes"), 18, QFont::Bold, "notesHeading"), 1);
    _addNote = new QToolButton(tab);
    _addNote->setObjectName(QStringLiteral("addNote"));
    _addNote->setAutoRaise(true);
    _addNote->setCursor(Qt::PointingHandCursor);
    _addNote->setIcon(MaterialIcon::icon(MaterialIcon::add, 28, ColorManager::mainColorDark));
    _addNote->setIconSize(QSize(28, 28));
    connect(_addNote, &QToolButton::clicked, this, &TaskDetailsScreen::_openNoteForm);
    header->addWidget(_addNote);
    column->addLayout(header);
    _notesSlot = new QVBoxLayout;
    _notesSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_notesSlot, 1);
    return tab;
}

QList<TaskNoteCard *> TaskDetailsScreen::noteCards() const
{
    return _notesContent ? _notesContent->findChildren<TaskNoteCard *>() : QList<TaskNoteCard *>();
}

QCoro::Task<> TaskDetailsScreen::fetchUsers()
{
    const QPointer<TaskDetailsScreen> self(this);
    std::optional<Json::Array> users = co_await TaskUserNames::fetchUsers();
    if (!self || !users)
        co_return;
    _users = std::move(*users);
    _showNames();
    _showNotes();
}

QString TaskDetailsScreen::getUserNameById(const Json::Value &id) const
{
    return TaskUserNames::getUserNameById(_users, id);
}

void TaskDetailsScreen::_showNames()
{
    if (_byValue)
        _byValue->setText(getUserNameById(_item.at("by")));
}

void TaskDetailsScreen::_showNotes()
{
    if (!_notesSlot)
        return;
    delete _notesContent;
    if (_dataFetcherTaskNote->error()) {
        _notesContent = rateLimitDialog(this);
    } else {
        auto *list = new QWidget;
        auto *cards = new QVBoxLayout(list);
        cards->setContentsMargins(0, 0, 0, 0);
        cards->setSpacing(12);
        for (const Json::Value &row : _dataFetcherTaskNote->rows()) {
            const Json::Object *note = row.if_object();
            if (!note)
                continue;
            const Json::Value *byUser = note->if_contains("by_user");
            const Json::Value writer = byUser && !byUser->is_null() ? *byUser : Json::Value(0);
            cards->addWidget(new TaskNoteCard(*note, getUserNameById(writer), list));
        }
        cards->addStretch();
        _notesContent = scrolling(list, "notes");
    }
    _notesSlot->addWidget(_notesContent);
}

void TaskDetailsScreen::_openNoteForm()
{
    const QPointer<GenericDataFetcher> loader(_dataFetcherTaskNote);
    navigateTo(this, new CreateTaskNoteScreen(_item, [loader] { return refreshNotes(loader); }));
}
