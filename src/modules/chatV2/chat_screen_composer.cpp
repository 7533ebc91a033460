/*
 * Builds the part of the chat screen where a message is written, and sends that message. The typed
 * text lives in a controller kept in step with the visible field, while chosen images and files
 * wait in two lists of paths. Sending uploads the files first, then broadcasts one message with
 * the text and the uploaded paths, and adds it to the local list before the result is known. The
 * input must be built before the other steps run, since that creates the controller and the
 * widgets they use. Changes to the selection or the reply are announced through changed().
 */
#include "modules/chatV2/chat_logging.h"
#include "modules/chatV2/chat_message_list.h"
#include "modules/chatV2/chat_protocol.h"
#include "modules/chatV2/chat_screen.h"
#include "modules/chatV2/web_socket_manager.h"
#include "platform/alert_dialog.h"
#include "platform/camera_capture.h"
#include "platform/device_feedback.h"
#include "platform/emoji_picker.h"
#include "platform/file_picker.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "platform/text_editing_controller.h"
#include "shared/components/queue_views.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"
#include "widgets/chat/voice_recorder.h"
#include "widgets/formFields/enter_submits.h"
#include "widgets/text/plain_label.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int fieldMinHeight = 40;
constexpr int fieldMaxHeight = 120;
constexpr int thumbnailSize = 80;
constexpr int emojiSheetHeight = 300;
const QColor red = QColor::fromRgba(0xFFF44336);
const QColor fieldFill = QColor::fromRgba(0xFFF5F5F5);
const QColor hintInk = QColor::fromRgba(0xFF757575);

QString lastSegment(const QString &path)
{
    // "/a/b.png" gives "b.png". Without a slash lastIndexOf returns -1, so mid starts at 0 and the
    // whole text is returned.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// The message field: several lines, between 40 and 120 high as its text
// grows, then scrolling. Enter without Shift submits; Shift+Enter breaks the line.
class MessageField : public QPlainTextEdit {
public:
    MessageField(std::function<void()> submit, QWidget *parent) : QPlainTextEdit(parent)
    {
        enterSubmits(this, std::move(submit));
        setObjectName(QStringLiteral("messageField"));
        setPlaceholderText(QStringLiteral("Type a message"));
        setFrameShape(QFrame::NoFrame);
        // Tab moves on to the next widget instead of putting a tab character into the message.
        setTabChangesFocus(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Drawn by the rounded box around it, not as a form field.
        setStyleSheet(QStringLiteral("QPlainTextEdit#messageField, QPlainTextEdit#messageField:focus"
                                     " { background: transparent; border: none; padding: 0px; }"));
        QFont font = this->font();
        font.setPixelSize(15);
        setFont(font);
        setFixedHeight(fieldMinHeight);
        connect(document(), &QTextDocument::contentsChanged, this, [this] { _fit(); });
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QPlainTextEdit::resizeEvent(event);
        // A new width can wrap the text into more or fewer lines, so the height is worked out
        // again.
        _fit();
    }

private:
    void _fit()
    {
        // Counts the lines as wrapped on screen, not just the paragraphs. A block that has not
        // been laid out yet may report no lines and is counted as one.
        const QFontMetrics metrics(font());
        int lines = 0;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
        // With a line spacing of 18 and a document margin of 4, one line wants 18 + 8 + 8 = 34 and
        // is raised to 40, three lines want 70 and get it, and seven want 142 and are held at 120.
        const int wanted = lines * metrics.lineSpacing() + 2 * int(document()->documentMargin()) + 8;
        const int height = std::clamp(wanted, fieldMinHeight, fieldMaxHeight);
        // Setting the height leads back here through resizeEvent; the comparison ends that round
        // once the height fits.
        if (height != this->height())
            setFixedHeight(height);
    }
};

// The circular send button in the main colour.
class SendButton : public QToolButton {
public:
    explicit SendButton(QWidget *parent) : QToolButton(parent)
    {
        setObjectName(QStringLiteral("sendButton"));
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        setIcon(MaterialIcon::icon(MaterialIcon::send, 20, Qt::white));
        setIconSize(QSize(20, 20));
    }

protected:
    // Paints the whole button itself, without the style's frame. A disabled button keeps its
    // colour at half opacity, and an empty icon leaves the circle bare for the progress ring.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill = ColorManager::mainColor;
        if (!isEnabled())
            fill.setAlphaF(0.5);
        painter.setBrush(fill);
        painter.drawEllipse(rect());
        if (!icon().isNull())
            icon().paint(&painter, QRect(QPoint(10, 10), QSize(20, 20)));
    }
};

// A local picture cropped to fill a square with rounded corners.
QPixmap thumbnail(const QString &path, int size)
{
    const QImage image(path);
    // A file that cannot be read as a picture gives a null pixmap, and the preview then shows just
    // its grey background.
    if (image.isNull())
        return {};
    // The shorter side is brought to the wanted size and the overhang is cut off evenly. For a
    // size of 80, a picture of 400 x 200 becomes 160 x 80, and the copy starts at x = 40, y = 0.
    const QImage scaled = image.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QImage square = scaled.copy((scaled.width() - size) / 2, (scaled.height() - size) / 2, size, size);
    QPixmap rounded(size, size);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, size, size), 8, 8);
    // The clip has to be set before the picture is drawn, as it affects only later drawing; the
    // corners outside it stay transparent.
    painter.setClipPath(clip);
    painter.drawImage(0, 0, square);
    return rounded;
}

