// The profile screen against the stand-in backend, through the account holder.
#include "support/account_screen_fixture.h"
#include "support/picker_fakes.h"

#include "modules/login/login_screen.h"
#include "modules/profile/profile_photo.h"
#include "modules/profile/profile_screen.h"
#include "platform/image_editor_page.h"
#include "shared/components/default_button.h"
#include "shared/components/default_form_field.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QPushButton>
#include <QStandardPaths>

// Drives the profile screen as a user would, by typing and pressing, and then checks what reached
// the scripted server, the stored record, the cache, the messages and the navigator's routes. A
// test scripts the answers it needs first, then calls open(), acts, and waits for the results,
// since requests and their answers run through the event loop. The fixture is started and stopped
// around each test row, so records and requests do not carry over. The declaration here lets a
// scripted answer be a column of test data.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

// Encodes a plain one-colour picture in memory, so the tests need no image files of their own.
QByteArray pngBytes(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, as a buffer has no file suffix to take it from.
    image.save(&buffer, "PNG");
    return bytes;
}

// Writes a whole file or ends the run; a short write counts as a failure too. The file is closed
// when the function returns, so the returned path can be read at once.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The open picture dialog, once it is shown.
QFileDialog *pictureDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // A dialog that exists but is not shown yet is passed over, so callers poll with
        // QTRY_VERIFY until one is found before they use the pointer.
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

// Holds the fixture and the screen under test. init() and cleanup() run around every data row, not
// just around every test function.
class TestProfileScreen : public QObject {
    Q_OBJECT
private slots:
    void init() { _f.start(); }
    void cleanup() { _f.stop(); }

    void fillsTheFieldsFromTheStoredRecord_data();
    void fillsTheFieldsFromTheStoredRecord();
    void savingTheFirstTab();
    void removingThePhotoSendsUnknown();
    void passwordIsValidatedAndConfirmedOnlyWhenAccepted_data();
    void passwordIsValidatedAndConfirmedOnlyWhenAccepted();
    void securitySaveValidatesTheUserName();
    void passwordFormAndVisibility();
    void pickedPictureIsEditedAndSentOnce();
    void tooLargePictureIsRefused();
    void pictureIsChosenThroughThePicker();
    void deletingTheAccount_data();
    void deletingTheAccount();

private:
    void open();
    // Finds a field by object name on the current screen. The result is null for an unknown name,
    // and most callers use it straight away, so the names must match those the screen sets.
    DefaultFormField *field(const QString &name) const { return _screen->findChild<DefaultFormField *>(name); }
    // Finds a button by name and type together. The default type is enough to press a button; name
    // DefaultButton where its own members or type are needed.
    template <typename T = QAbstractButton> T *button(const QString &name) const
    {
        return _screen->findChild<T *>(name);
    }
    void type(const QString &fieldName, const QString &text);
    void enter(const QString &fieldName);

    AccountScreenFixture _f;
    // Clears itself when the screen is deleted, which the navigator may do after closing it.
    // open() sets it again, so one test can go through two screens.
    QPointer<ProfileScreen> _screen;
};

// Opens a new screen and returns once the user name from the stored record is in its field.
// Anything the screen is to read or request must be prepared before this call.
void TestProfileScreen::open()
{
    _screen = new ProfileScreen;
    _f.navigator->open(_screen);
    QTest::qWait(0);
    QTRY_COMPARE(field(QStringLiteral("username"))->edit()->text(), QStringLiteral("dana"));
}

// Replaces the field's content by key presses, as a user would. An empty text just clears the
// field, because no key follows the deletion.
void TestProfileScreen::type(const QString &fieldName, const QString &text)
{
    QLineEdit *edit = field(fieldName)->edit();
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, text);
}

void TestProfileScreen::enter(const QString &fieldName)
{
    QTest::keyClick(field(fieldName)->edit(), Qt::Key_Return);
}

