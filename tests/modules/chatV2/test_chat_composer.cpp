// The chat room's composer and message actions against the stand-in chat
// server and HTTP backend, with a recording picker and camera, fake timers
// and a fixed clock: the input bar, the emoji sheet, the uploads, the
// BroadcastMessage frame and its pending message, replies, and Reply, Copy
// and Delete on a long-pressed message.
#include "modules/chatV2/chat_message_list.h"
#include "modules/chatV2/chat_protocol.h"
#include "modules/chatV2/chat_screen.h"
#include "platform/emoji_picker.h"
#include "platform/navigator.h"
#include "platform/text_editing_controller.h"
#include "support/chat_fixture.h"
#include "support/picker_fakes.h"
#include "widgets/chat/voice_recorder.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// The two tokens differ so that a test can tell which one a frame carries: BroadcastMessage is
// expected with the stored token, DeleteMessageInRoom with the one handed to the screen's
// constructor.
const QString storedToken = QStringLiteral("stored-token");
const QString openerToken = QStringLiteral("opener-token");

QString jsonText(const Json::Value &value)
{
    return QString::fromUtf8(Json::writeBytes(value));
}

// A message of room 12 as the server lists it.
Json::Object record(qint64 id, const char *author, qint64 time, const Json::Object &content)
{
    // The content goes in as the text ChatProtocol::encode makes of it, not as a nested object, so
    // the screen has to decode it just as it would a listed message.
    return Json::Object{{"id", id},
                        {"room_id", 12},
                        {"username", author},
                        {"message", Json::fromQString(ChatProtocol::encode(content))},
                        {"created_at", time}};
}

// A manager whose writes of BroadcastMessage fail while the connection stands.
class FailingSendManager : public WebSocketManager {
public:
    using WebSocketManager::WebSocketManager;
    // Only BroadcastMessage is refused, and before the base class sees it, so nothing of it
    // reaches the server. Every other event passes through, which lets sign-in and the loading of
    // the room work as usual with this manager.
    QCoro::Task<Status> send(Json::Object frame) override
    {
        if (ChatProtocol::eventOf(frame) == QLatin1String("BroadcastMessage"))
            co_return Error{QStringLiteral("WebSocket write failed")};
        co_return co_await WebSocketManager::send(std::move(frame));
    }
};

} // namespace

// Lets a ScriptedAnswer travel through a QVariant, which the data column and QFETCH of
// uploadAnswers rely on. The macro has to stand at global scope, hence its place between the
// unnamed namespace and the class.
Q_DECLARE_METATYPE(ScriptedAnswer)

class TestChatComposer : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test and again before every data row. The fixtures come up before the
    // cache is written and the navigator is built, and the frames are cleared last, so that those
    // of the sign-in are not among the ones a test looks at.
    void init()
    {
        QVERIFY(_api.setUp());
        QVERIFY(_chat.setUp());
        QVERIFY(_chat.signInToChat());
        run(CacheHelper::saveData(QStringLiteral("username"), Json::Value("dana")));
        run(CacheHelper::saveData(QStringLiteral("chat_session_token"), Json::fromQString(storedToken)));
        _navigator = std::make_unique<Navigator>();
        _navigator->resize(1000, 700);
        // A plain widget is the bottom route. The chat screen is opened above it, and sheets and
        // dialogs above the screen, so top() tells whether one of them is still open.
        _navigator->open(new QWidget);
        _navigator->show();
        // Only the timer time starts over here. _clock is not set back, and actionsOfAMessage
        // moves it on by an hour in each row, so tests must take message times from clockMs() and
        // not from a written date.
        _now = 0ms;
        _files = std::make_unique<QTemporaryDir>();
        _chat.server->clearFrames();
    }
    void cleanup()
    {
        // The navigator goes first because the chat screen opened in it was built on a reference
        // to the fixture's timers; the fixtures may only be torn down once the screen no longer
        // needs them.
        _navigator.reset();
        _chat.tearDown();
        _api.tearDown();
        _files.reset();
    }

    // The input bar.
    void enterInAnEmptyFieldAsksForAMessage_data();
    void enterInAnEmptyFieldAsksForAMessage();
    void shiftEnterBreaksTheLine();
    void emojiSheetAppendsAtTheEnd();
    void voiceButtonStandsInTheEmptyBar();
    void selectionHidesAttachAndCamera();
    void cameraAddsItsPhotoOnly_data();
    void cameraAddsItsPhotoOnly();

    // Sending.
    void imagesAndDocumentUploadedThenBroadcast();
    void uploadAnswers_data();
    void uploadAnswers();
    void pathWithoutSlashIsTheFileName();
    void replyAndRoomInTheFrame_data();
    void replyAndRoomInTheFrame();
    void disconnectedUploadsAndKeepsEverything();
    void failedWriteIsReportedAndStaysPending();

    // Message actions.
    void actionsOfAMessage_data();
    void actionsOfAMessage();
    void longPressOpensTheActions();
    void replyActionSetsTheBanner();
    void copyOfAnImageOnlyMessageIsEmpty();
    void deleteDialogCancelsOrDeletes();
    void refusedDeletionKeepsItRemoved();

