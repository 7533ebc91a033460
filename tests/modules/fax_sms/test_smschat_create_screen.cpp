// The new-SMS screen against the stand-in backend: the stored and fetched
// phone lists and their order, refetches on data updates, the enabling rule
// of the send button and the send itself.
#include "Api/sync_stream_manager.h"
#include "modules/fax_sms/smschat_create_screen.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "shared/local/box_await.h"
#include "support/account_screen_fixture.h"
#include "widgets/formFields/labelled_dropdown.h"
#include "widgets/formFields/phone_number_field.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QSemaphore>

// Opens the new-SMS screen in a navigator, with scripted answers for its five phone lists and for
// the send, and checks its widgets, the requests sent and what ends up in the local box. A list
// can come from the box or from a fetch, and several tests delay one of the two to fix which
// arrives first. open() returns without waiting, so a test either watches the lists arrive or
// calls waitForLists() before it picks a name. choose() and typeMessage() act for the user, and
// stored() reads back what the screen wrote. The type is declared as a metatype so that scripted
// answers can be columns of test data.
Q_DECLARE_METATYPE(ScriptedAnswer)
Q_DECLARE_METATYPE(std::optional<QString>)

using namespace std::chrono_literals;
using List = SmsPhoneLists::List;

namespace {

const QString customersRoute = QStringLiteral("/api/getPhoneCustomers");
const QString leadsRoute = QStringLiteral("/api/getPhoneLeads");
const QString vendorsRoute = QStringLiteral("/api/getPhoneVendors");
const QString contactsRoute = QStringLiteral("/api/getPhoneContacts");
const QString orgRoute = QStringLiteral("/api/getOrgPhones");
const QString sendRoute = QStringLiteral("/api/sendMessageFromApp");
// The five list routes together, for loops that check that one list was fetched again and the
// others were not.
const QStringList listRoutes = {customersRoute, leadsRoute, vendorsRoute, contactsRoute, orgRoute};

// A stored list of one record in the cached-page shape.
const char *storedAnn =
    R"({"data":{"data":[{"id":"+1555","name":"Ann"}],"last_page":1,"per_page":1,"current_page":1,"total":1}})";

// Keeps the order of the rows, so comparing the names also checks how the list is sorted.
QStringList namesOf(const QList<Json::Object> &rows)
{
    QStringList names;
    for (const Json::Object &row : rows)
        names.append(Json::text(row, "name"));
    return names;
}

} // namespace

class TestSmschatCreateScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void storedListShowsUntilTheFetchReplacesIt();
    void organisationPhonesKeepTheServersOrder();
    void failedFetchKeepsTheStoredList_data();
    void failedFetchKeepsTheStoredList();
    void fetchEndingAfterTheScreenClosedIsDropped();
    void enablingRule_data();
    void enablingRule();
    void typeChangeClearsThePhone();
    void deletingTheMessageDisables();
    void leadOpenedWithType10SendsItsPhone();
    void leadOpenedWithItsTypeSelectsItsPhone();
    void manualNumberIsSentValidOrNot();
    void dataUpdatesRefetchTheirList_data();
    void dataUpdatesRefetchTheirList();
    void laterRefetchIsNotOverwrittenByAnEarlierOne();
    void cachedReadEndingAfterTheFetchIsDropped();
    void refusedOrFailedSendKeepsTheScreen_data();
    void refusedOrFailedSendKeepsTheScreen();

private:
    // Both arguments may be left out, which opens the screen without a client.
    SmschatCreateScreen *open(std::optional<QString> phone = {}, std::optional<QString> type = {});
    // Waits until the five fetches of the opening have answered and been shown.
    void waitForLists(SmschatCreateScreen *screen);
    void choose(LabelledDropdown *dropdown, const QString &name);
    void typeMessage(SmschatCreateScreen *screen, const QString &text);
    QString stored(const QString &key);
    // Narrowed to int because QCOMPARE wants the same type on both sides, and the tests compare
    // with plain int literals.
    int requestsTo(const QString &route) const { return int(_api.server->requestsTo(route).size()); }

    AccountScreenFixture _api;
};

