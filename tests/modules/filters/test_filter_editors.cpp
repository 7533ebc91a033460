// The saved-filter editors against the stand-in backend.
#include "demo_backend.h"
#include "modules/filters/Ticket/ticket_create_filter_screen.h"
#include "modules/filters/leads/leads_create_filter_screen.h"
#include "modules/filters/smsChat/sms_chat_create_filter_screen.h"
#include "modules/filters/task/task_create_filter_screen.h"
#include "platform/navigator.h"
#include "support/api_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Drives four filter editors the way a user would and checks what reaches the scripted server,
// which toasts and dialogs appear and which page ends up on top. Before a test function or data
// row runs, init() builds the server, a window and a navigator holding one plain page. A test
// scripts special answers first, because opening an editor sends its look-ups, and then gets a
// loaded editor from openLoaded(). It finds fields and buttons by object name, works them and
// waits for the outcome with the QTRY macros or QCoro::waitFor. cleanup() then takes the setup
// down in an order that keeps pointers to it valid.
enum class Editor { Ticket, Task, Leads, SmsChat };

const QString createPath = QStringLiteral("/api/create");

// Returns a new page without a parent, so the caller has to hand it on; open() gives it straight
// to the navigator. The switch has no default, which lets a compiler warn when an enumerator is
// added without a case. The final nullptr is reached only by a value outside the enum.
FilterEditorFrame *made(Editor editor)
{
    switch (editor) {
    case Editor::Ticket: return new TicketCreateFilterScreen;
    case Editor::Task: return new TaskCreateFilterScreen;
    case Editor::Leads: return new LeadsCreateFilterScreen;
    case Editor::SmsChat: return new SmsChatCreateFilterScreen;
    }
    return nullptr;
}

// Reduces items to their ids in list order, so that one string-list comparison checks both content
// and order.
QStringList ids(const QList<ChoiceItem> &items)
{
    QStringList made;
    for (const ChoiceItem &item : items)
        made.append(item.id);
    return made;
}

} // namespace

// Lets the data tables carry these types: addColumn, the row operators and QFETCH pass values
// through Qt's metatype system. The macro has to stand at global scope, hence its place after the
// unnamed namespace closes.
Q_DECLARE_METATYPE(Editor)
Q_DECLARE_METATYPE(ScriptedAnswer)

class TestFilterEditors : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() and cleanup() by name around each test function, and again around each
    // row of a data-driven one. No row therefore sees requests, toasts or pages left by another.
    void init();
    void cleanup();

    // A slot whose name ends in _data is not run as a test. It fills the table for the slot of the
    // same name without the suffix, so both have to be renamed together.
    void savesTheFilterInItsKeyOrder_data();
    void savesTheFilterInItsKeyOrder();
    void lookupItemsKeepTheAnswersOrder_data();
    void lookupItemsKeepTheAnswersOrder();
    void aLookupOfTheWrongShapeLeavesOnlyItsFieldEmpty();
    void emptyNameShowsTheDialogAndSendsNothing_data();
    void emptyNameShowsTheDialogAndSendsNothing();
    void tickedItemsHiddenBySearchStayTicked();
    void dismissingTheDialogKeepsTheEarlierChoice();
    void saveOutcome_data();
    void saveOutcome();
    void backDuringASaveClosesNothingTwice();
    void saveCannotRunTwiceAtOnce();
    void smsEditorTexts();

private:
    // Puts a new editor on top of the first page and returns at once, with its look-ups possibly
    // still under way.
    FilterEditorFrame *open(Editor editor);
    // The page with its look-ups answered.
    FilterEditorFrame *openLoaded(Editor editor);
    // Texts of the toasts now present anywhere under the window, so one is found even after the
    // editor that caused it has closed.
    QStringList toasts() const;
    // Returns the navigator's top page if it carries the given object name, else nullptr. A dialog
    // covered by another page counts as not shown.
    QWidget *dialog(const char *name) const;

    ApiFixture _api;
    // Built on the server inside _api, so it has to go before _api.tearDown().
    std::unique_ptr<DemoBackend> _demo;
    std::unique_ptr<QWidget> _window;
    // Owned by _window as its child; it must not be deleted separately.
    Navigator *_navigator = nullptr;
    // The page at the bottom of the stack. With it alone the depth is 1, and with an editor open
    // it is 2.
    QWidget *_first = nullptr;
};

