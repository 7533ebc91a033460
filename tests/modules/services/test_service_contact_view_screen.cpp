// The service contact list: table or cards by width, card columns by the
// window, the cells and cards with their dates and "N/A", the empty panel
// with the footer, the paging buttons, the search that starts on "name", the
// server-busy block for a loader in error, and the demo's two pages.
#include "Api/sync_stream_manager.h"
#include "demo_backend.h"
#include "modules/login/cubit/login_cubit.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "modules/services/service_contact_details_screen.h"
#include "modules/services/service_contact_view_screen.h"
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/list_frame.h"
#include "shared/local/app_logger.h"
#include "shared/utilities/list_page_model.h"
#include "support/api_fixture.h"
#include "support/list_routes.h"
#include "support/side_menu_route.h"
#include "widgets/formFields/text_custom_field.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>

#include <ctime>

namespace {

// Used both to script answers and to count requests, so the two cannot drift apart.
const QString fetchRoute = QStringLiteral("/api/fetchData");

// The search test leans on these rows: "acme" occurs in two company names, in different case, but
// only the third row has a "name" key. The second row lacks what_for, email and both dates, and
// the line break in the first must survive into its card.
const char *threeContacts = R"([
  {"id":1,"company_name":"ACME Ltd","what_for":"Lifts\nMonthly","contact_name":"Desk","email":"a@acme.example",
   "phone":"4165550190","created_at":"2024-03-05T14:07:00.000000Z","updated_at":"2024-03-05T14:07:00.000000Z"},
  {"id":2,"company_name":"Northwind HVAC","contact_name":"Priya","phone":"6475550123"},
  {"id":3,"company_name":"Acmetech","what_for":"Cameras","name":"acme"}
])";

Json::Array contacts(const char *text = threeContacts)
{
    return parsed(text).as_array();
}

// Builds one answer in the paged shape the list reads. A negative total stands for the number of
// rows, so page(contacts()) says 3 and an empty array says 0, while page(contacts(), 2, 3, 25)
// claims 25 contacts although it carries three.
ScriptedAnswer page(const Json::Array &rows, int current = 1, int lastPage = 1, qint64 total = -1)
{
    return ScriptedAnswer::json(200, Json::Object{{"data", rows},
                                                  {"current_page", current},
                                                  {"last_page", lastPage},
                                                  {"total", total < 0 ? std::int64_t(rows.size()) : total}});
}

// Elided and clamped labels may show a shortened text, so their whole text is asked for. The cast
// gives null for other labels, which fall through to their plain text().
QString full(QLabel *label)
{
    if (auto *elided = qobject_cast<ElidedLabel *>(label))
        return elided->fullText();
    if (auto *clamped = qobject_cast<ClampedLabel *>(label))
        return clamped->fullText();
    return label->text();
}

} // namespace

class TestServiceContactViewScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cells_data();
    void cells();
    void cardShowsItsValues();
    void openingAsksForTheSavedFiltersAndPageOne();
    void widthChoosesTableOrCards_data();
    void widthChoosesTableOrCards();
    void cardColumnsFollowTheWindow_data();
    void cardColumnsFollowTheWindow();
    void emptyPageShowsThePanelAndTheFooter();
    void pagingButtons_data();
    void pagingButtons();
    void searchStartsOnName();
    void loaderInErrorShowsTheBusyBlockAlone_data();
    void loaderInErrorShowsTheBusyBlockAlone();
    void cardOpensItsContact();

    void demoPagesFromTheSideMenu();

private:
    // The first width is the navigator's and the second the window's; leaving the second at 0
    // makes both equal.
    ServiceContactViewScreen *open(int width = 1280, int windowWidth = 0);
    ServiceContactCard *card(int index) const;
    QList<RecordedRequest> fetches() const { return _api.server->requestsTo(fetchRoute); }

    ApiFixture _api;
    // Parent of the navigator, so resetting it deletes the navigator too.
    std::unique_ptr<QWidget> _window;
    Navigator *_navigator = nullptr;
    ServiceContactViewScreen *_screen = nullptr;
};

void TestServiceContactViewScreen::initTestCase()
{
    // Times the server wrote in UTC must not turn into this zone's.
    qputenv("TZ", "America/Vancouver");
    // Makes the C library read the new zone. Were a time converted, 14:07 UTC on 5 March 2024
    // would show as 06:07 AM in Vancouver, so the 02:07 PM expected in cells_data() would fail.
    tzset();
}