QToolButton *iconButton(const QString &name, MaterialIcon::Glyph glyph, int size, const QColor &color, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // A click on such a button leaves the keyboard focus where it was, so typing in the message
    // field can go on.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(MaterialIcon::icon(glyph, size, color));
    button->setIconSize(QSize(size, size));
    return button;
}

// A row of the attachment menu: icon, label and a small note at its end.
QPushButton *pickerEntry(const QString &name, MaterialIcon::Glyph glyph, const QString &label, const QString &note)
{
    auto *entry = new QPushButton;
    entry->setObjectName(name);
    entry->setFlat(true);
    entry->setCursor(Qt::PointingHandCursor);
    entry->setMinimumHeight(56);
    entry->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; background: transparent; }"
                                        "QPushButton:hover { background: #F5F5F5; }"));
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(16);
    row->addWidget(MaterialIcon::label(glyph, 24, ColorManager::mainColor, entry));
    row->addWidget(QueueViews::textLabel(label, 16, QFont::Normal, Qt::black, entry), 1);
    row->addWidget(QueueViews::textLabel(note, 12, QFont::Normal, hintInk, entry));
    return entry;
}

} // namespace

bool ChatScreen::showsSendButton() const
{
    // The text is not trimmed here, so blanks alone bring up the send button; _sendMessage trims
    // them and asks for a message.
    return !_messageController->text().isEmpty() || !_selectedImages.isEmpty() || !_selectedFiles.isEmpty();
}

