// The notes, tickets and services tabs of the customer details: what each
// shows of its loader's rows and states, the display rules of the cards, and
// the pages they open.
#include "Api/sync_stream_manager.h"
#include "demo_backend.h"
#include "modules/customers/customer_details_screen.h"
#include "modules/customers/customer_note_create_screen.h"
#include "modules/customers/customer_service_create_screen.h"
#include "modules/customers/customer_service_edit_screen.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "modules/tickets/ticket_details_screen.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "shared/components/html_view.h"
#include "shared/local/app_logger.h"
#include "shared/local/box_database.h"
#include "shared/local/manager_queue.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/generic_data_fetcher.h"
#include "support/api_fixture.h"
#include "support/list_routes.h"
#include "widgets/avatars/animated_avatar.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

// The notes, tickets and services loads all post to this one route. The "model" member of the body
// tells them apart, so counting a single loader's requests has to look into the body.
const QString fetchRoute = QStringLiteral("/api/fetchData");

// The text must hold a JSON object at its top level, since the parsed value is taken as one
// without a look at its kind.
Json::Object record(const QString &text)
{
    return parsed(text).as_object();
}

// The widgets of that name the tab shows (a redraw's old ones are hidden).
QList<QWidget *> shown(QWidget *tab, const QString &name)
{
    QList<QWidget *> found;
    for (QWidget *widget : tab->findChildren<QWidget *>(name)) {
        // isVisibleTo() asks whether the widget would show if the tab itself did. isVisible()
        // would be false for everything in a tab that is not in front, and many tests read a tab
        // without turning to it.
        if (widget->isVisibleTo(tab))
            found.append(widget);
    }
    return found;
}

// The same filter as shown(), but by widget class instead of object name. It suits widgets whose
// mere presence is the question, such as a progress circle or the empty state.
template <typename T> QList<T *> shownOf(QWidget *tab)
{
    QList<T *> found;
    for (T *widget : tab->findChildren<T *>()) {
        if (widget->isVisibleTo(tab))
            found.append(widget);
    }
    return found;
}

// Gathers the visible labels' texts in the order findChildren() meets them. Texts drawn by widgets
// that are no QLabel, such as push buttons, are not in the list.
QStringList texts(QWidget *widget)
{
    QStringList all;
    for (const QLabel *label : widget->findChildren<QLabel *>()) {
        if (label->isVisibleTo(widget))
            all.append(label->text());
    }
    return all;
}

QString labelText(QWidget *widget, const QString &name)
{
    auto *label = widget->findChild<QLabel *>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

// Builds the nested shape {"user":{"name":…,"image":…}}, which a ticket's "employee" and the
// entries of its team's "employees" share.
Json::Object user(const char *name, const char *image)
{
    return Json::Object{{"user", Json::Object{{"name", name}, {"image", image}}}};
}

} // namespace

// Checks the three record tabs of a real CustomerDetailsScreen fed by a local scripted server. A
// screen test first sets the rows with serveModels(), then calls open(), which returns once the
// three loaders have stopped, and then looks up cards and labels by object name. The display rules
// that are static functions (ticketAge, serviceName, repeatText, amountText) are called directly,
// without a screen. Qt Test runs init() and cleanup() around each data row, so no row sees the
// screen or the served rows of another.
class TestCustomerRecordTabs : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void notesShowTheirTextAndDay_data();
    void notesShowTheirTextAndDay();
    void notePicturesLoadNothing();
    void addNoteOpensTheFormThatRefreshesFromTheServer();

    void ticketOwnersAreGatheredOnce();
    void ticketStatusChip_data();
    void ticketStatusChip();
    void ticketAgeInWholeDays_data();
    void ticketAgeInWholeDays();
    void ticketTypeAndFallbacks();
    void ticketColumnsFollowTheWidth_data();
    void ticketColumnsFollowTheWidth();
    void ticketTapOpensItsDetails();
    void ticketRefreshReadsTheServer();

    void serviceName_data();
    void serviceName();
    void repeatText_data();
    void repeatText();
    void amountText_data();
    void amountText();
    void serviceCardsShowTheRow();
    void servicePagesOpen();

    void loadingStates();
    void errorStates();

    void demoRecordsAndAQueuedNote();

