// The customer list: table or cards by width, the cells and cards, the
// footer and paging, the local search, the server-busy panel, the details
// and create screens, the link texts of a card, and the demo from the side menu.
#include "Api/sync_stream_manager.h"
#include "demo_backend.h"
#include "layout/cubit/cubit_app.h"
#include "modules/customers/add_payment_sheet.h"
#include "modules/customers/customer_card.h"
#include "modules/customers/customer_create_screen.h"
#include "modules/customers/customer_details_screen.h"
#include "modules/customers/customer_view_screen.h"
#include "modules/login/cubit/login_cubit.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "platform/titled_page.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/list_frame.h"
#include "shared/components/slide_menu_drawer.h"
#include "shared/local/app_logger.h"
#include "shared/utilities/list_page_model.h"
#include "support/api_fixture.h"
#include "support/list_routes.h"
#include "support/recording_url_launcher.h"
#include "support/side_menu_route.h"
#include "widgets/formFields/outlined_text_field.h"
#include "widgets/text/selectable_link_text.h"

#include <QGridLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocument>

#include <ctime>

namespace {

// Scripts and fetches() share this one path, so the request counts always look at the route that
// was scripted.
const QString fetchRoute = QStringLiteral("/api/fetchData");

// A customer of the tests: a person owing an invoice unless told otherwise.
Json::Object customer(int id, const char *extra = "{}")
{
    Json::Object row{{"id", id},
                     {"organization_id", 3},
                     {"account_id", 4000 + id},
                     {"is_business", 0},
                     {"organization_name", " "},
                     {"salutation", "mr"},
                     {"name", Json::fromQString(QStringLiteral("Customer %1").arg(id))},
                     {"email", Json::fromQString(QStringLiteral("c%1@mail.example").arg(id))},
                     {"phone", "+1 416 555 0100"},
                     {"billing_start_date", "2026-01-05"},
                     {"updated_at", "2026-12-01T09:30:00Z"},
                     {"last_transaction", Json::Object{{"amount", 250}, {"type", "Invoice"}}}};
    // The extra text has to be a JSON object; the default "{}" changes nothing.
    const Json::Value changes = parsed(extra);
    // Each key of the extra replaces the default value whole, so a nested object such as
    // last_transaction is not merged. A null is stored as null; it does not remove the key.
    for (const auto &entry : changes.as_object())
        row[entry.key()] = entry.value();
    return row;
}

Json::Array customers(int count)
{
    Json::Array rows;
    // Ids start at 1, so row n of a list, counted from 0, is customer n + 1. Several tests rely on
    // this order.
    for (int id = 1; id <= count; ++id)
        rows.push_back(customer(id));
    return rows;
}

// A click on the start of a text that is one link.
void clickText(QWidget *text)
{
    // The label can be wider than its text, so a click on its middle could miss the link. The
    // point lies 4 pixels inside the left edge of the contents and halfway down.
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->contentsRect().left() + 4, text->height() / 2));
}

// A complete list on a single page: last_page is 1 and the total equals the number of rows given.
// Tests that need a second page use the demo backend instead.
ScriptedAnswer onePage(const Json::Array &rows)
{
    return ScriptedAnswer::json(
        200, Json::Object{{"data", rows}, {"current_page", 1}, {"last_page", 1}, {"total", std::int64_t(rows.size())}});
}

} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, so each starts
// with a new fixture, window and navigator. A test normally scripts the page answer first, calls
// open(), which loads it into _screen, and then reads the widgets through _screen and card().
// Scripting after open() affects only later requests.
class TestCustomerViewScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void contentWidthChoosesTableOrCards_data();
    void contentWidthChoosesTableOrCards();
    void cardColumnsFollowTheWindow_data();
    void cardColumnsFollowTheWindow();
    void cardsShowTheLastTransaction_data();
    void cardsShowTheLastTransaction();
    void cardShowsTheOrganisationAndName();
    void tableCells_data();
    void tableCells();

    void sevenCustomersFitOnePage();
    void emptyPageShowsThePanelAndTheFooter();
    void demoDozenPagesOnToTheSecond();
    void searchWithoutMatchKeepsTheFieldAndFooter();
    void serverErrorShowsTheBusyPanelAlone();
    void rowsAndCardsOpenTheirDetails();
    void refreshAndCreateReadFromTheServer();
    void paymentAccountsAreAskedOnce();

    void emailLinkOpensAsMailto();
    void phoneOpensOnlyTelLinks();
    void markupInAnEmailShowsAsText();

    void demoAdministratorListsTheCustomers();

