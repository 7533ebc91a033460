#include "modules/tasks/create_task_note_screen.h"

#include "Api/sync_stream_manager.h"
#include "core/translations/app_translations.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "modules/tasks/task_user_names.h"
#include "platform/navigator.h"
#include "shared/components/default_button.h"
#include "shared/components/form_page.h"
#include "shared/local/manager_queue.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace std::chrono_literals;

CreateTaskNoteScreen::CreateTaskNoteScreen(Json::Object task, NoteAdded onNoteAdded, QWidget *parent)
    : QWidget(parent), _task(std::move(task)), _onNoteAdded(std::move(onNoteAdded))
{
    setObjectName(QStringLiteral("CreateTaskNoteScreen"));
    setAutoFillBackground(true);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(_buildAppBar());
    _body = new QStackedWidget(this);
    _body->addWidget(_buildForm());
    _body->addWidget(new UploadingMessage);
    page->addWidget(_body, 1);
    _redraw();
}

QWidget *CreateTaskNoteScreen::_buildAppBar()
{
    QWidget *bar =
        FormPage::noteBar(this, AppTranslations::tr(QStringLiteral("Resources.Actions.add_note")), &_closeButton);
    connect(_closeButton, &QToolButton::clicked, this, &CreateTaskNoteScreen::_close);
    return bar;
}

QWidget *CreateTaskNoteScreen::_buildForm()
{
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    _noteField = FormPage::noteField(AppTranslations::tr(QStringLiteral("Models.Task.note")), form);
    connect(_noteField, &QPlainTextEdit::textChanged, this, [this] {
        _description = _noteField->toPlainText();
        _redraw();
    });
    column->addWidget(_noteField);
    _createButton =
        defaultButton([this] { _create(); }, AppTranslations::tr(QStringLiteral("Resources.Actions.create")));
    _createButton->setObjectName(QStringLiteral("create"));
    _createButton->setParent(form);
    column->addWidget(_createButton);
    column->addStretch();
    return form;
}

bool CreateTaskNoteScreen::_validate()
{
    const bool valid = !_noteField->toPlainText().isEmpty();
    FormPage::markNoteField(_noteField, !valid);
    return valid;
}

void CreateTaskNoteScreen::_setLoading(bool loading)
{
    _isLoading = loading;
    _redraw();
}

void CreateTaskNoteScreen::_redraw()
{
    _body->setCurrentIndex(_isLoading ? 1 : 0);
    _createButton->setVisible(!_description.isEmpty());
}

void CreateTaskNoteScreen::_close()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this);
}

SnackBar CreateTaskNoteScreen::failedBar(const QString &reason)
{
    return SnackBar{QStringLiteral("Failed to create note: ") + reason, QColor::fromRgba(0xFFF44336), 4s, false, 8};
}

QCoro::Task<Status> CreateTaskNoteScreen::addNote()
{
    const QPointer<CreateTaskNoteScreen> self(this);
    _setLoading(true);
    QueueRequest request;
    request.model = QStringLiteral("TaskNote");
    request.body = Json::Object{{"model", "TaskNote"},
                                {"task_id", _task.contains("id") ? _task.at("id") : Json::Value()},
                                {"description", Json::fromQString(_description)}};
    request.isCreate = true;
    const Status queued = co_await QueueSystem::add(std::move(request));
    if (!queued)
        qCWarning(lcTaskDetails).noquote() << queued.error();
    if (self)
        self->_setLoading(false);
    co_return queued;
}

QCoro::Task<> CreateTaskNoteScreen::_create()
{
    if (!_validate()) {
        qCWarning(lcTaskDetails).noquote() << QStringLiteral("Failed Add Note");
        co_return;
    }
    const QPointer<CreateTaskNoteScreen> self(this);
    // The callback outlives the page when the page is closed meanwhile.
    const NoteAdded onNoteAdded = _onNoteAdded;
    const Status queued = co_await addNote();
    if (!queued) {
        if (self)
            Messenger::show(nullptr, failedBar(queued.error()));
        co_return;
    }
    co_await SyncStreamManager::instance().triggerManualSync();
    if (onNoteAdded)
        co_await onNoteAdded();
    if (self)
        self->_close();
}
