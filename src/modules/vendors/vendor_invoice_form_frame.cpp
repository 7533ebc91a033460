/*
 * Builds the invoice form that the concrete screens share and gives them the steps of a save.
 * save() refuses a second run, checks the fields, reads the token, locks the attachment controls
 * and awaits the subclass's _save, which can use _upload, _values and _write in turn. The
 * attachments live in one list, and the tile row is rebuilt from it whenever entries are added or
 * removed. Each coroutine that needs the form after a wait holds a QPointer to it, since the form
 * can be closed meanwhile.
 */
#include "modules/vendors/vendor_invoice_form_frame.h"

#include "core/translations/app_translations.h"
#include "platform/camera_capture.h"
#include "platform/date_dialogs.h"
#include "platform/file_picker.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/network_image_loader.h"
#include "platform/start_edge.h"
#include "platform/text_editing_controller.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/components/attachment_sheet.h"
#include "shared/components/default_button.h"
#include "shared/components/form_check.h"
#include "shared/components/form_page.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/messenger.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/text/plain_label.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcVendorInvoice, "orvane.vendors.invoice")

using namespace std::chrono_literals;

namespace {

const QColor failedRed = QColor::fromRgba(0xFFF44336);
const QString uploadPicture = QStringLiteral("assets/icons/duotone-icons/files/upload.svg");
const QString cameraPicture = QStringLiteral("assets/icons/duotone-icons/devices/camera.svg");
constexpr int stripHeight = 200;
constexpr int tileWidth = 140;

QString translated(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// Read from the cache on each call, so a tile built later follows a changed link. A value that is
// not a text gives an empty one.
QString storedLink()
{
    const Json::Value link = CacheHelper::getData(QStringLiteral("link"));
    return link.is_string() ? Json::toQString(link.get_string()) : QString();
}

// No value means the text passes; the empty text returned otherwise is still a value, so it marks
// the field as failed without any wording.
FieldValidator amountRule()
{
    return [](const QString &text) -> std::optional<QString> {
        if (VendorInvoiceBody::isAmount(text))
            return std::nullopt;
        return QString();
    };
}

} // namespace

VendorInvoiceFormFrame::VendorInvoiceFormFrame(Differences differences, QWidget *parent)
    : QWidget(parent), _invoiceNumber(new TextEditingController(QString(), this)),
      _tax(new TextEditingController(QString(), this)), _subtotal(new TextEditingController(QString(), this)),
      _shipping(new TextEditingController(QString(), this)), _total(new TextEditingController(QString(), this)),
      _differences(std::move(differences))
{
    QVBoxLayout *column = FormPage::build(this, _differences.title);
    // The bar's leading button leaves the form unsaved, drawn as a close icon.
    if (auto *bar = findChild<EditAppBar *>()) {
        // Takes the first tool button found in the bar, so this relies on the leading button being
        // that one.
        if (auto *close = bar->findChild<QToolButton *>()) {
            close->setObjectName(QStringLiteral("close"));
            // Comes before setIcon, so that the close icon is the last one set.
            releaseBackArrow(close);
            close->setIcon(MaterialIcon::icon(MaterialIcon::close, 24, ColorManager::white));
        }
    }
    column->setContentsMargins(16, 16, 16, 16);

    // The validator captures its own copy of the text and so does not reach back into the form.
    const QString numberRequired = _differences.numberRequired;
    column->addWidget(_field(_invoiceNumber, "Models.VendorForm.invoice_number", QStringLiteral("invoiceNumber"),
                             [numberRequired](const QString &text) -> std::optional<QString> {
                                 if (text.isEmpty())
                                     return numberRequired;
                                 return std::nullopt;
                             }));

    auto *caption = new PlainLabel(translated("Models.VendorForm.invoice_date"));
    caption->setFont(FormPage::dmSans(14, QFont::Medium));
    column->addWidget(caption);
    _date = new QLineEdit;
    _date->setObjectName(QStringLiteral("invoiceDate"));
    // Nothing can be typed, so the user changes the date only through the dialog, which writes the
    // dd-MM-yyyy shape that _fieldDate reads back.
    _date->setReadOnly(true);
    _date->setPlaceholderText(_differences.dateHint);
    _date->setFont(FormPage::dmSans(16));
    _date->setCursor(Qt::PointingHandCursor);
    _date->setStyleSheet(QStringLiteral("QLineEdit { border: 1.5px solid #BDBDBD; border-radius: 8px;"
                                        " padding: 12px; background: white; }"));
    QAction *calendar = _date->addAction(MaterialIcon::icon(MaterialIcon::calendarToday, 22, ColorManager::mainColor),
                                         QLineEdit::TrailingPosition);
    connect(calendar, &QAction::triggered, this, [this] { _pickDate(); });
    // QLineEdit has no clicked signal, so a press anywhere on the field is caught in eventFilter;
    // the calendar icon has its own action.
    _date->installEventFilter(this);
    column->addWidget(_date);

    column->addWidget(_field(_tax, "Models.VendorForm.tax", QStringLiteral("tax"), amountRule()));
    column->addWidget(_field(_subtotal, "Models.VendorForm.sub_total", QStringLiteral("subtotal"), amountRule()));
    column->addWidget(_field(_shipping, "Models.VendorForm.shipping", QStringLiteral("shipping"), amountRule()));
    column->addWidget(_field(_total, "Models.VendorForm.total", QStringLiteral("total"), amountRule()));

    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("filesBox"));
    box->setStyleSheet(QStringLiteral("QFrame#filesBox { border: 1px solid #BDBDBD; border-radius: 8px; }"));
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(12, 12, 12, 12);
    auto *boxTitle = new PlainLabel(_differences.boxTitle, box);
    boxTitle->setObjectName(QStringLiteral("filesTitle"));
    boxTitle->setFont(FormPage::dmSans(16, QFont::Medium));
    boxColumn->addWidget(boxTitle);
    _attachmentBox = AttachmentSheet::tile(QStringLiteral("attachmentBox"), uploadPicture, _differences.boxText);
    _attachmentBox->setParent(box);
    connect(_attachmentBox, &QToolButton::clicked, this, &VendorInvoiceFormFrame::_openAttachmentSheet);
    boxColumn->addWidget(_attachmentBox, 0, Qt::AlignHCenter);
    column->addWidget(box);

