#include "modules/tasks/create_task_note_screen.h"

#include "Api/sync_stream_manager.h"
#include "core/translations/app_translations.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "modules/tasks/task_user_names.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/app_bar_parts.h"
#include "shared/components/default_button.h"
#include "shared/local/manager_queue.h"
#include "shared/network/color_manager.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

QString fieldStyle(bool invalid)
{
    return QStringLiteral("QPlainTextEdit { border: %1px solid %2; border-radius: 8px; padding: 8px; background: "
                          "white; }")
        .arg(invalid ? 2 : 1)
        .arg(invalid ? QStringLiteral("#B3261E") : ColorManager::gray.name());
}

} // namespace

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
    QHBoxLayout *row = nullptr;
    QWidget *bar = AppBarParts::bar(new QWidget(this), ColorManager::mainColorDark, AppBarParts::toolbarHeight, &row);
    _closeButton = new QToolButton(bar);
    _closeButton->setObjectName(QStringLiteral("close"));
    _closeButton->setAutoRaise(true);
    _closeButton->setCursor(Qt::PointingHandCursor);
    _closeButton->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    _closeButton->setIcon(MaterialIcon::icon(MaterialIcon::close, 24, ColorManager::white));
    _closeButton->setIconSize(QSize(24, 24));
    connect(_closeButton, &QToolButton::clicked, this, &CreateTaskNoteScreen::_close);
    AppBarParts::addLeading(row, 56, {16, 8, 0, 8}, _closeButton);
    row->addWidget(AppBarParts::barText(AppTranslations::tr(QStringLiteral("Resources.Actions.add_note")), QString(),
                                        20, ColorManager::white),
                   1);
    return bar;
}

QWidget *CreateTaskNoteScreen::_buildForm()
{
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    _noteField = new QPlainTextEdit(form);
    _noteField->setObjectName(QStringLiteral("note"));
    _noteField->setPlaceholderText(AppTranslations::tr(QStringLiteral("Models.Task.note")));
    _noteField->setStyleSheet(fieldStyle(false));
    // Four lines high.
    const int line = QFontMetrics(_noteField->font()).lineSpacing();
    _noteField->setFixedHeight(4 * line + 2 * (8 + 1) + int(2 * _noteField->document()->documentMargin()));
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
    _noteField->setStyleSheet(fieldStyle(!valid));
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