void TestSmschatCreateScreen::init()
{
    // Starts the fixture first, since the server that gets the scripts belongs to it.
    _api.start();
    // In these answers the key is the phone and the value the name. The screen turns each pair
    // into a record with "id" and "name", so a selected value is the phone, spaces included.
    _api.server->script("GET", customersRoute,
                        ScriptedAnswer::jsonText(200, R"({"+1 416 555 0142":"Grace Liu","+1 212":"Bea"})"));
    _api.server->script("GET", leadsRoute, ScriptedAnswer::jsonText(200, R"({"+1333":"Lee","+1444":"Lakeside"})"));
    _api.server->script("GET", vendorsRoute, ScriptedAnswer::jsonText(200, R"({"+1777":"Office Depot"})"));
    _api.server->script("GET", contactsRoute, ScriptedAnswer::jsonText(200, R"({"+1888":"Maria"})"));
    // +1900 stands before +1800 on purpose: sorting by number would swap the two, which the order
    // test would notice.
    _api.server->script("GET", orgRoute, ScriptedAnswer::jsonText(200, R"({"+1900":"Main","+1800":"Sales"})"));
    _api.server->script("POST", sendRoute, ScriptedAnswer::jsonText(200, R"({"status":true})"));
}

void TestSmschatCreateScreen::cleanup()
{
    _api.stop();
}

// Returns straight after opening. Nothing has been fetched by then, which lets a test see the
// stored list before the answer replaces it.
SmschatCreateScreen *TestSmschatCreateScreen::open(std::optional<QString> phone, std::optional<QString> type)
{
    auto *screen = new SmschatCreateScreen(std::move(phone), std::move(type));
    _api.navigator->open(screen);
    return screen;
}

void TestSmschatCreateScreen::waitForLists(SmschatCreateScreen *screen)
{
    // A list counts as arrived once it has a record. One stored beforehand would pass before its
    // fetch ended, so the tests that store a list wait for its names instead.
    QTRY_VERIFY(!screen->phones(List::Organisation).isEmpty() && !screen->phones(List::Customers).isEmpty() &&
                !screen->phones(List::Leads).isEmpty() && !screen->phones(List::Vendors).isEmpty() &&
                !screen->phones(List::Contacts).isEmpty());
}

void TestSmschatCreateScreen::choose(LabelledDropdown *dropdown, const QString &name)
{
    QVERIFY(dropdown);
    // Looks the entry up by its visible name; with two equal names the first one would be taken.
    const int index = dropdown->names().indexOf(name);
    // The failure text lists the names on offer, which tells a list that has not arrived from a
    // misspelt name.
    QVERIFY2(index >= 0, qPrintable(name + QStringLiteral(" in ") + dropdown->names().join(u',')));
    // Sends the signal a user's pick would send, without opening the popup. The combo box itself
    // is not moved, so the screen has to act on the index it is given.
    emit dropdown->combo()->activated(index);
}

void TestSmschatCreateScreen::typeMessage(SmschatCreateScreen *screen, const QString &text)
{
    screen->messageField()->setFocus();
    // Sends one key at a time, so the screen sees every intermediate text and not just the last
    // one.
    QTest::keyClicks(screen->messageField(), text);
}

// Gives an empty string when the key holds nothing, and otherwise the JSON as written text.
// Comparisons with it depend on the order of the members too.
QString TestSmschatCreateScreen::stored(const QString &key)
{
    const Json::Value value = _api.stored(key);
    return value.is_null() ? QString() : written(value);
}

