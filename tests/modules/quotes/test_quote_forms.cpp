// The quote create and edit forms against the stand-in backend: the look-ups
// and their headers, the choice of whom a quote is for, the lines, the date
// pickers, and exactly what the outbox stores for a create and an edit.
#include "demo_backend.h"
#include "modules/quotes/quote_form.h"
#include "modules/quotes/services_widget.h"
#include "platform/date_dialogs.h"
#include "platform/progress_circle.h"
#include "platform/text_editing_controller.h"
#include "shared/components/default_button.h"
#include "shared/components/three_dot_wave.h"
#include "support/form_helpers.h"
#include "support/outbox_fixture.h"
#include "widgets/formFields/outlined_text_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// The record most edit tests start from. Its lead id is the number 7 and its department sits under
// leads_department; both matter in untouchedEditSendsOnlyWhatDiffers, where the form's own key and
// type differ from these.
const char *lakesideQuote = R"({"id":"q1","quote_number":1234,"leads_id":7,"name":"Lakeside Clinic","email":"a@b",)"
                            R"("phone":"555","unit":"","branch":"","city":"","postal":"","prov":"","country":"Canada",)"
                            R"("leads_department":"Ops","select_leads_or_add":"Leads","state":"new",)"
                            R"("date":"2025-03-05","list_services":[]})";

// One amount is a number and the other a text, so both forms pass through the service options and
// the lines.
const char *twoServices = R"([{"id":3,"name":"Web","amount":99.5,"category":"IT","description":"<p>Fast</p>"},
                              {"id":4,"name":"Backup","amount":"40","category":"Storage","description":"<p>Nightly</p>"}])";

// The record with its members replaced or added.
Json::Object quoteWith(const char *changes)
{
    // Replacement works on whole top-level members: a given list_services takes the place of the
    // old list and is not merged with it. "{}" leaves the record as it is.
    Json::Object quote = parsed(lakesideQuote).as_object();
    const Json::Value replaced = parsed(changes);
    for (const auto &entry : replaced.as_object())
        quote[entry.key()] = entry.value();
    return quote;
}

} // namespace

// The tests of both quote forms, up to the item the outbox stores. The look-up answers have to be
// in place before a form opens, since opening it sends the requests. From there a test fills
// fields through the form's own widgets, calls submit, and reads the single queued item with
// storedBody. The comparisons are often on written JSON, so they fix the value's type as well: 7
// and "7" are different results.
class TestQuoteForms : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void failedLookupsStillQueueACustomQuote();
    void lookupsFillTheForm();
    void lookupHeaders_data();
    void lookupHeaders();
    void newLeadsSendsTheNextLeadId();
    void customerUntouchedSendsTheFirstCustomer();
    void changingTheChoiceEmptiesTheRecipient();
    void linesGoInScreenOrder();
    void deletingTheOnlyLineSendsNone();
    void createPickerRange();

    void editLoadsUntilTheServicesAnswer_data();
    void editLoadsUntilTheServicesAnswer();
    void untouchedEditSendsOnlyWhatDiffers();
    void editLineDescriptions_data();
    void editLineDescriptions();
    void typedNameSendsTheRecordsLeadId();
    void customerChoiceBecomesTheName();
    void unknownChoiceShowsNoFields();
    void editPickerOpensOnTheQuoteDateAndOffersToday();
    void lineWithoutAmountBlocksTheSave();
    void demoStoresWhatTheOutboxReplays();

private:
    void scriptLookups(const char *leads, const char *customers, const char *services, const char *number = nullptr,
                       const char *leadId = nullptr);
    QuoteCreateScreen *openCreate();
    QuoteEditScreen *openEdit(const Json::Object &quote);
    // Presses the form's button; true when the form closed.
    bool submit(QuoteForm *form);
    void pickDate(QuoteForm *form, QDate day);
    ServicesWidget *addLine(QuoteForm *form, const QString &service, const QString &quantity);
    Json::Object storedBody();

    // Holds the server, the navigator and the outbox for the running test. It is set up and torn
    // down round each test and data row, which lets storedBody count from an empty queue.
    OutboxFixture _fx;
};

void TestQuoteForms::init()
{
    QVERIFY(_fx.setUp());
}

void TestQuoteForms::cleanup()
{
    _fx.tearDown();
}

