// The vendor details: the invoices read under the vendor, a new or edited
// invoice shown once its form closes (and kept when the server is gone), the other
// addresses' provinces asked once per country, the empty boxes, the
// server-busy block, the send actions, the edit form and the back arrow.
#include "Api/sync_stream_manager.h"
#include "demo_backend.h"
#include "modules/fax_sms/smschat_create_screen.h"
#include "modules/login/cubit/login_cubit.h"
#include "modules/login/cubit/role_manager.h"
#include "modules/vendors/invoice_card.h"
#include "modules/vendors/vender_invoice_edit_screen.h"
#include "modules/vendors/vendor_details_screen.h"
#include "modules/vendors/vendor_edit_screen.h"
#include "modules/vendors/vendor_invoice_create_screen.h"
#include "modules/vendors/vendor_view_screen.h"
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "shared/components/default_button.h"
#include "shared/local/app_logger.h"
#include "shared/utilities/list_page_model.h"
#include "support/api_fixture.h"
#include "support/list_routes.h"
#include "widgets/actions/send_fax_using_number_widget.h"
#include "widgets/actions/send_sms_using_number_widget.h"
#include "widgets/address/province_lookup.h"
#include "widgets/formFields/outlined_text_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

const QString fetchRoute = QStringLiteral("/api/fetchData");
const QString provincesRoute = QStringLiteral("/api/getProvinces");
// The page of vendor 12 is looked up under this exact text, both in the store and as a dataKey in
// listModules. A test that uses it has to open a vendor whose id is 12.
const QString invoicesKey = QStringLiteral("VendorInvoicesModelIdvendor_id12P1");

// An invoice of vendor 12 that can be told apart by its id: number and total follow from it, so
// invoice 2 is INV-2 with a total of 2000 cents.
Json::Object invoice(int id)
{
    return Json::Object{{"id", id},
                        {"vendor_id", 12},
                        {"invoice_number", "INV-" + std::to_string(id)},
                        {"invoice_date", "2024-05-17T00:00:00.000000Z"},
                        {"total", 1000 * id}};
}

// Wraps rows as a list answer whose first page is also its last, so no further page is on offer.
ScriptedAnswer page(const Json::Array &rows)
{
    return ScriptedAnswer::json(
        200, Json::Object{{"data", rows}, {"current_page", 1}, {"last_page", 1}, {"total", std::int64_t(rows.size())}});
}

// A vendor with both lists filled. Marc has neither email nor phone, to show how gaps are
// displayed. Both other addresses lie in CA and store their province as a number in text, whereas
// the main address stores the code ON.
const char *complete = R"({"id":12,"name":"Office Supply Depot","email":"orders@osd.example","phone":"4165550131",
  "fax_number":"4165550199","unit":"12","address":"250 King St W","city":"Toronto","prov":"ON","country":"CA",
  "postal":"M5V 1J2",
  "other_contacts":[{"name":"Priya","email":"priya@osd.example","phone":"+14165550132"},{"name":"Marc"}],
  "other_addresses":[{"prov":"7","city":"Mississauga","country":"CA","unit":"B","address":"6550 Mill Creek Dr","postal":"L5N 0B2"},
                     {"prov":"8","city":"Ottawa","country":"CA"}]})";

// Collects the headings in the order findChildren returns them, so a comparison with a full list
// also checks their order and repeats.
QStringList headings(QWidget *screen)
{
    QStringList shown;
    for (QLabel *label : screen->findChildren<QLabel *>(QStringLiteral("heading")))
        shown.append(label->text());
    return shown;
}

// Keeps the second half of each pair, the value, and drops the caption, so that a block can be
// compared with a plain list.
QStringList values(const QList<QPair<QString, QString>> &pairs)
{
    QStringList shown;
    for (const auto &pair : pairs)
        shown.append(pair.second);
    return shown;
}

} // namespace