void TestSmschatCreateScreen::storedListShowsUntilTheFetchReplacesIt()
{
    // Waits for the write to finish before the screen opens. The record is stored without the
    // paging members, so the screen has to read a page that lacks them.
    QCoro::waitFor(HiveService::writeData(QStringLiteral("SmsChatPhoneCustomers"),
                                          parsed(R"({"data":{"data":[{"id":"+1999","name":"Stored"}]}})")));
    // The delay of 300 ms leaves a gap in which the stored name can be seen before the fetched one
    // replaces it.
    _api.server->script("GET", customersRoute, ScriptedAnswer::jsonText(200, R"({"+1555":"Ann"})").after(300ms));
    SmschatCreateScreen *screen = open(QStringLiteral("+1999"), QStringLiteral("customer"));
    QTRY_COMPARE(namesOf(screen->phones(List::Customers)), QStringList{QStringLiteral("Stored")});
    // The phone passed in matches the stored entry, so the drop-down selects it.
    QCOMPARE(screen->clientDropdown()->value(), std::optional<QString>(QStringLiteral("+1999")));
    QTRY_COMPARE(namesOf(screen->phones(List::Customers)), QStringList{QStringLiteral("Ann")});
    // The fetched list also replaces the one in the box, now with the paging members filled in.
    QTRY_COMPARE(stored(QStringLiteral("SmsChatPhoneCustomers")), QString::fromLatin1(storedAnn));
    // The phone passed in stays the client phone, though no entry shows it now.
    QCOMPARE(screen->clientPhone(), std::optional<QString>(QStringLiteral("+1999")));
    // The drop-down has no entry with the id +1999 any more and so shows no selection, while the
    // screen still holds the phone.
    QCOMPARE(screen->clientDropdown()->value(), std::nullopt);
    QCOMPARE(screen->clientDropdown()->names(), QStringList{QStringLiteral("Ann")});
}

void TestSmschatCreateScreen::organisationPhonesKeepTheServersOrder()
{
    SmschatCreateScreen *screen = open();
    // The two records are stored as one complete page: per_page and total are both 2, and the page
    // is the first and the last.
    QTRY_COMPARE(stored(QStringLiteral("SmsChatOrgPhones")),
                 QStringLiteral(R"({"data":{"data":[{"id":"+1900","name":"Main"},{"id":"+1800","name":"Sales"}],)"
                                R"("last_page":1,"per_page":2,"current_page":1,"total":2}})"));
    QCOMPARE(screen->orgPhoneDropdown()->names(), (QStringList{QStringLiteral("Main"), QStringLiteral("Sales")}));
    // Each of the other lists is saved under a key of its own, so each key is awaited separately.
    for (const char *key :
         {"SmsChatPhoneCustomers", "SmsChatPhoneLeads", "SmsChatPhoneVendors", "SmsChatPhoneContacts"})
        QTRY_VERIFY2(!stored(QLatin1String(key)).isEmpty(), key);
    // The list requests have to carry the session's token and ask for JSON.
    QCOMPARE(_api.server->requestsTo(orgRoute).first().header("Authorization"), QByteArray("Bearer tok-1"));
    QCOMPARE(_api.server->requestsTo(orgRoute).first().header("Accept"), QByteArray("application/json"));
}

void TestSmschatCreateScreen::failedFetchKeepsTheStoredList_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    // The rows cover an error status, valid JSON of the wrong kind, a body that is no JSON, and no
    // answer at all. In each case the old list must survive on the screen and in the box.
    QTest::newRow("refused") << ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})");
    QTest::newRow("not an object") << ScriptedAnswer::jsonText(200, R"(["+1555"])");
    QTest::newRow("not JSON") << ScriptedAnswer::text(200, "<html>");
    QTest::newRow("connection reset") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset);
}

void TestSmschatCreateScreen::failedFetchKeepsTheStoredList()
{
    QFETCH(ScriptedAnswer, answer);
    // Has to be in the box before the screen opens, because this is the list that must survive.
    QCoro::waitFor(HiveService::writeData(QStringLiteral("SmsChatPhoneCustomers"), parsed(storedAnn)));
    _api.server->script("GET", customersRoute, answer);
    SmschatCreateScreen *screen = open();
    // Qt sends a GET again once when a kept-alive connection was reset under it.
    QTRY_VERIFY(requestsTo(customersRoute) >= 1);
    // Nothing visible marks the end of a failed fetch. The arrival of another list, a settled
    // event loop and a short pause stand in for it.
    QTRY_VERIFY(!screen->phones(List::Organisation).isEmpty());
    settleEventLoop();
    QTest::qWait(100);
    QCOMPARE(namesOf(screen->phones(List::Customers)), QStringList{QStringLiteral("Ann")});
    QCOMPARE(stored(QStringLiteral("SmsChatPhoneCustomers")), QString::fromLatin1(storedAnn));
}