void TestProfileScreen::fillsTheFieldsFromTheStoredRecord_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<ScriptedAnswer>("picture");
    QTest::addColumn<bool>("placeholder");

    QTest::newRow("no image") << QString() << ScriptedAnswer() << true;
    // The only row in which the photo is really shown: the request succeeds and the bytes decode
    // as a picture.
    QTest::newRow("image loads") << "u/5.png"
                                 << ScriptedAnswer::text(200, pngBytes(QSize(40, 40), Qt::red), "image/png") << false;
    QTest::newRow("image is missing") << "u/5.png" << ScriptedAnswer::text(404, "not found") << true;
    // The status and the content type both claim a picture, but the bytes do not decode, so the
    // placeholder stays.
    QTest::newRow("image is not a picture") << "u/5.png" << ScriptedAnswer::text(200, "<html>", "image/png") << true;
}

void TestProfileScreen::fillsTheFieldsFromTheStoredRecord()
{
    QFETCH(QString, image);
    QFETCH(ScriptedAnswer, picture);
    QFETCH(bool, placeholder);

    Json::Object record = _f.record();
    if (!image.isEmpty())
        record["image"] = Json::fromQString(image);
    // Waits until the record is written, because open() reads it right afterwards.
    QCoro::waitFor(HiveService::writeData(QStringLiteral("authUser"), record));
    _f.server->script("GET", QStringLiteral("/storage/u/5.png"), picture);
    open();

    QCOMPARE(field(QStringLiteral("name"))->edit()->text(), QStringLiteral("Dana"));
    QCOMPARE(field(QStringLiteral("email"))->edit()->text(), QStringLiteral("dana@example.com"));
    QCOMPARE(field(QStringLiteral("phone"))->edit()->text(), QStringLiteral("+1 416"));
    QCOMPARE(_screen->imagePath(), image);
    QCOMPARE(_screen->title(), QStringLiteral("Edit Profile"));
    QCOMPARE(_screen->tabs()->tabText(0), QStringLiteral("Account Information"));
    QCOMPARE(_screen->tabs()->tabText(1), QStringLiteral("Security"));
    // The picture is requested exactly once, whether or not it can be used.
    if (!image.isEmpty())
        QTRY_COMPARE(_f.server->requestsTo(QStringLiteral("/storage/u/5.png")).size(), 1);
    // Leaves time for the answer to be handled. Polling for a placeholder would not do, as it
    // could succeed before the picture had arrived.
    QTest::qWait(50);
    QCOMPARE(_screen->photo()->isPlaceholder(), placeholder);
}

void TestProfileScreen::savingTheFirstTab()
{
    _f.server->script("POST", QStringLiteral("/api/updateUserProfile"), ScriptedAnswer::jsonText(200, userAnswer));
    open();
    // An emptied name sends the stored one; the screen closes at once.
    type(QStringLiteral("name"), QString());
    type(QStringLiteral("phone"), QStringLiteral("555 0100"));
    AccountScreenFixture::press(button<DefaultButton>(QStringLiteral("saveAccount")));
    // Checked without waiting: the screen leaves the routes during the press, before the server
    // has answered.
    QVERIFY(!_f.navigator->routes().contains(_screen));
    QTRY_COMPARE(_f.server->requestsTo(QStringLiteral("/api/updateUserProfile")).size(), 1);
    // The whole form is compared, so this also shows that no user name, password or image goes
    // along with the first tab.
    QCOMPARE(formOf(_f.server->requestsTo(QStringLiteral("/api/updateUserProfile"))[0]),
             pairs<const char *>({{"name", "Dana"}, {"phone", "555 0100"}, {"email", "dana@example.com"}}));
    QVERIFY(_f.server->requestsTo(QStringLiteral("/api/upload-image")).isEmpty());
    QTRY_COMPARE(_f.record().at("phone"), Json::Value("555 0100"));
}