// Each test scripts its answers, then calls open(), which puts a VendorDetailsScreen in the
// navigator and waits for the invoices. Answers for the first read must therefore be scripted
// before open(), and answers for a reload after it. From there the tests press the page's own
// buttons and compare the cards, the requests the server recorded and the page kept in the store.
class TestVendorDetailsScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void invoicesAreReadUnderTheVendor();
    void createdInvoiceShowsOnceTheFormCloses();
    void reloadWithTheServerGoneKeepsTheInvoices();
    void otherAddressProvince_data();
    void otherAddressProvince();
    void blocksOfOneCountryAskOnce();
    void sectionsOfACompleteVendor();
    void vendorWithoutListsShowsTheEmptyBoxes();
    void failedInvoicesShowTheBusyBlockUnderTheEmptyBox();
    void sendActionsNeedThePermission_data();
    void sendActionsNeedThePermission();
    void editFormAndBackArrow();

    void demoInvoicesOfAVendor();
    void editedInvoiceShowsItsNewTotal();

private:
    // Shows the details of a vendor and returns once the invoices have loaded; a province look-up
    // may still be running then.
    VendorDetailsScreen *open(const Json::Object &vendor);
    // Opens the demo's vendor 31, the demo answering every route.
    void openDemoVendor(DemoBackend &demo);
    QList<RecordedRequest> fetches() const { return _api.server->requestsTo(fetchRoute); }
    // Only compares the pointer and never follows it, so it can be asked about a form that has
    // already closed.
    bool isOpen(QWidget *screen) const { return _navigator->routes().contains(screen); }
    // The entries of "listModules" for the invoices' key.
    int registered();

    ApiFixture _api;
    std::unique_ptr<QWidget> _window;
    // Created with the window as its parent and destroyed along with it, so it must not be deleted
    // separately.
    Navigator *_navigator = nullptr;
    // A plain pointer to the screen opened last. It does not notice when the screen is deleted, so
    // whoever closes the screen has to clear it.
    VendorDetailsScreen *_screen = nullptr;
};

// The fixture comes first because the log folder and every scripted answer depend on it. The
// answers set here are defaults: a test that scripts the same route again gets its own answer from
// then on.
void TestVendorDetailsScreen::init()
{
    QVERIFY(_api.setUp());
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    scriptListStart(*_api.server);
    _api.server->script("POST", QStringLiteral("/api/getDataForChangedModels"), ScriptedAnswer::jsonText(200, "[]"));
    _api.server->script("POST", provincesRoute, ScriptedAnswer::jsonText(200, R"({"7":"Ontario","8":"Quebec"})"));
    _api.server->script("GET", QStringLiteral("/api/getCountries"),
                        ScriptedAnswer::jsonText(200, R"({"CA":"Canada"})"));
    // Unless a test says otherwise, every read of the invoices returns the single invoice INV-1.
    _api.server->script("POST", fetchRoute, page(Json::Array{invoice(1)}));
    _window = std::make_unique<QWidget>();
    _navigator = new Navigator(_window.get());
    // Makes this navigator the shared one, so that forms opened from the page land in it and top()
    // finds them.
    Navigator::setNavigatorKey(_navigator);
    _window->resize(900, 900);
    _navigator->resize(900, 900);
    // The window has to be shown, since isVisible() is false for any child of a hidden window.
    _window->show();
}

