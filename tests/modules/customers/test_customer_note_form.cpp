// The customer note form: what it queues, the order of the synchronisation,
// the callback and the closing, an outbox that cannot store the note, the
// employees to notify with their choice dialog, and the voice-note upload.
#include "Api/sync_stream_manager.h"
#include "modules/customers/customer_note_create_screen.h"
#include "shared/local/app_logger.h"
#include "support/outbox_fixture.h"
#include "support/selection_dialog_steps.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <QCoroTimer>

// Drives the note form through simulated typing and clicks, then checks what reached the outbox,
// the scripted server, the snack bars and the page stack. Qt Test calls init before a test
// function, or before a row of its data, and cleanup after it, so a run starts with fresh fixture
// state, scripted answers and a zero callback count. The tests mostly get their form from open,
// which pushes it above a plain base page and waits for the employees. Scripts that differ from
// those of init have to be set before the form opens, because it starts loading then.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

const QString checkPath = QStringLiteral("/api/checkUpdatesSince");
const QString employeesPath = QStringLiteral("/api/getEmployees");
const QString uploadPath = QStringLiteral("/api/uploadVoice");
// Keys are the employee ids as JSON strings, which is why the notify lists hold "12" and not 12.
// The tests rely on exactly these three names: "an" matches two of them, "b" and "bob" match Bob.
const QByteArray employees = R"({"12":"Ann Keller","14":"Bob Tremblay","17":"Dana Whitfield"})";

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Stands in for a callback that takes time. The timer and the by-value record live in the
// coroutine frame, so both survive the suspension even when the caller's lambda is gone. A form
// that closes without awaiting the task would close before record has run.
QCoro::Task<> recordLater(int ms, std::function<void()> record)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
    record();
}

} // namespace

// The private slots are what Qt Test runs; a slot ending in _data fills the rows for the slot of
// the same name. The helpers below sit outside the slots section so that they are not taken for
// tests.
class TestCustomerNoteForm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void noteIsQueuedAsTyped_data();
    void noteIsQueuedAsTyped();
    void syncThenCallbackThenClose();
    void emptyNoteCannotBeSaved();
    void headerNamesTheCustomer_data();
    void headerNamesTheCustomer();
    void createSpinsWhileEmployeesLoad();
    void unwritableOutboxKeepsThePage();
    void saveDuringASaveDoesNothing();
    void closeAndCancelQueueNothing();

    void chipsFollowTheChoice();
    void cancelKeepsTheChoice();
    void searchIgnoresCase_data();
    void searchIgnoresCase();
    void ticksSurviveFiltering();
    void noEmployeesShowTheEmptyState();

    void voiceUpload_data();
    void voiceUpload();
    void voiceSectionFollowsTheRecording();

private:
    CustomerNotesCreateScreen *open(const char *customer);
    QWidget *openDialog(CustomerNotesCreateScreen *form);
    // Looks the pointer up in the page stack without reading through it here, so tests can ask
    // about a form after it has closed.
    bool isOpen(QWidget *page) const { return _fx.navigator->routes().contains(page); }

    OutboxFixture _fx;
    // The page under the form. Finding it on top after a save shows that exactly one page was
    // closed.
    QWidget *_below = nullptr;
    int _callbacks = 0;
};