void TestQuoteForms::scriptLookups(const char *leads, const char *customers, const char *services, const char *number,
                                   const char *leadId)
{
    // A null body stands for a failed look-up, answered with status 500. The quote number and next
    // lead id default to null, so tests that leave them out run on the form's fallback values.
    const auto answer = [](const char *body) {
        return body ? ScriptedAnswer::jsonText(200, body) : ScriptedAnswer::jsonText(500, R"({"message":"down"})");
    };
    _fx.server->script("GET", QStringLiteral("/api/getLeads"), answer(leads));
    _fx.server->script("GET", QStringLiteral("/api/getCustomer"), answer(customers));
    _fx.server->script("GET", QStringLiteral("/api/getService"), answer(services));
    _fx.server->script("GET", QStringLiteral("/api/getFinalQuoteNumber"), answer(number));
    _fx.server->script("GET", QStringLiteral("/api/getFinalLeadsId"), answer(leadId));
}

QuoteCreateScreen *TestQuoteForms::openCreate()
{
    // The wait below counts all requests on the server, so this has to be the first thing in a
    // test that sends any.
    auto *form = new QuoteCreateScreen;
    _fx.navigator->open(form);
    // The five look-ups asked and their answers taken.
    if (!QTest::qWaitFor([this] { return _fx.server->requests().size() == 5; }, 5000))
        qWarning("the look-ups were not asked");
    // A recorded request shows only that the question arrived. This pause gives the form time to
    // take the answers.
    QTest::qWait(300);
    settleEventLoop();
    return form;
}

QuoteEditScreen *TestQuoteForms::openEdit(const Json::Object &quote)
{
    auto *form = new QuoteEditScreen(quote, [] {});
    _fx.navigator->open(form);
    // A time-out only warns and the form is returned all the same, so the failure shows up in the
    // test's own checks.
    if (!QTest::qWaitFor([form] { return !form->isLoading; }, 5000))
        qWarning("the edit form did not load");
    QTest::qWait(200);
    settleEventLoop();
    return form;
}

bool TestQuoteForms::submit(QuoteForm *form)
{
    // The form may be deleted once it closes. The pointer then turns null, and each condition
    // tests it before following it.
    const QPointer<QuoteForm> alive(form);
    form->submitButton()->click();
    // Two waits with different limits. The first, up to 5 s, lasts while the outbox is storing; a
    // form that refused the input is not submitting and passes it at once. The second gives a
    // finished form 300 ms to leave the routes, so a refused save costs about 300 ms before it
    // returns false.
    return QTest::qWaitFor([&] { return !alive || !alive->isSubmitting; }, 5000) &&
           QTest::qWaitFor([&] { return !alive || !_fx.navigator->routes().contains(alive.data()); }, 300);
}

void TestQuoteForms::pickDate(QuoteForm *form, QDate day)
{
    QTest::mouseClick(form->dateField(), Qt::LeftButton);
    QWidget *dialog = _fx.navigator->top();
    // A failed QCOMPARE returns from this helper only; the calling test carries on after it.
    QCOMPARE(dialog->objectName(), QStringLiteral("dateDialog"));
    dialog->findChild<CalendarView *>(QStringLiteral("calendar"))->setCurrent(day);
    dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
    // The dialog must be gone before the caller goes on, because later clicks are meant for the
    // form beneath it.
    QTRY_COMPARE(_fx.navigator->top(), form);
    settleEventLoop();
}

ServicesWidget *TestQuoteForms::addLine(QuoteForm *form, const QString &service, const QString &quantity)
{
    form->addServiceButton()->click();
    // A new line is appended, so the last row is the one the click just made.
    ServicesWidget *line = form->lineRows.constLast();
    // An empty service leaves the service list untouched, which gives a free line whose amount and
    // description the test types itself.
    if (!service.isEmpty())
        chooseItem(line->serviceField(), service);
    pasteInto(line->quantityField(), quantity);
    return line;
}

Json::Object TestQuoteForms::storedBody()
{
    const QList<QueueItem> items = _fx.items();
    // With no item, or with more than one, the result is an object that holds just the count, such
    // as {"stored items":0}, so the checks for real keys fail on it.
    return items.size() == 1 ? items.front().requestBody : Json::Object{{"stored items", items.size()}};
}