QWidget *ChatScreen::_buildMessageInput()
{
    // Read once, when the input is built, and used for the uploads. The stored link has to end in
    // a slash, because "api/" is appended directly.
    _apiBaseUrl = _storedText(QStringLiteral("link")) + QStringLiteral("api/");
    _messageController = new TextEditingController(QString(), this);

    auto *composer = new QWidget(this);
    composer->setObjectName(QStringLiteral("messageInput"));
    composer->setAttribute(Qt::WA_StyledBackground);
    composer->setStyleSheet(QStringLiteral("#messageInput { background: white; border-top: 1px solid #E0E0E0; }"));
    auto *column = new QVBoxLayout(composer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _replyBanner = new QWidget(composer);
    _replyBanner->setObjectName(QStringLiteral("replyBanner"));
    _replyBanner->setAttribute(Qt::WA_StyledBackground);
    _replyBanner->setStyleSheet(QStringLiteral("#replyBanner { background: #F5F5F5; border-left: 4px solid %1; }")
                                    .arg(ColorManager::mainColor.name()));
    auto *replyRow = new QHBoxLayout(_replyBanner);
    replyRow->setContentsMargins(12, 8, 8, 8);
    replyRow->setSpacing(8);
    replyRow->addWidget(MaterialIcon::label(MaterialIcon::reply, 20, ColorManager::mainColor, _replyBanner));
    auto *replyColumn = new QVBoxLayout;
    replyColumn->setSpacing(2);
    _replyTitle = QueueViews::textLabel(QString(), 13, QFont::DemiBold, ColorManager::mainColor, _replyBanner);
    _replyTitle->setObjectName(QStringLiteral("replyTitle"));
    _replyText = QueueViews::textLabel(QString(), 13, QFont::Normal, hintInk, _replyBanner);
    _replyText->setObjectName(QStringLiteral("replyText"));
    replyColumn->addWidget(_replyTitle);
    replyColumn->addWidget(_replyText);
    replyRow->addLayout(replyColumn, 1);
    QToolButton *replyClose = iconButton(QStringLiteral("replyClose"), MaterialIcon::close, 20, hintInk, _replyBanner);
    connect(replyClose, &QToolButton::clicked, this, &ChatScreen::_cancelReply);
    replyRow->addWidget(replyClose, 0, Qt::AlignTop);
    column->addWidget(_replyBanner);

    _selectionPanel = new QWidget(composer);
    _selectionPanel->setObjectName(QStringLiteral("selectedFiles"));
    // Gives the panel an empty layout, because _buildSelectedFiles takes down the existing one on
    // its first call too.
    new QVBoxLayout(_selectionPanel);
    column->addWidget(_selectionPanel);

    // Creates _messageField, so it has to come before the connections below.
    column->addWidget(_buildInputBar());

    // Text set in the controller, such as an added emoji or the clearing after a send, is carried
    // over to the field. While the user types, the two texts already match and the field is left
    // alone; setPlainText would otherwise reset the cursor at each key.
    connect(_messageController, &TextEditingController::textChanged, this, [this](const QString &text) {
        if (_messageField->toPlainText() != text) {
            _messageField->setPlainText(text);
            _messageField->moveCursor(QTextCursor::End);
        }
        _updateInputBar();
    });
    // The other direction: what is typed goes to the controller, whose text the rest of the screen
    // reads.
    connect(_messageField, &QPlainTextEdit::textChanged, this,
            [this] { _messageController->setText(_messageField->toPlainText()); });
    return composer;
}

QWidget *ChatScreen::_buildInputBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("inputBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);

    auto *box = new QWidget(bar);
    box->setObjectName(QStringLiteral("fieldBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#fieldBox { background: %1; border-radius: 24px; }").arg(fieldFill.name()));
    auto *inBox = new QHBoxLayout(box);
    inBox->setContentsMargins(4, 4, 4, 4);
    inBox->setSpacing(0);
    _emojiButton = iconButton(QStringLiteral("emojiButton"), MaterialIcon::insertEmoticon, 24, hintInk, box);
    connect(_emojiButton, &QToolButton::clicked, this, &ChatScreen::_showEmojiPicker);
    // Aligned to the bottom, as the other buttons are, so that it stays beside the last line when
    // the field grows.
    inBox->addWidget(_emojiButton, 0, Qt::AlignBottom);
    // Enter takes the same path as a click on the send button.
    _messageField = new MessageField([this] { _sendMessage(); }, box);
    inBox->addWidget(_messageField, 1);
    _attachButton = iconButton(QStringLiteral("attachButton"), MaterialIcon::attachFile, 24, hintInk, box);
    connect(_attachButton, &QToolButton::clicked, this, &ChatScreen::_showFilePickerOptions);
    inBox->addWidget(_attachButton, 0, Qt::AlignBottom);
    _cameraButton = iconButton(QStringLiteral("cameraButton"), MaterialIcon::photoCamera, 24, hintInk, box);
    connect(_cameraButton, &QToolButton::clicked, this, &ChatScreen::_takePhoto);
    inBox->addWidget(_cameraButton, 0, Qt::AlignBottom);
    row->addWidget(box, 1);

    _sendButton = new SendButton(bar);
    connect(_sendButton, &QToolButton::clicked, this, &ChatScreen::_sendMessage);
    // The ring of 20 is a child of the 40 wide button and moved to 10, 10, which is just where the
    // icon is painted.
    _sendRing = new ProgressCircle(20, 2, Qt::white, _sendButton);
    _sendRing->move(10, 10);
    row->addWidget(_sendButton, 0, Qt::AlignBottom);
    // Shares the end of the bar with the send button; _updateInputBar shows one of the two at a
    // time.
    _voiceRecorder = new VoiceRecorder(bar);
    row->addWidget(_voiceRecorder, 0, Qt::AlignBottom);
    return bar;
}

void ChatScreen::_updateInputBar()
{
    // Without a controller the input has not been built yet, and the widgets used below do not
    // exist.
    if (!_messageController)
        return;
    const bool selected = !_selectedImages.isEmpty() || !_selectedFiles.isEmpty();
    // Once something is selected, the attach and camera buttons make way until the selection is
    // empty again.
    _attachButton->setVisible(!selected);
    _cameraButton->setVisible(!selected);
    const bool send = showsSendButton();
    _sendButton->setVisible(send);
    _voiceRecorder->setVisible(!send);
    // This state blocks clicks only. Enter in the field does not pass through the button, so
    // _sendMessage makes its own checks.
    _sendButton->setEnabled(!_isSending && _webSocketManager.connectionState() == ConnectionState::connected);
    // The icon is taken away while sending, so that the ring does not turn on top of the arrow.
    _sendButton->setIcon(_isSending ? QIcon() : MaterialIcon::icon(MaterialIcon::send, 20, Qt::white));
    _sendRing->setVisible(_isSending);
    _buildReplyInputPreview();
}

void ChatScreen::_buildReplyInputPreview()
{
    // Without a reply the banner is hidden and its old texts are left in place; they are written
    // anew when it is next shown.
    _replyBanner->setVisible(_replyingTo.has_value());
    if (!_replyingTo)
        return;
    const QString name = _replyingTo->username.isEmpty() ? QStringLiteral("Unknown")
                                                         : Json::text(getUserByUsername(_replyingTo->username), "name");
    _replyTitle->setText(QStringLiteral("Replying to ") + name);
    _replyText->setText(ChatRoomMessages::quoted(ChatRoomMessages::textOf(_replyingTo->message)));
}

// Made again only when the selection changed; the old rows go once the
// event that removed one of them is over.
void ChatScreen::_buildSelectedFiles()
{
    // The blank entry separates images from files, so the same path in the other list counts as a
    // change. It also makes the list differ from the unset property on the first call, so that
    // call runs through and hides the empty panel.
    const QStringList shown = _selectedImages + QStringList{QString()} + _selectedFiles;
    if (_selectionPanel->property("shown").toStringList() == shown)
        return;
    _selectionPanel->setProperty("shown", shown);
    QLayout *old = _selectionPanel->layout();
    // An item taken out of a layout belongs to the caller, hence the delete below; its widget is
    // separate and belongs to the panel. That widget is detached at once but destroyed later,
    // because the click being handled may come from a button inside it.
    while (QLayoutItem *item = old->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    // Qt does not let a widget take a second layout, so the old one must be gone before the new
    // one is made.
    delete old;
    auto *column = new QVBoxLayout(_selectionPanel);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(8);
    _selectionPanel->setVisible(!_selectedImages.isEmpty() || !_selectedFiles.isEmpty());
    if (!_selectedImages.isEmpty()) {
        column->addWidget(
            QueueViews::textLabel(QStringLiteral("Selected Images:"), 14, QFont::DemiBold, Qt::black, _selectionPanel));
        auto *strip = new QScrollArea(_selectionPanel);
        strip->setObjectName(QStringLiteral("selectedImages"));
        strip->setFrameShape(QFrame::NoFrame);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setFixedHeight(thumbnailSize + 8);
        strip->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        auto *row = new QWidget;
        row->setStyleSheet(QStringLiteral("background: transparent;"));
        auto *thumbnails = new QHBoxLayout(row);
        thumbnails->setContentsMargins(0, 0, 0, 0);
        thumbnails->setSpacing(8);
        for (int i = 0; i < _selectedImages.size(); ++i) {
            auto *picture = new PlainLabel(row);
            picture->setObjectName(QStringLiteral("selectedImage"));
            picture->setFixedSize(thumbnailSize, thumbnailSize);
            picture->setPixmap(thumbnail(_selectedImages.at(i), thumbnailSize));
            picture->setStyleSheet(QStringLiteral("QLabel { background: #E0E0E0; border-radius: 8px; }"));
            auto *remove = iconButton(QStringLiteral("removeImage"), MaterialIcon::close, 14, Qt::white, picture);
            remove->setFixedSize(22, 22);
            remove->setStyleSheet(
                QStringLiteral("QToolButton { background: %1; border-radius: 11px; border: none; }").arg(red.name()));
            // Puts the button 2 from the top and 2 from the right: 80 - 24 = 56, and 56 + 22 = 78
            // of 80.
            remove->move(thumbnailSize - 24, 2);
            // Both position and path must still match. With a and b selected, removing a leaves
            // b's old button holding position 1 in a list of one, so it removes nothing until the
            // rows are rebuilt. The position also tells apart two entries with the same path.
            connect(remove, &QToolButton::clicked, this, [this, path = _selectedImages.at(i), i] {
                if (i < _selectedImages.size() && _selectedImages.at(i) == path)
                    _selectedImages.removeAt(i);
                emit changed();
            });
            thumbnails->addWidget(picture);
        }
        thumbnails->addStretch();
        strip->setWidget(row);
        strip->setWidgetResizable(true);
        column->addWidget(strip);
    }
    if (!_selectedFiles.isEmpty()) {
        // Adds 16 - 8 = 8 to the column's own spacing of 8, which sets the two lists 16 apart.
        if (!_selectedImages.isEmpty())
            column->addSpacing(16 - column->spacing());
        column->addWidget(
            QueueViews::textLabel(QStringLiteral("Selected Files:"), 14, QFont::DemiBold, Qt::black, _selectionPanel));
        for (int i = 0; i < _selectedFiles.size(); ++i) {
            auto *entry = new QWidget(_selectionPanel);
            entry->setObjectName(QStringLiteral("selectedFile"));
            auto *row = new QHBoxLayout(entry);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(8);
            row->addWidget(MaterialIcon::label(MaterialIcon::insertDriveFile, 20, ColorManager::mainColor, entry));
            auto *name = QueueViews::textLabel(QString(), 14, QFont::Normal, Qt::black, entry);
            name->setObjectName(QStringLiteral("selectedFileName"));
            // The label's own width is ignored in the layout, so a long file name cannot push the
            // composer wider; the stretch gives it the room that is left.
            name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            const QString full = lastSegment(_selectedFiles.at(i));
            name->setToolTip(full);
            // Names wider than 400 pixels end in an ellipsis, and the tooltip keeps the full name.
            name->setText(name->fontMetrics().elidedText(full, Qt::ElideRight, 400));
            row->addWidget(name, 1);
            auto *remove = iconButton(QStringLiteral("removeFile"), MaterialIcon::close, 20, red, entry);
            // The same check of position and path as for the images.
            connect(remove, &QToolButton::clicked, this, [this, path = _selectedFiles.at(i), i] {
                if (i < _selectedFiles.size() && _selectedFiles.at(i) == path)
                    _selectedFiles.removeAt(i);
                emit changed();
            });
            row->addWidget(remove);
            column->addWidget(entry);
        }
    }
}

void ChatScreen::_showEmojiPicker()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    EmojiPicker *picker = EmojiPicker::openSheet(navigator, emojiSheetHeight);
    // The emoji goes to the end of the text, not to the cursor. Setting it through the controller
    // also updates the field and moves its cursor to the end.
    connect(picker, &EmojiPicker::emojiSelected, this,
            [this](const QString &emoji) { _messageController->setText(_messageController->text() + emoji); });
}

void ChatScreen::_showFilePickerOptions()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("filePickerOptions"));
    sheet->setAutoFillBackground(true);
    QPalette palette = sheet->palette();
    palette.setColor(QPalette::Window, Qt::white);
    sheet->setPalette(palette);
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(0);
    QPushButton *photo = pickerEntry(QStringLiteral("selectPhoto"), MaterialIcon::photo, QStringLiteral("Select Photo"),
                                     QStringLiteral("You Can upload Multi-Images"));
    QPushButton *document =
        pickerEntry(QStringLiteral("selectDocument"), MaterialIcon::insertDriveFile, QStringLiteral("Select Document"),
                    QStringLiteral("You Can upload Multi-Files"));
    // The entries are clicked later, when the navigator may be gone, so it is held by a guarded
    // pointer.
    const QPointer<Navigator> shownOn(navigator);
    // The sheet is closed before the picker opens, so it is no longer there when the user comes
    // back; the entry for documents does the same.
    connect(photo, &QPushButton::clicked, this, [this, shownOn, sheet] {
        if (shownOn)
            shownOn->close(sheet);
        _pickImages();
    });
    connect(document, &QPushButton::clicked, this, [this, shownOn, sheet] {
        if (shownOn)
            shownOn->close(sheet);
        _pickFiles();
    });
    column->addWidget(photo);
    column->addWidget(document);
    RouteOptions options;
    options.kind = RouteKind::BottomSheet;
    navigator->open(sheet, options);
}

