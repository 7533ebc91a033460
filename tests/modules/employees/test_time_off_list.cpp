// The time-off request list against the stand-in backend: the own and team
// loads, rows per reason, reasons and labels, the date, status and text
// filters on a fixed clock, decisions, and loads that answer out of order.
#include "demo_backend.h"
#include "modules/employees/availablity_request_screen.h"
#include "modules/employees/new_availablity_request_screen.h"
#include "platform/date_dialogs.h"
#include "platform/text_editing_controller.h"
#include "support/form_helpers.h"
#include "support/home_fixture.h"
#include "support/outbox_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// A load of the list shows up as a recorded POST to this path, so the tests count these requests
// to tell whether the screen fetched again.
const QString fetchPath = QStringLiteral("/api/fetchData");
const QString editPath = QStringLiteral("/api/edit");
// Employee ids are the keys, written as text. The rows made by request() carry the same ids as
// numbers, so 12 is shown as Ann Keller and 17 as Omar Haddad.
const char *names = R"({"12":"Ann Keller","14":"Bob Tremblay","17":"Omar Haddad"})";

// Wednesday 2025-03-05 10:00, local time.
QDateTime wednesday()
{
    return QDateTime(QDate(2025, 3, 5), QTime(10, 0));
}

// The defaults give a pending request by Ann Keller (12), which is the state that offers a
// decision in the team view. Tests override only the fields they check. The plain-text
// availability makes one card per record; rowsPerReason replaces it to get other counts.
Json::Object request(int id, const char *date, const char *status = "pending", int employee = 12,
                     const char *type = "annual_leave")
{
    return Json::Object{{"id", id},
                        {"date", date},
                        {"type", type},
                        {"status", status},
                        {"employee_id", employee},
                        {"availability", "Reason of the request"}};
}

} // namespace

// Each test fills the backend with serve(), opens the screen with open(), then compares what the
// server recorded with what the screen shows. Rows go in before the screen opens, because opening
// starts the first load. Qt Test calls init() and cleanup() around each test function and each
// data row, so scripts, rows and recorded requests do not carry over. Tests that need to act while
// a load is still running, or as a different user, build the screen themselves instead of calling
// open().
class TestTimeOffList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void teamAndOwnLoads();
    void withoutThePermission();
    void rowsPerReason_data();
    void rowsPerReason();
    void parseReason_data();
    void parseReason();
    void leaveLabel_data();
    void leaveLabel();
    void dateFilters_data();
    void dateFilters();
    void arabicDigitsAndUnreadableDates();
    void statusChipsSearchAndReset();
    void decisions_data();
    void decisions();
    void olderLoadAfterATabSwitchChangesNothing();
    void failedLoadAfterATabSwitchShowsNoRows();
    void recordWithoutADateIsSkipped();
    void ownViewWithoutAStoredEmployee();
    void formFromTheList_data();
    void formFromTheList();

private:
    // Replaces the stored rows; a screen that is already open shows them only after its next load.
    void serve(Json::Array records);
    NewAvailabilityRequestScreen *open(bool permission = true);
    // Reads the widgets, while shownIds() reads the screen's row data; several tests check both so
    // that the two cannot drift apart.
    static QList<QWidget *> cards(NewAvailabilityRequestScreen *screen);
    static QList<qint64> shownIds(NewAvailabilityRequestScreen *screen);
    // The shown approve or decline buttons.
    static int buttons(NewAvailabilityRequestScreen *screen, const char *name);
    // One body per load, first load at index 0. The tests read it with value(), which yields an
    // empty object when the index is missing, so a load that never happened fails the comparison
    // instead of crashing.
    QList<Json::Object> fetchBodies() const;

    OutboxFixture _fx;
    // Built on the server that _fx starts, so it is created in init() after setUp() and not in a
    // constructor.
    std::unique_ptr<DemoBackend> _demo;
};

