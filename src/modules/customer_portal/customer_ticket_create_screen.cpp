/*
 * Builds the form in which a customer writes a new ticket, and sends it. Construction lays out the
 * fields and starts two lookups that fill the type and priority lists when they answer. Picked and
 * photographed images gather in one path list, from which the preview rows are rebuilt after every
 * change. Pressing Create checks the form, uploads the images one at a time, queues a single
 * request carrying the upload results, then closes the screen and calls the creation callback. The
 * screen can be destroyed while a coroutine waits, so each one checks a QPointer before touching
 * members again.
 */
#include "modules/customer_portal/customer_ticket_create_screen.h"

#include "modules/tickets/ticket_attachment_area.h"
#include "modules/tickets/ticket_attachments.h"
#include "modules/tickets/ticket_upload_step.h"
#include "platform/alert_dialog.h"
#include "platform/camera_capture.h"
#include "platform/file_picker.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "platform/text_editing_controller.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/components/attachment_sheet.h"
#include "shared/components/default_button.h"
#include "shared/components/form_check.h"
#include "shared/local/cache_helper.h"
#include "shared/local/manager_queue.h"
#include "shared/network/color_manager.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/labelled_dropdown.h"
#include "widgets/text/plain_label.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>

Q_LOGGING_CATEGORY(lcCustomerTicketCreate, "orvane.customer_portal.ticket_create")

using namespace std::chrono_literals;

namespace {

const QColor failedRed = QColor::fromRgba(0xFFF44336);
constexpr int gap = 16;
const QString choiceMissing = QStringLiteral("Please select a type");

// Reads a cached value as text. A value of another type, or none, gives a null string, so callers
// need no type check.
QString storedText(const QString &key)
{
    const Json::Value value = CacheHelper::getData(key);
    return value.is_string() ? Json::toQString(value.get_string()) : QString();
}

// Needs no screen, so a coroutine can call it whatever has become of the form. The bar stays for
// four seconds.
void showFailure(const QString &text)
{
    Messenger::show(nullptr, SnackBar{text, failedRed, 4s});
}

} // namespace

