// The lead note form: the queued body, the order of the employees to notify
// through their dialog, the voice upload, the synchronisation spacing, an
// outbox that cannot store the note and a second save.
#include "Api/sync_stream_manager.h"
#include "modules/leads/leads_notes_create_screen.h"
#include "shared/local/app_logger.h"
#include "support/outbox_fixture.h"
#include "support/selection_dialog_steps.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace std::chrono_literals;

// The voice upload table holds whole answers in a column, and QTest carries column values as
// metatypes. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

const QString checkPath = QStringLiteral("/api/checkUpdatesSince");
const QString uploadPath = QStringLiteral("/api/uploadVoice");
const char *lead = R"({"id":57,"name":"Harbour Dental"})";

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

// Each test opens the form over a blank page, drives it through its widgets or by calling
// addNote(), and then reads the results from outside: the outbox items, the requests the server
// recorded, the snack bars and the navigator's routes. The sync manager runs on the clock kept in
// _now, so the spacing between sync runs is set by the test and not by real time.
class TestLeadNoteForm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void queuedBody();
    void notifyOrder();
    void voiceUpload_data();
    void voiceUpload();
    void closesAfterTheRunWhenOneStarts_data();
    void closesAfterTheRunWhenOneStarts();
    void refusedOutboxKeepsTheForm();
    void secondSaveDuringAnUpload();

private:
    LeadsNotesCreateScreen *open();
    QWidget *openDialog(LeadsNotesCreateScreen *form);
    // Tests ask this after the form may have been closed, so the page is only looked up by its
    // pointer and nothing is read from it.
    bool isOpen(QWidget *page) const { return _fx.navigator->routes().contains(page); }

    OutboxFixture _fx;
    // Stands still unless a test adds to it. It is not put back between tests, but init() builds a
    // new sync manager each time, so no earlier run is remembered.
    std::chrono::steady_clock::time_point _now{std::chrono::hours(1)};
};

void TestLeadNoteForm::init()
{
    // Must come first: the logger below writes under the home folder that the fixture provides.
    QVERIFY(_fx.setUp());
    AppLogger::setInstance(std::make_unique<AppLogger>(_fx.home->path() + QStringLiteral("/logs")));
    // The lambda captures the test object and not a copy of the time, so a later change of _now is
    // seen by the manager that already exists.
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>([this] { return _now; }));
    // With no changes to fetch, a sync run shows up as a single request to this path, which lets
    // the tests count runs by counting requests.
    _fx.server->script("POST", checkPath,
                       ScriptedAnswer::jsonText(200, R"({"has_changes":false,"events":[],"last_sync_time":"x"})"));
    // Keys are the ids and values the names: the tests tick names and expect ids, for example
    // "Cal" gives "17".
    _fx.server->script("GET", QStringLiteral("/api/getEmployees"),
                       ScriptedAnswer::jsonText(200, R"({"12":"Ann","14":"Bea","17":"Cal"})"));
    _fx.navigator->open(new QWidget);
}

// The logger goes last, so it still exists while the fixture and the sync manager are taken down.
void TestLeadNoteForm::cleanup()
{
    _fx.tearDown();
    SyncStreamManager::setInstance(nullptr);
    AppLogger::setInstance(nullptr);
}

// Returns the form even when the employees are not there after five seconds; the warning then
// explains the checks that fail later. QVERIFY cannot be used here, because it returns without a
// value.
LeadsNotesCreateScreen *TestLeadNoteForm::open()
{
    auto *form = new LeadsNotesCreateScreen(parsed(lead).as_object());
    _fx.navigator->open(form);
    if (!QTest::qWaitFor([form] { return !form->isLoading(); }, 5000))
        qWarning("the employees did not load");
    return form;
}