private:
    // Runs the event loop for up to 5 seconds of real time and returns false if the condition
    // never held. The fake timers do not follow real time; they need advance().
    bool waitFor(const std::function<bool()> &done) { return QTest::qWaitFor(done, 5000); }
    // advanceTo() takes a point in time and not a step, so the steps are summed in _now: two calls
    // with 500ms move the timers to 500 and then to 1000.
    void advance(std::chrono::milliseconds by)
    {
        _now += by;
        _chat.advanceTo(_now);
    }
    QList<ChatFrameRecord> broadcasts() const { return _chat.server->framesOf(QStringLiteral("BroadcastMessage")); }
    QStringList barTexts() const
    {
        QStringList texts;
        for (const SnackBar &bar : _api.messenger->bars)
            texts.append(bar.text);
        return texts;
    }
    // Looks for the exact text among all bars recorded so far, so a bar with the same text from
    // earlier in the test satisfies it too.
    bool barShown(const QString &text)
    {
        return waitFor([&] { return barTexts().contains(text); });
    }
    // Returns an empty path if the file cannot be opened, without failing the test itself. The
    // QFile is closed as the function returns, so the bytes are on disk before the caller hands
    // the path on.
    QString writeFile(const QString &name, const QByteArray &bytes = QByteArray("bytes"))
    {
        const QString path = _files->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(bytes);
        return path;
    }
    // Opens the screen without waiting for its messages; openWith() does the waiting. The clock is
    // passed as a function reading _clock, so a later change of _clock is seen by a screen that is
    // already open.
    ChatScreen *open(const QString &room = QStringLiteral("12"))
    {
        _screen = new ChatScreen(
            *_chat.timers, [this] { return _clock; }, room, QStringLiteral("Front Desk"), QString(),
            QStringLiteral("dana"), openerToken, QStringLiteral("Reception"));
        _navigator->open(_screen);
        return _screen;
    }
    // The answer is scripted before the screen opens, so it is in place when the screen asks for
    // its last messages. The 500ms step lets the timers due by then fire, and the wait covers the
    // answer's way back. A null result means that loading never ended, so callers wrap the call in
    // QVERIFY.
    ChatScreen *openWith(const Json::Array &messages)
    {
        _chat.server->script(QStringLiteral("GetLastMessagesInRoom"),
                             ChatAnswer::json(Json::Object{{"event", "last_messages_in_room"}, {"data", messages}}));
        open();
        advance(500ms);
        if (!waitFor([&] { return !_screen->isLoading(); }))
            return nullptr;
        return _screen;
    }
    void type(const QString &text) { QTest::keyClicks(_screen->messageField(), text); }
    void pressEnter(Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(_screen->messageField(), Qt::Key_Return, modifiers);
    }
    // Runs the send step to its end.
    void send() { run(_screen->_sendMessage()); }
    // The content and information of the one BroadcastMessage sent.
    Json::Object sentData()
    {
        if (!waitFor([&] { return broadcasts().size() == 1; }))
            return {};
        return broadcasts().front().json().at("data").get_object();
    }
    // Undoes the wrapping of a frame's field: Base64 to UTF-8 bytes, then bytes to JSON. A field
    // that does not decode gives an empty object, so a test sees a missing key and not a crash on
    // an empty optional.
    Json::Object decoded(const Json::Object &data, std::string_view key)
    {
        const std::optional<QByteArray> bytes = ChatProtocol::decodeBase64Utf8(Json::text(data, key));
        return bytes ? parsed(QString::fromUtf8(*bytes)).get_object() : Json::Object();
    }
    // Gives an empty list while anything but the action sheet is on top, so it can also serve as
    // the test for whether the sheet is open, as longPressOpensTheActions does.
    QStringList actionLabels() const
    {
        QStringList labels;
        QWidget *sheet = _navigator->top();
        if (!sheet || sheet->objectName() != QLatin1String("messageActions"))
            return labels;
        for (QLabel *label : sheet->findChildren<QLabel *>(QStringLiteral("actionLabel")))
            labels.append(label->text());
        return labels;
    }
    // Finds a button of the topmost route by its accessible name. It returns null when the action
    // is not offered, and callers click the result unchecked, so ask only for an action the
    // message is bound to have.
    QPushButton *action(const QString &label) const
    {
        for (QPushButton *button : _navigator->top()->findChildren<QPushButton *>()) {
            if (button->accessibleName() == label)
                return button;
        }
        return nullptr;
    }
    qint64 clockMs() const { return _clock.toMSecsSinceEpoch(); }

    ApiFixture _api;
    ChatFixture _chat;
    std::unique_ptr<Navigator> _navigator;
    std::unique_ptr<QTemporaryDir> _files;
    // A guarded pointer, since the screen is handed to the navigator: it turns null when the
    // widget is destroyed instead of dangling into the next test.
    QPointer<ChatScreen> _screen;
    // Drives the fake timers only. It is independent of _clock below, which is the time of day the
    // screen reads for message times and ages: advance() makes no message older, and changing
    // _clock fires no timer.
    std::chrono::milliseconds _now{0};
    QDateTime _clock = QDateTime(QDate(2025, 3, 31), QTime(12, 0));
};

void TestChatComposer::enterInAnEmptyFieldAsksForAMessage_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << QString();
    // Three blanks count as text for the choice of button but not as a message: the send button
    // shows, yet sending asks for a message just as with an empty field.
    QTest::newRow("blanks") << QStringLiteral("   ");
}

