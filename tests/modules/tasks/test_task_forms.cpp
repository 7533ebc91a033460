// The task create and edit forms against the stand-in backend: what the
// outbox's replay puts on the wire, the checks, the look-ups and the owners dialog.
#include "core/translations/app_translations.h"
#include "demo_backend.h"
#include "modules/tasks/create_task_screen.h"
#include "modules/tasks/task_edit_screen.h"
#include "platform/date_dialogs.h"
#include "platform/navigator.h"
#include "platform/text_editing_controller.h"
#include "shared/components/default_button.h"
#include "support/form_helpers.h"
#include "support/outbox_fixture.h"
#include "widgets/formFields/outlined_text_field.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Used both to replay the outbox and to look up the recorded requests, so the two name the same
// route.
const QString createPath = QStringLiteral("/api/create");
const QString editPath = QStringLiteral("/api/edit");

// Look-ups that list exactly the ids of the edited record.
void scriptEditLookups(StandInBackend &server)
{
    // 3 is the state of the edited record. 4 is there for stateNoItemCarriesBlocksSave, which
    // needs another state to choose.
    server.script("GET", QStringLiteral("/api/getStatusTask"),
                  ScriptedAnswer::jsonText(200, R"({"data":{"3":"Open","4":"Closed"}})"));
    server.script("GET", QStringLiteral("/api/getPrioritiesTask"),
                  ScriptedAnswer::jsonText(200, R"({"data":{"1":"Low"}})"));
    server.script("GET", QStringLiteral("/api/getTypesTask"),
                  ScriptedAnswer::jsonText(200, R"({"data":{"10":"Task"}})"));
    server.script("GET", QStringLiteral("/api/getParentsTask"), ScriptedAnswer::jsonText(200, R"({"data":{}})"));
    server.script("GET", QStringLiteral("/api/getEmployees"), ScriptedAnswer::jsonText(200, R"({"5":"X"})"));
}

// Several tests derive their record from this text with replace(), searching for exact pieces such
// as "state":3 or the whole due date. If the spelling changes here, those replacements find
// nothing and the tests run on the unchanged record. The state is a number while the look-ups have
// string keys, so the form has to match 3 to "3".
const char *editedTask = R"({"id":42,"title":"A","description":"d","state":3,"priority":"1","task_type":"10",)"
                         R"("employees":[{"id":5,"name":"X"}],"due_date":"2025-03-05T10:30:00Z"})";

} // namespace

class TestTaskForms : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void createFromAProjectReachesTheServer();
    void projectFieldFollowsTheType_data();
    void projectFieldFollowsTheType();
    void checksRefuseSave_data();
    void checksRefuseSave();
    void refusedStatesOfferNoOptions();
    void titleOfBlanksGoesAsTyped();
    void rateLimitedLookupShowsOneBar();
    void employeesFallBackToTheStoredCopy();
    void saveShowsWithTheFirstList();
    void ownersDialogSearchKeepsTicks();
    void dismissingTheOwnersDialogKeepsTheOwners();
    void formsDifferInOwnersTexts_data();
    void formsDifferInOwnersTexts();

    void editSendsWhatDiffersFromTheRecord_data();
    void editSendsWhatDiffersFromTheRecord();
    void stateNoItemCarriesBlocksSave();
    void identicalEditsQueueOne();
    void refusedOutboxKeepsTheForm_data();
    void refusedOutboxKeepsTheForm();

private:
    CreateTaskScreen *openCreate(std::optional<Json::Object> project = std::nullopt);
    EditTaskScreen *openEdit(const char *task);
    // Waits until every look-up of the form has answered.
    bool loaded(TaskFormFrame *form);
    bool isOpen(TaskFormFrame *form) const;

    static LabelledDropdown *field(TaskFormFrame *form, const char *name);
    static void choose(TaskFormFrame *form, const char *name, const QString &id);
    static void typeTitle(TaskFormFrame *form, const QString &text);
    static DefaultButton *saveButton(TaskFormFrame *form);
    void pickDate(TaskFormFrame *form, QDate day);
    QWidget *openOwners(TaskFormFrame *form);
    static QStringList rowNames(QWidget *dialog);
    static void tick(QWidget *dialog, const QString &name);

    OutboxFixture _fx;
    std::unique_ptr<DemoBackend> _demo;
    // Counts the calls of the callback that openCreate() hands to the form. The edit form is given
    // none, so this says nothing about edits.
    int _created = 0;
};

