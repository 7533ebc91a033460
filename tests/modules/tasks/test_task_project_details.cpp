// The project details screen on what the task list hands it, against the stand-in backend.
#include "Api/sync_stream_manager.h"
#include "demo_backend.h"
#include "modules/tasks/create_task_note_screen.h"
#include "modules/tasks/create_task_screen.h"
#include "modules/tasks/task_details_screen.h"
#include "modules/tasks/task_edit_screen.h"
#include "modules/tasks/task_note_card.h"
#include "modules/tasks/task_project_details.h"
#include "modules/tasks/task_view_screen.h"
#include "platform/date_dialogs.h"
#include "platform/navigator.h"
#include "shared/components/default_button.h"
#include "shared/components/list_frame.h"
#include "shared/utilities/bidi_text.h"
#include "shared/utilities/generic_data_fetcher.h"
#include "support/outbox_fixture.h"
#include "widgets/formFields/outlined_text_field.h"
#include "widgets/formFields/text_custom_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString fetchPath = QStringLiteral("/api/fetchData");
const QString employeesPath = QStringLiteral("/api/getEmployees");
const QString getFilterPath = QStringLiteral("/api/getFilter");

// The names here are in lower case while the scripted employees answer spells them "Ann Keller"
// and "Bob". A checked text therefore tells which source it came from, the record or the employees
// request. Creator 12 is in both.
const char *project = R"({"id":880,"title":"Office move","description":"<p>Suite <b>410</b></p>","state":"in_progress",
  "priority":"high","task_type":100,"due_date":"2027-01-30 09:00:00","updated_at":"2026-12-15T14:22:10.000000Z",
  "by":12,"employees":[{"id":12,"name":"ann keller"},{"id":14,"name":"bob"}]})";

QString labelText(const QWidget *root, const char *name)
{
    const auto *label = root->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// The lookup has two steps because the value labels share the name "attributeValue"; the named
// pair around them tells them apart. fullText() is compared so that a narrow card with a shortened
// text does not change the result.
QString attribute(const QWidget *card, const char *name)
{
    const auto *pair = card->findChild<QWidget *>(QLatin1String(name));
    const auto *value = pair ? pair->findChild<ElidedLabel *>(QStringLiteral("attributeValue")) : nullptr;
    return value ? value->fullText() : QStringLiteral("<none>");
}

// Labels that are hidden themselves, or sit in a hidden parent below root, are left out, whether
// or not root itself is on screen.
QStringList visibleTexts(const QWidget *root)
{
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root))
            texts.append(label->text());
    }
    return texts;
}

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

// Most cases run against answers that init scripts: open() builds the screen from the fixed
// project record plus the given sub-tasks, and settled() waits for its two loads before anything
// is checked. The last case drops those scripts for the demo backend and reaches the screen
// through the task list instead, because it tests what saving does to that list.
class TestTaskProjectDetails : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void withoutSubTasksTheEmptyBox();
    void subTaskCards_data();
    void subTaskCards();
    void subTaskOpensItsDetails();
    void attributesShowTheOwnersAsHanded();
    void notesWithoutPagerOrBusyPanel_data();
    void notesWithoutPagerOrBusyPanel();
    void plusButtonsOpenTheForms();
    void savingASubTaskStartsTheListAgain();

private:
    // The default owners text is plain, with no isolation marks and in lower case, so a screen
    // that rebuilt it from the employees would be noticed.
    TaskProjectDetailsScreen *open(const char *subTasks, std::function<void()> onRefresh = {},
                                   const QString &owners = QStringLiteral("1. ann keller\n2. bob"));
    // The notes page and the employees have both been answered.
    static bool settled(TaskProjectDetailsScreen *screen)
    {
        // Gives false after ten seconds. A failed notes load still counts as settled, since only
        // loading() is asked, but an employees answer without entries would never settle because
        // users() would stay empty.
        return QTest::qWaitFor([screen] { return !screen->dataFetcher()->loading() && !screen->users().empty(); },
                               10000);
    }

    OutboxFixture _fx;
    std::unique_ptr<DemoBackend> _demo;
};