private:
    // The screen in a navigator of the given width, its page loaded.
    CustomerViewScreen *open(int width = 1280, int windowWidth = 0);
    // The card at a position in the grid layout, which follows the order of the rows. It needs
    // _screen to be set, and gives null when there is no item at the index or the item is no
    // customer card.
    CustomerCard *card(int index) const;
    // Counts grow through a test: every page request since init() is included, the one made by
    // opening the screen too.
    QList<RecordedRequest> fetches() const { return _api.server->requestsTo(fetchRoute); }

    ApiFixture _api;
    std::unique_ptr<QWidget> _window;
    // A child of _window and deleted with it; init() makes a new one for the next test.
    Navigator *_navigator = nullptr;
    // Set by open(), or directly by the demo test that comes in through the side menu. The
    // navigator holds the screen, so this is only a pointer for looking at it.
    CustomerViewScreen *_screen = nullptr;
};

void TestCustomerViewScreen::initTestCase()
{
    // Times marked as UTC must not turn into this zone's.
    qputenv("TZ", "Asia/Tokyo");
    // The C library reads TZ again only when told to. With this zone in force, 14:07 UTC turned
    // into local time would read 11:07 PM, so a wrong conversion shows up in tableCells().
    tzset();
}

void TestCustomerViewScreen::init()
{
    // A failure here ends init(), and Qt Test then skips the test function. The lines below need
    // the fixture's home folder and server.
    QVERIFY(_api.setUp());
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    scriptListStart(*_api.server);
    // The route answers with an object of id to name. paymentAccountsAreAskedOnce() checks that
    // the screen turns it into a list of entries.
    _api.server->script("POST", QStringLiteral("/api/getListOfPaymentAccounts"),
                        ScriptedAnswer::jsonText(200, R"({"12":"Front desk cash"})"));
    // The stored user belongs to organisation 3, the same organization_id that customer() gives
    // its rows.
    run(HiveService::writeData(QStringLiteral("authUser"), parsed(R"({"organizations":[{"id":3}]})")));
    _window = std::make_unique<QWidget>();
    _navigator = new Navigator(_window.get());
}

void TestCustomerViewScreen::cleanup()
{
    // The window takes the navigator and the screens in it along, while the stream manager,
    // session and logger are still in place. The event loop then settles before those are reset,
    // and the logger goes last.
    _window.reset();
    _screen = nullptr;
    settleEventLoop();
    SyncStreamManager::setInstance(nullptr);
    LoginCubit::setCandidatesForTesting(std::nullopt);
    AppSession::instance().resetForTesting();
    _api.tearDown();
    AppLogger::setInstance(nullptr);
}

// With windowWidth left at 0 the window is as wide as the navigator. The page answer must be
// scripted before the call, as the load starts with the opening.
CustomerViewScreen *TestCustomerViewScreen::open(int width, int windowWidth)
{
    // The window is never narrower than the navigator. open(900, 2000) gives content 900 wide in a
    // window of 2000, which separates the two widths the layout depends on.
    _window->resize(std::max(width, windowWidth), 800);
    _navigator->resize(width, 800);
    _window->show();
    _screen = new CustomerViewScreen;
    _navigator->open(_screen);
    // A failed load ends in the busy panel, so that counts as finished too. After 5 seconds there
    // is only a warning, because QVERIFY returns without a value and cannot be used in a function
    // that returns a pointer; the caller's own checks then fail.
    if (!QTest::qWaitFor([this] { return !_screen->pages()->loading() || _screen->showsServerBusy(); }, 5000))
        qWarning("the customers did not load");
    return _screen;
}