void TestChatComposer::enterInAnEmptyFieldAsksForAMessage()
{
    QFETCH(QString, typed);
    open();
    _screen->messageField()->setFocus();
    QVERIFY(waitFor([&] { return _screen->messageField()->hasFocus(); }));
    type(typed);
    QCOMPARE(_screen->showsSendButton(), !typed.isEmpty());
    QCOMPARE(_screen->sendButton()->isVisibleTo(_screen), !typed.isEmpty());
    QStringList shown;
    // The processing dialog opens and closes within the key press, so looking at the top route
    // afterwards would miss it. Noting the top at each change of routes keeps its trace: at least
    // two entries, the dialog first.
    connect(_navigator.get(), &Navigator::routesChanged, this, [&] {
        QWidget *top = _navigator->top();
        shown.append(top ? top->objectName() : QString());
    });
    pressEnter();
    QVERIFY(shown.size() >= 2);
    QCOMPARE(shown.front(), QStringLiteral("processingDialog"));
    QVERIFY(_navigator->top()->findChild<QLabel *>() == nullptr ||
            _navigator->top()->objectName() != QLatin1String("processingDialog"));
    QCOMPARE(_navigator->top(), _screen.data());
    QVERIFY(barShown(QStringLiteral("Please enter a message")));
    QCOMPARE(_api.messenger->bars.last().background, QColor::fromRgba(0xFFE53935));
    QVERIFY(waitFor([&] { return _screen->messageField()->hasFocus(); }));
    // The refused text is left as typed; the blanks are neither trimmed nor cleared.
    QCOMPARE(_screen->messageController()->text(), typed);
    QVERIFY(broadcasts().isEmpty());
}

void TestChatComposer::shiftEnterBreaksTheLine()
{
    open();
    _screen->messageField()->setFocus();
    const int oneLine = _screen->messageField()->height();
    QCOMPARE(oneLine, 40);
    type(QStringLiteral("first"));
    pressEnter(Qt::ShiftModifier);
    type(QStringLiteral("second"));
    QCOMPARE(_screen->messageController()->text(), QStringLiteral("first\nsecond"));
    QVERIFY(_screen->messageField()->height() > oneLine);
    // With the two lines already there, ten more breaks make twelve lines. The field grows from
    // its 40 pixels for one line but stops at 120, so further lines must scroll.
    for (int i = 0; i < 10; ++i)
        pressEnter(Qt::ShiftModifier);
    QCOMPARE(_screen->messageField()->height(), 120);
    QVERIFY(broadcasts().isEmpty());
    QVERIFY(_api.messenger->bars.isEmpty());
}

void TestChatComposer::emojiSheetAppendsAtTheEnd()
{
    open();
    QVERIFY(!_screen->showsSendButton());
    _screen->emojiButton()->click();
    auto *picker = qobject_cast<EmojiPicker *>(_navigator->top());
    QVERIFY(picker);
    QCOMPARE(picker->height(), 300);
    QCOMPARE(picker->columns(), 10);
    picker->pick(QStringLiteral("😀"));
    QCOMPARE(_screen->messageController()->text(), QStringLiteral("😀"));
    QVERIFY(_screen->showsSendButton());
    QVERIFY(_screen->sendButton()->isVisibleTo(_screen));
    QVERIFY(!_screen->voiceRecorder()->isVisibleTo(_screen));
    // Not at the cursor: at the end, and the sheet stays open.
    _screen->messageController()->setText(QStringLiteral("ab"));
    // textCursor() returns a copy, so the moved cursor has to be set back on the field to take
    // effect. At position 0 an insertion at the cursor would give the emoji before \"ab\", which
    // tells it apart from appending.
    QTextCursor cursor = _screen->messageField()->textCursor();
    cursor.setPosition(0);
    _screen->messageField()->setTextCursor(cursor);
    // This emoji is two code points, a thumb and a skin tone, and takes four UTF-16 units. It must
    // arrive whole, in the controller as well as in the field.
    picker->pick(QStringLiteral("👍🏽"));
    QCOMPARE(_screen->messageController()->text(), QStringLiteral("ab👍🏽"));
    QCOMPARE(_screen->messageField()->toPlainText(), QStringLiteral("ab👍🏽"));
    QCOMPARE(_navigator->top(), picker);
}

void TestChatComposer::voiceButtonStandsInTheEmptyBar()
{
    open();
    QVERIFY(_screen->voiceRecorder()->isVisibleTo(_screen));
    QVERIFY(!_screen->sendButton()->isVisibleTo(_screen));
    const int routes = _navigator->depth();
    _screen->voiceRecorder()->click();
    // The short wait gives anything the click might have queued a chance to run; without it the
    // checks below would pass simply because they came too early.
    QTest::qWait(20);
    QVERIFY(broadcasts().isEmpty());
    QVERIFY(_api.server->requests().isEmpty());
    QCOMPARE(_navigator->depth(), routes);
    QCOMPARE(_screen->messageController()->text(), QString());
    QVERIFY(_screen->selectedImages().isEmpty() && _screen->selectedFiles().isEmpty());
    QVERIFY(_screen->voiceRecorder()->isVisibleTo(_screen));
}