void TestTaskProjectDetails::init()
{
    QVERIFY(_fx.setUp());
    // Each case gets its own manager, so no synchronisation state carries over from the one
    // before.
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    _fx.server->script("POST", QStringLiteral("/api/checkUpdatesSince"),
                       ScriptedAnswer::jsonText(200, R"({"has_changes":false})"));
    // The two notes differ in their author: 12 is among the scripted employees, 99 is not and must
    // show as "N/A". With last_page at 3 there is something to page through, which gives the check
    // for a missing pager its meaning.
    _fx.server->script("POST", fetchPath, ScriptedAnswer::jsonText(200, R"({"data":[
        {"description":"<p>Movers booked</p>","by_user":12,"created_at":"2026-12-15T14:22:10.000000Z"},
        {"description":"<p>Keys</p>","by_user":99,"created_at":"2026-12-16T07:05:00.000000Z"}],
        "current_page":1,"last_page":3,"total":25})"));
    _fx.server->script("GET", employeesPath, ScriptedAnswer::jsonText(200, R"({"12":"Ann Keller","14":"Bob"})"));
}

// The event loop is drained while the manager is still installed, so work left over from the
// screens does not run after it has gone.
void TestTaskProjectDetails::cleanup()
{
    _fx.tearDown();
    settleEventLoop();
    SyncStreamManager::setInstance(nullptr);
    _demo.reset();
}

// The sub-tasks text must be a JSON array, "[]" for none. It is parsed before the call returns, so
// a caller may pass a temporary string.
TaskProjectDetailsScreen *TestTaskProjectDetails::open(const char *subTasks, std::function<void()> onRefresh,
                                                       const QString &owners)
{
    auto *screen = new TaskProjectDetailsScreen(parsed(project).as_object(), parsed(subTasks).as_array(),
                                                std::move(onRefresh), owners);
    _fx.navigator->open(screen);
    return screen;
}

void TestTaskProjectDetails::withoutSubTasksTheEmptyBox()
{
    TaskProjectDetailsScreen *screen = open("[]");
    QVERIFY(settled(screen));
    // The box exists only when there are no sub-tasks; subTaskCards() checks for the null pointer
    // in the other case.
    QVERIFY(screen->emptySubTasks());
    QVERIFY(screen->emptySubTasks()->isVisible());
    QCOMPARE(screen->emptySubTasks()->text(), QStringLiteral("Empty"));
    QVERIFY(screen->emptySubTasks()->height() >= 100);
    QVERIFY(screen->subTaskCards().isEmpty());
    QCOMPARE(labelText(screen, "subTasksHeading"), QStringLiteral("Sub Tasks"));
}

// The rows fix how gaps are shown: a missing state, title or date stays empty, while a missing or
// empty priority and missing owners become "N/A". The state gets only its first letter raised, so
// "on_hold" reads "On_hold". The due date is shown as stored, but updated_at is reformatted,
// 08:40:00 becoming "08:40 AM".
void TestTaskProjectDetails::subTaskCards_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QStringList>("texts"); // title, state, priority, due date, owners, last updated
    QTest::newRow("all there")
        << R"({"id":882,"title":"Pack the rack","state":"open","priority":"urgent","due_date":"2027-01-29 17:00:00",)"
           R"("updated_at":"2026-12-12T08:40:00.000000Z","employees":[{"id":17,"name":"omar"}]})"
        << QStringList{"Pack the rack",
                       "Open",
                       "Urgent",
                       "2027-01-29 17:00:00",
                       BidiText::isolated(QStringLiteral("1. omar")),
                       "2026-12-12 08:40 AM"};
    QTest::newRow("no priority") << R"({"id":883,"title":"Phones","state":"on_hold"})"
                                 << QStringList{"Phones", "On_hold", "N/A", "", "N/A", ""};
    QTest::newRow("no state, empty priority")
        << R"({"id":884,"title":"Carrier","priority":""})" << QStringList{"Carrier", "", "N/A", "", "N/A", ""};
    // Two employees would make two numbered lines, "1. ann" and "2. Bob"; the card keeps the first
    // line only, inside isolation marks.
    QTest::newRow("several owners, the first line")
        << R"({"id":885,"employees":[{"id":1,"name":"ann"},{"id":2,"name":"Bob"}]})"
        << QStringList{"", "", "N/A", "", BidiText::isolated(QStringLiteral("1. ann")), ""};
    QTest::newRow("no owners in the list")
        << R"({"id":886,"employees":[]})" << QStringList{"", "", "N/A", "", "N/A", ""};
}