// The order matters. The shared navigator key is cleared before the window takes the navigator
// down, and the event loop is settled while the stream manager, the fixture and the logger still
// exist for whatever is queued. The login candidates and the session are reset because they would
// outlive the test.
void TestVendorDetailsScreen::cleanup()
{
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

VendorDetailsScreen *TestVendorDetailsScreen::open(const Json::Object &vendor)
{
    _screen = new VendorDetailsScreen(vendor);
    _navigator->open(_screen);
    // A timeout of five seconds only warns. The test goes on and fails at its own checks, with the
    // warning in the output to explain why.
    if (!QTest::qWaitFor([this] { return !_screen->invoices()->loading(); }, 5000))
        qWarning("the invoices did not load");
    // Gives the page a moment to react to the finished load. The delayed province answers take 100
    // ms, longer than this wait, so that their spinner can still be seen afterwards.
    QTest::qWait(20);
    return _screen;
}

void TestVendorDetailsScreen::openDemoVendor(DemoBackend &demo)
{
    // Drops the canned answers of init(), which would otherwise stand in for the demo's own, and
    // then puts back those the list start needs.
    _api.server->clearScripts();
    scriptListStart(*_api.server);
    for (const Json::Value &row : demo.rows(QStringLiteral("VendorForm"))) {
        // If the demo has no vendor 31, nothing is opened and _screen stays null; the callers
        // check for that before using it.
        if (Json::integer(row.get_object(), "id") == 31)
            open(row.get_object());
    }
}

// Counts instead of merely searching, so that a key registered twice is noticed. Entries that are
// not objects are skipped, but the stored value itself has to be a list.
int TestVendorDetailsScreen::registered()
{
    const Json::Value registry = _api.stored(QStringLiteral("listModules"));
    int entries = 0;
    for (const Json::Value &entry : registry.as_array()) {
        if (entry.is_object() && Json::text(entry.get_object(), "dataKey") == invoicesKey)
            ++entries;
    }
    return entries;
}

void TestVendorDetailsScreen::invoicesAreReadUnderTheVendor()
{
    open(parsed(R"({"id":12,"name":"Depot"})").as_object());
    // The vendor alone selects the invoices, so neither of the saved-filter routes may be asked.
    QVERIFY(_api.server->requestsTo(QStringLiteral("/api/getFilter")).isEmpty());
    QVERIFY(_api.server->requestsTo(QStringLiteral("/api/getActiveFilterV2")).isEmpty());
    QCOMPARE(fetches().size(), 1);
    // Compared as exact text: the numeric id 12 has to go out as the text "12" inside a list, and
    // the order of the keys counts too.
    QCOMPARE(
        QString::fromUtf8(fetches().first().body),
        QStringLiteral(R"({"model":"VendorInvoices","page":1,"filters":[{"value":["12"],"attribute":"vendor_id"}]})"));
    // What was read is also kept in the store under the vendor's own key, and that key is
    // registered once.
    QVERIFY(_api.stored(invoicesKey).is_object());
    QCOMPARE(registered(), 1);
    QCOMPARE(_screen->invoiceCards().size(), 1);
    QVERIFY(!_screen->showsInvoicesEmpty());
}

void TestVendorDetailsScreen::createdInvoiceShowsOnceTheFormCloses()
{
    // The answer carries no invoice, so a second card can only come from reading the list again.
    _api.server->script("POST", QStringLiteral("/api/addNote"),
                        ScriptedAnswer::jsonText(200, R"({"status":true,"message":"Created successfully"})"));
    open(parsed(R"({"id":12,"name":"Depot"})").as_object());
    QCOMPARE(_screen->invoiceCards().size(), 1);
    // Taken before the form is opened, to show at the end that the reload added no entry. The
    // check that it is above zero keeps that comparison from passing on an empty registry.
    const int before = registered();
    QVERIFY(before > 0);

    _screen->addInvoiceButton()->click();
    auto *form = qobject_cast<VendorInvoiceCreateScreen *>(_navigator->top());
    QVERIFY(form);
    // Scripted only now, after the first read has shown one card, so that the next read finds two
    // invoices.
    _api.server->script("POST", fetchRoute, page(Json::Array{invoice(1), invoice(2)}));
    form->findChild<DefaultButton *>(QStringLiteral("save"))->click();
    QTRY_VERIFY(!isOpen(form));
    QCOMPARE(_navigator->top(), _screen);
    // The form waited for the page: it is there as the details return.
    QCOMPARE(_screen->invoiceCards().size(), 2);
    QCOMPARE(fetches().size(), 2);
    // The reload repeats the first request in full, with the same page and the same vendor filter.
    QCOMPARE(fetches().last().body, fetches().first().body);
    QCOMPARE(
        Json::text(_api.server->requestsTo(QStringLiteral("/api/addNote")).first().json()->as_object(), "vendor_id"),
        QStringLiteral("12"));
    const Json::Value stored = _api.stored(invoicesKey);
    // The stored copy must follow the reload as well. The answer sits under "data" and has its
    // rows under a "data" of its own, hence the two steps.
    QCOMPARE(Json::array(stored.as_object().at("data").as_object(), "data")->size(), std::size_t(2));
    // The reload registers nothing more for the key.
    QCOMPARE(registered(), before);
}

void TestVendorDetailsScreen::reloadWithTheServerGoneKeepsTheInvoices()
{
    _api.server->script("POST", QStringLiteral("/api/addNote"),
                        ScriptedAnswer::jsonText(200, R"({"status":true,"message":"Created successfully"})"));
    open(parsed(R"({"id":12})").as_object());
    _screen->addInvoiceButton()->click();
    auto *form = qobject_cast<VendorInvoiceCreateScreen *>(_navigator->top());
    QVERIFY(form);
    // Only the list route loses its connection. Saving still succeeds, so the form has to close
    // even though the reload after it fails.
    _api.server->script("POST", fetchRoute, faultyAnswer(Fault::NoConnection));
    form->findChild<DefaultButton *>(QStringLiteral("save"))->click();
    QTRY_VERIFY(!isOpen(form));
    // Shows that a second read was really attempted; otherwise the old card would prove nothing.
    QCOMPARE(fetches().size(), 2);
    QTRY_VERIFY(!_screen->invoices()->loading());
    // The invoice from the first read stays and no busy block takes its place.
    QCOMPARE(_screen->invoiceCards().size(), 1);
    QVERIFY(!_screen->showsInvoicesBusy());
}

// The last column is the number of province requests. A country is what triggers one: an address
// without a province still asks, and an address without a country asks nothing.
void TestVendorDetailsScreen::otherAddressProvince_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("provinces");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("requests");
    QTest::newRow("7 is Ontario") << R"({"prov":7,"country":"CA"})"
                                  << R"({"7":"Ontario"})"
                                  << "Ontario" << 1;
    QTest::newRow("text 7 is Ontario") << R"({"prov":"7","country":"CA"})"
                                       << R"({"7":"Ontario"})"
                                       << "Ontario" << 1;
    // A code the answer does not list is shown as stored, so the reader sees "7" and not an empty
    // field.
    QTest::newRow("no match: the stored code") << R"({"prov":"7","country":"CA"})"
                                               << R"({"8":"Quebec"})"
                                               << "7" << 1;
    QTest::newRow("no provinces: the stored code") << R"({"prov":"7","country":"CA"})"
                                                   << R"({})"
                                                   << "7" << 1;
    // With no stored province there is nothing to match or fall back on, so the value is empty
    // although Ontario was returned.
    QTest::newRow("prov absent: empty") << R"({"country":"CA"})"
                                        << R"({"7":"Ontario"})"
                                        << "" << 1;
    QTest::newRow("no country: stored, nothing asked") << R"({"prov":"7"})"
                                                       << R"({"7":"Ontario"})"
                                                       << "7" << 0;
}

