// The lead details against the stand-in backend: what it asks as it opens
// and how long the loading panel stays, the details tab read from the record
// and the look-ups with their fallbacks, the other addresses, the files and
// their opening, the notes badge, the send actions and the app bar.
#include "Api/sync_stream_manager.h"
#include "demo_backend.h"
#include "modules/fax_sms/fax_create_screen.h"
#include "modules/fax_sms/smschat_create_screen.h"
#include "modules/leads/lead_documents.h"
#include "modules/leads/leads_details_screen.h"
#include "modules/leads/leads_edit_screen.h"
#include "modules/leads/leads_view_screen.h"
#include "modules/login/cubit/role_manager.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/local/app_logger.h"
#include "shared/utilities/generic_data_fetcher.h"
#include "support/api_fixture.h"
#include "support/list_routes.h"
#include "support/recording_url_launcher.h"
#include "widgets/actions/send_fax_using_number_widget.h"
#include "widgets/actions/send_sms_using_number_widget.h"
#include "widgets/address/address_leads_view_widget.h"
#include "widgets/formFields/labelled_dropdown.h"
#include "widgets/formFields/outlined_text_field.h"
#include "widgets/formFields/text_custom_field.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

const QString fetchPath = QStringLiteral("/api/fetchData");
const QString statusPath = QStringLiteral("/api/getLeadsStatus");
const QString employeesPath = QStringLiteral("/api/getEmployees");
const QString teamsPath = QStringLiteral("/api/getTeamNames");
const QString countriesPath = QStringLiteral("/api/getCountries");
const QString provincesPath = QStringLiteral("/api/getProvinces");

// The base record that the tests below patch. Its values are tied together: id 57 returns in the
// notes filter, teams 7 and 3 and the country CA must be among the answers scripted in init(), and
// the two files give the counts checked later. Changing one value here means changing the
// expectations that lean on it.
const char *fullLead =
    R"({"id":57,"is_business":1,"assign_type":"10","assign_to":["7","3"],"status":"qualified",)"
    R"("organization_name":"Harbour Dental","department":"Front office","name":"Ann Lee",)"
    R"("email":"ann@harbour.test","phone":"4165550100","fax_number":"4165550101","website":"harbour.test",)"
    R"("leads_department":"Reception","unit":"2","branch":"Main","city":"Toronto","prov":"ON","country":"CA",)"
    R"("postal":"M5J 0B8","description":"Wants a quote.","file":["leads/a.pdf","leads/plan.docx"],)"
    R"("others_address":[],"contact_person":[]})";

// Gives the base lead with some top-level members replaced or added and at most one removed. A
// member is replaced whole, not merged: a patch of {"assign_to":["4"]} leaves only team 4, not 7,
// 3 and 4. The patch must be a JSON object.
Json::Object leadWith(const char *patch, const char *without = nullptr)
{
    Json::Object lead = parsed(fullLead).as_object();
    const Json::Value changes = parsed(patch);
    for (const auto &entry : changes.as_object())
        lead[entry.key()] = entry.value();
    // Removal comes after the patch, so a key named in both ends up absent. This is how a test
    // tells a missing member from a null or empty one.
    if (without)
        lead.erase(without);
    return lead;
}

// Reads a field by its object name, searching the whole subtree of the given widget. A missing
// field gives a marker text, so the comparison fails with a readable value instead of crashing on
// a null pointer.
QString textOf(QWidget *in, const QString &name)
{
    auto *field = in->findChild<OutlinedTextField *>(name);
    return field ? field->text() : QStringLiteral("<none>");
}

// Gives what the user sees in a dropdown. Square brackets mark a placeholder, so "[Select]" means
// nothing is chosen, while "Select" without them would be a real entry. With no choice and an
// empty placeholder the result is "[]".
QString shownOf(QWidget *in, const char *name)
{
    auto *field = in->findChild<LabelledDropdown *>(QLatin1String(name));
    if (!field)
        return QStringLiteral("<none>");
    QComboBox *combo = field->combo();
    return combo->currentIndex() < 0 ? QStringLiteral("[") + combo->placeholderText() + QLatin1Char(']')
                                     : combo->currentText();
}

} // namespace

// Qt Test runs the private slots in order of declaration and fills a test's rows from the slot of
// the same name ending in _data. init() and cleanup() surround each row, not just each test, so a
// row never sees the scripts, requests or screens of the row before.
class TestLeadsDetailsScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openingAsksTheLookupsAndTheNotes();
    void panelStaysUntilEveryLoadEnded_data();
    void panelStaysUntilEveryLoadEnded();
    void silentServerEndsInTheTimeOut();
    void businessFields_data();
    void businessFields();
    void assignees_data();
    void assignees();
    void statusEntry_data();
    void statusEntry();
    void countryAndProvince_data();
    void countryAndProvince();
    void otherAddresses_data();
    void otherAddresses();
    void valuesOfAnotherKind_data();
    void valuesOfAnotherKind();
    void fileIcons_data();
    void fileIcons();
    void filesOpenThroughTheLauncher();
    void demoDocumentsAtTheOpenedAddress();
    void notesBadgeCountsThePage();
    void sendActions_data();
    void sendActions();
    void backArrowAndEditIcon();

