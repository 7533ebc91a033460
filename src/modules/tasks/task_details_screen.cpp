#include "modules/tasks/task_details_screen.h"

#include "modules/tasks/task_display.h"
#include "modules/tasks/task_screen_parts.h"
#include "shared/network/color_manager.h"

#include <QHBoxLayout>

using namespace TaskScreenParts;

TaskDetailsScreen::TaskDetailsScreen(Json::Object task, QWidget *parent)
    : TaskRecordScreen(std::move(task), true, parent)
{
    setObjectName(QStringLiteral("TaskDetailsScreen"));
    setAutoFillBackground(true);

    QVBoxLayout *page = _pageUnderAppBar();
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
    _startLoads();
}

QWidget *TaskDetailsScreen::_buildDetailsTab(const QStringList &ownerLines, const QString &lastUpdated)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    column->addWidget(titleBox(_item));
    column->addWidget(detailsHeading());
    column->addWidget(descriptionBox(_item));
    column->addLayout(
        attributeColumns(_item, "Resources.Labels.type", lastUpdated, ownerLines.join(QLatin1Char('\n')), &_byValue));
    column->addStretch();
    return scrolling(content, "detailsTab");
}

QWidget *TaskDetailsScreen::_buildNotesTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("notesTab"));
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);
    QHBoxLayout *header = sectionHeader(translated("Resources.Labels.notes"), "notesHeading", "addNote", &_addNote);
    connect(_addNote, &QToolButton::clicked, this, [this] { _openNoteForm(); });
    column->addLayout(header);
    _notesSlot = new QVBoxLayout;
    _notesSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_notesSlot, 1);
    return tab;
}
