/*
 * Shows the form for a new ticket, gathers its input and sends it. A choice in a drop-down and a
 * picked, captured or removed file change the members first, then _redraw() copies the members
 * into the widgets. Five look-ups run side by side, each filling one drop-down through _load().
 * createTicket() checks the form, uploads the files without an answer, stores the answers, builds
 * the body from them and queues it. The page can be closed while a coroutine waits, so each one
 * that uses members after a wait checks a QPointer to the page first.
 */
#include "modules/tickets/ticket_create_screen.h"

#include "core/translations/app_translations.h"
#include "modules/login/cubit/role_manager.h"
#include "modules/tickets/ticket_attachment_area.h"
#include "modules/tickets/ticket_upload_step.h"
#include "platform/alert_dialog.h"
#include "platform/camera_capture.h"
#include "platform/file_picker.h"
#include "platform/navigator.h"
#include "platform/text_editing_controller.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/components/default_button.h"
#include "shared/components/form_check.h"
#include "shared/local/cache_helper.h"
#include "shared/local/manager_queue.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/labelled_dropdown.h"

#include <QBoxLayout>
#include <QPointer>
#include <QScrollArea>

Q_LOGGING_CATEGORY(lcTicketCreate, "orvane.tickets.create")

using namespace std::chrono_literals;