// The dialog has to be on top as soon as the click returns, since nothing is waited for. Any other
// page on top gives nullptr, which the caller must check before using it.
QWidget *TestLeadNoteForm::openDialog(LeadsNotesCreateScreen *form)
{
    QTest::mouseClick(form->notifyField(), Qt::LeftButton, {}, QPoint(4, 4));
    QWidget *dialog = _fx.navigator->top();
    return dialog && dialog->objectName() == QLatin1String("multiSelectionDialog") ? dialog : nullptr;
}

void TestLeadNoteForm::queuedBody()
{
    LeadsNotesCreateScreen *form = open();
    QCOMPARE(form->header()->text(), QStringLiteral("Harbour Dental"));
    QWidget *dialog = openDialog(form);
    QVERIFY(dialog);
    // Ticked out of list order on purpose: the ids come out as 12, 17, 14, while the employee list
    // would give 12, 14, 17.
    for (const char *name : {"Ann", "Cal", "Bea"})
        tick(dialog, QLatin1String(name));
    click(dialog->findChild<QPushButton *>(QStringLiteral("confirm")));
    QTRY_COMPARE(form->notifyIds(), (QStringList{"12", "17", "14"}));
    // A note of two blanks is accepted and reaches the outbox untrimmed.
    QTest::keyClicks(form->noteField(), QStringLiteral("  "));
    click(form->saveAction());
    QTRY_VERIFY(!isOpen(form));

    const QList<QueueItem> items = _fx.items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.front().model, QStringLiteral("LeadsNote"));
    QVERIFY(items.front().isCreate);
    // The body is compared as text, so the order of the keys counts too. The lead's id stays a
    // number, the ids to notify are strings, and a note without a recording carries null.
    QCOMPARE(written(items.front().requestBody),
             QStringLiteral(
                 R"({"model":"LeadsNote","leads_id":57,"notes":"  ","voice_note":null,"notify":["12","17","14"]})"));
    QCOMPARE(_fx.messenger->bars.size(), 1);
    const SnackBar &bar = _fx.messenger->bars.front();
    QCOMPARE(bar.text, QStringLiteral("Note created successfully"));
    QCOMPARE(bar.background, QColor::fromRgba(0xFF4CAF50));
    QCOMPARE(bar.cornerRadius, 8);
    QCOMPARE(bar.duration, 4000ms);
}

void TestLeadNoteForm::notifyOrder()
{
    LeadsNotesCreateScreen *form = open();
    QWidget *dialog = openDialog(form);
    for (const char *name : {"Ann", "Cal", "Bea"})
        tick(dialog, QLatin1String(name));
    click(dialog->findChild<QPushButton *>(QStringLiteral("confirm")));
    QTRY_COMPARE(form->notifyField()->chipNames(), (QStringList{"Ann", "Cal", "Bea"}));

    // Cancelled: the choice stays.
    dialog = openDialog(form);
    // The dialog reopens with the earlier choice ticked, so this click takes Cal out; cancelling
    // has to throw that away.
    tick(dialog, QStringLiteral("Cal"));
    click(dialog->findChild<QPushButton *>(QStringLiteral("cancel")));
    QTRY_VERIFY(_fx.navigator->top() == form);
    QCOMPARE(form->notifyIds(), (QStringList{"12", "17", "14"}));

    // Unticked and confirmed; a tick hidden by the search stays.
    dialog = openDialog(form);
    tick(dialog, QStringLiteral("Cal"));
    // The search ignores case and leaves only Bea in view. Ann is hidden but still ticked, so
    // confirming must give 12 and 14, not 14 alone.
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("search")), QStringLiteral("bea"));
    QCOMPARE(rowNames(dialog), QStringList{"Bea"});
    click(dialog->findChild<QPushButton *>(QStringLiteral("confirm")));
    QTRY_COMPARE(form->notifyIds(), (QStringList{"12", "14"}));
    QCOMPARE(form->notifyField()->chipNames(), (QStringList{"Ann", "Bea"}));
}