void TestQuoteForms::failedLookupsStillQueueACustomQuote()
{
    scriptLookups(nullptr, nullptr, nullptr);
    QuoteCreateScreen *form = openCreate();
    // With all five look-ups failed, the form falls back to quote number 4000 and next lead id 1,
    // and it can still be used.
    QCOMPARE(form->newQuoteNumber, 4000);
    QCOMPARE(form->nextLeadId, 1);
    QVERIFY(form->leadOptions.empty());
    chooseItem(form->choiceField(), QStringLiteral("Custom"));
    pasteInto(form->recipientField(QStringLiteral("name")), QStringLiteral("Lakeside Clinic"));
    pasteInto(form->recipientField(QStringLiteral("email")), QStringLiteral("a@b"));
    pasteInto(form->recipientField(QStringLiteral("phone")), QStringLiteral("1"));
    pickDate(form, QDate(2025, 3, 5));
    // Shown as day/month/year without leading zeros, while the stored body below has the same day
    // as 2025-03-05.
    QCOMPARE(form->dateText()->text(), QStringLiteral("5/3/2025"));
    // While the outbox stores it, the loading signs stand in the buttons' places.
    const QPointer<QuoteForm> alive(form);
    form->submitButton()->click();
    // These checks follow the click directly, before the event loop runs again, so they see the
    // form in the middle of storing.
    QVERIFY(form->isSubmitting);
    QVERIFY(form->addServiceWave()->isVisible());
    QVERIFY(!form->addServiceButton()->isVisible());
    QVERIFY(form->submitProgress()->isVisible());
    QVERIFY(!form->submitButton()->isVisible());
    QTRY_VERIFY(!alive || !_fx.navigator->routes().contains(alive.data()));
    const QList<QueueItem> items = _fx.items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.front().model, QStringLiteral("Quote"));
    QVERIFY(items.front().isCreate);
    // The whole body is compared as text, which fixes the order of the keys and the types too. A
    // custom quote has lead id 0, and the number 4000 is the fallback from above.
    QCOMPARE(QString::fromStdString(Json::write(items.front().requestBody)),
             QStringLiteral(R"({"branch":"","city":"","country":"Canada","department":"","email":"a@b","leads_id":0,)"
                            R"("name":"Lakeside Clinic","phone":"1","postal":"","prov":"","quote_number":4000,)"
                            R"("select_leads_or_add":"Custom","state":"new","unit":"","list_services":[],)"
                            R"("date":"2025-03-05"})"));
}

void TestQuoteForms::lookupsFillTheForm()
{
    scriptLookups(R"({"7":"Zenith Labs","12":"Amber Foods"})", R"({"9":"Harbor","3":"Acme"})", twoServices,
                  R"({"data":1234})", R"({"data":55})");
    QuoteCreateScreen *form = openCreate();
    QCOMPARE(form->newQuoteNumber, 1234);
    QCOMPARE(form->nextLeadId, 55);
    // The first entry of each answer is chosen in advance: lead 7 and customer 9, although
    // customer 3 has the smaller id.
    QCOMPARE(form->chosenLeadId, QStringLiteral("7"));
    QCOMPARE(form->chosenCustomerId, QStringLiteral("9"));
    // In the answer's order, not the ids'.
    QCOMPARE(form->leadField()->names(), (QStringList{"Zenith Labs", "Amber Foods"}));
    QCOMPARE(form->leadField()->value(), std::optional<QString>(QStringLiteral("7")));
    QCOMPARE(form->serviceOptions.size(), std::size_t(2));
    // The numeric id 3 becomes the text "3" in the option, while the amount keeps the type it came
    // with.
    QCOMPARE(Json::write(form->serviceOptions.at(0)),
             std::string(R"({"id":"3","name":"Web","category":"IT","amount":99.5,"description":"<p>Fast</p>"})"));
    QVERIFY(submit(form));
    const Json::Object body = storedBody();
    // The choice was not touched and stands at "Leads", so the body has the chosen lead's id as a
    // number and an empty name.
    QCOMPARE(Json::write(body.at("leads_id")), std::string("7"));
    QCOMPARE(Json::write(body.at("name")), std::string(R"("")"));
    QCOMPARE(Json::write(body.at("quote_number")), std::string("1234"));
    QCOMPARE(Json::text(body, "select_leads_or_add"), QStringLiteral("Leads"));
}

void TestQuoteForms::lookupHeaders_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("accept");
    QTest::addColumn<QByteArray>("contentType");
    // The quote number look-up is the odd one out: it sends a Content-Type and no Accept, while
    // the other four do the reverse.
    QTest::newRow("quote number") << "/api/getFinalQuoteNumber" << QByteArray() << QByteArray("application/json");
    QTest::newRow("leads") << "/api/getLeads" << QByteArray("application/json") << QByteArray();
    QTest::newRow("customers") << "/api/getCustomer" << QByteArray("application/json") << QByteArray();
    QTest::newRow("services") << "/api/getService" << QByteArray("application/json") << QByteArray();
    QTest::newRow("next lead id") << "/api/getFinalLeadsId" << QByteArray("application/json") << QByteArray();
}