private:
    void serveModels(QHash<QString, Json::Array> rows);
    CustomerDetailsScreen *open(const QString &customer = QStringLiteral(R"({"id":42,"user_id":9,"name":"Acme"})"));
    int fetchesOf(const QString &model) const;

    // Holds the server and the home folder, so init() sets it up before everything else that needs
    // a path or a route.
    ApiFixture _api;
    // Outlives the server: its routes answer what the screen still sends as it closes.
    std::unique_ptr<DemoBackend> _demo;
    // Owns the navigator as its child widget. Resetting it in cleanup() takes the navigator and
    // the pages in it down together.
    std::unique_ptr<QWidget> _window;
    Navigator *_navigator = nullptr;
    // A QPointer, because the navigator takes the screen over in open(); it turns null when the
    // screen is deleted, which the wait in open() checks for.
    QPointer<CustomerDetailsScreen> _screen;
};

// Order matters here: the fixture gives the home folder and the server, the services and answers
// come next, and the window last. A screen opened by a test then finds an answer for its requests
// from the start.
void TestCustomerRecordTabs::init()
{
    QVERIFY(_api.setUp());
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    scriptListStart(*_api.server);
    // The tests do not look at what these three routes bring, so they get empty answers.
    _api.server->script("GET", QStringLiteral("/api/getCountries"), ScriptedAnswer::jsonText(200, "{}"));
    _api.server->script("POST", QStringLiteral("/api/getTotalDueInvoices"),
                        ScriptedAnswer::jsonText(200, R"({"data":{}})"));
    _api.server->script("GET", QStringLiteral("/api/getEmployees"), ScriptedAnswer::jsonText(200, "{}"));
    // Starts from no rows for every model. A test that needs rows calls serveModels() again before
    // open(), and the later call counts.
    serveModels({});
    _window = std::make_unique<QWidget>();
    _window->resize(1280, 900);
    _navigator = new Navigator(_window.get());
    _navigator->resize(1280, 900);
    Navigator::setNavigatorKey(_navigator);
    // A plain page lies at the bottom of the navigator, so the customer screen is opened on top of
    // another page.
    _navigator->open(new QWidget);
    _window->show();
}

// Takes things down from the user's side inwards: the window and its screen go while the server
// still runs, and the event loop then works off what their end has set going. The server follows,
// then the demo backend whose routes it calls, and the logger last, so that the steps before it
// still have one.
void TestCustomerRecordTabs::cleanup()
{
    Navigator::setNavigatorKey(nullptr);
    _window.reset();
    settleEventLoop();
    SyncStreamManager::setInstance(nullptr);
    run(QueueSystem::resetForTesting());
    _api.tearDown();
    _demo.reset();
    AppLogger::setInstance(nullptr);
}

// Maps a model name to the rows its loader receives. It can be called again in the middle of a
// test to change what the next fetch brings, as the note and its refresh do.
void TestCustomerRecordTabs::serveModels(QHash<QString, Json::Array> rows)
{
    serveModelRows(*_api.server, std::move(rows));
}

// Opens the screen and waits up to five seconds for the three loaders. "Not loading" is also true
// after a failure, so errorStates() can use this too, but loadingStates() cannot. A time-out gives
// a warning and not a failure; the checks of the calling test then decide.
CustomerDetailsScreen *TestCustomerRecordTabs::open(const QString &customer)
{
    _screen = new CustomerDetailsScreen(record(customer));
    _navigator->open(_screen);
    if (!QTest::qWaitFor(
            [this] {
                return _screen && !_screen->dataFetcherNotes().loading() && !_screen->dataFetcherServices().loading() &&
                       !_screen->dataFetcherTickets().loading();
            },
            5000))
        qWarning("the customer's records did not load");
    settleEventLoop();
    return _screen;
}

// Counts the posts whose body names the model, each match adding 1. A body that is no JSON is read
// as an empty object and so matches no model name instead of stopping the count.
int TestCustomerRecordTabs::fetchesOf(const QString &model) const
{
    int found = 0;
    for (const RecordedRequest &request : _api.server->requestsTo(fetchRoute))
        found += Json::text(request.json().value_or(Json::Object()).as_object(), "model") == model;
    return found;
}

// ---- notes ----