void TestTaskForms::init()
{
    QVERIFY(_fx.setUp());
    // Needs the server that setUp() has just made, so it cannot come earlier.
    _demo = std::make_unique<DemoBackend>(*_fx.server);
    // QtTest runs all tests on one object, so a count left by the test before has to be cleared.
    _created = 0;
}

void TestTaskForms::cleanup()
{
    _fx.tearDown();
    _demo.reset();
}

// Without a project the form starts with nothing chosen; with one it takes over the project's
// state and priority and names it as the parent.
CreateTaskScreen *TestTaskForms::openCreate(std::optional<Json::Object> project)
{
    auto *form = new CreateTaskScreen(std::move(project), [this] { ++_created; });
    _fx.navigator->open(form);
    return form;
}

EditTaskScreen *TestTaskForms::openEdit(const char *task)
{
    auto *form = new EditTaskScreen(parsed(task).as_object());
    _fx.navigator->open(form);
    return form;
}

// Look-ups that were refused count as answered, so this also works for tests that script a 500 or
// 429. One that hangs keeps the count above zero, and the wait ends with false after ten seconds.
bool TestTaskForms::loaded(TaskFormFrame *form)
{
    return QTest::qWaitFor([form] { return form->loadsRunning() == 0; }, 10000);
}

// Only compares the pointer with those of the open routes and does not follow it, so it can be
// asked about a form that has already been destroyed. The tests rely on this after a save.
bool TestTaskForms::isOpen(TaskFormFrame *form) const
{
    return _fx.navigator->routes().contains(form);
}

// Gives null for an unknown name, and the callers use the result at once. The names in use are
// "type", "state", "priority" and "project".
LabelledDropdown *TestTaskForms::field(TaskFormFrame *form, const char *name)
{
    return form->findChild<LabelledDropdown *>(QString::fromLatin1(name));
}

void TestTaskForms::choose(TaskFormFrame *form, const char *name, const QString &id)
{
    chooseItem(field(form, name), id);
}

void TestTaskForms::typeTitle(TaskFormFrame *form, const QString &text)
{
    QTest::keyClicks(form->findChild<OutlinedTextField *>(QStringLiteral("title"))->lineEdit(), text);
}

DefaultButton *TestTaskForms::saveButton(TaskFormFrame *form)
{
    return form->findChild<DefaultButton *>(QStringLiteral("save"));
}

// A failed check in this helper marks the test as failed but returns from the helper only; the
// calling test goes on with its next line.
void TestTaskForms::pickDate(TaskFormFrame *form, QDate day)
{
    QTest::mouseClick(form->findChild<QWidget *>(QStringLiteral("dueDate")), Qt::LeftButton);
    QWidget *dialog = _fx.navigator->top();
    QCOMPARE(dialog->objectName(), QStringLiteral("dateDialog"));
    dialog->findChild<CalendarView *>(QStringLiteral("calendar"))->setCurrent(day);
    dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
    // The dialog closes through the event loop, so the form is not yet on top when click()
    // returns.
    QTRY_COMPARE(_fx.navigator->top(), form);
    settleEventLoop(); // the form takes the answer
}

// Gives null when the click opened nothing or something else, which the callers check before they
// use the dialog.
QWidget *TestTaskForms::openOwners(TaskFormFrame *form)
{
    QTest::mouseClick(form->findChild<QWidget *>(QStringLiteral("ownersBox")), Qt::LeftButton);
    QWidget *dialog = _fx.navigator->top();
    return dialog && dialog->objectName() == QLatin1String("multiSelectionDialog") ? dialog : nullptr;
}

QStringList TestTaskForms::rowNames(QWidget *dialog)
{
    QStringList names;
    const auto *rows = dialog->findChild<QListWidget *>(QStringLiteral("rows"));
    // Counts the rows the list holds, hidden or not. The search test therefore expects filtered
    // rows to leave the list rather than just be hidden.
    for (int i = 0; i < rows->count(); ++i)
        names.append(rows->item(i)->text());
    return names;
}