void TestTimeOffList::init()
{
    // QVERIFY returns from init() when it fails, so the lines below run only when setUp()
    // succeeded and can use the server.
    QVERIFY(_fx.setUp());
    _demo = std::make_unique<DemoBackend>(*_fx.server);
    // open() waits until the screen knows some employees, so every test that uses it depends on
    // this answer.
    _fx.server->script("GET", QStringLiteral("/api/getEmployees"), ScriptedAnswer::jsonText(200, names));
}

void TestTimeOffList::cleanup()
{
    // The backend object is released only after tearDown() returns, so it still exists while the
    // fixture shuts down.
    _fx.tearDown();
    _demo.reset();
}

void TestTimeOffList::serve(Json::Array records)
{
    _demo->rows(NewAvailabilityRequestScreen::model) = std::move(records);
}

// With permission the user holds 35010 and 35070 and the screen opens on the team's requests; with
// 35010 alone it opens on the user's own. In both cases the user is employee 17, which is the id
// the own load filters by. The screen gets a fixed clock, so date filters give the same result on
// any day.
NewAvailabilityRequestScreen *TestTimeOffList::open(bool permission)
{
    storeUser(QStringLiteral("Staff"), QStringLiteral("staff"),
              permission ? codeList({35010, 35070}) : codeList({35010}),
              QStringLiteral(R"({"id":2,"employee":{"id":17}})"));
    auto *screen = new NewAvailabilityRequestScreen([] { return wednesday(); });
    _fx.navigator->open(screen);
    // Rows and employee names are awaited together, since cards show both. A timeout after 10
    // seconds only prints a warning and the screen is still returned, so the failure then appears
    // in the caller's own comparisons.
    if (!QTest::qWaitFor([screen] { return !screen->isLoading() && !screen->employees().empty(); }, 10000))
        qWarning("the time-off list did not load");
    settleEventLoop();
    return screen;
}

QList<QWidget *> TestTimeOffList::cards(NewAvailabilityRequestScreen *screen)
{
    QList<QWidget *> shown;
    for (QWidget *card : screen->findChildren<QWidget *>(QStringLiteral("requestCard"))) {
        // isVisibleTo() asks whether the card would be visible if the screen were, so the result
        // does not depend on the window itself being shown. Cards that are hidden, or sit in a
        // hidden parent, are left out although findChildren() returns them.
        if (card->isVisibleTo(screen))
            shown.append(card);
    }
    return shown;
}

int TestTimeOffList::buttons(NewAvailabilityRequestScreen *screen, const char *name)
{
    int shown = 0;
    for (QToolButton *button : screen->findChildren<QToolButton *>(QLatin1String(name)))
        shown += button->isVisibleTo(screen) ? 1 : 0;
    return shown;
}

QList<qint64> TestTimeOffList::shownIds(NewAvailabilityRequestScreen *screen)
{
    QList<qint64> ids;
    // The order of the rows is kept, so comparisons with this list also check the sorting.
    for (const TimeOffRow &row : screen->shownRows())
        ids.append(row.id.as_int64());
    return ids;
}

QList<Json::Object> TestTimeOffList::fetchBodies() const
{
    QList<Json::Object> bodies;
    for (const RecordedRequest &sent : _fx.server->requestsTo(fetchPath))
        bodies.append(sent.json()->as_object());
    return bodies;
}