void TestSmschatCreateScreen::fetchEndingAfterTheScreenClosedIsDropped()
{
    // The answer takes 200 ms, long enough to close the screen while the request is still open.
    _api.server->script("GET", customersRoute, ScriptedAnswer::jsonText(200, R"({"+1555":"Ann"})").after(200ms));
    SmschatCreateScreen *screen = open();
    // Closing before the request reached the server would not test a late answer, so its arrival
    // is awaited first.
    QTRY_COMPARE(requestsTo(customersRoute), 1);
    screen->closeButton()->click();
    QTRY_COMPARE(_api.navigator->top(), _api.first);
    // Twice the delay of the answer, so it has come in by the time the box is read.
    QTest::qWait(400);
    // No list was stored before, so anything found here would come from the closed screen.
    QCOMPARE(stored(QStringLiteral("SmsChatPhoneCustomers")), QString());
}

void TestSmschatCreateScreen::enablingRule_data()
{
    QTest::addColumn<bool>("org");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("client"); // a name to pick, or a number to type under "manual"
    QTest::addColumn<QString>("message");
    // The expected state of the button after the other four columns are applied. An empty cell
    // means that the step is left out.
    QTest::addColumn<bool>("enabled");
    QTest::newRow("everything set") << true << "Customers"
                                    << "Grace Liu"
                                    << "Hi" << true;
    QTest::newRow("no organisation phone") << false << "Customers"
                                           << "Grace Liu"
                                           << "Hi" << false;
    QTest::newRow("no client type") << true << ""
                                    << ""
                                    << "Hi" << false;
    // This type is not the label the drop-down shows here; the test body turns it into "Vendors"
    // before picking.
    QTest::newRow("type without a phone") << true << "Select a vendor"
                                          << ""
                                          << "Hi" << false;
    QTest::newRow("no message") << true << "Customers"
                                << "Grace Liu"
                                << "" << false;
    // A single space counts as a message: the text is tested for being empty and is not trimmed
    // first.
    QTest::newRow("blank message") << true << "Customers"
                                   << "Grace Liu"
                                   << " " << true;
    QTest::newRow("manual number typed") << true << "Manual"
                                         << "2015550123"
                                         << "Hi" << true;
    // Choosing "Manual" alone is not enough, as an empty number field gives no phone.
    QTest::newRow("manual, nothing typed") << true << "Manual"
                                           << ""
                                           << "Hi" << false;
}

void TestSmschatCreateScreen::enablingRule()
{
    QFETCH(bool, org);
    QFETCH(QString, type);
    QFETCH(QString, client);
    QFETCH(QString, message);
    QFETCH(bool, enabled);
    SmschatCreateScreen *screen = open();
    // Names can be picked only once their list has arrived, so this comes before any choice.
    waitForLists(screen);
    QVERIFY(!screen->sendButton()->isEnabled());
    if (org)
        choose(screen->orgPhoneDropdown(), QStringLiteral("Main"));
    if (!type.isEmpty()) {
        // The demo tables have no labels here: a missing key shows its last segment.
        const QString label = type == QLatin1String("Select a vendor") ? QStringLiteral("Vendors") : type;
        choose(screen->clientTypeDropdown(), label);
    }
    if (!client.isEmpty()) {
        // The number field exists while "Manual" is chosen. Its presence decides whether the
        // client cell is typed as a number or picked as a name.
        if (PhoneNumberField *field = screen->phoneField()) {
            field->lineEdit()->setFocus();
            QTest::keyClicks(field->lineEdit(), client);
        } else {
            choose(screen->clientDropdown(), client);
        }
    }
    if (!message.isEmpty())
        typeMessage(screen, message);
    // The rule and the button are checked separately, because the rule could hold while the button
    // was not updated.
    QCOMPARE(screen->canSend(), enabled);
    QCOMPARE(screen->sendButton()->isEnabled(), enabled);
}