CustomerCard *TestCustomerViewScreen::card(int index) const
{
    // The cards sit in a grid inside the scrolled widget of the list's card area.
    auto *grid = qobject_cast<QGridLayout *>(_screen->frame()->cards()->widget()->layout());
    QLayoutItem *item = grid->itemAt(index);
    return item ? qobject_cast<CustomerCard *>(item->widget()) : nullptr;
}

void TestCustomerViewScreen::contentWidthChoosesTableOrCards_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("table");
    // The two widths lie on either side of the limit: content of 1000 still gets cards, one pixel
    // more gets the table.
    QTest::newRow("1000: cards") << 1000 << false;
    QTest::newRow("1001: table") << 1001 << true;
}

void TestCustomerViewScreen::contentWidthChoosesTableOrCards()
{
    QFETCH(int, width);
    QFETCH(bool, table);
    _api.server->script("POST", fetchRoute, onePage(customers(3)));
    open(width);
    QCOMPARE(_screen->frame()->width(), width);
    QCOMPARE(_screen->frame()->showsTable(), table);
    QCOMPARE(_screen->frame()->cards()->isVisible(), !table);
    // The table is filled in both cases, even while the cards are the part on show.
    QCOMPARE(_screen->frame()->table()->rowCount(), 3);
}

void TestCustomerViewScreen::cardColumnsFollowTheWindow_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("columns");
    // One pixel separates one column from two at 700, and a very wide window stops at four.
    QTest::newRow("699") << 699 << 1;
    QTest::newRow("700") << 700 << 2;
    QTest::newRow("2000, held at 4") << 2000 << 4;
}

void TestCustomerViewScreen::cardColumnsFollowTheWindow()
{
    QFETCH(int, window);
    QFETCH(int, columns);
    _api.server->script("POST", fetchRoute, onePage(customers(5)));
    // The navigator is held at 900, below the width at which the table takes over, so the cards
    // stay even in a window of 2000. The column count must therefore come from the window and not
    // from the content.
    open(std::min(window, 900), window);
    QVERIFY(!_screen->frame()->showsTable());
    QTRY_COMPARE(_screen->frame()->shownCardColumns(), columns);
    // Every card as high as the list makes it, 8 apart.
    QTRY_COMPARE(card(0)->height(), 320);
    // QRect::right() is the last pixel inside the card, hence the extra 1. A card at x 0 and 340
    // wide ends at 339; a neighbour at 348 gives 348 - 339 - 1 = 8. With a single column the next
    // card is below, so the gap is measured downwards.
    if (columns > 1)
        QCOMPARE(card(1)->x() - card(0)->geometry().right() - 1, 8);
    else
        QCOMPARE(card(1)->y() - card(0)->geometry().bottom() - 1, 8);
}

void TestCustomerViewScreen::cardsShowTheLastTransaction_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<bool>("button");
    QTest::newRow("false") << R"({"last_transaction":false})"
                           << "$0.0" << false;
    QTest::newRow("absent") << R"({"last_transaction":null})"
                            << "$0.0" << false;
    // Amounts are in cents and lose trailing zeros: 250 becomes $2.5, 5 becomes $0.05. Only the
    // invoice gets a payment button.
    QTest::newRow("250 cents of an invoice") << R"({"last_transaction":{"amount":250,"type":"Invoice"}})"
                                             << "$2.5" << true;
    QTest::newRow("5 cents of a payment") << R"({"last_transaction":{"amount":5,"type":"Payment"}})"
                                          << "$0.05" << false;
}

