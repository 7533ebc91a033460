#pragma once

#include "platform/titled_page.h"
#include "shared/utilities/json.h"

// One task's details screen, opened with the task's row. Only its frame
// exists so far: the title bar over an empty body.
class TaskDetailsScreen : public TitledPage {
    Q_OBJECT
public:
    explicit TaskDetailsScreen(Json::Object task, QWidget *parent = nullptr);

    const Json::Object &task() const { return _task; }

private:
    Json::Object _task;
};