void TestVendorDetailsScreen::otherAddressProvince()
{
    QFETCH(QString, address);
    QFETCH(QString, provinces);
    QFETCH(QString, shown);
    QFETCH(int, requests);
    // The delay keeps the look-up open past the short wait in open(). Without it the spinner could
    // be gone before it is checked.
    _api.server->script("POST", provincesRoute,
                        ScriptedAnswer::jsonText(200, provinces.toStdString()).after(std::chrono::milliseconds(100)));
    Json::Object vendor = parsed(R"({"id":12})").as_object();
    // Exactly one other address, so the block found below is the one under test.
    vendor["other_addresses"] = Json::Array{parsed(address)};
    open(vendor);
    auto *block = _screen->findChild<VendorDetailsView::AddressWidget *>();
    QVERIFY(block);
    // A spinner while the look-up is under way.
    QCOMPARE(block->isLoading(), requests > 0);
    QTRY_VERIFY(!block->isLoading());
    // The province is the fourth pair. Its caption is checked first, so a change in the order of
    // the pairs fails here and not as a puzzling value. value(3) gives an empty pair when the list
    // is too short.
    QCOMPARE(block->values().value(3).first, QStringLiteral("Models.Customer.prov"));
    QCOMPARE(block->values().value(3).second, shown);
    QCOMPARE(_api.server->requestsTo(provincesRoute).size(), requests);
    // Without a country no request was recorded, and first() needs one.
    if (requests)
        QCOMPARE(QString::fromUtf8(_api.server->requestsTo(provincesRoute).first().body),
                 QStringLiteral(R"({"countryCode":"CA"})"));
}