// Sets the check mark directly instead of clicking, so a row that is already ticked stays ticked.
// The name must match exactly one row of the list as it is filtered now.
void TestTaskForms::tick(QWidget *dialog, const QString &name)
{
    const QList<QListWidgetItem *> found =
        dialog->findChild<QListWidget *>(QStringLiteral("rows"))->findItems(name, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    found.front()->setCheckState(Qt::Checked);
}

void TestTaskForms::createFromAProjectReachesTheServer()
{
    CreateTaskScreen *form = openCreate(parsed(R"({"id":7,"state":"open","priority":"high"})").as_object());
    // Becomes null when the form is destroyed, which is how the test sees that saving closed it.
    // The plain pointer must not be used from then on.
    const QPointer<CreateTaskScreen> alive(form);
    QVERIFY(loaded(form));
    // The project in the record has no type; the form chooses "Task" by itself, which goes out as
    // "10" below.
    QCOMPARE(field(form, "type")->combo()->currentText(), QStringLiteral("Task"));
    QCOMPARE(field(form, "state")->value(), std::optional<QString>(QStringLiteral("open")));
    QVERIFY(form->findChild<QWidget *>(QStringLiteral("project"))->isVisible());
    typeTitle(form, QStringLiteral("T"));
    pickDate(form, QDate(2025, 3, 5));
    // Day, month and year without leading zeros: 5 March 2025 reads 5/3/2025.
    QCOMPARE(form->findChild<QLabel *>(QStringLiteral("dueDateText"))->text(), QStringLiteral("5/3/2025"));

    saveButton(form)->click();
    QTRY_VERIFY(!alive);
    QCOMPARE(_created, 1);
    QCOMPARE(_fx.navigator->depth(), 1); // the progress dialog went with the form
    QVERIFY(_fx.messenger->bars.isEmpty());

    const QStringList sent = _fx.replayed(createPath);
    // The project's id 7 goes out as the string "7", the untouched description as an empty string
    // and not null, and the picked day as midnight without a zone letter.
    QCOMPARE(sent, QStringList{R"({"title":"T","description":"","state":"open","employees":[],"parent_id":"7",)"
                               R"("task_type":"10","priority":"high","due_date":"2025-03-05 00:00:00.000"})"});
    // The model is named in the query, not in the body.
    QCOMPARE(_fx.server->requestsTo(createPath).front().query.toString(), QStringLiteral("model=Task"));
}

void TestTaskForms::projectFieldFollowsTheType_data()
{
    // "field=id" chooses, "clear=field" presses the field's ×.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("projectShown");
    // Both sent columns hold JSON text, so null and the string "10" with its quotes can be told
    // apart.
    QTest::addColumn<QString>("sentType");
    QTest::addColumn<QString>("sentParent");

    QTest::newRow("no type") << QStringList{} << false << "null"
                             << "null";
    QTest::newRow("type 10") << QStringList{"type=10"} << true << R"("10")"
                             << "null";
    // Changing the type to 100 hides the project field but does not empty it: 881 is still sent as
    // the parent.
    QTest::newRow("a project, then another type")
        << QStringList{"type=10", "project=881", "type=100"} << false << R"("100")"
        << R"("881")";
    // Only the field's own clear button takes the project away, so here the parent is null.
    // Compare the row above, with the same types chosen.
    QTest::newRow("project cleared first")
        << QStringList{"type=10", "project=881", "clear=project", "type=100"} << false << R"("100")"
        << "null";
    // Clearing the type works like changing it: the field is hidden and 880 stays.
    QTest::newRow("type cleared") << QStringList{"type=10", "project=880", "clear=type"} << false << "null"
                                  << R"("880")";
}

void TestTaskForms::projectFieldFollowsTheType()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, projectShown);
    QFETCH(QString, sentType);
    QFETCH(QString, sentParent);
    CreateTaskScreen *form = openCreate();
    QVERIFY(loaded(form));
    QVERIFY(!form->findChild<QWidget *>(QStringLiteral("project"))->isVisible());
    for (const QString &step : steps) {
        // Splits a step at its first "=": "type=10" gives the field "type" and the id "10", while
        // "clear=project" gives the word "clear" and the field "project".
        const QString name = step.section(u'=', 0, 0);
        const QString value = step.section(u'=', 1);
        if (name == u"clear")
            QTest::mouseClick(field(form, value.toLatin1().constData())->clearButton(), Qt::LeftButton);
        else
            choose(form, name.toLatin1().constData(), value);
    }
    // Has to be checked before saving, since a successful save closes the form.
    QCOMPARE(form->findChild<QWidget *>(QStringLiteral("project"))->isVisible(), projectShown);

    // Title and state are the two fields that checksRefuseSave shows to be required; without them
    // nothing would reach the outbox.
    typeTitle(form, QStringLiteral("Survey"));
    choose(form, "state", QStringLiteral("open"));
    saveButton(form)->click();
    QTRY_COMPARE(_created, 1);
    const QStringList sent = _fx.replayed(createPath);
    QCOMPARE(sent.size(), 1);
    const Json::Object body = parsed(sent.front()).as_object();
    QCOMPARE(written(body.at("task_type")), sentType);
    QCOMPARE(written(body.at("parent_id")), sentParent);
}