namespace {

const QColor plainBar = QColor::fromRgba(0xFF323232);
const QColor failedRed = QColor::fromRgba(0xFFF44336);
constexpr int fieldSpacing = 16;

QString translated(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

bool isCustomer()
{
    return RoleManager::hasRole(QStringLiteral("Customer"));
}

QString storedToken()
{
    const Json::Value token = CacheHelper::getData(QStringLiteral("token"));
    return token.is_string() ? Json::toQString(token.get_string()) : QString();
}

// A drop-down whose label reads exactly one of these may stay without a choice.
bool mayStayEmpty(const QString &label)
{
    return label == u"Employee" || label == u"Team" || label == u"Priority";
}

} // namespace

TicketCreateScreen::TicketCreateScreen(std::function<void()> onTicketCreated, QWidget *parent)
    : QWidget(parent), _onTicketCreated(std::move(onTicketCreated)),
      _subjectController(new TextEditingController({}, this)), _contentController(new TextEditingController({}, this))
{
    setObjectName(QStringLiteral("TicketCreateScreen"));
    const Json::Value link = CacheHelper::getData(QStringLiteral("link"));
    // Nothing is put between the stored link and "api/", so the link has to bring its own closing
    // slash. With no link stored the address is just "api/".
    _apiAddress = (link.is_string() ? Json::toQString(link.get_string()) : QString()) + QStringLiteral("api/");
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new EditAppBar(translated("Resources.Actions.create"), this));
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("form"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(_buildForm());
    column->addWidget(scroll, 1);
    // Puts the fields into their first state, with the staff fields hidden for a customer, before
    // an answer can arrive.
    _redraw();

    // A QCoro task starts at the call and runs on when the returned task is dropped, so none of
    // these waits for the one before. They are handed the drop-down pointers, so _buildForm() must
    // have run by now.
    fetchEmployees();
    fetchTeamNames();
    fetchStatusTicket();
    fetchTypesTicket();
    fetchPriorityTicket();
}

QWidget *TicketCreateScreen::_buildForm()
{
    // Made without a parent; the scroll area takes ownership in setWidget().
    auto *content = new QWidget;
    auto *fields = new QVBoxLayout(content);
    fields->setContentsMargins(20, 20, 20, 20);
    fields->setSpacing(fieldSpacing);

    _subjectField = new GeneralField::CustomTextFormField(_subjectController, translated("Models.Ticket.subject"),
                                                          GeneralField::markedWhenEmpty(), true);
    _subjectField->setObjectName(QStringLiteral("subject"));
    fields->addWidget(_subjectField);
    // Any length; a box of about 300 pixels that grows with longer text.
    auto *contentField = new OutlinedTextField(_contentController, translated("Models.Ticket.content"), {}, true,
                                               GeneralField::look(), true, 12, 0);
    contentField->setObjectName(QStringLiteral("content"));
    contentField->setMinimumHeight(300);
    fields->addWidget(contentField);

    // The callbacks are kept by other widgets and run later, so they go through a guarded pointer
    // instead of a bare this.
    const QPointer<TicketCreateScreen> self(this);
    _area = new TicketAttachmentArea(
        [self] {
            if (self)
                self->_showAttachmentDialog();
        },
        [self](AttachmentKind kind, qsizetype index) {
            if (self)
                self->_remove(kind, index);
        });
    _area->setObjectName(QStringLiteral("attachments"));
    auto *dropdowns = new QWidget;
    dropdowns->setObjectName(QStringLiteral("dropdowns"));
    auto *choices = new QVBoxLayout(dropdowns);
    choices->setContentsMargins(0, 0, 0, 0);
    choices->setSpacing(fieldSpacing);
    _employeeField = _buildDropdownField(translated("Models.Ticket.assign_to"), &TicketCreateScreen::_employeeId,
                                         QStringLiteral("employee"));
    _teamField = _buildDropdownField(translated("Models.Ticket.assign_to_team"), &TicketCreateScreen::_teamId,
                                     QStringLiteral("team"));
    _statusField = _buildDropdownField(translated("Models.Ticket.status"), &TicketCreateScreen::_statusId,
                                       QStringLiteral("status"));
    _typeField =
        _buildDropdownField(translated("Models.Ticket.type"), &TicketCreateScreen::_typeId, QStringLiteral("type"));
    _priorityField = _buildDropdownField(translated("Models.Ticket.priority"), &TicketCreateScreen::_priorityId,
                                         QStringLiteral("priority"));
    for (LabelledDropdown *field : {_employeeField, _teamField, _statusField, _typeField, _priorityField})
        choices->addWidget(field);
    // Takes up spare height, so the drop-downs stay together at the top when the attachments
    // beside them are taller.
    choices->addStretch();

    // _area and the drop-downs must be added in this order: resizeEvent() sets their stretch by
    // index, 0 for the attachments and 1 for the drop-downs.
    _columns = new QBoxLayout(QBoxLayout::LeftToRight);
    _columns->addWidget(_area, 0, Qt::AlignTop);
    _columns->addWidget(dropdowns);
    fields->addLayout(_columns);

    DefaultButtonOptions look;
    look.isUpperCase = false;
    look.radius = 10;
    DefaultButton *createButton = defaultButton(
        [self] {
            if (self)
                self->createTicket();
        },
        translated("Resources.Actions.create"), look);
    createButton->setObjectName(QStringLiteral("create"));
    fields->addWidget(createButton);
    fields->addStretch();
    return content;
}

LabelledDropdown *TicketCreateScreen::_buildDropdownField(const QString &label, Selection selection,
                                                          const QString &name)
{
    // The member pointer lets one builder serve all five fields: given
    // &TicketCreateScreen::_teamId, a choice is written to _teamId. _redraw() then passes the
    // stored value back to the field.
    auto *field = new LabelledDropdown(label, [this, selection](const QString &id) {
        this->*selection = id;
        _redraw();
    });
    field->setObjectName(name);
    const bool optional = mayStayEmpty(label);
    // No value means the field passes; a text is the error to show. The flag is captured by value
    // because the validator runs long after this call has ended.
    field->setValidator([optional](const QString &value) -> std::optional<QString> {
        if (optional || !value.isEmpty())
            return std::nullopt;
        return FormCheck::requiredText;
    });
    return field;
}

bool TicketCreateScreen::showsColumnsSideBySide() const
{
    // Reads the layout itself, so the answer is what resizeEvent() last applied and not a new
    // reckoning from the width.
    return _columns->direction() == QBoxLayout::LeftToRight;
}

void TicketCreateScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Wide: the attachments take half the width and the drop-downs 40 % at the end.
    const bool wide = width() >= narrowWidth;
    // At a width of 1000 the gap is 100. The form's margins leave 960, so 860 are shared 5 to 4,
    // about 478 and 382, or 50 % and 40 % of the 960, as far as the widgets' minimum sizes allow.
    // A width of 700 still counts as wide, 699 does not. When stacked, both stretches go back to 0
    // and the gap to the usual field spacing.
    _columns->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    _columns->setStretch(0, wide ? 5 : 0);
    _columns->setStretch(1, wide ? 4 : 0);
    _columns->setSpacing(wide ? width() / 10 : fieldSpacing);
}