private:
    // Opens the details of the lead and waits for the tabs.
    LeadsDetailsScreen *open(const Json::Object &lead);
    QList<RecordedRequest> requests(const QString &path) const { return _api.server->requestsTo(path); }
    void serveNotes(int rows, int total);

    // Holds the server, the messenger and the home directory, which the other members lean on; it
    // is set up first in init().
    ApiFixture _api;
    // Parent of the navigator, so resetting it in cleanup() deletes the navigator along with the
    // window.
    std::unique_ptr<QWidget> _window;
    Navigator *_navigator = nullptr;
    // A guarded pointer, because the navigator can delete the screen while a test still looks at
    // it. It turns null by itself then, which the back arrow test waits for.
    QPointer<LeadsDetailsScreen> _screen;
};

// The fixture comes first, since the logger writes below its home directory and the scripts need
// its server. The answers have to be in place before a screen opens, because the screen asks for
// them as it opens.
void TestLeadsDetailsScreen::init()
{
    QVERIFY(_api.setUp());
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    scriptListStart(*_api.server);
    _api.server->script("GET", statusPath,
                        ScriptedAnswer::jsonText(200, R"({"new":"New","qualified":"Qualified","lost":"Lost"})"));
    _api.server->script("GET", employeesPath,
                        ScriptedAnswer::jsonText(200, R"({"3":"Ann Keller","7":"Bob Tremblay","9":"Lina Sato"})"));
    // Ids 3 and 7 exist among both the teams and the employees, under different names. A look-up
    // in the wrong list therefore shows a wrong name instead of passing by chance.
    _api.server->script("GET", teamsPath,
                        ScriptedAnswer::jsonText(200, R"({"3":"Field Service","4":"Help Desk","7":"Installations"})"));
    _api.server->script("GET", countriesPath, ScriptedAnswer::jsonText(200, R"({"CA":"Canada","US":"United States"})"));
    // The same two provinces are answered whatever country the request names, which matters for
    // the row with an unknown country.
    _api.server->script("POST", provincesPath, ScriptedAnswer::jsonText(200, R"({"ON":"Ontario","QC":"Quebec"})"));
    // By default a lead has no notes; a test that needs some scripts them again before it opens
    // the screen.
    serveNotes(0, 0);
    _window = std::make_unique<QWidget>();
    _window->resize(1280, 900);
    _navigator = new Navigator(_window.get());
    _navigator->resize(1280, 900);
    Navigator::setNavigatorKey(_navigator);
    // A plain page at the bottom of the stack, so that the details screen is not the only page on
    // it.
    _navigator->open(new QWidget);
    _window->show();
}

// The navigator key is cleared before the window goes, so that it does not point at a deleted
// navigator. The event loop then settles while the stream manager, the server and the logger still
// exist, for the sake of work left over from the screen. The logger goes last.
void TestLeadsDetailsScreen::cleanup()
{
    Navigator::setNavigatorKey(nullptr);
    _window.reset();
    settleEventLoop();
    SyncStreamManager::setInstance(nullptr);
    _api.tearDown();
    AppLogger::setInstance(nullptr);
}

// Scripts one page of the notes: rows is how many the page carries, total how many the server
// claims to have. The two may differ, which lets a test tell the page count from the total.
void TestLeadsDetailsScreen::serveNotes(int rows, int total)
{
    Json::Array notes;
    for (int i = 0; i < rows; ++i)
        notes.push_back(Json::Object{{"id", 100 + i}, {"leads_id", 57}, {"notes", "<p>Called.</p>"}});
    // The last page is the total divided by the rows, rounded up: 10 rows of 25 give (25 + 9) / 10
    // = 3. With no rows the division is skipped and there is a single page.
    _api.server->script("POST", fetchPath,
                        ScriptedAnswer::json(200, Json::Object{{"data", std::move(notes)},
                                                               {"current_page", 1},
                                                               {"last_page", rows ? (total + rows - 1) / rows : 1},
                                                               {"total", total}}));
}

// The screen is kept in _screen and handed to the navigator. The result is null when loading has
// not ended within ten seconds or the screen was deleted meanwhile, so callers check it before
// use. The wait covers the look-ups but not the notes, which have a loading state of their own. A
// second call puts a further screen on top of the first.
LeadsDetailsScreen *TestLeadsDetailsScreen::open(const Json::Object &lead)
{
    _screen = new LeadsDetailsScreen(lead, [] {});
    _navigator->open(_screen);
    if (!QTest::qWaitFor([this] { return _screen && !_screen->isLoading(); }, 10000))
        return nullptr;
    return _screen;
}