// The API address is the stored "link" with "api/" joined straight on; no separator is added, so
// the link has to end in its own slash. The address is read once here, while the token is read
// anew on each createTicket.
CustomerTicketCreateScreen::CustomerTicketCreateScreen(std::function<void()> onCreated, QWidget *parent)
    : QWidget(parent), _onCreated(std::move(onCreated)),
      _apiAddress(storedText(QStringLiteral("link")) + QStringLiteral("api/")),
      _subjectController(new TextEditingController({}, this)), _contentController(new TextEditingController({}, this))
{
    setObjectName(QStringLiteral("CustomerTicketCreateScreen"));
    // A child widget paints its palette's Window colour only with this flag set; without it the
    // white below would have no effect.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new EditAppBar(QStringLiteral("New Ticket"), this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("form"));
    // Lets the form take the width of the viewport. With the horizontal bar switched off, a
    // fixed-size form wider than the window could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *fields = new QVBoxLayout(content);
    fields->setContentsMargins(gap, gap, gap, gap);
    fields->setSpacing(gap);

    _subjectField = new OutlinedTextField(
        _subjectController, QStringLiteral("Subject"),
        [](const QString &text) -> std::optional<QString> {
            if (text.isEmpty())
                return QStringLiteral("Please enter a subject");
            return std::nullopt;
        },
        true, GeneralField::look(), false, 1, subjectLength);
    _subjectField->setObjectName(QStringLiteral("subject"));
    fields->addWidget(_subjectField);

    // No length limit; a box of 300 pixels.
    _contentField = new OutlinedTextField(_contentController, QStringLiteral("Content"), {}, true, GeneralField::look(),
                                          true, 12, 0);
    _contentField->setObjectName(QStringLiteral("content"));
    _contentField->setMinimumHeight(contentHeight);
    fields->addWidget(_contentField);

    auto *dropdowns = new QWidget;
    dropdowns->setObjectName(QStringLiteral("dropdowns"));
    auto *choices = new QVBoxLayout(dropdowns);
    choices->setContentsMargins(0, 0, 0, 0);
    choices->setSpacing(gap);
    // Each drop-down is given a pointer to the member that holds its choice, so one builder and
    // one loader serve both lists.
    _typeField = _buildDropdownField(QStringLiteral("Type"), &CustomerTicketCreateScreen::_selectedTicketTypes,
                                     QStringLiteral("type"));
    _priorityField = _buildDropdownField(
        QStringLiteral("Priority"), &CustomerTicketCreateScreen::_selectedTicketPriority, QStringLiteral("priority"));
    choices->addWidget(_typeField);
    choices->addWidget(_priorityField);

    _row = new QBoxLayout(QBoxLayout::LeftToRight);
    // The stretch factors 5 and 4 share out what the spacing leaves. In a window 1000 wide, the
    // spacing is 100 and the margins take 32, so about 482 go to the images and 386 to the
    // drop-downs.
    _row->addWidget(_buildMediaBox(), 5, Qt::AlignBottom);
    _row->addWidget(dropdowns, 4, Qt::AlignBottom);
    fields->addLayout(_row);

    // The button keeps a plain callable rather than a connection bound to this object, so the
    // callable checks for itself that the screen is still there.
    const QPointer<CustomerTicketCreateScreen> self(this);
    DefaultButtonOptions look;
    look.isUpperCase = false;
    look.radius = 10;
    _createButton = defaultButton(
        [self] {
            if (self)
                self->createTicket();
        },
        QStringLiteral("Create"), look);
    _createButton->setObjectName(QStringLiteral("create"));
    fields->addWidget(_createButton);
    _progress = new QWidget;
    _progress->setObjectName(QStringLiteral("submitting"));
    auto *progressLine = new QHBoxLayout(_progress);
    progressLine->setContentsMargins(0, 0, 0, 0);
    auto *circle = new QWidget;
    circle->setObjectName(QStringLiteral("progressGround"));
    circle->setFixedSize(56, 56);
    circle->setStyleSheet(
        QStringLiteral("#progressGround { background: %1; border-radius: 28px; }").arg(ColorManager::mainColor.name()));
    auto *inCircle = new QHBoxLayout(circle);
    inCircle->setContentsMargins(10, 10, 10, 10);
    inCircle->addWidget(new ProgressCircle(36, 4, Qt::white));
    progressLine->addWidget(circle, 0, Qt::AlignHCenter);
    fields->addWidget(_progress);
    fields->addStretch();
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    // Both calls set the starting visibility and have to come after the widgets are placed in the
    // form: setVisible(true) on a widget without a parent would open it as a window of its own.
    _showImages();
    _showSubmitting();

    // Both tasks start at once and are not awaited, so the form is usable while they run. The
    // drop-downs must exist by now, because their pointers are handed over in these calls.
    fetchPriorityTicket();
    fetchTypesTicket();
}

QWidget *CustomerTicketCreateScreen::_buildMediaBox()
{
    auto *inside = new QWidget;
    auto *rows = new QVBoxLayout(inside);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    QToolButton *tile = AttachmentSheet::tile(QStringLiteral("uploadTile"),
                                              QStringLiteral("assets/icons/duotone-icons/files/upload.svg"),
                                              QStringLiteral("Click Here \n to attach images."));
    const QPointer<CustomerTicketCreateScreen> self(this);
    connect(tile, &QToolButton::clicked, this, [self] {
        if (self)
            self->_showAttachmentDialog();
    });
    rows->addWidget(tile, 0, Qt::AlignHCenter);
    _noImages = new PlainLabel(QStringLiteral("No images selected."));
    _noImages->setObjectName(QStringLiteral("noImages"));
    _noImages->setAlignment(Qt::AlignCenter);
    _noImages->setFixedHeight(100);
    rows->addWidget(_noImages);
    // The previews get a layout of their own, so clearing them leaves the tile and the "No images"
    // label above untouched.
    _imageRows = new QVBoxLayout;
    _imageRows->setSpacing(8);
    rows->addLayout(_imageRows);
    auto *box = new CustomContainerBorder(QColor::fromRgba(0xFFBDBDBD), CrossAxisAlignment::stretch,
                                          QStringLiteral("Media Support"), inside);
    box->setObjectName(QStringLiteral("mediaSupport"));
    return box;
}