void TestFilterEditors::init()
{
    QVERIFY(_api.setUp());
    // The saved id is what the expected bodies show as "user_id":5, so changing it here means
    // changing each row of the save test.
    QVERIFY(run(CacheHelper::saveData(QStringLiteral("id"), Json::Value(5))));
    _demo = std::make_unique<DemoBackend>(*_api.server);
    _window = std::make_unique<QWidget>();
    _window->resize(900, 900);
    _navigator = new Navigator(_window.get());
    _navigator->resize(900, 900);
    // Registers this test's navigator as the shared one. It has to happen before an editor opens,
    // so that code reaching the navigator through the key finds this one.
    Navigator::setNavigatorKey(_navigator);
    _first = new QWidget;
    _navigator->open(_first);
    _window->show();
    // Visibility checks and simulated mouse presses need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void TestFilterEditors::cleanup()
{
    // The shared key is cleared first, so that it never points to the navigator that the next line
    // destroys along with the window.
    Navigator::setNavigatorKey(nullptr);
    _window.reset();
    // Objects passed to deleteLater() are normally deleted by the event loop. Sending those events
    // here finishes the deletions while the server still exists, rather than during the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _demo.reset();
    _api.tearDown();
}

FilterEditorFrame *TestFilterEditors::open(Editor editor)
{
    FilterEditorFrame *screen = made(editor);
    _navigator->open(screen);
    return screen;
}

FilterEditorFrame *TestFilterEditors::openLoaded(Editor editor)
{
    // The number of requests an editor sends on opening. Task has four look-up fields but sends
    // three requests, because Employees and Created By are both filled from /api/getEmployees. The
    // SMS editor sends none. An editor that gains or loses a look-up needs its number changed
    // here, or every test using it times out.
    const qsizetype lookups = editor == Editor::Ticket  ? 5
                              : editor == Editor::Task  ? 3
                              : editor == Editor::Leads ? 1
                                                        : 0;
    FilterEditorFrame *screen = open(editor);
    // Every look-up answered and its items shown.
    [&] { QTRY_COMPARE(_api.server->requests().size(), lookups); }();
    // The count above shows only that the requests arrived at the server. This pause gives the
    // answers time to travel back and fill the fields.
    QTest::qWait(50);
    return screen;
}

QStringList TestFilterEditors::toasts() const
{
    QStringList texts;
    // Searches below the window at any depth, relying on toasts being labels with the object name
    // "toast".
    for (const QLabel *toast : _window->findChildren<QLabel *>(QStringLiteral("toast")))
        texts.append(toast->text());
    return texts;
}

QWidget *TestFilterEditors::dialog(const char *name) const
{
    QWidget *top = _navigator->top();
    return top && top->objectName() == QLatin1String(name) ? top : nullptr;
}

void TestFilterEditors::savesTheFilterInItsKeyOrder_data()
{
    QTest::addColumn<Editor>("editor");
    QTest::addColumn<QString>("name");
    // "Label=option" picks a drop-down entry, "Label+id" ticks an item, "search=text" types the search.
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QString>("expected");

    // The expected text is compared character for character, so the order of the keys matters, not
    // just their values. In these raw strings a double backslash stays as two characters, which is
    // how JSON writes the single one in App\Models\Ticket. With nothing chosen, the ticket editor
    // still sends a search on "subject" and a sort by "ticket_number" ascending.
    QTest::newRow("ticket, only a name")
        << Editor::Ticket << "X" << QStringList()
        << R"({"model":"Filter","name":"X","filter_model":"App\\Models\\Ticket","user_id":5,"filter":{"period":null,)"
           R"("search":[{"type":"like","value":"","attribute":"subject"}],"filters":[{"value":[],"attribute":"list_ticket_types"},)"
           R"({"value":[],"attribute":"priority"},{"value":[],"attribute":"list_status"},{"value":[],"attribute":"employee_id"},)"
           R"({"value":[],"attribute":"team_id"}],"sorting":[{"attribute":"ticket_number","direction":"asc"}]}})";
    // The name is two blanks, which count as a name and are sent untrimmed. The ids inside
    // "priority" follow the order of ticking, while the attributes keep their fixed order although
    // Type is ticked after Priority and Status.
    QTest::newRow("ticket, every choice")
        << Editor::Ticket << "  "
        << QStringList{"Searching Field=Status",
                       "Sorting Field=Created Date",
                       "Sorting Type=Descending",
                       "search=printer",
                       "Priority+high",
                       "Priority+urgent",
                       "Status+open",
                       "Type+3",
                       "Employees+14",
                       "Teams+4"}
        << R"({"model":"Filter","name":"  ","filter_model":"App\\Models\\Ticket","user_id":5,"filter":{"period":null,)"
           R"("search":[{"type":"like","value":"printer","attribute":"list_status"}],"filters":[{"value":["3"],"attribute":"list_ticket_types"},)"
           R"({"value":["high","urgent"],"attribute":"priority"},{"value":["open"],"attribute":"list_status"},{"value":["14"],"attribute":"employee_id"},)"
           R"({"value":["4"],"attribute":"team_id"}],"sorting":[{"attribute":"created_at","direction":"desc"}]}})";
    // Choosing a sorting field and then its first, label-like entry must bring back the default
    // "ticket_number", not leave "updated_at" or send an empty attribute.
    QTest::newRow("ticket, sorting field set back to none")
        << Editor::Ticket << "Mine" << QStringList{"Sorting Field=Updated Date", "Sorting Field=Select Sorting Field"}
        << R"({"model":"Filter","name":"Mine","filter_model":"App\\Models\\Ticket","user_id":5,"filter":{"period":null,)"
           R"("search":[{"type":"like","value":"","attribute":"subject"}],"filters":[{"value":[],"attribute":"list_ticket_types"},)"
           R"({"value":[],"attribute":"priority"},{"value":[],"attribute":"list_status"},{"value":[],"attribute":"employee_id"},)"
           R"({"value":[],"attribute":"team_id"}],"sorting":[{"attribute":"ticket_number","direction":"asc"}]}})";
    // Unlike the ticket editor, this one sends "search" and "sorting" as null and puts its sort
    // choices among the filters, where an unset one is an empty array.
    QTest::newRow("task, only a name")
        << Editor::Task << "T" << QStringList()
        << R"({"model":"Filter","name":"T","filter_model":"App\\Models\\Task","user_id":5,"filter":{"period":null,"search":null,)"
           R"("filters":[{"value":[],"attribute":"task_type"},{"value":[],"attribute":"state"},{"value":[],"attribute":"employee_id"},)"
           R"({"value":[],"attribute":"sort_type"},{"value":[],"attribute":"sort_by"},{"value":[],"attribute":"by"}],"sorting":null}})";
    // A chosen sort value goes out as a plain string, "desc" or "parent_id", whereas ticked items
    // go out as an array even when there is only one.
    QTest::newRow("task, descending by project")
        << Editor::Task << "T" << QStringList{"Sorting Type=Descending", "Sorting Field=Project"}
        << R"({"model":"Filter","name":"T","filter_model":"App\\Models\\Task","user_id":5,"filter":{"period":null,"search":null,)"
           R"("filters":[{"value":[],"attribute":"task_type"},{"value":[],"attribute":"state"},{"value":[],"attribute":"employee_id"},)"
           R"({"value":"desc","attribute":"sort_type"},{"value":"parent_id","attribute":"sort_by"},{"value":[],"attribute":"by"}],"sorting":null}})";
    // Employees and Created By show the same people but keep separate choices: id 12 has to appear
    // under both "employee_id" and "by".
    QTest::newRow("task, one person assigned and creator")
        << Editor::Task << "Mine" << QStringList{"Employees+12", "Created By+12", "Status+in_progress", "Type+10"}
        << R"({"model":"Filter","name":"Mine","filter_model":"App\\Models\\Task","user_id":5,"filter":{"period":null,"search":null,)"
           R"("filters":[{"value":["10"],"attribute":"task_type"},{"value":["in_progress"],"attribute":"state"},{"value":["12"],"attribute":"employee_id"},)"
           R"({"value":[],"attribute":"sort_type"},{"value":[],"attribute":"sort_by"},{"value":["12"],"attribute":"by"}],"sorting":null}})";
    QTest::newRow("lead, only a name")
        << Editor::Leads << "L" << QStringList()
        << R"({"model":"Filter","name":"L","filter_model":"App\\Models\\Leads","user_id":5,"filter":{"period":null,"search":null,)"
           R"("filters":[{"value":[],"attribute":"status"},{"value":[],"attribute":"sort_type"},{"value":[],"attribute":"sort_by"}],"sorting":null}})";
    // "qualified" is ticked before "new", the reverse of their order in the list, and the body
    // must keep the order of ticking.
    QTest::newRow("lead, statuses ascending by name")
        << Editor::Leads << "L"
        << QStringList{"Status+qualified", "Status+new", "Sorting Type=Ascending", "Sorting Field=Name"}
        << R"({"model":"Filter","name":"L","filter_model":"App\\Models\\Leads","user_id":5,"filter":{"period":null,"search":null,)"
           R"("filters":[{"value":["qualified","new"],"attribute":"status"},{"value":"asc","attribute":"sort_type"},)"
           R"({"value":"name","attribute":"sort_by"}],"sorting":null}})";
    QTest::newRow("sms, only a name")
        << Editor::SmsChat << "N" << QStringList()
        << R"({"model":"Filter","name":"N","filter_model":"App\\Models\\Chatgroup","user_id":5,"filter":{"period":null,"search":null,)"
           R"("filters":[{"value":[],"attribute":"status"}],"sorting":[{"attribute":"created_at","direction":"asc"}]}})";
    // The ids stay strings in the body, and "30" stays ahead of "0" because it was ticked first.
    QTest::newRow("sms, spam then new, descending by update")
        << Editor::SmsChat << "N" << QStringList{"Status+30", "Status+0", "Sort Type=Descending", "Sort By=Updated At"}
        << R"({"model":"Filter","name":"N","filter_model":"App\\Models\\Chatgroup","user_id":5,"filter":{"period":null,"search":null,)"
           R"("filters":[{"value":["30","0"],"attribute":"status"}],"sorting":[{"attribute":"updated_at","direction":"desc"}]}})";
    // The entry at the top of the drop-down repeats the field's label and means no choice, so
    // going back to it restores "asc".
    QTest::newRow("sms, sort type set back to its label")
        << Editor::SmsChat << "N" << QStringList{"Sort Type=Descending", "Sort Type=Sort Type"}
        << R"({"model":"Filter","name":"N","filter_model":"App\\Models\\Chatgroup","user_id":5,"filter":{"period":null,"search":null,)"
           R"("filters":[{"value":[],"attribute":"status"}],"sorting":[{"attribute":"created_at","direction":"asc"}]}})";
}

// Plays each row's choices into the editor, clicks save and compares the exact body that arrived.
void TestFilterEditors::savesTheFilterInItsKeyOrder()
{
    QFETCH(Editor, editor);
    QFETCH(QString, name);
    QFETCH(QStringList, choices);
    QFETCH(QString, expected);
    FilterEditorFrame *screen = openLoaded(editor);
    screen->nameField()->setText(name);
    for (const QString &choice : choices) {
        if (choice.startsWith(QLatin1String("search="))) {
            // Section 1 onwards is everything after the first equals sign, so "search=printer"
            // types "printer".
            screen->findChild<QLineEdit *>(QStringLiteral("searchText"))->setText(choice.section(u'=', 1));
        } else if (choice.contains(u'=')) {
            // Fields are found by their label, which is also their object name: "Sorting
            // Type=Descending" looks for "Sorting Type" and then for the entry "Descending".
            // Checking for a missing field or entry makes a misspelt choice fail with its own text
            // rather than crash or pass unnoticed.
            auto *field = screen->findChild<SingleChoiceField *>(choice.section(u'=', 0, 0));
            QVERIFY2(field, qPrintable(choice));
            const int index = field->box()->findText(choice.section(u'=', 1));
            QVERIFY2(index >= 0, qPrintable(choice));
            field->box()->setCurrentIndex(index);
        } else {
            auto *field = screen->findChild<MultiChoiceField *>(choice.section(u'+', 0, 0));
            QVERIFY2(field, qPrintable(choice));
            // Adds to what is already ticked instead of replacing it, so "Priority+high" followed
            // by "Priority+urgent" gives high, urgent.
            field->setSelectedIds(field->selectedIds() + QStringList{choice.section(u'+', 1)});
        }
    }
    // Forgets the look-ups, leaving only what the click on save sends.
    _api.server->clearRequests();
    screen->findChild<QAbstractButton *>(QStringLiteral("save"))->click();

    // Saving is asynchronous, so this waits for the request. It also makes the front() on the next
    // line valid, since the list then holds one entry.
    QTRY_COMPARE(_api.server->requestsTo(createPath).size(), 1);
    const RecordedRequest sent = _api.server->requestsTo(createPath).front();
    QCOMPARE(QString::fromUtf8(sent.body), expected);
    QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok"));
}

void TestFilterEditors::lookupItemsKeepTheAnswersOrder_data()
{
    QTest::addColumn<Editor>("editor");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("expectedIds");

    // Some look-ups wrap their items in "data" and others answer with the bare object, so each row
    // uses the form its path expects. The keys 9, 1, 5 are sorted neither by id nor by name (Zed,
    // Amy, Mid), so a parser that goes through a sorted map fails here.
    const QString inData = QStringLiteral(R"({"data":{"9":"Zed","1":"Amy","5":"Mid"}})");
    const QString whole = QStringLiteral(R"({"9":"Zed","1":"Amy","5":"Mid"})");
    const QStringList order{"9", "1", "5"};
    QTest::newRow("ticket types") << Editor::Ticket << "Type"
                                  << "/api/getTicketTypes" << inData << order;
    QTest::newRow("ticket statuses") << Editor::Ticket << "Status"
                                     << "/api/getTicketStatus" << inData << order;
    QTest::newRow("ticket priorities") << Editor::Ticket << "Priority"
                                       << "/api/getTicketPriority" << whole << order;
    QTest::newRow("ticket employees") << Editor::Ticket << "Employees"
                                      << "/api/getEmployees" << whole << order;
    QTest::newRow("ticket teams") << Editor::Ticket << "Teams"
                                  << "/api/getTeamNames" << whole << order;
    QTest::newRow("task employees") << Editor::Task << "Employees"
                                    << "/api/getEmployees" << whole << order;
    QTest::newRow("task creators") << Editor::Task << "Created By"
                                   << "/api/getEmployees" << whole << order;
    QTest::newRow("task statuses") << Editor::Task << "Status"
                                   << "/api/getStatusTask" << inData << order;
    QTest::newRow("task types") << Editor::Task << "Type"
                                << "/api/getTypesTask" << inData << order;
    QTest::newRow("lead statuses") << Editor::Leads << "Status"
                                   << "/api/getLeadsStatus" << whole << order;
    // The demo's own lists, as shipped.
    QTest::newRow("demo ticket types") << Editor::Ticket << "Type"
                                       << ""
                                       << "" << QStringList{"software", "hardware", "network", "account_access"};
    QTest::newRow("demo priorities") << Editor::Ticket << "Priority"
                                     << ""
                                     << "" << QStringList{"urgent", "high", "medium", "low"};
    QTest::newRow("demo lead statuses") << Editor::Leads << "Status"
                                        << ""
                                        << "" << QStringList{"new", "contacted", "qualified", "proposal", "lost"};
}

void TestFilterEditors::lookupItemsKeepTheAnswersOrder()
{
    QFETCH(Editor, editor);
    QFETCH(QString, field);
    QFETCH(QString, path);
    QFETCH(QString, answer);
    QFETCH(QStringList, expectedIds);
    // An empty path marks a row that checks the demo's own list. Otherwise the answer has to be in
    // place before openLoaded(), which sends the request.
    if (!path.isEmpty())
        _api.server->script("GET", path, ScriptedAnswer::jsonText(200, answer.toStdString()));
    FilterEditorFrame *screen = openLoaded(editor);
    auto *choices = screen->findChild<MultiChoiceField *>(field);
    QVERIFY(choices);
    QTRY_COMPARE(ids(choices->items()), expectedIds);
    if (!path.isEmpty()) {
        const RecordedRequest sent = _api.server->requestsTo(path).front();
        QCOMPARE(sent.method, QByteArray("GET"));
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(sent.header("Accept"), QByteArray("application/json"));
        // Together with the id check, this proves that the key "9" became the id and its value
        // "Zed" the name.
        QCOMPARE(choices->items().front().name, QStringLiteral("Zed"));
    }
}

void TestFilterEditors::aLookupOfTheWrongShapeLeavesOnlyItsFieldEmpty()
{
    // Two kinds of bad answer at once: an array where an object of ids and names is expected, and
    // a proper object under status 500. Both are still requests, so openLoaded() reaches its count
    // of five.
    _api.server->script("GET", QStringLiteral("/api/getTicketStatus"),
                        ScriptedAnswer::jsonText(200, R"({"data":["open"]})"));
    _api.server->script("GET", QStringLiteral("/api/getTicketTypes"),
                        ScriptedAnswer::jsonText(500, R"({"data":{"1":"A"}})"));
    FilterEditorFrame *screen = openLoaded(Editor::Ticket);
    // The fields beside the failed ones must fill as usual; the four are the demo's priorities,
    // urgent to low.
    QTRY_COMPARE(screen->findChild<MultiChoiceField *>(QStringLiteral("Priority"))->items().size(), 4);
    QVERIFY(screen->findChild<MultiChoiceField *>(QStringLiteral("Status"))->items().isEmpty());
    QVERIFY(screen->findChild<MultiChoiceField *>(QStringLiteral("Type"))->items().isEmpty());
    // The demo's five employees.
    QCOMPARE(screen->findChild<MultiChoiceField *>(QStringLiteral("Employees"))->items().size(), 5);
}

void TestFilterEditors::emptyNameShowsTheDialogAndSendsNothing_data()
{
    QTest::addColumn<Editor>("editor");
    QTest::newRow("ticket") << Editor::Ticket;
    QTest::newRow("task") << Editor::Task;
    QTest::newRow("lead") << Editor::Leads;
    QTest::newRow("sms") << Editor::SmsChat;
}

void TestFilterEditors::emptyNameShowsTheDialogAndSendsNothing()
{
    QFETCH(Editor, editor);
    FilterEditorFrame *screen = openLoaded(editor);
    screen->findChild<QAbstractButton *>(QStringLiteral("save"))->click();

    // Looked up without waiting: the dialog has to be on top by the time click() returns.
    QWidget *shown = dialog("emptyNameDialog");
    QVERIFY(shown);
    QStringList texts;
    for (const QLabel *label : shown->findChildren<QLabel *>())
        texts.append(label->text());
    QVERIFY(texts.contains(QStringLiteral("Filter Name")));
    QVERIFY(texts.contains(QStringLiteral("The filter name must not be empty.")));
    // A press beside it does not close it; "OK" does.
    QTest::mouseClick(shown->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(dialog("emptyNameDialog"));
    shown->findChild<QAbstractButton *>(QStringLiteral("ok"))->click();
    QTRY_COMPARE(_navigator->top(), static_cast<QWidget *>(screen));
    // Nothing can be awaited when no request is expected, so this leaves time for a stray one to
    // arrive before the check.
    QTest::qWait(100);
    QVERIFY(_api.server->requestsTo(createPath).isEmpty());
    QVERIFY(!screen->saving());
}

void TestFilterEditors::tickedItemsHiddenBySearchStayTicked()
{
    FilterEditorFrame *screen = openLoaded(Editor::Ticket);
    auto *employees = screen->findChild<MultiChoiceField *>(QStringLiteral("Employees"));
    QCOMPARE(employees->shownText(), QStringLiteral("Select Employees"));
    // choose() runs up to the point where it waits for the user, so the dialog is already on top
    // when the call returns. The task is kept because the choice is stored only as it finishes.
    QCoro::Task<> choosing = employees->choose();

    QWidget *shown = dialog("multiSelectionDialog");
    QVERIFY(shown);
    auto *rows = shown->findChild<QListWidget *>(QStringLiteral("rows"));
    auto *search = shown->findChild<QLineEdit *>(QStringLiteral("search"));
    QCOMPARE(rows->count(), 5);
    // Ticked in this order: Omar Haddad, then Ann Keller.
    rows->item(2)->setCheckState(Qt::Checked);
    rows->item(0)->setCheckState(Qt::Checked);
    // The search ignores case: "BOB" finds "Bob Tremblay". Rows that don't match leave the list
    // altogether, as the count of 1 shows, so the ticks have to be remembered somewhere other than
    // in the rows.
    search->setText(QStringLiteral("BOB"));
    QCOMPARE(rows->count(), 1);
    QCOMPARE(rows->item(0)->text(), QStringLiteral("Bob Tremblay"));
    QCOMPARE(rows->item(0)->checkState(), Qt::Unchecked);
    search->setText(QStringLiteral("xyz"));
    QCOMPARE(rows->count(), 0);
    // Confirmed while the search shows no rows at all, the hardest case for keeping the two hidden
    // ticks.
    shown->findChild<QAbstractButton *>(QStringLiteral("done"))->click();
    // Runs the event loop until choose() has finished; reading the selection earlier could still
    // give the old one.
    QCoro::waitFor(std::move(choosing));

    // Ids come in the order of ticking, Omar Haddad (17) before Ann Keller (12), though Ann stands
    // first in the list.
    QCOMPARE(employees->selectedIds(), (QStringList{"17", "12"}));
    QCOMPARE(employees->shownText(), QStringLiteral("Omar Haddad\nAnn Keller"));

    // Reopened, the dialog shows them ticked; unticking drops one.
    choosing = employees->choose();
    shown = dialog("multiSelectionDialog");
    // The rows are fetched again because the earlier pointer belongs to the dialog that was
    // closed.
    rows = shown->findChild<QListWidget *>(QStringLiteral("rows"));
    QCOMPARE(rows->item(0)->checkState(), Qt::Checked);
    QCOMPARE(rows->item(2)->checkState(), Qt::Checked);
    rows->item(2)->setCheckState(Qt::Unchecked);
    shown->findChild<QAbstractButton *>(QStringLiteral("done"))->click();
    QCoro::waitFor(std::move(choosing));
    QCOMPARE(employees->selectedIds(), QStringList{"12"});
}

void TestFilterEditors::dismissingTheDialogKeepsTheEarlierChoice()
{
    FilterEditorFrame *screen = openLoaded(Editor::Leads);
    auto *statuses = screen->findChild<MultiChoiceField *>(QStringLiteral("Status"));
    QCOMPARE(statuses->shownText(), QStringLiteral("Select Status"));
    // Sets the earlier choice without the dialog, so that there is something to lose when it is
    // dismissed.
    statuses->setSelectedIds({QStringLiteral("contacted")});

    QCoro::Task<> choosing = statuses->choose();
    QWidget *shown = dialog("multiSelectionDialog");
    QVERIFY(shown);
    QCOMPARE(shown->findChild<QLabel *>()->text(), QStringLiteral("Status"));
    auto *rows = shown->findChild<QListWidget *>(QStringLiteral("rows"));
    // Ticks "new", the first of the demo's lead statuses. Had dismissing counted as confirming,
    // the selection would hold it as well as "contacted".
    rows->item(0)->setCheckState(Qt::Checked);
    // A press beside the dialog dismisses it.
    QTest::mouseClick(shown->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2));
    QCoro::waitFor(std::move(choosing));
    QCOMPARE(statuses->selectedIds(), QStringList{"contacted"});
    QCOMPARE(statuses->shownText(), QStringLiteral("Contacted"));

    // "Done" without a change keeps it too.
    choosing = statuses->choose();
    // Confirming an untouched dialog must return the ticks it opened with, not an empty selection.
    dialog("multiSelectionDialog")->findChild<QAbstractButton *>(QStringLiteral("done"))->click();
    QCoro::waitFor(std::move(choosing));
    QCOMPARE(statuses->selectedIds(), QStringList{"contacted"});
}

void TestFilterEditors::saveOutcome_data()
{
    QTest::addColumn<Editor>("editor");
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<bool>("tokenStored");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("staysOpen");

    // The three answers are a success, a refusal with a message and a failure whose HTML body has
    // no message to read. The last makes the toast fall back on the status code.
    const ScriptedAnswer accepted = ScriptedAnswer::jsonText(200, R"({"status":true})");
    const ScriptedAnswer refused = ScriptedAnswer::jsonText(422, R"({"status":false,"message":"The name is taken."})");
    const ScriptedAnswer bare = ScriptedAnswer::text(500, "<html>oops</html>", "text/html");
    const QString saved = QStringLiteral("Filter saved successfully!");
    const QString taken = QStringLiteral("Failed to save filter: The name is taken.");
    QTest::newRow("ticket accepted") << Editor::Ticket << accepted << true << saved << false;
    QTest::newRow("ticket refused") << Editor::Ticket << refused << true << taken << true;
    // The server would accept this filter, but without a token the save must stop before sending;
    // saveOutcome() then expects no request at all.
    QTest::newRow("ticket without a token")
        << Editor::Ticket << accepted << false << "Failed to save filter: no token is stored" << true;
    QTest::newRow("task accepted") << Editor::Task << accepted << true << saved << false;
    QTest::newRow("task refused") << Editor::Task << refused << true << taken << true;
    QTest::newRow("task refused without a message")
        << Editor::Task << bare << true << "Failed to save filter: the server answered with status 500" << true;
    QTest::newRow("lead accepted") << Editor::Leads << accepted << true << saved << false;
    QTest::newRow("lead refused") << Editor::Leads << refused << true << taken << true;
    QTest::newRow("lead without a token")
        << Editor::Leads << accepted << false << "Failed to save filter: no token is stored" << true;
    // The SMS editor closes in every case, with the outcome's toast.
    QTest::newRow("sms accepted") << Editor::SmsChat << accepted << true << saved << false;
    QTest::newRow("sms failed") << Editor::SmsChat << bare << true
                                << "Failed to save filter: the server answered with status 500" << false;
    QTest::newRow("sms refused") << Editor::SmsChat << refused << true << taken << false;
}

void TestFilterEditors::saveOutcome()
{
    QFETCH(Editor, editor);
    QFETCH(ScriptedAnswer, answer);
    QFETCH(bool, tokenStored);
    QFETCH(QString, toast);
    QFETCH(bool, staysOpen);
    _api.server->script("POST", createPath, answer);
    // An accepted save closes the editor, which may delete it. A QPointer turns null in that case,
    // and the code below uses it only in rows where the editor stays open.
    QPointer<FilterEditorFrame> screen = openLoaded(editor);
    // Removed only after the look-ups have run, so that the missing token affects the save alone.
    if (!tokenStored)
        QVERIFY(run(CacheHelper::removeData(QStringLiteral("token"))));
    screen->nameField()->setText(QStringLiteral("Mine"));
    screen->findChild<QAbstractButton *>(QStringLiteral("save"))->click();

    QTRY_VERIFY(!toasts().isEmpty());
    // Compares the whole list, so a second toast for the same save fails as well.
    QCOMPARE(toasts(), QStringList{toast});
    QCOMPARE(_api.server->requestsTo(createPath).size(), tokenStored ? 1 : 0);
    // Waits, because the editor may close a moment after its toast appears.
    QTRY_COMPARE(_navigator->depth(), staysOpen ? 2 : 1);
    if (staysOpen) {
        // Ready for another try, with its entries.
        QVERIFY(!screen->saving());
        QVERIFY(screen->findChild<QAbstractButton *>(QStringLiteral("save"))->isVisible());
        QCOMPARE(screen->nameField()->text(), QStringLiteral("Mine"));
    }
}

void TestFilterEditors::backDuringASaveClosesNothingTwice()
{
    // The delay keeps the save unfinished while the test checks the editor and presses back.
    _api.server->script("POST", createPath, ScriptedAnswer::jsonText(200, R"({"status":true})").after(300ms));
    FilterEditorFrame *screen = openLoaded(Editor::Task);
    screen->nameField()->setText(QStringLiteral("Mine"));
    screen->findChild<QAbstractButton *>(QStringLiteral("save"))->click();
    // saving() has to be true as soon as click() returns, and the save button hidden, so there is
    // no gap in which a second click could start another save.
    QVERIFY(screen->saving());
    QVERIFY(!screen->findChild<QAbstractButton *>(QStringLiteral("save"))->isVisible());
    screen->findChild<QAbstractButton *>(QStringLiteral("back"))->click();
    QCOMPARE(_navigator->depth(), 1);

    // The save goes on after its editor has been left and still reports its outcome.
    QTRY_COMPARE(toasts(), QStringList{QStringLiteral("Filter saved successfully!")});
    // A finishing save that simply closed the top page would now take away the first page. The
    // depth has to stay 1, with that page on top.
    QCOMPARE(_navigator->depth(), 1);
    QCOMPARE(_navigator->top(), _first);
}

void TestFilterEditors::saveCannotRunTwiceAtOnce()
{
    _api.server->script("POST", createPath, ScriptedAnswer::jsonText(200, R"({"status":true})").after(200ms));
    FilterEditorFrame *screen = openLoaded(Editor::Ticket);
    screen->nameField()->setText(QStringLiteral("Mine"));
    // Calls save() directly, because the button is hidden during a save and could not be clicked
    // again. The second call starts while the first is still waiting for its delayed answer, and
    // it has to end without sending anything.
    QCoro::Task<> first = screen->save();
    QCoro::Task<> second = screen->save();
    QCoro::waitFor(std::move(first));
    QCoro::waitFor(std::move(second));
    // Leaves time for a late second request to arrive before the count is taken.
    QTest::qWait(100);
    QCOMPARE(_api.server->requestsTo(createPath).size(), 1);
}

void TestFilterEditors::smsEditorTexts()
{
    FilterEditorFrame *screen = openLoaded(Editor::SmsChat);
    QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("Add Filter"));
    QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("nameLabel"))->text(), QStringLiteral("Add Filter"));
    // One-choice fields start on their label alone.
    auto *sortBy = screen->findChild<SingleChoiceField *>(QStringLiteral("Sort By"));
    // Entry 0 is the label itself and stands for no choice, so the real options start at 1.
    QCOMPARE(sortBy->box()->itemText(0), QStringLiteral("Sort By"));
    QCOMPARE(sortBy->box()->itemText(1), QStringLiteral("Created At"));
    auto *statuses = screen->findChild<MultiChoiceField *>(QStringLiteral("Status"));
    // With nothing ticked this editor shows the bare label, where the lead editor shows "Select
    // Status".
    QCOMPARE(statuses->shownText(), QStringLiteral("Status"));
    // These four come without a request to the server, in line with the count of 0 in
    // openLoaded().
    QCOMPARE(ids(statuses->items()), (QStringList{"0", "10", "20", "30"}));

    QCoro::Task<> choosing = statuses->choose();
    QWidget *shown = dialog("multiSelectionDialog");
    QVERIFY(shown);
    auto *rows = shown->findChild<QListWidget *>(QStringLiteral("rows"));
    QCOMPARE(rows->height(), 200);
    QCOMPARE(shown->findChild<QLineEdit *>(QStringLiteral("search"))->placeholderText(), QStringLiteral("Text Search"));
    shown->findChild<QLineEdit *>(QStringLiteral("search"))->setText(QStringLiteral("ACT"));
    QCOMPARE(rows->count(), 1);
    QCOMPARE(rows->item(0)->text(), QStringLiteral("Active"));
    rows->item(0)->setCheckState(Qt::Checked);
    // The button's object name is "done" in each editor's dialog, while its text here is
    // "Confirm", so tests must look it up by name and not by text.
    auto *confirm = shown->findChild<QAbstractButton *>(QStringLiteral("done"));
    QCOMPARE(confirm->text(), QStringLiteral("Confirm"));
    confirm->click();
    QCoro::waitFor(std::move(choosing));
    QCOMPARE(statuses->selectedIds(), QStringList{"10"});
    QCOMPARE(statuses->shownText(), QStringLiteral("Active"));
}

// Generates main() with a QApplication, which widgets need. The .moc include after it is required
// because a class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_MAIN(TestFilterEditors)
#include "test_filter_editors.moc"