// Pressing delete saves at once, without the save button. The removal is sent as the text
// "unknown" in the image field, next to the unchanged name, phone and email, and no file is
// uploaded.
void TestProfileScreen::removingThePhotoSendsUnknown()
{
    _f.server->script("POST", QStringLiteral("/api/updateUserProfile"), ScriptedAnswer::jsonText(200, userAnswer));
    open();
    AccountScreenFixture::press(button(QStringLiteral("deletePhoto")));
    QTRY_COMPARE(_f.server->requestsTo(QStringLiteral("/api/updateUserProfile")).size(), 1);
    QCOMPARE(formOf(_f.server->requestsTo(QStringLiteral("/api/updateUserProfile"))[0]),
             pairs<const char *>(
                 {{"name", "Dana"}, {"phone", "+1 416"}, {"email", "dana@example.com"}, {"image", "unknown"}}));
    QVERIFY(_f.server->requestsTo(QStringLiteral("/api/upload-image")).isEmpty());
    QTRY_COMPARE(_f.record().at("image"), Json::Value("unknown"));
    // The same text goes into the cache as well as the record. Both are polled, since they are
    // written some time after the request was seen.
    QTRY_COMPARE(CacheHelper::getData(QStringLiteral("image")), Json::Value("unknown"));
    // Unlike a save on this tab, removing the photo leaves the screen open.
    QVERIFY(_f.navigator->routes().contains(_screen));
}

void TestProfileScreen::passwordIsValidatedAndConfirmedOnlyWhenAccepted_data()
{
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status"); // of the server's answer; 0: nothing may be sent

    // Both ways of submitting run through the same three cases, which gives six rows.
    for (const bool byEnter : {false, true}) {
        const char *path = byEnter ? "Enter: " : "Save: ";
        // The "&" separates fields in a URL-encoded form, so this password also shows that such a
        // character arrives unchanged.
        QTest::addRow("%saccepted", path) << byEnter << "s3cret&pw" << 200;
        QTest::addRow("%srefused", path) << byEnter << "s3cret&pw" << 422;
        // Five characters are one short of the minimum of six, so the check has to stop the
        // password before any request.
        QTest::addRow("%sfive characters", path) << byEnter << "abcde" << 0;
    }
}