void TestTaskForms::checksRefuseSave_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("chooseState");
    QTest::addColumn<bool>("titleMarked");
    QTest::addColumn<bool>("stateMarked");

    QTest::newRow("empty title") << "" << true << true << false;
    QTest::newRow("no state") << "Survey" << false << false << true;
    QTest::newRow("neither") << "" << false << true << true;
}

void TestTaskForms::checksRefuseSave()
{
    QFETCH(QString, title);
    QFETCH(bool, chooseState);
    QFETCH(bool, titleMarked);
    QFETCH(bool, stateMarked);
    CreateTaskScreen *form = openCreate();
    QVERIFY(loaded(form));
    typeTitle(form, title);
    if (chooseState)
        choose(form, "state", QStringLiteral("in_progress"));
    saveButton(form)->click();

    // Compared right after the click, without waiting: the checks refuse before anything else
    // starts.
    QCOMPARE(_fx.navigator->top(), form); // no progress dialog
    // The error has two levels: no value means unmarked, and an empty string means marked without
    // a message. Comparing with an empty string alone would not separate them.
    QCOMPARE(field(form, "state")->error(), stateMarked ? std::optional<QString>(QString()) : std::nullopt);
    auto *titleField = form->findChild<OutlinedTextField *>(QStringLiteral("title"));
    QCOMPARE(titleField->errorText(), QString()); // marked, if at all, without a message
    // validate() is true for a title that passes, hence the negation.
    QCOMPARE(titleField->validate(), !titleMarked);
    QVERIFY(_fx.items().isEmpty());
    QCOMPARE(_created, 0);
    QVERIFY(isOpen(form));
}