void TestTimeOffList::teamAndOwnLoads()
{
    serve({request(1, "2025-03-05"), request(2, "2025-03-04", "approved", 17)});
    NewAvailabilityRequestScreen *screen = open();
    QVERIFY(screen->canListTeam());
    // The team load sends the model alone; the absence of "filters" is what asks for everyone's
    // requests.
    QCOMPARE(written(fetchBodies().value(0)), QStringLiteral(R"({"model":"EmployeeAvailabilityForm"})"));
    QCOMPARE(cards(screen).size(), 2);
    QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("heading"))->text(), QStringLiteral("Time Off Requests (2)"));
    // Both cards are shown, but request 2 is already approved, so only request 1 offers the
    // button.
    QCOMPARE(buttons(screen, "approve"), 1);

    screen->findChild<QAbstractButton *>(QStringLiteral("meTab"))->click();
    // The second request is awaited before isLoading(), so that the finished state belongs to the
    // load started by the click and not to the first one.
    QTRY_COMPARE(fetchBodies().size(), 2);
    QTRY_VERIFY(!screen->isLoading());
    QVERIFY(screen->isMe());
    QCOMPARE(
        written(fetchBodies().value(1)),
        QStringLiteral(R"({"model":"EmployeeAvailabilityForm","filters":[{"value":[17],"attribute":"employee_id"}]})"));
    QCOMPARE(shownIds(screen), QList<qint64>{2});
}

// Without 35070 the own view is the only one: the tabs are not created at all and the very first
// load is already filtered by employee 17.
void TestTimeOffList::withoutThePermission()
{
    serve({request(1, "2025-03-05", "pending", 17)});
    NewAvailabilityRequestScreen *screen = open(false);
    QVERIFY(!screen->canListTeam());
    QVERIFY(screen->isMe());
    QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("tabs")));
    QVERIFY(!screen->findChild<QAbstractButton *>(QStringLiteral("meTab")));
    QCOMPARE(
        written(fetchBodies().value(0)),
        QStringLiteral(R"({"model":"EmployeeAvailabilityForm","filters":[{"value":[17],"attribute":"employee_id"}]})"));
    QCOMPARE(cards(screen).size(), 1);
    // The request is pending, so its status does not explain the missing buttons; the own view of
    // a user without the permission offers no decision.
    QCOMPARE(buttons(screen, "approve"), 0);
    QCOMPARE(buttons(screen, "decline"), 0);
}

void TestTimeOffList::rowsPerReason_data()
{
    QTest::addColumn<QString>("availability");
    QTest::addColumn<QStringList>("reasons");
    QTest::newRow("text") << R"("Dentist")" << QStringList{QStringLiteral("Dentist")};
    // Every list under the object's keys adds its entries, so one record with two lists of one
    // entry becomes two cards, in key order.
    QTest::newRow("two lists of one entry")
        << R"({"a":[{"reason":"Morning","full_day":false}],"b":[{"reason":"Evening","full_day":true}]})"
        << QStringList{QStringLiteral("Morning"), QStringLiteral("Evening")};
    QTest::newRow("entry without a reason")
        << R"({"a":[{"full_day":true}]})" << QStringList{QStringLiteral("No reason provided")};
    // A list at the top level gives no card, unlike an object that holds lists. Null and a missing
    // key give none either, so such a record disappears from the view.
    QTest::newRow("a list") << R"([{"reason":"x"}])" << QStringList();
    QTest::newRow("null") << "null" << QStringList();
    // The null string is a marker for the test body, which then erases the key instead of parsing
    // a value.
    QTest::newRow("absent") << QString() << QStringList();
}

void TestTimeOffList::rowsPerReason()
{
    QFETCH(QString, availability);
    QFETCH(QStringList, reasons);
    Json::Object record = request(5, "2025-03-05");
    if (availability.isEmpty())
        record.erase("availability");
    else
        record["availability"] = parsed(availability);
    serve({record});
    NewAvailabilityRequestScreen *screen = open();
    const QList<QWidget *> shown = cards(screen);
    QCOMPARE(shown.size(), reasons.size());
    QStringList read;
    // The reason is taken from the tooltip of the second label named "value" in the card, so
    // adding or reordering such labels changes what is read here.
    for (QWidget *card : shown)
        read.append(card->findChildren<QLabel *>(QStringLiteral("value")).value(1)->toolTip());
    QCOMPARE(read, reasons);
    for (QWidget *card : shown)
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("employeeName"))->text(), QStringLiteral("Ann Keller"));
    // Deciding either card decides the request.
    QCOMPARE(buttons(screen, "approve"), int(reasons.size()));
}