void TestChatComposer::selectionHidesAttachAndCamera()
{
    RecordingFilePicker picker;
    open();
    QVERIFY(_screen->attachButton()->isVisibleTo(_screen));
    QVERIFY(_screen->cameraButton()->isVisibleTo(_screen));
    // Through the attachment menu.
    _screen->attachButton()->click();
    QWidget *sheet = _navigator->top();
    QCOMPARE(sheet->objectName(), QStringLiteral("filePickerOptions"));
    QStringList texts;
    for (QLabel *label : sheet->findChildren<QLabel *>())
        texts.append(label->text());
    QVERIFY(texts.contains(QStringLiteral("Select Photo")) &&
            texts.contains(QStringLiteral("You Can upload Multi-Images")));
    QVERIFY(texts.contains(QStringLiteral("Select Document")) &&
            texts.contains(QStringLiteral("You Can upload Multi-Files")));
    // The answer is set before the click because the menu entry asks the picker at once. The sheet
    // also has to close by itself: the screen is expected on top again once the image is selected.
    picker.answer = QStringList{writeFile(QStringLiteral("a.png"))};
    sheet->findChild<QPushButton *>(QStringLiteral("selectPhoto"))->click();
    QVERIFY(waitFor([&] { return _screen->selectedImages().size() == 1; }));
    QCOMPARE(_navigator->top(), _screen.data());
    QCOMPARE(picker.requests.last().kind, FilePicker::Kind::Images);
    QVERIFY(picker.requests.last().multiple);
    QVERIFY(!_screen->attachButton()->isVisibleTo(_screen));
    QVERIFY(!_screen->cameraButton()->isVisibleTo(_screen));
    QVERIFY(_screen->showsSendButton());
    // A cancelled picker changes nothing.
    picker.answer = std::nullopt;
    run(_screen->_pickFiles());
    QCOMPARE(picker.requests.last().kind, FilePicker::Kind::Any);
    QVERIFY(_screen->selectedFiles().isEmpty());
    QCOMPARE(_screen->selectedImages().size(), 1);
    // Removing the last brings the buttons back.
    auto *remove = _screen->selectionPanel()->findChild<QToolButton *>(QStringLiteral("removeImage"));
    QVERIFY(remove);
    remove->click();
    QVERIFY(_screen->selectedImages().isEmpty());
    QVERIFY(_screen->attachButton()->isVisibleTo(_screen));
    QVERIFY(_screen->cameraButton()->isVisibleTo(_screen));
    QVERIFY(!_screen->selectionPanel()->isVisibleTo(_screen));
}

void TestChatComposer::cameraAddsItsPhotoOnly_data()
{
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("photo");
    QTest::addColumn<QString>("console");
    QTest::newRow("taken") << false << QStringLiteral("/tmp/shot.jpg") << QString();
    QTest::newRow("cancelled") << false << QString() << QStringLiteral("No photo taken.");
    QTest::newRow("failed") << true << QString() << QStringLiteral("Error taking photo: no camera");
}

void TestChatComposer::cameraAddsItsPhotoOnly()
{
    QFETCH(bool, fails);
    QFETCH(QString, photo);
    QFETCH(QString, console);
    RecordingCamera camera;
    // The \"cancelled\" row sets nothing and so leaves the camera's initial answer in place, which
    // brings neither a path nor an error.
    if (fails)
        camera.answer = Error{QStringLiteral("no camera")};
    else if (!photo.isEmpty())
        camera.answer = std::optional<QString>(photo);
    open();
    // The recorder starts after the screen is open, so lines written while opening cannot satisfy
    // the check on the console.
    ConsoleRecorder lines;
    _screen->cameraButton()->click();
    QVERIFY(waitFor([&] { return camera.modes.size() == 1; }));
    QCOMPARE(camera.modes.front(), CameraCapture::Mode::Photo);
    QCOMPARE(_screen->selectedImages(), photo.isEmpty() ? QStringList() : QStringList{photo});
    if (!console.isEmpty())
        QVERIFY(lines.containsText(console));
}