void TestTaskProjectDetails::subTaskCards()
{
    QFETCH(QString, record);
    QFETCH(QStringList, texts);
    // The record is wrapped in brackets to make a list of one sub-task.
    TaskProjectDetailsScreen *screen = open(qPrintable(QLatin1Char('[') + record + QLatin1Char(']')));
    QVERIFY(settled(screen));
    QVERIFY(!screen->emptySubTasks());
    const QList<SubTaskCard *> cards = screen->subTaskCards();
    QCOMPARE(cards.size(), 1);
    const SubTaskCard *card = cards.front();
    QCOMPARE(card->findChild<ClampedLabel *>(QStringLiteral("subTaskTitle"))->fullText(), texts.at(0));
    QCOMPARE(labelText(card, "subTaskState"), texts.at(1));
    QCOMPARE(labelText(card, "subTaskPriority"), texts.at(2));
    QCOMPARE(attribute(card, "subTaskDueDate"), texts.at(3));
    QCOMPARE(attribute(card, "subTaskOwners"), texts.at(4));
    QCOMPARE(attribute(card, "subTaskUpdated"), texts.at(5));
}

void TestTaskProjectDetails::subTaskOpensItsDetails()
{
    TaskProjectDetailsScreen *screen = open(R"([{"id":882,"title":"Pack"},{"id":883,"title":"Phones"}])");
    QVERIFY(settled(screen));
    const QList<SubTaskCard *> cards = screen->subTaskCards();
    QCOMPARE(cards.size(), 2);
    QCOMPARE(Json::integer(cards.at(0)->task(), "id"), 882);
    // The cards may not be laid out yet when the loads are done, and a mouse click needs a visible
    // widget.
    QTRY_VERIFY(cards.at(1)->isVisible());
    click(cards.at(1));
    auto *details = qobject_cast<TaskDetailsScreen *>(_fx.navigator->top());
    QVERIFY(details);
    // The second card is clicked, not the first, so opening the wrong record would show. Its whole
    // record is handed on unchanged.
    QCOMPARE(written(details->task()), QStringLiteral(R"({"id":883,"title":"Phones"})"));
    // The opened page starts loads of its own; they are waited for so that none is still running
    // when cleanup tears the fixture down.
    QTRY_VERIFY(!details->dataFetcherTaskNote()->loading() && !details->users().empty());
}