// Each reason is JSON source. Most rows are a JSON string whose content is JSON again, so after
// parsed() removes the outer quoting, _parseReason still receives text such as
// {"a":[{"reason":"Trip"}]} and has to parse it itself.
void TestTimeOffList::parseReason_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain text") << R"("Dentist")"
                                << "Dentist";
    QTest::newRow("first entry's reason") << R"("{\"a\":[{\"reason\":\"Trip\"}]}")"
                                          << "Trip";
    // An entry that lacks a reason reads "No reason", while a null value reads "No reason
    // provided"; the two texts are different on purpose of the checks here and must not be merged
    // without changing them.
    QTest::newRow("entry without reason") << R"("{\"a\":[{}]}")"
                                          << "No reason";
    // When the text parses but its first value is not a list with an entry, the text comes back
    // unchanged. The same holds for text that is not valid JSON.
    QTest::newRow("empty list") << R"("{\"k\":[]}")"
                                << R"({"k":[]})";
    QTest::newRow("a list") << R"("[1,2]")"
                            << "[1,2]";
    QTest::newRow("first value not a list") << R"("{\"a\":1}")"
                                            << R"({"a":1})";
    QTest::newRow("invalid json") << R"("{not json")"
                                  << "{not json";
    QTest::newRow("not json text") << R"("not json")"
                                   << "not json";
    QTest::newRow("null") << "null"
                          << "No reason provided";
    QTest::newRow("a number") << "12"
                              << "12";
}

void TestTimeOffList::parseReason()
{
    QFETCH(QString, reason);
    QFETCH(QString, shown);
    QCOMPARE(NewAvailabilityRequestScreen::_parseReason(parsed(reason)), shown);
}

void TestTimeOffList::leaveLabel_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("label");
    QTest::newRow("known") << "medical_appointments"
                           << "Medical Appointments";
    // A type outside the known ones is turned into a label: underscores become spaces and the
    // first letter of each word is raised.
    QTest::newRow("unknown") << "jury_duty"
                             << "Jury Duty";
    // Only the first letter is touched, so "LEAVE" keeps its capitals instead of becoming "Leave".
    QTest::newRow("rest kept") << "paid_LEAVE"
                               << "Paid LEAVE";
    // The empty part between two underscores is kept, which leaves two spaces in the label.
    QTest::newRow("double underscore") << "a__b"
                                       << "A  B";
}

void TestTimeOffList::leaveLabel()
{
    QFETCH(QString, type);
    QFETCH(QString, label);
    serve({});
    NewAvailabilityRequestScreen *screen = open();
    QCOMPARE(screen->getLeaveLabel(type), label);
}

void TestTimeOffList::dateFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<qint64>>("ids");
    // Newest first: 10 March, 9 March 23:00, 5 March, 3 March, 2 March, 1 March, 28 February. The
    // records are served in a different order, so this also proves the sort.
    QTest::newRow("all") << "All" << QList<qint64>{6, 3, 4, 2, 1, 5, 7};
    QTest::newRow("today") << "Today" << QList<qint64>{4};
    // The week runs from Monday 3 March 00:00 to the end of Sunday 9 March. Request 2 sits exactly
    // on the start and is in; request 1 on Sunday 2 March and request 6 at midnight on Monday 10
    // March are just outside.
    QTest::newRow("this week") << "This Week" << QList<qint64>{3, 4, 2};
    // Request 6 lies five days after the fixed clock and still counts, so the filter covers the
    // whole month and does not stop at today. Request 7, one minute before 1 March, is out.
    QTest::newRow("this month") << "This Month" << QList<qint64>{6, 3, 4, 2, 1, 5};
}