// Picking an entry writes its id through the member pointer, which is where _body later reads it.
// An empty id counts as no choice and fails validation.
LabelledDropdown *CustomerTicketCreateScreen::_buildDropdownField(const QString &label, Choice choice,
                                                                  const QString &name)
{
    auto *field = new LabelledDropdown(label, [this, choice](const QString &id) { this->*choice = id; });
    field->setObjectName(name);
    field->setValidator([](const QString &value) -> std::optional<QString> {
        if (value.isEmpty())
            return choiceMissing;
        return std::nullopt;
    });
    return field;
}

// The empty check comes first so that an entry whose own id is empty can never count as a match
// for "nothing chosen".
bool CustomerTicketCreateScreen::_isValueValid(const QString &value, const Json::Array &entries)
{
    if (value.isEmpty())
        return false;
    return std::any_of(entries.begin(), entries.end(),
                       [&value](const Json::Value &entry) { return LabelledDropdown::idOf(entry) == value; });
}

void CustomerTicketCreateScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Half the width for the images, four tenths for the drop-downs.
    _row->setSpacing(width() / 10);
}

QCoro::Task<> CustomerTicketCreateScreen::fetchTypesTicket()
{
    return _load(QStringLiteral("types"), &CustomerTicketCreateScreen::_types, _typeField,
                 &CustomerTicketCreateScreen::_selectedTicketTypes, TicketLookups::types());
}

QCoro::Task<> CustomerTicketCreateScreen::fetchPriorityTicket()
{
    return _load(QStringLiteral("priorities"), &CustomerTicketCreateScreen::_priorities, _priorityField,
                 &CustomerTicketCreateScreen::_selectedTicketPriority, TicketLookups::priorities());
}

// Shared by both lookups: waits for the answer, stores the entries in the given member and refills
// the field. The parameters are taken by value because the coroutine goes on after its caller has
// returned, when references to the caller's temporaries would dangle.
QCoro::Task<> CustomerTicketCreateScreen::_load(QString name, Json::Array CustomerTicketCreateScreen::*entries,
                                                LabelledDropdown *field, Choice choice,
                                                QCoro::Task<TicketLookups::Outcome> lookup)
{
    const QPointer<CustomerTicketCreateScreen> self(this);
    ++_loadsRunning;
    const TicketLookups::Outcome outcome = co_await std::move(lookup);
    // The counter, the entries and the field all belong to the screen, so nothing below may run
    // once it is gone.
    if (!self)
        co_return;
    --_loadsRunning;
    // A failed lookup is only logged. The entries read earlier stay in place and the field is
    // still filled from them.
    if (outcome.kind == TicketLookups::Outcome::Kind::Read)
        this->*entries = outcome.items;
    else
        qCWarning(lcCustomerTicketCreate).noquote()
            << QStringLiteral("Error fetching %1: %2").arg(name, TicketLookups::whyNotRead(outcome));
    // Keeps the user's choice across a reload only if it is still on offer: with "3" chosen,
    // entries 1 and 3 keep it selected, while entries 1 and 2 leave the field without a selection.
    const QString &chosen = this->*choice;
    field->setItems(this->*entries,
                    _isValueValid(chosen, this->*entries) ? std::optional<QString>(chosen) : std::nullopt);
}