void TestCustomerNoteForm::init()
{
    // A failure here makes Qt Test skip the test function. It has to come first, since the next
    // line builds the log folder from the fixture's home path.
    QVERIFY(_fx.setUp());
    AppLogger::setInstance(std::make_unique<AppLogger>(_fx.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    // The answer reports no changes and no events, so a synchronisation after a save succeeds with
    // nothing to apply.
    _fx.server->script("POST", checkPath,
                       ScriptedAnswer::jsonText(200, R"({"has_changes":false,"events":[],"last_sync_time":"x"})"));
    _fx.server->script("GET", employeesPath, ScriptedAnswer::jsonText(200, employees.constData()));
    _below = new QWidget;
    _fx.navigator->open(_below);
    _callbacks = 0;
}

void TestCustomerNoteForm::cleanup()
{
    // The fixture goes first, while the stream manager and the logger still exist; then those two
    // are dropped in the reverse order of their creation.
    _fx.tearDown();
    SyncStreamManager::setInstance(nullptr);
    AppLogger::setInstance(nullptr);
}

// Opens a form whose callback raises _callbacks only after 30 ms, so a count of 1 at closing time
// means the form waited for it. A load that exceeds 5 seconds gives just a warning, because
// QVERIFY returns without a value and cannot be used in a function that returns a pointer.
CustomerNotesCreateScreen *TestCustomerNoteForm::open(const char *customer)
{
    auto *form = new CustomerNotesCreateScreen(parsed(customer).as_object(),
                                               [this] { return recordLater(30, [this] { ++_callbacks; }); });
    _fx.navigator->open(form);
    if (!QTest::qWaitFor([form] { return !form->isLoading(); }, 5000))
        qWarning("the employees did not load");
    return form;
}

// Clicks near the top left corner of the field and reads the top page at once. The result is null
// when that page is not the choice dialog, so callers can verify it before they search for
// children.
QWidget *TestCustomerNoteForm::openDialog(CustomerNotesCreateScreen *form)
{
    QTest::mouseClick(form->notifyField(), Qt::LeftButton, {}, QPoint(4, 4));
    QWidget *dialog = _fx.navigator->top();
    return dialog && dialog->objectName() == QLatin1String("multiSelectionDialog") ? dialog : nullptr;
}

void TestCustomerNoteForm::noteIsQueuedAsTyped_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("body");
    // The rows fix the exact JSON text, including the key order. An empty choice is written as []
    // and a missing voice note as null.
    QTest::newRow("hello")
        << R"({"id":42,"name":"Acme"})"
        << "hello"
        << R"({"model":"CustomerNote","customer_id":42,"notes":"hello","voice_note":null,"notify":[]})";
    // A single blank counts as content and is queued untrimmed.
    QTest::newRow("one blank")
        << R"({"id":42,"name":"Acme"})"
        << " "
        << R"({"model":"CustomerNote","customer_id":42,"notes":" ","voice_note":null,"notify":[]})";
    // The id keeps its JSON type: the text "42" stays quoted in the body, while the number 42 in
    // the rows above does not.
    QTest::newRow("text id")
        << R"({"id":"42"})"
        << "x"
        << R"({"model":"CustomerNote","customer_id":"42","notes":"x","voice_note":null,"notify":[]})";
}

void TestCustomerNoteForm::noteIsQueuedAsTyped()
{
    QFETCH(QString, customer);
    QFETCH(QString, typed);
    // The temporary byte array lives until the end of this statement, which is long enough because
    // open parses the text before it returns.
    CustomerNotesCreateScreen *form = open(customer.toUtf8().constData());
    QTest::keyClicks(form->noteField(), typed);
    click(form->saveAction());
    QTRY_VERIFY(!isOpen(form));
    const QList<QueueItem> items = _fx.items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.front().model, QStringLiteral("CustomerNote"));
    QVERIFY(items.front().isCreate);
    QTEST(written(items.front().requestBody), "body");
    // The callback counts 30 ms after it is called, so this also shows that the page stayed open
    // until it had finished.
    QCOMPARE(_callbacks, 1);
    QCOMPARE(_fx.messenger->bars.size(), 1);
    const SnackBar &bar = _fx.messenger->bars.front();
    QCOMPARE(bar.text, QStringLiteral("Note created successfully"));
    QCOMPARE(bar.cornerRadius, 8);
    QCOMPARE(bar.duration, std::chrono::milliseconds(4000));
}