QCoro::Task<> ChatScreen::_pickImages()
{
    // Passes a pointer to the member, not the list itself, so one coroutine serves both
    // selections.
    return _pickInto(FilePicker::Kind::Images, &ChatScreen::_selectedImages);
}

QCoro::Task<> ChatScreen::_pickFiles()
{
    return _pickInto(FilePicker::Kind::Any, &ChatScreen::_selectedFiles);
}

// The chosen files go after those selected; a cancelled picker changes nothing.
QCoro::Task<> ChatScreen::_pickInto(FilePicker::Kind kind, QStringList ChatScreen::*selection)
{
    const QPointer<ChatScreen> self(this);
    FilePicker::Request request;
    request.kind = kind;
    request.multiple = true;
    const std::optional<QStringList> chosen = co_await FilePicker::instance().pick(request, self.data());
    // Either the screen went away during the wait or nothing was chosen; in both cases the
    // selection is not touched.
    if (!self || !chosen)
        co_return;
    // The list is looked up after the wait, so changes made meanwhile are kept. Paths are not
    // compared, and a file chosen twice is listed twice.
    this->*selection += *chosen;
    emit changed();
}

QCoro::Task<> ChatScreen::_takePhoto()
{
    const QPointer<ChatScreen> self(this);
    const Result<std::optional<QString>> taken =
        co_await CameraCapture::instance().capture(CameraCapture::Mode::Photo, self.data());
    if (!self)
        co_return;
    // Two layers are told apart: a failed capture carries an error and is logged as a warning,
    // while a capture that worked but holds no path means that no photo was taken.
    if (!taken) {
        qCWarning(lcChat).noquote() << QStringLiteral("Error taking photo: ") + taken.error();
        co_return;
    }
    if (!taken.value()) {
        qCDebug(lcChat) << "No photo taken.";
        co_return;
    }
    // The photo joins the selected images, and is previewed and uploaded like a picked one.
    _selectedImages.append(*taken.value());
    emit changed();
}