void TestTimeOffList::dateFilters()
{
    QFETCH(QString, filter);
    QFETCH(QList<qint64>, ids);
    serve({request(1, "2025-03-02 12:00:00"), request(2, "2025-03-03 00:00:00"), request(3, "2025-03-09 23:00:00"),
           request(4, "2025-03-05 08:00:00"), request(5, "2025-03-01"), request(6, "2025-03-10 00:00:00"),
           request(7, "2025-02-28 23:59:00")});
    NewAvailabilityRequestScreen *screen = open();
    // A chip's object name is "chip:" followed by its filter value, so the data column serves both
    // to find the chip and to check dateFilter().
    screen->findChild<QPushButton *>(QStringLiteral("chip:") + filter)->click();
    QCOMPARE(screen->dateFilter(), filter);
    QCOMPARE(shownIds(screen), ids);
    QCOMPARE(cards(screen).size(), ids.size());
}

void TestTimeOffList::arabicDigitsAndUnreadableDates()
{
    serve({request(1, "٢٠٢٥-٠٣-٠٤"), request(2, "not a date")});
    NewAvailabilityRequestScreen *screen = open();
    QCOMPARE(screen->_parseDateSafely(QStringLiteral("٢٠٢٥-٠٣-٠٥")), QDate(2025, 3, 5).startOfDay());
    QCOMPARE(NewAvailabilityRequestScreen::_convertToWesternNumerals(QStringLiteral("٠١٢٣٤٥٦٧٨٩")),
             QStringLiteral("0123456789"));
    // The fallback is the screen's own clock, time of day included, which is why an exact
    // comparison works here.
    QCOMPARE(screen->_parseDateSafely(QStringLiteral("garbage")), wednesday());
    // Request 2 reads as 5 March 10:00 and so sorts before request 1, whose Arabic digits give 4
    // March.
    QCOMPARE(shownIds(screen), (QList<qint64>{2, 1}));
    screen->setDateFilter(QStringLiteral("Today"));
    QCOMPARE(shownIds(screen), QList<qint64>{2}); // an unreadable date reads as now
    // Day before month and no leading zeros: 5 March is written 5/3/2025.
    QCOMPARE(cards(screen).value(0)->findChild<QLabel *>(QStringLiteral("date"))->text(), QStringLiteral("5/3/2025"));
}

void TestTimeOffList::statusChipsSearchAndReset()
{
    serve({request(1, "2025-03-05", "pending", 12), request(2, "2025-03-04", "approved", 14, "jury_duty"),
           request(3, "2025-03-03", "declined", 17), request(4, "2025-03-02", "on_hold", 17)});
    NewAvailabilityRequestScreen *screen = open();
    auto *approved = screen->findChild<QPushButton *>(QStringLiteral("chip:approved"));
    approved->click();
    QCOMPARE(shownIds(screen), QList<qint64>{2});
    approved->click(); // deselecting shows every status again
    QCOMPARE(screen->statusFilter(), QStringLiteral("All"));
    QCOMPARE(shownIds(screen), (QList<qint64>{1, 2, 3, 4}));
    // An unknown status: the pending icon and no decision.
    QCOMPARE(buttons(screen, "approve"), 1);

    // The search ignores case and matches the employee's name: "OMAR" finds both requests of
    // employee 17.
    QTest::keyClicks(screen->searchField(), QStringLiteral("OMAR"));
    QCOMPARE(shownIds(screen), (QList<qint64>{3, 4}));
    screen->searchField()->clear();
    // The stored type is "jury_duty", so a match with a space shows that the search looks at the
    // label "Jury Duty".
    QTest::keyClicks(screen->searchField(), QStringLiteral("jury d"));
    QCOMPARE(shownIds(screen), QList<qint64>{2});

    // The search text is still in the field here, so text, status and date filters all apply at
    // once and no request passes the three together.
    screen->findChild<QPushButton *>(QStringLiteral("chip:declined"))->click();
    screen->findChild<QPushButton *>(QStringLiteral("chip:Today"))->click();
    QVERIFY(shownIds(screen).isEmpty());
    QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("heading"))->text(), QStringLiteral("Time Off Requests (0)"));
    // One click clears all three filters, and the full list returns in its sorted order.
    screen->findChild<QToolButton *>(QStringLiteral("reset"))->click();
    QCOMPARE(screen->searchField()->text(), QString());
    QCOMPARE(screen->dateFilter(), QStringLiteral("All"));
    QCOMPARE(screen->statusFilter(), QStringLiteral("All"));
    QCOMPARE(shownIds(screen), (QList<qint64>{1, 2, 3, 4}));
}

