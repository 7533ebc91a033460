// The ticket note form: its Save button, what it hands to the outbox, the
// order of the synchronisation, the callback and the closing, and an outbox
// that cannot store the note.
#include "Api/sync_stream_manager.h"
#include "modules/tickets/ticket_note_create_screen.h"
#include "shared/local/app_logger.h"
#include "support/outbox_fixture.h"

#include <QAbstractButton>
#include <QCoroTimer>
#include <QDir>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// A synchronisation is recognised by its request to this path: init() scripts the answer, and the
// tests count what arrived.
const QString checkPath = QStringLiteral("/api/checkUpdatesSince");

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Waits, then records: a callback whose result the form must await.
QCoro::Task<> recordLater(int ms, std::function<void()> record)
{
    // The timer and the record live in the coroutine's frame until the wait ends. A form that
    // dropped the returned task instead of awaiting it would go on before record() has run.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
    record();
}

} // namespace

class TestTicketNoteForm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void saveComesAndGoesWithTheText();
    void noteIsQueuedAsTyped_data();
    void noteIsQueuedAsTyped();
    void closesAfterTheSyncAndTheAwaitedCallback();
    void secondPressClosesNothingElse();
    void closeIconQueuesNothing();
    void unwritableOutboxKeepsThePage();

private:
    TicketNotesCreateScreen *open(const char *ticket);
    // The pointer is only looked up among the routes, not followed here, so a test can go on
    // asking after the form has closed.
    bool isOpen(QWidget *page) const { return _fx.navigator->routes().contains(page); }

    OutboxFixture _fx;
    QWidget *_below = nullptr;
    // Goes up when the wait in recordLater() ends, not when the form calls back. init() sets it to
    // zero for each test and each data row.
    int _callbacks = 0;
};

