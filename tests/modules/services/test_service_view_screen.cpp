// The service catalogue list: the type words of list and details, the table's
// cells and the cards with their fallbacks, table or cards by width, card
// columns by the window, the empty and failed pages without panels, the local
// search on raw values, the details' system back, and the demo from the side menu.
#include "Api/sync_stream_manager.h"
#include "core/translations/app_translations.h"
#include "demo_backend.h"
#include "modules/login/cubit/login_cubit.h"
#include "modules/services/service_details_screen.h"
#include "modules/services/service_view_screen.h"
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

const QString fetchRoute = QStringLiteral("/api/fetchData");

// The rows differ on purpose. The first is a plain catalogue service, the second a marketplace one
// with its own title and price and active as text, and the third lacks most keys and has a type
// without a word. Only the first type contains "week", which the search test needs.
const char *threeServices = R"([
  {"id":1,"name":"Managed backup","category":"IT","amount":"350","type":"weekly","active":1,
   "available_for_booking":0,"updated_at":"2024-03-05T14:07:00.000000Z"},
  {"id":2,"name":"Check","booking_title":"On-site check","sale_amount":"199","category":"Network","amount":"180",
   "type":"monthly","active":"1","available_for_booking":1,"updated_at":"2024-03-05T14:07:00+02:00"},
  {"id":3,"name":"Fax line","type":"quarterly","active":true}
])";

Json::Array services(const char *text = threeServices)
{
    return parsed(text).as_array();
}

// A negative total stands for the number of rows. Passing a larger one makes three rows look like
// part of a longer list, as in page(services(), 2, 3, 25): page two of three with 25 services in
// all.
ScriptedAnswer page(const Json::Array &rows, int current = 1, int lastPage = 1, qint64 total = -1)
{
    return ScriptedAnswer::json(200, Json::Object{{"data", rows},
                                                  {"current_page", current},
                                                  {"last_page", lastPage},
                                                  {"total", total < 0 ? std::int64_t(rows.size()) : total}});
}

// The cells as texts, icons by their names; the icons are freed.
QStringList shown(QVariantList cells)
{
    QStringList texts;
    for (const QVariant &cell : cells) {
        // Null for a plain text cell. An icon cell hands over a widget without a parent, so it is
        // deleted here once its name is read.
        if (QWidget *widget = GenericTableWidget::cellWidget(cell)) {
            texts.append(widget->objectName());
            delete widget;
        } else {
            texts.append(cell.toString());
        }
    }
    return texts;
}

// An elided label may show a shortened text when it is narrow, so the whole text is taken from it;
// other labels give theirs directly.
QString full(QLabel *label)
{
    auto *elided = qobject_cast<ElidedLabel *>(label);
    return elided ? elided->fullText() : label->text();
}

} // namespace

class TestServiceViewScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typeWords_data();
    void typeWords();
    void cells_data();
    void cells();
    void cardsShowNameAndAmount_data();
    void cardsShowNameAndAmount();
    void openingAsksForPageOne();
    void widthChoosesTableOrCards_data();
    void widthChoosesTableOrCards();
    void cardColumnsFollowTheWindow_data();
    void cardColumnsFollowTheWindow();
    void emptyOrFailedPageShowsNoPanel_data();
    void emptyOrFailedPageShowsNoPanel();
    void failedLaterPageLeavesNoRows();
    void searchMatchesTheRawType();
    void detailsBackReloadsPageOne_data();
    void detailsBackReloadsPageOne();
    void addButtonReloadsWhenTheFormCloses();

    void demoFromTheSideMenu();

private:
    void loadTable(const char *table);
    ServiceViewScreen *open(int width = 1280, int windowWidth = 0);
    ServiceCard *card(int index) const;
    QList<RecordedRequest> fetches() const { return _api.server->requestsTo(fetchRoute); }

    ApiFixture _api;
    std::unique_ptr<QWidget> _window;
    Navigator *_navigator = nullptr;
    // Set by open(), or by the demo test from the top route. The navigator holds the screen, so
    // this pointer must not be used once the window is gone.
    ServiceViewScreen *_screen = nullptr;
};

