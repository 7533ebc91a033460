/*
 * Builds the edit form for one ticket and saves its changes. The constructor turns the JSON record
 * into lists, selections and text controllers, draws the form and starts five look-ups, each of
 * which fills its own drop-down when it is answered. Attachment actions change the pending lists
 * and redraw the box. Saving runs in a fixed order: images, documents, then the queued body, since
 * an uploaded file reaches the body only after moving from a pending list to a kept one. Code
 * resuming after a wait checks a QPointer before touching the page, which may have been closed
 * meanwhile.
 */
#include "modules/tickets/ticket_edit_screen.h"

#include "Api/api_client.h"
#include "core/translations/app_translations.h"
#include "modules/login/cubit/role_manager.h"
#include "modules/tickets/ticket_attachment_area.h"
#include "modules/tickets/ticket_display.h"
#include "modules/tickets/ticket_upload_step.h"
#include "platform/file_picker.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "platform/text_editing_controller.h"
#include "shared/components/default_button.h"
#include "shared/components/form_check.h"
#include "shared/components/form_page.h"
#include "shared/local/cache_helper.h"
#include "shared/local/manager_queue.h"
#include "shared/utilities/html_text.h"
#include "shared/utilities/messenger.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/labelled_dropdown.h"

#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

Q_LOGGING_CATEGORY(lcTicketEdit, "orvane.tickets.edit")

using namespace std::chrono_literals;

