#pragma once

#include "modules/tasks/task_form_frame.h"

// The form of an existing task, filled from its record as loaded. Save hands
// the outbox an edit of the members that are set, with the record to compare
// them against, and closes; a request the outbox refuses keeps the form open.
class EditTaskScreen : public TaskFormFrame {
    Q_OBJECT
public:
    explicit EditTaskScreen(Json::Object task, QWidget *parent = nullptr);

    const Json::Object &task() const { return _task; }

    QCoro::Task<> updateTask();
    // The request body without its null members and blank texts.
    Json::Object _editBody() const;

protected:
    QCoro::Task<> _save() override;

private:
    Json::Object _task;
};