void TestServiceViewScreen::initTestCase()
{
    // Times the server wrote must not turn into this zone's.
    qputenv("TZ", "Asia/Tokyo");
    // Makes the C library read the new zone. In Tokyo 14:07 UTC would be 11:07 PM, so a cell that
    // still says 02:07 PM proves that no conversion took place.
    tzset();
}

// Sets no sizes and shows nothing: open() does both, because the width decides which layout a test
// gets.
void TestServiceViewScreen::init()
{
    QVERIFY(_api.setUp());
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    scriptListStart(*_api.server);
    _window = std::make_unique<QWidget>();
    _navigator = new Navigator(_window.get());
    Navigator::setNavigatorKey(_navigator);
}

void TestServiceViewScreen::cleanup()
{
    Navigator::setNavigatorKey(nullptr);
    _window.reset();
    // The screen went with the window, so the pointer is dropped before anything can follow it.
    _screen = nullptr;
    settleEventLoop();
    // Loads a language that no test scripts, to get rid of the words from loadTable(). If they
    // stayed, the card test would show "Hebdomadaire" where it expects "Weekly". It runs while the
    // server is still up.
    run(AppTranslations::load(QStringLiteral("none")));
    SyncStreamManager::setInstance(nullptr);
    LoginCubit::setCandidatesForTesting(std::nullopt);
    AppSession::instance().resetForTesting();
    _api.tearDown();
    AppLogger::setInstance(nullptr);
}

// The answer is scripted first because load() asks the server for it, and run() waits for the load
// to end, so the words are in place before any screen is built.
void TestServiceViewScreen::loadTable(const char *table)
{
    _api.server->script("GET", QStringLiteral("/api/translations/en"), ScriptedAnswer::jsonText(200, table));
    run(AppTranslations::load(QStringLiteral("en")));
}

// The navigator gets the first width and the window the larger of the two, so open(900, 2000) puts
// a narrow list into a wide window. A window width of 0 makes both the same.
ServiceViewScreen *TestServiceViewScreen::open(int width, int windowWidth)
{
    _window->resize(std::max(width, windowWidth), 800);
    _navigator->resize(width, 800);
    _window->show();
    _screen = new ServiceViewScreen;
    _navigator->open(_screen);
    // A QVERIFY cannot be used in a function that returns a value, so a timeout only warns here
    // and the caller's own checks have to fail.
    if (!QTest::qWaitFor([this] { return !_screen->pages()->loading(); }, 5000))
        qWarning("the services did not load");
    // Lets the layout catch up with the loaded rows before a test measures or clicks anything.
    QTest::qWait(20);
    return _screen;
}

// Null when the grid has no item at the index or the item is not a card, so callers can poll it
// while the cards are being built.
ServiceCard *TestServiceViewScreen::card(int index) const
{
    auto *grid = qobject_cast<QGridLayout *>(_screen->frame()->cards()->widget()->layout());
    QLayoutItem *item = grid->itemAt(index);
    return item ? qobject_cast<ServiceCard *>(item->widget()) : nullptr;
}

// The list and the details treat the same type differently. The list uses the translated word and
// falls back to the raw text; the details have fixed words of their own and show N/A for anything
// else.
void TestServiceViewScreen::typeWords_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("details");
    QTest::newRow("weekly") << R"({"type":"weekly"})"
                            << "Hebdomadaire"
                            << "Weekly";
    QTest::newRow("onetime") << R"({"type":"onetime"})"
                             << "Onetime"
                             << "One time";
    QTest::newRow("yearly") << R"({"type":"yearly"})"
                            << "Yearly"
                            << "Yearly";
    QTest::newRow("quarterly: itself, no word") << R"({"type":"quarterly"})"
                                                << "quarterly"
                                                << "N/A";
    QTest::newRow("capital Weekly is another text") << R"({"type":"Weekly"})"
                                                    << "Weekly"
                                                    << "N/A";
    QTest::newRow("empty") << R"({"type":""})"
                           << ""
                           << "N/A";
    QTest::newRow("missing") << R"({})"
                             << ""
                             << "N/A";
    QTest::newRow("null") << R"({"type":null})"
                          << ""
                          << "N/A";
}