void TicketCreateScreen::_redraw()
{
    // Hiding a field also takes it out of the check, since _validate() passes over fields that are
    // not shown. A customer is therefore not held up by a status that cannot be chosen.
    const bool staff = !isCustomer();
    for (LabelledDropdown *field : {_employeeField, _teamField, _statusField})
        field->setVisible(staff);
    _employeeField->setValue(_employeeId);
    _teamField->setValue(_teamId);
    _statusField->setValue(_statusId);
    _typeField->setValue(_typeId);
    _priorityField->setValue(_priorityId);
    _area->showAttachments(_attachments);
}

QCoro::Task<> TicketCreateScreen::fetchEmployees()
{
    return _load(QStringLiteral("employees"), &TicketCreateScreen::_employees, _employeeField,
                 &TicketCreateScreen::_employeeId, TicketLookups::employees());
}

QCoro::Task<> TicketCreateScreen::fetchTeamNames()
{
    return _load(QStringLiteral("teams"), &TicketCreateScreen::_teams, _teamField, &TicketCreateScreen::_teamId,
                 TicketLookups::teamNames());
}

QCoro::Task<> TicketCreateScreen::fetchStatusTicket()
{
    return _load(QStringLiteral("statuses"), &TicketCreateScreen::_statuses, _statusField,
                 &TicketCreateScreen::_statusId, TicketLookups::statuses());
}

QCoro::Task<> TicketCreateScreen::fetchTypesTicket()
{
    return _load(QStringLiteral("types"), &TicketCreateScreen::_types, _typeField, &TicketCreateScreen::_typeId,
                 TicketLookups::types());
}

QCoro::Task<> TicketCreateScreen::fetchPriorityTicket()
{
    return _load(QStringLiteral("priorities"), &TicketCreateScreen::_priorities, _priorityField,
                 &TicketCreateScreen::_priorityId, TicketLookups::priorities());
}

// The common body of the five look-ups. The lookup is already running when it arrives here. The
// list and the selection come as member pointers, so they are reached only through a page known to
// exist, and the name is taken by value because it is read after the wait.
QCoro::Task<> TicketCreateScreen::_load(QString name, Json::Array TicketCreateScreen::*list, LabelledDropdown *field,
                                        Selection selection, QCoro::Task<TicketLookups::Outcome> lookup)
{
    const QPointer<TicketCreateScreen> self(this);
    // Counted before the wait, so loadsRunning() already includes this look-up when the call
    // returns.
    ++_loadsRunning;
    const TicketLookups::Outcome outcome = co_await std::move(lookup);
    if (!self)
        co_return;
    --_loadsRunning;
    if (outcome.kind == TicketLookups::Outcome::Kind::Read)
        this->*list = outcome.items;
    else
        qCWarning(lcTicketCreate).noquote()
            << QStringLiteral("Failed to load %1: %2").arg(name, TicketLookups::whyNotRead(outcome));
    // Runs after a failure too: the list then holds what it held before, which is nothing on the
    // first load. The current selection goes along, as it may have been set while the look-up ran.
    field->setItems(this->*list, this->*selection);
}

void TicketCreateScreen::_showAttachmentDialog()
{
    openTicketAttachmentSheetOf(this, !isCustomer());
}

QCoro::Task<> TicketCreateScreen::_pickImages()
{
    return _pick(AttachmentKind::Image, false);
}

