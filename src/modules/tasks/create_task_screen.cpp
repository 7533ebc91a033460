#include "modules/tasks/create_task_screen.h"

#include "core/translations/app_translations.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "shared/components/form_page.h"
#include "shared/local/manager_queue.h"
#include "shared/network/color_manager.h"

#include <QHBoxLayout>
#include <QPointer>

CreateTaskScreen::CreateTaskScreen(std::optional<Json::Object> project, std::function<void()> onCreated,
                                   QWidget *parent)
    : TaskFormFrame(AppTranslations::tr(QStringLiteral("Resources.Actions.create")),
                    Differences{AppTranslations::tr(QStringLiteral("Resources.Sections.empty")),
                                QStringLiteral("ABeeZee"), false},
                    parent),
      _onCreated(std::move(onCreated))
{
    setObjectName(QStringLiteral("CreateTaskScreen"));
    _startLoaders({Loader::employees, Loader::priorities, Loader::parents, Loader::status, Loader::types});
    if (project) {
        _selectedState = _textOf(*project, "state");
        _selectedType = typeWithProject;
        _selectedParent = _textOf(*project, "id");
        _selectedPriority = _textOf(*project, "priority");
    }
    _redraw();
}

QCoro::Task<> CreateTaskScreen::_save()
{
    return createTask();
}

QWidget *CreateTaskScreen::_showProgressDialog()
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new ProgressCircle(36, 4, ColorManager::mainColor), 0, Qt::AlignCenter);
    return FormPage::openProgressDialog(this, content);
}

QCoro::Task<> CreateTaskScreen::createTask()
{
    if (!_validate())
        co_return;
    const QPointer<CreateTaskScreen> self(this);
    const QPointer<Navigator> navigator(Navigator::of(this));
    const QPointer<QWidget> progress(_showProgressDialog());
    QueueRequest request;
    request.model = model;
    request.body = _requestBody();
    request.isCreate = true;
    const Status queued = co_await QueueSystem::add(std::move(request));
    if (!queued) {
        if (navigator && progress)
            navigator->close(progress);
        if (self)
            self->_showRefused(queued.error());
        co_return;
    }
    if (self) {
        const std::function<void()> onCreated = self->_onCreated;
        if (onCreated)
            onCreated();
    }
    if (navigator && progress)
        navigator->close(progress);
    if (self)
        self->_close();
}