void TestServiceViewScreen::typeWords()
{
    QFETCH(QString, service);
    QFETCH(QString, list);
    QFETCH(QString, details);
    // Only "weekly" has a translation here, so "yearly" shows the list's built-in word.
    loadTable(R"({"Resources":{"Selects":{"weekly":"Hebdomadaire"}}})");
    const Json::Object record = parsed(service).as_object();
    // Null when the key is missing, which is not the same as a stored JSON null. Both builders
    // have to accept either.
    const Json::Value *type = record.if_contains("type");
    QCOMPARE(ServiceViewScreen::_buildTypeString(type), list);
    // The label has no parent, so the test has to free it.
    std::unique_ptr<QLabel> label(ServiceViewScreen::_buildTypeText(type));
    QCOMPARE(full(label.get()), list);
    QCOMPARE(ServiceDetailsScreen::_buildTypeText(type), details);
}

// The expected texts follow the table's columns: active, marketplace, category, type, name,
// amount, last update. The icons appear as their object names.
void TestServiceViewScreen::cells_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("catalogue service, UTC")
        << R"({"active":1,"available_for_booking":0,"category":"IT","type":"daily","name":"Backup","amount":"350",
              "booking_title":"Not this","sale_amount":"1","updated_at":"2024-03-05T14:07:00.000000Z"})"
        << QStringList{"checkIcon", "cancelIcon", "IT", "Daily", "Backup", "350", "2024-03-05 02:07 PM"};
    // The clock time is shown as the server wrote it: 14:07+02:00 stays 02:07 PM and becomes
    // neither 12:07 in UTC nor the local 09:07 PM.
    QTest::newRow("marketplace, offset kept")
        << R"({"active":0,"available_for_booking":1,"name":"Check","amount":"180","booking_title":"On-site check",
              "sale_amount":199,"updated_at":"2024-03-05T14:07:00+02:00"})"
        << QStringList{"cancelIcon", "checkIcon", "N/A", "", "On-site check", "199", "2024-03-05 02:07 PM"};
    // Once the marketplace flag is set the plain name and amount are not used, not even as a
    // fallback, so both cells read N/A while the record has "Check" and 180.
    QTest::newRow("marketplace without its title")
        << R"({"active":1,"available_for_booking":1,"name":"Check","amount":"180"})"
        << QStringList{"checkIcon", "checkIcon", "N/A", "", "N/A", "N/A", "N/A"};
    // The flag given as true also switches to the marketplace title, so the name X is not shown.
    // "soon" is not a date and falls back to N/A.
    QTest::newRow("text 1 and true are on")
        << R"({"active":"1","available_for_booking":true,"name":"X","type":"quarterly","updated_at":"soon"})"
        << QStringList{"checkIcon", "checkIcon", "N/A", "quarterly", "N/A", "N/A", "N/A"};
    QTest::newRow("text 0 and false are off")
        << R"({"active":"0","available_for_booking":false,"name":"X","type":"quarterly","updated_at":"soon"})"
        << QStringList{"cancelIcon", "cancelIcon", "N/A", "quarterly", "X", "N/A", "N/A"};
}

void TestServiceViewScreen::cells()
{
    QFETCH(QString, service);
    QFETCH(QStringList, cells);
    QCOMPARE(shown(ServiceViewScreen::cells(parsed(service).as_object())), cells);
}

// Cards ignore the marketplace flag, unlike the table's cells: the same kind of record shows its
// plain name and amount here.
void TestServiceViewScreen::cardsShowNameAndAmount_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("marketplace: still name and amount")
        << R"({"available_for_booking":1,"name":"Check","amount":"180","booking_title":"On-site check",
              "sale_amount":"199","category":"Network","type":"weekly"})"
        << QStringList{"Check", "Network", "$180", "Weekly"};
    // The fallbacks differ by label. A missing name or type stays empty, a missing category reads
    // N/A, and the amount keeps its dollar sign in front of the N/A.
    QTest::newRow("nothing but the id") << R"({"id":9})" << QStringList{"", "N/A", "$N/A", ""};
}