void TestCustomerRecordTabs::notesShowTheirTextAndDay_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("day");
    // The day is the part of the timestamp before the "T": "2025-03-04T08:15:00.000000Z" becomes
    // "2025-03-04". The markup of the note is gone from its plain text.
    QTest::newRow("microseconds") << R"({"notes":"<p>Call <b>back</b></p>","created_at":"2025-03-04T08:15:00.000000Z"})"
                                  << "Call back"
                                  << "2025-03-04";
    // Without a capital T there is nothing to cut at, so the date text is shown whole, even when
    // it is no date.
    QTest::newRow("no T") << R"({"notes":"<ul><li>one</li></ul>","created_at":"yesterday"})"
                          << "one"
                          << "yesterday";
    QTest::newRow("no date") << R"({"notes":"plain"})"
                             << "plain"
                             << "";
    QTest::newRow("no notes") << R"({"created_at":"2025-01-31T10:00:00Z"})"
                              << ""
                              << "2025-01-31";
}

void TestCustomerRecordTabs::notesShowTheirTextAndDay()
{
    QFETCH(QString, note);
    serveModels({{QStringLiteral("CustomerNote"), Json::Array{record(note)}}});
    open();
    const QList<QWidget *> rows = shown(_screen->notesTab(), QStringLiteral("noteRow"));
    QCOMPARE(rows.size(), 1);
    auto *html = rows.front()->findChild<HtmlView *>(QStringLiteral("noteText"));
    QVERIFY(html);
    // Trimmed, because line breaks around the blocks of the HTML are not what is tested.
    QTEST(html->toPlainText().trimmed(), "text");
    QTEST(labelText(rows.front(), QStringLiteral("noteDate")), "day");
    // A tab with a row must not show the empty state beside it.
    QVERIFY(!shownOf<NotFoundDataScreen>(_screen->notesTab()).size());
}

void TestCustomerRecordTabs::notePicturesLoadNothing()
{
    // The picture lies on the scripted server itself, so that an attempt to load it would be
    // recorded among the requests.
    const QString picture = _api.server->baseUrl().toString() + QStringLiteral("x.png");
    serveModels(
        {{QStringLiteral("CustomerNote"),
          Json::Array{Json::Object{
              {"notes", Json::fromQString(
                            QStringLiteral(R"html(<p>See <img src="%1"> <a href="javascript:alert(1)">x</a></p>)html")
                                .arg(picture))},
              {"created_at", "2025-03-04T08:15:00Z"}}}}});
    open();
    QCOMPARE(shown(_screen->notesTab(), QStringLiteral("noteRow")).size(), 1);
    // Brings the notes tab to the front, so that the note is really shown and a picture would have
    // its chance to load.
    _screen->tabs()->setCurrentIndex(1);
    // That something does not happen cannot be polled for, so the test gives a request a fixed
    // time to arrive.
    QTest::qWait(300);
    QVERIFY(_api.server->requestsTo(QStringLiteral("/x.png")).isEmpty());
    // Looks through the requests to every route, so a load of the picture by another path is
    // caught as well.
    for (const RecordedRequest &request : _api.server->requests())
        QVERIFY2(!request.path.endsWith(QStringLiteral("x.png")), qPrintable(request.path));
}

void TestCustomerRecordTabs::addNoteOpensTheFormThatRefreshesFromTheServer()
{
    serveModels({{QStringLiteral("CustomerNote"), Json::Array{record(R"({"notes":"a"})")}}});
    open();
    // Opening the screen has asked for the notes once. The count after the save is measured
    // against this number.
    const int before = fetchesOf(QStringLiteral("CustomerNote"));
    QCOMPARE(before, 1);
    auto *add = _screen->notesTab()->findChild<QPushButton *>(QStringLiteral("addNote"));
    QVERIFY(add);
    // The services icon, not a wrench.
    const auto drawn = [](const QIcon &icon) { return icon.pixmap(18, 18).toImage(); };
    // QIcon has no comparison, so both icons are drawn at the same size and their pixels compared.
    // A different colour would fail as well as a different symbol.
    QCOMPARE(drawn(add->icon()),
             drawn(MaterialIcon::icon(MaterialIcon::miscellaneousServices, 18, ColorManager::mainColor)));
    add->click();
    auto *form = qobject_cast<CustomerNotesCreateScreen *>(_navigator->top());
    QVERIFY(form);
    QCOMPARE(form->customer(), _screen->customer());

    // The page is cached now; the refresh after a save still asks the server.
    serveModels(
        {{QStringLiteral("CustomerNote"), Json::Array{record(R"({"notes":"a"})"), record(R"({"notes":"b"})")}}});
    // Types the note and then runs addNote() to its end, so the one additional fetch has reached
    // the server before the count is read.
    QTest::keyClicks(form->noteField(), QStringLiteral("b"));
    run(form->addNote());
    QCOMPARE(fetchesOf(QStringLiteral("CustomerNote")), before + 1);
    // The rows are redrawn after the fetch, so their number is waited for.
    QTRY_COMPARE(shown(_screen->notesTab(), QStringLiteral("noteRow")).size(), 2);
}

