// The editable and read-only address blocks against the demo's province look-up.
#include "support/api_fixture.h"

#include "demo_backend.h"
#include "widgets/address/address_leads_view_widget.h"
#include "widgets/address/address_leads_widget.h"
#include "widgets/address/address_widget.h"
#include "widgets/address/province_lookup.h"

#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

// Drives the address widgets against a test server and checks both what they show and which
// province requests they send. Each test starts with a fresh server and DemoBackend from init(),
// builds a block or view, and acts as the user by emitting the combo box's activated signal.
// Answers arrive through the event loop, so tests read the state before the answer first, then
// wait on provincesLoaded or isLoading(). Callbacks are recorded in a CallLog, while lookups()
// counts the requests that reached the server.
const QString provincesPath = QStringLiteral("/api/getProvinces");

// The order matters, because tests choose countries by index: 0 is Canada, 1 the United States, 2
// the entry with an empty id.
Json::Array countries()
{
    return parsed(R"([{"id":"CA","name":"Canada"},{"id":"US","name":"United States"},{"id":"","name":"None"}])")
        .get_array();
}

// The callbacks' calls in order: "country:CA", "province:" for a cleared one.
struct CallLog {
    QStringList calls;
    int deletes = 0;

    // The lambdas capture this, so the log must stay in place and outlive the widget that holds
    // them. Tests declare the log before the block, which destroys the block first.
    AddressCallbacks callbacks()
    {
        return {[this](const QString &country) { calls.append(QStringLiteral("country:") + country); },
                [this](const std::optional<QString> &province) {
                    // An absent province and an empty one both log as "province:", so the log
                    // alone can't tell them apart. Tests that care also check province() for
                    // nullopt.
                    calls.append(QStringLiteral("province:") + province.value_or(QString()));
                },
                [this] { ++deletes; }};
    }
};

} // namespace

class TestAddressWidgets : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void leadsBlockSelectsTheProvinceOnceItsCountryAnswers();
    void addressBlockShowsTheInitialListAtOnce();
    void choosingACountryClearsTheProvinceAndLooksUp();
    void choosingAnEmptyCountrySendsNothing();
    void aLateAnswerForAnEarlierCountryIsDropped();
    void provinceChoiceAndDeleteReachTheOwner();
    void viewShowsTheProvince_data();
    void viewShowsTheProvince();
    void viewLooksEachCountryUpOnce();

private:
    // Controllers are children of _owner, so they outlive the block under test and are freed with
    // the test object, not after each test.
    TextEditingController *controller() { return new TextEditingController(QString(), &_owner); }
    AddressLeadsWidget *leadsBlock(std::optional<QString> country, std::optional<QString> province, CallLog &log);
    // Counts requests since init(), which QTest also runs before each data row, so the expected
    // numbers in a table don't add up across rows.
    int lookups() const { return int(_api.server->requestsTo(provincesPath).size()); }

    ApiFixture _api;
    std::unique_ptr<DemoBackend> _demo;
    QObject _owner;
};

void TestAddressWidgets::init()
{
    QVERIFY(_api.setUp());
    // The backend is built on the fixture's server, so setUp() has to come first, and cleanup()
    // drops the backend before the server goes.
    _demo = std::make_unique<DemoBackend>(*_api.server);
}

void TestAddressWidgets::cleanup()
{
    _demo.reset();
    _api.tearDown();
}

AddressLeadsWidget *TestAddressWidgets::leadsBlock(std::optional<QString> country, std::optional<QString> province,
                                                   CallLog &log)
{
    return new AddressLeadsWidget(countries(), {controller(), controller(), controller(), controller(), controller()},
                                  std::move(country), std::move(province), log.callbacks());
}

void TestAddressWidgets::leadsBlockSelectsTheProvinceOnceItsCountryAnswers()
{
    CallLog log;
    std::unique_ptr<AddressLeadsWidget> block(leadsBlock(QStringLiteral("CA"), QStringLiteral("ON"), log));
    QCOMPARE(block->countryDropdown()->value(), std::optional<QString>(QStringLiteral("CA")));
    // The province stays unset until the list arrives, even though "ON" was passed in, since there
    // is no entry to select yet.
    QCOMPARE(block->provinceDropdown()->value(), std::nullopt);
    // Attaching the spy after construction is early enough, as the answer can only be handled once
    // wait() runs the event loop.
    QSignalSpy loaded(block.get(), &AddressEditor::provincesLoaded);
    QVERIFY(loaded.wait(3000));
    QCOMPARE(block->provinceDropdown()->value(), std::optional<QString>(QStringLiteral("ON")));
    QCOMPARE(block->provinceDropdown()->combo()->currentText(), QStringLiteral("Ontario"));
    QCOMPARE(written(*_api.server->requestsTo(provincesPath).constFirst().json()), R"({"countryCode":"CA"})");
    // Selecting the initial values is not a user's choice, so neither callback may fire for it.
    QVERIFY(log.calls.isEmpty());
}