void TestServiceViewScreen::cardsShowNameAndAmount()
{
    QFETCH(QString, service);
    QFETCH(QStringList, texts);
    ServiceCard card(parsed(service).as_object(), 0, {});
    QCOMPARE((QStringList{full(card.nameLabel()), full(card.categoryLabel()), full(card.amountLabel()),
                          full(card.typeLabel())}),
             texts);
}

void TestServiceViewScreen::openingAsksForPageOne()
{
    _api.server->script("POST", fetchRoute, page(services()));
    open(1280);
    QCOMPARE(fetches().size(), 1);
    QCOMPARE(written(*fetches().first().json()), QStringLiteral(R"({"model":"Service","page":1})"));
    QCOMPARE(AppSession::instance().currentPage(), QStringLiteral("service"));
    QCOMPARE(_screen->frame()->table()->columnTitles(),
             (QStringList{"Active", "Market Place", "Category", "Type", "Name", "Amount", "Last Updated"}));
    // The order matters beyond this test: the search test picks its filter by position, and "type"
    // is expected at index 1.
    QStringList keys;
    for (const SearchFilter &option : _screen->searchOptions())
        keys.append(option.key);
    QCOMPARE(keys, (QStringList{"name", "type", "category", "amount"}));
    QCOMPARE(_screen->searchField()->selectedFilterKey(), QStringLiteral("name"));
    QVERIFY(_screen->searchField()->isVisible());
    // The second number is the last page and not the last row, so three rows on a single page read
    // "1-1 of 3".
    QCOMPARE(_screen->frame()->footer()->text(), QStringLiteral("Showing 1-1 of 3 results"));
}

// The two widths are neighbours at the switch: the table needs more than 1000 pixels.
void TestServiceViewScreen::widthChoosesTableOrCards_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("table");
    QTest::newRow("1000: cards") << 1000 << false;
    QTest::newRow("1001: table") << 1001 << true;
}

void TestServiceViewScreen::widthChoosesTableOrCards()
{
    QFETCH(int, width);
    QFETCH(bool, table);
    _api.server->script("POST", fetchRoute, page(services()));
    open(width);
    QTRY_COMPARE(_screen->frame()->showsTable(), table);
}

void TestServiceViewScreen::cardColumnsFollowTheWindow_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("columns");
    QTest::newRow("300") << 300 << 1;
    QTest::newRow("700") << 700 << 2;
    QTest::newRow("2000, at most 4") << 2000 << 4;
}

void TestServiceViewScreen::cardColumnsFollowTheWindow()
{
    QFETCH(int, window);
    QFETCH(int, columns);
    _api.server->script("POST", fetchRoute, page(services()));
    // The list area stays narrow: the window alone sets the columns.
    open(std::min(window, 900), window);
    // The list area is at most 900 wide, so cards are shown even when the window has 2000 pixels.
    QVERIFY(!_screen->frame()->showsTable());
    QTRY_COMPARE(_screen->frame()->shownCardColumns(), columns);
    // The card may not exist yet when the column count is right, so the pointer is tested before
    // its visibility, and again on each try.
    QTRY_VERIFY(card(0) && card(0)->isVisible());
    QCOMPARE(card(0)->height(), 150);
    // The flag alternates with the position, starting with true for the first card.
    QVERIFY(card(0)->even());
    QVERIFY(!card(1)->even());
}

void TestServiceViewScreen::emptyOrFailedPageShowsNoPanel_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("empty page") << false;
    QTest::newRow("failed load") << true;
}

// An empty page and a failed load have to look alike: the bars and an empty table remain, the
// search is hidden, and neither a panel nor a dialog appears.
void TestServiceViewScreen::emptyOrFailedPageShowsNoPanel()
{
    QFETCH(bool, fails);
    _api.server->script("POST", fetchRoute,
                        fails ? ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})") : page(Json::Array()));
    open(1280);
    QTRY_COMPARE(_screen->pages()->error(), fails);
    ListFrame *frame = _screen->frame();
    QVERIFY(!_screen->searchField()->isVisible());
    QVERIFY(!frame->showsEmptyPanel());
    QVERIFY(!frame->showsLoadingPanel());
    QVERIFY(!_screen->findChild<QWidget *>(QStringLiteral("rateLimitDialog")));
    QVERIFY(_screen->appBar()->isVisible());
    QVERIFY(frame->showsTable());
    QCOMPARE(frame->table()->rowCount(), 0);
    QVERIFY(frame->footer()->isVisible());
    // The last page counts as at least 1 even without rows, and the failed load leaves the same
    // text.
    QCOMPARE(frame->footer()->text(), QStringLiteral("Showing 1-1 of 0 results"));
    QVERIFY(!frame->previousButton()->isEnabled());
    QVERIFY(!frame->nextButton()->isEnabled());
}