void TestCustomerNoteForm::syncThenCallbackThenClose()
{
    // Closing may delete the form, so a guarded pointer is used that turns null instead of
    // dangling.
    QPointer<CustomerNotesCreateScreen> shown;
    // Starts at -1 to tell a callback that never ran from one that ran before any synchronisation
    // request, which would give 0.
    qsizetype syncs = -1;
    bool openAfterWait = false;
    qsizetype barsBeforeClose = -1;
    shown = new CustomerNotesCreateScreen(parsed(R"({"id":42,"name":"Acme"})").as_object(), [&] {
        // Taken at the moment the callback is called, so a value of 1 proves that the request had
        // already reached the server.
        syncs = _fx.server->requestsTo(checkPath).size();
        return recordLater(80, [&] {
            // Runs 80 ms into the callback. The page must still be there and the success bar must
            // not have appeared yet.
            openAfterWait = shown && isOpen(shown);
            barsBeforeClose = _fx.messenger->bars.size();
        });
    });
    _fx.navigator->open(shown);
    QTest::keyClicks(shown->noteField(), QStringLiteral("hello"));
    // Waits for the whole save, which also keeps the locals captured by reference alive while the
    // callback uses them.
    run(shown->addNote());
    QCOMPARE(syncs, 1);
    QVERIFY(openAfterWait);
    QCOMPARE(barsBeforeClose, 0);
    QVERIFY(!shown || !isOpen(shown));
    QCOMPARE(_fx.navigator->top(), _below);
    QCOMPARE(_fx.messenger->bars.size(), 1);
}

void TestCustomerNoteForm::emptyNoteCannotBeSaved()
{
    CustomerNotesCreateScreen *form = open(R"({"id":42,"name":"Acme"})");
    // isVisible is true only when all parent widgets are shown too, so the checks below need the
    // window on screen.
    QVERIFY(QTest::qWaitForWindowExposed(_fx.window.get()));
    QVERIFY(!form->saveAction()->isVisible());
    QVERIFY(!form->createButton()->isEnabled());
    QTest::keyClicks(form->noteField(), QStringLiteral("x"));
    QVERIFY(form->saveAction()->isVisible());
    QVERIFY(form->createButton()->isEnabled());
    QCOMPARE(form->notes(), QStringLiteral("x"));
    // Removing the only character brings back the empty state, so both actions must follow the
    // text in either direction.
    QTest::keyClick(form->noteField(), Qt::Key_Backspace);
    QVERIFY(!form->saveAction()->isVisible());
    QVERIFY(!form->createButton()->isEnabled());
    // Calls the save directly, past the hidden action and the disabled button: the form itself has
    // to refuse an empty note and mark the field red.
    run(form->addNote());
    QVERIFY(isOpen(form));
    QVERIFY(_fx.items().isEmpty());
    QVERIFY(form->noteField()->styleSheet().contains(QStringLiteral("#f44336")));
}

void TestCustomerNoteForm::headerNamesTheCustomer_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("header");
    QTest::newRow("named") << R"({"id":42,"name":"Acme"})"
                           << "Acme";
    QTest::newRow("no name") << R"({"id":42})"
                             << "Customer";
    // An explicit null falls back to the same text as a missing key.
    QTest::newRow("null name") << R"({"id":42,"name":null})"
                               << "Customer";
}

void TestCustomerNoteForm::headerNamesTheCustomer()
{
    QFETCH(QString, customer);
    CustomerNotesCreateScreen *form = open(customer.toUtf8().constData());
    QTEST(form->header()->text(), "header");
}

