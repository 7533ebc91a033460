// The task note form: what it hands to the outbox and in which order it
// asks for the synchronisation, calls back and closes; what the replay
// sends; the close icon; the Create button; a refusing outbox; and, on the
// demo, a note added to a task that shows when the task is opened again.
#include "core/translations/app_translations.h"
#include "modules/tasks/create_task_note_screen.h"
#include "shared/components/default_button.h"
#include "shared/components/html_view.h"
#include "task_details_fixture.h"

#include <QDir>
#include <QStackedWidget>
#include <QTest>

namespace {

const QString createPath = QStringLiteral("/api/create");

} // namespace

// The cases share one fixture and one pointer to the open form. Each opens the form through
// open(), drives it with key presses and clicks, then looks at the navigator, the outbox, the
// recorded requests or the snack bars. Clicking Create only fills the outbox; the POST to the
// create route is checked after replayed() has run the queue.
class TestTaskNoteForm : public QObject {
    Q_OBJECT
private slots:
    // QTest runs all slots on one object, so the counter must go back to zero before each case.
    // The fixture is told to use the demo when the running slot's name starts with "demo"; a case
    // that reads _fx.demo needs that prefix.
    void init()
    {
        _calls = 0;
        QVERIFY(_fx.setUp(QByteArray(QTest::currentTestFunction()).startsWith("demo")));
    }
    void cleanup() { _fx.tearDown(); }

    void blankNoteIsQueuedAsTypedThenSyncedThenCalledBackThenClosed()
    {
        QStringList steps;
        CreateTaskNoteScreen *form = open(R"({"id":42,"title":"Printer"})", [this, &steps]() -> QCoro::Task<> {
            steps.append(QStringLiteral("noteAdded"));
            // By now the note is queued and the synchronisation was asked for; the page is still open.
            Result<QList<QueueItem>> stored = co_await QueueSystem::getAllItems();
            // A failed read becomes an empty list, so the step reads "0" and the comparison below
            // fails instead of front() being called on nothing.
            const QList<QueueItem> items = stored ? std::move(stored).value() : QList<QueueItem>();
            steps.append(QString::number(items.size()));
            if (!items.isEmpty())
                steps.append(QString::fromStdString(Json::write(items.front().requestBody)) +
                             (items.front().isCreate ? QStringLiteral(" create") : QStringLiteral(" edit")));
            steps.append(QString::number(_fx.server->requestsTo(QStringLiteral("/api/checkUpdatesSince")).size()));
            // The lambda goes through the member _form because the local form is still being
            // initialised by this very statement.
            steps.append(_fx.navigator->routes().contains(_form) ? QStringLiteral("open") : QStringLiteral("closed"));
        });
        // Two spaces count as text: they make the Create button appear, and they must reach the
        // outbox untrimmed.
        QTest::keyClicks(form->noteField(), QStringLiteral("  "));
        QVERIFY(form->createButton()->isVisible());
        form->createButton()->click();
        QTRY_VERIFY(!_fx.navigator->routes().contains(form));
        QCOMPARE(steps, QStringList({QStringLiteral("noteAdded"), QStringLiteral("1"),
                                     QStringLiteral(R"({"model":"TaskNote","task_id":42,"description":"  "} create)"),
                                     QStringLiteral("1"), QStringLiteral("open")}));
        // Success is silent; a snack bar appears only in the refusing case further down.
        QVERIFY(_fx.messenger->bars.isEmpty());

        QCOMPARE(replayed(), QStringList(QStringLiteral(R"({"model":"TaskNote","task_id":42,"description":"  "})")));
        // The model travels twice, in the JSON body and as a query item of the create route.
        QCOMPARE(_fx.server->requestsTo(createPath).front().query.queryItemValue(QStringLiteral("model")),
                 QStringLiteral("TaskNote"));
    }