void TestServiceContactViewScreen::init()
{
    // Comes first because the logger below writes under the fixture's home folder and the scripts
    // need its server.
    QVERIFY(_api.setUp());
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    scriptListStart(*_api.server);
    _window = std::make_unique<QWidget>();
    _navigator = new Navigator(_window.get());
    // The key is global state, so cleanup() has to take it back.
    Navigator::setNavigatorKey(_navigator);
}

void TestServiceContactViewScreen::cleanup()
{
    // Cleared before the window goes, as the window deletes the navigator and the key would be
    // left pointing at it. The event loop is settled next, while the sync manager and the server
    // still exist, so work left pending by the screen can finish.
    Navigator::setNavigatorKey(nullptr);
    _window.reset();
    _screen = nullptr;
    settleEventLoop();
    SyncStreamManager::setInstance(nullptr);
    LoginCubit::setCandidatesForTesting(std::nullopt);
    AppSession::instance().resetForTesting();
    _api.tearDown();
    AppLogger::setInstance(nullptr);
}

// Opens the screen at a given size and waits until its first load has ended, either with a page or
// with the busy block. A test must script its answer before calling this. A timeout only prints a
// warning, and the test's own checks then have to fail.
ServiceContactViewScreen *TestServiceContactViewScreen::open(int width, int windowWidth)
{
    // The window is never narrower than the navigator: open(900, 2000) gives a window of 2000 with
    // a screen of 900, while open(1280) gives 1280 for both.
    _window->resize(std::max(width, windowWidth), 800);
    _navigator->resize(width, 800);
    _window->show();
    _screen = new ServiceContactViewScreen;
    _navigator->open(_screen);
    if (!QTest::qWaitFor([this] { return !_screen->pages()->loading() || _screen->showsServerBusy(); }, 5000))
        qWarning("the service contacts did not load");
    // Lets layout work queued by the load run before sizes and visibility are read.
    QTest::qWait(20);
    return _screen;
}

// Reads the card from the grid by position. Null means there is no such item or it is not a
// contact card, so callers test the pointer before using it. Needs open() first, since it goes
// through _screen.
ServiceContactCard *TestServiceContactViewScreen::card(int index) const
{
    auto *grid = qobject_cast<QGridLayout *>(_screen->frame()->cards()->widget()->layout());
    QLayoutItem *item = grid->itemAt(index);
    return item ? qobject_cast<ServiceContactCard *>(item->widget()) : nullptr;
}

void TestServiceContactViewScreen::cells_data()
{
    QTest::addColumn<QString>("contact");
    // In the order of the table's columns: company, what for, contact, email, phone, last updated.
    QTest::addColumn<QStringList>("cells");
    // Only the format changes: 14:07 becomes 02:07 PM on the same day.
    QTest::newRow("complete, as the server wrote it")
        << R"({"company_name":"ACME Ltd","what_for":"Lifts","contact_name":"Desk","email":"a@b.example",
              "phone":"416","updated_at":"2024-03-05T14:07:00.000000Z"})"
        << QStringList{"ACME Ltd", "Lifts", "Desk", "a@b.example", "416", "2024-03-05 02:07 PM"};
    // The clock time is kept as written; converting it to UTC would give 04:00 AM.
    QTest::newRow("an offset is not converted") << R"({"company_name":"X","updated_at":"2024-03-05T09:30:00+05:30"})"
                                                << QStringList{"X", "N/A", "N/A", "N/A", "N/A", "2024-03-05 09:30 AM"};
    QTest::newRow("nothing but the id") << R"({"id":4})" << QStringList{"N/A", "N/A", "N/A", "N/A", "N/A", "N/A"};
    // Text that cannot be read as a date becomes "N/A" and is not shown as it stands.
    QTest::newRow("updated_at no date") << R"({"company_name":"X","updated_at":"yesterday"})"
                                        << QStringList{"X", "N/A", "N/A", "N/A", "N/A", "N/A"};
}

void TestServiceContactViewScreen::cells()
{
    QFETCH(QString, contact);
    QFETCH(QStringList, cells);
    // Called on the class, so these rows need no open screen and no scripted page.
    QCOMPARE(ServiceContactViewScreen::cells(parsed(contact).as_object()), cells);
}