void TestSmschatCreateScreen::typeChangeClearsThePhone()
{
    SmschatCreateScreen *screen = open();
    waitForLists(screen);
    choose(screen->orgPhoneDropdown(), QStringLiteral("Sales"));
    choose(screen->clientTypeDropdown(), QStringLiteral("Customers"));
    choose(screen->clientDropdown(), QStringLiteral("Grace Liu"));
    typeMessage(screen, QStringLiteral("Hello"));
    // The screen keeps the phone of the entry, not its name.
    QCOMPARE(screen->clientPhone(), std::optional<QString>(QStringLiteral("+1 416 555 0142")));
    QVERIFY(screen->sendButton()->isEnabled());
    choose(screen->clientTypeDropdown(), QStringLiteral("Leads"));
    // The label is "Leads", but the value kept is "lead", the same word that open() takes as the
    // type.
    QCOMPARE(screen->clientType(), std::optional<QString>(QStringLiteral("lead")));
    QCOMPARE(screen->clientPhone(), std::nullopt);
    QCOMPARE(screen->clientDropdown()->objectName(), QStringLiteral("leadPhones"));
    QCOMPARE(screen->clientDropdown()->value(), std::nullopt);
    // The organisation phone and the message are still set, so the missing client phone alone
    // disables the button.
    QVERIFY(!screen->sendButton()->isEnabled());
    // Back to manual and away: the number field starts empty each time.
    choose(screen->clientTypeDropdown(), QStringLiteral("Manual"));
    QVERIFY(screen->phoneField());
    // The number field replaces the drop-down; the two are not there together.
    QVERIFY(!screen->clientDropdown());
    QTest::keyClicks(screen->phoneField()->lineEdit(), QStringLiteral("2015550123"));
    // Ten digits typed without a country code come out with +1 in front: 2015550123 becomes
    // +12015550123.
    QCOMPARE(screen->clientPhone(), std::optional<QString>(QStringLiteral("+12015550123")));
    choose(screen->clientTypeDropdown(), QStringLiteral("Customers"));
    QVERIFY(!screen->phoneField());
    choose(screen->clientTypeDropdown(), QStringLiteral("Manual"));
    // The number typed earlier must not return with the field, or the screen would show a phone it
    // no longer holds.
    QCOMPARE(screen->phoneField()->lineEdit()->text(), QString());
    QCOMPARE(screen->clientPhone(), std::nullopt);
}

void TestSmschatCreateScreen::deletingTheMessageDisables()
{
    // Phone and type are passed in, so the client part of the rule is met from the start and the
    // message decides.
    SmschatCreateScreen *screen = open(QStringLiteral("+1 212"), QStringLiteral("customer"));
    waitForLists(screen);
    choose(screen->orgPhoneDropdown(), QStringLiteral("Main"));
    QVERIFY(!screen->sendButton()->isEnabled());
    typeMessage(screen, QStringLiteral("Hi"));
    QVERIFY(screen->sendButton()->isEnabled());
    // The first Backspace leaves "H", which is still a message; the second empties the field and
    // disables the button.
    QTest::keyClick(screen->messageField(), Qt::Key_Backspace);
    QVERIFY(screen->sendButton()->isEnabled());
    QTest::keyClick(screen->messageField(), Qt::Key_Backspace);
    QVERIFY(!screen->sendButton()->isEnabled());
}