void CustomerTicketCreateScreen::_showAttachmentDialog()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    const QPointer<CustomerTicketCreateScreen> self(this);
    AttachmentSheet::open(navigator,
                          {{{AttachmentSheet::tile(QStringLiteral("pickImages"),
                                                   QStringLiteral("assets/icons/duotone-icons/home/picture.svg"),
                                                   QStringLiteral("Add photo")),
                             [self] {
                                 if (self)
                                     self->_pickImages();
                             }},
                            {AttachmentSheet::tile(QStringLiteral("takePhoto"),
                                                   QStringLiteral("assets/icons/duotone-icons/devices/camera.svg"),
                                                   QStringLiteral("Take photo")),
                             [self] {
                                 if (self)
                                     self->_takePhoto();
                             }}}});
}

// Adds the chosen files after those already listed. No duplicates are filtered, so a file picked
// twice gets two rows and is uploaded twice.
QCoro::Task<> CustomerTicketCreateScreen::_pickImages()
{
    const QPointer<CustomerTicketCreateScreen> self(this);
    const QPointer<QObject> context(this);
    FilePicker::Request request;
    request.kind = FilePicker::Kind::Images;
    request.extensions = {QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("jpeg"), QStringLiteral("jpg"),
                          QStringLiteral("png")};
    request.multiple = true;
    const std::optional<QStringList> chosen = co_await FilePicker::instance().pick(request, context);
    // No answer and an empty list are treated alike: the images stay as they were.
    if (!self || !chosen || chosen->isEmpty())
        co_return;
    _images.append(*chosen);
    _showImages();
}

// Same pattern as _pickImages, but with at most one new file per call.
QCoro::Task<> CustomerTicketCreateScreen::_takePhoto()
{
    const QPointer<CustomerTicketCreateScreen> self(this);
    const QPointer<QObject> context(this);
    const std::optional<QString> taken =
        co_await captureTicketAttachment(CameraCapture::Mode::Photo, context, lcCustomerTicketCreate);
    if (!self || !taken)
        co_return;
    _images.append(*taken);
    _showImages();
}

void CustomerTicketCreateScreen::_removeImage(qsizetype index)
{
    // An index outside the list is ignored, since removeAt requires a valid position.
    if (index < 0 || index >= _images.size())
        return;
    _images.removeAt(index);
    _showImages();
}

// Rebuilds every row from _images instead of patching single ones. Call it after each change to
// the list, or rows and list drift apart.
void CustomerTicketCreateScreen::_showImages()
{
    clearTicketAttachmentRows(_imageRows);
    _noImages->setVisible(_images.isEmpty());
    for (qsizetype index = 0; index < _images.size(); ++index) {
        auto *preview = new QLabel;
        preview->setObjectName(QStringLiteral("imagePreview"));
        // The size is fixed even when no picture can be made, so such a file still has a row of
        // normal height with its remove button.
        preview->setFixedSize(TicketAttachmentArea::previewSize);
        preview->setAlignment(Qt::AlignCenter);
        const QImage picture = TicketAttachmentArea::preview(_images.at(index), TicketAttachmentArea::previewSize);
        if (!picture.isNull())
            preview->setPixmap(QPixmap::fromImage(picture));
        // Each button captures its position by value, which holds only until the list changes.
        // After removing 0 from a, b, c, file b moves to 0; without the rebuild its button would
        // still say 1 and remove c.
        _imageRows->addWidget(ticketPictureRow(preview, QStringLiteral("imageRow"), QStringLiteral("removeImage"),
                                               [this, index] { _removeImage(index); }));
    }
}

// Shows exactly one of the two, so the button cannot be pressed while the request is being queued.
void CustomerTicketCreateScreen::_showSubmitting()
{
    _createButton->setVisible(!_submitting);
    _progress->setVisible(_submitting);
}