void TestServiceContactViewScreen::cardShowsItsValues()
{
    // Built directly from a record and a position, without the list around it. The positions 0 and
    // 1 are what even() is checked against below.
    ServiceContactCard complete(contacts().at(0).as_object(), 0, {});
    QCOMPARE(full(complete.titleLabel()), QStringLiteral("ACME Ltd"));
    QCOMPARE(full(complete.whatForLabel()), QStringLiteral("Lifts\nMonthly"));
    QCOMPARE(full(complete.phoneLabel()), QStringLiteral("4165550190"));
    QCOMPARE(full(complete.contactLabel()), QStringLiteral("Desk"));
    QCOMPARE(complete.createdLabel()->text(), QStringLiteral("2024-03-05"));
    // These caps can shorten what is drawn, which is why the values above are read through full().
    QVERIFY(complete.whatForLabel()->maximumWidth() <= 90);
    QVERIFY(complete.phoneLabel()->maximumWidth() <= 130);
    QVERIFY(complete.contactLabel()->maximumWidth() <= 90);

    ServiceContactCard bare(parsed(R"({"id":9})").as_object(), 1, {});
    QCOMPARE(full(bare.titleLabel()), QStringLiteral("N/A"));
    QCOMPARE(full(bare.whatForLabel()), QStringLiteral("N/A"));
    // The one value without a fallback: a missing creation date leaves the label empty, where the
    // others say "N/A".
    QCOMPARE(bare.createdLabel()->text(), QString());
    QVERIFY(complete.even());
    QVERIFY(!bare.even());
}

void TestServiceContactViewScreen::openingAsksForTheSavedFiltersAndPageOne()
{
    _api.server->script("POST", fetchRoute, page(contacts()));
    open(1280);
    // The saved filters must be asked for exactly once on opening, under the model's full class
    // name. The doubled backslashes in the expected text are JSON escapes for single ones.
    const QList<RecordedRequest> filters = _api.server->requestsTo(QStringLiteral("/api/getFilter"));
    QCOMPARE(filters.size(), 1);
    QCOMPARE(written(*filters.first().json()), QStringLiteral(R"({"filter_model":"App\\Models\\ServicesContacts"})"));
    // Compared as a whole, so an extra key, such as a filter when none is saved, would fail it.
    QCOMPARE(written(*fetches().first().json()), QStringLiteral(R"({"model":"ServicesContacts","page":1})"));
    // The page must also be kept in local storage under this key.
    QVERIFY(_api.stored(QStringLiteral("ServicesContactsF0P1")).is_object());
    QCOMPARE(AppSession::instance().currentPage(), QStringLiteral("serviceContact"));
    QCOMPARE(_screen->frame()->table()->columnTitles(), (QStringList{"Company Name", "What For", "Contact Name",
                                                                     "Email Address", "Phone Number", "Last Updated"}));
    // The second number follows the last page, not the rows: it is 1 here with three rows, and 2
    // in the demo test with 14 contacts on two pages.
    QCOMPARE(_screen->frame()->footer()->text(), QStringLiteral("Showing 1-1 of 3 results"));
}

void TestServiceContactViewScreen::widthChoosesTableOrCards_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("table");
    // The table needs more than 1000, so 1000 itself still gives cards.
    QTest::newRow("1000: cards") << 1000 << false;
    QTest::newRow("1001: table") << 1001 << true;
}

void TestServiceContactViewScreen::widthChoosesTableOrCards()
{
    QFETCH(int, width);
    QFETCH(bool, table);
    _api.server->script("POST", fetchRoute, page(contacts()));
    open(width);
    QTRY_COMPARE(_screen->frame()->showsTable(), table);
}

void TestServiceContactViewScreen::cardColumnsFollowTheWindow_data()
{
    // The steps checked are one column below 700 and two from 700 through 1000; a very wide window
    // stops at four.
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("columns");
    QTest::newRow("699") << 699 << 1;
    QTest::newRow("700") << 700 << 2;
    QTest::newRow("1000") << 1000 << 2;
    QTest::newRow("2000, at most 4") << 2000 << 4;
}

void TestServiceContactViewScreen::cardColumnsFollowTheWindow()
{
    QFETCH(int, window);
    QFETCH(int, columns);
    _api.server->script("POST", fetchRoute, page(contacts()));
    // The screen is held to 900 at most, so it keeps showing cards even in a window of 2000. Four
    // columns at that size prove that the count comes from the window and not from the screen.
    open(std::min(window, 900), window);
    QVERIFY(!_screen->frame()->showsTable());
    QTRY_COMPARE(_screen->frame()->shownCardColumns(), columns);
    // The card is looked up again on each try, as the grid may not hold it yet.
    QTRY_VERIFY(card(0) && card(0)->isVisible());
    QCOMPARE(card(0)->height(), 180);
}