void TestQuoteForms::lookupHeaders()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, accept);
    QFETCH(QByteArray, contentType);
    scriptLookups("{}", "{}", "[]", R"({"data":1})", R"({"data":1})");
    openCreate();
    const QList<RecordedRequest> asked = _fx.server->requestsTo(path);
    // Exactly one request for each path; a repeated look-up fails here.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.front().method, QByteArray("GET"));
    QCOMPARE(asked.front().header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(asked.front().header("Accept"), accept);
    QCOMPARE(asked.front().header("Content-Type"), contentType);
    QVERIFY(asked.front().body.isEmpty());
}

void TestQuoteForms::newLeadsSendsTheNextLeadId()
{
    scriptLookups(R"({"7":"Zenith Labs"})", R"({"9":"Harbor"})", "[]", R"({"data":1234})", R"({"data":55})");
    QuoteCreateScreen *form = openCreate();
    // The choice passes through "Customer" and "Leads" and comes back. The expected id is 55, the
    // looked-up next one, so lead 7 from the visit to "Leads" must not stay behind.
    for (const char *choice : {"New Leads", "Customer", "Leads", "New Leads"})
        chooseItem(form->choiceField(), QLatin1String(choice));
    pasteInto(form->recipientField(QStringLiteral("name")), QStringLiteral("Nova Dental"));
    pasteInto(form->recipientField(QStringLiteral("email")), QStringLiteral("n@d"));
    pasteInto(form->recipientField(QStringLiteral("phone")), QStringLiteral("2"));
    pasteInto(form->recipientField(QStringLiteral("city")), QStringLiteral("Toronto"));
    QVERIFY(submit(form));
    const Json::Object body = storedBody();
    QCOMPARE(Json::write(body.at("leads_id")), std::string("55"));
    QCOMPARE(Json::text(body, "name"), QStringLiteral("Nova Dental"));
    QCOMPARE(Json::text(body, "city"), QStringLiteral("Toronto"));
}

void TestQuoteForms::customerUntouchedSendsTheFirstCustomer()
{
    // The next lead id look-up is left to fail, and its fallback of 1 must not get into a
    // customer's quote: the body has lead id 0.
    scriptLookups(R"({"7":"Zenith Labs"})", R"({"9":"Harbor","3":"Acme"})", "[]", R"({"data":1234})");
    QuoteCreateScreen *form = openCreate();
    chooseItem(form->choiceField(), QStringLiteral("Customer"));
    // Customer 9 is first in the answer and counts as chosen without a click.
    QCOMPARE(form->customerField()->value(), std::optional<QString>(QStringLiteral("9")));
    QVERIFY(submit(form));
    const Json::Object body = storedBody();
    // For a customer, the name member carries the customer's id as text, not the name "Harbor".
    QCOMPARE(Json::write(body.at("name")), std::string(R"("9")"));
    QCOMPARE(Json::write(body.at("leads_id")), std::string("0"));
}

void TestQuoteForms::changingTheChoiceEmptiesTheRecipient()
{
    scriptLookups(R"({"7":"Zenith Labs"})", "{}", "[]");
    QuoteCreateScreen *form = openCreate();
    chooseItem(form->choiceField(), QStringLiteral("New Leads"));
    pasteInto(form->recipientField(QStringLiteral("name")), QStringLiteral("Typed"));
    pasteInto(form->recipientField(QStringLiteral("email")), QStringLiteral("t@x"));
    // Lead 7 had been chosen in advance; moving away from "Leads" drops it.
    QCOMPARE(form->chosenLeadId, QString());
    chooseItem(form->choiceField(), QStringLiteral("Custom"));
    // All nine recipient fields must be empty after the second change, including the name and
    // e-mail typed under "New Leads".
    QCOMPARE(form->recipientFields().size(), 9);
    for (OutlinedTextField *field : form->recipientFields())
        QCOMPARE(field->text(), QString());
    // Refused because the required name is empty. Nothing reaches the outbox.
    QVERIFY(!submit(form));
    QVERIFY(form->recipientField(QStringLiteral("name"))->hasError());
    QCOMPARE(_fx.items().size(), 0);

    // Back under "Leads" no lead is chosen now: the lead list is marked and nothing is queued.
    chooseItem(form->choiceField(), QStringLiteral("Leads"));
    // Coming back does not choose the first lead again, unlike when the form first fills.
    QCOMPARE(form->leadField()->value(), std::nullopt);
    QVERIFY(!submit(form));
    // An optional that holds an empty text means marked without a message; an empty optional means
    // not marked. The difference matters when the mark is cleared below.
    QCOMPARE(form->leadField()->error(), std::optional<QString>(QString()));
    QVERIFY(!form->isSubmitting);
    QVERIFY(form->submitButton()->isVisible());
    QCOMPARE(_fx.items().size(), 0);
    // Choosing a lead clears the mark, and the quote goes.
    chooseItem(form->leadField(), QStringLiteral("7"));
    QCOMPARE(form->leadField()->error(), std::nullopt);
    QVERIFY(submit(form));
    QCOMPARE(Json::write(storedBody().at("leads_id")), std::string("7"));
}