void TestLeadsDetailsScreen::openingAsksTheLookupsAndTheNotes()
{
    LeadsDetailsScreen *screen = open(parsed(fullLead).as_object());
    QVERIFY(screen);
    // One request per look-up, not merely at least one, so a screen that loads twice fails here.
    // The token and the accepted type are checked on each of the three.
    for (const QString &path : {statusPath, employeesPath, teamsPath}) {
        QCOMPARE(requests(path).size(), 1);
        const RecordedRequest sent = requests(path).front();
        QCOMPARE(sent.method, QByteArray("GET"));
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(sent.header("Accept"), QByteArray("application/json"));
    }
    QCOMPARE(requests(countriesPath).size(), 1);
    QCOMPARE(requests(countriesPath).front().header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(requests(provincesPath).size(), 1);
    // The provinces are asked for the country of the lead, by its code and not by its name.
    QCOMPARE(requests(provincesPath).front().body, QByteArray(R"({"countryCode":"CA"})"));
    // Retried, because open() may return before the notes request has reached the server.
    QTRY_COMPARE(requests(fetchPath).size(), 1);
    // The body is compared byte by byte, so the order of the members and the capital in Leads_id
    // count as well. The numeric id 57 goes out as the text "57" within a list.
    QCOMPARE(requests(fetchPath).front().body,
             QByteArray(R"({"model":"LeadsNote","page":1,"filters":[{"value":["57"],"attribute":"Leads_id"}]})"));

    QVERIFY(!screen->showsLoadingPanel());
    QCOMPARE(screen->tabs()->count(), 2);
    QCOMPARE(screen->tabs()->currentIndex(), 0);
    QCOMPARE(screen->tabs()->tabText(0), QStringLiteral("Details"));
    QCOMPARE(screen->tabs()->tabText(1), QStringLiteral("Notes"));
    QWidget *tab = screen->detailsTab();
    QCOMPARE(textOf(tab, QStringLiteral("name")), QStringLiteral("Ann Lee"));
    QCOMPARE(textOf(tab, QStringLiteral("email")), QStringLiteral("ann@harbour.test"));
    QCOMPARE(textOf(tab, QStringLiteral("leads_department")), QStringLiteral("Reception"));
    QCOMPARE(textOf(tab, QStringLiteral("postal")), QStringLiteral("M5J 0B8"));
    QCOMPARE(tab->findChild<QLabel *>(QStringLiteral("phoneValue"))->text(), QStringLiteral("4165550100"));
    QCOMPARE(tab->findChild<QLabel *>(QStringLiteral("faxValue"))->text(), QStringLiteral("4165550101"));
    // The record holds keys and the tab shows labels: "qualified" is resolved through the
    // statuses, "10" stands as Team, and CA and ON go through the countries and provinces.
    QCOMPARE(shownOf(tab, "status"), QStringLiteral("Qualified"));
    QCOMPARE(shownOf(tab, "assignType"), QStringLiteral("Team"));
    QCOMPARE(shownOf(tab, "country"), QStringLiteral("Canada"));
    QCOMPARE(shownOf(tab, "province"), QStringLiteral("Ontario"));
    // Read only.
    for (auto *field : tab->findChildren<OutlinedTextField *>())
        QVERIFY(!field->input()->isEnabled());
    // The dropdowns and the checkbox are disabled just like the text inputs, so the tab cannot
    // change the record.
    for (auto *field : tab->findChildren<LabelledDropdown *>())
        QVERIFY(!field->isEnabled());
    QVERIFY(!tab->findChild<QCheckBox *>(QStringLiteral("businessBox"))->isEnabled());
}

// Each row names the one look-up that will answer late.
void TestLeadsDetailsScreen::panelStaysUntilEveryLoadEnded_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::newRow("statuses") << "GET" << statusPath;
    QTest::newRow("employees") << "GET" << employeesPath;
    QTest::newRow("teams") << "GET" << teamsPath;
    QTest::newRow("countries") << "GET" << countriesPath;
    // This request depends on the country of the lead and is made while the record is being
    // copied, so the panel has to outlast the copying and not only the four plain look-ups.
    QTest::newRow("provinces, within the copying") << "POST" << provincesPath;
}

void TestLeadsDetailsScreen::panelStaysUntilEveryLoadEnded()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    // Scripted after init(), so it takes the place of the quick answer for the same path. The
    // delay of 900 ms leaves room for the checks made after 500 ms; shortening it or lengthening
    // that wait would let the load end before them.
    _api.server->script(method.toLatin1(), path, ScriptedAnswer::jsonText(200, R"({"X":"Late"})").after(900ms));
    // Opened by hand, since open() would return only after the loading had ended, and the state in
    // between is what matters here.
    _screen = new LeadsDetailsScreen(parsed(fullLead).as_object(), [] {});
    _navigator->open(_screen);
    QVERIFY(_screen->showsLoadingPanel());
    // Everything else has answered; the late one holds the panel.
    QTest::qWait(500);
    QVERIFY(_screen->isLoading());
    QVERIFY(_screen->showsLoadingPanel());
    // The details tab does not exist before the loading has ended, so code that uses it must
    // expect null until then.
    QVERIFY(!_screen->detailsTab());
    QVERIFY(!_screen->tabs()->isVisible());
    QTRY_VERIFY(!_screen->isLoading());
    QVERIFY(!_screen->showsLoadingPanel());
    QVERIFY(_screen->tabs()->isVisible());
    // The record was copied whole before the tab was drawn.
    QWidget *tab = _screen->detailsTab();
    QVERIFY(tab);
    QCOMPARE(textOf(tab, QStringLiteral("name")), QStringLiteral("Ann Lee"));
    QCOMPARE(textOf(tab, QStringLiteral("city")), QStringLiteral("Toronto"));
    QCOMPARE(_screen->storedFiles().size(), 2);
}

