#include "modules/tasks/task_details_screen.h"

TaskDetailsScreen::TaskDetailsScreen(Json::Object task, QWidget *parent)
    : TitledPage(Json::text(task, "title"), parent), _task(std::move(task))
{
    body()->addStretch();
}