void TestQuoteForms::linesGoInScreenOrder()
{
    scriptLookups("{}", "{}", twoServices);
    QuoteCreateScreen *form = openCreate();
    chooseItem(form->choiceField(), QStringLiteral("Custom"));
    pasteInto(form->recipientField(QStringLiteral("name")), QStringLiteral("N"));
    pasteInto(form->recipientField(QStringLiteral("email")), QStringLiteral("e"));
    pasteInto(form->recipientField(QStringLiteral("phone")), QStringLiteral("p"));
    addLine(form, QStringLiteral("4"), QStringLiteral("3"));
    ServicesWidget *middle = addLine(form, QStringLiteral("3"), QStringLiteral("2"));
    // The third line has no service. Its typed values show whether deleting the middle line
    // disturbs the ones beside it.
    ServicesWidget *last = addLine(form, QString(), QStringLiteral("5"));
    pasteInto(last->amountField(), QStringLiteral("12.5"));
    pasteInto(last->descriptionField(), QStringLiteral("Custom work"));
    QCOMPARE(form->lineKeys.size(), 3);
    middle->deleteButton()->click();
    QCOMPARE(form->lineRows.size(), 2);
    // The same widget must survive, not a rebuilt copy, so what was typed into it stays.
    QCOMPARE(form->lineRows.constLast(), last);
    QCOMPARE(last->amount(), QStringLiteral("12.5"));
    QVERIFY(submit(form));
    // The lines keep their order on the screen: service 4 with quantity 3, then the free line. The
    // service's description loses its tags, "<p>Nightly</p>" becoming "Nightly", and the free line
    // has an empty name, service id and category.
    QCOMPARE(Json::write(storedBody().at("list_services")),
             std::string(R"([{"name":"Backup","service_id":"4","category":"Storage","description":"Nightly",)"
                         R"("amount":"40","quantity":"3"},)"
                         R"({"name":"","service_id":"","category":"","description":"Custom work",)"
                         R"("amount":"12.5","quantity":"5"}])"));
}

void TestQuoteForms::deletingTheOnlyLineSendsNone()
{
    scriptLookups(R"({"7":"Zenith Labs"})", "{}", twoServices);
    QuoteCreateScreen *form = openCreate();
    ServicesWidget *line = addLine(form, QStringLiteral("3"), QStringLiteral("1"));
    // A line with a failing quantity keeps the quote back while it stands.
    pasteInto(line->quantityField(), QStringLiteral("0"));
    // A quantity of 0 is refused. Deleting the line removes its check with it, so the same form
    // then passes with an empty list.
    QVERIFY(!submit(form));
    line->deleteButton()->click();
    QVERIFY(form->lineRows.isEmpty());
    QVERIFY(submit(form));
    QCOMPARE(Json::write(storedBody().at("list_services")), std::string("[]"));
}