void TestProfileScreen::passwordIsValidatedAndConfirmedOnlyWhenAccepted()
{
    QFETCH(bool, byEnter);
    QFETCH(QString, password);
    QFETCH(int, status);

    ScriptedAnswer answer = ScriptedAnswer::jsonText(status, status == 200 ? userAnswer : R"({"message":"no"})");
    // Holds the answer back long enough for the check right after the press to run while the
    // request is still unanswered.
    answer.delay = 150ms;
    _f.server->script("POST", QStringLiteral("/api/updateUserProfile"), answer);
    open();
    _screen->tabs()->setCurrentIndex(1);
    AccountScreenFixture::press(button(QStringLiteral("changePassword")));
    type(QStringLiteral("password"), password);
    if (byEnter)
        enter(QStringLiteral("password"));
    else
        AccountScreenFixture::press(button<DefaultButton>(QStringLiteral("savePassword")));

    // Nothing is confirmed before the server has answered.
    QVERIFY(_f.messenger->bars.isEmpty());
    if (status == 0) {
        QCOMPARE(field(QStringLiteral("password"))->errorText(),
                 QStringLiteral("Password must be at least 6 characters long"));
        // Nothing can be waited for when no request is expected, so the test gives a wrong one 100
        // ms to show up.
        QTest::qWait(100);
        QVERIFY(_f.server->requestsTo(QStringLiteral("/api/updateUserProfile")).isEmpty());
        QVERIFY(_f.messenger->bars.isEmpty());
        QVERIFY(_f.navigator->routes().contains(_screen));
        return;
    }
    QTRY_COMPARE(_f.server->requestsTo(QStringLiteral("/api/updateUserProfile")).size(), 1);
    const QList<QPair<QString, QString>> sent =
        formOf(_f.server->requestsTo(QStringLiteral("/api/updateUserProfile"))[0]);
    // The two ways send different forms: Enter leaves the user name out, while the save button
    // puts it in front of the password.
    if (byEnter)
        QCOMPARE(sent,
                 (QList<QPair<QString, QString>>{
                     {"name", "Dana"}, {"phone", "+1 416"}, {"email", "dana@example.com"}, {"password", password}}));
    else
        QCOMPARE(sent, (QList<QPair<QString, QString>>{{"name", "Dana"},
                                                       {"phone", "+1 416"},
                                                       {"email", "dana@example.com"},
                                                       {"username", "dana"},
                                                       {"password", password}}));
    if (status == 200) {
        QTRY_COMPARE(_f.messenger->bars.size(), 1);
        QCOMPARE(_f.messenger->bars[0].text, QStringLiteral("Successfully!"));
        QCOMPARE(_f.messenger->bars[0].background, QColor::fromRgba(0xFF4CAF50));
        QCOMPARE(_f.messenger->bars[0].duration, 4000ms);
        // The field is emptied only after success; a refused password stays, so that the user can
        // correct it.
        QCOMPARE(field(QStringLiteral("password"))->edit()->text(), QString());
    } else {
        // Twice the 150 ms the answer is held back, so the refusal has been handled by the time
        // the missing message is checked.
        QTest::qWait(300);
        QVERIFY(_f.messenger->bars.isEmpty());
        QCOMPARE(field(QStringLiteral("password"))->edit()->text(), password);
    }
    QVERIFY(_f.navigator->routes().contains(_screen));
    // The password is kept nowhere and never logged.
    QVERIFY(!_f.record().contains("password"));
    QVERIFY(CacheHelper::getData(QStringLiteral("password")).is_null());
    // Searches the raw cache file, which would find the password under any key and not just the
    // one asked for above.
    QVERIFY(!readFile(CacheHelper::filePath()).contains(password.toUtf8()));
    QVERIFY(!_f.log->containsText(password));
}

void TestProfileScreen::securitySaveValidatesTheUserName()
{
    open();
    _screen->tabs()->setCurrentIndex(1);
    type(QStringLiteral("username"), QString());
    // Taken before the press, because the screen closes during it. The pointer then tells whether
    // the field still exists to be inspected.
    const QPointer<DefaultFormField> username = field(QStringLiteral("username"));
    AccountScreenFixture::press(button<DefaultButton>(QStringLiteral("saveSecurity")));
    // Marked without a text; nothing sent; the screen closes all the same.
    QVERIFY(username);
    // name() gives the colour without its alpha, so 0xFFB3261E is looked for as "#b3261e".
    QVERIFY(username->edit()->styleSheet().contains(QColor::fromRgba(0xFFB3261E).name()));
    QCOMPARE(username->errorText(), QString());
    QVERIFY(!_f.navigator->routes().contains(_screen));
    QTest::qWait(100);
    // No request of any kind was made, so opening the screen with this record asks the server for
    // nothing either.
    QVERIFY(_f.server->requests().isEmpty());
}