void TestTaskForms::refusedStatesOfferNoOptions()
{
    _fx.server->script("GET", QStringLiteral("/api/getStatusTask"),
                       ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    // The project brings the state "open", but the refused look-up leaves no list in which it
    // could be found.
    CreateTaskScreen *form = openCreate(parsed(R"({"id":880,"state":"open","priority":"high"})").as_object());
    QVERIFY(loaded(form));
    LabelledDropdown *state = field(form, "state");
    QVERIFY(!state->combo()->isEnabled());
    QCOMPARE(state->combo()->placeholderText(), QStringLiteral("No options available"));
    QCOMPARE(state->value(), std::nullopt);
    QCOMPARE(state->heldValue(), std::optional<QString>(QStringLiteral("open"))); // held from the project, not shown
    QVERIFY(state->clearButton()->isVisible());

    typeTitle(form, QStringLiteral("Survey"));
    saveButton(form)->click();
    // The held "open" does not count for the check. Only a value that an item of the list carries
    // lets the form be saved.
    QCOMPARE(state->error(), std::optional<QString>(QString()));
    QVERIFY(_fx.items().isEmpty());
    QVERIFY(isOpen(form));
    // A look-up that fails with a 500 is quiet, unlike the 429 in rateLimitedLookupShowsOneBar.
    QVERIFY(_fx.messenger->bars.isEmpty());
}

void TestTaskForms::titleOfBlanksGoesAsTyped()
{
    CreateTaskScreen *form = openCreate();
    QVERIFY(loaded(form));
    // Three blanks pass the check that an empty title fails, and they are sent untrimmed.
    typeTitle(form, QStringLiteral("   "));
    choose(form, "state", QStringLiteral("on_hold"));
    choose(form, "priority", QStringLiteral("urgent"));
    saveButton(form)->click();
    QTRY_COMPARE(_created, 1);
    // Fields that were not chosen are sent as null and not left out, while the owners are an empty
    // list.
    QCOMPARE(_fx.replayed(createPath),
             QStringList{R"({"title":"   ","description":"","state":"on_hold","employees":[],"parent_id":null,)"
                         R"("task_type":null,"priority":"urgent","due_date":null})"});
}

void TestTaskForms::rateLimitedLookupShowsOneBar()
{
    _fx.server->script("GET", QStringLiteral("/api/getPrioritiesTask"),
                       ScriptedAnswer::jsonText(429, R"({"message":"Too Many Attempts."})"));
    CreateTaskScreen *form = openCreate();
    QVERIFY(loaded(form));
    // Compares the whole list, so a second bar would fail as well as a missing one.
    QCOMPARE(_fx.messenger->bars, QList<SnackBar>{Bars::rateLimited()});
    // Only the refused list is switched off; the state's look-up was answered and stays usable.
    QVERIFY(!field(form, "priority")->combo()->isEnabled());
    QVERIFY(field(form, "state")->combo()->isEnabled());
}

void TestTaskForms::employeesFallBackToTheStoredCopy()
{
    // Written before the form opens, because the form turns to the stored copy as soon as its own
    // request fails. run() finishes the write before the next line.
    run(HiveService::writeData(QStringLiteral("employees"), parsed(R"([{"id":"30","name":"Stored Planner"}])")));
    _fx.server->script("GET", QStringLiteral("/api/getEmployees"),
                       ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    CreateTaskScreen *form = openCreate();
    QVERIFY(loaded(form));
    // The stored copy is a list of objects, whereas the server's answer is an object from id to
    // name. The form has to take both.
    QCOMPARE(written(Json::Value(form->employees())), QStringLiteral(R"([{"id":"30","name":"Stored Planner"}])"));
    QVERIFY(form->findChild<QWidget *>(QStringLiteral("ownersBox"))->isVisible());
    QVERIFY(!form->findChild<QLabel *>(QStringLiteral("ownersEmpty"))->isVisible());
    QWidget *dialog = openOwners(form);
    QVERIFY(dialog);
    QCOMPARE(rowNames(dialog), QStringList{"Stored Planner"});
}

void TestTaskForms::saveShowsWithTheFirstList()
{
    // These four never answer, so loaded() would time out here; the test follows the count of
    // running look-ups itself.
    for (const char *path :
         {"/api/getStatusTask", "/api/getTypesTask", "/api/getParentsTask", "/api/getPrioritiesTask"})
        _fx.server->script("GET", QString::fromLatin1(path), ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang));
    _fx.server->script("GET", QStringLiteral("/api/getEmployees"),
                       ScriptedAnswer::jsonText(200, R"({"5":"X","6":"Y"})"));
    CreateTaskScreen *form = openCreate();
    // Read straight after opening, before the event loop has run, so no answer can have come in
    // yet.
    QVERIFY(form->isLoading());
    QVERIFY(!saveButton(form)->isVisible());
    QVERIFY(form->findChild<QWidget *>(QStringLiteral("saving"))->isVisible());
    // Five look-ups started and only the employees have answered. That one answer is enough to end
    // the loading state and bring the save button in place of the busy sign.
    QTRY_COMPARE(form->loadsRunning(), 4);
    QVERIFY(!form->isLoading());
    QVERIFY(saveButton(form)->isVisible());
    QVERIFY(!form->findChild<QWidget *>(QStringLiteral("saving"))->isVisible());
    QCOMPARE(form->employees().size(), std::size_t(2));
    QVERIFY(form->statuses().empty());
}

void TestTaskForms::ownersDialogSearchKeepsTicks()
{
    _fx.server->script("GET", QStringLiteral("/api/getEmployees"),
                       ScriptedAnswer::jsonText(200, R"({"1":"Manager","2":"Planner","3":"Dispatcher"})"));
    CreateTaskScreen *form = openCreate();
    QVERIFY(loaded(form));
    QCOMPARE(form->findChild<QLabel *>(QStringLiteral("ownersText"))->text(), QStringLiteral("Owners"));

    QWidget *dialog = openOwners(form);
    QVERIFY(dialog);
    QCOMPARE(rowNames(dialog), (QStringList{"Manager", "Planner", "Dispatcher"}));
    // Ticked before the search, which then takes this row out of the list. The tick has to outlive
    // its row.
    tick(dialog, QStringLiteral("Dispatcher"));
    // The search ignores case and matches inside a name: "AN" is found in Manager and Planner but
    // not in Dispatcher.
    dialog->findChild<QLineEdit *>(QStringLiteral("search"))->setText(QStringLiteral("AN"));
    QCOMPARE(rowNames(dialog), (QStringList{"Manager", "Planner"}));
    tick(dialog, QStringLiteral("Planner"));
    dialog->findChild<QPushButton *>(QStringLiteral("done"))->click();
    QTRY_COMPARE(_fx.navigator->top(), form);
    settleEventLoop();
    // The ids come in the order of ticking, Dispatcher (3) before Planner (2), not in the order of
    // the list. The text below and the body sent to the server keep the same order.
    QCOMPARE(form->selectedEmployees(), (QStringList{"3", "2"}));
    QCOMPARE(form->findChild<QLabel *>(QStringLiteral("ownersText"))->text(), QStringLiteral("Dispatcher\nPlanner"));

    typeTitle(form, QStringLiteral("Dispatch"));
    choose(form, "state", QStringLiteral("open"));
    saveButton(form)->click();
    QTRY_COMPARE(_created, 1);
    const QStringList sent = _fx.replayed(createPath);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(written(parsed(sent.front()).as_object().at("employees")), QStringLiteral(R"(["3","2"])"));
}

void TestTaskForms::dismissingTheOwnersDialogKeepsTheOwners()
{
    CreateTaskScreen *form = openCreate();
    QVERIFY(loaded(form));
    QWidget *dialog = openOwners(form);
    QVERIFY(dialog);
    tick(dialog, QStringLiteral("Omar Haddad"));
    dialog->findChild<QPushButton *>(QStringLiteral("done"))->click();
    QTRY_COMPARE(_fx.navigator->top(), form);
    settleEventLoop();
    // The demo backend knows Omar Haddad under the id 17. This confirmed choice is what both ways
    // of dismissing must leave alone.
    QCOMPARE(form->selectedEmployees(), QStringList{"17"});

    // Runs once with a click outside and once with Escape. The second round also shows that the
    // first left the form able to open the dialog again.
    for (const bool escape : {false, true}) {
        dialog = openOwners(form);
        QVERIFY(dialog);
        // A tick that is not confirmed with "done" has to be dropped, or a second owner would show
        // up in the checks below.
        tick(dialog, QStringLiteral("Ann Keller"));
        // Key and click go to the dialog's parent, since a press inside the dialog would not
        // dismiss it.
        if (escape)
            QTest::keyClick(dialog->parentWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2)); // outside the dialog
        QTRY_COMPARE(_fx.navigator->top(), form);
        settleEventLoop();
        QCOMPARE(form->selectedEmployees(), QStringList{"17"});
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("ownersText"))->text(), QStringLiteral("Omar Haddad"));
    }
}