// Each validate() stands to the left of &&, so every field is checked and can mark its own error.
// Written the other way round, an empty subject would short-circuit the drop-downs and hide their
// errors until the next try.
bool CustomerTicketCreateScreen::_validate()
{
    bool valid = _subjectField->validate();
    valid = _typeField->validate() && valid;
    valid = _priorityField->validate() && valid;
    if (!valid)
        FormCheck::revealFirstMarked(this);
    return valid;
}

// Reads the text and choices as they stand at the moment of the call, which in createTicket is
// after the last upload. The choices are sent as ids; "list_ticket_types" carries a single id, not
// an array.
Json::Object CustomerTicketCreateScreen::_body(Json::Array imageUrls) const
{
    return Json::Object{{"images", std::move(imageUrls)},
                        {"subject", Json::fromQString(_subjectController->text())},
                        {"content", Json::fromQString(_contentController->text())},
                        {"priority", Json::fromQString(_selectedTicketPriority)},
                        {"list_ticket_types", Json::fromQString(_selectedTicketTypes)}};
}

// Runs in a strict order: validate, upload, queue, close. The request needs the upload results in
// its body, so nothing is queued until every image has one.
QCoro::Task<> CustomerTicketCreateScreen::createTicket()
{
    const QString token = storedText(QStringLiteral("token"));
    if (!_validate()) {
        qCDebug(lcCustomerTicketCreate) << "Form is not valid";
        co_return;
    }
    const QPointer<CustomerTicketCreateScreen> self(this);
    const QPointer<Navigator> navigator(Navigator::of(this));
    const QPointer<QWidget> dialog(navigator ? openProcessingDialog(navigator, QStringLiteral("Creating Ticket..."))
                                             : nullptr);
    // Captures guarded pointers by value and not the screen, so the dialog can still be closed
    // after the screen has been destroyed.
    const auto closeDialog = [navigator, dialog] {
        if (navigator && dialog)
            navigator->close(dialog);
    };

    // Copies, because the loop below suspends: the list being walked must not change or vanish
    // between two uploads.
    const QString address = _apiAddress;
    const QStringList images = _images;
    Json::Array imageUrls;
    for (qsizetype index = 0; index < images.size(); ++index) {
        TicketUpload upload{AttachmentKind::Image, int(index), images.at(index)};
        // One upload at a time keeps the results in the order of the rows. If the second of three
        // fails, the third is never sent.
        const std::optional<Json::Value> stored = co_await TicketUploadStep::upload(address, token, upload);
        if (!self) {
            closeDialog();
            co_return;
        }
        if (!stored) {
            // Nothing is queued; the form stays as entered.
            closeDialog();
            showFailure(QStringLiteral("Failed to upload image: ") + TicketAttachments::displayName(images.at(index)));
            co_return;
        }
        imageUrls.push_back(*stored);
    }

    // There is no suspension since the last check of self, so members can be used here. With no
    // images the loop is skipped and nothing has been awaited yet.
    _submitting = true;
    _showSubmitting();
    QueueRequest request;
    request.model = QStringLiteral("CustomerTicket");
    request.body = _body(std::move(imageUrls));
    request.isCreate = true;
    // The dialog covers the uploads only; from here the progress circle in the form takes over.
    closeDialog();
    const Status queued = co_await QueueSystem::add(std::move(request));
    if (!self)
        co_return;
    _submitting = false;
    _showSubmitting();
    // The form keeps its contents and the button is back, so the user can try again. The upload
    // results were local to this run, so a new try uploads the images again.
    if (!queued) {
        qCWarning(lcCustomerTicketCreate).noquote() << QStringLiteral("Error: ") + queued.error();
        showFailure(queued.error());
        co_return;
    }
    // Copied first because closing may destroy the screen and its _onCreated with it. After
    // _close() no member may be touched.
    const std::function<void()> onCreated = _onCreated;
    _close();
    if (onCreated)
        onCreated();
}

// Without a navigator the screen stays open; createTicket still calls the callback in that case.
void CustomerTicketCreateScreen::_close()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this);
}