void TestChatComposer::imagesAndDocumentUploadedThenBroadcast()
{
    // The length is given because the bytes contain a zero: without it the QByteArray would end
    // before that zero, at 12 bytes. Line breaks and zero bytes inside a file are what a multipart
    // body could damage, so the upload is compared byte for byte.
    const QByteArray first("\x89PNG first\r\n\x00", 14);
    const QByteArray second("second picture");
    const QByteArray document("%PDF-1.4 quarter");
    RecordingFilePicker picker;
    // The answers are handed out in order, one for each request, so the order of \"photo\" in the
    // content shows that images are uploaded in the order of their selection.
    _api.server->scriptSequence("POST", QStringLiteral("/api/upload-image"),
                                {ScriptedAnswer::jsonText(200, R"({"imageUrl":"chat/a.png"})"),
                                 ScriptedAnswer::jsonText(200, R"({"imageUrl":"chat/b.png"})")});
    _api.server->script("POST", QStringLiteral("/api/upload-file"),
                        ScriptedAnswer::jsonText(200, R"("chat/docs/q3.pdf")"));
    open();
    picker.answer = QStringList{writeFile(QStringLiteral("a.png"), first), writeFile(QStringLiteral("b.png"), second)};
    run(_screen->_pickImages());
    picker.answer = QStringList{writeFile(QStringLiteral("q3.pdf"), document)};
    // The second pick adds to the selection: the panel must still show both images beside the
    // document.
    run(_screen->_pickFiles());
    QCOMPARE(_screen->selectionPanel()->findChildren<QLabel *>(QStringLiteral("selectedImage")).size(), 2);
    QCOMPARE(_screen->selectionPanel()->findChild<QLabel *>(QStringLiteral("selectedFileName"))->toolTip(),
             QStringLiteral("q3.pdf"));
    const std::size_t before = _screen->messages().size();
    send();

    const QList<RecordedRequest> uploads = _api.server->requests();
    QCOMPARE(uploads.size(), 3);
    const QStringList paths{"/api/upload-image", "/api/upload-image", "/api/upload-file"};
    const QList<QByteArray> fields{"image", "image", "file"};
    const QList<QByteArray> names{"a.png", "b.png", "q3.pdf"};
    const QList<QByteArray> bytes{first, second, document};
    for (int i = 0; i < 3; ++i) {
        const RecordedRequest &upload = uploads.at(i);
        QCOMPARE(upload.method, QByteArray("POST"));
        QCOMPARE(upload.path, paths.at(i));
        // Transport headers are left out of the comparison, as the HTTP stack sets them. Of the
        // application's own headers exactly one is allowed, and it carries the API token, not one
        // of the chat tokens.
        QByteArrayList own;
        for (const auto &[name, value] : upload.headers) {
            if (!isTransportHeader(name))
                own.append(name);
        }
        QCOMPARE(own, QByteArrayList{"Authorization"});
        QCOMPARE(upload.header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(upload.parts.size(), 1);
        QCOMPARE(upload.parts.front().name, fields.at(i));
        QCOMPARE(upload.parts.front().fileName, names.at(i));
        QCOMPARE(upload.parts.front().contentType, QByteArray("application/octet-stream"));
        QCOMPARE(upload.parts.front().data, bytes.at(i));
    }
    // The pending message is there before any answer.
    QCOMPARE(_screen->messages().size(), before + 1);
    // This refers into the screen's own list, so it is read completely before sentData() runs the
    // event loop, during which the list could change.
    const ChatMessage &pending = _screen->messages().all().back();
    QVERIFY(pending.pending());
    QVERIFY(!pending.hasId());
    QCOMPARE(pending.username, QStringLiteral("dana"));
    // Exact equality is possible because the screen takes the time from the injected clock and
    // nothing moves _clock during the test.
    QCOMPARE(pending.createdAt.to_number<qint64>(), clockMs());
    QCOMPARE(pending.messageInformation, QStringLiteral(R"({"replies":[]})"));
    // The text key is there even when empty, unlike \"photo\" and \"document\", which are left out
    // when nothing was uploaded for them. The comparison is on the written JSON, so the order of
    // the keys counts too.
    const QByteArray content = R"({"text":"","photo":["chat/a.png","chat/b.png"],"document":["chat/docs/q3.pdf"]})";
    QCOMPARE(jsonText(pending.message), QString::fromUtf8(content));

    const Json::Object data = sentData();
    // The frame carries the stored token although the screen was opened with another one, and the
    // room as a number although the screen was given it as a text.
    QCOMPARE(jsonText(data),
             QStringLiteral(R"({"session_token":"%1","room":12,"message":"%2","msginfo":"eyJyZXBsaWVzIjpbXX0="})")
                 .arg(storedToken, QString::fromLatin1(content.toBase64())));
    QVERIFY(_screen->selectedImages().isEmpty() && _screen->selectedFiles().isEmpty());
    QVERIFY(!_screen->isSending());
    QVERIFY(_api.messenger->bars.isEmpty());
}

void TestChatComposer::uploadAnswers_data()
{
    QTest::addColumn<bool>("image");
    QTest::addColumn<QString>("name"); // the file's name; empty: a file that is not there
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("stored"); // empty: skipped
    QTest::addColumn<QString>("console");
    // Both keys are present in this answer, and only \"fileUrl\" counts: the stored path is \"p\",
    // not \"x\".
    QTest::newRow("fileUrl") << false << "q3.pdf" << ScriptedAnswer::jsonText(200, R"({"fileUrl":"p","file":"x"})")
                             << "p"
                             << "Uploading file: ";
    QTest::newRow("answer as a text") << false << "q3.pdf" << ScriptedAnswer::jsonText(200, R"("docs/q3.pdf")")
                                      << "docs/q3.pdf"
                                      << "Uploading file: ";
    // \"file\" alone is no substitute: status 200 without a usable path is treated as a failed
    // upload.
    QTest::newRow("object without fileUrl") << false << "q3.pdf" << ScriptedAnswer::jsonText(200, R"({"file":"x"})")
                                            << QString() << "❌ Failed to upload file: ";
    QTest::newRow("status 500") << false << "q3.pdf" << ScriptedAnswer::jsonText(500, R"({"message":"down"})")
                                << QString() << "— 500";
    QTest::newRow("reset") << false << "q3.pdf" << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset) << QString()
                           << "❌ Failed to upload file: ";
    QTest::newRow("no answer within the time-out")
        << false << "q3.pdf" << ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang) << QString()
        << "❌ Failed to upload file: ";
    // The answer \"never\" would show up in the content if a file that is not there were uploaded
    // after all.
    QTest::newRow("missing file") << false << QString() << ScriptedAnswer::jsonText(200, R"("never")") << QString()
                                  << "File does not exist: ";
    // A number is not converted to a text: 5 as the imageUrl makes the upload fail.
    QTest::newRow("image without a text imageUrl")
        << true << "a.png" << ScriptedAnswer::jsonText(200, R"({"imageUrl":5})") << QString()
        << "❌ Failed to upload image: ";
    QTest::newRow("image status 500") << true << "a.png" << ScriptedAnswer::jsonText(500, "oops") << QString()
                                      << "Response: oops";
}

