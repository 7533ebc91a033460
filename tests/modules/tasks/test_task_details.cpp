// The task details screen against the stand-in backend: the notes loader and
// the employees request it sends, the fields of the details tab, the note
// cards, the busy panel, server HTML, the app bar and a close under way.
#include "core/translations/app_translations.h"
#include "modules/tasks/create_task_note_screen.h"
#include "modules/tasks/task_edit_screen.h"
#include "modules/tasks/task_view_screen.h"
#include "shared/components/default_button.h"
#include "shared/components/html_view.h"
#include "shared/utilities/bidi_text.h"
#include "support/recorders.h"
#include "task_details_fixture.h"

#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <ctime>

using namespace std::chrono_literals;

// Lets a ScriptedAnswer travel inside a QVariant, which addColumn and QFETCH need for the
// "employees" column below. The macro specialises a Qt template, so it has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

// The base record of these tests. Its "by" is 5, the key under which the tests serve the name
// "Xavier", so a writer's name on the screen can be traced to the employees answer. Changing the
// id also changes the filter and the storage key that the first test compares as text.
const char *task42 = R"({"id":42,"title":"Printer","description":"<p>Reinstall</p>","state":"open",)"
                     R"("task_type":10,"by":5,"employees":[{"id":5,"name":"xavier"}],)"
                     R"("updated_at":"2025-03-05T14:07:00.000000Z"})";

