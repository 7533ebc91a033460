#include "modules/employees/employee_note_create_screen.h"

#include "Api/sync_stream_manager.h"
#include "core/translations/app_translations.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "platform/navigator.h"
#include "shared/components/default_button.h"
#include "shared/components/form_page.h"
#include "shared/local/manager_queue.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/messenger.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QVBoxLayout>

using namespace std::chrono_literals;

Q_LOGGING_CATEGORY(lcEmployeeNote, "orvane.employees.note")

namespace {

const QColor failedRed = QColor::fromRgba(0xFFF44336);

void showFailed()
{
    Messenger::show(nullptr, SnackBar{AppTranslations::tr(QStringLiteral("Resources.Selects.failed")), failedRed, 4s});
}

} // namespace

CreateNoteCreateScreen::CreateNoteCreateScreen(Json::Object employee, AfterSave afterSave, QWidget *parent)
    : QWidget(parent), _employee(std::move(employee)), _afterSave(std::move(afterSave))
{
    setObjectName(QStringLiteral("CreateNoteCreateScreen"));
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

QWidget *CreateNoteCreateScreen::_buildAppBar()
{
    QWidget *bar =
        FormPage::noteBar(this, AppTranslations::tr(QStringLiteral("Resources.Actions.addNote")), &_closeButton);
    connect(_closeButton, &QToolButton::clicked, this, &CreateNoteCreateScreen::_close);
    return bar;
}

QWidget *CreateNoteCreateScreen::_buildForm()
{
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    _noteField = FormPage::noteField(AppTranslations::tr(QStringLiteral("Resources.Labels.note")), form);
    connect(_noteField, &QPlainTextEdit::textChanged, this, [this] {
        _note = _noteField->toPlainText();
        _redraw();
    });
    column->addWidget(_noteField);
    DefaultButtonOptions options;
    options.color = ColorManager::mainColorDark;
    _addButton = defaultButton([this] { _onPressed(); },
                               AppTranslations::tr(QStringLiteral("Resources.Actions.addNote")), options);
    _addButton->setObjectName(QStringLiteral("addNote"));
    _addButton->setParent(form);
    column->addWidget(_addButton);
    column->addStretch();
    return form;
}

bool CreateNoteCreateScreen::_validate()
{
    const bool valid = !_noteField->toPlainText().isEmpty();
    FormPage::markNoteField(_noteField, !valid);
    return valid;
}

void CreateNoteCreateScreen::_setBusy(bool busy)
{
    _busy = busy;
    _redraw();
}

void CreateNoteCreateScreen::_redraw()
{
    _body->setCurrentIndex(_busy ? 1 : 0);
    _addButton->setVisible(!_note.isEmpty());
}

void CreateNoteCreateScreen::_close()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this);
}

QCoro::Task<Status> CreateNoteCreateScreen::addNote()
{
    const QPointer<CreateNoteCreateScreen> self(this);
    _setBusy(true);
    const Json::Value *id = _employee.if_contains("id");
    QueueRequest request;
    request.model = QStringLiteral("EmployeeNote");
    request.body = Json::Object{{"model", "EmployeeNote"},
                                {"employee_id", id ? Json::Value(Json::mapText(*id)) : Json::Value("")},
                                {"notes", Json::fromQString(_note)}};
    request.isCreate = true;
    const Status queued = co_await QueueSystem::add(std::move(request));
    if (!queued)
        qCWarning(lcEmployeeNote).noquote() << queued.error();
    if (self)
        self->_setBusy(false);
    co_return queued;
}

QCoro::Task<> CreateNoteCreateScreen::_onPressed()
{
    if (!_validate()) {
        showFailed();
        co_return;
    }
    const QPointer<CreateNoteCreateScreen> self(this);
    // The action outlives the page when the page is closed meanwhile.
    const AfterSave afterSave = _afterSave;
    const Status queued = co_await addNote();
    if (!queued) {
        if (self)
            showFailed();
        co_return;
    }
    co_await SyncStreamManager::instance().triggerManualSync();
    if (afterSave)
        co_await afterSave();
    if (self)
        self->_close();
}