void TestServiceContactViewScreen::emptyPageShowsThePanelAndTheFooter()
{
    // No rows, a total of 0 and one page, so neither paging button has anywhere to go.
    _api.server->script("POST", fetchRoute, page(Json::Array()));
    open(1280);
    ListFrame *frame = _screen->frame();
    QVERIFY(frame->showsEmptyPanel());
    auto *panel = frame->findChild<MessageNoDataScreen *>();
    QVERIFY(panel);
    QCOMPARE(panel->sentence(), QStringLiteral("You have no service contacts yet."));
    QVERIFY(panel->createButton());
    QCOMPARE(panel->createButton()->text(), QStringLiteral("NEW SERVICE CONTACTS"));
    // With no contacts the search is hidden, while the footer stays.
    QVERIFY(!_screen->searchField()->isVisible());
    QVERIFY(frame->footer()->isVisible());
    QCOMPARE(frame->footer()->text(), QStringLiteral("Showing 1-1 of 0 results"));
    QVERIFY(!frame->previousButton()->isEnabled());
    QVERIFY(!frame->nextButton()->isEnabled());

    // The panel's button has to lead to the create form, found by its object name at the top of
    // the navigator.
    panel->createButton()->click();
    QTRY_COMPARE(_navigator->top()->objectName(), QStringLiteral("ServiceContactCreateScreen"));
}

void TestServiceContactViewScreen::pagingButtons_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");
    QTest::newRow("1 of 3") << 1 << false << true;
    QTest::newRow("2 of 3") << 2 << true << true;
    QTest::newRow("3 of 3") << 3 << true << false;
}

void TestServiceContactViewScreen::pagingButtons()
{
    QFETCH(int, current);
    QFETCH(bool, previous);
    QFETCH(bool, next);
    // The scripted answer names its own current page, so a single opening reaches all three cases
    // without any paging. The buttons must follow that number and the last page of 3.
    _api.server->script("POST", fetchRoute, page(contacts(), current, 3, 25));
    open(1280);
    ListFrame *frame = _screen->frame();
    QCOMPARE(frame->footerRow()->pageLabel()->text(), QStringLiteral("%1 / 3").arg(current));
    QCOMPARE(frame->previousButton()->isEnabled(), previous);
    QCOMPARE(frame->nextButton()->isEnabled(), next);
}

void TestServiceContactViewScreen::searchStartsOnName()
{
    _api.server->script("POST", fetchRoute, page(contacts()));
    open(1280);
    SearchFieldWithFilter *search = _screen->searchField();
    QVERIFY(search->isVisible());
    QCOMPARE(search->selectedFilterKey(), QStringLiteral("name"));
    QStringList keys, labels;
    for (const SearchFilter &field : search->filters()) {
        keys.append(field.key);
        labels.append(field.label);
    }
    // The order matters below: activated(1) picks the second key, company_name.
    QCOMPARE(keys, (QStringList{"contact_name", "company_name", "phone", "email", "name"}));
    QCOMPARE(labels.last(), QStringLiteral("name"));

    // Remembered before any typing, so the comparison further down can show that searching works
    // on the loaded rows and sends no request.
    const qsizetype asked = fetches().size();
    QTest::mouseClick(search->searchButton(), Qt::LeftButton);
    // Under "name" only a row with its own "name" can match.
    QTest::keyClicks(search->searchField(), QStringLiteral("acme"));
    QCOMPARE(_screen->pages()->rowCount(), 1);
    QCOMPARE(_screen->pages()->record(0).at("id").as_int64(), 3);
    // Typed after the first word, making "acmex", which matches nothing. A search without results
    // must not bring up the panel meant for an empty list.
    QTest::keyClicks(search->searchField(), QStringLiteral("x"));
    QCOMPARE(_screen->pages()->rowCount(), 0);
    QVERIFY(!_screen->frame()->showsEmptyPanel());

    // Qt sends activated only for a choice made by the user, not when code sets the index, so the
    // test emits it itself.
    emit search->filterMenu()->activated(1);
    QCOMPARE(search->selectedFilterKey(), QStringLiteral("company_name"));
    search->searchField()->clear();
    QTest::keyClicks(search->searchField(), QStringLiteral("acme"));
    // Case is ignored: "acme" finds both "ACME Ltd" and "Acmetech", and Northwind drops out.
    QCOMPARE(_screen->pages()->rowCount(), 2);
    QCOMPARE(_screen->frame()->table()->shownRow(0).value(0).toString(), QStringLiteral("ACME Ltd"));
    QCOMPARE(_screen->frame()->table()->shownRow(1).value(0).toString(), QStringLiteral("Acmetech"));
    // Leaves time for a delayed request to show up before the count is compared.
    QTest::qWait(50);
    QCOMPARE(fetches().size(), asked);

    // Closing the search drops its text as a filter, so all three rows return.
    search->closeButton()->click();
    QCOMPARE(_screen->pages()->rowCount(), 3);
}