    // The id keeps its JSON type: 880 stays a number and "57" stays a quoted string. In the second
    // row the typed text holds a real line break, while the raw string of the expected body holds
    // its JSON escape, a backslash and an n.
    void noteKeepsItsLinesAndTheIdItsType_data()
    {
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("body");
        QTest::newRow("project") << R"({"id":880,"task_type":100})"
                                 << "Movers booked"
                                 << R"({"model":"TaskNote","task_id":880,"description":"Movers booked"})";
        QTest::newRow("text id") << R"({"id":"57"})"
                                 << " a\nb "
                                 << R"({"model":"TaskNote","task_id":"57","description":" a\nb "})";
    }

    void noteKeepsItsLinesAndTheIdItsType()
    {
        QFETCH(QString, task);
        QFETCH(QString, typed);
        QFETCH(QString, body);
        CreateTaskNoteScreen *form = open(task.toUtf8().constData(), noteAdded());
        form->noteField()->setPlainText(typed);
        form->createButton()->click();
        QTRY_VERIFY(!_fx.navigator->routes().contains(form));
        QCOMPARE(_calls, 1);
        QCOMPARE(replayed(), QStringList(body));
    }

    void closeIconQueuesAndCallsNothing()
    {
        CreateTaskNoteScreen *form = open(R"({"id":42})", noteAdded());
        QTest::keyClicks(form->noteField(), QStringLiteral("draft"));
        form->closeButton()->click();
        QVERIFY(!_fx.navigator->routes().contains(form));
        // Queued work gets its chance to run first; otherwise the zero counts below could pass
        // merely because nothing had happened yet.
        settleEventLoop();
        QCOMPARE(_calls, 0);
        QVERIFY(_fx.items().isEmpty());
        QVERIFY(_fx.server->requestsTo(QStringLiteral("/api/checkUpdatesSince")).isEmpty());
    }

    void createShowsOnlyWhileThereIsText()
    {
        CreateTaskNoteScreen *form = open(R"({"id":42})", noteAdded());
        QCOMPARE(form->noteField()->placeholderText(), AppTranslations::tr(QStringLiteral("Models.Task.note")));
        QVERIFY(!form->createButton()->isVisible());
        QTest::keyClicks(form->noteField(), QStringLiteral("ab"));
        QVERIFY(form->createButton()->isVisible());
        // One Backspace turns "ab" into "a", so the button must stay; only the second, which
        // empties the field, hides it.
        QTest::keyClick(form->noteField(), Qt::Key_Backspace);
        QVERIFY(form->createButton()->isVisible());
        QTest::keyClick(form->noteField(), Qt::Key_Backspace);
        QVERIFY(!form->createButton()->isVisible());
        QCOMPARE(form->description(), QString());
    }

    void refusingOutboxKeepsThePageAndSaysSo()
    {
        // The outbox's data file is taken by a folder: the box cannot be opened, whatever the rights.
        run(QueueSystem::resetForTesting());
        QVERIFY(QDir().mkpath(_fx.boxFolder() + QStringLiteral("/queue_system.hive")));
        CreateTaskNoteScreen *form = open(R"({"id":42})", noteAdded());
        QTest::keyClicks(form->noteField(), QStringLiteral("kept"));
        form->createButton()->click();

        QTRY_COMPARE(_fx.messenger->bars.size(), 1);
        const SnackBar bar = _fx.messenger->bars.front();
        // The length check demands a reason after the fixed prefix; the prefix alone would not
        // pass.
        QVERIFY2(bar.text.startsWith(QStringLiteral("Failed to create note: ")) &&
                     bar.text.size() > QStringLiteral("Failed to create note: ").size(),
                 qPrintable(bar.text));
        QCOMPARE(bar.background, QColor::fromRgba(0xFFF44336));
        QCOMPARE(bar.cornerRadius, 8);
        // After a refusal the user can try again: the page is still on top, the text is kept,
        // loading has ended and the button is back.
        QCOMPARE(_fx.navigator->top(), form);
        QCOMPARE(form->noteField()->toPlainText(), QStringLiteral("kept"));
        QVERIFY(!form->isLoading());
        QVERIFY(form->createButton()->isVisible());
        settleEventLoop();
        QCOMPARE(_calls, 0);
        QVERIFY(_fx.server->requestsTo(QStringLiteral("/api/checkUpdatesSince")).isEmpty());
    }