void TestChatComposer::uploadAnswers()
{
    QFETCH(bool, image);
    QFETCH(QString, name);
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, stored);
    QFETCH(QString, console);
    _api.server->script("POST", image ? QStringLiteral("/api/upload-image") : QStringLiteral("/api/upload-file"),
                        answer);
    RecordingFilePicker picker;
    // \"gone.pdf\" is only named and never written, so the picker returns a path with nothing
    // behind it.
    const QString path = name.isEmpty() ? _files->filePath(QStringLiteral("gone.pdf")) : writeFile(name);
    picker.answer = QStringList{path};
    open();
    run(image ? _screen->_pickImages() : _screen->_pickFiles());
    // The text gives the message something to carry when the upload fails, so a frame is sent in
    // every row and its content can be checked.
    type(QStringLiteral("hi"));
    ConsoleRecorder lines;
    send();
    QVERIFY2(lines.containsText(console), qPrintable(lines.of(QStringLiteral("orvane.chat")).join(u'\n')));
    QCOMPARE(_navigator->top(), _screen.data());
    const Json::Object content = decoded(sentData(), "message");
    const char *key = image ? "photo" : "document";
    const QStringList selection = image ? _screen->selectedImages() : _screen->selectedFiles();
    // A failed upload does not hold the message back. Its key is missing from the content, the
    // file stays selected for another try, and a bar names it. After a successful upload the
    // selection is empty and no bar appears. The text field is cleared either way.
    if (stored.isEmpty()) {
        QVERIFY(!content.contains(key));
        QCOMPARE(selection, QStringList{path});
        QVERIFY(barShown(QStringLiteral("Could not upload: ") + QFileInfo(path).fileName()));
    } else {
        QCOMPARE(jsonText(content.at(key)), jsonText(Json::Array{Json::fromQString(stored)}));
        QVERIFY(selection.isEmpty());
        QVERIFY(_api.messenger->bars.isEmpty());
    }
    QCOMPARE(Json::text(content, "text"), QStringLiteral("hi"));
    QCOMPARE(_screen->messageController()->text(), QString());
}

void TestChatComposer::pathWithoutSlashIsTheFileName()
{
    _api.server->script("POST", QStringLiteral("/api/upload-file"), ScriptedAnswer::jsonText(200, R"("docs/q3.pdf")"));
    writeFile(QStringLiteral("q3.pdf"), "quarter");
    const QString previous = QDir::currentPath();
    // The working directory belongs to the whole process. It is set so that the bare name
    // \"q3.pdf\" can be opened, and it shows that a path without a slash still gives a file name.
    QVERIFY(QDir::setCurrent(_files->path()));
    RecordingFilePicker picker;
    picker.answer = QStringList{QStringLiteral("q3.pdf")};
    open();
    run(_screen->_pickFiles());
    send();
    // Set back before the checks, since a failing QCOMPARE returns at once and would leave the
    // later tests in a directory that cleanup() removes.
    QDir::setCurrent(previous);
    const QList<RecordedRequest> uploads = _api.server->requestsTo(QStringLiteral("/api/upload-file"));
    QCOMPARE(uploads.size(), 1);
    QCOMPARE(uploads.front().parts.front().fileName, QByteArray("q3.pdf"));
    QCOMPARE(uploads.front().parts.front().data, QByteArray("quarter"));
    QCOMPARE(jsonText(decoded(sentData(), "message").at("document")), QStringLiteral(R"(["docs/q3.pdf"])"));
}

void TestChatComposer::replyAndRoomInTheFrame_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<bool>("withId");
    QTest::addColumn<qint64>("sentRoom");
    QTest::addColumn<QString>("msginfo");
    QTest::newRow("reply to 17") << "12" << true << qint64(12) << "eyJyZXBsaWVzIjpbXSwicmVwbHlfdG8iOjE3fQ==";
    QTest::newRow("reply to a message without id") << "12" << false << qint64(12) << "eyJyZXBsaWVzIjpbXX0=";
    // A room that does not parse as a number is sent as 0; the message still goes out.
    QTest::newRow("room that is no number") << "x" << false << qint64(0) << "eyJyZXBsaWVzIjpbXX0=";
}

void TestChatComposer::replyAndRoomInTheFrame()
{
    QFETCH(QString, room);
    QFETCH(bool, withId);
    QFETCH(qint64, sentRoom);
    QFETCH(QString, msginfo);
    open(room);
    ChatMessage answered = ChatRoomMessages::parseMessage(
        record(17, "omar", clockMs() - 60000, ChatProtocol::messageContent(QStringLiteral("the question"))), clockMs());
    // A message without an id can be answered on screen, and the banner shows as usual, but the
    // frame then carries the same information as a message that is no reply.
    if (!withId)
        answered.id = nullptr;
    _screen->_setReplyMessage(answered);
    QVERIFY(_screen->replyBanner()->isVisibleTo(_screen));
    QCOMPARE(_screen->findChild<QLabel *>(QStringLiteral("replyTitle"))->text(), QStringLiteral("Replying to omar"));
    QCOMPARE(_screen->findChild<QLabel *>(QStringLiteral("replyText"))->text(), QStringLiteral("the question"));
    type(QStringLiteral("an answer"));
    send();
    const Json::Object data = sentData();
    QCOMPARE(data.at("room").to_number<qint64>(), sentRoom);
    QCOMPARE(Json::text(data, "msginfo"), msginfo);
    QVERIFY(!_screen->replyingTo());
    QVERIFY(!_screen->replyBanner()->isVisibleTo(_screen));
}