void TestCustomerViewScreen::cardsShowTheLastTransaction()
{
    QFETCH(QString, last);
    QFETCH(QString, summary);
    QFETCH(bool, button);
    Json::Object row = customer(7, last.toUtf8().constData());
    // customer() can set a key to null but not leave it out, so the "absent" row carries null and
    // the key is erased here.
    if (row.at("last_transaction").is_null())
        row.erase("last_transaction");
    _api.server->script("POST", fetchRoute, onePage(Json::Array{row}));
    open(800);
    CustomerCard *shown = card(0);
    QVERIFY(shown);
    QCOMPARE(shown->accountSummary()->text(), summary);
    QCOMPARE(shown->addPaymentButton() != nullptr, button);
    // What follows concerns the payment sheet, which only a card with a button can open.
    if (!button)
        return;
    QTest::mouseClick(shown->addPaymentButton(), Qt::LeftButton);
    auto *sheet = qobject_cast<AddPaymentSheet *>(_navigator->top());
    QVERIFY(sheet);
    // The sheet starts with the invoice amount in dollars, 250 cents as 2.5, and with today's
    // date.
    QCOMPARE(sheet->amountField()->text(), QStringLiteral("2.5"));
    QCOMPARE(sheet->dateField()->text(), QDate::currentDate().toString(Qt::ISODate));
    // A press on the button opens no details.
    QCOMPARE(_navigator->findChildren<CustomerDetailsScreen *>().size(), 0);
}

void TestCustomerViewScreen::cardShowsTheOrganisationAndName()
{
    _api.server->script(
        "POST", fetchRoute,
        onePage(Json::Array{customer(1, R"({"is_business":1,"organization_name":"harbor dental","salutation":"dr"})"),
                            customer(2, R"({"organization_name":"","salutation":null})")}));
    open(800);
    // Only the first letter is raised: "harbor dental" becomes "Harbor dental". The salutation
    // gets the same treatment below, "dr" to "Dr".
    QCOMPARE(card(0)->heading()->text(), QStringLiteral("Harbor dental"));
    // All label texts of the card are gathered, so the checks do not depend on where in the card
    // each one stands.
    QStringList texts;
    for (QLabel *label : card(0)->findChildren<QLabel *>())
        texts.append(label->text());
    QVERIFY(texts.contains(QStringLiteral("Dr Customer 1")));
    QVERIFY(texts.contains(QStringLiteral("4001")));
    QVERIFY(texts.contains(QStringLiteral("2026-01-05")));
    // No heading for an empty organisation name.
    QVERIFY(!card(1)->heading());
}

void TestCustomerViewScreen::tableCells_data()
{
    QTest::addColumn<QString>("extra");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("cell");
    // The flag may arrive as a number, a string or a boolean. 1, "1" and true choose the
    // organisation name for column 1; 0 and "0" choose the person's name even though an
    // organisation name is present.
    QTest::newRow("business 1: organisation") << R"({"is_business":1,"organization_name":"Harbor"})" << 1 << "Harbor";
    QTest::newRow("business 0: name") << R"({"is_business":0,"organization_name":"Harbor"})" << 1 << "Customer 7";
    QTest::newRow("business \"1\": organisation")
        << R"({"is_business":"1","organization_name":"Harbor"})" << 1 << "Harbor";
    QTest::newRow("business true: organisation")
        << R"({"is_business":true,"organization_name":"Harbor"})" << 1 << "Harbor";
    QTest::newRow("business \"0\": name") << R"({"is_business":"0","organization_name":"Harbor"})" << 1 << "Customer 7";
    QTest::newRow("no name") << R"({"name":null})" << 1 << "N/A";
    QTest::newRow("no e-mail") << R"({"email":null})" << 2 << "N/A";
    QTest::newRow("no phone") << R"({"phone":null})" << 3 << "N/A";
    QTest::newRow("account number") << "{}" << 0 << "4007";
    // A missing account number leaves the cell empty, unlike the other columns, which show N/A.
    QTest::newRow("no account number") << R"({"account_id":null})" << 0 << "";
    QTest::newRow("UTC time stays UTC") << R"({"updated_at":"2025-01-31T14:07:00Z"})" << 4 << "2025-01-31 02:07 PM";
    // The clock time is kept as written in the text: 09:05 with +02:00 stays 09:05 AM, neither
    // 07:05 in UTC nor 16:05 in the zone set by initTestCase().
    QTest::newRow("offset as written") << R"({"updated_at":"2025-01-31T09:05:00+02:00"})" << 4 << "2025-01-31 09:05 AM";
    QTest::newRow("unreadable time") << R"({"updated_at":"yesterday"})" << 4 << "N/A";
    QTest::newRow("no time") << R"({"updated_at":null})" << 4 << "N/A";
}