// A server that accepts the request and never answers must not keep the loading panel up for good.
// The look-up ends as failed, its list stays empty and the rest of the tab is still drawn.
void TestLeadsDetailsScreen::silentServerEndsInTheTimeOut()
{
    _api.server->script("GET", teamsPath, ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang));
    // Created before the screen, so that it is listening when the error is written.
    ConsoleRecorder console;
    _screen = new LeadsDetailsScreen(parsed(fullLead).as_object(), [] {});
    _navigator->open(_screen);
    QTest::qWait(500);
    QVERIFY(_screen->showsLoadingPanel());
    // The client's time-out ends the look-up as a failed one.
    QTRY_VERIFY_WITH_TIMEOUT(!_screen->isLoading(), 10000);
    QVERIFY(!_screen->showsLoadingPanel());
    QVERIFY(_screen->teams().empty());
    QVERIFY(console.containsText(QStringLiteral("Error fetching teams: ")));
    // Nothing resolves among no teams.
    QCOMPARE(_screen->detailsTab()->findChild<QLabel *>(QStringLiteral("assignToNames"))->text(),
             QStringLiteral("Select Assignee"));
}

// The flags are raw JSON text, so the quotes belong to the value: 1 is a number and "1" a string.
// Number, text, boolean and null are all accepted, and null counts as not a business.
void TestLeadsDetailsScreen::businessFields_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<bool>("shown");
    QTest::newRow("the number 1") << "1" << true;
    QTest::newRow("1.0") << "1.0" << true;
    QTest::newRow("true") << "true" << true;
    QTest::newRow("the text 1") << R"("1")" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("the text 0") << R"("0")" << false;
    QTest::newRow("false") << "false" << false;
    QTest::newRow("null") << "null" << false;
}

void TestLeadsDetailsScreen::businessFields()
{
    QFETCH(QString, flag);
    QFETCH(bool, shown);
    // The flag is pasted in unquoted, so its kind survives: the row "the text 1" gives
    // {"is_business":"1"}, while 1.0 stays a number with a fraction.
    const QByteArray patch = R"({"is_business":)" + flag.toUtf8() + "}";
    LeadsDetailsScreen *screen = open(leadWith(patch.constData()));
    QVERIFY(screen);
    QWidget *tab = screen->detailsTab();
    QCOMPARE(tab->findChild<QCheckBox *>(QStringLiteral("businessBox"))->isChecked(), shown);
    QWidget *fields = tab->findChild<QWidget *>(QStringLiteral("businessFields"));
    // Visibility is asked relative to the tab, so the answer does not depend on whether the tab
    // itself is on screen.
    QCOMPARE(fields->isVisibleTo(tab), shown);
    // The fields are filled in even when the block is hidden; the flag decides only whether they
    // show.
    QCOMPARE(textOf(fields, QStringLiteral("organization_name")), QStringLiteral("Harbour Dental"));
}

void TestLeadsDetailsScreen::assignees_data()
{
    QTest::addColumn<QString>("patch");
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("typeShown");
    // The names follow the order of the fetched list, not of the record: assign_to is 7, 3, yet
    // team 3, Field Service, comes first.
    QTest::newRow("teams in the list's order") << R"({"assign_type":"10","assign_to":["7","3"]})"
                                               << "Field Service, Installations"
                                               << "Team";
    QTest::newRow("ids as numbers") << R"({"assign_type":"10","assign_to":[7,3]})"
                                    << "Field Service, Installations"
                                    << "Team";
    // The same ids as above with type 0 are looked up among the employees, so 7 and 3 become Bob
    // Tremblay and Ann Keller, again in the list's order.
    QTest::newRow("employees") << R"({"assign_type":"0","assign_to":[7,3]})"
                               << "Ann Keller, Bob Tremblay"
                               << "Employee";
    // A type other than 0 falls to the teams, so the name resolves. The type dropdown has no entry
    // for 20 and stays without a choice, which shownOf() gives as "[]".
    QTest::newRow("20 looks among teams") << R"({"assign_type":"20","assign_to":["4"]})"
                                          << "Help Desk"
                                          << "[]";
    QTest::newRow("no type: teams") << R"({"assign_to":["4"]})"
                                    << "Help Desk"
                                    << "[]";
    // Id 55 is in no list and is dropped silently; it leaves neither a gap nor a stray comma
    // beside Lina Sato.
    QTest::newRow("unknown id adds nothing") << R"({"assign_type":"0","assign_to":["9","55"]})"
                                             << "Lina Sato"
                                             << "Employee";
    // When no id resolves, the label falls back to the same text as for an empty list.
    QTest::newRow("none resolves") << R"({"assign_type":"0","assign_to":["55"]})"
                                   << "Select Assignee"
                                   << "Employee";
    QTest::newRow("empty") << R"({"assign_type":"10","assign_to":[]})"
                           << "Select Assignee"
                           << "Team";
}

void TestLeadsDetailsScreen::assignees()
{
    QFETCH(QString, patch);
    const QByteArray text = patch.toUtf8();
    // The base lead carries type 10, so a patch that leaves the type out would still have it.
    // Erasing it then makes the row "no type" really have none.
    LeadsDetailsScreen *screen =
        open(leadWith(text.constData(), patch.contains(u"assign_type") ? nullptr : "assign_type"));
    QVERIFY(screen);
    QTEST(screen->detailsTab()->findChild<QLabel *>(QStringLiteral("assignToNames"))->text(), "names");
    QTEST(shownOf(screen->detailsTab(), "assignType"), "typeShown");
}