void TestChatComposer::disconnectedUploadsAndKeepsEverything()
{
    _api.server->script("POST", QStringLiteral("/api/upload-file"), ScriptedAnswer::jsonText(200, R"("docs/q3.pdf")"));
    RecordingFilePicker picker;
    picker.answer = QStringList{writeFile(QStringLiteral("q3.pdf"))};
    open();
    run(_screen->_pickFiles());
    ChatMessage answered = ChatRoomMessages::parseMessage(
        record(17, "omar", clockMs(), ChatProtocol::messageContent(QStringLiteral("q"))), clockMs());
    _screen->_setReplyMessage(answered);
    type(QStringLiteral("still here"));
    // The connection is closed only after the file, the reply and the text are in place, so that
    // each of them can be seen to survive the failed send.
    _chat.server->closeConnection();
    QVERIFY(waitFor([&] { return _chat.manager->connectionState() != ConnectionState::connected; }));
    QVERIFY(!_screen->sendButton()->isEnabled());
    _screen->messageField()->setFocus();
    // The send button is disabled by now, but Enter still starts the send step. That step uploads
    // before it finds the connection gone, hence one upload request and no frame.
    pressEnter();
    QVERIFY(barShown(QStringLiteral("Not connected!")));
    QCOMPARE(_api.server->requestsTo(QStringLiteral("/api/upload-file")).size(), 1);
    QCOMPARE(_screen->messageController()->text(), QStringLiteral("still here"));
    QCOMPARE(_screen->selectedFiles(), picker.answer.value());
    QVERIFY(_screen->replyingTo());
    QVERIFY(broadcasts().isEmpty());
    QCOMPARE(_navigator->top(), _screen.data());
}

void TestChatComposer::failedWriteIsReportedAndStaysPending()
{
    // The manager made in init() is replaced. Between this reset and setInstanceForTesting()
    // nothing may use the shared instance, and the new manager has to sign in again before the
    // screen opens.
    _chat.manager.reset();
    _chat.manager = std::make_unique<FailingSendManager>(*_chat.timers);
    WebSocketManager::setInstanceForTesting(_chat.manager.get());
    QVERIFY(_chat.signInToChat());
    open();
    type(QStringLiteral("lost"));
    ConsoleRecorder lines;
    send();
    QVERIFY(barShown(QStringLiteral("Failed to send message")));
    QVERIFY(lines.containsText(QStringLiteral("Error Send Message : WebSocket write failed")));
    QVERIFY(!_screen->messages().empty());
    // The pending message was added before the write was tried, and a failed write does not take
    // it back; only the bar and the console tell of the failure.
    QVERIFY(_screen->messages().all().back().pending());
    QCOMPARE(ChatRoomMessages::textOf(_screen->messages().all().back().message), QStringLiteral("lost"));
    QVERIFY(!_screen->isSending());
}

void TestChatComposer::actionsOfAMessage_data()
{
    QTest::addColumn<QString>("author");
    QTest::addColumn<qint64>("ageMs"); // negative: in the future
    QTest::addColumn<bool>("pending");
    QTest::addColumn<QStringList>("labels");
    const QStringList all{"Reply", "Copy", "Delete"};
    const QStringList two{"Reply", "Copy"};
    // The two ages stand on either side of the limit: 959000 ms is still deletable, 960000 ms no
    // longer is. The fifteenth minute therefore counts in full, up to its last second.
    QTest::newRow("own, 15 min 59 s") << "dana" << qint64((15 * 60 + 59) * 1000) << false << all;
    QTest::newRow("own, 16 min") << "dana" << qint64(16 * 60 * 1000) << false << two;
    QTest::newRow("own, in the future") << "dana" << qint64(-3600 * 1000) << false << all;
    QTest::newRow("another's") << "omar" << qint64(1000) << false << two;
    // This message is the user's own and brand new, yet Delete is not offered: it is still pending
    // and has no id to name in a deletion.
    QTest::newRow("own pending") << "dana" << qint64(0) << true << two;
}

void TestChatComposer::actionsOfAMessage()
{
    QFETCH(QString, author);
    QFETCH(qint64, ageMs);
    QFETCH(bool, pending);
    QFETCH(QStringList, labels);
    // The bytes behind constData() belong to a temporary that lives until the end of this full
    // statement, long enough for record() to use them. Keeping the pointer in a variable of its
    // own would leave it dangling.
    QVERIFY(openWith(Json::Array{
        record(101, author.toLatin1().constData(), clockMs() - ageMs, ChatProtocol::messageContent("words"))}));
    if (pending) {
        _screen->_addOptimisticMessage(ChatProtocol::messageContent(QStringLiteral("mine")),
                                       ChatProtocol::messageInformation());
    }
    // The pending message is added at the end, so back() picks it over the listed one. It is
    // copied, so it stays valid whatever happens to the list afterwards.
    const ChatMessage message = _screen->messages().all().back();
    QCOMPARE(_screen->_canDeleteMessage(message), labels.contains(QStringLiteral("Delete")));
    _screen->_showMessageActions(message);
    QCOMPARE(actionLabels(), labels);
    // Decided on opening: later time does not take Delete away.
    _clock = _clock.addSecs(3600);
    QCOMPARE(actionLabels(), labels);
}

void TestChatComposer::longPressOpensTheActions()
{
    QVERIFY(openWith(Json::Array{record(101, "omar", clockMs() - 1000, ChatProtocol::messageContent("words"))}));
    ChatMessageListView *list = _screen->messageList();
    // Rows have no height until the list is laid out; a point computed earlier would miss the
    // bubble.
    QVERIFY(waitFor([&] { return list->rowRect(0).height() > 0; }));
    // The bubble's rectangle is relative to its row, so the row's corner is added to get a point
    // in the viewport.
    const QPoint inside = list->rowRect(0).topLeft() + list->bubble(0).bubbleRect.center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, inside);
    // After 200 ms the press must not yet count as long. The sheet then has to appear while the
    // button is still down, which shows that the time held opens it and not the release.
    QTest::qWait(200);
    QCOMPARE(_navigator->top(), _screen.data());
    QVERIFY(waitFor([&] { return !actionLabels().isEmpty(); }));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, inside);
    QCOMPARE(actionLabels(), (QStringList{"Reply", "Copy"}));
}