void TestSmschatCreateScreen::leadOpenedWithType10SendsItsPhone()
{
    // The type "10" matches no entry of the type drop-down. It shows no selection, and neither a
    // phone list nor a number field appears, yet the phone passed in is kept.
    SmschatCreateScreen *screen = open(QStringLiteral("+1444"), QStringLiteral("10"));
    waitForLists(screen);
    QCOMPARE(screen->clientTypeDropdown()->value(), std::nullopt);
    QVERIFY(!screen->clientDropdown());
    QVERIFY(!screen->phoneField());
    QVERIFY(!screen->sendButton()->isEnabled());
    choose(screen->orgPhoneDropdown(), QStringLiteral("Sales"));
    typeMessage(screen, QStringLiteral("Your order is ready"));
    // The phone passed in meets the client part of the rule, although no type is shown as
    // selected.
    QVERIFY(screen->sendButton()->isEnabled());
    screen->sendButton()->click();
    QTRY_COMPARE(requestsTo(sendRoute), 1);
    const RecordedRequest sent = _api.server->requestsTo(sendRoute).first();
    // "from" carries the client's phone and "to" the organisation's: +1444 was passed to open(),
    // and +1800 is the phone of "Sales". The whole text is compared, so the order of the members
    // counts.
    QCOMPARE(written(*sent.json()), QStringLiteral(R"({"from":"+1444","to":"+1800","msg":"Your order is ready"})"));
    QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok-1"));
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    // A successful send closes the screen and shows no message bar.
    QTRY_COMPARE(_api.navigator->top(), _api.first);
    QVERIFY(_api.messenger->bars.isEmpty());
}

void TestSmschatCreateScreen::leadOpenedWithItsTypeSelectsItsPhone()
{
    SmschatCreateScreen *screen = open(QStringLiteral("+1444"), QStringLiteral("lead"));
    // The type is known at once, without any fetch, which is why it is checked without waiting.
    QCOMPARE(screen->clientType(), std::optional<QString>(QStringLiteral("lead")));
    QCOMPARE(screen->clientTypeDropdown()->value(), std::optional<QString>(QStringLiteral("lead")));
    QVERIFY(screen->clientDropdown());
    // The phone can be selected only after the leads have arrived, so this check has to wait.
    QTRY_COMPARE(screen->clientDropdown()->value(), std::optional<QString>(QStringLiteral("+1444")));
    QCOMPARE(screen->clientDropdown()->combo()->currentText(), QStringLiteral("Lakeside"));
}

void TestSmschatCreateScreen::manualNumberIsSentValidOrNot()
{
    SmschatCreateScreen *screen = open();
    waitForLists(screen);
    choose(screen->orgPhoneDropdown(), QStringLiteral("Main"));
    choose(screen->clientTypeDropdown(), QStringLiteral("Manual"));
    QTest::keyClicks(screen->phoneField()->lineEdit(), QStringLiteral("123"));
    // The field marks the number as invalid, but that does not stop the send: 123 still gives the
    // phone +1123, and the button works.
    QCOMPARE(screen->phoneField()->errorText(), PhoneNumberField::invalidText);
    typeMessage(screen, QStringLiteral("Hi"));
    screen->sendButton()->click();
    QTRY_COMPARE(requestsTo(sendRoute), 1);
    QCOMPARE(written(*_api.server->requestsTo(sendRoute).first().json()),
             QStringLiteral(R"({"from":"+1123","to":"+1900","msg":"Hi"})"));
}

void TestSmschatCreateScreen::dataUpdatesRefetchTheirList_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("refetched"); // empty: none
    // An event refetches the list of the model it names. The further "page" member in this one
    // makes no difference.
    QTest::newRow("Customer") << R"({"type":"model_update","model":"Customer","page":1})" << customersRoute;
    QTest::newRow("Lead") << R"({"type":"model_update","model":"Lead"})" << leadsRoute;
    QTest::newRow("Vendor") << R"({"type":"model_update","model":"Vendor"})" << vendorsRoute;
    QTest::newRow("Contact") << R"({"type":"model_update","model":"Contact"})" << contactsRoute;
    QTest::newRow("Ticket") << R"({"type":"model_update","model":"Ticket"})" << QString();
    // The model name has to match exactly; "Leads" is not taken for "Lead".
    QTest::newRow("Leads is another model") << R"({"type":"model_update","model":"Leads"})" << QString();
    // A full sync refetches none of the lists, even though it names Customer among its models.
    QTest::newRow("full sync") << R"({"type":"full_sync","timestamp":1,"models":["Customer"]})" << QString();
}