void TestCustomerViewScreen::tableCells()
{
    QFETCH(QString, extra);
    QFETCH(int, column);
    QFETCH(QString, cell);
    _api.server->script("POST", fetchRoute, onePage(Json::Array{customer(7, extra.toUtf8().constData())}));
    open(1280);
    GenericTableWidget *table = _screen->frame()->table();
    // Fixing the titles and their order also fixes what the column numbers of the data rows mean.
    QCOMPARE(table->columnTitles(), (QStringList{"Account Id", "Name", "Email", "Phone", "Last Updated"}));
    QCOMPARE(table->shownRow(0).value(column).toString(), cell);
}

void TestCustomerViewScreen::sevenCustomersFitOnePage()
{
    _api.server->script("POST", fetchRoute, onePage(customers(7)));
    open(1280);
    ListFrame *frame = _screen->frame();
    // The second number is the last page, not the last row: seven customers on one page read "1-1
    // of 7", and the demo's twelve on two pages read "1-2 of 12".
    QCOMPARE(frame->footer()->text(), QStringLiteral("Showing 1-1 of 7"));
    QCOMPARE(frame->footerRow()->pageLabel()->text(), QStringLiteral("1 / 1"));
    QVERIFY(!frame->previousButton()->isEnabled());
    QVERIFY(!frame->nextButton()->isEnabled());
    QVERIFY(_screen->searchField()->isVisible());
    QCOMPARE(fetches().size(), 1);
    const Json::Object body = fetches().first().json()->as_object();
    // The whole body is compared as text, so an added or renamed field fails here too.
    QCOMPARE(written(body), QStringLiteral(R"({"model":"Customer","page":1})"));
}

void TestCustomerViewScreen::emptyPageShowsThePanelAndTheFooter()
{
    _api.server->script("POST", fetchRoute, onePage(Json::Array()));
    open(1280);
    ListFrame *frame = _screen->frame();
    QVERIFY(frame->showsEmptyPanel());
    auto *panel = frame->findChild<MessageNoDataScreen *>();
    QCOMPARE(panel->sentence(), QStringLiteral("You have no customers yet."));
    QVERIFY(panel->createButton());
    // Without customers the search field is hidden, whereas a search that finds nothing keeps it;
    // see searchWithoutMatchKeepsTheFieldAndFooter().
    QVERIFY(!_screen->searchField()->isVisible());
    QVERIFY(frame->footer()->isVisible());
    QCOMPARE(frame->footer()->text(), QStringLiteral("Showing 1-1 of 0"));

    // The panel's create form returns to nothing: no reload.
    QTest::mouseClick(panel->createButton(), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<CustomerCreateScreen *>(_navigator->top()));
    _navigator->pop();
    // Shows that something does not happen, so a reload gets a moment to reach the server before
    // the count is checked.
    QTest::qWait(50);
    QCOMPARE(fetches().size(), 1);
}

void TestCustomerViewScreen::demoDozenPagesOnToTheSecond()
{
    // No page is scripted here; the demo backend answers with its twelve customers, ten to a page.
    DemoBackend demo(*_api.server);
    open(1280);
    ListFrame *frame = _screen->frame();
    QCOMPARE(frame->table()->rowCount(), 10);
    QCOMPARE(frame->footer()->text(), QStringLiteral("Showing 1-2 of 12"));
    QVERIFY(frame->nextButton()->isEnabled());
    // A page is stored once it has been loaded. The second is not fetched ahead, so its entry is
    // still null until the next button is pressed.
    QVERIFY(_api.stored(QStringLiteral("CustomerF0P1")).is_object());
    QVERIFY(_api.stored(QStringLiteral("CustomerF0P2")).is_null());

    QTest::mouseClick(frame->nextButton(), Qt::LeftButton);
    QTRY_COMPARE(frame->footerRow()->pageLabel()->text(), QStringLiteral("2 / 2"));
    // The page label can change before the rows have arrived, so the end of the load is awaited as
    // well.
    QTRY_VERIFY(!_screen->pages()->loading());
    QCOMPARE(Json::integer(fetches().last().json()->as_object(), "page"), 2);
    QVERIFY(_api.stored(QStringLiteral("CustomerF0P2")).is_object());
    // The rest of the twelve: 12 - 10 = 2. The buttons swap, as this is the last page.
    QCOMPARE(frame->table()->rowCount(), 2);
    QVERIFY(!frame->nextButton()->isEnabled());
    QVERIFY(frame->previousButton()->isEnabled());
}