// ---- tickets ----

void TestCustomerRecordTabs::ticketOwnersAreGatheredOnce()
{
    // Four team entries that lead to two more avatars: Ann Keller repeats the ticket's employee in
    // name and picture and is dropped, the two entries named Sam Lee differ in their picture and
    // both stay, and the entry without a "user" is skipped.
    const Json::Array team{user("Ann Keller", "a.png"), user("Sam Lee", "s1.png"), user("Sam Lee", "s2.png"),
                           Json::Object{{"id", 3}}};
    Json::Object ticket{{"subject", "s"}, {"employee", user("Ann Keller", "a.png")}};
    ticket["team"] = Json::Object{{"employees", team}};
    serveModels({{QStringLiteral("CustomerTicket"), Json::Array{ticket}}});
    open();
    const QList<QWidget *> cards = shown(_screen->ticketsTab(), QStringLiteral("ticketCard"));
    QCOMPARE(cards.size(), 1);
    QStringList names;
    for (const AnimatedAvatar *avatar : cards.front()->findChildren<AnimatedAvatar *>())
        names.append(avatar->toolTip());
    // The order counts too: the ticket's employee comes first, then the team in its own order.
    QCOMPARE(names, (QStringList{"Ann Keller", "Sam Lee", "Sam Lee"}));
    QVERIFY(cards.front()->findChild<QScrollArea *>(QStringLiteral("ownerScroll")));
}

void TestCustomerRecordTabs::ticketStatusChip_data()
{
    QTest::addColumn<QString>("ticket");
    QTest::addColumn<QString>("chip");
    // Only the first letter is raised: "in progress" becomes "In progress", not "In Progress".
    QTest::newRow("in progress") << R"({"list_status":"in progress"})"
                                 << "In progress";
    QTest::newRow("empty") << R"({"list_status":""})"
                           << "";
    QTest::newRow("missing") << "{}"
                             << "";
}

void TestCustomerRecordTabs::ticketStatusChip()
{
    QFETCH(QString, ticket);
    serveModels({{QStringLiteral("CustomerTicket"), Json::Array{record(ticket)}}});
    open();
    const QList<QWidget *> cards = shown(_screen->ticketsTab(), QStringLiteral("ticketCard"));
    QCOMPARE(cards.size(), 1);
    QTEST(labelText(cards.front(), QStringLiteral("statusChip")), "chip");
}

void TestCustomerRecordTabs::ticketAgeInWholeDays_data()
{
    const QDateTime now(QDate(2025, 3, 10), QTime(12, 0), Qt::UTC);
    QTest::addColumn<QString>("createdAt");
    QTest::addColumn<QString>("age");
    // 36 hours are one and a half days and count as 1, for part days are cut off and not rounded.
    // The word stays "Days" for 1 as well.
    QTest::newRow("36 h") << now.addSecs(-36 * 3600).toString(Qt::ISODate) << "1 Days";
    QTest::newRow("just now") << now.toString(Qt::ISODate) << "0 Days";
    QTest::newRow("not a date") << "soon"
                                << "";
    QTest::newRow("missing") << ""
                             << "";
}

void TestCustomerRecordTabs::ticketAgeInWholeDays()
{
    QFETCH(QString, createdAt);
    // Must be the same moment as in the data function, whose timestamps are reckoned from it: 36
    // hours earlier is 2025-03-09T00:00:00Z.
    const QDateTime now(QDate(2025, 3, 10), QTime(12, 0), Qt::UTC);
    Json::Object ticket;
    // An empty column stands for a ticket without the member, so the key is left out and not set
    // to "".
    if (!createdAt.isEmpty())
        ticket["created_at"] = Json::fromQString(createdAt);
    QTEST(CustomerDetailsScreen::ticketAge(ticket, now), "age");
}