void TestVendorDetailsScreen::blocksOfOneCountryAskOnce()
{
    // Delayed, so that the redraws below can fall while the look-up is still under way, when a
    // block could be tempted to ask again.
    _api.server->script(
        "POST", provincesRoute,
        ScriptedAnswer::jsonText(200, R"({"7":"Ontario","8":"Quebec"})").after(std::chrono::milliseconds(100)));
    open(parsed(complete).as_object());
    // Loader reports redraw the page; the blocks do not ask again.
    run(_screen->dataFetcher().fetchData());
    _screen->dataFetcher().updateSearchResults(_screen->dataFetcher().rows());
    run(_screen->dataFetcher().fetchData(GenericDataFetcher::PageRead::Server));
    const QList<VendorDetailsView::AddressWidget *> blocks =
        _screen->findChildren<VendorDetailsView::AddressWidget *>();
    // Still two blocks after all the redraws, so none was added a second time.
    QCOMPARE(blocks.size(), 2);
    QTRY_VERIFY(!blocks.at(0)->isLoading() && !blocks.at(1)->isLoading());
    QCOMPARE(blocks.at(0)->values().value(3).second, QStringLiteral("Ontario"));
    QCOMPARE(blocks.at(1)->values().value(3).second, QStringLiteral("Quebec"));
    // Both addresses lie in CA, so the one answer serves both: 7 becomes Ontario in the first
    // block and 8 becomes Quebec in the second.
    QCOMPARE(_api.server->requestsTo(provincesRoute).size(), 1);
}

void TestVendorDetailsScreen::sectionsOfACompleteVendor()
{
    open(parsed(complete).as_object());
    // The address heading comes twice, for the main address and for the other addresses. The
    // second heading covers both of them and is not repeated per block.
    QCOMPARE(headings(_screen), (QStringList{"Contact Information", "Additional Contact Information Description",
                                             "Address Information", "Address Information", "Invoices"}));
    const QList<VendorDetailsView::ContactPersonWidget *> contacts =
        _screen->findChildren<VendorDetailsView::ContactPersonWidget *>();
    QCOMPARE(contacts.size(), 2);
    QCOMPARE(values(contacts.at(0)->values()), (QStringList{"Priya", "priya@osd.example", "+14165550132"}));
    // Missing details stay as empty strings, so each contact has three values in the same order.
    QCOMPARE(values(contacts.at(1)->values()), (QStringList{"Marc", "", ""}));
    // The province turns into its name only when the look-up is done; before that the comparison
    // could see an unfinished block.
    QTRY_VERIFY(!_screen->findChild<VendorDetailsView::AddressWidget *>()->isLoading());
    QCOMPARE(values(_screen->findChild<VendorDetailsView::AddressWidget *>()->values()),
             (QStringList{"B", "6550 Mill Creek Dr", "Mississauga", "Ontario", "CA", "L5N 0B2"}));
    QStringList shown;
    for (QLabel *label : _screen->findChildren<QLabel *>(QStringLiteral("value")))
        shown.append(label->text());
    // The main address keeps its stored province code.
    for (const char *value : {"Office Supply Depot", "orders@osd.example", "4165550131", "4165550199", "ON", "CA"})
        QVERIFY2(shown.contains(QLatin1String(value)), value);
    // Contacts, addresses and the default invoice are all there, so no section may show an empty
    // box.
    QVERIFY(!_screen->findChild<QWidget *>(QStringLiteral("emptyBox")));
}

void TestVendorDetailsScreen::vendorWithoutListsShowsTheEmptyBoxes()
{
    _api.server->script("POST", fetchRoute, page(Json::Array()));
    // One list is empty and the other is absent; both must lead to the same empty box.
    open(parsed(R"({"id":12,"name":"Depot","other_contacts":[]})").as_object());
    // The headings remain even when the section under them has nothing to show.
    QCOMPARE(headings(_screen).count(QStringLiteral("Address Information")), 2);
    // Other contacts, other addresses and invoices.
    QCOMPARE(_screen->findChildren<QWidget *>(QStringLiteral("emptyBox")).size(), 3);
    QVERIFY(_screen->showsInvoicesEmpty());
    QVERIFY(!_screen->showsInvoicesBusy());
    QVERIFY(_screen->invoiceCards().isEmpty());
    QVERIFY(_screen->findChildren<VendorDetailsView::ContactPersonWidget *>().isEmpty());
    QVERIFY(_screen->findChildren<VendorDetailsView::AddressWidget *>().isEmpty());
    // Without other addresses there is no country to ask about, and the main address does not
    // cause a request.
    QVERIFY(_api.server->requestsTo(provincesRoute).isEmpty());
}