void TestTaskForms::formsDifferInOwnersTexts_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("emptyText");
    QTest::addColumn<QString>("titleFamily");
    // The create form takes its text from the translations, while the edit form has a fixed
    // English one. The difference is kept on purpose by these rows.
    QTest::newRow("create") << false << AppTranslations::tr(QStringLiteral("Resources.Sections.empty")) << "ABeeZee";
    QTest::newRow("edit") << true << "No items available"
                          << "DMSans";
}

void TestTaskForms::formsDifferInOwnersTexts()
{
    QFETCH(bool, edit);
    QFETCH(QString, emptyText);
    QFETCH(QString, titleFamily);
    // No employees at all: the owners' place holds its text and opens nothing.
    _fx.server->script("GET", QStringLiteral("/api/getEmployees"),
                       ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    // The two branches give pointers to different classes, for which the conditional operator
    // finds no common type by itself. Casting one to the shared base is enough; the other then
    // converts.
    TaskFormFrame *form = edit ? static_cast<TaskFormFrame *>(openEdit(editedTask)) : openCreate();
    QVERIFY(loaded(form));
    const auto *empty = form->findChild<QLabel *>(QStringLiteral("ownersEmpty"));
    QVERIFY(empty->isVisible());
    QCOMPARE(empty->text(), emptyText);
    QVERIFY(!form->findChild<QWidget *>(QStringLiteral("ownersBox"))->isVisible());
    // Called directly because the hidden box cannot be clicked. It has to finish at once and open
    // nothing, as there is nobody to choose.
    run(form->_chooseOwners());
    QCOMPARE(_fx.navigator->top(), form);
    _fx.navigator->pop();

    // Takes the scripted 500 away, so that the second form gets its employees and its owners box
    // can be opened.
    _fx.server->clearScripts();
    form = edit ? static_cast<TaskFormFrame *>(openEdit(editedTask)) : openCreate();
    QVERIFY(loaded(form));
    QWidget *dialog = openOwners(form);
    QVERIFY(dialog);
    const auto *title = dialog->findChild<QLabel *>(QStringLiteral("title"));
    QCOMPARE(title->text(), QStringLiteral("Owners"));
    QCOMPARE(title->font().family(), titleFamily);
}

void TestTaskForms::editSendsWhatDiffersFromTheRecord_data()
{
    QTest::addColumn<QString>("task");
    // "none", "empty description", "clear priority", "pick 2025-03-06"
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("sent");

    const QString task = QString::fromLatin1(editedTask);
    // State, owners and due date are sent even if nothing was changed; title, type and priority
    // are left out when they equal the record. The number 3 and the id 5 go out as strings, and
    // the date gets a blank and milliseconds but keeps its Z.
    const QString unchanged =
        QStringLiteral(R"({"state":"3","employees":["5"],"due_date":"2025-03-05 10:30:00.000Z"})");
    QTest::newRow("unchanged") << task << "none"
                               << "5/3/2025" << unchanged;
    // An emptied description is not sent at all, so the body is the same as for an unchanged
    // record. The cleared priority in the next row behaves alike.
    QTest::newRow("description emptied") << task << "empty description"
                                         << "5/3/2025" << unchanged;
    QTest::newRow("priority cleared") << task << "clear priority"
                                      << "5/3/2025" << unchanged;
    // A picked day replaces the time as well: midnight, and without the Z that the record's date
    // had.
    QTest::newRow("6 March picked") << task << "pick 2025-03-06"
                                    << "6/3/2025"
                                    << R"({"state":"3","employees":["5"],"due_date":"2025-03-06 00:00:00.000"})";
    QString local = task;
    // A date without a zone stays without one: the same clock is sent, with no Z at the end.
    local.replace(QStringLiteral("2025-03-05T10:30:00Z"), QStringLiteral("2025-03-05 10:30:00"));
    QTest::newRow("local record date") << local << "none"
                                       << "5/3/2025"
                                       << R"({"state":"3","employees":["5"],"due_date":"2025-03-05 10:30:00.000"})";
    QString offset = task;
    // 23:30 at two hours behind UTC is 01:30 UTC on the next day. Both the label and the body
    // therefore show 6 March.
    offset.replace(QStringLiteral("2025-03-05T10:30:00Z"), QStringLiteral("2025-03-05T23:30:00-02:00"));
    QTest::newRow("a zone gives UTC") << offset << "none"
                                      << "6/3/2025"
                                      << R"({"state":"3","employees":["5"],"due_date":"2025-03-06 01:30:00.000Z"})";
    QString noDate = task;
    // The comma is cut out together with the field, so the text remains valid JSON. The key is
    // then missing from the body, not null.
    noDate.replace(QStringLiteral(R"(,"due_date":"2025-03-05T10:30:00Z")"), QString());
    QTest::newRow("no due date") << noDate << "none"
                                 << "Due Date"
                                 << R"({"state":"3","employees":["5"]})";
}

void TestTaskForms::editSendsWhatDiffersFromTheRecord()
{
    QFETCH(QString, task);
    QFETCH(QString, change);
    QFETCH(QString, label);
    QFETCH(QString, sent);
    scriptEditLookups(*_fx.server);
    // The temporary bytes live until the call returns, and openEdit() has parsed them by then.
    EditTaskScreen *form = openEdit(task.toUtf8().constData());
    const QPointer<EditTaskScreen> alive(form);
    QVERIFY(loaded(form));
    QCOMPARE(field(form, "state")->value(), std::optional<QString>(QStringLiteral("3")));
    QCOMPARE(field(form, "priority")->value(), std::optional<QString>(QStringLiteral("1")));
    QVERIFY(form->findChild<QWidget *>(QStringLiteral("project"))->isVisible());
    QCOMPARE(form->findChild<QLabel *>(QStringLiteral("ownersText"))->text(), QStringLiteral("X"));
    // "none" matches no branch and leaves the form alone. For "pick 2025-03-06", mid(5) cuts off
    // "pick " and leaves the ISO date.
    if (change == u"empty description")
        form->findChild<OutlinedTextField *>(QStringLiteral("description"))->textArea()->clear();
    else if (change == u"clear priority")
        QTest::mouseClick(field(form, "priority")->clearButton(), Qt::LeftButton);
    else if (change.startsWith(u"pick "))
        pickDate(form, QDate::fromString(change.mid(5), Qt::ISODate));
    // Read before saving, because the form and its labels are destroyed afterwards.
    QCOMPARE(form->findChild<QLabel *>(QStringLiteral("dueDateText"))->text(), label);

    saveButton(form)->click();
    QTRY_VERIFY(!alive);
    const QStringList bodies = _fx.replayed(editPath);
    QCOMPARE(bodies, QStringList{sent});
    // The record's id travels in the query only; the body holds nothing but fields.
    QCOMPARE(_fx.server->requestsTo(editPath).front().query.toString(), QStringLiteral("model=Task&id=42"));
}

void TestTaskForms::stateNoItemCarriesBlocksSave()
{
    scriptEditLookups(*_fx.server);
    QString task = QString::fromLatin1(editedTask);
    // The look-up knows the states 3 and 4, so 9 has no item to show, although the look-up itself
    // succeeded.
    task.replace(QStringLiteral(R"("state":3)"), QStringLiteral(R"("state":"9")"));
    EditTaskScreen *form = openEdit(task.toUtf8().constData());
    QVERIFY(loaded(form));
    LabelledDropdown *state = field(form, "state");
    QCOMPARE(state->value(), std::nullopt);
    QCOMPARE(state->combo()->currentIndex(), -1);
    QVERIFY(state->clearButton()->isVisible()); // the held value can still be cleared

    saveButton(form)->click();
    QCOMPARE(state->error(), std::optional<QString>(QString()));
    QVERIFY(isOpen(form));
    QVERIFY(_fx.items().isEmpty());

    // Choosing a listed state is enough to make the same form savable again.
    choose(form, "state", QStringLiteral("4"));
    saveButton(form)->click();
    QTRY_VERIFY(!isOpen(form));
    QCOMPARE(_fx.replayed(editPath),
             QStringList{R"({"state":"4","employees":["5"],"due_date":"2025-03-05 10:30:00.000Z"})"});
}

void TestTaskForms::identicalEditsQueueOne()
{
    scriptEditLookups(*_fx.server);
    // Both rounds open the same record and save it unchanged, so they produce the same body for
    // the same task.
    for (int round = 0; round < 2; ++round) {
        EditTaskScreen *form = openEdit(editedTask);
        QVERIFY(loaded(form));
        saveButton(form)->click();
        QTRY_VERIFY(!isOpen(form));
    }
    // Counted before replaying, which shows that the second entry was not queued in the first
    // place, rather than dropped on sending.
    QCOMPARE(_fx.items().size(), 1);
    QCOMPARE(_fx.replayed(editPath).size(), 1);
}

void TestTaskForms::refusedOutboxKeepsTheForm_data()
{
    QTest::addColumn<bool>("edit");
    QTest::newRow("create") << false;
    QTest::newRow("edit") << true;
}

void TestTaskForms::refusedOutboxKeepsTheForm()
{
    QFETCH(bool, edit);
    // The outbox's data file is taken by a folder: the box cannot be opened, whatever the rights.
    run(QueueSystem::resetForTesting());
    // mkpath creates a folder under the name of the data file. This has to follow the reset above,
    // so that the next save must open the box anew and meets the folder.
    QVERIFY(QDir().mkpath(_fx.boxFolder() + QStringLiteral("/queue_system.hive")));
    if (edit)
        scriptEditLookups(*_fx.server);
    TaskFormFrame *form = edit ? static_cast<TaskFormFrame *>(openEdit(editedTask)) : openCreate();
    QVERIFY(loaded(form));
    // The create form needs a title and a state to pass its checks and get as far as the outbox.
    // The edit form has both from its record.
    if (!edit) {
        typeTitle(form, QStringLiteral("Kept"));
        choose(form, "state", QStringLiteral("open"));
    }
    const ConsoleRecorder console;
    saveButton(form)->click();

    // The bar marks the end of the failed save; the checks below would be too early without this
    // wait.
    QTRY_COMPARE(_fx.messenger->bars.size(), 1);
    const SnackBar bar = _fx.messenger->bars.front();
    QCOMPARE(bar.text, AppTranslations::tr(QStringLiteral("Messages.error_occurred")));
    QCOMPARE(bar.background, QColor::fromRgba(0xFFF44336));
    QCOMPARE(_fx.navigator->top(), form); // open, and no progress dialog left over it
    QCOMPARE(_created, 0);
    // What was in the form is still there after the failure: the typed title when creating, the
    // record's when editing.
    QCOMPARE(form->titleController()->text(), edit ? QStringLiteral("A") : QStringLiteral("Kept"));
    // The loading state has to end on failure too, since the save button is hidden while it lasts
    // and the user could not try again.
    QCOMPARE(form->isLoading(), false);
    QVERIFY(saveButton(form)->isVisible());
    QVERIFY(console.containsText(QStringLiteral("Error: ")));
}

QTEST_MAIN(TestTaskForms)
#include "test_task_forms.moc"