void TestCustomerRecordTabs::ticketTypeAndFallbacks()
{
    // One ticket with its fields and one with none, to see the fallbacks side by side. Only the
    // number falls back to "N/A"; the type and the age stay empty.
    serveModels({{QStringLiteral("CustomerTicket"),
                  Json::Array{record(R"({"list_ticket_types":"hardware","ticket_number":"TK-1","subject":"Jam"})"),
                              record("{}")}}});
    open();
    const QList<QWidget *> cards = shown(_screen->ticketsTab(), QStringLiteral("ticketCard"));
    QCOMPARE(cards.size(), 2);
    QCOMPARE(labelText(cards.at(0), QStringLiteral("type")), QStringLiteral("Hardware"));
    QCOMPARE(labelText(cards.at(0), QStringLiteral("ticketNumber")), QStringLiteral("TK-1"));
    QCOMPARE(labelText(cards.at(1), QStringLiteral("type")), QString());
    QCOMPARE(labelText(cards.at(1), QStringLiteral("ticketNumber")), QStringLiteral("N/A"));
    QCOMPARE(labelText(cards.at(1), QStringLiteral("ticketAge")), QString());
    // The card's height is a constant of the screen and does not follow its content.
    QCOMPARE(cards.at(0)->height(), CustomerDetailsScreen::ticketCardHeight);
}

void TestCustomerRecordTabs::ticketColumnsFollowTheWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::newRow("300") << 300 << 1;
    QTest::newRow("1280") << 1280 << 3;
}

void TestCustomerRecordTabs::ticketColumnsFollowTheWidth()
{
    QFETCH(int, width);
    // Four tickets are more than the three columns expected at the larger width, so a lack of
    // cards cannot be what limits the count.
    serveModels(
        {{QStringLiteral("CustomerTicket"), Json::Array{record("{}"), record("{}"), record("{}"), record("{}")}}});
    // Both are resized, as in init(), and before open(), so that the screen is laid out at this
    // width from the start.
    _window->resize(width, 900);
    _navigator->resize(width, 900);
    open();
    _screen->tabs()->setCurrentIndex(3);
    QTRY_COMPARE(_screen->ticketColumns(), QTest::currentDataTag() == QLatin1String("300") ? 1 : 3);
    QTEST(_screen->ticketColumns(), "columns");
}

void TestCustomerRecordTabs::ticketTapOpensItsDetails()
{
    const Json::Object ticket = record(R"({"id":1301,"subject":"Front desk scanner jams","Creator_id":9})");
    serveModels({{QStringLiteral("CustomerTicket"), Json::Array{ticket}}});
    open();
    _screen->tabs()->setCurrentIndex(3);
    // value(0) gives null for an empty list, which the next check reports as a plain failure;
    // at(0) would stop the whole run.
    QWidget *card = shown(_screen->ticketsTab(), QStringLiteral("ticketCard")).value(0);
    QVERIFY(card);
    // The card becomes visible once its tab is in front. The click is sent only then, as a user
    // could only tap a card that shows.
    QTRY_VERIFY(card->isVisible());
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(8, 8));
    auto *details = qobject_cast<TicketDetailsScreen *>(_navigator->top());
    QVERIFY(details);
    // The whole row is handed to the details page, members with unusual names such as "Creator_id"
    // included.
    QCOMPARE(details->ticket(), ticket);
}

void TestCustomerRecordTabs::ticketRefreshReadsTheServer()
{
    serveModels({{QStringLiteral("CustomerTicket"), Json::Array{record("{}")}}});
    open();
    QCOMPARE(fetchesOf(QStringLiteral("CustomerTicket")), 1);
    // Takes the first visible tool button of the tab, and the name check then makes sure that it
    // is the refresh button.
    auto *refresh = shownOf<QToolButton>(_screen->ticketsTab()).value(0);
    QVERIFY(refresh);
    QCOMPARE(refresh->objectName(), QStringLiteral("refreshTickets"));
    refresh->click();
    // The button leads to a second post for the same rows, so the refresh is not met from what the
    // first load left.
    QTRY_COMPARE(fetchesOf(QStringLiteral("CustomerTicket")), 2);
}

// ---- services ----

void TestCustomerRecordTabs::serviceName_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("name");
    QTest::newRow("number id") << R"({"service_id":14})"
                               << "On-site setup";
    QTest::newRow("text id") << R"({"service_id":"14"})"
                             << "On-site setup";
    QTest::newRow("not in the catalogue") << R"({"service_id":12})"
                                          << "Service 12 Not Found";
    // The catalogue does hold an entry 21, but without a name, and such a match reads just like no
    // match.
    QTest::newRow("match without name") << R"({"service_id":21})"
                                        << "Service 21 Not Found";
    // The two spaces are right: the missing id leaves an empty text between "Service " and " Not
    // Found".
    QTest::newRow("no id") << "{}"
                           << "Service  Not Found";
}