QCoro::Task<> TicketCreateScreen::_pickDocuments()
{
    return _pick(AttachmentKind::Document, true);
}

QCoro::Task<> TicketCreateScreen::_pickVideos()
{
    return _pick(AttachmentKind::Video, true);
}

QCoro::Task<> TicketCreateScreen::_takePhoto()
{
    return _capture(AttachmentKind::Image);
}

QCoro::Task<> TicketCreateScreen::_takeVideo()
{
    return _capture(AttachmentKind::Video);
}

// Picked images are added to those already there. Picked videos or documents take the place of the
// whole list of their kind, including videos taken with the camera and the upload answers kept
// with the old entries.
QCoro::Task<> TicketCreateScreen::_pick(AttachmentKind kind, bool replaces)
{
    const QPointer<TicketCreateScreen> self(this);
    const QPointer<QObject> context(this);
    FilePicker::Request request;
    request.multiple = true;
    switch (kind) {
    case AttachmentKind::Image: request.kind = FilePicker::Kind::Images; break;
    case AttachmentKind::Video:
        request.kind = FilePicker::Kind::Videos;
        request.extensions = {"mp4", "avi", "mkv", "mov", "webm"};
        break;
    case AttachmentKind::Document:
        request.kind = FilePicker::Kind::Documents;
        request.extensions = {"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx"};
        break;
    }
    const std::optional<QStringList> chosen = co_await FilePicker::instance().pick(request, context);
    // No result and an empty choice both leave the lists as they are; without the check an empty
    // choice would clear a list that is to be replaced.
    if (!self || !chosen || chosen->isEmpty())
        co_return;
    if (replaces)
        _attachments.replace(kind, *chosen);
    else
        _attachments.append(kind, *chosen);
    _redraw();
}

QCoro::Task<> TicketCreateScreen::_capture(AttachmentKind kind)
{
    const QPointer<TicketCreateScreen> self(this);
    const QPointer<QObject> context(this);
    const CameraCapture::Mode mode =
        kind == AttachmentKind::Image ? CameraCapture::Mode::Photo : CameraCapture::Mode::Video;
    const std::optional<QString> captured = co_await captureTicketAttachment(mode, context, lcTicketCreate);
    if (!self || !captured)
        co_return;
    // A capture is added for both kinds, so a recorded video joins the videos already listed,
    // unlike a picked set.
    _attachments.append(kind, {*captured});
    _redraw();
}

void TicketCreateScreen::_remove(AttachmentKind kind, qsizetype index)
{
    // An index outside the list changes nothing, as removeAt() checks the range.
    _attachments.removeAt(kind, index);
    _redraw();
}

bool TicketCreateScreen::_validate()
{
    bool valid = _subjectField->validate();
    for (LabelledDropdown *field : {_employeeField, _teamField, _statusField, _typeField, _priorityField}) {
        // isVisibleTo(this) asks whether the field is hidden within the page, so the answer holds
        // even while the page itself is not on the screen. The call to validate() stands before
        // "&& valid" on purpose: the other way round, the first failure would skip the remaining
        // fields and leave them unmarked.
        if (field->isVisibleTo(this))
            valid = field->validate() && valid;
    }
    if (!valid)
        FormCheck::revealFirstMarked(this);
    return valid;
}

Json::Object TicketCreateScreen::_body() const
{
    // The answers must be stored before this is called, because stored() leaves out files without
    // one. A customer's employee, team and status are always sent as unset, whatever the members
    // hold. Unset is an empty text for employee, team and priority, but a single space for status
    // and type. A customer who chose type "3" and no priority sends employee_id "", list_status "
    // ", list_ticket_types "3" and priority "".
    const bool customer = isCustomer();
    const QString none;
    const QString blank = QStringLiteral(" ");
    Json::Object body;
    body["images"] = _attachments.stored(AttachmentKind::Image);
    body["video"] = _attachments.stored(AttachmentKind::Video);
    body["files"] = _attachments.stored(AttachmentKind::Document);
    body["subject"] = Json::fromQString(_subjectController->text());
    body["content"] = Json::fromQString(_contentController->text());
    body["employee_id"] = Json::fromQString(customer ? none : _employeeId.value_or(none));
    body["team_id"] = Json::fromQString(customer ? none : _teamId.value_or(none));
    body["list_status"] = Json::fromQString(customer ? blank : _statusId.value_or(blank));
    body["list_ticket_types"] = Json::fromQString(_typeId.value_or(blank));
    body["priority"] = Json::fromQString(_priorityId.value_or(none));
    return body;
}