void TestProfileScreen::passwordFormAndVisibility()
{
    open();
    _screen->tabs()->setCurrentIndex(1);
    auto *form = _screen->findChild<QWidget *>(QStringLiteral("passwordForm"));
    auto *securitySave = button<DefaultButton>(QStringLiteral("saveSecurity"));
    // The password form and the security save button take turns: one is hidden while the other is
    // shown, and the struck-out text of the toggle marks the open form.
    QVERIFY(!form->isVisible());
    QVERIFY(securitySave->isVisible());
    QVERIFY(!button(QStringLiteral("changePassword"))->font().strikeOut());

    AccountScreenFixture::press(button(QStringLiteral("changePassword")));
    QVERIFY(_screen->isPasswordForm());
    QVERIFY(form->isVisible());
    QVERIFY(!securitySave->isVisible());
    QVERIFY(button(QStringLiteral("changePassword"))->font().strikeOut());

    // The eye does nothing while the field is empty.
    QLineEdit *edit = field(QStringLiteral("password"))->edit();
    AccountScreenFixture::press(field(QStringLiteral("password"))->suffixButton());
    // isPassword() is true while the text is hidden. The press on the empty field must change
    // neither this flag nor the echo mode.
    QVERIFY(_f.account()->isPassword());
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    type(QStringLiteral("password"), QStringLiteral("typed-pw"));
    AccountScreenFixture::press(field(QStringLiteral("password"))->suffixButton());
    QVERIFY(!_f.account()->isPassword());
    QCOMPARE(edit->echoMode(), QLineEdit::Normal);

    // Closing the form keeps the typed password.
    AccountScreenFixture::press(button(QStringLiteral("changePassword")));
    // The form disappears some time after the press, so this is polled, while opening it is
    // checked at once.
    QTRY_VERIFY(!form->isVisible());
    QVERIFY(securitySave->isVisible());
    QCOMPARE(edit->text(), QStringLiteral("typed-pw"));

    // The holder keeps the visibility for the run.
    _f.navigator->close(_screen);
    // A second screen reads the flag from the same account holder, so its password field starts
    // out readable.
    open();
    QCOMPARE(field(QStringLiteral("password"))->edit()->echoMode(), QLineEdit::Normal);
    QVERIFY(_f.server->requests().isEmpty());
}

// Follows one picture all the way: file dialog, editor, edited file, upload, and the profile
// update that carries the address the upload returned.
void TestProfileScreen::pickedPictureIsEditedAndSentOnce()
{
    // The sides differ so that a quarter turn can be seen in the size: 64 by 48 becomes 48 by 64.
    const QString picture = writeFile(_f.home->path() + QStringLiteral("/me.png"), pngBytes(QSize(64, 48), Qt::blue));
    _f.server->script("POST", QStringLiteral("/api/upload-image"),
                      ScriptedAnswer::jsonText(200, R"({"imageUrl":"profile/edited_image.jpg"})"));
    _f.server->script("POST", QStringLiteral("/api/updateUserProfile"), ScriptedAnswer::jsonText(200, userAnswer));
    open();
    AccountScreenFixture::press(button(QStringLiteral("editPhoto")));
    QTRY_VERIFY(pictureDialog());
    pictureDialog()->selectFile(picture);
    // QFileDialog makes accept() protected, so it is called through the base class. The call is
    // virtual and still runs the file dialog's own version.
    static_cast<QDialog *>(pictureDialog())->accept();
    QTRY_VERIFY(qobject_cast<ImageEditorPage *>(_f.navigator->top()));
    auto *editor = qobject_cast<ImageEditorPage *>(_f.navigator->top());
    // The processing dialog is already among the routes while the editor lies on top of it.
    QVERIFY(_f.navigator->routes().contains(_f.window->findChild<QWidget *>(QStringLiteral("processingDialog"))));
    editor->rotate(90);
    editor->done();
    // The screen is on top again only when both the editor and the processing dialog have gone.
    QTRY_COMPARE(_f.navigator->top(), static_cast<QWidget *>(_screen.data()));
    const QString edited =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/edited_image.jpg");
    // The holder now points to the edited file, not the picked one, and this is the file a save
    // uploads.
    QCOMPARE(_f.account()->image(), std::optional<QString>(edited));
    QCOMPARE(QImage(edited).size(), QSize(48, 64));
    QCOMPARE(_f.messenger->bars.value(0).text, QStringLiteral("Image edited Successfully"));
    // The photo shows the stored picture, not the picked one.
    QVERIFY(_screen->photo()->isPlaceholder());

    AccountScreenFixture::press(button<DefaultButton>(QStringLiteral("saveAccount")));
    QTRY_COMPARE(_f.server->requestsTo(QStringLiteral("/api/updateUserProfile")).size(), 1);
    const QList<RecordedRequest> uploads = _f.server->requestsTo(QStringLiteral("/api/upload-image"));
    // One upload has already been made when the update request is seen. The order matters, because
    // the update needs the address from the upload's answer.
    QCOMPARE(uploads.size(), 1);
    QCOMPARE(uploads[0].parts.value(0).fileName, QByteArray("edited_image.jpg"));
    QCOMPARE(uploads[0].parts.value(0).data, readFile(edited));
    // The image field holds the address the server returned, not the local path, and comes last in
    // the form.
    QCOMPARE(formOf(_f.server->requestsTo(QStringLiteral("/api/updateUserProfile"))[0]).last(),
             (QPair<QString, QString>{"image", "profile/edited_image.jpg"}));
    // The picture is dropped from the holder after the save; otherwise the next save would upload
    // it again.
    QTRY_VERIFY(!_f.account()->image());

    // A later save does not send the picture again.
    open();
    AccountScreenFixture::press(button<DefaultButton>(QStringLiteral("saveAccount")));
    // The count covers both saves, so waiting for 2 means the second update has arrived before the
    // uploads are counted.
    QTRY_COMPARE(_f.server->requestsTo(QStringLiteral("/api/updateUserProfile")).size(), 2);
    QCOMPARE(_f.server->requestsTo(QStringLiteral("/api/upload-image")).size(), 1);
}