void TestTaskProjectDetails::attributesShowTheOwnersAsHanded()
{
    TaskProjectDetailsScreen *screen = open("[]");
    // Until the employees arrive the creator has no name.
    QCOMPARE(labelText(screen, "byValue"), QStringLiteral("N/A"));
    QVERIFY(settled(screen));
    QCOMPARE(labelText(screen, "titleBox"), QStringLiteral("Office move"));
    QCOMPARE(labelText(screen, "ownersValue"), QStringLiteral("1. ann keller\n2. bob")); // as the opener gave it
    // Only the first letter is raised and the underscore stays: "in_progress" becomes
    // "In_progress".
    QCOMPARE(labelText(screen, "stateValue"), QStringLiteral("In_progress"));
    QCOMPARE(labelText(screen, "priorityValue"), QStringLiteral("High"));
    // The record holds task_type 100, which is shown as the word "Project".
    QCOMPARE(labelText(screen, "typeValue"), QStringLiteral("Project"));
    QCOMPARE(labelText(screen, "dueDateValue"), QStringLiteral("2027-01-30 09:00:00"));
    // 14:22:10 becomes "02:22 PM": twelve-hour clock, seconds dropped.
    QCOMPARE(labelText(screen, "lastUpdatedValue"), QStringLiteral("2026-12-15 02:22 PM"));
    // The record has only the id 12 for its creator; the name comes from the employees answer,
    // hence the capitals.
    QCOMPARE(labelText(screen, "byValue"), QStringLiteral("Ann Keller"));
    QStringList captions;
    for (const QLabel *caption : screen->findChildren<QLabel *>(QStringLiteral("caption")))
        captions.append(caption->text());
    QVERIFY(captions.contains(QStringLiteral("Type")));

    // The notes of page 1 of the project, requested by its id as text.
    const std::optional<Json::Value> body = _fx.server->requestsTo(fetchPath).front().json();
    QVERIFY(body);
    // The id is the number 880 in the record but the string "880" in the filter, and the filter's
    // value is a list even for one id.
    QCOMPARE(written(*body),
             QStringLiteral(R"({"model":"TaskNote","page":1,"filters":[{"value":["880"],"attribute":"Task_id"}]})"));
}

void TestTaskProjectDetails::notesWithoutPagerOrBusyPanel_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("notes loaded") << false;
    QTest::newRow("notes failed") << true;
}