QCoro::Task<> TicketCreateScreen::createTicket()
{
    // Read on each Create, so a token stored after the page opened is used; the address is the one
    // from the constructor.
    const QString token = storedToken();
    if (!_validate()) {
        qCDebug(lcTicketCreate) << "Form is not valid";
        co_return;
    }
    const QPointer<TicketCreateScreen> self(this);
    // The navigator and the dialog are held apart from the page, because the dialog must still be
    // closed if the page goes away during the uploads. Without a navigator there is no dialog and
    // the upload runs all the same.
    const QPointer<Navigator> navigator(Navigator::of(this));
    const QPointer<QWidget> dialog(navigator ? openProcessingDialog(navigator, QStringLiteral("Uploading files..."))
                                             : nullptr);
    const auto closeDialog = [navigator, dialog] {
        if (navigator && dialog)
            navigator->close(dialog);
    };

    // These locals live in the coroutine's frame and so last through the wait even if the page
    // does not. pending() leaves out files that went up on an earlier try.
    const QString address = _apiAddress;
    const QList<TicketUpload> uploads = _attachments.pending();
    const QList<TicketUploadResult> results = co_await TicketUploadStep::run(address, token, uploads);
    if (!self) {
        closeDialog();
        co_return;
    }
    // Results are matched by serial, and one whose entry has been removed is dropped by store(). A
    // result without an answer leaves its entry pending, so it is named to the user below and
    // tried again if the ticket is refused.
    for (const TicketUploadResult &result : results) {
        if (result.stored)
            _attachments.store(result.serial, *result.stored);
    }

    QueueRequest request;
    request.model = isCustomer() ? QStringLiteral("CustomerTicket") : QStringLiteral("Ticket");
    // Built only now, so that it carries the answers just stored. A failed upload does not stop
    // the ticket; it goes out without that file.
    request.body = _body();
    request.isCreate = true;
    request.resultShown = true; // "Ticket created successfully" below
    // Taken before the wait, since the page and its lists may be gone when the queue answers.
    const QStringList notAttached = _attachments.missingNames();
    const Status queued = co_await QueueSystem::add(std::move(request));
    // Closed before the outcome is looked at, so the dialog goes away on success and on failure
    // alike.
    closeDialog();
    if (!queued) {
        // The page and its input stay, with what already went up.
        qCWarning(lcTicketCreate).noquote() << QStringLiteral("Error: ") + queued.error();
        Messenger::show(nullptr, SnackBar{QStringLiteral("Failed to create ticket: ") + queued.error(), plainBar, 4s});
        co_return;
    }
    // Up to the check of self below, only locals are used: the ticket is queued and the user is
    // told, even if the page has closed meanwhile.
    Messenger::show(nullptr, SnackBar{QStringLiteral("Ticket created successfully"), plainBar, 4s});
    if (!notAttached.isEmpty())
        Messenger::show(nullptr, SnackBar{QStringLiteral("Not attached: ") + notAttached.join(QStringLiteral(", ")),
                                          failedRed, 4s});
    if (!self)
        co_return;
    // Runs from a copy, because the callback may destroy the page and with it the member. That is
    // also why self is checked again before closing.
    const std::function<void()> onCreated = _onTicketCreated;
    if (onCreated)
        onCreated();
    if (self)
        self->_close();
}

void TicketCreateScreen::_close()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this);
}