void TestCustomerNoteForm::createSpinsWhileEmployeesLoad()
{
    ScriptedAnswer slow = ScriptedAnswer::jsonText(200, employees.constData());
    // The delay leaves time to look at the loading state. It is scripted before the form opens,
    // since the request goes out then.
    slow.delay = std::chrono::milliseconds(300);
    _fx.server->script("GET", employeesPath, slow);
    // Opened by hand, because open would return only after the loading had ended. The callback is
    // left empty, as nothing is saved here.
    auto *form = new CustomerNotesCreateScreen(parsed(R"({"id":42})").as_object(), {});
    _fx.navigator->open(form);
    QVERIFY(QTest::qWaitForWindowExposed(_fx.window.get()));
    QVERIFY(form->isLoading());
    auto *spinner = form->createButton()->findChild<QWidget *>(QStringLiteral("loading"));
    QVERIFY(spinner->isVisible());
    QVERIFY(form->createButton()->text().isEmpty());
    QTest::keyClicks(form->noteField(), QStringLiteral("x"));
    // Loading does not block creating: with text in the field the button is enabled while it still
    // spins.
    QVERIFY(form->createButton()->isEnabled());
    QTRY_VERIFY(!form->isLoading());
    QVERIFY(!spinner->isVisible());
    QCOMPARE(form->createButton()->text(), QStringLiteral("Create"));
    QCOMPARE(form->employees().size(), std::size_t(3));
}

void TestCustomerNoteForm::unwritableOutboxKeepsThePage()
{
    // The outbox's data file is taken by a folder: the box cannot be opened.
    run(QueueSystem::resetForTesting());
    // The reset above has to come first, as a box that is already open would not run into the
    // folder.
    QVERIFY(QDir().mkpath(_fx.boxFolder() + QStringLiteral("/queue_system.hive")));
    CustomerNotesCreateScreen *form = open(R"({"id":42,"name":"Acme"})");
    QTest::keyClicks(form->noteField(), QStringLiteral("Kept"));
    run(form->addNote());

    QVERIFY(isOpen(form));
    QCOMPARE(form->noteField()->toPlainText(), QStringLiteral("Kept"));
    // A failed save must clear the busy state and leave the text and the save action in place, so
    // that the user can try again.
    QVERIFY(!form->isSaving());
    QVERIFY(!form->showsBusyPanel());
    QVERIFY(form->saveAction()->isVisible());
    QCOMPARE(_fx.messenger->bars.size(), 1);
    const SnackBar &bar = _fx.messenger->bars.front();
    // The length check makes sure that a reason follows the prefix; the bare prefix would pass
    // startsWith alone.
    QVERIFY2(bar.text.startsWith(QStringLiteral("Failed to create note: ")) &&
                 bar.text.size() > QStringLiteral("Failed to create note: ").size(),
             qPrintable(bar.text));
    // Full alpha followed by F44336, the same red that marks the empty note field.
    QCOMPARE(bar.background, QColor::fromRgba(0xFFF44336));
    QCOMPARE(bar.cornerRadius, 8);
    // Storing comes before the rest, so when it fails neither the callback nor the synchronisation
    // may run.
    QCOMPARE(_callbacks, 0);
    QVERIFY(_fx.server->requestsTo(checkPath).isEmpty());
}

void TestCustomerNoteForm::saveDuringASaveDoesNothing()
{
    CustomerNotesCreateScreen *form = open(R"({"id":42,"name":"Acme"})");
    QTest::keyClicks(form->noteField(), QStringLiteral("x"));
    // Not waited for, so the test carries on while the save is under way. The saving flag and the
    // busy panel must be set as soon as the call returns.
    form->addNote();
    QVERIFY(form->isSaving());
    QVERIFY(form->showsBusyPanel());
    // Tries both ways into a second save, the action and the direct call, while the first is still
    // running.
    click(form->saveAction());
    form->addNote();
    QTRY_VERIFY(!isOpen(form));
    // Gives a wrongly started second save time to queue its note, run its 30 ms callback and close
    // another page before the counts are checked.
    QTest::qWait(200);
    QCOMPARE(_fx.items().size(), 1);
    QCOMPARE(_callbacks, 1);
    QCOMPARE(_fx.navigator->top(), _below);
}

void TestCustomerNoteForm::closeAndCancelQueueNothing()
{
    // The first pass uses the close button, the second the cancel button. The cast gives both
    // branches of the conditional a common pointer type.
    for (const bool cancel : {false, true}) {
        CustomerNotesCreateScreen *form = open(R"({"id":42})");
        QTest::keyClicks(form->noteField(), QStringLiteral("typed"));
        click(cancel ? static_cast<QWidget *>(form->cancelButton()) : form->closeButton());
        QVERIFY(!isOpen(form));
    }
    // Longer than the 30 ms of the callback, so a late one would still be counted.
    QTest::qWait(100);
    QVERIFY(_fx.items().isEmpty());
    QCOMPARE(_callbacks, 0);
}