void TestProfileScreen::tooLargePictureIsRefused()
{
    const QString picture = _f.home->path() + QStringLiteral("/large.jpg");
    QFile file(picture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One byte over 2,000,000. The file holds no picture data, so the message must come from the
    // size check and not from a failed decoding.
    QVERIFY(file.resize(2000001));
    file.close();
    open();
    AccountScreenFixture::press(button(QStringLiteral("editPhoto")));
    QTRY_VERIFY(pictureDialog());
    pictureDialog()->selectFile(picture);
    static_cast<QDialog *>(pictureDialog())->accept();
    QTRY_COMPARE(_f.messenger->bars.size(), 1);
    QCOMPARE(_f.messenger->bars[0].text, QStringLiteral("Image is too large. Please select an image less than 2MB."));
    QCOMPARE(_f.messenger->bars[0].background, QColor::fromRgba(0xFFF44336));
    // Neither the editor nor the processing dialog is left on top of the screen.
    QCOMPARE(_f.navigator->top(), static_cast<QWidget *>(_screen.data()));
    // A refused picture is not kept, so a later save has nothing to upload.
    QVERIFY(!_f.account()->image());
}

void TestProfileScreen::pictureIsChosenThroughThePicker()
{
    const QString picture = writeFile(_f.home->path() + QStringLiteral("/me.png"), pngBytes(QSize(30, 20), Qt::green));
    // Takes the picker requests in place of the file dialog and records them. Until an answer is
    // set it reports that nothing was chosen.
    RecordingFilePicker picker;
    open();

    // Nothing chosen: nothing opens.
    AccountScreenFixture::press(button(QStringLiteral("editPhoto")));
    QTRY_COMPARE(picker.requests.size(), 1);
    // The warning marks the point where the empty answer has been handled; only then does it mean
    // something that no page opened.
    QTRY_VERIFY(_f.log->contains(QStringLiteral("WARNING"), QStringLiteral("❌ No image selected")));
    QCOMPARE(_f.navigator->top(), static_cast<QWidget *>(_screen.data()));
    QVERIFY(!pictureDialog());

    picker.answer = QStringList{picture};
    AccountScreenFixture::press(button(QStringLiteral("editPhoto")));
    QTRY_VERIFY(qobject_cast<ImageEditorPage *>(_f.navigator->top()));
    // The requests add up over both presses, so the loop below checks the cancelled one too.
    QCOMPARE(picker.requests.size(), 2);
    for (const FilePicker::Request &request : picker.requests) {
        QCOMPARE(request.kind, FilePicker::Kind::Images);
        QVERIFY(!request.multiple);
    }
    // The second request names the screen as its context.
    QCOMPARE(picker.contexts.value(1), QPointer<QObject>(_screen.data()));
    // While the editor is still open the holder has the picked file itself; the edited file
    // replaces it only when editing is done.
    QCOMPARE(_f.account()->image(), std::optional<QString>(picture));
    // Leaves the editor without finishing, which must lead back to the profile screen.
    _f.navigator->pop();
    QTRY_COMPARE(_f.navigator->top(), static_cast<QWidget *>(_screen.data()));
}

void TestProfileScreen::deletingTheAccount_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<bool>("signsOut");

    QTest::newRow("accepted") << ScriptedAnswer::jsonText(200, userAnswer) << true;
    QTest::newRow("refused") << ScriptedAnswer::jsonText(422, R"({"message":"no"})") << false;
    // The body is not JSON, so this also covers a failure whose answer has no message to read.
    QTest::newRow("server error") << ScriptedAnswer::text(500, "down") << false;
}