void TestTicketNoteForm::init()
{
    // The fixture comes first: the log folder, the server and the navigator used below are all
    // taken from it.
    QVERIFY(_fx.setUp());
    AppLogger::setInstance(std::make_unique<AppLogger>(_fx.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    _fx.server->script("POST", checkPath,
                       ScriptedAnswer::jsonText(200, R"({"has_changes":false,"events":[],"last_sync_time":"x"})"));
    // The details the form was opened from.
    _below = new QWidget;
    _fx.navigator->open(_below);
    _callbacks = 0;
}

// Runs after failed tests too. The logger is dropped last, so it is still set while the fixture
// and the sync manager go.
void TestTicketNoteForm::cleanup()
{
    _fx.tearDown();
    SyncStreamManager::setInstance(nullptr);
    AppLogger::setInstance(nullptr);
}

TicketNotesCreateScreen *TestTicketNoteForm::open(const char *ticket)
{
    // The callback needs 50 ms to count, so a count of 1 right after the form has closed shows
    // that the form waited for it.
    auto *form = new TicketNotesCreateScreen(parsed(ticket).as_object(),
                                             [this] { return recordLater(50, [this] { ++_callbacks; }); });
    _fx.navigator->open(form);
    return form;
}

void TestTicketNoteForm::saveComesAndGoesWithTheText()
{
    TicketNotesCreateScreen *form = open(R"({"id":42})");
    // A widget is visible only when its parents are shown, so the window must be up before a
    // hidden button says anything about the text.
    QVERIFY(QTest::qWaitForWindowExposed(_fx.window.get()));
    QVERIFY(!form->saveButton()->isVisible());
    QTest::keyClicks(form->noteField(), QStringLiteral("x"));
    QVERIFY(form->saveButton()->isVisible());
    QCOMPARE(form->noteText(), QStringLiteral("x"));
    QTest::keyClick(form->noteField(), Qt::Key_Backspace);
    QVERIFY(!form->saveButton()->isVisible());
    QCOMPARE(form->noteText(), QString());
    QVERIFY(_fx.items().isEmpty());
}

void TestTicketNoteForm::noteIsQueuedAsTyped_data()
{
    QTest::addColumn<QString>("ticket");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("body");
    // The ticket's id keeps its JSON type in the queued body: 42 stays a number here, and "42"
    // stays a text in the next row.
    QTest::newRow("number id") << R"({"id":42,"subject":"s"})"
                               << "x"
                               << R"({"model":"TicketNote","ticket_id":42,"notes":"x"})";
    QTest::newRow("text id") << R"({"id":"42"})"
                             << "x"
                             << R"({"model":"TicketNote","ticket_id":"42","notes":"x"})";
    // Blanks count as text: they bring up the Save button and are queued untrimmed.
    QTest::newRow("blanks") << R"({"id":42})"
                            << "   "
                            << R"({"model":"TicketNote","ticket_id":42,"notes":"   "})";
    QTest::newRow("long")
        << R"({"id":7})" << QString(300, u'n')
        << QStringLiteral(R"({"model":"TicketNote","ticket_id":7,"notes":"%1"})").arg(QString(300, u'n'));
}

void TestTicketNoteForm::noteIsQueuedAsTyped()
{
    QFETCH(QString, ticket);
    QFETCH(QString, typed);
    // The bytes of the temporary last until the end of this statement, which is enough because
    // open() parses them before it returns.
    TicketNotesCreateScreen *form = open(ticket.toUtf8().constData());
    QTest::keyClicks(form->noteField(), typed);
    QVERIFY(form->saveButton()->isVisible());
    click(form->saveButton());
    // The click only starts the save. The form closes later, after the callback's wait, so the
    // test polls here, and the count checked at the end needs no wait of its own.
    QTRY_VERIFY(!isOpen(form));
    const QList<QueueItem> items = _fx.items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.front().model, QStringLiteral("TicketNote"));
    QVERIFY(items.front().isCreate);
    QTEST(written(items.front().requestBody), "body");
    QCOMPARE(_callbacks, 1);
}

void TestTicketNoteForm::closesAfterTheSyncAndTheAwaitedCallback()
{
    QPointer<TicketNotesCreateScreen> shown;
    // Starts at -1 so that a callback that never ran is told apart from one that ran before any
    // request, which would give 0.
    qsizetype syncs = -1;
    bool openAfterWait = false;
    // The number of requests is read when the form calls back, and whether the page is open 100 ms
    // later. Closing without awaiting would leave openAfterWait false. The locals are captured by
    // reference, and run() below keeps them alive until the save is done.
    shown = new TicketNotesCreateScreen(parsed(R"({"id":42})").as_object(), [&] {
        syncs = _fx.server->requestsTo(checkPath).size();
        return recordLater(100, [&] { openAfterWait = shown && isOpen(shown); });
    });
    _fx.navigator->open(shown);
    QTest::keyClicks(shown->noteField(), QStringLiteral("x"));
    run(shown->save());
    QCOMPARE(syncs, 1);
    QVERIFY(openAfterWait);
    // The form may already be deleted, which empties the guarded pointer, or may just have left
    // the routes.
    QVERIFY(!shown || !isOpen(shown));
    QCOMPARE(_fx.navigator->top(), _below);
}

void TestTicketNoteForm::secondPressClosesNothingElse()
{
    TicketNotesCreateScreen *form = open(R"({"id":42})");
    QTest::keyClicks(form->noteField(), QStringLiteral("x"));
    const int depth = _fx.navigator->depth();
    click(form->saveButton());
    click(form->saveButton());
    // Calls save() past the button as well, so the form itself must ignore a repeat, not just its
    // button. Dropping the returned task does not stop the coroutine.
    form->save();
    QTRY_COMPARE(_fx.navigator->depth(), depth - 1);
    // Well beyond the callback's 50 ms, so a second closing, note or callback would have shown by
    // now.
    QTest::qWait(300);
    QCOMPARE(_fx.navigator->top(), _below);
    QCOMPARE(_fx.items().size(), 1);
    QCOMPARE(_callbacks, 1);
}

void TestTicketNoteForm::closeIconQueuesNothing()
{
    TicketNotesCreateScreen *form = open(R"({"id":42})");
    QTest::keyClicks(form->noteField(), QStringLiteral("typed"));
    click(form->closeButton());
    QVERIFY(!isOpen(form));
    // Leaves time for a save or synchronisation started by mistake to reach the outbox or the
    // server before their absence is checked.
    QTest::qWait(200);
    QVERIFY(_fx.items().isEmpty());
    QCOMPARE(_callbacks, 0);
    QVERIFY(_fx.server->requestsTo(checkPath).isEmpty());
}

void TestTicketNoteForm::unwritableOutboxKeepsThePage()
{
    // The outbox's data file is taken by a folder: the box cannot be opened.
    run(QueueSystem::resetForTesting());
    QVERIFY(QDir().mkpath(_fx.boxFolder() + QStringLiteral("/queue_system.hive")));
    TicketNotesCreateScreen *form = open(R"({"id":42})");
    QTest::keyClicks(form->noteField(), QStringLiteral("Kept"));
    run(form->save());

    // A failed save must leave the form ready for another try: the page and its text stay, the
    // busy panel is gone and Save can be pressed again.
    QVERIFY(isOpen(form));
    QCOMPARE(form->noteField()->toPlainText(), QStringLiteral("Kept"));
    QVERIFY(!form->showsBusyPanel());
    QVERIFY(form->saveButton()->isVisible());
    QVERIFY(form->saveButton()->isEnabled());
    QCOMPARE(_fx.messenger->bars.size(), 1);
    QVERIFY(!_fx.messenger->bars.front().text.isEmpty());
    // The colour is written as alpha, red, green, blue, so the leading FF means opaque.
    QCOMPARE(_fx.messenger->bars.front().background, QColor::fromRgba(0xFFF44336));
    QTest::qWait(200);
    QVERIFY(_fx.server->requestsTo(checkPath).isEmpty());
    QCOMPARE(_callbacks, 0);
}

// Widgets need a full application object, which this main function creates before the tests run.
QTEST_MAIN(TestTicketNoteForm)
#include "test_ticket_note_form.moc"