// The status column is what the screen must send, not what the request ends up as, so the two
// failing rows also carry "approved". The bar column is the text expected afterwards: the server's
// message if it sent one, otherwise "Not saved".
void TestTimeOffList::decisions_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("bar");
    QTest::newRow("approved") << "approve" << ScriptedAnswer::jsonText(200, R"({"id":12})") << "approved"
                              << "Successfully approved";
    QTest::newRow("declined") << "decline" << ScriptedAnswer::jsonText(200, R"({"id":12})") << "declined"
                              << "Successfully declined";
    QTest::newRow("refused with a message")
        << "approve" << ScriptedAnswer::jsonText(403, R"({"message":"Not allowed"})") << "approved"
        << "Not allowed";
    QTest::newRow("server error") << "approve" << ScriptedAnswer::jsonText(500, "{}") << "approved"
                                  << "Not saved";
}

void TestTimeOffList::decisions()
{
    QFETCH(QString, button);
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, status);
    QFETCH(QString, bar);
    serve({request(12, "2025-03-05")});
    _fx.server->script("POST", editPath, answer);
    NewAvailabilityRequestScreen *screen = open();
    // Counted before the click, so the check below measures only the reload that the decision
    // causes.
    const int loads = int(fetchBodies().size());
    screen->findChild<QToolButton *>(button)->click();
    QTRY_COMPARE(_fx.server->requestsTo(editPath).size(), 1);
    const RecordedRequest sent = _fx.server->requestsTo(editPath).first();
    QCOMPARE(sent.query.queryItemValue(QStringLiteral("model")), QStringLiteral("EmployeeAvailabilityForm"));
    QCOMPARE(sent.query.queryItemValue(QStringLiteral("id")), QStringLiteral("12"));
    // The request's id travels in the query alone; the body holds just the model and the new
    // status.
    QCOMPARE(QString::fromUtf8(sent.body),
             QStringLiteral(R"({"model":"EmployeeAvailabilityForm","status":"%1"})").arg(status));
    QTRY_COMPARE(int(fetchBodies().size()), loads + 1); // the reload follows in every case
    QTRY_VERIFY(!screen->isLoading());
    QStringList texts;
    for (const SnackBar &shown : _fx.messenger->bars)
        texts.append(shown.text);
    QVERIFY2(texts.contains(bar), qPrintable(texts.join(u'|')));
    const bool accepted = bar.startsWith(QStringLiteral("Successfully"));
    // A success text must appear exactly when the server accepted, so a refused decision may not
    // also report success.
    QCOMPARE(texts.contains(QStringLiteral("Successfully approved")) ||
                 texts.contains(QStringLiteral("Successfully declined")),
             accepted);
    if (accepted)
        QCOMPARE(texts, QStringList{bar}); // one result, one bar
    else
        QCOMPARE(_fx.messenger->bars.last().background, QColor::fromRgba(0xFFF44336));
}