void TestQuoteForms::createPickerRange()
{
    scriptLookups(nullptr, nullptr, nullptr);
    QuoteCreateScreen *form = openCreate();
    // Set directly, with a time of day, so the checks after the cancel can tell an untouched value
    // from one picked again.
    form->quoteDate = QDateTime(QDate(2031, 7, 9), QTime(15, 0));
    QTest::mouseClick(form->dateField(), Qt::LeftButton);
    QWidget *dialog = _fx.navigator->top();
    QCOMPARE(dialog->objectName(), QStringLiteral("dateDialog"));
    auto *calendar = dialog->findChild<CalendarView *>(QStringLiteral("calendar"));
    QCOMPARE(calendar->current(), QDate(2031, 7, 9));
    QVERIFY(calendar->isSelectable(QDate(1900, 1, 1)));
    // Both ends of the range are included: 1 January 3000 can be chosen and the day after cannot.
    QVERIFY(calendar->isSelectable(QDate(3000, 1, 1)));
    QVERIFY(!calendar->isSelectable(QDate(3000, 1, 2)));
    // Cancelled: nothing changes.
    dialog->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
    QTRY_COMPARE(_fx.navigator->top(), form);
    settleEventLoop();
    QCOMPARE(form->quoteDate, QDateTime(QDate(2031, 7, 9), QTime(15, 0)));
    pickDate(form, QDate(2024, 2, 29));
    // A picked day replaces the time as well: 15:00 becomes midnight.
    QCOMPARE(form->quoteDate, QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
}

void TestQuoteForms::editLoadsUntilTheServicesAnswer_data()
{
    QTest::addColumn<bool>("hangs");
    QTest::newRow("delayed") << false;
    // In this row the services never answer, so loading has to end through the form's own time
    // limit, inside the 5 s allowed below.
    QTest::newRow("no answer until the time-out") << true;
}

void TestQuoteForms::editLoadsUntilTheServicesAnswer()
{
    QFETCH(bool, hangs);
    scriptLookups("{}", "{}", nullptr);
    _fx.server->script("GET", QStringLiteral("/api/getService"),
                       hangs ? ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang)
                             : ScriptedAnswer::jsonText(200, twoServices).after(800ms));
    auto *form = new QuoteEditScreen(quoteWith("{}"), [] {});
    _fx.navigator->open(form);
    // The edit form asks three look-ups where the create form asks five; it needs no new quote
    // number or lead id.
    QTRY_COMPARE(_fx.server->requests().size(), 3);
    // 300 ms is well inside the 800 ms delay, so the form must still be loading in both rows.
    QTest::qWait(300);
    QVERIFY(form->isLoading);
    QVERIFY(form->loadingSign()->isVisible());
    QVERIFY(!form->submitButton()->isVisible());
    // Nothing can be saved meanwhile.
    form->submitButton()->click();
    // click() also works on a hidden button, so hiding it would not be enough: the form itself
    // must refuse to save while it loads.
    QCOMPARE(_fx.items().size(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!form->isLoading, 5000);
    QVERIFY(!form->loadingSign()->isVisible());
    QVERIFY(form->submitButton()->isVisible());
    QCOMPARE(form->recipientField(QStringLiteral("name")), nullptr);
    // Without an answer the form still opens for editing, just with no services to choose from.
    QCOMPARE(form->serviceOptions.size(), std::size_t(hangs ? 0 : 2));
}

void TestQuoteForms::untouchedEditSendsOnlyWhatDiffers()
{
    scriptLookups(R"({"7":"Zenith Labs","12":"Amber Foods"})", R"({"9":"Harbor"})", twoServices);
    QuoteEditScreen *form = openEdit(quoteWith("{}"));
    QCOMPARE(form->chosenLeadId, QStringLiteral("7"));
    QCOMPARE(form->leadField()->value(), std::optional<QString>(QStringLiteral("7")));
    QCOMPARE(form->dateText()->text(), QStringLiteral("5/3/2025"));
    QCOMPARE(form->department->text(), QStringLiteral("Ops"));
    QVERIFY(submit(form));
    const QList<QueueItem> items = _fx.items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.front().action, QStringLiteral("edit"));
    QCOMPARE(Json::write(items.front().recordId), std::string(R"("q1")"));
    // Members equal to the record are left out. The department goes because the record has it
    // under another key, the lead id because "7" is a text and the record's 7 a number. The lines
    // are sent although both lists are empty.
    QCOMPARE(QString::fromStdString(Json::write(items.front().requestBody)),
             QStringLiteral(R"({"department":"Ops","leads_id":"7","list_services":[]})"));
}

void TestQuoteForms::editLineDescriptions_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    const QString html = QStringLiteral("<p>Fast &amp; <b>cheap</b></p>");
    // An empty typed text means the field is left alone. The original HTML must then be sent back
    // as it was, though the field shows only "Fast & cheap".
    QTest::newRow("untouched") << QString() << html;
    QTest::newRow("edited") << QStringLiteral("Fast and cheap") << QStringLiteral("Fast and cheap");
}

void TestQuoteForms::editLineDescriptions()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    scriptLookups("{}", "{}", twoServices);
    QuoteEditScreen *form =
        openEdit(quoteWith(R"({"list_services":[{"name":"Web","service_id":"3","category":"IT",)"
                           R"("description":"<p>Fast &amp; <b>cheap</b></p>","amount":"99.5","quantity":"2"}]})"));
    QCOMPARE(form->lineRows.size(), 1);
    ServicesWidget *line = form->lineRows.front();
    QCOMPARE(line->description(), QStringLiteral("Fast & cheap"));
    QCOMPARE(line->serviceField()->value(), std::optional<QString>(QStringLiteral("3")));
    if (!typed.isEmpty())
        pasteInto(line->descriptionField(), typed);
    QVERIFY(submit(form));
    const Json::Object body = storedBody();
    const Json::Array *lines = Json::array(body, "list_services");
    QVERIFY(lines && lines->size() == 1);
    QCOMPARE(Json::text(lines->at(0).as_object(), "description"), sent);
    QCOMPARE(Json::text(lines->at(0).as_object(), "quantity"), QStringLiteral("2"));
}