void TestCustomerNoteForm::chipsFollowTheChoice()
{
    CustomerNotesCreateScreen *form = open(R"({"id":42,"name":"Acme"})");
    QWidget *dialog = openDialog(form);
    QVERIFY(dialog);
    tick(dialog, QStringLiteral("Ann Keller"));
    tick(dialog, QStringLiteral("Bob Tremblay"));
    click(dialog->findChild<QPushButton *>(QStringLiteral("confirm")));
    // The ids come in the order of ticking, which here is also the order of the rows;
    // ticksSurviveFiltering tells the two apart.
    QTRY_COMPARE(form->notifyIds(), (QStringList{"12", "14"}));
    QCOMPARE(form->notifyField()->chipNames(), (QStringList{"Ann Keller", "Bob Tremblay"}));
    // Closing chip 0 removes Ann, id "12", and leaves "14". The ids must change at once, while the
    // chips are given time to catch up.
    click(form->notifyField()->chipClose(0));
    QCOMPARE(form->notifyIds(), QStringList{"14"});
    QTRY_COMPARE(form->notifyField()->chipNames(), QStringList{"Bob Tremblay"});

    QTest::keyClicks(form->noteField(), QStringLiteral("hello"));
    run(form->addNote());
    const QList<QueueItem> items = _fx.items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(written(items.front().requestBody),
             QStringLiteral(
                 R"({"model":"CustomerNote","customer_id":42,"notes":"hello","voice_note":null,"notify":["14"]})"));
}

void TestCustomerNoteForm::cancelKeepsTheChoice()
{
    CustomerNotesCreateScreen *form = open(R"({"id":42})");
    QWidget *dialog = openDialog(form);
    tick(dialog, QStringLiteral("Dana Whitfield"));
    click(dialog->findChild<QPushButton *>(QStringLiteral("confirm")));
    QTRY_COMPARE(form->notifyIds(), QStringList{"17"});

    dialog = openDialog(form);
    QVERIFY(dialog);
    auto *search = dialog->findChild<QLineEdit *>(QStringLiteral("search"));
    // Leaves both a search text and a new tick behind before cancelling, so the next opening can
    // show that neither was kept.
    QTest::keyClicks(search, QStringLiteral("b"));
    tick(dialog, QStringLiteral("Bob Tremblay"));
    click(dialog->findChild<QPushButton *>(QStringLiteral("cancel")));
    QTRY_VERIFY(_fx.navigator->top() == form);
    QCOMPARE(form->notifyIds(), QStringList{"17"});

    dialog = openDialog(form);
    QVERIFY(dialog);
    // A reopened dialog starts with an empty search and all rows, and its ticks come from the
    // confirmed choice: Dana only, without Bob.
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("search"))->text(), QString());
    QCOMPARE(rowNames(dialog), (QStringList{"Ann Keller", "Bob Tremblay", "Dana Whitfield"}));
    QCOMPARE(ticked(dialog), QStringList{"Dana Whitfield"});
    // Closing by the barrier changes nothing either.
    QTest::keyClick(dialog, Qt::Key_Escape);
    // Waits until the dialog has left the stack, so that the ids are read after the closing is
    // complete.
    QTRY_VERIFY(_fx.navigator->top() == form);
    QCOMPARE(form->notifyIds(), QStringList{"17"});
}

void TestCustomerNoteForm::searchIgnoresCase_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("shown");
    // The match may lie anywhere in the name: "an" is found at the start of Ann and inside Dana,
    // but not in Bob Tremblay.
    QTest::newRow("an") << "an" << QStringList{"Ann Keller", "Dana Whitfield"};
    QTest::newRow("AN") << "AN" << QStringList{"Ann Keller", "Dana Whitfield"};
    QTest::newRow("none") << "zz" << QStringList{};
}