// Sets TZ while it lives.
class ZoneSetting {
public:
    // The initialisers read the old state before the body overwrites it. An empty zone leaves TZ
    // as the machine has it.
    explicit ZoneSetting(const QByteArray &zone) : _had(qEnvironmentVariableIsSet("TZ")), _old(qgetenv("TZ"))
    {
        if (!zone.isEmpty()) {
            qputenv("TZ", zone);
            // The C library keeps the zone it read last, so a changed TZ counts for local time
            // only after tzset().
            tzset();
        }
    }
    ~ZoneSetting()
    {
        // Unset and empty are different settings: without TZ the system's own zone applies, while
        // an empty TZ does not mean that. The variable is therefore removed again if it was not
        // there before.
        if (_had)
            qputenv("TZ", _old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool _had;
    QByteArray _old;
};

} // namespace

// Each test scripts the server's answers first, opens task 42 and waits with settled() until the
// notes loader is idle and the employees are in; only then does it read labels, cards and recorded
// requests. Scripting has to come before openTask(), because opening the screen sends both
// requests. The tests share one fixture object, which init() and cleanup() set up and tear down
// around every test function and every data row.
class TestTaskDetails : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(_fx.setUp()); }
    void cleanup() { _fx.tearDown(); }

    void opensWithTheNotesPageAndTheEmployees()
    {
        _fx.serveNotes(R"([{"id":1,"description":"<p>First</p>","by_user":5,"created_at":"2025-03-05T14:07:00Z"}])");
        _fx.serveEmployees(ScriptedAnswer::jsonText(200, R"({"5":"Xavier"})"));
        TaskDetailsScreen *screen = _fx.openTask(task42);
        QVERIFY(_fx.settled(screen));

        const QList<RecordedRequest> pages = _fx.server->requestsTo(QStringLiteral("/api/fetchData"));
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.front().method, QByteArray("POST"));
        // Compared as text, so the order of the keys counts as well as the values. The task's id,
        // a number in the record, goes out as the string "42" inside a list.
        QCOMPARE(QString::fromUtf8(pages.front().body),
                 QStringLiteral(R"({"model":"TaskNote","page":1,"filters":[{"value":["42"],"attribute":"Task_id"}]})"));
        // The page just loaded has been stored under a key holding the filter's attribute, its
        // value 42 and the page number 1. The second opening below is served from it.
        QVERIFY(_fx.stored(QStringLiteral("TaskNoteModelIdTask_id42P1")).is_object());
        const QList<RecordedRequest> employees = _fx.server->requestsTo(QStringLiteral("/api/getEmployees"));
        QCOMPARE(employees.size(), 1);
        QCOMPARE(employees.front().method, QByteArray("GET"));
        QCOMPARE(employees.front().header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(employees.front().header("Accept"), QByteArray("application/json"));
        QCOMPARE(screen->noteCards().size(), 1);

        // Opened again: the notes come from the stored page, the employees are asked again.
        _fx.navigator->close(screen);
        // Drops what the first opening sent, so that the counts below belong to the second opening
        // alone: 0 for the notes and 1 for the employees.
        _fx.server->clearRequests();
        TaskDetailsScreen *again = _fx.openTask(task42);
        QVERIFY(_fx.settled(again));
        QCOMPARE(_fx.server->requestsTo(QStringLiteral("/api/fetchData")).size(), 0);
        QCOMPARE(_fx.server->requestsTo(QStringLiteral("/api/getEmployees")).size(), 1);
        QCOMPARE(again->noteCards().size(), 1);
        QCOMPARE(again->noteCards().front()->description()->toPlainText(), QStringLiteral("First"));
    }

    void detailsTabShowsTheFields_data()
    {
        // The value "<absent>" is a marker for the test body, which removes that key from the task
        // instead of setting it. This way a missing field can be told from an empty one.
        QTest::addColumn<QString>("changes"); // merged into task 42
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shown"); // "<none>": no such line
        const QString task = AppTranslations::tr(QStringLiteral("Resources.Selects.task"));
        const QString project = AppTranslations::tr(QStringLiteral("Resources.Selects.project"));
        QTest::newRow("state capitalised") << R"({"state":"in_progress"})"
                                           << "stateValue"
                                           << "In_progress";
        QTest::newRow("state empty") << R"({"state":""})"
                                     << "stateValue"
                                     << "";
        QTest::newRow("state absent") << R"({"state":"<absent>"})"
                                      << "stateValue"
                                      << "";
        QTest::newRow("priority capitalised") << R"({"priority":"high"})"
                                              << "priorityValue"
                                              << "High";
        QTest::newRow("type task") << R"({"task_type":10})"
                                   << "typeValue" << task;
        QTest::newRow("type project") << R"({"task_type":100})"
                                      << "typeValue" << project;
        // Only 10 and 100 have a text; another number such as 7 leaves the value line there but
        // empty.
        QTest::newRow("type other") << R"({"task_type":7})"
                                    << "typeValue"
                                    << "";
        // The create form sends the type as the string "10", so a record may carry it in that
        // shape. It has to read the same as the number 10 above.
        QTest::newRow("type as the forms send it") << R"({"task_type":"10"})"
                                                   << "typeValue" << task;
        QTest::newRow("by known") << "{}"
                                  << "byValue"
                                  << "Xavier";
        // The employees served below have the keys 5 and 6, so 99 finds no name and falls back to
        // "N/A".
        QTest::newRow("by unknown") << R"({"by":99})"
                                    << "byValue"
                                    << "N/A";
        QTest::newRow("by absent: no value line") << R"({"by":"<absent>"})"
                                                  << "byValue"
                                                  << "<none>";
        // The second owner has no name but keeps its number, giving "2. ". Each line is isolated
        // on its own before they are joined, so that the writing direction of one name cannot
        // reorder its number or the next line.
        QTest::newRow("owners numbered") << R"({"employees":[{"name":"ann"},{}]})"
                                         << "ownersValue"
                                         << BidiText::isolated(QStringLiteral("1. Ann")) + u'\n' +
                                                BidiText::isolated(QStringLiteral("2. "));
        QTest::newRow("no owners") << R"({"employees":"<absent>"})"
                                   << "ownersValue"
                                   << "";
        // The due date is shown character for character, unlike the last update below, which is
        // reformatted: 14:07 becomes 02:07 PM.
        QTest::newRow("due date as stored") << R"({"due_date":"2025-03-09 17:00:00"})"
                                            << "dueDateValue"
                                            << "2025-03-09 17:00:00";
        QTest::newRow("last updated at the written clock") << "{}"
                                                           << "lastUpdatedValue"
                                                           << "2025-03-05 02:07 PM";
    }

    void detailsTabShowsTheFields()
    {
        QFETCH(QString, changes);
        QFETCH(QString, field);
        QFETCH(QString, shown);
        _fx.serveNotes("[]");
        _fx.serveEmployees(ScriptedAnswer::jsonText(200, R"({"5":"Xavier","6":"Yara"})"));
        Json::Object task = parsed(task42).as_object();
        const Json::Value merged = parsed(changes);
        for (const auto &entry : merged.as_object()) {
            // Tests for the marker string first, since a plain assignment would put the text
            // "<absent>" into the task.
            if (entry.value().is_string() && entry.value().get_string() == "<absent>")
                task.erase(entry.key());
            else
                task[entry.key()] = entry.value();
        }
        TaskDetailsScreen *screen = _fx.openTask(task);
        QVERIFY(_fx.settled(screen));
        // The temporary Latin-1 bytes live until the end of the whole expression, so the pointer
        // stays valid while labelText() looks the label up.
        QCOMPARE(_fx.labelText(screen, field.toLatin1().constData()), shown);
        QCOMPARE(_fx.labelText(screen, "byCaption"), AppTranslations::tr(QStringLiteral("Models.Task.by")));
        QCOMPARE(_fx.labelText(screen, "titleBox"), QStringLiteral("Printer"));
        QCOMPARE(screen->tabs()->currentIndex(), 0);
        QCOMPARE(screen->tabs()->tabText(0), AppTranslations::tr(QStringLiteral("Models.FaxGroup.details")));
        QCOMPARE(screen->tabs()->tabText(1), AppTranslations::tr(QStringLiteral("Resources.Labels.notes")));
    }

    void namesAreNAUntilTheEmployeesArrive_data()
    {
        QTest::addColumn<ScriptedAnswer>("employees");
        QTest::addColumn<bool>("arrive");
        // The delay of 1500 ms leaves time for the notes to load and for the "N/A" checks to run
        // before the names arrive. It also stays well inside the five seconds that QTRY_COMPARE
        // waits by default.
        QTest::newRow("late") << ScriptedAnswer::jsonText(200, R"({"5":"Xavier"})").after(1500ms) << true;
        QTest::newRow("refused") << ScriptedAnswer::jsonText(500, R"({"message":"down"})") << false;
        // Status 200 with valid JSON that is not an object counts as a failure too: the test
        // expects the same console message as for the 500.
        QTest::newRow("not an object") << ScriptedAnswer::jsonText(200, "[1,2]") << false;
    }

    void namesAreNAUntilTheEmployeesArrive()
    {
        QFETCH(ScriptedAnswer, employees);
        QFETCH(bool, arrive);
        _fx.serveNotes(R"([{"id":1,"description":"n","by_user":5,"created_at":"2025-03-05T14:07:00Z"}])");
        _fx.serveEmployees(employees);
        // Records from before the screen opens, so that a message logged while the employees are
        // being fetched is not missed.
        const ConsoleRecorder console;
        TaskDetailsScreen *screen = _fx.openTask(task42);
        // Waits for the notes only. Waiting for the employees as well would run into the timeout
        // in the rows where they fail, and in the late row it would skip past the state without
        // names.
        QVERIFY(_fx.settled(screen, false));
        const QString by = AppTranslations::tr(QStringLiteral("Models.Task.by"));
        QCOMPARE(_fx.labelText(screen, "byValue"), QStringLiteral("N/A"));
        QCOMPARE(screen->noteCards().front()->byLine()->text(), by + QStringLiteral(" N/A"));
        if (arrive) {
            // labelText() searches for the label anew on every try, so this also works if the
            // screen replaces its labels when the names arrive.
            QTRY_COMPARE(_fx.labelText(screen, "byValue"), QStringLiteral("Xavier"));
            // Compared without waiting: once the details tab has the name, the note card has to
            // have it too.
            QCOMPARE(screen->noteCards().front()->byLine()->text(), by + QStringLiteral(" Xavier"));
            QVERIFY(!console.containsText(QStringLiteral("Error fetching employees: ")));
            return;
        }
        // The failure has to be in before the "N/A" checks below mean anything; earlier they would
        // hold simply because no answer had come.
        QTRY_VERIFY(console.containsText(QStringLiteral("Error fetching employees: ")));
        QCOMPARE(_fx.labelText(screen, "byValue"), QStringLiteral("N/A"));
        QCOMPARE(screen->noteCards().front()->byLine()->text(), by + QStringLiteral(" N/A"));
        // A failed employees request is only logged; the user gets no bar.
        QVERIFY(_fx.messenger->bars.isEmpty());
    }

    void noteCardShowsWriterDateAndTime_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("by");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        // A fragment placed into the notes below through %1. It is 14:07 in UTC, which the cards
        // have to show as 02:07 PM whatever the machine's zone.
        const char *at = R"("created_at":"2025-03-05T14:07:00.000000Z")";
        QTest::newRow("UTC text") << QStringLiteral(R"({"by_user":5,%1})").arg(at) << QByteArray() << "Xavier"
                                  << "2025-03-05"
                                  << "02:07 PM";
        // Kiritimati is 14 hours ahead of UTC, so a conversion to local time would show 04:07 AM
        // on 6 March. The expected values are those of the written clock.
        QTest::newRow("far from UTC") << QStringLiteral(R"({"by_user":5,%1})").arg(at)
                                      << QByteArray("Pacific/Kiritimati") << "Xavier"
                                      << "2025-03-05"
                                      << "02:07 PM";
        // Los Angeles is 8 hours behind UTC on this date, so a conversion would show 06:07 AM.
        // Together with the row above this covers both directions.
        QTest::newRow("west of UTC") << QStringLiteral(R"({"by_user":5,%1})").arg(at)
                                     << QByteArray("America/Los_Angeles") << "Xavier"
                                     << "2025-03-05"
                                     << "02:07 PM";
        // Text that is no date is shown as it stands in the date label, and the time label stays
        // empty.
        QTest::newRow("not a date") << R"({"by_user":5,"created_at":"yesterday"})" << QByteArray() << "Xavier"
                                    << "yesterday"
                                    << "";
        // A note without "by_user" is looked up under the key "0". The employees answer below has
        // a "0" for this reason; without it the row would show "N/A" like the next one.
        QTest::newRow("no writer looks up 0") << QStringLiteral("{%1}").arg(at) << QByteArray() << "Nobody"
                                              << "2025-03-05"
                                              << "02:07 PM";
        QTest::newRow("unknown writer") << QStringLiteral(R"({"by_user":77,%1})").arg(at) << QByteArray() << "N/A"
                                        << "2025-03-05"
                                        << "02:07 PM";
    }

    void noteCardShowsWriterDateAndTime()
    {
        QFETCH(QString, note);
        QFETCH(QByteArray, zone);
        QFETCH(QString, by);
        QFETCH(QString, date);
        QFETCH(QString, time);
        // Made before the screen, so the dates are formatted under this zone. Its destructor puts
        // the old zone back even when a failed check returns early.
        const ZoneSetting setting(zone);
        Json::Array rows{parsed(note)};
        _fx.serveNotes(Json::write(rows).c_str());
        _fx.serveEmployees(ScriptedAnswer::jsonText(200, R"({"0":"Nobody","5":"Xavier"})"));
        TaskDetailsScreen *screen = _fx.openTask(task42);
        QVERIFY(_fx.settled(screen));
        QCOMPARE(screen->noteCards().size(), 1);
        TaskNoteCard *card = screen->noteCards().front();
        QCOMPARE(card->byLine()->text(), AppTranslations::tr(QStringLiteral("Models.Task.by")) + QLatin1Char(' ') + by);
        QCOMPARE(card->dateLabel()->text(), date);
        QCOMPARE(card->timeLabel()->text(), time);
    }

    void notesInTheLoadersOrder()
    {
        // The ids 9, 3, 4 and the texts b, a are both out of order, so sorting by either would
        // show. The third note has no description and still gets a card, with empty text.
        _fx.serveNotes(R"([{"id":9,"description":"<p>b</p>"},{"id":3,"description":"<p>a</p>"},{"id":4}])");
        _fx.serveEmployees(ScriptedAnswer::jsonText(200, R"({"5":"Xavier"})"));
        TaskDetailsScreen *screen = _fx.openTask(task42);
        QVERIFY(_fx.settled(screen));
        QStringList texts;
        for (TaskNoteCard *card : screen->noteCards())
            texts.append(card->description()->toPlainText());
        QCOMPARE(texts, QStringList({"b", "a", ""}));
    }

    void loaderInErrorShowsTheBusyPanelInTheNotesTabOnly()
    {
        // With a 500 the loader stops loading and is in error, so settled() still ends.
        _fx.server->script("POST", QStringLiteral("/api/fetchData"), ScriptedAnswer::jsonText(500, "{}"));
        _fx.serveEmployees(ScriptedAnswer::jsonText(200, R"({"5":"Xavier"})"));
        TaskDetailsScreen *screen = _fx.openTask(task42);
        QVERIFY(_fx.settled(screen));
        QVERIFY(screen->dataFetcherTaskNote()->error());
        // The searches below start from the two tab pages rather than from the screen, which is
        // what shows in which tab the panel sits.
        QWidget *notesTab = screen->tabs()->widget(1);
        QWidget *detailsTab = screen->tabs()->widget(0);
        QVERIFY(notesTab->findChild<QWidget *>(QStringLiteral("rateLimitDialog")));
        QVERIFY(!detailsTab->findChild<QWidget *>(QStringLiteral("rateLimitDialog")));
        QVERIFY(screen->noteCards().isEmpty());
        QCOMPARE(_fx.labelText(detailsTab, "byValue"), QStringLiteral("Xavier"));
        QVERIFY(screen->addNoteButton());
    }

    void taskWithoutNotesShowsTheHeaderAndAnEmptyList()
    {
        _fx.serveNotes("[]");
        _fx.serveEmployees(ScriptedAnswer::jsonText(200, R"({"5":"Xavier"})"));
        TaskDetailsScreen *screen = _fx.openTask(task42);
        QVERIFY(_fx.settled(screen));
        // isVisible() is true only if every parent is visible too, so the notes tab has to be the
        // current one before the checks below.
        screen->tabs()->setCurrentIndex(1);
        QWidget *notesTab = screen->tabs()->widget(1);
        QCOMPARE(_fx.labelText(notesTab, "notesHeading"),
                 AppTranslations::tr(QStringLiteral("Resources.Labels.notes")));
        QVERIFY(screen->addNoteButton()->isVisible());
        QVERIFY(screen->noteCards().isEmpty());
        QVERIFY(notesTab->findChild<QWidget *>(QStringLiteral("notes"))->isVisible());
        QVERIFY(!notesTab->findChild<QWidget *>(QStringLiteral("rateLimitDialog")));
    }

    // The description and the notes are server HTML: nothing runs, nothing is fetched.
    void serverHtmlRunsAndLoadsNothing()
    {
        const QString html = QStringLiteral("<p>Hello</p><script>document.write('INJECTED')</script>"
                                            "<img src=\"%1x.png\"><p>Bye</p>")
                                 .arg(_fx.server->baseUrl().toString());
        Json::Array rows{Json::Object{{"id", 1}, {"description", Json::fromQString(html)}}};
        _fx.serveNotes(Json::write(rows).c_str());
        _fx.serveEmployees(ScriptedAnswer::jsonText(200, R"({"5":"Xavier"})"));
        Json::Object task = parsed(task42).as_object();
        task["description"] = Json::fromQString(html);
        TaskDetailsScreen *screen = _fx.openTask(task);
        QVERIFY(_fx.settled(screen));
        // Both tabs are painted once, the second after it becomes the current one, so that work
        // put off until painting has its chance to happen as well.
        screen->repaint();
        screen->tabs()->setCurrentIndex(1);
        screen->repaint();
        // There is no event to wait for when a request must not come, so the test gives a stray
        // one 300 ms to arrive.
        QTest::qWait(300);
        QList<HtmlView *> views = screen->findChildren<HtmlView *>();
        // One view for the task's description and one for the single note, so both places are
        // covered.
        QCOMPARE(views.size(), 2);
        for (HtmlView *view : views) {
            // Shows that the view really holds the text; an empty view would pass the check for
            // INJECTED below without proving anything.
            QVERIFY(view->toPlainText().contains(QStringLiteral("Hello")));
            QVERIFY2(!view->toPlainText().contains(QStringLiteral("INJECTED")), qPrintable(view->toPlainText()));
        }
        QVERIFY(_fx.server->requestsTo(QStringLiteral("/x.png")).isEmpty());
    }

    void appBarEditsAndGoesBackToTheList()
    {
        _fx.serveNotes("[]");
        _fx.serveEmployees(ScriptedAnswer::jsonText(200, R"({"5":"Xavier"})"));
        TaskDetailsScreen *screen = _fx.openTask(task42);
        QVERIFY(_fx.settled(screen));
        QCOMPARE(_fx.labelText(screen, "title"), QStringLiteral("PRINTER"));

        screen->findChild<QToolButton *>(QStringLiteral("edit"))->click();
        // The cast gives null if some other screen is on top, which the next line catches before
        // the pointer is used.
        auto *edit = qobject_cast<EditTaskScreen *>(_fx.navigator->top());
        QVERIFY(edit);
        QCOMPARE(Json::integer(edit->task(), "id"), 42);
        _fx.navigator->close(edit);
        QCOMPARE(_fx.navigator->top(), screen);

        // Taken while the details screen is on top. An equal depth after the click means that the
        // list took the place of the details: a push would make it one more.
        const int depth = _fx.navigator->depth();
        screen->findChild<QToolButton *>(QStringLiteral("back"))->click();
        QVERIFY(qobject_cast<TaskViewScreen *>(_fx.navigator->top()));
        QCOMPARE(_fx.navigator->depth(), depth);
    }

    void plusOpensTheNoteFormAndItsCallbackReloadsTheNotes()
    {
        _fx.serveNotes(R"([{"id":1,"description":"old"}])");
        _fx.serveEmployees(ScriptedAnswer::jsonText(200, R"({"5":"Xavier"})"));
        TaskDetailsScreen *screen = _fx.openTask(task42);
        QVERIFY(_fx.settled(screen));
        screen->tabs()->setCurrentIndex(1);
        screen->addNoteButton()->click();
        auto *form = qobject_cast<CreateTaskNoteScreen *>(_fx.navigator->top());
        QVERIFY(form);

        // The new list has to be scripted before the form is sent, because the reload follows from
        // the form's callback.
        _fx.serveNotes(R"([{"id":2,"description":"new"},{"id":1,"description":"old"}])");
        _fx.server->clearRequests();
        QTest::keyClicks(form->noteField(), QStringLiteral("new"));
        form->createButton()->click();
        QTRY_COMPARE(_fx.navigator->top(), screen);
        // Read again from the server, whatever the stored page holds.
        QCOMPARE(_fx.server->requestsTo(QStringLiteral("/api/fetchData")).size(), 1);
        // The old list had one card, so waiting for two makes sure that front() below belongs to
        // the reloaded list.
        QTRY_COMPARE(screen->noteCards().size(), 2);
        QCOMPARE(screen->noteCards().front()->description()->toPlainText(), QStringLiteral("new"));
    }

    void closedWhileLoadingTheLateAnswersChangeNothing()
    {
        _fx.server->script("POST", QStringLiteral("/api/fetchData"),
                           ScriptedAnswer::jsonText(200, R"({"data":[{"id":1}],"last_page":1})").after(400ms));
        _fx.serveEmployees(ScriptedAnswer::jsonText(200, R"({"5":"Xavier"})").after(400ms));
        TaskDetailsScreen *screen = _fx.openTask(task42);
        // Both requests must have reached the server before the screen closes. Otherwise there
        // would be no late answers for it to cope with.
        QTRY_COMPARE(_fx.server->requestsTo(QStringLiteral("/api/getEmployees")).size(), 1);
        QTRY_COMPARE(_fx.server->requestsTo(QStringLiteral("/api/fetchData")).size(), 1);
        const int depth = _fx.navigator->depth();
        _fx.navigator->close(screen);
        // Outlasts the 400 ms delay of both answers, so they come in while the screen is already
        // closed.
        QTest::qWait(900);
        settleEventLoop();
        // Exactly one level less: the close itself took the screen away, and the late answers
        // neither opened nor closed anything.
        QCOMPARE(_fx.navigator->depth(), depth - 1);
        QVERIFY(_fx.messenger->bars.isEmpty());
    }

private:
    TaskDetailsFixture _fx;
};

// Makes the application object and runs the private slots as tests. Because the Q_OBJECT class is
// defined in a .cpp file, the moc output has to be included after it.
QTEST_MAIN(TestTaskDetails)
#include "test_task_details.moc"