void TestCustomerRecordTabs::serviceName()
{
    QFETCH(QString, service);
    // One id is a text and two are numbers, while the rows ask with both kinds. Ids are thus
    // matched by their text, not by their JSON type.
    const Json::Array catalogue =
        parsed(R"([{"id":14,"name":"On-site setup"},{"id":"21"},{"id":33,"name":"Barcode scanners"}])").as_array();
    QTEST(CustomerDetailsScreen::serviceName(catalogue, record(service)), "name");
}

void TestCustomerRecordTabs::repeatText_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("text");
    // The code counts the same as a number or as a text. A code outside the known ones, such as 7,
    // and a missing code both read "Unknown".
    QTest::newRow("3") << R"({"repeat":3})"
                       << "Monthly";
    QTest::newRow("\"3\"") << R"({"repeat":"3"})"
                           << "Monthly";
    QTest::newRow("0") << R"({"repeat":"0"})"
                       << "Once";
    QTest::newRow("4") << R"({"repeat":4})"
                       << "Yearly";
    QTest::newRow("7") << R"({"repeat":7})"
                       << "Unknown";
    QTest::newRow("missing") << "{}"
                             << "Unknown";
}

void TestCustomerRecordTabs::repeatText()
{
    QFETCH(QString, service);
    QTEST(CustomerDetailsScreen::repeatText(record(service)), "text");
}

void TestCustomerRecordTabs::amountText_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("text");
    // The amount is not reformatted: "640.5" gets no second decimal and 350 gets none at all. Null
    // is treated like a missing member.
    QTest::newRow("text") << R"({"amount":"640.5"})"
                          << "$640.5";
    QTest::newRow("number") << R"({"amount":350})"
                            << "$350";
    QTest::newRow("missing") << "{}"
                             << "$N/A";
    QTest::newRow("null") << R"({"amount":null})"
                          << "$N/A";
}

void TestCustomerRecordTabs::amountText()
{
    QFETCH(QString, service);
    QTEST(CustomerDetailsScreen::amountText(record(service)), "text");
}

void TestCustomerRecordTabs::serviceCardsShowTheRow()
{
    serveModels({{QStringLiteral("Service"), parsed(R"([{"id":14,"name":"On-site setup"}])").as_array()},
                 {QStringLiteral("CustomerService"),
                  Json::Array{record(R"({"service_id":14,"quantity":3,"repeat":"3","amount":"350",)"
                                     R"("start_date":"2025-01-01","end_date":"2025-12-31"})"),
                              record(R"({"service_id":12,"repeat":7})")}}});
    open();
    // open() waits for the three record loaders but not for the catalogue, so its single row is
    // waited for here. The card's name is awaited next, since a card drawn before the catalogue
    // came has to be redrawn to find "On-site setup".
    QTRY_COMPARE(_screen->serviceRows().size(), std::size_t(1));
    QTRY_COMPARE(
        labelText(shown(_screen->servicesTab(), QStringLiteral("serviceCard")).value(0), QStringLiteral("serviceName")),
        QStringLiteral("On-site setup"));
    const QList<QWidget *> cards = shown(_screen->servicesTab(), QStringLiteral("serviceCard"));
    QCOMPARE(cards.size(), 2);
    QStringList first = texts(cards.at(0));
    // The values and the captions are looked up among the card's visible labels. The two dates are
    // joined into one text with " : " between them.
    for (const char *expected : {"3", "Monthly", "$350", "2025-01-01 : 2025-12-31", "Quantity", "Repeat", "Amount"})
        QVERIFY2(first.contains(QLatin1String(expected)), expected);
    QStringList second = texts(cards.at(1));
    // The second row lacks its quantity, amount and dates, and each gap reads "N/A", the dates one
    // by one. Its service and its repeat code are present but unknown.
    for (const char *expected : {"Service 12 Not Found", "N/A", "Unknown", "$N/A", "N/A : N/A"})
        QVERIFY2(second.contains(QLatin1String(expected)), expected);
    // Alternate tints: the first card is tinted, the second white.
    QVERIFY(cards.at(0)->styleSheet().contains(QStringLiteral("rgba")));
    QVERIFY(cards.at(1)->styleSheet().contains(QStringLiteral("white")));
}