// Runs once with the two scripted notes and once with a 500 answer. The busy text and the pager
// must be absent both times, so they are checked outside the branch.
void TestTaskProjectDetails::notesWithoutPagerOrBusyPanel()
{
    QFETCH(bool, fails);
    // This has to be scripted before open(), because the screen asks for its notes as soon as it
    // is shown; it takes the place of the answer set in init.
    if (fails)
        _fx.server->script("POST", fetchPath, ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    TaskProjectDetailsScreen *screen = open("[]");
    QVERIFY(settled(screen));
    QCOMPARE(screen->dataFetcher()->error(), fails);
    const QList<TaskNoteCard *> notes = screen->noteCards();
    QCOMPARE(notes.size(), fails ? 0 : 2);
    if (!fails) {
        QCOMPARE(notes.at(0)->byLine()->text(), QStringLiteral("By Ann Keller"));
        // Author 99 has no entry among the employees, so the name falls back to "N/A".
        QCOMPARE(notes.at(1)->byLine()->text(), QStringLiteral("By N/A"));
        QCOMPARE(notes.at(1)->timeLabel()->text(), QStringLiteral("07:05 AM"));
    }
    const QStringList texts = visibleTexts(screen);
    QVERIFY(!texts.contains(QStringLiteral("Sorry, The server is busy")));
    QVERIFY(screen->findChildren<ListFooter *>().isEmpty());
    // "1 / 3" is what a pager would show for the scripted current_page 1 and last_page 3.
    QVERIFY(!texts.contains(QStringLiteral("1 / 3")));
}

void TestTaskProjectDetails::plusButtonsOpenTheForms()
{
    TaskProjectDetailsScreen *screen = open("[]");
    QVERIFY(settled(screen));
    click(screen->addNoteButton());
    auto *note = qobject_cast<CreateTaskNoteScreen *>(_fx.navigator->top());
    QVERIFY(note);
    // The note form is closed by hand, and the project page must then be on top again.
    _fx.navigator->close(note);
    QCOMPARE(_fx.navigator->top(), screen);
}

void TestTaskProjectDetails::savingASubTaskStartsTheListAgain()
{
    // The scripts from init are removed so that the demo backend answers the requests instead of
    // the fixed texts.
    _fx.server->clearScripts();
    _demo = std::make_unique<DemoBackend>(*_fx.server);
    // Window and navigator get a fixed size because the row below is clicked by position.
    _fx.window->resize(1280, 800);
    _fx.navigator->resize(1280, 800);
    auto *list = new TaskViewScreen;
    _fx.navigator->open(list);
    QTRY_VERIFY(!list->dataFetcher().loading());
    QTRY_COMPARE(list->list()->table()->rowCount(), 10);
    // The demo's first row is the office-move project with three sub-tasks on the page.
    GenericTableWidget *table = list->list()->table();
    // A cell is covered by a child widget, so the click goes to the child found at the cell's
    // centre. That point is mapped from table to child coordinates, since mouseClick expects the
    // position relative to its target.
    QWidget *cell = table->childAt(table->cellRect(0, 1).center());
    QVERIFY(cell);
    QTest::mouseClick(cell, Qt::LeftButton, {}, cell->mapFrom(table, table->cellRect(0, 1).center()));
    auto *screen = qobject_cast<TaskProjectDetailsScreen *>(_fx.navigator->top());
    QVERIFY(screen);
    QCOMPARE(Json::integer(screen->project(), "id"), 880);
    QCOMPARE(screen->subTaskCards().size(), 3);
    // Here the list built the owners text, with each name isolated on its own and the lines joined
    // by a line break, unlike the plain text open() passes by default.
    QCOMPARE(screen->ownerNames(), BidiText::isolated(QStringLiteral("1. Ann Keller")) + u'\n' +
                                       BidiText::isolated(QStringLiteral("2. Omar Haddad")));

    click(screen->addSubTaskButton());
    auto *form = qobject_cast<CreateTaskScreen *>(_fx.navigator->top());
    QVERIFY(form);
    // Saving deletes the form, so the raw pointer must not be used after that; the guarded one
    // turns null and shows that the form has really gone.
    const QPointer<CreateTaskScreen> alive(form);
    // The form's own loads have to end before anything is typed into it.
    QVERIFY(QTest::qWaitFor([form] { return form->loadsRunning() == 0; }, 10000));
    QTest::keyClicks(form->findChild<OutlinedTextField *>(QStringLiteral("title"))->lineEdit(),
                     QStringLiteral("Book the elevator"));
    QTest::mouseClick(form->findChild<QWidget *>(QStringLiteral("dueDate")), Qt::LeftButton);
    // The date dialog is a page of the navigator, so it is found on top of the form and leaves the
    // form on top again when it closes.
    QWidget *dialog = _fx.navigator->top();
    QCOMPARE(dialog->objectName(), QStringLiteral("dateDialog"));
    dialog->findChild<CalendarView *>(QStringLiteral("calendar"))->setCurrent(QDate(2027, 1, 28));
    dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
    QTRY_COMPARE(_fx.navigator->top(), form);
    settleEventLoop();
    // The baseline is read after the event loop has settled, so a filter request still under way
    // is not mistaken for the one that saving triggers.
    const qsizetype filterReads = _fx.server->requestsTo(getFilterPath).size();

    form->findChild<DefaultButton *>(QStringLiteral("save"))->click();
    QTRY_VERIFY(!alive);
    QCOMPARE(_fx.navigator->top(), screen);
    // The list below reads its saved filters and page 1 again; this page keeps its sub-tasks.
    QTRY_COMPARE(_fx.server->requestsTo(getFilterPath).size(), filterReads + 1);
    QTRY_VERIFY(!list->dataFetcher().loading());
    QCOMPARE(list->dataFetcher().currentPage(), 1);
    // The new sub-task is not added to the open page: it still has the three cards it was opened
    // with.
    QCOMPARE(screen->subTaskCards().size(), 3);
    // The saved sub-task waits in the outbox as a single item, tied to the project by parent_id,
    // which reads "880" as text.
    const QList<QueueItem> queued = _fx.items();
    QCOMPARE(queued.size(), 1);
    QCOMPARE(Json::text(queued.front().requestBody, "parent_id"), QStringLiteral("880"));
}

// Provides main() and runs the private slots; init and cleanup surround each data row, not just
// each slot.
QTEST_MAIN(TestTaskProjectDetails)

#include "test_task_project_details.moc"