void TestSmschatCreateScreen::dataUpdatesRefetchTheirList()
{
    QFETCH(QString, event);
    QFETCH(QString, refetched);
    SmschatCreateScreen *screen = open();
    waitForLists(screen);
    // One request per list from the opening is the base that the later counts are compared with.
    for (const QString &route : listRoutes)
        QCOMPARE(requestsTo(route), 1);
    // Scripted after the opening, so "Newcomer" can come only from the second fetch.
    _api.server->script("GET", customersRoute, ScriptedAnswer::jsonText(200, R"({"+1666":"Newcomer"})"));
    // Emitted directly on the manager, so the test needs no event stream from the server.
    emit SyncStreamManager::instance().dataUpdates(parsed(event.toUtf8().constData()).get_object());
    if (!refetched.isEmpty())
        QTRY_COMPARE(requestsTo(refetched), 2);
    // Gives a wrong refetch of some other list time to show up before the counts are compared.
    QTest::qWait(100);
    // An empty expected route equals none of the five, so for those rows each list must still
    // stand at one request.
    for (const QString &route : listRoutes)
        QCOMPARE(requestsTo(route), route == refetched ? 2 : 1);
    if (refetched == customersRoute) {
        QTRY_COMPARE(namesOf(screen->phones(List::Customers)), QStringList{QStringLiteral("Newcomer")});
        QTRY_VERIFY(stored(QStringLiteral("SmsChatPhoneCustomers")).contains(QStringLiteral("Newcomer")));
    }
}

void TestSmschatCreateScreen::laterRefetchIsNotOverwrittenByAnEarlierOne()
{
    SmschatCreateScreen *screen = open();
    waitForLists(screen);
    // The first refetch is held for 400 ms, so the second one, started later, is answered before
    // it.
    _api.server->script("GET", customersRoute, ScriptedAnswer::jsonText(200, R"({"+1001":"Earlier"})").after(400ms));
    const Json::Object update = parsed(R"({"type":"model_update","model":"Customer"})").get_object();
    emit SyncStreamManager::instance().dataUpdates(update);
    // The slow request must have reached the server before the route is scripted again, or it
    // could be given the quick answer.
    QTRY_COMPARE(requestsTo(customersRoute), 2);
    _api.server->script("GET", customersRoute, ScriptedAnswer::jsonText(200, R"({"+1002":"Later"})"));
    emit SyncStreamManager::instance().dataUpdates(update);
    QTRY_COMPARE(namesOf(screen->phones(List::Customers)), QStringList{QStringLiteral("Later")});
    QTRY_VERIFY(stored(QStringLiteral("SmsChatPhoneCustomers")).contains(QStringLiteral("Later")));
    QTest::qWait(600); // the earlier answer has arrived by now
    QCOMPARE(namesOf(screen->phones(List::Customers)), QStringList{QStringLiteral("Later")});
    // The box is checked as well as the screen, since the late answer could be dropped from view
    // and still be saved.
    QVERIFY(stored(QStringLiteral("SmsChatPhoneCustomers")).contains(QStringLiteral("Later")));
}