// Opens page one of two, then makes the server fail, so the error meets a table that already has
// three rows.
void TestServiceViewScreen::failedLaterPageLeavesNoRows()
{
    _api.server->script("POST", fetchRoute, page(services(), 1, 2, 13));
    open(1280);
    QCOMPARE(_screen->frame()->table()->rowCount(), 3);
    // Scripted only after the first page is in, so the failure hits the request of the next button
    // and not the opening one.
    _api.server->script("POST", fetchRoute, ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    QTest::mouseClick(_screen->frame()->nextButton(), Qt::LeftButton);
    QTRY_VERIFY(_screen->pages()->error());
    // The rows of the page before are not shown as if they were this one's.
    QTRY_COMPARE(_screen->frame()->table()->rowCount(), 0);
    QVERIFY(!_screen->searchField()->isVisible());
    QVERIFY(_screen->frame()->footer()->isVisible());
}

void TestServiceViewScreen::searchMatchesTheRawType()
{
    // The translated word for "monthly" holds "week"; the raw value does not.
    loadTable(R"({"Resources":{"Selects":{"monthly":"Every four weeks"}}})");
    _api.server->script("POST", fetchRoute, page(services()));
    open(1280);
    SearchFieldWithFilter *search = _screen->searchField();
    // Remembered so that the end of the test can show that typing sent no request.
    const qsizetype asked = fetches().size();
    QTest::mouseClick(search->searchButton(), Qt::LeftButton);
    // A combo box sends activated only for a choice made by the user, so the signal is sent by
    // hand instead of setting the index. Index 1 is "type".
    emit search->filterMenu()->activated(1);
    QCOMPARE(search->selectedFilterKey(), QStringLiteral("type"));
    // "week" is part of the raw "weekly" of service 1. Were the shown words searched, "Every four
    // weeks" would bring in service 2 as well and the count would be two.
    QTest::keyClicks(search->searchField(), QStringLiteral("week"));
    QCOMPARE(_screen->pages()->rowCount(), 1);
    QCOMPARE(_screen->pages()->record(0).at("id").as_int64(), 1);
    QTest::qWait(50);
    QCOMPARE(fetches().size(), asked);
    search->closeButton()->click();
    QCOMPARE(_screen->pages()->rowCount(), 3);
}

// Two rows are enough to cover both ways into the details and both ways back.
void TestServiceViewScreen::detailsBackReloadsPageOne_data()
{
    QTest::addColumn<bool>("fromCard");
    QTest::addColumn<bool>("mouse");
    QTest::newRow("row, Escape") << false << false;
    QTest::newRow("card, mouse back button") << true << true;
}

void TestServiceViewScreen::detailsBackReloadsPageOne()
{
    QFETCH(bool, fromCard);
    QFETCH(bool, mouse);
    _api.server->script("POST", fetchRoute, page(services(), 1, 3, 25));
    open(fromCard ? 800 : 1280);
    // Changed before the click, because the click sends the request that this answers. The screen
    // has to be on page two for the later return to page one to be visible.
    _api.server->script("POST", fetchRoute, page(services(), 2, 3, 25));
    QTest::mouseClick(_screen->frame()->nextButton(), Qt::LeftButton);
    QTRY_COMPARE(_screen->pages()->page(), 2);
    // The rows are replaced when the load ends, so a click made earlier could land on an old one.
    QTRY_VERIFY(!_screen->pages()->loading());

    if (fromCard) {
        QTRY_VERIFY(card(1) && card(1)->isVisible());
        QTest::mouseClick(card(1), Qt::LeftButton, {}, QPoint(20, 20));
    } else {
        GenericTableWidget *table = _screen->frame()->table();
        // Row 1 is the second service and column 4 its name. The click goes to the child widget
        // really under that point, with the position mapped to it, because mouseClick() sends the
        // event straight to the widget it is given.
        const QPoint at = table->cellRect(1, 4).center();
        QWidget *target = table->childAt(at);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(table, at));
    }
    auto *details = qobject_cast<ServiceDetailsScreen *>(_navigator->top());
    QVERIFY(details);
    QCOMPARE(details->service().at("id").as_int64(), 2);

    // Forgets the requests made so far, so whatever fetches() returns after the return was caused
    // by it.
    _api.server->clearRequests();
    _api.server->script("POST", fetchRoute, page(services(), 1, 3, 25));
    if (mouse)
        QTest::mouseClick(details, Qt::BackButton, {}, QPoint(10, 200));
    else
        QTest::keyClick(details, Qt::Key_Escape);
    QTRY_COMPARE(_navigator->top(), _screen);
    QTRY_COMPARE(_screen->pages()->page(), 1);
    QTRY_VERIFY(!_screen->pages()->loading());
    QVERIFY(!fetches().isEmpty());
    // The last request is checked as well as the page shown, so the first page has to come from
    // the server again.
    QCOMPARE(Json::integer(fetches().last().json()->as_object(), "page"), 1);
}