void TestCustomerRecordTabs::servicePagesOpen()
{
    const Json::Object service = record(R"({"id":301,"service_id":14,"customer_id":"42"})");
    serveModels({{QStringLiteral("CustomerService"), Json::Array{service}}});
    open();
    auto *add = _screen->servicesTab()->findChild<QPushButton *>(QStringLiteral("addService"));
    QVERIFY(add);
    add->click();
    auto *create = qobject_cast<CustomerServiceCreateScreen *>(_navigator->top());
    QVERIFY(create);
    // The record holds the id as the number 42, while the form receives it as text.
    QCOMPARE(create->customerId(), QStringLiteral("42"));
    _navigator->close(create);

    _screen->tabs()->setCurrentIndex(4);
    QWidget *card = shown(_screen->servicesTab(), QStringLiteral("serviceCard")).value(0);
    QVERIFY(card);
    QTRY_VERIFY(card->isVisible());
    // Counted after the create form has closed and before the card is tapped, so that just the
    // edit page's opening and closing are measured.
    const int fetches = fetchesOf(QStringLiteral("CustomerService"));
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(8, 8));
    auto *edit = qobject_cast<CustomerServiceEditScreen *>(_navigator->top());
    QVERIFY(edit);
    QCOMPARE(edit->customerId(), QStringLiteral("42"));
    QCOMPARE(edit->service(), service);
    // Its closing refreshes nothing.
    _navigator->close(edit);
    // Leaves a refresh the time to reach the server before the unchanged count is taken as proof.
    QTest::qWait(100);
    QCOMPARE(fetchesOf(QStringLiteral("CustomerService")), fetches);
}

// ---- states ----

void TestCustomerRecordTabs::loadingStates()
{
    // The server accepts the posts but gives no answer, which holds the loaders in their loading
    // state. open() is not used, as it would wait out its five seconds for them.
    ScriptedAnswer hang = ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang);
    _api.server->route("POST", fetchRoute, [hang](const RecordedRequest &) { return hang; });
    _screen = new CustomerDetailsScreen(record(R"({"id":42,"user_id":9})"));
    _navigator->open(_screen);
    QTRY_VERIFY(_screen->dataFetcherNotes().loading());
    settleEventLoop();

    QWidget *notes = _screen->notesTab();
    // The notes tab is the one that shows a progress circle. Its add button stays usable
    // meanwhile, and neither rows nor the empty state show.
    QCOMPARE(shownOf<ProgressCircle>(notes).size(), 1);
    QVERIFY(notes->findChild<QPushButton *>(QStringLiteral("addNote"))->isVisibleTo(notes));
    QVERIFY(shownOf<NotFoundDataScreen>(notes).isEmpty());
    QVERIFY(shown(notes, QStringLiteral("noteRow")).isEmpty());

    // The other two tabs are loading as well, yet already show their empty state and no circle.
    QVERIFY(_screen->dataFetcherTickets().loading());
    QCOMPARE(shownOf<NotFoundDataScreen>(_screen->ticketsTab()).size(), 1);
    QVERIFY(shownOf<ProgressCircle>(_screen->ticketsTab()).isEmpty());
    QVERIFY(_screen->dataFetcherServices().loading());
    QVERIFY(texts(_screen->servicesTab()).contains(QStringLiteral("Empty")));
    QVERIFY(shownOf<ProgressCircle>(_screen->servicesTab()).isEmpty());
}

void TestCustomerRecordTabs::errorStates()
{
    // All three loaders use this route, so one failing answer puts each of them in error.
    _api.server->route("POST", fetchRoute, [](const RecordedRequest &) {
        return ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})");
    });
    open();
    QTRY_VERIFY(_screen->dataFetcherNotes().error() && _screen->dataFetcherTickets().error() &&
                _screen->dataFetcherServices().error());
    settleEventLoop();
    QWidget *notes = _screen->notesTab();
    // Only the notes tab tells the user of the failure, through the same widget that serves as its
    // empty state.
    QCOMPARE(shownOf<NotFoundDataScreen>(notes).size(), 1);
    QVERIFY(texts(notes).contains(QStringLiteral("Sorry, The server is busy")));
    // A loader in error holds no rows: the two tabs show their empty state alone.
    QCOMPARE(shownOf<NotFoundDataScreen>(_screen->ticketsTab()).size(), 1);
    QVERIFY(!texts(_screen->ticketsTab()).contains(QStringLiteral("Sorry, The server is busy")));
    QVERIFY(texts(_screen->servicesTab()).contains(QStringLiteral("Empty")));
    QVERIFY(!texts(_screen->servicesTab()).contains(QStringLiteral("Sorry, The server is busy")));
}