// A status that cannot be resolved, whether unknown, empty or null, falls back to the entry
// "Status". That is a real entry of the list and not a placeholder, hence no brackets.
void TestLeadsDetailsScreen::statusEntry_data()
{
    QTest::addColumn<QString>("patch");
    QTest::addColumn<QString>("shown");
    QTest::newRow("listed") << R"({"status":"lost"})"
                            << "Lost";
    QTest::newRow("not listed") << R"({"status":"won"})"
                                << "Status";
    QTest::newRow("empty") << R"({"status":""})"
                           << "Status";
    QTest::newRow("null") << R"({"status":null})"
                          << "Status";
}

void TestLeadsDetailsScreen::statusEntry()
{
    QFETCH(QString, patch);
    const QByteArray text = patch.toUtf8();
    LeadsDetailsScreen *screen = open(leadWith(text.constData()));
    QVERIFY(screen);
    QTEST(shownOf(screen->detailsTab(), "status"), "shown");
    auto *field = screen->detailsTab()->findChild<LabelledDropdown *>(QStringLiteral("status"));
    QCOMPARE(field->names().value(0), QStringLiteral("Status"));
    // The three fetched statuses plus the leading "Status" entry. The count also shows that an
    // unlisted status such as "won" is not added to the list.
    QCOMPARE(field->names().size(), 4);
}

void TestLeadsDetailsScreen::countryAndProvince_data()
{
    QTest::addColumn<QString>("patch");
    QTest::addColumn<QString>("without");
    QTest::addColumn<int>("provinceRequests");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("province");
    // Without a country no provinces are requested, so ON cannot be resolved although the record
    // still has it. An empty country behaves the same.
    QTest::newRow("no country") << "{}"
                                << "country" << 0 << "[Empty]"
                                << "[Select]";
    QTest::newRow("empty country") << R"({"country":""})" << QString() << 0 << "[Empty]"
                                   << "[Select]";
    QTest::newRow("a country") << R"({"prov":"QC"})" << QString() << 1 << "Canada"
                               << "Quebec";
    QTest::newRow("unknown province") << R"({"prov":"BC"})" << QString() << 1 << "Canada"
                                      << "[Select]";
    // The request goes out for any non-empty code, known or not. FR is missing from the countries,
    // so that dropdown stays empty, while the province resolves because the scripted answer does
    // not depend on the country.
    QTest::newRow("unknown country") << R"({"country":"FR"})" << QString() << 1 << "[Empty]"
                                     << "Ontario";
}

void TestLeadsDetailsScreen::countryAndProvince()
{
    QFETCH(QString, patch);
    QFETCH(QString, without);
    const QByteArray text = patch.toUtf8();
    // Kept in a variable of its own, because leadWith() takes a bare pointer into these bytes.
    const QByteArray key = without.toUtf8();
    LeadsDetailsScreen *screen = open(leadWith(text.constData(), without.isEmpty() ? nullptr : key.constData()));
    QVERIFY(screen);
    // The count is final here: the province look-up belongs to the loading that open() has waited
    // for.
    QTEST(int(requests(provincesPath).size()), "provinceRequests");
    QTEST(shownOf(screen->detailsTab(), "country"), "country");
    QTEST(shownOf(screen->detailsTab(), "province"), "province");
    if (!requests(provincesPath).isEmpty())
        QCOMPARE(requests(provincesPath).front().method, QByteArray("POST"));
    else
        QVERIFY(screen->provinces().empty());
}

void TestLeadsDetailsScreen::otherAddresses_data()
{
    QTest::addColumn<QString>("patch");
    QTest::addColumn<int>("blocks");
    QTest::newRow("empty list") << R"({"others_address":[]})" << 0;
    // The empty patch tells the test to remove the member altogether, since the base lead has it
    // as an empty list.
    QTest::newRow("absent") << "{}" << 0;
    // A text in place of the list counts as no addresses and must not stop the tab from being
    // built.
    QTest::newRow("not a list") << R"({"others_address":"none"})" << 0;
    QTest::newRow("two") << R"({"others_address":[{"prov":"QC","city":"Laval","country":"CA","unit":"4"},)"
                            R"({"prov":"ON","city":"Ottawa","country":"CA","postal":"K1S"}]})"
                         << 2;
}