// The team load is answered last although it was sent first. Its late answer must not replace the
// rows of the own view the user has since switched to.
void TestTimeOffList::olderLoadAfterATabSwitchChangesNothing()
{
    storeUser(QStringLiteral("Staff"), QStringLiteral("staff"), codeList({35070}),
              QStringLiteral(R"({"id":2,"employee":{"id":17}})"));
    const Json::Object team = _demo->page(NewAvailabilityRequestScreen::model, {});
    serve({request(1, "2025-03-05", "pending", 12), request(2, "2025-03-04", "pending", 17)});
    // page() captures the answer the backend would give for the rows served at that moment, so the
    // rows are swapped between the two captures.
    const Json::Object teamPage = _demo->page(NewAvailabilityRequestScreen::model, {});
    serve({request(2, "2025-03-04", "pending", 17)});
    const Json::Object ownPage = _demo->page(NewAvailabilityRequestScreen::model, {});
    Q_UNUSED(team);
    // Answers are handed out in order of the requests: the first, for the team, waits 600 ms, and
    // the second, for the own view, is sent at once.
    _fx.server->scriptSequence("POST", fetchPath,
                               {ScriptedAnswer::json(200, teamPage).after(600ms), ScriptedAnswer::json(200, ownPage)});
    auto *screen = new NewAvailabilityRequestScreen([] { return wednesday(); });
    _fx.navigator->open(screen);
    // The team request has to reach the server before the tab is clicked, otherwise the delayed
    // answer could go to the own load.
    QTRY_COMPARE(fetchBodies().size(), 1);
    screen->findChild<QAbstractButton *>(QStringLiteral("meTab"))->click();
    QTRY_COMPARE(fetchBodies().size(), 2);
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(shownIds(screen), QList<qint64>{2});
    // 900 ms is longer than the 600 ms delay, so the team's page with requests 1 and 2 has come in
    // by the time of the next check.
    QTest::qWait(900); // the team's answer arrives late
    QCOMPARE(shownIds(screen), QList<qint64>{2});
    QVERIFY(!screen->isLoading());
}

void TestTimeOffList::failedLoadAfterATabSwitchShowsNoRows()
{
    serve({request(1, "2025-03-05", "pending", 12)});
    NewAvailabilityRequestScreen *screen = open();
    QCOMPARE(shownIds(screen), QList<qint64>{1});
    _fx.server->script("POST", fetchPath, ScriptedAnswer::jsonText(500, "{}"));
    screen->findChild<QAbstractButton *>(QStringLiteral("meTab"))->click();
    QTRY_COMPARE(fetchBodies().size(), 2);
    QTRY_VERIFY(!screen->isLoading());
    // The team's rows must not stay under the own tab when its load fails, since they would show
    // someone else's request there.
    QVERIFY(screen->shownRows().empty());
    QVERIFY(cards(screen).isEmpty());
    QVERIFY(screen->findChild<QWidget *>(QStringLiteral("empty"))->isVisibleTo(screen));

    // A failed reload of the same view keeps its rows.
    _fx.server->clearScripts();
    // clearScripts() also drops the employee names set in init(), so they are scripted again.
    _fx.server->script("GET", QStringLiteral("/api/getEmployees"), ScriptedAnswer::jsonText(200, names));
    serve({request(2, "2025-03-05", "pending", 17)});
    // Clicking the tab that is already active loads the same view once more, which is how this
    // test triggers a reload.
    screen->findChild<QAbstractButton *>(QStringLiteral("meTab"))->click();
    QTRY_COMPARE(shownIds(screen), QList<qint64>{2});
    _fx.server->script("POST", fetchPath, ScriptedAnswer::jsonText(500, "{}"));
    screen->findChild<QAbstractButton *>(QStringLiteral("meTab"))->click();
    // Four loads in total: the opening one, the failed own load, the successful one and this
    // failed reload.
    QTRY_COMPARE(fetchBodies().size(), 4);
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(shownIds(screen), QList<qint64>{2});
}

void TestTimeOffList::recordWithoutADateIsSkipped()
{
    Json::Object noDate = request(2, "2025-03-04");
    // A missing date, or one that is not text, drops the record. Text that cannot be read as a
    // date is treated differently: it counts as now and the record stays.
    noDate.erase("date");
    Json::Object numberDate = request(3, "2025-03-04");
    numberDate["date"] = 20250304;
    serve({request(1, "2025-03-05"), noDate, numberDate, request(4, "2025-03-03")});
    NewAvailabilityRequestScreen *screen = open();
    QCOMPARE(shownIds(screen), (QList<qint64>{1, 4}));
}