void TestQuoteForms::typedNameSendsTheRecordsLeadId()
{
    scriptLookups("{}", "{}", "[]");
    // The record's lead id is a text here, and the body must have it as the number 7.
    QuoteEditScreen *form = openEdit(quoteWith(R"({"select_leads_or_add":"Custom","leads_id":"7"})"));
    QCOMPARE(form->recipientField(QStringLiteral("name"))->text(), QStringLiteral("Lakeside Clinic"));
    pasteInto(form->recipientField(QStringLiteral("name")), QStringLiteral("Lakeside Health"));
    // No lead is chosen under "Custom", so the id that is sent has to come from the record.
    QCOMPARE(form->chosenLeadId, QString());
    QVERIFY(submit(form));
    const Json::Object body = storedBody();
    QCOMPARE(Json::write(body.at("leads_id")), std::string("7"));
    QCOMPARE(Json::text(body, "name"), QStringLiteral("Lakeside Health"));
}

void TestQuoteForms::customerChoiceBecomesTheName()
{
    scriptLookups("{}", R"({"3":"Acme","9":"Harbor"})", "[]");
    QuoteEditScreen *form = openEdit(quoteWith(R"({"select_leads_or_add":"Customer","customer_id":3})"));
    // The record's numeric customer_id 3 is matched to the option "3".
    QCOMPARE(form->customerField()->value(), std::optional<QString>(QStringLiteral("3")));
    chooseItem(form->customerField(), QStringLiteral("9"));
    // The recipient texts stay when the choice changes, here and back.
    chooseItem(form->choiceField(), QStringLiteral("Custom"));
    // Choosing customer 9 also wrote "9" into the name, which shows once the text fields are
    // visible. The e-mail is still the record's; the create form would have emptied both.
    QCOMPARE(form->recipientField(QStringLiteral("name"))->text(), QStringLiteral("9"));
    QCOMPARE(form->recipientField(QStringLiteral("email"))->text(), QStringLiteral("a@b"));
    chooseItem(form->choiceField(), QStringLiteral("Customer"));
    QVERIFY(submit(form));
    const Json::Object body = storedBody();
    QCOMPARE(Json::text(body, "name"), QStringLiteral("9"));
    // The choice ended where the record has it, so the detour through "Custom" leaves no trace in
    // the body.
    QVERIFY(!body.contains("select_leads_or_add"));
}

void TestQuoteForms::unknownChoiceShowsNoFields()
{
    scriptLookups("{}", "{}", "[]");
    QuoteEditScreen *form = openEdit(quoteWith(R"({"select_leads_or_add":"Partner"})"));
    // A choice the list does not offer shows as none chosen, with no recipient, lead or customer
    // field.
    QCOMPARE(form->choiceField()->value(), std::nullopt);
    QVERIFY(form->recipientFields().isEmpty());
    QCOMPARE(form->leadField(), nullptr);
    QCOMPARE(form->customerField(), nullptr);
    QVERIFY(submit(form));
    // The form can still be saved, and the record's unknown choice is not overwritten.
    QVERIFY(!storedBody().contains("select_leads_or_add"));
}

void TestQuoteForms::editPickerOpensOnTheQuoteDateAndOffersToday()
{
    scriptLookups("{}", "{}", "[]");
    QuoteEditScreen *form = openEdit(quoteWith(R"({"date":"2026-06-01"})"));
    QCOMPARE(form->dateText()->text(), QStringLiteral("1/6/2026"));
    QTest::mouseClick(form->dateField(), Qt::LeftButton);
    QWidget *dialog = _fx.navigator->top();
    QCOMPARE(dialog->objectName(), QStringLiteral("dateDialog"));
    auto *calendar = dialog->findChild<CalendarView *>(QStringLiteral("calendar"));
    // The calendar opens on the quote's own day, not on today, yet today must be open to choice as
    // well.
    QCOMPARE(calendar->current(), QDate(2026, 6, 1));
    QVERIFY(calendar->isSelectable(QDate::currentDate()));
    QVERIFY(calendar->isSelectable(QDate(1900, 1, 1)));
    QVERIFY(calendar->isSelectable(QDate(3000, 1, 1)));
    QVERIFY(!calendar->isSelectable(QDate(1899, 12, 31)));
    QVERIFY(!calendar->isSelectable(QDate(3000, 1, 2)));
    dialog->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
    QTRY_COMPARE(_fx.navigator->top(), form);
    settleEventLoop();
    QVERIFY(submit(form));
    // Its own day, equal to the record's, so the outbox leaves it out.
    QVERIFY(!storedBody().contains("date"));
    // Shows that an item really was stored: the count object storedBody gives otherwise would have
    // no date either.
    QVERIFY(storedBody().contains("list_services"));
}