void TestServiceContactViewScreen::loaderInErrorShowsTheBusyBlockAlone_data()
{
    QTest::addColumn<int>("status");
    // Both statuses must end in the same block.
    QTest::newRow("server error") << 500;
    QTest::newRow("too many requests") << 429;
}

void TestServiceContactViewScreen::loaderInErrorShowsTheBusyBlockAlone()
{
    QFETCH(int, status);
    // Nothing stored: the data layer's fallback answer, which the loader takes as an error.
    _api.server->script("POST", fetchRoute, ScriptedAnswer::jsonText(status, R"({"message":"busy"})"));
    open(1280);
    QTRY_VERIFY(_screen->showsServerBusy());
    // The block goes by this object name for a 500 too, not just for a 429.
    auto *panel = _screen->findChild<QWidget *>(QStringLiteral("rateLimitDialog"));
    QVERIFY(panel && panel->isVisible());
    // The busy block stands alone, so the bar, the list frame and the search field all have to be
    // hidden.
    QVERIFY(!_screen->appBar()->isVisible());
    QVERIFY(!_screen->frame()->isVisible());
    QVERIFY(!_screen->frame()->showsEmptyPanel() || !_screen->frame()->isVisible());
    QVERIFY(!_screen->searchField()->isVisible());
}

void TestServiceContactViewScreen::cardOpensItsContact()
{
    _api.server->script("POST", fetchRoute, page(contacts()));
    // Below the table's width, so the contacts appear as cards.
    open(800);
    QTRY_VERIFY(card(1) && card(1)->isVisible());
    QTest::mouseClick(card(1), Qt::LeftButton, {}, QPoint(20, 20));
    auto *details = qobject_cast<ServiceContactDetailsScreen *>(_navigator->top());
    QVERIFY(details);
    // The details screen must receive the whole record of the clicked card, not just its id; the
    // second row is used so that always opening the first would fail.
    QCOMPARE(written(details->contact()), written(contacts().at(1)));
}

void TestServiceContactViewScreen::demoPagesFromTheSideMenu()
{
    DemoBackend demo(*_api.server);
    // Drops the answers scripted by init(), so that they do not stand in for the demo's own.
    _api.server->clearScripts();
    signInAsDemoAdministrator(*_api.server);
    // Sized by hand because open() builds the screen itself, while here the side menu must do it.
    _window->resize(1280, 900);
    _navigator->resize(1280, 900);
    _window->show();
    openFromSideMenu(_navigator, QStringLiteral("serviceContact"));
    // The assignment sits inside the retried condition: the cast gives null until the contact list
    // is on top, and _screen is set once it is.
    QTRY_VERIFY((_screen = qobject_cast<ServiceContactViewScreen *>(_navigator->top())));
    // The demo holds 14 contacts in pages of ten, so ten rows are due here and four after the next
    // button.
    QTRY_VERIFY(!_screen->pages()->loading() && _screen->pages()->rowCount() == 10);
    ListFrame *frame = _screen->frame();
    QCOMPARE(frame->footer()->text(), QStringLiteral("Showing 1-2 of 14 results"));
    QTest::mouseClick(frame->nextButton(), Qt::LeftButton);
    // The page label is awaited before loading(), which could still be false just after the click
    // and let the first page's rows be counted.
    QTRY_COMPARE(frame->footerRow()->pageLabel()->text(), QStringLiteral("2 / 2"));
    QTRY_VERIFY(!_screen->pages()->loading());
    QCOMPARE(frame->table()->rowCount(), 4);
    QVERIFY(!frame->nextButton()->isEnabled());
}

QTEST_MAIN(TestServiceContactViewScreen)
#include "test_service_contact_view_screen.moc"