void TestLeadNoteForm::voiceUpload_data()
{
    QTest::addColumn<qint64>("size"); // -1: no file
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<bool>("sent");
    // JSON text that goes into the expected body as it stands, so a string value keeps its quotes
    // and a failed or skipped upload is the word null.
    QTest::addColumn<QString>("voice");
    QTest::addColumn<QString>("console");
    const ScriptedAnswer fileUrl = ScriptedAnswer::jsonText(200, R"({"fileUrl":"v.m4a"})");
    // 3 * 1024 * 1024 = 3145728 bytes: a file of exactly the limit is still sent.
    QTest::newRow("3 MiB") << qint64(3145728) << fileUrl << true << R"("v.m4a")"
                           << "✅ Voice uploaded successfully";
    // 3670016 / 1048576 = 3.50, the figure in the message. The note is queued without the
    // recording.
    QTest::newRow("3.5 MiB") << qint64(3670016) << fileUrl << false << "null"
                             << "⚠️ Voice file exceeds 3 MB (3.50 MB)";
    QTest::newRow("missing") << qint64(-1) << fileUrl << false << "null"
                             << "";
    // The answer may be a bare JSON string, which is then the value itself. The next row has an
    // object without "fileUrl", which is stored whole.
    QTest::newRow("text") << qint64(10) << ScriptedAnswer::jsonText(200, R"("v.m4a")") << true << R"("v.m4a")"
                          << "✅ Voice uploaded successfully";
    QTest::newRow("object") << qint64(10) << ScriptedAnswer::jsonText(200, R"({"id":3})") << true << R"({"id":3})"
                            << "✅ Voice uploaded successfully";
    // A failed upload does not hold the note back: it is queued with null.
    QTest::newRow("500") << qint64(10) << ScriptedAnswer::jsonText(500, "{}") << true << "null"
                         << "❌ Failed to upload voice: 500";
}

void TestLeadNoteForm::voiceUpload()
{
    QFETCH(qint64, size);
    QFETCH(ScriptedAnswer, answer);
    QFETCH(bool, sent);
    QFETCH(QString, voice);
    QFETCH(QString, console);
    _fx.server->script("POST", uploadPath, answer);
    // Also a check: QTest fails the test if an announced message does not arrive. Rows with an
    // empty text announce nothing.
    if (!console.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, console.toUtf8().constData());
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/walk.m4a");
    // For -1 the path is still handed to the form but no file exists there. Otherwise the file is
    // closed at the end of this block, before the form reads it.
    if (size >= 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
    }
    LeadsNotesCreateScreen *form = open();
    form->setVoiceNote(path);
    QTest::keyClicks(form->noteField(), QStringLiteral("n"));
    run(form->addNote());

    const QList<RecordedRequest> uploads = _fx.server->requestsTo(uploadPath);
    QCOMPARE(uploads.size(), sent ? 1 : 0);
    if (sent) {
        QCOMPARE(uploads.front().header("Accept"), QByteArray("application/json"));
        QCOMPARE(uploads.front().parts.size(), 1);
        QCOMPARE(uploads.front().parts.front().name, QByteArray("file"));
        QCOMPARE(uploads.front().parts.front().fileName, QByteArray("walk.m4a"));
        QCOMPARE(uploads.front().parts.front().contentType, QByteArray("audio/x-m4a"));
        QCOMPARE(qint64(uploads.front().parts.front().data.size()), size);
    }
    const QList<QueueItem> items = _fx.items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(
        written(items.front().requestBody),
        QStringLiteral(R"({"model":"LeadsNote","leads_id":57,"notes":"n","voice_note":%1,"notify":[]})").arg(voice));
}

void TestLeadNoteForm::closesAfterTheRunWhenOneStarts_data()
{
    QTest::addColumn<int>("secondsSinceRun");
    QTest::addColumn<bool>("runs");
    // The two rows lie on either side of the spacing between runs; the exact limit is not tested.
    QTest::newRow("30 s: no run") << 30 << false;
    QTest::newRow("120 s: a whole run") << 120 << true;
}