void TestCustomerNoteForm::searchIgnoresCase()
{
    QFETCH(QString, search);
    CustomerNotesCreateScreen *form = open(R"({"id":42})");
    QWidget *dialog = openDialog(form);
    QVERIFY(dialog);
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("search"));
    QCOMPARE(field->placeholderText(), QStringLiteral("Text Search"));
    QTest::keyClicks(field, search);
    QTEST(rowNames(dialog), "shown");
    // Clearing the text must bring back the rows that the filter had hidden.
    field->clear();
    QCOMPARE(rowNames(dialog).size(), 3);
}

void TestCustomerNoteForm::ticksSurviveFiltering()
{
    CustomerNotesCreateScreen *form = open(R"({"id":42})");
    QWidget *dialog = openDialog(form);
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("search"));
    QTest::keyClicks(field, QStringLiteral("bob"));
    tick(dialog, QStringLiteral("Bob Tremblay"));
    field->clear();
    // This filter hides Bob's row while it is ticked, so his tick has to be kept apart from the
    // visible rows.
    QTest::keyClicks(field, QStringLiteral("an"));
    tick(dialog, QStringLiteral("Ann Keller"));
    field->clear();
    QCOMPARE(ticked(dialog), (QStringList{"Ann Keller", "Bob Tremblay"}));
    click(dialog->findChild<QPushButton *>(QStringLiteral("confirm")));
    // The dialog lists ticks in row order, Ann before Bob, but the form receives them in the order
    // of ticking: Bob's "14" first, then Ann's "12".
    QTRY_COMPARE(form->notifyIds(), (QStringList{"14", "12"}));
}

void TestCustomerNoteForm::noEmployeesShowTheEmptyState()
{
    // A server error must still end the loading and let the dialog open, with the empty state in
    // place of rows.
    _fx.server->script("GET", employeesPath, ScriptedAnswer::jsonText(500, "{}"));
    CustomerNotesCreateScreen *form = open(R"({"id":42})");
    QWidget *dialog = openDialog(form);
    QVERIFY(dialog);
    QWidget *empty = dialog->findChild<QWidget *>(QStringLiteral("empty"));
    QVERIFY(empty && empty->isVisible());
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("emptyText"))->text(), QStringLiteral("Empty"));
}

void TestCustomerNoteForm::voiceUpload_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<bool>("sent");
    // Holds JSON text rather than a plain value, so a string carries its own quotes and null has
    // none.
    QTest::addColumn<QString>("voice"); // as the queued body holds it
    QTest::addColumn<QString>("console");
    const ScriptedAnswer fileUrl = ScriptedAnswer::jsonText(200, R"({"fileUrl":"u"})");
    // 3 * 1024 * 1024 is 3145728, and the limit includes it.
    QTest::newRow("exactly 3 MB") << qint64(3145728) << fileUrl << true << R"("u")"
                                  << "✅ Voice uploaded successfully";
    // One byte over the limit is refused, though the message still says 3.00 MB because the size
    // is rounded to two decimals.
    QTest::newRow("one byte more") << qint64(3145729) << fileUrl << false << "null"
                                   << "⚠️ Voice file exceeds 3 MB (3.00 MB)";
    // A size of -1 means that no file is created. The note is then queued without a voice note,
    // with no upload and no expected message.
    QTest::newRow("no file") << qint64(-1) << fileUrl << false << "null"
                             << "";
    QTest::newRow("text") << qint64(10) << ScriptedAnswer::jsonText(200, R"("p")") << true << R"("p")"
                          << "✅ Voice uploaded successfully";
    // An object without fileUrl is queued whole.
    QTest::newRow("other object") << qint64(10) << ScriptedAnswer::jsonText(200, R"({"x":1})") << true << R"({"x":1})"
                                  << "✅ Voice uploaded successfully";
    // A null fileUrl counts like a missing one for the body, so the whole object is queued, but
    // the success message is not expected.
    QTest::newRow("null fileUrl") << qint64(10) << ScriptedAnswer::jsonText(200, R"({"fileUrl":null})") << true
                                  << R"({"fileUrl":null})"
                                  << "";
    // 3670016 / 1048576 is 3.5, which gives the 3.50 in the message.
    QTest::newRow("3.5 MB") << qint64(3670016) << fileUrl << false << "null"
                            << "⚠️ Voice file exceeds 3 MB (3.50 MB)";
    // The status decides before the body does: the fileUrl in a 500 answer is ignored.
    QTest::newRow("500") << qint64(10) << ScriptedAnswer::jsonText(500, R"({"fileUrl":"u"})") << true << "null"
                         << "❌ Failed to upload voice: 500";
    QTest::newRow("not JSON") << qint64(10) << ScriptedAnswer::text(200, "<html>") << true << "null"
                              << "❌ Error uploading voice: the answer is not JSON";
}