    _strip = new QScrollArea;
    _strip->setObjectName(QStringLiteral("attachmentStrip"));
    _strip->setFrameShape(QFrame::NoFrame);
    _strip->setWidgetResizable(true);
    // The strip scrolls sideways only; its height is capped by stripHeight.
    _strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _strip->setMaximumHeight(stripHeight);
    _tiles = new QWidget(_strip);
    _tileRow = new QHBoxLayout(_tiles);
    _tileRow->setContentsMargins(0, 0, 0, 0);
    _tileRow->setSpacing(8);
    _strip->setWidget(_tiles);
    column->addWidget(_strip);
    _empty = new PlainLabel(translated("Resources.Sections.empty"));
    _empty->setObjectName(QStringLiteral("noAttachments"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setFont(FormPage::dmSans(14));
    column->addWidget(_empty);

    DefaultButtonOptions look;
    look.isUpperCase = false;
    look.radius = 10;
    look.fontSize = 16;
    // The button keeps a plain callback rather than a connection bound to the form, so the
    // callback checks for itself that the form still exists.
    const QPointer<VendorInvoiceFormFrame> self(this);
    _saveButton = defaultButton(
        [self] {
            if (self)
                self->save();
        },
        translated("Resources.Actions.save"), look);
    _saveButton->setObjectName(QStringLiteral("save"));
    column->addWidget(_saveButton);
    column->addStretch();
    // Needs the strip, the tile row and the empty label, and decides which of them is seen at the
    // start.
    _showAttachments();
}

OutlinedTextField *VendorInvoiceFormFrame::_field(TextEditingController *controller, const char *labelKey,
                                                  const QString &name, FieldValidator validator)
{
    auto *field = new GeneralField::CustomTextFormField(controller, translated(labelKey), std::move(validator), true);
    field->setObjectName(name);
    // Fields made here are checked by _validate in this order. The date field is made elsewhere
    // and is not among them.
    _fields.append(field);
    return field;
}

QString VendorInvoiceFormFrame::dateText() const
{
    return _date->text();
}

void VendorInvoiceFormFrame::_setDateText(const QString &text)
{
    _date->setText(text);
}

// Acts on the release, and only while the field is enabled. Returning true ends the event here;
// other events and other objects go on to the base class.
bool VendorInvoiceFormFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _date && event->type() == QEvent::MouseButtonRelease && _date->isEnabled()) {
        _pickDate();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> VendorInvoiceFormFrame::_pickDate()
{
    const QPointer<VendorInvoiceFormFrame> self(this);
    DateDialogOptions options;
    options.firstDate = QDate(2000, 1, 1);
    options.lastDate = QDate(2101, 1, 1);
    options.initialDate = QDate::currentDate();
    const std::optional<QDate> picked = co_await showDateDialog(this, options);
    // A cancelled dialog leaves the old date and _picked as they were.
    if (!self || !picked)
        co_return;
    // Set here and not in _setDateText, so a day the user chose can be told from one a screen
    // filled in.
    _picked = true;
    _date->setText(VendorInvoiceBody::fieldText(*picked));
}

void VendorInvoiceFormFrame::_openAttachmentSheet()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // The sheet belongs to the navigator and not to this form, so its actions check that the form
    // is still there.
    const QPointer<VendorInvoiceFormFrame> self(this);
    AttachmentSheet::open(navigator, {{{AttachmentSheet::tile(QStringLiteral("pickFiles"), uploadPicture,
                                                              translated("Resources.Actions.upload_file")),
                                        [self] {
                                            if (self)
                                                self->_pickFiles();
                                        }},
                                       {AttachmentSheet::tile(QStringLiteral("takePhoto"), cameraPicture,
                                                              translated("Resources.Sections.upload_image")),
                                        [self] {
                                            if (self)
                                                self->_takePhoto();
                                        }}}});
}

QCoro::Task<> VendorInvoiceFormFrame::_pickFiles()
{
    const QPointer<VendorInvoiceFormFrame> self(this);
    const QPointer<QObject> context(this);
    FilePicker::Request request;
    request.multiple = true;
    const std::optional<QStringList> chosen = co_await FilePicker::instance().pick(request, context);
    // No value means that nothing was chosen, and the list stays as it is.
    if (!self || !chosen)
        co_return;
    // Each path is added as picked and not yet uploaded. The same file chosen twice gives two
    // entries.
    for (const QString &path : *chosen)
        _attachments.append(Attachment{path, true, std::nullopt});
    _showAttachments();
}

QCoro::Task<> VendorInvoiceFormFrame::_takePhoto()
{
    const QPointer<VendorInvoiceFormFrame> self(this);
    const QPointer<QObject> context(this);
    const Result<std::optional<QString>> taken =
        co_await CameraCapture::instance().capture(CameraCapture::Mode::Photo, context);
    if (!self)
        co_return;
    // There are three outcomes: an error, a success without a path when no photo was taken, and a
    // success with one. Only the last changes the list.
    if (!taken) {
        qCWarning(lcVendorInvoice).noquote() << QStringLiteral("Error taking photo: ") + taken.error();
        co_return;
    }
    if (!taken.value()) {
        qCDebug(lcVendorInvoice).noquote() << QStringLiteral("No photo taken.");
        co_return;
    }
    _attachments.append(Attachment{*taken.value(), true, std::nullopt});
    _showAttachments();
}

// Replaces the whole list, including entries picked so far.
void VendorInvoiceFormFrame::_setAttachments(QList<Attachment> attachments)
{
    _attachments = std::move(attachments);
    _showAttachments();
}

QWidget *VendorInvoiceFormFrame::_tile(int index)
{
    // This reference is used only while the tile is built. The remove handler keeps the index
    // instead, because the list may have changed by the time it runs.
    const Attachment &entry = _attachments.at(index);
    auto *tile = new QFrame;
    tile->setFixedWidth(tileWidth);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    auto *remove = new QToolButton(tile);
    remove->setObjectName(QStringLiteral("remove"));
    remove->setAutoRaise(true);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setIcon(MaterialIcon::icon(MaterialIcon::removeCircle, 22, failedRed));
    remove->setIconSize(QSize(22, 22));
    // The index holds only until the next rebuild. With three entries, removing 0 turns the old 1
    // into 0, and the rebuild gives every tile its new number. The bounds check covers a click
    // from a tile whose index has passed the end.
    connect(remove, &QToolButton::clicked, this, [this, index] {
        if (index < _attachments.size())
            _attachments.removeAt(index);
        _showAttachments();
    });
    column->addWidget(remove, 0, Qt::AlignTrailing);

    auto *picture = new PlainLabel(tile);
    picture->setObjectName(QStringLiteral("tilePicture"));
    picture->setAlignment(Qt::AlignCenter);
    // The tile's width less its margin of 4 on each side: 140 - 8 = 132. The size is copied into
    // room because a loaded picture is scaled later.
    picture->setFixedSize(tileWidth - 8, 120);
    const QSize room = picture->size();
    // The ending alone decides, compared exactly: "scan.JPG" gets a file tile with its name.
    if (VendorInvoiceBody::isPicture(entry.path)) {
        tile->setObjectName(QStringLiteral("pictureTile"));
        if (entry.picked) {
            const QPixmap local(entry.path);
            // A file that is gone or cannot be decoded gives a null pixmap, for which the
            // broken-image icon stands in.
            picture->setPixmap(local.isNull() ? MaterialIcon::pixmap(MaterialIcon::brokenImage, 48, Qt::gray)
                                              : local.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        } else {
            // A stored entry only ever shows from the storage address.
            const QUrl address(storedLink() + QStringLiteral("storage/") + entry.path, QUrl::TolerantMode);
            const ImageWait *wait = NetworkImageLoader::instance().load(address, picture);
            // The label is the context of both connections, so an answer that arrives after the
            // tile was deleted reaches no handler.
            connect(wait, &ImageWait::loaded, picture, [picture, room](const QImage &image) {
                picture->setPixmap(
                    QPixmap::fromImage(image).scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            });
            connect(wait, &ImageWait::failed, picture,
                    [picture] { picture->setPixmap(MaterialIcon::pixmap(MaterialIcon::brokenImage, 48, Qt::gray)); });
        }
        column->addWidget(picture);
    } else {
        tile->setObjectName(QStringLiteral("fileTile"));
        picture->setPixmap(MaterialIcon::pixmap(MaterialIcon::insertDriveFile, 56, ColorManager::mainColor));
        column->addWidget(picture);
        auto *name = new PlainLabel(VendorInvoiceBody::fileName(entry.path), tile);
        name->setObjectName(QStringLiteral("tileName"));
        name->setAlignment(Qt::AlignCenter);
        name->setFont(FormPage::dmSans(12));
        name->setWordWrap(true);
        column->addWidget(name);
    }
    return tile;
}

void VendorInvoiceFormFrame::_showAttachments()
{
    // takeAt hands over the layout item, which has to be deleted here, while its widget is deleted
    // separately. The trailing stretch is an item without a widget.
    while (QLayoutItem *item = _tileRow->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            // Deferred, because a rebuild can be started by the remove button inside the very tile
            // being dropped. Hiding keeps old and new tiles from showing together until then.
            widget->deleteLater();
        }
        delete item;
    }
    for (int i = 0; i < _attachments.size(); ++i)
        _tileRow->addWidget(_tile(i), 0, Qt::AlignTop);
    // Takes up the spare width, so a few tiles stay together at the leading side.
    _tileRow->addStretch();
    _strip->setVisible(!_attachments.isEmpty());
    _empty->setVisible(_attachments.isEmpty());
}

bool VendorInvoiceFormFrame::_validate()
{
    bool valid = true;
    // validate() is called before valid is looked at, so each failing field gets marked and not
    // just the first.
    for (OutlinedTextField *field : std::as_const(_fields))
        valid = field->validate() && valid;
    if (!valid)
        FormCheck::revealFirstMarked(this);
    return valid;
}

void VendorInvoiceFormFrame::_setSaving(bool saving)
{
    _saving = saving;
    _saveButton->setEnabled(!saving);
    // Adding and removing are blocked while saving, because _upload goes through the attachments
    // by index across its waits.
    _attachmentBox->setEnabled(!saving);
    _tiles->setEnabled(!saving);
}

QCoro::Task<> VendorInvoiceFormFrame::save()
{
    // Checked here as well as by disabling the button, since save() can also be called directly.
    // It stands before any wait, so two runs cannot overlap.
    if (_saving)
        co_return;
    if (!_validate()) {
        // Leaves the reaction to a failed check to the screen; nothing has been locked yet, so
        // nothing needs undoing.
        _invalid();
        co_return;
    }
    const QPointer<VendorInvoiceFormFrame> self(this);
    // Read once for each save, so the uploads and the write that follows carry the same token. A
    // value that is not a text gives an empty one.
    const Json::Value token = CacheHelper::getData(QStringLiteral("token"));
    _token = token.is_string() ? Json::toQString(token.get_string()) : QString();
    _setSaving(true);
    co_await _save();
    // The subclass may have closed the form by now, so the controls are unlocked only if it still
    // exists.
    if (self)
        _setSaving(false);
}

// Returns the stored paths in the order of the attachments, the names left out, and an error if an
// upload got no answer. Of three new files with the second refused, files holds the first and
// third paths and leftOut the second name. keepStored decides whether entries not picked here are
// passed on.
QCoro::Task<VendorInvoiceFormFrame::Uploads> VendorInvoiceFormFrame::_upload(bool keepStored)
{
    const QPointer<VendorInvoiceFormFrame> self(this);
    Uploads uploads;
    const qsizetype count = _attachments.size();
    for (qsizetype i = 0; i < count; ++i) {
        // A copy, because a reference into the list might not survive the wait for the upload.
        const Attachment entry = _attachments.at(i);
        if (!entry.picked) {
            if (keepStored)
                uploads.files.push_back(Json::fromQString(entry.path));
            continue;
        }
        // Uploaded during an earlier try: the path is reused, so the file is not sent again.
        if (entry.uploaded) {
            uploads.files.push_back(Json::fromQString(*entry.uploaded));
            continue;
        }
        const QString name = VendorInvoiceBody::fileName(entry.path);
        // The file may have been moved or deleted since it was picked; it is then left out and the
        // others go on.
        if (!QFileInfo(entry.path).isFile()) {
            qCWarning(lcVendorInvoice).noquote() << QStringLiteral("File does not exist: ") + entry.path;
            uploads.leftOut.append(name);
            continue;
        }
        qCDebug(lcVendorInvoice).noquote() << QStringLiteral("Uploading file: ") + entry.path;
        const QUrl url = ApiClient::endpoint(QStringLiteral("upload-file"));
        const HttpHeaders headers{ApiHeaders::authorization(_token)};
        const ApiResponse response = co_await ApiClient::uploadFile(url, headers, entry.path, "file");
        // The result may be incomplete here, so a caller has to check its own pointer before it
        // uses it.
        if (!self)
            co_return uploads;
        // No answer ends the whole run through error, whereas a refused file is only left out and
        // the loop continues.
        if (!response.answered()) {
            qCWarning(lcVendorInvoice).noquote() << QStringLiteral("Error: ") + response.error;
            uploads.error = QStringLiteral("Failed to upload file: ") + name;
            co_return uploads;
        }
        qCDebug(lcVendorInvoice).noquote() << response.bodyText();
        // Only status 200 with a readable path counts; another status, or an answer that names no
        // path, leaves the file out.
        const std::optional<QString> stored =
            response.status == 200 ? VendorInvoiceBody::uploadedPath(response.body) : std::nullopt;
        if (!stored) {
            qCWarning(lcVendorInvoice).noquote()
                << QStringLiteral("Failed to upload file: ") + entry.path + QStringLiteral(". Status code: ") +
                       QString::number(response.status) + QStringLiteral(". Response: ") + response.bodyText();
            uploads.leftOut.append(name);
            continue;
        }
        // Remembered in the form, so that saving again after a refused write does not upload the
        // file twice.
        _attachments[i].uploaded = *stored;
        uploads.files.push_back(Json::fromQString(*stored));
    }
    co_return uploads;
}

Json::Value VendorInvoiceFormFrame::_fieldDate() const
{
    // The field's "17-05-2024" becomes "2024-05-17T00:00:00.000".
    return Json::fromQString(VendorInvoiceBody::sentDate(VendorInvoiceBody::fieldDay(_date->text())));
}

VendorInvoiceBody::Values VendorInvoiceFormFrame::_values(Json::Array files, Json::Value date) const
{
    // Filled by position: number, date, tax, subtotal, shipping, total, files. The four amounts
    // are all texts, so a swap would still compile.
    return VendorInvoiceBody::Values{_invoiceNumber->text(), std::move(date), _tax->text(),    _subtotal->text(),
                                     _shipping->text(),      _total->text(),  std::move(files)};
}

QCoro::Task<ApiResponse> VendorInvoiceFormFrame::_write(QString endpoint, Json::Object body)
{
    const QUrl url = ApiClient::endpoint(endpoint);
    const HttpHeaders headers{ApiHeaders::authorization(_token), ApiHeaders::json};
    const Json::Value sent(std::move(body));
    const ApiResponse response = co_await ApiClient::postJson(url, headers, sent, ApiClient::noTimeout);
    // After the wait only locals are used, since the form may be gone; callers can therefore still
    // read the response when their own pointer has turned null.
    qCDebug(lcVendorInvoice).noquote() << (response.answered() ? response.bodyText() : response.error);
    co_return response;
}

void VendorInvoiceFormFrame::_showFailure(const QString &text)
{
    Messenger::show(nullptr, SnackBar{text, failedRed, 4s});
}

void VendorInvoiceFormFrame::_close()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this);
}