void TestCustomerViewScreen::searchWithoutMatchKeepsTheFieldAndFooter()
{
    _api.server->script("POST", fetchRoute, onePage(customers(3)));
    open(1280);
    SearchFieldWithFilter *search = _screen->searchField();
    QCOMPARE(search->selectedFilterKey(), QStringLiteral("name"));
    QStringList keys;
    for (const SearchFilter &field : search->filters())
        keys.append(field.key);
    QCOMPARE(keys, (QStringList{"account_id", "organization_name", "name", "email", "phone"}));

    // The loader's own sync check may still arrive: only a page fetch would be the search's.
    const qsizetype asked = fetches().size();
    // The search button opens the field for typing; the close button at the end of the test ends
    // the search.
    QTest::mouseClick(search->searchButton(), Qt::LeftButton);
    // The match ignores case, and the rows are filtered while typing: the check comes right after
    // the keys, without waiting.
    QTest::keyClicks(search->searchField(), QStringLiteral("customer 2"));
    QCOMPARE(_screen->pages()->rowCount(), 1);
    QCOMPARE(_screen->frame()->table()->shownRow(0).value(1).toString(), QStringLiteral("Customer 2"));

    // The keys add to what is already there, so the search is now for "customer 2zzz", which no
    // row contains.
    QTest::keyClicks(search->searchField(), QStringLiteral("zzz"));
    QCOMPARE(_screen->pages()->rowCount(), 0);
    QVERIFY(search->isVisible());
    // No match is a different state from no customers: neither the empty panel nor the table
    // shows. The footer keeps the server's total of 3, not the number of matches.
    QVERIFY(!_screen->frame()->showsEmptyPanel());
    QVERIFY(!_screen->frame()->showsTable());
    QVERIFY(_screen->frame()->footer()->isVisible());
    QCOMPARE(_screen->frame()->footer()->text(), QStringLiteral("Showing 1-1 of 3"));
    QTest::qWait(50);
    QCOMPARE(fetches().size(), asked);

    QTest::mouseClick(search->closeButton(), Qt::LeftButton);
    QCOMPARE(_screen->pages()->rowCount(), 3);
    QVERIFY(_screen->frame()->showsTable());
}