void TestSmschatCreateScreen::cachedReadEndingAfterTheFetchIsDropped()
{
    // The old list is written before the box is closed, so it is there to be read once the box
    // opens again.
    QCoro::waitFor(HiveService::writeData(QStringLiteral("SmsChatPhoneCustomers"),
                                          parsed(R"({"data":{"data":[{"id":"+1999","name":"Stored"}]}})")));
    // The box closed, and its opening held up behind a job on the box thread:
    // the stored lists are read only once the fetches have answered.
    QCoro::waitFor(HiveService::resetForTesting(_api.boxFolder()));
    // Starts at zero, so the job's acquire() blocks the box thread until the test releases it.
    QSemaphore held;
    BoxAwait::ioThread().start([&held] { held.acquire(); });
    // Let go on every way out of the test, a failed check too.
    struct Hold {
        QSemaphore &held;
        // Makes the release happen once: exchange() returns the old value and sets false, so the
        // destructor does nothing after an explicit release().
        bool on = true;
        void release()
        {
            if (std::exchange(on, false))
                held.release();
        }
        ~Hold() { release(); }
    } hold{held};
    _api.server->script("GET", customersRoute, ScriptedAnswer::jsonText(200, R"({"+1555":"Ann"})"));
    SmschatCreateScreen *screen = open();
    // The fetched list appears while the box thread is still blocked, so showing it does not wait
    // for the box.
    QTRY_COMPARE(namesOf(screen->phones(List::Customers)), QStringList{QStringLiteral("Ann")});
    hold.release();
    // The new list in the box shows that the thread is running again and that the write has been
    // made.
    QTRY_COMPARE(stored(QStringLiteral("SmsChatPhoneCustomers")), QString::fromLatin1(storedAnn));
    settleEventLoop();
    // The old record "Stored", read after the fetch, must not have replaced the newer list.
    QCOMPARE(namesOf(screen->phones(List::Customers)), QStringList{QStringLiteral("Ann")});
}

void TestSmschatCreateScreen::refusedOrFailedSendKeepsTheScreen_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::newRow("server error") << ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})");
    QTest::newRow("refused") << ScriptedAnswer::jsonText(422, R"({"message":"The to field is invalid."})");
    QTest::newRow("connection reset") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset);
}

void TestSmschatCreateScreen::refusedOrFailedSendKeepsTheScreen()
{
    QFETCH(ScriptedAnswer, answer);
    // The delay keeps the request open long enough to look at the screen while it is sending.
    _api.server->script("POST", sendRoute, std::move(answer).after(100ms));
    SmschatCreateScreen *screen = open(QStringLiteral("+1 212"), QStringLiteral("customer"));
    waitForLists(screen);
    choose(screen->orgPhoneDropdown(), QStringLiteral("Main"));
    typeMessage(screen, QStringLiteral("Second try"));
    screen->sendButton()->click();
    // Checked straight after the click, without waiting: the sending state has to be set before
    // the answer comes, which also takes the button away from a second press.
    QVERIFY(screen->sending());
    // isHidden() reports whether the widget itself was hidden, whatever the state of its parents,
    // so the check does not depend on the window being shown.
    QVERIFY(screen->sendButton()->isHidden());
    QVERIFY(!screen->findChild<ProgressCircle *>(QStringLiteral("sending"))->isHidden());
    QTRY_VERIFY(!screen->sending());
    QCOMPARE(_api.navigator->top(), screen);
    QVERIFY(!screen->sendButton()->isHidden());
    // The message and both phones are kept, so the rule still holds and the user can press again
    // without entering anything.
    QVERIFY(screen->sendButton()->isEnabled());
    QCOMPARE(screen->messageField()->toPlainText(), QStringLiteral("Second try"));
    QCOMPARE(screen->orgPhone(), std::optional<QString>(QStringLiteral("+1900")));
    QCOMPARE(screen->clientPhone(), std::optional<QString>(QStringLiteral("+1 212")));
    // Exactly one bar per failed attempt, with the same text in all three cases; the server's own
    // message is not shown.
    QCOMPARE(_api.messenger->bars.size(), 1);
    QCOMPARE(_api.messenger->bars.first().text, QStringLiteral("Failed to send the SMS. Please try again."));
    QCOMPARE(_api.messenger->bars.first().background, QColor::fromRgba(0xFFDC2626));
}

QTEST_MAIN(TestSmschatCreateScreen)
#include "test_smschat_create_screen.moc"