// Deleting takes two steps, and only the second one sends a request. The account is signed out
// only if the server accepts; otherwise the screen and the login stay as they were.
void TestProfileScreen::deletingTheAccount()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(bool, signsOut);

    _f.server->script("POST", QStringLiteral("/api/deleteUser"), answer);
    open();
    _screen->tabs()->setCurrentIndex(1);
    QVERIFY(labelTexts(_screen).contains(QStringLiteral("Delete account")));
    QVERIFY(labelTexts(_screen).contains(
        QStringLiteral("Your account will be permanently removed from the application. All your data will be lost.")));
    auto *remove = button<DefaultButton>(QStringLiteral("deleteAccount"));
    QCOMPARE(remove->text(), QStringLiteral("Delete account"));
    AccountScreenFixture::press(remove);
    QWidget *dialog = _f.navigator->top();
    QCOMPARE(dialog->objectName(), QStringLiteral("deleteConfirmationDialog"));
    QCOMPARE(labelTexts(dialog), (QStringList{QStringLiteral("Confirm Delete"),
                                              QStringLiteral("Are you sure you want to delete your account?")}));
    // Opening the confirmation has sent nothing yet.
    QVERIFY(_f.server->requests().isEmpty());
    AccountScreenFixture::press(dialog->findChild<DefaultButton *>(QStringLiteral("confirmDelete")));
    QTRY_COMPARE(_f.server->requestsTo(QStringLiteral("/api/deleteUser")).size(), 1);
    // The body holds the user's id and nothing else.
    QCOMPARE(_f.server->requestsTo(QStringLiteral("/api/deleteUser"))[0].json(),
             std::optional<Json::Value>(parsed(R"({"id":5})")));
    if (signsOut) {
        QTRY_VERIFY(qobject_cast<LoginScreen *>(_f.navigator->top()));
        // The login screen is the only route left, so there is no way back to the deleted
        // account's pages.
        QCOMPARE(_f.navigator->depth(), 1);
        QVERIFY(CacheHelper::getData(QStringLiteral("token")).is_null());
    } else {
        // Waits for the error state, which shows that the failed answer has been handled, before
        // checking that nothing else has changed.
        QTRY_COMPARE(_f.account()->stateName(), QStringLiteral("AppErrorDeleteUserState"));
        QTest::qWait(50);
        QCOMPARE(_f.navigator->top(), static_cast<QWidget *>(_screen.data()));
        // The stored token is still there, so a failed deletion does not end the session.
        QCOMPARE(CacheHelper::getData(QStringLiteral("token")), Json::Value("tok-1"));
    }
}

QTEST_MAIN(TestProfileScreen)
#include "test_profile_screen.moc"