void TestCustomerViewScreen::serverErrorShowsTheBusyPanelAlone()
{
    _api.server->script("POST", fetchRoute, ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    open(1280);
    // The status 500 leads to the busy panel, which takes the place of the app bar, the list and
    // the search field.
    QTRY_VERIFY(_screen->showsServerBusy());
    auto *panel = _screen->findChild<QWidget *>(QStringLiteral("rateLimitDialog"));
    QVERIFY(panel && panel->isVisible());
    QVERIFY(!_screen->appBar()->isVisible());
    QVERIFY(!_screen->frame()->isVisible());
    QVERIFY(!_screen->searchField()->isVisible());
}

void TestCustomerViewScreen::rowsAndCardsOpenTheirDetails()
{
    _api.server->script("POST", fetchRoute, onePage(customers(2)));
    open(1280);
    GenericTableWidget *table = _screen->frame()->table();
    // Row 1 is the second customer, since rows count from 0 without the header. QTest sends the
    // click straight to the widget it is given, so the child under the point is looked up and the
    // point mapped into it.
    const QPoint at = table->cellRect(1, 1).center();
    QWidget *target = table->childAt(at);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(table, at));
    auto *details = qobject_cast<CustomerDetailsScreen *>(_navigator->top());
    QVERIFY(details);
    QCOMPARE(Json::integer(details->customer(), "id"), 2);
    // The details get the complete row as the server sent it, not just the id.
    QCOMPARE(details->customer(), customer(2));
    QCOMPARE(details->findChildren<CubitApp *>(Qt::FindDirectChildrenOnly).size(), 1);
    _navigator->pop();

    // Narrowing the navigator to 800 turns the loaded table into cards, which need a moment to be
    // laid out.
    _navigator->resize(800, 800);
    QTRY_VERIFY(card(0) && card(0)->isVisible());
    // The organisation area of the card, away from its texts and button.
    QTest::mouseClick(card(0), Qt::LeftButton, {}, QPoint(card(0)->width() - 4, 4));
    details = qobject_cast<CustomerDetailsScreen *>(_navigator->top());
    QVERIFY(details);
    QCOMPARE(Json::integer(details->customer(), "id"), 1);
}

void TestCustomerViewScreen::refreshAndCreateReadFromTheServer()
{
    _api.server->script("POST", fetchRoute, onePage(customers(2)));
    open(1280);
    QCOMPARE(fetches().size(), 1);
    // The stored page would answer a cache-first read: a refresh asks the server.
    _api.server->script("POST", fetchRoute, onePage(customers(4)));
    // The second script has replaced the first, so four rows can only come from a new request.
    QTest::mouseClick(_screen->frame()->footerRow()->refreshButton(), Qt::LeftButton);
    QTRY_COMPARE(_screen->frame()->table()->rowCount(), 4);
    QCOMPARE(fetches().size(), 2);

    auto *add = _screen->appBar()->findChild<QToolButton *>(QStringLiteral("add"));
    QVERIFY(add);
    QTest::mouseClick(add, Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<CustomerCreateScreen *>(_navigator->top()));
    // Scripted before the pop, because closing a create screen opened from the app bar reloads the
    // list. The one opened from the empty panel does not.
    _api.server->script("POST", fetchRoute, onePage(customers(5)));
    _navigator->pop();
    QTRY_COMPARE(_screen->frame()->table()->rowCount(), 5);
    QCOMPARE(fetches().size(), 3);
}

void TestCustomerViewScreen::paymentAccountsAreAskedOnce()
{
    _api.server->script("POST", fetchRoute, onePage(customers(2)));
    open(1280);
    // The accounts are a request of their own and may arrive after the page that open() waits for.
    QTRY_COMPARE(_screen->paymentAccounts().size(), std::size_t(1));
    QCOMPARE(written(_screen->paymentAccounts()), QStringLiteral(R"([{"id":"12","name":"Front desk cash"}])"));
    // Reloads the customers; the count below shows that the accounts already held are not asked
    // for again.
    _screen->dataFetcher().refreshData(true);
    QTRY_VERIFY(!_screen->pages()->loading());
    QCOMPARE(_api.server->requestsTo(QStringLiteral("/api/getListOfPaymentAccounts")).size(), 1);
    QCOMPARE(_screen->token(), QStringLiteral("tok"));
}

void TestCustomerViewScreen::emailLinkOpensAsMailto()
{
    // Has to exist before the click, so that the link is recorded in opened.
    RecordingUrlLauncher launcher;
    _api.server->script("POST", fetchRoute, onePage(Json::Array{customer(1, R"({"email":"ann@harbor.example"})")}));
    open(800);
    SelectableLinkText *email = card(0)->emailText();
    QCOMPARE(email->links(), QList<QUrl>{QUrl(QStringLiteral("mailto:ann@harbor.example"))});
    clickText(email);
    QCOMPARE(launcher.opened, QList<QUrl>{QUrl(QStringLiteral("mailto:ann@harbor.example"))});
}