void TestServiceViewScreen::addButtonReloadsWhenTheFormCloses()
{
    _api.server->script("POST", fetchRoute, page(services()));
    open(1280);
    auto *add = _screen->appBar()->findChild<QToolButton *>(QStringLiteral("add"));
    QVERIFY(add);
    QTest::mouseClick(add, Qt::LeftButton);
    QTRY_VERIFY(_navigator->top() != _screen);
    QCOMPARE(_navigator->top()->objectName(), QStringLiteral("ServiceCreateScreen"));
    // Without this the opening request would already satisfy the last check.
    _api.server->clearRequests();
    // Closed through the navigator and not by the form's own save or back, so the reload has to
    // follow from the closing itself.
    _navigator->pop();
    QTRY_COMPARE(_navigator->top(), _screen);
    QTRY_VERIFY(!fetches().isEmpty());
}

void TestServiceViewScreen::demoFromTheSideMenu()
{
    DemoBackend demo(*_api.server);
    // Drops the answers that init() scripted, so they do not stand in for the demo's own.
    _api.server->clearScripts();
    signInAsDemoAdministrator(*_api.server);
    _window->resize(1280, 900);
    _navigator->resize(1280, 900);
    _window->show();
    openFromSideMenu(_navigator, QStringLiteral("service"));
    // The assignment is inside the polled condition on purpose: each try reads the top route
    // again, and the last one leaves _screen set for the checks below.
    QTRY_VERIFY((_screen = qobject_cast<ServiceViewScreen *>(_navigator->top())));
    // The demo pages the catalogue by 20, as the marketplace reads it.
    QTRY_VERIFY(!_screen->pages()->loading() && _screen->pages()->rowCount() == 20);
    // Taken from the demo's own rows, so the expected footer follows when services are added
    // there.
    const qsizetype total = qsizetype(demo.rows(QStringLiteral("Service")).size());
    // Adding 19 before dividing by 20 rounds the page count up: 40 services give 59 / 20 = 2 pages
    // and 41 give 60 / 20 = 3.
    QCOMPARE(_screen->frame()->footer()->text(),
             QStringLiteral("Showing 1-%1 of %2 results").arg((total + 19) / 20).arg(total));
    // Every period and another one among the demo's services.
    QStringList types;
    for (const Json::Value &row : demo.rows(QStringLiteral("Service")))
        types.append(Json::text(row.as_object(), "type"));
    // "quarterly" is the one type here that the forms do not offer, so the demo also shows the
    // fallbacks for a type without a word. The message names the type that is missing.
    for (const char *type : {"onetime", "daily", "weekly", "monthly", "yearly", "quarterly"})
        QVERIFY2(types.contains(QLatin1String(type)), type);
}

QTEST_MAIN(TestServiceViewScreen)
#include "test_service_view_screen.moc"