void TestTimeOffList::ownViewWithoutAStoredEmployee()
{
    serve({request(1, "2025-03-05", "pending", 17)});
    // This user has no employee, so there is no id to filter by. The screen must then send no
    // request at all, because an unfiltered one would ask for everybody's records. open() is not
    // used, as it stores a user with employee 17.
    storeUser(QStringLiteral("Staff"), QStringLiteral("staff"), codeList({35010}), QStringLiteral(R"({"id":2})"));
    auto *screen = new NewAvailabilityRequestScreen([] { return wednesday(); });
    _fx.navigator->open(screen);
    QTRY_VERIFY(!screen->isLoading());
    settleEventLoop();
    QVERIFY(fetchBodies().isEmpty());
    QVERIFY(screen->shownRows().empty());
}

void TestTimeOffList::formFromTheList_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<bool>("submits");
    QTest::newRow("plus, created") << "add" << true;
    // This button belongs to the panel shown for an empty list, which is why the test starts with
    // no records.
    QTest::newRow("empty panel, created") << "emptyAdd" << true;
    QTest::newRow("plus, cancelled") << "add" << false;
}

void TestTimeOffList::formFromTheList()
{
    QFETCH(QString, opener);
    QFETCH(bool, submits);
    serve({});
    _fx.server->script("POST", QStringLiteral("/api/create"), ScriptedAnswer::jsonText(200, R"({"id":70})"));
    NewAvailabilityRequestScreen *screen = open();
    QTest::mouseClick(screen->findChild<QAbstractButton *>(opener), Qt::LeftButton);
    auto *form = qobject_cast<AvailabilityRequestScreen *>(_fx.navigator->top());
    QVERIFY(form);
    // The start date is the day of the list's fixed clock and not the real date, so the form works
    // from the same clock as the list.
    QCOMPARE(form->startDateController()->text(), QStringLiteral("2025-03-05"));
    // The employee box can be searched for "12" only after the names have arrived.
    QTRY_VERIFY(!form->isLoadingEmployees());
    const int loads = int(fetchBodies().size());
    if (!submits) {
        form->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
        QTRY_COMPARE(_fx.navigator->top(), screen);
        settleEventLoop();
        // Cancelling returns to the list without another load, since nothing has changed.
        QCOMPARE(int(fetchBodies().size()), loads);
        QVERIFY(_fx.messenger->bars.isEmpty());
        return;
    }
    // The create answer is scripted, so the new record is put into the backend by hand for the
    // reload to find.
    serve({request(70, "2025-03-05")});
    auto choose = [form](const char *name, const QString &value) {
        auto *box = form->findChild<QComboBox *>(QLatin1String(name));
        const int index = box->findData(value);
        box->setCurrentIndex(index);
        // Qt emits activated() only when a user picks an entry, not on setCurrentIndex(), so it is
        // sent by hand to imitate the choice.
        emit box->activated(index);
    };
    choose("employee", QStringLiteral("12"));
    choose("leaveType", QStringLiteral("annual_leave"));
    form->reasonController()->setText(QStringLiteral("Family wedding"));
    form->endDateController()->setText(QStringLiteral("2025-03-06"));
    form->findChild<QPushButton *>(QStringLiteral("create"))->click();
    QTRY_COMPARE(_fx.navigator->top(), screen);
    // Exactly one reload follows the submission, and it brings in request 70.
    QTRY_COMPARE(int(fetchBodies().size()), loads + 1);
    QTRY_COMPARE(shownIds(screen), QList<qint64>{70});
    int submitted = 0;
    for (const SnackBar &bar : _fx.messenger->bars)
        submitted += bar.text == QStringLiteral("Request submitted successfully") ? 1 : 0;
    QCOMPARE(submitted, 1); // the form's green bar alone
}

QTEST_MAIN(TestTimeOffList)
#include "test_time_off_list.moc"
