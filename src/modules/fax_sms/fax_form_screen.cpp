/*
 * Builds the scrolling form that the fax-sending screens derive from, and runs the send itself. A
 * derived constructor fills fields() and then calls addAttachmentArea, which creates the files
 * box, the upload area, the send button and the progress circle. The attachment sheet starts a
 * picker or camera coroutine that stores a path in the form. _send turns the stored paths into a
 * server path, asks the derived class for the request body and hands that to the post function it
 * was given. The form may be closed while a coroutine waits, so each one tests a QPointer to it
 * before using members again.
 */
#include "modules/fax_sms/fax_form_screen.h"

#include "core/translations/app_translations.h"
#include "modules/fax_sms/fax_sending.h"
#include "platform/camera_capture.h"
#include "platform/file_picker.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "platform/tinted_picture.h"
#include "shared/components/app_bars/app_bar_parts.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/components/default_button.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/text/plain_label.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QScrollArea>

Q_LOGGING_CATEGORY(lcFaxForm, "orvane.fax.form")

using namespace std::chrono_literals;

namespace {

constexpr int sheetMaxHeight = 200;
const QColor grey = QColor::fromRgba(0xFF9E9E9E);

QFont dmSans(int size, int weight = QFont::Normal)
{
    // The size is in pixels, not points. The weight arrives as a plain int and needs the cast,
    // since setWeight takes the enum.
    QFont font(QStringLiteral("DMSans"));
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// A flat button with the picture above its label.
QToolButton *pictureButton(const QString &name, const QPixmap &picture, const QString &label)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIcon(QIcon(picture));
    // Divides out the picture's device pixel ratio: a 96 x 96 pixmap at ratio 2 gives a 48 x 48
    // icon, where its raw size would double the icon on screen.
    button->setIconSize(picture.deviceIndependentSize().toSize());
    button->setText(label);
    button->setFont(dmSans(14, QFont::Medium));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// Handed to the picker by _pickDocuments, in lower case and without the dot. The list is filled at
// program start, so another file's static initialiser must not read it: it could run first.
const QStringList FaxFormScreen::documentKinds = {QStringLiteral("pdf"), QStringLiteral("doc"),  QStringLiteral("docx"),
                                                  QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("ppt"),
                                                  QStringLiteral("pptx")};

SnackBar FaxFormScreen::fillInFieldsBar()
{
    return {QStringLiteral("Please fill in the fields."), QColor::fromRgba(0xFFFF9800), 3s};
}

SnackBar FaxFormScreen::attachFirstBar()
{
    return {QStringLiteral("Please attach a file or an image before sending the fax."), QColor::fromRgba(0xFFFF9800),
            3s};
}

// Stands for both failures in _send, a missing server path and a refused post.
SnackBar FaxFormScreen::failedBar()
{
    return {QStringLiteral("Failed to send the fax. Please try again."), QColor::fromRgba(0xFFF44336), 3s};
}

SnackBar FaxFormScreen::sentBar()
{
    return {QStringLiteral("Fax sent successfully."), QColor::fromRgba(0xFF4CAF50), 2s};
}

// Lays out only the app bar and an empty scrolling column. The fields layout goes into the column
// first, so whatever a derived class adds to it later still stays above the parts that
// addAttachmentArea appends.
FaxFormScreen::FaxFormScreen(const QString &title, QWidget *parent) : QWidget(parent)
{
    // A QWidget subclass does not paint its style sheet background without this attribute, and the
    // white rule below would have no effect.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("FaxFormScreen { background: white; }"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new EditAppBar(title, this));

    auto *scroll = new QScrollArea(this);
    // Lets the content grow with the viewport; without it the stretch at the end of the column
    // would have no spare height to take up.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("faxForm"));
    _column = new QVBoxLayout(content);
    _column->setContentsMargins(24, 24, 24, 24);
    _column->setSpacing(16);
    _fields = new QVBoxLayout;
    _fields->setSpacing(16);
    _column->addLayout(_fields);
    scroll->setWidget(content);
    root->addWidget(scroll, 1);
    // Read once, while the form is built. A stored value that is not a string gives an empty
    // token.
    _token = [] {
        const Json::Value token = CacheHelper::getData(QStringLiteral("token"));
        return token.is_string() ? Json::toQString(token.get_string()) : QString();
    }();
}

// Call it once, from the derived constructor: the widgets are appended in the order in which they
// appear on screen. Until it has run, _files, _sendButton and _progress are null; _setBusy allows
// for that, but _showFiles needs _files.
void FaxFormScreen::addAttachmentArea(const QString &filesTitle, const QString &emptyText, const QString &sendLabel,
                                      std::function<void()> onSend)
{
    _files = new QWidget;
    _emptyText = emptyText;
    auto *files = new CustomContainerBorder(ColorManager::gray, CrossAxisAlignment::stretch, filesTitle, _files);
    files->setObjectName(QStringLiteral("filesBox"));
    _column->addWidget(files);
    // Installs itself as the layout of _files, which is where _showFiles looks it up, so it has to
    // exist before the first _showFiles below.
    new QVBoxLayout(_files);
    _files->layout()->setContentsMargins(0, 8, 0, 0);
    _showFiles();

    QToolButton *upload = pictureButton(QStringLiteral("uploadArea"),
                                        tintedPicture(QStringLiteral("assets/icons/duotone-icons/files/upload.svg"),
                                                      QSize(48, 48), ColorManager::mainColor),
                                        AppTranslations::tr(QStringLiteral("Models.SignDocument.click_here")));
    upload->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    upload->setMinimumHeight(120);
    upload->setStyleSheet(
        QStringLiteral("QToolButton { border: 1.5px dashed %1; border-radius: 12px; color: %2; "
                       "padding: 16px; } QToolButton:hover { background: %3; }")
            .arg(ColorManager::mainColor.name(), ColorManager::black.name(), ColorManager::secondColor.name()));
    connect(upload, &QToolButton::clicked, this, &FaxFormScreen::_showAttachmentDialog);
    _column->addWidget(upload);

    _sendButton = defaultButton(std::move(onSend), sendLabel);
    _sendButton->setObjectName(QStringLiteral("sendButton"));
    _column->addWidget(_sendButton);
    // Hidden widgets take no room in a layout, so when _setBusy swaps the two, the circle moves up
    // into the button's place.
    _progress = new ProgressCircle(36, 4, ColorManager::mainColor);
    _progress->setObjectName(QStringLiteral("sending"));
    _progress->hide();
    _column->addWidget(_progress, 0, Qt::AlignHCenter);
    _column->addStretch();
}

// Redraws the box from _documentPath: the empty text when there is no path, otherwise one row with
// the file name and a delete button. Call it after each change to the path, as nothing else
// refreshes the box.
void FaxFormScreen::_showFiles()
{
    QLayout *column = _files->layout();
    _emptySlot(column);
    if (_documentPath.isEmpty()) {
        auto *empty = new PlainLabel(_emptyText);
        empty->setObjectName(QStringLiteral("noFiles"));
        empty->setFont(dmSans(14));
        empty->setStyleSheet(QStringLiteral("color: %1;").arg(grey.name()));
        column->addWidget(empty);
        return;
    }
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(MaterialIcon::label(MaterialIcon::insertDriveFile, 24, ColorManager::mainColor));
    auto *name = new QLabel(FaxAttachment::fileName(_documentPath));
    name->setObjectName(QStringLiteral("fileName"));
    name->setFont(dmSans(14, QFont::Medium));
    // By default QLabel guesses whether a text is rich; this shows a file name that looks like
    // markup literally.
    name->setTextFormat(Qt::PlainText);
    line->addWidget(name, 1);
    auto *remove = new QToolButton;
    remove->setObjectName(QStringLiteral("deleteDocument"));
    remove->setIcon(MaterialIcon::icon(MaterialIcon::deleteIcon, 24, ColorManager::red));
    remove->setAutoRaise(true);
    remove->setCursor(Qt::PointingHandCursor);
    // Forgets the path only; the file on disk is left alone.
    connect(remove, &QToolButton::clicked, this, [this] {
        _documentPath.clear();
        _showFiles();
    });
    line->addWidget(remove);
    column->addWidget(row);
}

// takeAt(0) moves the remaining items down, so the loop ends with null once the slot is empty. The
// slot should hold its widgets directly: for a nested layout, only the layout would be deleted
// here and its widgets would stay.
void FaxFormScreen::_emptySlot(QLayout *slot)
{
    // A widget taken away may be the sender of the redraw: it goes once its event is handled.
    while (QLayoutItem *item = slot->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            // Without a parent the old widget is no longer found by object name under the form, so
            // a redraw never leaves two children called "fileName".
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt passed the item's ownership to this loop; deleting the item does not delete its
        // widget.
        delete item;
    }
}

void FaxFormScreen::_showAttachmentDialog()
{
    Navigator *navigator = Navigator::of(this);
    // Leaves before the sheet is created, so there is nothing to clean up.
    if (!navigator)
        return;
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("attachmentSheet"));
    sheet->setAutoFillBackground(true);
    sheet->setBackgroundRole(QPalette::Base);
    sheet->setMaximumHeight(sheetMaxHeight);
    auto *row = new QHBoxLayout(sheet);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(48);
    row->addStretch();
    QToolButton *document = pictureButton(
        QStringLiteral("uploadFile"), MaterialIcon::pixmap(MaterialIcon::insertDriveFile, 48, ColorManager::mainColor),
        AppTranslations::tr(QStringLiteral("Resources.Actions.upload_file")));
    QToolButton *photo = pictureButton(QStringLiteral("takePhoto"),
                                       tintedPicture(QStringLiteral("assets/icons/duotone-icons/devices/camera.svg"),
                                                     QSize(48, 48), ColorManager::mainColor),
                                       AppTranslations::tr(QStringLiteral("Resources.Sections.upload_image")));
    // Each entry starts its action and closes the sheet without waiting for it.
    const auto entry = [this, navigator = QPointer<Navigator>(navigator),
                        sheet](QToolButton *button, QCoro::Task<> (FaxFormScreen::*action)()) {
        // The returned task is dropped, but a QCoro task starts at once and runs on without it:
        // the action gets as far as its first wait, then the sheet closes. The form is the
        // connection's context, so a click cannot reach a form that is gone.
        connect(button, &QToolButton::clicked, this, [this, navigator, sheet, action] {
            (this->*action)();
            if (navigator)
                navigator->close(sheet);
        });
    };
    entry(document, &FaxFormScreen::_pickDocuments);
    entry(photo, &FaxFormScreen::_takePhoto);
    row->addWidget(document);
    row->addWidget(photo);
    row->addStretch();
    // A QPointer, so attachmentSheet() turns null by itself when the sheet is deleted.
    _sheet = sheet;
    RouteOptions options;
    options.kind = RouteKind::BottomSheet;
    navigator->open(sheet, options);
}

// Keeps one document: of "a.pdf" and "b.doc" only the first is taken, and it replaces the earlier
// choice. No result or an empty list leaves the earlier choice in place.
QCoro::Task<> FaxFormScreen::_pickDocuments()
{
    const QPointer<FaxFormScreen> self(this);
    const QPointer<QObject> context(this);
    FilePicker::Request request;
    request.kind = FilePicker::Kind::Documents;
    request.extensions = documentKinds;
    const std::optional<QStringList> chosen = co_await FilePicker::instance().pick(request, context);
    if (!self || !chosen || chosen->isEmpty())
        co_return;
    _documentPath = chosen->first();
    _showFiles();
}

// Tells three results apart: an error, a success without a photo, and a path. The first two only
// log and use no member, so they may come before the test of self. The document path is kept, so a
// photo and a document can be set together.
QCoro::Task<> FaxFormScreen::_takePhoto()
{
    const QPointer<FaxFormScreen> self(this);
    const QPointer<QObject> context(this);
    const CameraCapture::Mode mode = CameraCapture::Mode::Photo;
    const Result<std::optional<QString>> photo = co_await CameraCapture::instance().capture(mode, context);
    if (!photo.ok()) {
        qCDebug(lcFaxForm).noquote() << QStringLiteral("Error taking photo: ") + photo.error();
        co_return;
    }
    if (!photo.value()) {
        qCDebug(lcFaxForm).noquote() << QStringLiteral("No photo taken.");
        co_return;
    }
    if (!self)
        co_return;
    _photoPath = *photo.value();
}

// Does not test busy() itself; createNewFaxMessage does so before calling. Each exit that still
// has a form has switched busy off again, so the send button comes back.
QCoro::Task<> FaxFormScreen::_send(Post post)
{
    const QPointer<FaxFormScreen> self(this);
    _setBusy(true);
    if (_photoPath.isEmpty() && _documentPath.isEmpty()) {
        _setBusy(false);
        Messenger::show(nullptr, attachFirstBar());
        co_return;
    }
    // Copies live in the coroutine's frame: they outlast the form, and the post gets the same
    // token as the attachment step even if the members change meanwhile.
    const QString photo = _photoPath;
    const QString document = _documentPath;
    const QString token = _token;
    const std::optional<QString> path = co_await FaxAttachment::serverPath(photo, document, token);
    // Closing the form during the attachment step ends the send here: nothing is posted and no bar
    // appears.
    if (!self)
        co_return;
    if (!path) {
        _setBusy(false);
        Messenger::show(nullptr, failedBar());
        co_return;
    }
    // Calls the derived class's override, which needs a living form; the post after it works on
    // locals alone.
    Json::Object body = _body(*path);
    const bool accepted = co_await post(std::move(body), token);
    if (!self)
        co_return;
    _setBusy(false);
    if (!accepted) {
        Messenger::show(nullptr, failedBar());
        co_return;
    }
    // Closing the route may take the form with it, so nothing from here on uses a member;
    // sentBar() is static.
    AppBarParts::closeRouteOf(this);
    Messenger::show(nullptr, sentBar());
}

void FaxFormScreen::_setBusy(bool busy)
{
    _busy = busy;
    if (_sendButton)
        _sendButton->setVisible(!busy);
    if (_progress)
        _progress->setVisible(busy);
}