void TestCustomerViewScreen::phoneOpensOnlyTelLinks()
{
    RecordingUrlLauncher launcher;
    _api.server->script("POST", fetchRoute,
                        onePage(Json::Array{customer(1, R"({"phone":"www.harbor.example"})"),
                                            customer(2, R"({"phone":"tel:+14165550142"})")}));
    open(800);
    SelectableLinkText *web = card(0)->phoneText();
    // A phone text that looks like a web address does become a link, with https put in front. The
    // refusal therefore lies in the opening, not in the link detection.
    QCOMPARE(web->links(), QList<QUrl>{QUrl(QStringLiteral("https://www.harbor.example"))});
    // The spy shows that the click hit the link. Without it, an empty launcher could just mean
    // that the click missed.
    QSignalSpy pressed(web, &QLabel::linkActivated);
    clickText(web);
    // The link was pressed and went nowhere.
    QCOMPARE(pressed.size(), 1);
    QVERIFY(launcher.opened.isEmpty());

    SelectableLinkText *tel = card(1)->phoneText();
    clickText(tel);
    QCOMPARE(launcher.opened, QList<QUrl>{QUrl(QStringLiteral("tel:+14165550142"))});
}

void TestCustomerViewScreen::markupInAnEmailShowsAsText()
{
    _api.server->script("POST", fetchRoute,
                        onePage(Json::Array{customer(1, R"({"email":"<img src=x>"})"),
                                            customer(2, R"({"email":"ann@harbor.example <b>bold</b> <img src=x>"})")}));
    open(800);
    // Nothing in this text is a link, so the label stays plain and shows the markup as typed.
    SelectableLinkText *plain = card(0)->emailText();
    QCOMPARE(plain->textFormat(), Qt::PlainText);
    QCOMPARE(plain->text(), QStringLiteral("<img src=x>"));

    // With a link in it the label is rich text, built from the escaped pieces.
    SelectableLinkText *linked = card(1)->emailText();
    QCOMPARE(linked->textFormat(), Qt::RichText);
    // A text document turns the label's HTML into what a reader sees. That must equal the e-mail
    // as sent, tags included, while the label's source holds no real img tag.
    QTextDocument shown;
    shown.setHtml(linked->text());
    QCOMPARE(shown.toPlainText(), QStringLiteral("ann@harbor.example <b>bold</b> <img src=x>"));
    QVERIFY(!linked->text().contains(QStringLiteral("<img")));
}

void TestCustomerViewScreen::demoAdministratorListsTheCustomers()
{
    DemoBackend demo(*_api.server);
    // Drops the answers scripted by init(), such as the single payment account, so that the demo
    // backend answers. Its three accounts are checked at the end.
    _api.server->clearScripts();
    signInAsDemoAdministrator(*_api.server);

    // The side menu creates the screen here, so open() cannot be used and the sizes are set by
    // hand. 1280 is wide enough for the table.
    _window->resize(1280, 800);
    _navigator->resize(1280, 800);
    _window->show();
    openFromSideMenu(_navigator, QStringLiteral("customer"));
    // The assignment inside the condition is intended: each try looks at the top screen again, and
    // _screen is set once it is the customer list.
    QTRY_VERIFY((_screen = qobject_cast<CustomerViewScreen *>(_navigator->top())));
    QTRY_COMPARE(_screen->frame()->table()->rowCount(), 10);
    GenericTableWidget *table = _screen->frame()->table();
    // Column 1 mixes organisations and persons, so both kinds of name are looked for among the ten
    // rows of the first page.
    QStringList names;
    for (int row = 0; row < table->rowCount(); ++row)
        names.append(table->shownRow(row).value(1).toString());
    QVERIFY(names.contains(QStringLiteral("Harbor Dental Group")));
    QVERIFY(names.contains(QStringLiteral("Priya Raman")));
    QCOMPARE(_screen->frame()->footer()->text(), QStringLiteral("Showing 1-2 of 12"));
    QTRY_COMPARE(_screen->paymentAccounts().size(), std::size_t(3));
}

// Makes the application object the widgets need and runs the slots above. The moc file is included
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCustomerViewScreen)
#include "test_customer_view_screen.moc"
