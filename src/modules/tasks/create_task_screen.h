#pragma once

#include "modules/tasks/task_form_frame.h"

#include <functional>
#include <optional>

// The form of a new task, or, opened with a project, of a sub-task of that
// project. Save hands a create request to the outbox, calls onCreated and
// closes; a request the outbox refuses keeps the form open.
class CreateTaskScreen : public TaskFormFrame {
    Q_OBJECT
public:
    CreateTaskScreen(std::optional<Json::Object> project, std::function<void()> onCreated, QWidget *parent = nullptr);

    QCoro::Task<> createTask();

protected:
    QCoro::Task<> _save() override;

private:
    // A small dialog with a spinner that only the form closes.
    QWidget *_showProgressDialog();

    std::function<void()> _onCreated;
};