void TestLeadNoteForm::closesAfterTheRunWhenOneStarts()
{
    QFETCH(int, secondsSinceRun);
    QFETCH(bool, runs);
    // Sets the time of the last run to the present _now, from which the seconds of the row are
    // counted.
    run(SyncStreamManager::instance().triggerManualSync());
    QCOMPARE(_fx.server->requestsTo(checkPath).size(), 1);
    _now += std::chrono::seconds(secondsSinceRun);
    // The delay keeps a second run in progress long enough to look at the form while it waits.
    _fx.server->script(
        "POST", checkPath,
        ScriptedAnswer::jsonText(200, R"({"has_changes":false,"events":[],"last_sync_time":"y"})").after(300ms));
    LeadsNotesCreateScreen *form = open();
    QTest::keyClicks(form->noteField(), QStringLiteral("x"));
    // Not run to its end here, because the checks below look at the form halfway through the save.
    form->addNote();
    QTRY_COMPARE(_fx.items().size(), 1);
    if (runs) {
        QTRY_COMPARE(_fx.server->requestsTo(checkPath).size(), 2);
        // The request has arrived but its answer is held for 300 ms, so the form must still be
        // waiting for the run.
        QVERIFY(isOpen(form));
        QTRY_VERIFY(!isOpen(form));
    } else {
        // The limit is shorter than the 300 ms delay of the answer: closing within it shows that
        // the form did not wait for a run.
        QTRY_VERIFY_WITH_TIMEOUT(!isOpen(form), 250);
        QCOMPARE(_fx.server->requestsTo(checkPath).size(), 1);
    }
    QCOMPARE(_fx.messenger->bars.size(), 1);
}

void TestLeadNoteForm::refusedOutboxKeepsTheForm()
{
    // The outbox's data file is taken by a folder: the box cannot be opened.
    run(QueueSystem::resetForTesting());
    // The reset comes before this, so that the queue has to open its box again and meets the
    // folder.
    QVERIFY(QDir().mkpath(_fx.boxFolder() + QStringLiteral("/queue_system.hive")));
    LeadsNotesCreateScreen *form = open();
    QTest::keyClicks(form->noteField(), QStringLiteral("Kept"));
    run(form->addNote());
    // After a failure the form stays open with its text and is no longer saving, so the user can
    // try again.
    QVERIFY(isOpen(form));
    QCOMPARE(form->noteField()->toPlainText(), QStringLiteral("Kept"));
    QVERIFY(!form->isSaving());
    QCOMPARE(_fx.messenger->bars.size(), 1);
    const SnackBar &bar = _fx.messenger->bars.front();
    QVERIFY2(bar.text.startsWith(QStringLiteral("Failed to create note: ")), qPrintable(bar.text));
    QCOMPARE(bar.background, QColor::fromRgba(0xFFF44336));
}

void TestLeadNoteForm::secondSaveDuringAnUpload()
{
    _fx.server->script("POST", uploadPath, ScriptedAnswer::jsonText(200, R"({"fileUrl":"v.m4a"})").after(300ms));
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/walk.m4a");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("m4a") == 3);
    // Closing writes the buffered bytes out; the upload could otherwise find an empty file.
    file.close();
    LeadsNotesCreateScreen *form = open();
    form->setVoiceNote(path);
    QTest::keyClicks(form->noteField(), QStringLiteral("x"));
    click(form->saveAction());
    // The second save must fall within the 300 ms the answer is held, so the test goes on only
    // once the upload has reached the server.
    QTRY_COMPARE(_fx.server->requestsTo(uploadPath).size(), 1);
    click(form->saveAction());
    // Calling addNote() directly goes past the button, so the form has to refuse the second save
    // itself and not merely through a disabled button.
    form->addNote();
    QTRY_VERIFY(!isOpen(form));
    // Leaves time for a late duplicate to show up before the counts are compared.
    QTest::qWait(100);
    QCOMPARE(_fx.server->requestsTo(uploadPath).size(), 1);
    QCOMPARE(_fx.items().size(), 1);
}

QTEST_MAIN(TestLeadNoteForm)
#include "test_lead_note_form.moc"