void TestChatComposer::replyActionSetsTheBanner()
{
    // Sixty characters are more than the banner shows: it keeps the first 50 and adds three dots,
    // 53 in all.
    const QString longText = QString(60, u'x');
    QVERIFY(openWith(Json::Array{record(101, "omar", clockMs() - 1000, ChatProtocol::messageContent(longText))}));
    _screen->_showMessageActions(_screen->messages()[0]);
    action(QStringLiteral("Reply"))->click();
    QCOMPARE(_navigator->top(), _screen.data());
    QVERIFY(_screen->replyingTo());
    QCOMPARE(_screen->replyingTo()->idText(), QStringLiteral("101"));
    QVERIFY(waitFor([&] { return _screen->messageField()->hasFocus(); }));
    QCOMPARE(_screen->findChild<QLabel *>(QStringLiteral("replyText"))->text(), QString(50, u'x') + "...");
    _screen->findChild<QToolButton *>(QStringLiteral("replyClose"))->click();
    QVERIFY(!_screen->replyingTo());
    QVERIFY(!_screen->replyBanner()->isVisibleTo(_screen));
}

void TestChatComposer::copyOfAnImageOnlyMessageIsEmpty()
{
    Json::Object photos{{"photo", Json::Array{"chat/a.png"}}};
    QVERIFY(openWith(Json::Array{record(101, "omar", clockMs() - 1000, photos)}));
    // With a text already on the clipboard, finding it empty afterwards proves that Copy wrote an
    // empty text; otherwise a Copy that did nothing could pass.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    _screen->_showMessageActions(_screen->messages()[0]);
    action(QStringLiteral("Copy"))->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    QVERIFY(barShown(QStringLiteral("Message copied")));
    QCOMPARE(_api.messenger->bars.last().background, QColor::fromRgba(0xFF43A047));
}

void TestChatComposer::deleteDialogCancelsOrDeletes()
{
    QVERIFY(openWith(Json::Array{record(100, "omar", clockMs() - 9000, ChatProtocol::messageContent("theirs")),
                                 record(101, "dana", clockMs() - 1000, ChatProtocol::messageContent("mine"))}));
    _screen->_showMessageActions(_screen->messages()[1]);
    action(QStringLiteral("Delete"))->click();
    QWidget *dialog = _navigator->top();
    QCOMPARE(dialog->objectName(), QStringLiteral("confirmationDialog"));
    QStringList texts;
    for (QLabel *label : dialog->findChildren<QLabel *>())
        texts.append(label->text());
    QCOMPARE(texts, (QStringList{"Delete Message", "Are you sure you want to delete this message?"}));
    QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("cancel"))->text(), QStringLiteral("Cancel"));
    QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("confirm"))->text(), QStringLiteral("Delete"));
    dialog->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
    QVERIFY(waitFor([&] { return _navigator->top() == _screen.data(); }));
    // Leaves time for a deletion that wrongly follows the cancel, before the checks that the
    // message is still there and no frame was sent.
    QTest::qWait(20);
    QCOMPARE(_screen->messages().size(), std::size_t(2));
    QVERIFY(_chat.server->framesOf(QStringLiteral("DeleteMessageInRoom")).isEmpty());

    _screen->_showMessageActions(_screen->messages()[1]);
    action(QStringLiteral("Delete"))->click();
    _navigator->top()->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
    // The removal from the list and the arrival of the frame are waited for separately, since the
    // message may vanish before the server has received anything.
    QVERIFY(waitFor([&] { return _screen->messages().size() == 1; }));
    QCOMPARE(_screen->messages()[0].idText(), QStringLiteral("100"));
    QVERIFY(waitFor([&] { return !_chat.server->framesOf(QStringLiteral("DeleteMessageInRoom")).isEmpty(); }));
    const Json::Object sent = _chat.server->framesOf(QStringLiteral("DeleteMessageInRoom")).front().json();
    // Deleting uses the token the screen was opened with, whereas sending uses the stored one.
    // Room and message id are both sent as numbers.
    QCOMPARE(jsonText(sent.at("data")),
             QStringLiteral(R"({"session_token":"%1","room":12,"msg_id":101})").arg(openerToken));
}

void TestChatComposer::refusedDeletionKeepsItRemoved()
{
    QVERIFY(openWith(Json::Array{record(101, "dana", clockMs() - 1000, ChatProtocol::messageContent("mine"))}));
    _chat.server->script(QStringLiteral("DeleteMessageInRoom"),
                         ChatAnswer::json(Json::Object{{"event", "delete_messages_in_room"}, {"success", false}}));
    _screen->_deleteMessage(_screen->messages()[0]);
    // Checked without running the event loop in between, so the message is gone before the
    // server's refusal can have been read.
    QVERIFY(_screen->messages().empty());
    QVERIFY(barShown(QStringLiteral("Failed to delete message")));
    // The same check again, now that the refusal has been handled: the message is not put back
    // into the list.
    QVERIFY(_screen->messages().empty());
}

// Provides main() with an application object and runs each private slot as a test. The moc output
// is included below because the class with Q_OBJECT is defined in a .cpp and not in a header.
QTEST_MAIN(TestChatComposer)
#include "test_chat_composer.moc"