void TestAddressWidgets::addressBlockShowsTheInitialListAtOnce()
{
    CallLog log;
    // The name "Ontario, stored" differs from the look-up's plain "Ontario", so the names check
    // shows that the list came from this argument.
    const Json::Array initial =
        parsed(QStringLiteral(R"([{"id":"ON","name":"Ontario, stored"},{"id":12,"name":"Twelve"}])")).get_array();
    AddressWidget block(initial, countries(), {controller(), controller(), controller(), controller()}, std::nullopt,
                        QStringLiteral("12"), log.callbacks());
    QCOMPARE(block.provinceDropdown()->names(), (QStringList{"Ontario, stored", "Twelve"}));
    // A numeric id matches its text.
    QCOMPARE(block.provinceDropdown()->value(), std::optional<QString>(QStringLiteral("12")));
    // Lets the event loop run so that an unwanted request would have time to reach the server
    // before the count is taken.
    QTest::qWait(100);
    QCOMPARE(lookups(), 0);
}

void TestAddressWidgets::choosingACountryClearsTheProvinceAndLooksUp()
{
    CallLog log;
    std::unique_ptr<AddressLeadsWidget> block(leadsBlock(QStringLiteral("US"), QStringLiteral("NY"), log));
    QSignalSpy loaded(block.get(), &AddressEditor::provincesLoaded);
    // The first look-up must finish before the country changes. Otherwise the lists would be empty
    // anyway and the clearing below would prove nothing.
    QVERIFY(loaded.wait(3000));
    block->countryDropdown()->combo()->setCurrentIndex(0);
    // setCurrentIndex() doesn't emit activated, which Qt keeps for user choices, so the test emits
    // it by hand.
    emit block->countryDropdown()->combo()->activated(0);
    // At once: both callbacks, the province and its list emptied.
    QCOMPARE(log.calls, (QStringList{"country:CA", "province:"}));
    QCOMPARE(block->country(), std::optional<QString>(QStringLiteral("CA")));
    QCOMPARE(block->province(), std::nullopt);
    QVERIFY(block->provinces().empty());
    QVERIFY(block->provinceDropdown()->names().isEmpty());
    QVERIFY(loaded.wait(3000));
    QCOMPARE(block->provinceDropdown()->names().constFirst(), QStringLiteral("Ontario"));
    // The new list arrives with nothing selected: the old "NY" is not kept, and the first entry is
    // not picked in its place.
    QCOMPARE(block->provinceDropdown()->value(), std::nullopt);
    const QList<RecordedRequest> requests = _api.server->requestsTo(provincesPath);
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[1].method, QByteArray("POST"));
    // Index 0 holds the look-up for the initial US; index 1 is the one caused by choosing Canada.
    QCOMPARE(written(*requests[1].json()), R"({"countryCode":"CA"})");
}

void TestAddressWidgets::choosingAnEmptyCountrySendsNothing()
{
    CallLog log;
    std::unique_ptr<AddressLeadsWidget> block(leadsBlock(std::nullopt, std::nullopt, log));
    QTest::qWait(50);
    QCOMPARE(lookups(), 0);
    // Entry 2 has an empty id. Both callbacks still fire, but no request follows.
    emit block->countryDropdown()->combo()->activated(2);
    QCOMPARE(log.calls, (QStringList{"country:", "province:"}));
    QTest::qWait(100);
    QCOMPARE(lookups(), 0);
    QVERIFY(block->provinces().empty());
}

void TestAddressWidgets::aLateAnswerForAnEarlierCountryIsDropped()
{
    // The United States answer comes after Canada's.
    _api.server->route("POST", provincesPath, [](const RecordedRequest &request) {
        const QString country = Json::text(request.json()->get_object(), "countryCode");
        if (country == u"US")
            return ScriptedAnswer::jsonText(200, R"({"NY":"New York"})").after(400ms);
        return ScriptedAnswer::jsonText(200, R"({"ON":"Ontario"})");
    });
    CallLog log;
    std::unique_ptr<AddressLeadsWidget> block(leadsBlock(std::nullopt, std::nullopt, log));
    QSignalSpy loaded(block.get(), &AddressEditor::provincesLoaded);
    emit block->countryDropdown()->combo()->activated(1);
    emit block->countryDropdown()->combo()->activated(0);
    QVERIFY(loaded.wait(3000));
    // Both requests must have reached the server, otherwise there would be no late answer to drop.
    QTRY_COMPARE(lookups(), 2);
    // Waits past the 400 ms delay, so the US answer has had time to arrive when the list is
    // checked.
    QTest::qWait(600);
    QCOMPARE(block->provinceDropdown()->names(), QStringList{"Ontario"});
    // A dropped answer doesn't emit provincesLoaded either, so one signal stands for two requests.
    QCOMPARE(loaded.size(), 1);
}