void TestLeadsDetailsScreen::otherAddresses()
{
    QFETCH(QString, patch);
    QFETCH(int, blocks);
    const QByteArray text = patch.toUtf8();
    LeadsDetailsScreen *screen = open(leadWith(text.constData(), patch == u"{}" ? "others_address" : nullptr));
    QVERIFY(screen);
    QWidget *section = screen->detailsTab()->findChild<QWidget *>(QStringLiteral("othersAddressSection"));
    // The section is not merely hidden when there are no addresses; it is not created at all.
    QCOMPARE(section != nullptr, blocks > 0);
    const QList<AddressLeadsViewWidget *> shown = screen->detailsTab()->findChildren<AddressLeadsViewWidget *>();
    QCOMPARE(shown.size(), blocks);
    if (blocks == 0)
        return;
    QCOMPARE(section->property("title").toString(), QStringLiteral("Others Address"));
    // One province look-up for the country of both blocks and the main address.
    QTRY_VERIFY(!shown.at(0)->isLoading() && !shown.at(1)->isLoading());
    // The values are pairs in a fixed order, read here by position: 3 is the city and 4 the
    // province. A field inserted before them moves these indexes.
    QCOMPARE(shown.at(0)->values().at(3).second, QStringLiteral("Laval"));
    QCOMPARE(shown.at(0)->values().at(4).second, QStringLiteral("Quebec"));
    QCOMPARE(shown.at(1)->values().at(4).second, QStringLiteral("Ontario"));
    // Three addresses name CA, the main one and the two blocks, yet only two requests are made. A
    // look-up for each address would give three.
    QCOMPARE(requests(provincesPath).size(), 2);
}

// Members whose JSON kind is not the expected one. Numbers are shown as text, while something that
// is not a list counts as an empty one: the file "leads/a.pdf" gives no rows, and assign_to "7" is
// not taken as a single id.
void TestLeadsDetailsScreen::valuesOfAnotherKind_data()
{
    QTest::addColumn<QString>("patch");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<int>("files");
    QTest::addColumn<QString>("names");
    QTest::newRow("a numeric phone") << R"({"phone":4165550100})"
                                     << "4165550100" << 2 << "Field Service, Installations";
    QTest::newRow("file not a list") << R"({"file":"leads/a.pdf"})"
                                     << "4165550100" << 0 << "Field Service, Installations";
    QTest::newRow("assign_to not a list") << R"({"assign_to":"7"})"
                                          << "4165550100" << 2 << "Select Assignee";
    QTest::newRow("a numeric name") << R"({"name":12,"status":5})"
                                    << "4165550100" << 2 << "Field Service, Installations";
}

void TestLeadsDetailsScreen::valuesOfAnotherKind()
{
    QFETCH(QString, patch);
    QFETCH(int, files);
    const QByteArray text = patch.toUtf8();
    // Has to be listening before the screen copies the record, as the last check relies on what
    // was written during that time.
    ConsoleRecorder console;
    LeadsDetailsScreen *screen = open(leadWith(text.constData()));
    QVERIFY(screen);
    QWidget *tab = screen->detailsTab();
    QTEST(tab->findChild<QLabel *>(QStringLiteral("phoneValue"))->text(), "phone");
    QTEST(tab->findChild<QLabel *>(QStringLiteral("assignToNames"))->text(), "names");
    QCOMPARE(screen->storedFiles().size(), files);
    // Every later member is there as well.
    QCOMPARE(textOf(tab, QStringLiteral("website")), QStringLiteral("harbour.test"));
    QCOMPARE(textOf(tab, QStringLiteral("unit")), QStringLiteral("2"));
    QCOMPARE(textOf(tab, QStringLiteral("city")), QStringLiteral("Toronto"));
    QCOMPARE(textOf(tab, QStringLiteral("description")), QStringLiteral("Wants a quote."));
    QCOMPARE(shownOf(tab, "province"), QStringLiteral("Ontario"));
    // The quotes are part of the search, so only the row that patches the name itself matches. The
    // number 12 has to appear as the text "12".
    if (patch.contains(u"\"name\""))
        QCOMPARE(textOf(tab, QStringLiteral("name")), QStringLiteral("12"));
    // The right values alone would not show that the copying went through without an error, so the
    // log is checked too.
    QVERIFY(!console.containsText(QStringLiteral("Error initializing fields")));
}

void TestLeadsDetailsScreen::fileIcons_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("glyph");
    QTest::addColumn<QColor>("color");
    // The kind is taken from what follows the last dot, in either case: "Offer.Final.PDF" counts
    // as pdf, not as final. The shown name keeps its capitals and loses only the folders.
    QTest::newRow("PDF in capitals") << "leads/Offer.Final.PDF"
                                     << "Offer.Final.PDF" << uint(MaterialIcon::pictureAsPdf)
                                     << QColor::fromRgba(0xFFF44336);
    // Neither a folder nor an extension: the whole path is the name, and the icon is the general
    // one.
    QTest::newRow("no dot") << "notes"
                            << "notes" << uint(MaterialIcon::insertDriveFile) << QColor::fromRgba(0xFF9E9E9E);
    QTest::newRow("docx") << "leads/x/brief.docx"
                          << "brief.docx" << uint(MaterialIcon::description) << QColor::fromRgba(0xFF2196F3);
    QTest::newRow("xls") << "sheet.xls"
                         << "sheet.xls" << uint(MaterialIcon::tableChart) << QColor::fromRgba(0xFF4CAF50);
    QTest::newRow("pptx") << "leads/deck.pptx"
                          << "deck.pptx" << uint(MaterialIcon::slideshow) << QColor::fromRgba(0xFFFF9800);
    // Images have no icon of their own and share the general one with files without an extension.
    QTest::newRow("png") << "leads/photo.png"
                         << "photo.png" << uint(MaterialIcon::insertDriveFile) << QColor::fromRgba(0xFF9E9E9E);
}