    // The demo lists a task's notes by "Task_id" and refreshes the stored page after the replay.
    void demoNoteShowsWhenTheTaskIsOpenedAgain()
    {
        const Json::Object task = demoTask(57);
        TaskDetailsScreen *screen = _fx.openTask(task);
        QVERIFY(_fx.settled(screen));
        // The count is taken only after the page has settled and is compared relatively later, so
        // the case does not depend on how many notes the demo holds. It must be above zero because
        // front() is used next.
        const qsizetype before = screen->noteCards().size();
        QVERIFY(before > 0);
        QCOMPARE(screen->noteCards().front()->byLine()->text(),
                 AppTranslations::tr(QStringLiteral("Models.Task.by")) + QStringLiteral(" Ann Keller"));

        screen->tabs()->setCurrentIndex(1);
        screen->addNoteButton()->click();
        auto *form = qobject_cast<CreateTaskNoteScreen *>(_fx.navigator->top());
        QVERIFY(form);
        QTest::keyClicks(form->noteField(), QStringLiteral("Printer back online"));
        form->createButton()->click();
        QTRY_COMPARE(_fx.navigator->top(), screen);
        // The page is closed so that the next openTask has to load the notes afresh rather than
        // show the cards already built.
        _fx.navigator->close(screen);

        // The replay has to run before the task is opened again, since it is what carries the note
        // from the outbox to the demo. Exactly one create is expected.
        QCOMPARE(replayed().size(), 1);
        TaskDetailsScreen *again = _fx.openTask(task);
        QVERIFY(_fx.settled(again));
        QCOMPARE(again->noteCards().size(), before + 1);
        // The new note is expected as the last card, after those that were there before.
        QCOMPARE(again->noteCards().back()->description()->toPlainText(), QStringLiteral("Printer back online"));
    }

private:
    // The task literal must be a JSON object. The navigator gets the new screen, and _form keeps a
    // guarded pointer to it, so it turns null once the screen is deleted.
    CreateTaskNoteScreen *open(const char *task, CreateTaskNoteScreen::NoteAdded onNoteAdded)
    {
        _form = new CreateTaskNoteScreen(parsed(task).as_object(), std::move(onNoteAdded));
        _fx.navigator->open(_form);
        return _form;
    }

    CreateTaskNoteScreen::NoteAdded noteAdded()
    {
        return [this]() -> QCoro::Task<> {
            ++_calls;
            co_return;
        };
    }

    // Looks the row up by id among the demo's tasks and gives an empty object when none matches.
    Json::Object demoTask(std::int64_t id)
    {
        for (const Json::Value &row : _fx.demo->rows(QStringLiteral("Task"))) {
            if (row.is_object() && Json::integer(row.get_object(), "id") == id)
                return row.get_object();
        }
        return {};
    }

    // Replays the outbox and gives the JSON bodies that reached the create route.
    QStringList replayed()
    {
        // Earlier requests are dropped first, so the returned bodies, and a later front() on the
        // create route, belong to this replay alone.
        _fx.server->clearRequests();
        run(QueueSystem::processQueue(_fx.messenger.get()));
        QStringList bodies;
        for (const RecordedRequest &request : _fx.server->requestsTo(createPath))
            bodies.append(QString::fromUtf8(request.body));
        return bodies;
    }

    TaskDetailsFixture _fx;
    QPointer<CreateTaskNoteScreen> _form;
    int _calls = 0;
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestTaskNoteForm)
#include "test_task_note_form.moc"