void TestCustomerNoteForm::voiceUpload()
{
    QFETCH(qint64, size);
    QFETCH(ScriptedAnswer, answer);
    QFETCH(bool, sent);
    QFETCH(QString, voice);
    QFETCH(QString, console);
    _fx.server->script("POST", uploadPath, answer);
    // Has to be set before the message is printed. Qt Test fails the test when an announced
    // message never comes, so rows without one skip this.
    if (!console.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, console.toUtf8().constData());
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/memo.m4a");
    // The block closes the file before the form reads it. resize sets the exact length without any
    // content having to be written.
    if (size >= 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
    }
    CustomerNotesCreateScreen *form = open(R"({"id":42})");
    form->setVoiceNote(path);
    QTest::keyClicks(form->noteField(), QStringLiteral("n"));
    run(form->addNote());

    const QList<RecordedRequest> uploads = _fx.server->requestsTo(uploadPath);
    // Files that are missing or too large must not reach the server at all.
    QCOMPARE(uploads.size(), sent ? 1 : 0);
    if (sent) {
        const RecordedRequest &upload = uploads.front();
        QCOMPARE(upload.header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(upload.header("Accept"), QByteArray("application/json"));
        QCOMPARE(upload.parts.size(), 1);
        QCOMPARE(upload.parts.front().name, QByteArray("file"));
        QCOMPARE(upload.parts.front().fileName, QByteArray("memo.m4a"));
        QCOMPARE(upload.parts.front().contentType, QByteArray("audio/x-m4a"));
        QCOMPARE(qint64(upload.parts.front().data.size()), size);
    }
    const QList<QueueItem> items = _fx.items();
    // Whatever became of the upload, exactly one note is queued; a failed or skipped upload only
    // turns voice_note into null.
    QCOMPARE(items.size(), 1);
    QCOMPARE(written(items.front().requestBody),
             QStringLiteral(R"({"model":"CustomerNote","customer_id":42,"notes":"n","voice_note":%1,"notify":[]})")
                 .arg(voice));
}

void TestCustomerNoteForm::voiceSectionFollowsTheRecording()
{
    CustomerNotesCreateScreen *form = open(R"({"id":42})");
    QVERIFY(QTest::qWaitForWindowExposed(_fx.window.get()));
    QVERIFY(!form->voiceSection()->isVisible());
    // The path does not exist, which shows that the section depends on a path being set and not on
    // the file.
    form->setVoiceNote(QStringLiteral("/nowhere/memo.m4a"));
    QVERIFY(form->voiceSection()->isVisible());
    click(form->voiceSection()->findChild<QToolButton *>(QStringLiteral("deleteVoice")));
    QVERIFY(!form->voiceSection()->isVisible());
    // Deleting must clear the stored path as well as hide the section; otherwise a later save
    // could still pick it up.
    QVERIFY(!form->voiceFilePath());
}

// Supplies main with the application object that the widgets need. The moc output is included
// below because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestCustomerNoteForm)
#include "test_customer_note_form.moc"