void TestLeadsDetailsScreen::fileIcons()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(uint, glyph);
    QFETCH(QColor, color);
    // The mapping is static and needs only the name, so it is checked before a screen exists. The
    // screen is opened afterwards to see that the drawn row uses the same glyph.
    const LeadsDetailsScreen::FileIcon icon = LeadsDetailsScreen::_getFileIcon(name);
    QCOMPARE(uint(icon.glyph), glyph);
    QCOMPARE(icon.color, color);
    Json::Object lead = parsed(fullLead).as_object();
    lead["file"] = Json::Array{Json::fromQString(path)};
    LeadsDetailsScreen *screen = open(lead);
    QVERIFY(screen);
    QWidget *row = screen->detailsTab()->findChild<QWidget *>(QStringLiteral("fileRow"));
    QVERIFY(row);
    QCOMPARE(row->findChild<ElidedLabel *>(QStringLiteral("fileName"))->fullText(), name);
    QCOMPARE(row->findChild<QLabel *>(QStringLiteral("fileIcon"))->property("glyph").toUInt(), glyph);
}

void TestLeadsDetailsScreen::filesOpenThroughTheLauncher()
{
    // Stands in for the launcher, so clicks are recorded and nothing is opened on the machine. It
    // has to exist before the first click.
    RecordingUrlLauncher launcher;
    LeadsDetailsScreen *screen = open(parsed(fullLead).as_object());
    QVERIFY(screen);
    const QList<QWidget *> rows = screen->detailsTab()->findChildren<QWidget *>(QStringLiteral("fileRow"));
    QCOMPARE(rows.size(), 2);
    QTest::mouseClick(rows.at(0), Qt::LeftButton, {}, rows.at(0)->rect().center());
    // The base address already ends in a slash, so the result has one slash before storage and two
    // after it. The double slash is part of the expected address; tidying it away would break the
    // comparison.
    const QUrl expected(_api.server->baseUrl().toString() + QStringLiteral("storage//leads/a.pdf"));
    QCOMPARE(launcher.opened, QList<QUrl>{expected});
    QVERIFY(_api.messenger->bars.isEmpty());

    // Now the launcher declines. The list still holds only the first file, and the user is told by
    // one message.
    launcher.refusing = true;
    QTest::mouseClick(rows.at(1), Qt::LeftButton, {}, rows.at(1)->rect().center());
    QCOMPARE(launcher.opened.size(), 1);
    QCOMPARE(_api.messenger->bars.size(), 1);
    QCOMPARE(_api.messenger->bars.front().text, QStringLiteral("Could Not Open File"));

    // A stored path goes out encoded; one that climbs out of the storage is refused.
    launcher.refusing = false;
    // Both records are emptied, so the counts for the next screen start again from zero.
    launcher.opened.clear();
    _api.messenger->bars.clear();
    Json::Object odd = parsed(fullLead).as_object();
    // A bare # would begin the fragment of an address and cut the file name short, so it must go
    // out as %23, and each space as %20. The second path leaves the storage folder through its two
    // steps up.
    odd["file"] = Json::Array{"leads/price list #2.pdf", "leads/../../.env"};
    screen = open(odd);
    QVERIFY(screen);
    const QList<QWidget *> oddRows = screen->detailsTab()->findChildren<QWidget *>(QStringLiteral("fileRow"));
    QCOMPARE(oddRows.size(), 2);
    QTest::mouseClick(oddRows.at(0), Qt::LeftButton, {}, oddRows.at(0)->rect().center());
    QCOMPARE(launcher.opened.size(), 1);
    // Compared in fully encoded form, because the default text of a QUrl shows some characters
    // decoded, such as the space.
    QCOMPARE(launcher.opened.front().toString(QUrl::FullyEncoded),
             _api.server->baseUrl().toString() + QStringLiteral("storage//leads/price%20list%20%232.pdf"));
    // The launcher is willing again, so this message comes from the path being turned down
    // beforehand: nothing new is recorded as opened.
    QTest::mouseClick(oddRows.at(1), Qt::LeftButton, {}, oddRows.at(1)->rect().center());
    QCOMPARE(launcher.opened.size(), 1);
    QCOMPARE(_api.messenger->bars.size(), 1);
    QCOMPARE(_api.messenger->bars.front().text, QStringLiteral("Could Not Open File"));

    // No files: the empty text, no rows.
    Json::Object bare = parsed(fullLead).as_object();
    bare["file"] = Json::Array();
    screen = open(bare);
    QVERIFY(screen);
    QVERIFY(screen->detailsTab()->findChildren<QWidget *>(QStringLiteral("fileRow")).isEmpty());
    QCOMPARE(screen->detailsTab()->findChild<QLabel *>(QStringLiteral("noFiles"))->text(), QStringLiteral("Empty"));
}

void TestLeadsDetailsScreen::demoDocumentsAtTheOpenedAddress()
{
    // Drops the answers from init(), so that the demo backend serves the requests instead.
    _api.server->clearScripts();
    DemoBackend demo(*_api.server);
    int documents = 0;
    for (const Json::Value &row : demo.rows(QStringLiteral("Leads"))) {
        for (const Json::Value &file : *Json::array(row.as_object(), "file")) {
            // The address is built with the same helpers from a stored entry, and then really
            // fetched. This ties the demo records, the address rule and the served files together:
            // if one of them changes alone, the fetch fails.
            const QUrl address = LeadDocuments::address(LeadDocuments::storageUrl(), LeadDocuments::pathOf(file));
            QVERIFY(address.path().startsWith(u"/storage//leads/"));
            const ApiResponse answer = run(ApiClient::get(address, {}));
            QCOMPARE(answer.status, 200);
            QVERIFY2(answer.body.startsWith("%PDF"), qPrintable(address.toString()));
            ++documents;
        }
    }
    // Without a lower bound the test would pass on empty demo data, since the loop would check
    // nothing.
    QVERIFY(documents >= 10);
}