namespace {

const QColor failedRed = QColor::fromRgba(0xFFF44336);

QString translated(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

bool isCustomer()
{
    return RoleManager::hasRole(QStringLiteral("Customer"));
}

// Anything in the cache that is not a text reads as an empty string, so callers need no error path
// for a missing key.
QString storedText(const char *key)
{
    const Json::Value value = CacheHelper::getData(QString::fromLatin1(key));
    return value.is_string() ? Json::toQString(value.get_string()) : QString();
}

// A member in its text form; nothing when it is missing or null.
std::optional<QString> textOf(const Json::Object &record, std::string_view key)
{
    const Json::Value *value = record.if_contains(key);
    if (!value || value->is_null())
        return std::nullopt;
    return QString::fromStdString(Json::mapText(*value));
}

// The counterpart of textOf for the body: an unset selection goes out as JSON null rather than
// being left out.
Json::Value textOrNull(const std::optional<QString> &value)
{
    return value ? Json::fromQString(*value) : Json::Value(nullptr);
}

// The look-up's items, or the message the field shows after "Exception: ".
Result<Json::Array> itemsOf(const TicketLookups::Outcome &outcome, const char *name, const char *failed,
                            const char *wrongShape)
{
    using Kind = TicketLookups::Outcome::Kind;
    // Both failure kinds are logged with their detail, while the caller gets only the short text:
    // wrongShape for an answer in another form, failed for the rest.
    if (outcome.kind == Kind::Read)
        return outcome.items;
    qCWarning(lcTicketEdit).noquote()
        << QStringLiteral("Failed to load %1: %2").arg(QLatin1String(name), TicketLookups::whyNotRead(outcome));
    return Error{QString::fromLatin1(outcome.kind == Kind::WrongShape ? wrongShape : failed)};
}

// One file up to the endpoint as the part field: what the answer stores, or why it did not go up.
QCoro::Task<Result<Json::Value>> sendOne(QUrl url, QString token, QString path, QByteArray field, AttachmentKind kind)
{
    const QString failed =
        QStringLiteral("Failed to upload %1: %2. ")
            .arg(kind == AttachmentKind::Image ? QStringLiteral("image") : QStringLiteral("file"), path);
    const HttpHeaders headers{ApiHeaders::authorization(token)};
    const ApiResponse response = co_await ApiClient::uploadFile(url, headers, path, field);
    // Failures are told apart in order: no answer at all, an answer with another status, then an
    // answer that cannot be read. Only 200 counts as success, so even a 201 ends as an error.
    if (!response.answered())
        co_return Error{failed + QStringLiteral("Error: ") + response.error};
    if (response.status != 200)
        co_return Error{failed + QStringLiteral("Status code: ") + QString::number(response.status)};
    std::optional<Json::Value> stored = TicketUploadStep::readAnswer(kind, response.body);
    if (!stored)
        co_return Error{failed + QStringLiteral("Unreadable response")};
    co_return std::move(*stored);
}

} // namespace

// The one name yields the names of all parts: "status" gives "statusField" for this widget,
// "statusLoading", "statusError", and plain "status" for the drop-down.
// TicketEditScreen::lookupField relies on the "Field" suffix. The drop-down is reparented here, so
// this widget owns it from now on.
TicketLookupField::TicketLookupField(const QString &name, LabelledDropdown *dropdown, QWidget *parent)
    : QWidget(parent), _spinner(new ProgressCircle(36, 4, {}, this)), _error(new QLabel(this)), _dropdown(dropdown)
{
    setObjectName(name + QStringLiteral("Field"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _spinner->setObjectName(name + QStringLiteral("Loading"));
    column->addWidget(_spinner, 0, Qt::AlignHCenter);
    _error->setObjectName(name + QStringLiteral("Error"));
    // Plain text keeps Qt from reading a message that happens to contain markup as rich text.
    _error->setTextFormat(Qt::PlainText);
    _error->setWordWrap(true);
    _error->hide();
    column->addWidget(_error);
    _dropdown->setParent(this);
    _dropdown->setObjectName(name);
    _dropdown->hide();
    column->addWidget(_dropdown);
}

void TicketLookupField::showFailed(const QString &text)
{
    _state = State::Failed;
    _spinner->hide();
    _error->setText(text);
    _error->show();
}

// Ends the loading state for a look-up that succeeded. An empty list hides the whole widget, not
// just the drop-down, so the form shows no empty slot; the drop-down then never receives items or
// a value.
void TicketLookupField::showItems(const Json::Array &items, const std::optional<QString> &value)
{
    _spinner->hide();
    if (items.empty()) {
        _state = State::Empty;
        hide();
        return;
    }
    _state = State::Shown;
    _dropdown->setItems(items, value);
    _dropdown->show();
}

QString TicketLookupField::errorText() const
{
    return _state == State::Failed ? _error->text() : QString();
}

// The initialisers depend on the members' declaration order: _openedContent has to exist before
// _contentController is filled from it. The stored link is joined without adding a separator, so
// it has to end in a slash itself: "base/" gives "base/api/" and "base/storage/".
TicketEditScreen::TicketEditScreen(Json::Object ticket, std::function<QCoro::Task<>()> onSaved, QWidget *parent)
    : QWidget(parent), _ticket(std::move(ticket)), _onSaved(std::move(onSaved)),
      _apiBase(storedText("link") + QStringLiteral("api/")),
      _storageBase(storedText("link") + QStringLiteral("storage/")),
      _openedContent(HtmlText::_removeHtmlTags(TicketDisplay::text(_ticket, "content"))),
      _subjectController(new TextEditingController(TicketDisplay::text(_ticket, "subject"), this)),
      _contentController(new TextEditingController(_openedContent, this))
{
    setObjectName(QStringLiteral("TicketEditScreen"));
    // The order matters. The form needs the storage base, the redraw needs both the lists from
    // _readRecord and the box from _buildForm, and the body handed to _unread needs the
    // controllers and selections. That body is taken before the user can change anything, so it
    // stands for the untouched form when _queue later leaves out unread members.
    _readRecord();
    _buildForm();
    _redrawAttachments();
    _unread.filled(_body());

    // QCoro tasks start at once and run on after their handle is dropped, so the five look-ups
    // overlap and may finish in any order. Status and type name the record member whose value may
    // be added to the options; the others pass null and show just what the look-up returned.
    const auto start = [this](const QString &name, Selection selection, const char *appendedFrom,
                              QCoro::Task<Result<Json::Array>> lookup) {
        _load(lookupField(name), selection, appendedFrom, std::move(lookup));
    };
    start(QStringLiteral("employee"), &TicketEditScreen::_employeeId, nullptr, fetchEmployees());
    start(QStringLiteral("team"), &TicketEditScreen::_teamId, nullptr, fetchTeamNames());
    start(QStringLiteral("status"), &TicketEditScreen::_status, "list_status", fetchStatusTicket());
    start(QStringLiteral("type"), &TicketEditScreen::_type, "list_ticket_types", fetchTypesTicket());
    start(QStringLiteral("priority"), &TicketEditScreen::_priority, nullptr, fetchPriorityTicket());
}

// Takes each list whole or not at all: one bad entry leaves the kept list empty and marks the
// member unread, so a partial list is never built. A missing or null member is simply empty and is
// not marked.
void TicketEditScreen::_readRecord()
{
    RecordFill read(_ticket, lcTicketEdit());
    if (const Json::Value *images = _ticket.if_contains("images"); images && !images->is_null()) {
        const Json::Array *list = images->if_array();
        // all_of is true for an empty list, so an empty "images" counts as read. The check comes
        // before the loop because get_string needs a text in every entry.
        if (list && std::all_of(list->begin(), list->end(), [](const Json::Value &path) { return path.is_string(); })) {
            for (const Json::Value &path : *list)
                _keptImages.append(Json::toQString(path.get_string()));
        } else {
            read.markUnread("images", "a list of texts");
        }
    }
    if (const Json::Value *files = _ticket.if_contains("files"); files && !files->is_null()) {
        const Json::Array *list = files->if_array();
        // The later at("file") depends on this test, as it throws when the key is absent.
        const auto hasFile = [](const Json::Value &entry) {
            return entry.is_object() && entry.get_object().contains("file");
        };
        if (list && std::all_of(list->begin(), list->end(), hasFile)) {
            // Each entry is rebuilt with "file" alone, its value turned into text; any other keys
            // of the record's entry are not carried into the body.
            for (const Json::Value &entry : *list)
                _keptFiles.push_back(Json::Object{{"file", Json::mapText(entry.get_object().at("file"))}});
        } else {
            read.markUnread("files", "a list of maps with \"file\"");
        }
    }
    _unread.add(read.unreadKeys());
    // A missing or null member stays unset, which _body later tells apart from an empty text.
    _employeeId = textOf(_ticket, "employee_id");
    _teamId = textOf(_ticket, "team_id");
    _status = textOf(_ticket, "list_status");
    _type = textOf(_ticket, "list_ticket_types");
    _priority = textOf(_ticket, "priority");
}

void TicketEditScreen::_buildForm()
{
    QVBoxLayout *fields = FormPage::build(this, TicketDisplay::text(_ticket, "ticket_number"));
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

    // A customer gets no employee or team field, yet both ids were read from the record and still
    // go into the body unchanged. lookupField returns null for these two names in that case, and
    // _load allows for it.
    if (!isCustomer()) {
        fields->addWidget(
            _buildField("Models.Ticket.assign_to", QStringLiteral("employee"), &TicketEditScreen::_employeeId));
        fields->addWidget(
            _buildField("Models.Ticket.assign_to_team", QStringLiteral("team"), &TicketEditScreen::_teamId));
    }
    fields->addWidget(_buildField("Models.Ticket.status", QStringLiteral("status"), &TicketEditScreen::_status));
    fields->addWidget(_buildField("Models.Ticket.type", QStringLiteral("type"), &TicketEditScreen::_type));
    fields->addWidget(_buildField("Models.Ticket.priority", QStringLiteral("priority"), &TicketEditScreen::_priority));

    // The callbacks hold a guarded pointer instead of this, so one that fires after the page is
    // destroyed does nothing.
    const QPointer<TicketEditScreen> self(this);
    _box = new TicketEditAttachmentBox(
        _storageBase,
        [self] {
            if (self)
                self->_showAttachmentDialog();
        },
        [self](TicketEditAttachmentBox::List list, qsizetype index) {
            if (self)
                self->_remove(list, index);
        });
    fields->addWidget(_box);

    DefaultButtonOptions look;
    look.isUpperCase = false;
    look.radius = 10;
    DefaultButton *save = defaultButton(
        [self] {
            if (self)
                self->updateTicket();
        },
        translated("Resources.Actions.save"), look);
    save->setObjectName(QStringLiteral("save"));
    fields->addWidget(save);
    fields->addStretch();
}

// The pointer to member ties the drop-down to one selection: a choice writes straight into it,
// _load reads it to preselect, and _body sends it. The field has no parent until the caller adds
// it to the layout, and it is listed in _fields so lookupField can find it.
TicketLookupField *TicketEditScreen::_buildField(const char *labelKey, const QString &name, Selection selection)
{
    auto *dropdown =
        new LabelledDropdown(translated(labelKey), [this, selection](const QString &id) { this->*selection = id; });
    auto *field = new TicketLookupField(name, dropdown);
    _fields.append(field);
    return field;
}

// Takes the short name, such as "team", and compares it with "teamField". Returns null for a name
// whose field was not built.
TicketLookupField *TicketEditScreen::lookupField(const QString &name) const
{
    for (TicketLookupField *field : _fields) {
        if (field->objectName() == name + QStringLiteral("Field"))
            return field;
    }
    return nullptr;
}

// Splitting the trimmed key tells one word from several: " bug " becomes "bug", while " new bug "
// splits into two parts and is returned with its outer blanks. A key of blanks alone becomes
// empty, since splitting an empty text still gives one part.
QString TicketEditScreen::cleanId(const QString &key)
{
    const QString trimmed = key.trimmed();
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return trimmed.split(blanks).size() == 1 ? trimmed : key;
}

// Like the four other fetches, this uses no member after its wait, so it may finish after the page
// has closed; _load does the guarding.
QCoro::Task<Result<Json::Array>> TicketEditScreen::fetchEmployees()
{
    const TicketLookups::Outcome outcome = co_await TicketLookups::employees();
    co_return itemsOf(outcome, "employees", "Failed to load employees", "Failed to load employees");
}

QCoro::Task<Result<Json::Array>> TicketEditScreen::fetchTeamNames()
{
    const TicketLookups::Outcome outcome = co_await TicketLookups::teamNames();
    co_return itemsOf(outcome, "teams", "Failed to load teams", "Unexpected response format");
}

QCoro::Task<Result<Json::Array>> TicketEditScreen::fetchStatusTicket()
{
    const TicketLookups::Outcome outcome = co_await TicketLookups::statuses();
    co_return itemsOf(outcome, "statuses", "Failed to load status", "Failed to load status");
}

// The ids are cleaned before _load sees them, so its comparison with the record's own value and
// the id handed back by the drop-down both use the cleaned form. Each id is also written back as
// text, whatever its JSON type was. Every item has to be an object.
QCoro::Task<Result<Json::Array>> TicketEditScreen::fetchTypesTicket()
{
    const TicketLookups::Outcome outcome = co_await TicketLookups::types();
    Result<Json::Array> items = itemsOf(outcome, "types", "Failed to load types", "Failed to load types");
    if (items) {
        for (Json::Value &item : items.value()) {
            Json::Object &entry = item.as_object();
            entry["id"] = Json::fromQString(cleanId(Json::text(entry, "id")));
        }
    }
    co_return items;
}

QCoro::Task<Result<Json::Array>> TicketEditScreen::fetchPriorityTicket()
{
    const TicketLookups::Outcome outcome = co_await TicketLookups::priorities();
    co_return itemsOf(outcome, "priorities", "Failed to load priorities", "Failed to load priorities");
}

QCoro::Task<> TicketEditScreen::_load(TicketLookupField *field, Selection selection, const char *appendedFrom,
                                      QCoro::Task<Result<Json::Array>> lookup)
{
    const QPointer<TicketEditScreen> self(this);
    const QPointer<TicketLookupField> shown(field);
    // Counted before the wait and uncounted right after it, ahead of the field check, so a look-up
    // without a field still balances the count. When the page is gone the counter is gone too and
    // must not be touched.
    ++_loadsRunning;
    Result<Json::Array> result = co_await std::move(lookup);
    if (!self)
        co_return;
    --_loadsRunning;
    if (!shown)
        co_return;
    if (!result) {
        field->showFailed(QStringLiteral("Exception: ") + result.error());
        co_return;
    }
    Json::Array items = std::move(result).value();
    // The record's own value joins the options under its own name when none has it as its id.
    const Json::Value *own = appendedFrom ? _ticket.if_contains(appendedFrom) : nullptr;
    // With the options "open" and "closed" and the record's "on hold", {"id": "on hold", "name":
    // "on hold"} is added last, so the current value can still be selected. An empty list gets no
    // such entry and showItems hides the field. The comparison is between JSON values, not their
    // texts.
    if (own && !own->is_null() && !items.empty()) {
        const bool listed = std::any_of(items.begin(), items.end(), [own](const Json::Value &item) {
            const Json::Value *id = item.as_object().if_contains("id");
            return id && *id == *own;
        });
        if (!listed)
            items.push_back(Json::Object{{"id", *own}, {"name", *own}});
    }
    field->showItems(items, this->*selection);
}

// Has to follow every change to the four lists, because the box draws from what it is passed here;
// the index of a remove button refers to the lists as last drawn.
void TicketEditScreen::_redrawAttachments()
{
    _box->show(_keptImages, _newImages, keptFiles(), _newDocuments);
}

QStringList TicketEditScreen::keptFiles() const
{
    QStringList paths;
    for (const Json::Value &entry : _keptFiles)
        paths.append(TicketDisplay::text(entry.as_object(), "file"));
    return paths;
}

// An index past the end removes nothing, but the rows are redrawn all the same.
void TicketEditScreen::_remove(TicketEditAttachmentBox::List list, qsizetype index)
{
    using List = TicketEditAttachmentBox::List;
    switch (list) {
    case List::KeptImages:
        if (index < _keptImages.size())
            _keptImages.removeAt(index);
        break;
    // With "a", "b", "a" and index 2, the first "a" goes and "b", "a" remain. The path is copied
    // first because removeOne would otherwise compare against a reference into the very list it is
    // changing.
    case List::NewImages:
        // Of equal paths the first goes.
        if (index < _newImages.size())
            _newImages.removeOne(QString(_newImages.at(index)));
        break;
    case List::KeptFiles:
        if (index < qsizetype(_keptFiles.size()))
            _keptFiles.erase(_keptFiles.begin() + index);
        break;
    case List::NewDocuments:
        if (index < _newDocuments.size())
            _newDocuments.removeAt(index);
        break;
    }
    _redrawAttachments();
}

void TicketEditScreen::_showAttachmentDialog()
{
    openTicketAttachmentSheetOf(this, !isCustomer());
}

QCoro::Task<> TicketEditScreen::_pickImages()
{
    return _pick(true);
}

QCoro::Task<> TicketEditScreen::_pickDocuments()
{
    return _pick(false);
}

// Shared by images and documents, which differ in the request and in the list they fill.
// Cancelling or choosing nothing leaves the earlier list alone. A real choice of images replaces
// all of _newImages, including photos added by _takePhoto.
QCoro::Task<> TicketEditScreen::_pick(bool images)
{
    const QPointer<TicketEditScreen> self(this);
    const QPointer<QObject> context(this);
    FilePicker::Request request;
    request.multiple = true;
    if (images) {
        request.kind = FilePicker::Kind::Images;
    } else {
        request.kind = FilePicker::Kind::Documents;
        request.extensions = {"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx"};
    }
    const std::optional<QStringList> chosen = co_await FilePicker::instance().pick(request, context);
    if (!self || !chosen || chosen->isEmpty())
        co_return;
    // A new choice replaces the one before.
    (images ? _newImages : _newDocuments) = *chosen;
    _redrawAttachments();
}

QCoro::Task<> TicketEditScreen::_pickVideos()
{
    const QPointer<QObject> context(this);
    FilePicker::Request request;
    request.kind = FilePicker::Kind::Videos;
    request.multiple = true;
    const std::optional<QStringList> chosen = co_await FilePicker::instance().pick(request, context);
    if (context && chosen)
        qCDebug(lcTicketEdit) << "Videos are not attached to an edited ticket:" << chosen->size() << "dropped";
}

// Appends where _pick replaces, so several photos can be taken in a row and join images already
// chosen.
QCoro::Task<> TicketEditScreen::_takePhoto()
{
    const QPointer<TicketEditScreen> self(this);
    const QPointer<QObject> context(this);
    const std::optional<QString> photo =
        co_await captureTicketAttachment(CameraCapture::Mode::Photo, context, lcTicketEdit);
    if (!self || !photo)
        co_return;
    // Uploaded with the other new images on Save.
    _newImages.append(*photo);
    _redrawAttachments();
}

QCoro::Task<> TicketEditScreen::_takeVideo()
{
    const QPointer<QObject> context(this);
    const std::optional<QString> video =
        co_await captureTicketAttachment(CameraCapture::Mode::Video, context, lcTicketEdit);
    if (context && video)
        qCDebug(lcTicketEdit) << "Videos are not attached to an edited ticket: the recording is dropped";
}

QCoro::Task<Status> TicketEditScreen::_uploadImages(QString token)
{
    return _upload(std::move(token), AttachmentKind::Image);
}

QCoro::Task<Status> TicketEditScreen::_uploadFiles(QString token)
{
    return _upload(std::move(token), AttachmentKind::Document);
}

// Works from the front of the pending list and moves each item only once it is stored. If the
// second of three images fails, the first is already kept and two stay pending, so the next save
// begins with the second.
QCoro::Task<Status> TicketEditScreen::_upload(QString token, AttachmentKind kind)
{
    const QPointer<TicketEditScreen> self(this);
    const bool image = kind == AttachmentKind::Image;
    const QUrl url(_apiBase + (image ? QStringLiteral("upload-image") : QStringLiteral("upload-ticket-file")));
    const QByteArray field(image ? "image" : "file");
    // This refers to a member of the page, so after each wait it may be used only once self has
    // been checked.
    QStringList &pending = image ? _newImages : _newDocuments;
    while (!pending.isEmpty()) {
        const QString path = pending.front();
        // A file deleted since it was chosen ends the run before anything is sent for it; it stays
        // at the front and stops later saves too until it is removed from the list.
        if (!QFileInfo::exists(path))
            co_return Error{QStringLiteral("File does not exist: ") + path};
        const Result<Json::Value> stored = co_await sendOne(url, token, path, field, kind);
        if (!self)
            co_return Error{QStringLiteral("The page was closed")};
        if (!stored) {
            if (image)
                co_return Error{QStringLiteral("Error uploading image: %1. Error: %2").arg(path, stored.error())};
            co_return Error{stored.error()};
        }
        // Removes whatever is now in front, which has to be the path just sent, so the pending
        // list must not be reordered or replaced while an upload runs. An image's answer is taken
        // as a text without a further check, so readAnswer must yield one for that kind; a
        // document's answer is kept whole.
        pending.removeFirst();
        if (image)
            _keptImages.append(Json::toQString(stored.value().get_string()));
        else
            _keptFiles.push_back(stored.value());
    }
    co_return Status();
}

// Called once for the untouched form and again for each queued save, so it must give equal results
// for equal state, or an untouched member would look changed. It reads only the kept lists;
// pending files have to be uploaded first to be included.
Json::Object TicketEditScreen::_body() const
{
    const QString blank = QStringLiteral(" ");
    Json::Object body;
    Json::Array images;
    for (const QString &path : _keptImages)
        images.push_back(Json::fromQString(path));
    body["images"] = std::move(images);
    body["files"] = _keptFiles;
    body["subject"] = Json::fromQString(_subjectController->text());
    // Untouched, the record's HTML goes back as it was, and the outbox leaves it out.
    const Json::Value *content = _ticket.if_contains("content");
    if (content && _contentController->text() == _openedContent)
        body["content"] = *content;
    else
        body["content"] = Json::fromQString(HtmlText::_convertToHtml(_contentController->text()));
    body["employee_id"] = textOrNull(_employeeId);
    body["team_id"] = textOrNull(_teamId);
    // Status and type fall back to a single blank when unset, while employee, team and priority go
    // out as null.
    body["list_status"] = Json::fromQString(_status.value_or(blank));
    body["list_ticket_types"] = Json::fromQString(_type.value_or(blank));
    body["priority"] = textOrNull(_priority);
    return body;
}

QCoro::Task<Status> TicketEditScreen::_queue()
{
    QueueRequest request;
    request.model = isCustomer() ? QStringLiteral("CustomerTicket") : QStringLiteral("Ticket");
    request.body = _body();
    _unread.leaveOut(request.body);
    request.isCreate = false;
    request.recordId = Json::fromQString(textOf(_ticket, "id").value_or(QString()));
    // _ticket is not changed by editing, so it still holds the record as opened, which the queued
    // body can be compared with.
    request.oldData = _ticket;
    co_return co_await QueueSystem::add(std::move(request));
}

// Runs the whole save as one chain. Everything up to setting _saving runs without a wait, so two
// quick presses cannot both get through, and a failed validation returns with the flag still clear
// so the user can try again.
QCoro::Task<> TicketEditScreen::updateTicket()
{
    if (_saving)
        co_return;
    const QString token = storedText("token");
    if (!_subjectField->validate()) {
        FormCheck::revealFirstMarked(this);
        co_return;
    }
    _saving = true;
    const QPointer<TicketEditScreen> self(this);
    const QPointer<Navigator> navigator(Navigator::of(this));
    const QPointer<QWidget> dialog(FormPage::openProgressDialog(this, new ProgressCircle));
    // Captures guarded pointers and not this, since it is also called after the page has been
    // destroyed.
    const auto closeDialog = [navigator, dialog] {
        if (navigator && dialog)
            navigator->close(dialog);
    };

    // Each stage runs only if the one before succeeded and the page still exists; with the page
    // gone, its members must not be used, so the chain stops and only the dialog is closed.
    Status saved = co_await _uploadImages(token);
    if (saved && self)
        saved = co_await _uploadFiles(token);
    if (saved && self)
        saved = co_await _queue();
    if (!self) {
        closeDialog();
        co_return;
    }
    if (!saved) {
        // The page stays with every change; what went up is kept.
        closeDialog();
        // Cleared only on failure, as a successful save closes the page. The redraw is needed
        // because files that went up before the failure have moved from the new rows to the kept
        // ones.
        _saving = false;
        _redrawAttachments();
        const QString message = QStringLiteral("Error: ") + saved.error();
        qCWarning(lcTicketEdit).noquote() << message;
        Messenger::show(nullptr, SnackBar{message, failedRed, 4s});
        co_return;
    }
    // The handler is copied to a local because it may lead to the page being destroyed while it is
    // awaited, and the running function object must outlive that.
    const std::function<QCoro::Task<>()> onSaved = _onSaved;
    if (onSaved)
        co_await onSaved();
    // The dialog stays up until onSaved has finished and is closed before the page beneath it. The
    // page is closed only if it still exists, since the handler may already have done so.
    closeDialog();
    if (self && navigator)
        navigator->close(self);
}