void TestVendorDetailsScreen::failedInvoicesShowTheBusyBlockUnderTheEmptyBox()
{
    _api.server->script("POST", fetchRoute, ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    open(parsed(R"({"id":12})").as_object());
    QTRY_VERIFY(_screen->showsInvoicesBusy());
    // A failed first read leaves no rows, so the page shows the empty box and the busy block
    // together.
    QVERIFY(_screen->showsInvoicesEmpty());
    // The contacts and the other addresses of this vendor are empty as well, so there are several
    // boxes; the last one is taken as that of the invoices.
    QWidget *empty = _screen->findChildren<QWidget *>(QStringLiteral("emptyBox")).last();
    QWidget *busy = _screen->findChild<QWidget *>(QStringLiteral("rateLimitDialog"));
    QVERIFY(busy->isVisible());
    // The two widgets may have different parents, so their positions are mapped to the screen
    // before the heights are compared.
    QVERIFY(busy->mapTo(_screen, QPoint()).y() > empty->mapTo(_screen, QPoint()).y());
    // The rest of the page stands.
    QVERIFY(_screen->addInvoiceButton()->isVisible());
}

void TestVendorDetailsScreen::sendActionsNeedThePermission_data()
{
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<bool>("permitted");
    QTest::addColumn<QString>("phone");
    QTest::newRow("permitted, with a phone")
        << R"({"id":12,"phone":"4165550131","fax_number":"1"})" << true << "4165550131";
    // A vendor without a phone keeps the button. The number is then an empty text, which is passed
    // on as such.
    QTest::newRow("permitted, no phone: an empty number") << R"({"id":12})" << true << "";
    QTest::newRow("not permitted") << R"({"id":12,"phone":"4165550131"})" << false << "4165550131";
}

void TestVendorDetailsScreen::sendActionsNeedThePermission()
{
    QFETCH(QString, vendor);
    QFETCH(bool, permitted);
    QFETCH(QString, phone);
    // The two lists differ only in 32010, so that entry decides whether the buttons exist. They
    // are saved before the page is built, because the widgets are checked as they stand right
    // after opening.
    run(StoredList::save(QStringLiteral("permissions"), permitted ? Json::Array{10010, 32010} : Json::Array{10010}));
    open(parsed(vendor).as_object());
    auto *sms = _screen->findChild<SendSmsUsingNumberWidget *>();
    auto *fax = _screen->findChild<SendFaxUsingNumberWidget *>();
    QVERIFY(sms && fax);
    // Both widgets exist and know their number and type even without the permission; only button()
    // is null then.
    QCOMPARE(sms->number(), phone);
    QCOMPARE(sms->recipientType(), QStringLiteral("vendor"));
    // The two widgets use different words for the same recipient, "vendor" for SMS and "vendors"
    // for fax, so one cannot be replaced by the other.
    QCOMPARE(fax->recipientType(), QStringLiteral("vendors"));
    QCOMPARE(sms->button() != nullptr, permitted);
    QCOMPARE(fax->button() != nullptr, permitted);
    if (permitted) {
        sms->button()->click();
        auto *page = qobject_cast<SmschatCreateScreen *>(_navigator->top());
        QVERIFY(page);
        // The optional must hold a value even without a phone: an empty text is expected, not an
        // unset one.
        QCOMPARE(page->clientPhone(), std::optional<QString>(phone));
        QCOMPARE(page->clientType(), std::optional<QString>(QStringLiteral("vendor")));
    }
}

void TestVendorDetailsScreen::editFormAndBackArrow()
{
    // A screen underneath the details, to see what the back arrow does with the routes below it.
    auto *below = new QWidget;
    _navigator->open(below);
    const Json::Object vendor = parsed(complete).as_object();
    open(vendor);
    _screen->findChild<QToolButton *>(QStringLiteral("edit"))->click();
    auto *form = qobject_cast<VendorEditScreen *>(_navigator->top());
    QVERIFY(form);
    // Compared in written form, so the form must receive the whole record, including the two
    // lists, and not just the fields it shows.
    QCOMPARE(written(form->record()), written(vendor));
    _navigator->pop();
    QTRY_COMPARE(_navigator->top(), _screen);
    // Nothing of the vendor is read again.
    QCOMPARE(fetches().size(), 1);

    // A QPointer turns null when its object is deleted, which makes the deletion of the screen
    // visible. The plain _screen cannot show that.
    const QPointer<VendorDetailsScreen> details(_screen);
    _screen->findChild<QToolButton *>(QStringLiteral("back"))->click();
    // The arrow does not simply uncover the screen below: a vendor list is on top afterwards, the
    // details are deleted, and the screen below is still among the routes.
    QTRY_VERIFY(qobject_cast<VendorViewScreen *>(_navigator->top()));
    QTRY_VERIFY(!details);
    // The screen is gone, so the pointer is cleared before anything can use it.
    _screen = nullptr;
    QVERIFY(_navigator->routes().contains(below));
}

void TestVendorDetailsScreen::demoInvoicesOfAVendor()
{
    // The demo answers the requests, so it is created before the vendor is opened and lives until
    // the test ends.
    DemoBackend demo(*_api.server);
    openDemoVendor(demo);
    QVERIFY(_screen);
    QTRY_COMPARE(_screen->invoiceCards().size(), 2);
    QStringList numbers;
    for (InvoiceCard *card : _screen->invoiceCards())
        numbers.append(Json::text(card->record(), "invoice_number"));
    // Checks the order as well as the selection: only the two invoices of vendor 31 may show, in
    // this sequence.
    QCOMPARE(numbers, (QStringList{"INV-1001", "INV-1017"}));
}

void TestVendorDetailsScreen::editedInvoiceShowsItsNewTotal()
{
    DemoBackend demo(*_api.server);
    openDemoVendor(demo);
    QVERIFY(_screen);
    QTRY_COMPARE(_screen->invoiceCards().size(), 2);
    InvoiceCard *card = _screen->invoiceCards().front();
    // Keeps the number as text because the reload may replace the cards, after which the pointer
    // taken above must not be used.
    const QString number = Json::text(card->record(), "invoice_number");
    QTest::mouseClick(card, Qt::LeftButton);
    auto *form = qobject_cast<VendorInvoiceEditScreen *>(_navigator->top());
    QVERIFY(form);
    QLineEdit *total = form->findChild<OutlinedTextField *>(QStringLiteral("total"))->lineEdit();
    // The field already holds the old total. Without clearing it first, the typed digits would be
    // mixed with the stored ones.
    total->selectAll();
    QTest::keyClick(total, Qt::Key_Delete);
    QTest::keyClicks(total, QStringLiteral("987650"));
    // Counted just before saving, so the check below measures only the reads that the save causes.
    const qsizetype fetched = fetches().size();
    form->findChild<DefaultButton *>(QStringLiteral("save"))->click();
    QTRY_VERIFY(!isOpen(form));
    QCOMPARE(_navigator->top(), _screen);
    // The invoices came from the server before the form closed.
    QCOMPARE(fetches().size(), fetched + 1);
    // The card is searched for again by its number, since neither the old pointer nor its old
    // position is certain after the reload.
    InvoiceCard *shown = nullptr;
    for (InvoiceCard *candidate : _screen->invoiceCards()) {
        if (Json::text(candidate->record(), "invoice_number") == number)
            shown = candidate;
    }
    QVERIFY(shown);
    // Checks the record behind the card first and then the label: 987650 cents have to appear as
    // $9,876.50.
    QCOMPARE(Json::integer(shown->record(), "total"), 987650);
    QCOMPARE(
        shown->findChild<QWidget *>(QStringLiteral("totalRow"))->findChild<QLabel *>(QStringLiteral("amount"))->text(),
        QStringLiteral("$9,876.50"));
}

QTEST_MAIN(TestVendorDetailsScreen)
#include "test_vendor_details_screen.moc"