void TestQuoteForms::lineWithoutAmountBlocksTheSave()
{
    scriptLookups("{}", "{}", "[]");
    QuoteEditScreen *form =
        openEdit(quoteWith(R"({"list_services":[{"name":"Web","service_id":"3","quantity":"1"}]})"));
    ServicesWidget *line = form->lineRows.front();
    // A line whose record has no amount opens with the field empty, and that alone keeps the quote
    // back until 10 is typed.
    QCOMPARE(line->amount(), QString());
    QVERIFY(!submit(form));
    QVERIFY(line->amountField()->hasError());
    QCOMPARE(_fx.items().size(), 0);
    pasteInto(line->amountField(), QStringLiteral("10"));
    QVERIFY(submit(form));
    const Json::Object body = storedBody();
    const Json::Array *lines = Json::array(body, "list_services");
    QVERIFY(lines && lines->size() == 1);
    QCOMPARE(Json::text(lines->at(0).as_object(), "amount"), QStringLiteral("10"));
}

// Against the demo: the look-ups answer from its records, and the create and
// the edit the outbox replays come back as the quote list shows them.
void TestQuoteForms::demoStoresWhatTheOutboxReplays()
{
    // The demo answers on the fixture's own server, so no look-ups are scripted here.
    DemoBackend demo(*_fx.server);
    QuoteCreateScreen *form = openCreate();
    // The next number comes from the demo's records, and the created quote must carry the same
    // 1054.
    QCOMPARE(form->newQuoteNumber, 1054);
    QVERIFY(!form->leadOptions.empty());
    QCOMPARE(form->serviceOptions.size(), demo.rows(QStringLiteral("Service")).size());
    chooseItem(form->choiceField(), QStringLiteral("Customer"));
    chooseItem(form->customerField(), QStringLiteral("58"));
    ServicesWidget *line = addLine(form, QStringLiteral("33"), QStringLiteral("4"));
    QCOMPARE(line->description(), QStringLiteral("Rugged scanners with charging cradles."));
    QVERIFY(submit(form));
    // Replaying sends the stored item to the demo, so it has to come before the demo's rows are
    // read.
    QCOMPARE(_fx.replayed(QStringLiteral("/api/create")).size(), 1);
    const Json::Object created = demo.rows(QStringLiteral("Quote")).back().as_object();
    QCOMPARE(Json::text(created, "id"), QStringLiteral("113"));
    QCOMPARE(Json::integer(created, "quote_number"), 1054);
    // The form sends the customer's id as the name; the stored record has the real name, with 58
    // under customer_id.
    QCOMPARE(Json::text(created, "name"), QStringLiteral("Maple Leaf Logistics"));
    QCOMPARE(Json::integer(created, "customer_id"), 58);
    // Four at 350 make 1400. After the edit to five, the same amount makes 1750.
    QCOMPARE(Json::real(created, "total_cost"), 1400.0);

    // Opened on the record the demo stored, so this also checks that a created quote can be read
    // back by the edit form.
    QuoteEditScreen *edit = openEdit(created);
    QCOMPARE(edit->customerField()->value(), std::optional<QString>(QStringLiteral("58")));
    chooseItem(edit->statusField(), QStringLiteral("accepted"));
    pasteInto(edit->lineRows.front()->quantityField(), QStringLiteral("5"));
    QVERIFY(submit(edit));
    QCOMPARE(_fx.replayed(QStringLiteral("/api/edit")).size(), 1);
    // Read again after the replay, because the earlier copy does not follow the demo's changes.
    const Json::Object edited = demo.rows(QStringLiteral("Quote")).back().as_object();
    QCOMPARE(Json::text(edited, "state"), QStringLiteral("accepted"));
    QCOMPARE(Json::real(edited, "total_cost"), 1750.0);
    const Json::Array *lines = Json::array(edited, "list_services");
    QVERIFY(lines && lines->size() == 1);
    QCOMPARE(Json::text(lines->at(0).as_object(), "quantity"), QStringLiteral("5"));
}

QTEST_MAIN(TestQuoteForms)
#include "test_quote_forms.moc"