QWidget *ChatScreen::_showLoadingDialog()
{
    Navigator *navigator = Navigator::of(this);
    // Without a navigator there is no dialog; _sendMessage accepts the null and uploads all the
    // same.
    return navigator ? openProcessingDialog(navigator, QStringLiteral("Uploading...")) : nullptr;
}

QCoro::Task<ChatUploads::Outcome> ChatScreen::_uploadImages(QString token)
{
    // Address and paths are copied into the coroutine before the wait, so the upload works on a
    // fixed list even if the selection changes or the screen goes away.
    const QString base = _apiBaseUrl;
    const QStringList paths = _selectedImages;
    co_return co_await ChatUploads::uploadAll(base, token, paths, ChatUploads::Kind::Image);
}

QCoro::Task<ChatUploads::Outcome> ChatScreen::_uploadDocuments(QString token)
{
    // Copied before the wait for the same reason as in _uploadImages.
    const QString base = _apiBaseUrl;
    const QStringList paths = _selectedFiles;
    co_return co_await ChatUploads::uploadAll(base, token, paths, ChatUploads::Kind::Document);
}

// Works in stages: upload the selection, check that there is something to send and a connection to
// send it on, then clear the input and hand the message over. Stopping at a check leaves text,
// selection and reply as they were.
QCoro::Task<> ChatScreen::_sendMessage()
{
    if (_isSending)
        co_return;
    const QPointer<ChatScreen> self(this);
    // Enter leaves the focus in the bar, under the dialog and after it.
    const bool focused = _messageField->hasFocus();
    // Dialog and navigator may both disappear during the uploads, so each is held by a guarded
    // pointer and tested before closing.
    const QPointer<QWidget> dialog = _showLoadingDialog();
    const QPointer<Navigator> navigator = Navigator::of(this);
    // The text is taken before the uploads start, so the message holds what was written when
    // sending was asked for.
    const QString text = _messageController->text().trimmed();
    const QString token = _storedText(QStringLiteral("token"));
    const ChatUploads::Outcome images = co_await _uploadImages(token);
    // The documents go up only while the screen is there to send them.
    ChatUploads::Outcome documents;
    if (self)
        documents = co_await _uploadDocuments(token);
    // Closed before the test for the screen, so that the dialog does not stay open when the screen
    // has gone.
    if (navigator && dialog)
        navigator->close(dialog);
    if (!self)
        co_return;
    if (focused)
        _messageField->setFocus();

    // Failed uploads are reported by file name but do not hold back the rest: with one of three
    // images failed, the other two still go out.
    QStringList failed;
    for (const QString &path : images.failed + documents.failed)
        failed.append(lastSegment(path));
    if (!failed.isEmpty())
        _showSnackBar(QStringLiteral("Could not upload: ") + failed.join(QStringLiteral(", ")), true);
    // Counts what was uploaded, not what was selected, so a message without text whose uploads all
    // failed stops here.
    if (text.isEmpty() && images.paths.isEmpty() && documents.paths.isEmpty()) {
        _showSnackBar(QStringLiteral("Please enter a message"), true);
        co_return;
    }
    // Tested after the uploads, since the connection can drop while they run.
    if (_webSocketManager.connectionState() != ConnectionState::connected) {
        _showSnackBar(QStringLiteral("Not connected!"), true);
        co_return;
    }

    _isSending = true;
    _messageController->setText(QString());
    // What could not be uploaded stays selected for another try.
    _selectedImages = images.failed;
    _selectedFiles = documents.failed;
    emit changed();
    // Runs once control is back in the event loop, after the changes just announced. With the
    // field as context, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, _messageField, [field = _messageField] { field->setFocus(); });

    const QString sessionToken = _storedText(QStringLiteral("chat_session_token"), _chatSessionToken);
    const Json::Object content = ChatProtocol::messageContent(text, images.paths, documents.paths);
    // The id is read before the reply is reset below; without a reply the value stays null.
    const Json::Value replyTo = _replyingTo ? _replyingTo->id : Json::Value();
    const Json::Object information = ChatProtocol::messageInformation(replyTo);
    // A QCoro task starts running when it is called, so the send is under way before the message
    // is added to the list. Its result is awaited further down, and the screen does not wait for
    // it to show the message.
    QCoro::Task<Status> sent =
        _webSocketManager.send(ChatProtocol::broadcastMessage(sessionToken, _roomId, content, information));
    _addOptimisticMessage(content, information);
    _replyingTo.reset();
    DeviceFeedback::selectionClick();
    _isSending = false;
    emit changed();

    const Status result = co_await std::move(sent);
    // The screen is tested first, because the lines after it use members; a successful send needs
    // nothing more.
    if (!self || result)
        co_return;
    qCWarning(lcChat).noquote() << QStringLiteral("Error Send Message : ") + result.error();
    _showSnackBar(QStringLiteral("Failed to send message"), true);
}

void ChatScreen::_addOptimisticMessage(const Json::Object &content, const Json::Object &information)
{
    ChatMessage message;
    // No id is set here, and the entry is added as pending, so _canDeleteMessage refuses it in
    // this state.
    message.username = ownUsername();
    message.message = content;
    message.time = _nowMs();
    message.createdAt = message.time;
    // The information is held as JSON text in the message, while the broadcast takes the object
    // itself.
    message.messageInformation = QString::fromUtf8(Json::writeBytes(Json::Value(information)));
    _messages.addPending(std::move(message));
    _showAddedMessage();
}

void ChatScreen::_setReplyMessage(const ChatMessage &message)
{
    // Keeps a copy of the message, so the banner and the later send do not depend on the entry in
    // the list.
    _replyingTo = message;
    emit changed();
    _messageField->setFocus();
}

void ChatScreen::_cancelReply()
{
    // Only the reply is dropped; the typed text and the selected files stay.
    _replyingTo.reset();
    emit changed();
}