void TestAddressWidgets::provinceChoiceAndDeleteReachTheOwner()
{
    CallLog log;
    std::unique_ptr<AddressLeadsWidget> block(leadsBlock(QStringLiteral("CA"), std::nullopt, log));
    QSignalSpy loaded(block.get(), &AddressEditor::provincesLoaded);
    QVERIFY(loaded.wait(3000));
    emit block->provinceDropdown()->combo()->activated(1);
    // Entry 1 of Canada's list is Quebec. Choosing a province reports only the province and
    // doesn't repeat the country.
    QCOMPARE(log.calls, QStringList{"province:QC"});
    QCOMPARE(block->province(), std::optional<QString>(QStringLiteral("QC")));
    block->deleteButton()->click();
    QCOMPARE(log.deletes, 1);
}

void TestAddressWidgets::viewShowsTheProvince_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("province");
    // The number of requests the row should cause: one whenever a country is given, even if no
    // province can be shown, and none without a country.
    QTest::addColumn<int>("lookups");
    QTest::newRow("known id") << R"({"country":"CA","prov":"ON"})"
                              << "Ontario" << 1;
    // An id missing from a list that has entries is shown as its own text, here the number 12 as
    // "12". With FR below, the province stays blank instead.
    QTest::newRow("id not in the list") << R"({"country":"CA","prov":12})"
                                        << "12" << 1;
    QTest::newRow("no prov") << R"({"country":"CA"})"
                             << "" << 1;
    QTest::newRow("country without provinces") << R"({"country":"FR","prov":"IDF"})"
                                               << "" << 1;
    QTest::newRow("no country") << R"({"prov":"ON","unit":"4B"})"
                                << "" << 0;
    QTest::newRow("empty country") << R"({"country":"","prov":"ON"})"
                                   << "" << 0;
}

void TestAddressWidgets::viewShowsTheProvince()
{
    QFETCH(QString, address);
    QFETCH(QString, province);
    QFETCH(int, lookups);
    AddressLeadsViewWidget view(parsed(address).get_object());
    QTRY_VERIFY(!view.isLoading());
    const QList<QPair<QString, QString>> values = view.values();
    QCOMPARE(values.size(), 7);
    // Values come in a fixed order of seven rows, with Province at index 4, whatever fields the
    // address has.
    QCOMPARE(values[4], qMakePair(QStringLiteral("Province"), province));
    // The fetched column hides the method of the same name, hence this->.
    QCOMPARE(this->lookups(), lookups);
}

void TestAddressWidgets::viewLooksEachCountryUpOnce()
{
    // Shared by both views and declared before them, so that it outlives them.
    ProvinceLookup lookup;
    AddressLeadsViewWidget first(parsed(R"({"unit":"1","branch":"North","department":"Sales","city":"Toronto",)"
                                        R"("prov":"ON","country":"CA","postal":"M5V"})")
                                     .get_object(),
                                 &lookup);
    AddressLeadsViewWidget second(parsed(R"({"country":"CA","prov":"QC"})").get_object(), &lookup);
    // Two views asking for CA at the same time must share one request; the count of 1 further down
    // covers this as well as the later reuse.
    QVERIFY(first.isLoading());
    QTRY_VERIFY(!first.isLoading() && !second.isLoading());
    QCOMPARE(first.values(), (QList<QPair<QString, QString>>{{"Unit", "1"},
                                                             {"Branch", "North"},
                                                             {"Department", "Sales"},
                                                             {"City", "Toronto"},
                                                             {"Province", "Ontario"},
                                                             {"Country", "CA"},
                                                             {"Postal Code", "M5V"}}));
    QCOMPARE(second.values()[4].second, QStringLiteral("Quebec"));
    // Five new addresses in a known country must be shown straight away from the stored list,
    // without going back to loading.
    for (int i = 0; i < 5; ++i) {
        first.setAddress(parsed(R"({"country":"CA","prov":"BC"})").get_object());
        first.repaint();
    }
    QVERIFY(!first.isLoading());
    QCOMPARE(first.values()[4].second, QStringLiteral("British Columbia"));
    QCOMPARE(lookups(), 1);
    // A country not seen before does cost a request, which takes the count from 1 to 2.
    first.setAddress(parsed(R"({"country":"US","prov":"TX"})").get_object());
    QTRY_VERIFY(!first.isLoading());
    QCOMPARE(first.values()[4].second, QStringLiteral("Texas"));
    QCOMPARE(lookups(), 2);
}

// QTEST_MAIN supplies the application object that widgets need. The moc file is included because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestAddressWidgets)
#include "test_address_widgets.moc"