// The badge shows how many notes the loaded page holds, not how many exist: 10 rows out of 25 give
// "10", while the fetcher still knows the total.
void TestLeadsDetailsScreen::notesBadgeCountsThePage()
{
    serveNotes(10, 25);
    LeadsDetailsScreen *screen = open(parsed(fullLead).as_object());
    QVERIFY(screen);
    // The notes load apart from the look-ups, so the end of loading that open() waits for says
    // nothing about them.
    QTRY_VERIFY(!screen->dataFetcher().loading());
    QCOMPARE(screen->dataFetcher().total(), 25);
    QCOMPARE(screen->notesBadge()->text(), QStringLiteral("10"));
    QCOMPARE(screen->tabs()->widget(1), screen->notesTab());
}

void TestLeadsDetailsScreen::sendActions_data()
{
    QTest::addColumn<bool>("permitted");
    QTest::newRow("without 32010") << false;
    QTest::newRow("with 32010") << true;
}

void TestLeadsDetailsScreen::sendActions()
{
    QFETCH(bool, permitted);
    // Saved before the screen opens, so the send widgets find the permission when they are built.
    // 21010 is in both rows, which leaves 32010 as the only difference.
    run(StoredList::save(QStringLiteral("permissions"), permitted ? Json::Array{21010, 32010} : Json::Array{21010}));
    LeadsDetailsScreen *screen = open(parsed(fullLead).as_object());
    QVERIFY(screen);
    auto *sms = screen->detailsTab()->findChild<SendSmsUsingNumberWidget *>();
    auto *fax = screen->detailsTab()->findChild<SendFaxUsingNumberWidget *>();
    QVERIFY(sms && fax);
    // The widgets are there in both cases; without the permission only their button is missing, so
    // button() may be null.
    QCOMPARE(sms->button() != nullptr, permitted);
    QCOMPARE(fax->button() != nullptr, permitted);
    // The two kinds really differ, "lead" for the message and "leads" for the fax. Making them
    // alike would break what the create screens receive.
    QCOMPARE(sms->recipientType(), QStringLiteral("lead"));
    QCOMPARE(fax->recipientType(), QStringLiteral("leads"));
    if (!permitted)
        return;
    sms->button()->click();
    auto *page = qobject_cast<SmschatCreateScreen *>(_navigator->top());
    QVERIFY(page);
    QCOMPARE(page->clientPhone(), std::optional<QString>(QStringLiteral("4165550100")));
    QCOMPARE(page->clientType(), std::optional<QString>(QStringLiteral("lead")));
    // Takes the message screen off again, so that the page found on top next is the one the fax
    // button opens.
    _navigator->pop();
    fax->button()->click();
    auto *faxPage = qobject_cast<FaxCreateScreen *>(_navigator->top());
    QVERIFY(faxPage);
    // Retried, as the kind may be set only after the fax screen has opened.
    QTRY_COMPARE(faxPage->recipientKind(), std::optional<QString>(QStringLiteral("leads")));
}

void TestLeadsDetailsScreen::backArrowAndEditIcon()
{
    const Json::Object lead = parsed(fullLead).as_object();
    open(lead);
    QVERIFY(_screen);
    auto *edit = _screen->findChild<QToolButton *>(QStringLiteral("edit"));
    QVERIFY(edit);
    edit->click();
    auto *form = qobject_cast<LeadsEditScreen *>(_navigator->top());
    QVERIFY(form);
    // Compared as written text, so the edit form must receive the whole record unchanged,
    // including members the details tab does not show.
    QCOMPARE(written(form->lead()), written(lead));
    _navigator->pop();
    QCOMPARE(_navigator->top(), _screen.data());

    // Taken after the edit form was closed, so it counts the details screen as the top page.
    const int depth = _navigator->depth();
    QToolButton *back = nullptr;
    // The back arrow is found by elimination: it is the tool button in the app bar that is not the
    // edit icon. A further button in the bar would make this pick ambiguous.
    for (QToolButton *button : _screen->findChild<DetailsAppBar *>()->findChildren<QToolButton *>()) {
        if (button != edit)
            back = button;
    }
    QVERIFY(back);
    back->click();
    // The screen is deleted only once the event loop runs again, so the guarded pointer is polled
    // instead of checked at once.
    QTRY_VERIFY(!_screen);
    QVERIFY(qobject_cast<LeadsViewScreen *>(_navigator->top()));
    // The same depth with another page on top means that the list replaced the details. A plain
    // pop would leave one page fewer, and a push one more.
    QCOMPARE(_navigator->depth(), depth);
}

// Supplies main() with an application object fit for widgets. The generated moc file is included
// after it because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestLeadsDetailsScreen)

#include "test_leads_details_screen.moc"