void TestCustomerRecordTabs::demoRecordsAndAQueuedNote()
{
    // The queue is pointed at the fixture's folder and then reset, so that the note written below
    // lands in a box of this test.
    BoxDatabase::shared().setFolder(_api.boxFolder());
    run(QueueSystem::resetForTesting());
    // The fixed answers from init() are dropped, so that the demo backend's routes answer with its
    // own records.
    _api.server->clearScripts();
    _demo = std::make_unique<DemoBackend>(*_api.server);
    Json::Object customer;
    for (const Json::Value &row : _demo->rows(QStringLiteral("Customer"))) {
        if (Json::integer(row.as_object(), "id") == 57)
            customer = row.as_object();
    }
    _screen = new CustomerDetailsScreen(customer);
    _navigator->open(_screen);
    // The catalogue is waited for too, as the service names checked below depend on it.
    QTRY_VERIFY(!_screen->dataFetcherNotes().loading() && !_screen->dataFetcherServices().loading() &&
                !_screen->dataFetcherTickets().loading() && !_screen->serviceRows().empty());
    settleEventLoop();

    // Every repeat code, and a service beyond the catalogue's first page.
    QStringList repeats;
    QStringList names;
    for (QWidget *card : shown(_screen->servicesTab(), QStringLiteral("serviceCard"))) {
        names.append(labelText(card, QStringLiteral("serviceName")));
        // Each info column has a label named "value", so the columns are searched one by one; a
        // search for that name in the whole card would find just the first.
        for (QWidget *column : card->findChildren<QWidget *>(QStringLiteral("infoColumn")))
            repeats.append(labelText(column, QStringLiteral("value")));
    }
    for (const char *repeat : {"Once", "Daily", "Weekly", "Monthly", "Yearly"})
        QVERIFY2(repeats.contains(QLatin1String(repeat)), repeat);
    QVERIFY(names.contains(QStringLiteral("Service 249 Not Found")));
    QVERIFY(names.contains(QStringLiteral("Managed backup")));

    QStringList owners;
    for (QWidget *card : shown(_screen->ticketsTab(), QStringLiteral("ticketCard"))) {
        QStringList names;
        for (const AnimatedAvatar *avatar : card->findChildren<AnimatedAvatar *>())
            names.append(avatar->toolTip());
        owners.append(names.join(QLatin1Char(',')));
    }
    // The names of one ticket are joined into a single text, which checks the set of owners and
    // their order at once. Sam Lee stands twice, as two owners of the same name.
    QVERIFY(owners.contains(QStringLiteral("Ann Keller,Sam Lee,Sam Lee,Bob Tremblay")));

    const int notes = int(shown(_screen->notesTab(), QStringLiteral("noteRow")).size());
    QCOMPARE(notes, 3);
    _screen->notesTab()->findChild<QPushButton *>(QStringLiteral("addNote"))->click();
    auto *form = qobject_cast<CustomerNotesCreateScreen *>(_navigator->top());
    QVERIFY(form);
    QTest::keyClicks(form->noteField(), QStringLiteral("Called about the scanner"));
    // The note goes into the outbox and not straight to the server, so it needs the steps below
    // before it can show in the tab.
    run(form->addNote());
    // The outbox sends it; a synchronisation brings it into the tab.
    run(QueueSystem::processQueue(nullptr));
    run(SyncStreamManager::instance().triggerManualSync());
    run(_screen->dataFetcherNotes().refreshData());
    QTRY_COMPARE(shown(_screen->notesTab(), QStringLiteral("noteRow")).size(), notes + 1);
    // The count alone would also rise for some other note, so the typed words are looked for in
    // the rows.
    bool listed = false;
    for (QWidget *row : shown(_screen->notesTab(), QStringLiteral("noteRow")))
        listed = listed || row->findChild<HtmlView *>()->toPlainText().contains(QStringLiteral("scanner"));
    QVERIFY(listed);
}

// Makes the application object that widgets need and runs the slots. The .moc include after it is
// required because a Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestCustomerRecordTabs)
#include "test_customer_record_tabs.moc"
