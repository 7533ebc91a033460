// The delivery control form against the stand-in backend: the bodies the
// outbox stores for new and edited deliveries, the look-ups and their
// fallback, receivers, contact checks, the recurrence plan, the pickers and
// the widgets the form is built of.
#include "demo_backend.h"
#include "modules/deliveries/delivery_control_form_screen.h"
#include "modules/deliveries/delivery_form_fields.h"
#include "platform/date_dialogs.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/utilities/bidi_text.h"
#include "support/form_helpers.h"
#include "support/outbox_fixture.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;
using namespace DeliveryFields;

namespace {

// Each test names its endpoints by path, so a script set on one of them replaces the demo
// backend's answer for that path alone.
const QString lookupPath = QStringLiteral("/api/getAllListDeliveryForm");
const QString provincesPath = QStringLiteral("/api/getProvinces");
const QString model = QStringLiteral("DeliveryControl");

// A look-up answer with the customers in the given JSON form.
ScriptedAnswer lookupsWithCustomers(const char *customers)
{
    // The customers text goes into the answer unquoted, so it has to be complete JSON itself,
    // either an object such as {"0_15":"Acme"} or a list of rows. The other receiver lists are
    // empty except "others", which is given as an object and so exercises that form as well.
    return ScriptedAnswer::jsonText(200,
                                    QStringLiteral(R"({"data":{"types":{"Standard":"Standard","Express":"Express"},)"
                                                   R"("states":{"New":"New"},"customers":%1,"leads":[],"vendors":[],)"
                                                   R"("service_contacts":[],"others":{"40_1":"Front desk"}}})")
                                        .arg(QString::fromLatin1(customers))
                                        .toStdString());
}

// The recurring plan edited in these tests, as the list page holds it.
Json::Object recurringRecord()
{
    // The values come in mixed types on purpose: is_recurring is the number 1, employees are plain
    // ids and teams are objects with an id. The tests that open this record check that the form
    // brings them to one shape, for example team 3 as the text "3". Tests that need another date,
    // plan or owner list overwrite the key in their own copy.
    Json::Object record =
        parsed(R"({"id":7,"type_delivery":"Express","state_delivery":"Scheduled",)"
               R"("delivered_date":"2026-03-10T14:30:00.000","receiver_type":"0","receiver_id":"57",)"
               R"("receiver_name":"Harbor Dental Group","receiver_phone":"4165550100",)"
               R"("receiver_email":"desk@harbordental.ca","receiver_unit":"2","receiver_city":"Toronto",)"
               R"("receiver_address":"55 Bay St","receiver_postal_code":"M5J","receiver_prov":"ON",)"
               R"("receiver_country":"CA","employees":["12"],"teams":[{"id":3,"name":"Field Service"}],)"
               R"("is_recurring":1})")
            .as_object();
    // The plan as JSON text.
    record["repeat_info"] = R"({"frequency":"MONTHLY","interval":"2","by_day":"MO,FR","ends":"after","count":"5"})";
    return record;
}

} // namespace

// Qt Test runs the private slots in the order declared, with init before and cleanup after each
// one, and again for each row of a _data slot. No test sees the outbox or the forms of another.
// The tests drive real widgets, then read the stored queue item, so they cover the path from a
// click to the request body.
class TestDeliveryControlForm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void untouchedNewRecordQueuesOneCreate();
    void weeklyPlanEndingAfterEight();
    void numberFieldsFallBack_data();
    void numberFieldsFallBack();
    void endDateAndPlanText();
    void failedLookupFallsBack();
    void receiversAsListOrObject_data();
    void receiversAsListOrObject();
    void receiverIdSplit_data();
    void receiverIdSplit();
    void anotherTypeClearsTheReceiver();
    void contactChecks_data();
    void contactChecks();
    void editOfARecurringPlan();
    void zonedDateShowsLocalTime();
    void unreadableDateIsLeftOut();
    void lateProvinceAnswerIsDropped();
    void twoQuickSavesQueueOnce();
    void cancelAndBackQueueNothing();
    void dateWithoutTimeIsRefused();
    void pickersOpenOnToday();
    void presetTypeAndRequiredMarks();
    void fieldTexts();
    void multiSelectDialog();
    void unknownOwnerChipCanBeRemoved();
    void refusedOutboxKeepsTheForm();

private:
    // Opens the form and waits until it can be used. The result is null when the save button has
    // not appeared in time, so callers verify it before touching the form.
    DeliveryControlFormScreen *open(bool createMode, std::optional<QString> preset = std::nullopt,
                                    std::optional<Json::Object> record = std::nullopt);
    // The pointer is compared and not dereferenced here, so the question may still be asked after
    // the form has left the navigator.
    bool isOpen(QWidget *form) const { return _fx.navigator->routes().contains(form); }
    // Gives the body when the outbox holds exactly one item, for this model and the given action.
    // Otherwise it gives an empty object, so a wrong count or action shows up as a failed
    // comparison in the caller.
    Json::Object onlyBody(const QString &action);
    static void type(DeliveryControlFormScreen *form, const char *name, const QString &text);
    static void typeNumber(RecurrenceNumberField *field, const QString &text);
    // Accepts the date dialog on the day, after checking where it opened.
    void answerDateDialog(QDate opensOn, QDate pick);

    // The demo backend is built on the fixture's server, so the fixture has to be set up first.
    // Being declared later, the backend is also destroyed before the fixture.
    OutboxFixture _fx;
    std::unique_ptr<DemoBackend> _demo;
};

void TestDeliveryControlForm::init()
{
    // A failed check returns from init at once, so the backend is not built on a server that did
    // not start, and Qt Test then skips the test body.
    QVERIFY(_fx.setUp());
    _demo = std::make_unique<DemoBackend>(*_fx.server);
}

void TestDeliveryControlForm::cleanup()
{
    _fx.tearDown();
    _demo.reset();
}

DeliveryControlFormScreen *TestDeliveryControlForm::open(bool createMode, std::optional<QString> preset,
                                                         std::optional<Json::Object> record)
{
    // The form is handed to the navigator as a raw pointer and is not deleted here.
    auto *form = new DeliveryControlFormScreen(createMode, std::move(preset), std::move(record));
    _fx.navigator->open(form);
    // The wait runs the event loop, which lets the look-ups be answered, and ends when the save
    // button exists. It allows ten seconds, longer than the five that the QTRY macros use by
    // default.
    if (!QTest::qWaitFor([form] { return form->saveButton() != nullptr; }, 10000))
        return nullptr;
    return form;
}

Json::Object TestDeliveryControlForm::onlyBody(const QString &action)
{
    // The count is checked before front(), which must not be called on an empty list.
    const QList<QueueItem> items = _fx.items();
    if (items.size() != 1 || items.front().model != model || items.front().action != action)
        return {};
    return items.front().requestBody;
}

void TestDeliveryControlForm::type(DeliveryControlFormScreen *form, const char *name, const QString &text)
{
    pasteInto(form->textField(QString::fromLatin1(name))->field(), text);
}

void TestDeliveryControlForm::typeNumber(RecurrenceNumberField *field, const QString &text)
{
    // Selecting everything first makes the insert replace the old text, and an empty text then
    // clears the field. Unlike setText, insert counts as an edit, so the field reacts as it does
    // to typing.
    field->edit()->selectAll();
    field->edit()->insert(text);
}

// A failed check in here returns from this helper and not from the test that called it, so the
// test runs on and may report further failures.
void TestDeliveryControlForm::answerDateDialog(QDate opensOn, QDate pick)
{
    QTRY_COMPARE(_fx.navigator->top()->objectName(), QStringLiteral("dateDialog"));
    QWidget *dialog = _fx.navigator->top();
    auto *calendar = dialog->findChild<CalendarView *>(QStringLiteral("calendar"));
    QCOMPARE(calendar->current(), opensOn);
    // An invalid date stands for dismissing the dialog: it is closed without a choice, and the
    // caller then checks that nothing changed.
    if (!pick.isValid()) {
        _fx.navigator->close(dialog);
        return;
    }
    calendar->setCurrent(pick);
    dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
}

// A new record saved without any input is accepted. It carries the current moment as its date,
// empty owner lists and the default plan, while fields such as type and status are left out of the
// body.
void TestDeliveryControlForm::untouchedNewRecordQueuesOneCreate()
{
    DeliveryControlFormScreen *form = open(true);
    QVERIFY(form);
    // The lower bound is taken just before the click, with a millisecond of slack, because the
    // body holds the time to the millisecond.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    form->saveButton()->click();
    QTRY_VERIFY(!isOpen(form));
    QVERIFY(_fx.messenger->bars.isEmpty());

    Json::Object body = onlyBody(QStringLiteral("create"));
    const QString sent = Json::text(body, "delivered_date");
    // The pattern ends right after the three millisecond digits, so a "Z" or an offset would fail.
    // The date is sent as plain local time.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"))
                 .match(sent)
                 .hasMatch(),
             qPrintable(sent));
    // Text without an offset is parsed as local time, which makes it comparable with the two
    // readings of the local clock.
    const QDateTime at = QDateTime::fromString(sent, Qt::ISODateWithMs);
    QVERIFY(at >= before && at <= QDateTime::currentDateTime());
    // The whole body is compared as text, so an extra key or a different key order fails too. Even
    // with recurrence off, the plan is sent with its defaults: weekly, every 1, Monday to Friday,
    // never ending, count 10.
    QCOMPARE(written(body), QStringLiteral(R"({"delivered_date":"%1","employees":[],"teams":[],"is_recurring":false,)"
                                           R"("repeat_info":{"is_recurring":false,"frequency":"WEEKLY","interval":1,)"
                                           R"("by_day":"MO,TU,WE,TH,FR","ends":"never","until":null,"count":10}})")
                                .arg(sent));
}

// Follows a weekly plan through the panel: which parts show for which choice, that hidden values
// survive, and what is finally queued.
void TestDeliveryControlForm::weeklyPlanEndingAfterEight()
{
    DeliveryControlFormScreen *form = open(true);
    QVERIFY(form);
    // isVisibleTo asks whether the panel would show if the form did, so the answer does not depend
    // on the window itself being on screen.
    QVERIFY(!form->recurrencePanel()->isVisibleTo(form));
    form->recurringSwitch()->click();
    RecurrencePanel *panel = form->recurrencePanel();
    QVERIFY(panel->isVisibleTo(form));
    QVERIFY(panel->days()->isVisibleTo(form));
    QVERIFY(!panel->occurrences()->isVisibleTo(form) && !panel->endDate()->isVisibleTo(form));
    // Monday to Friday are ticked by default, so one click on each of them unticks it and leaves
    // no days at all.
    for (const char *code : {"MO", "TU", "WE", "TH", "FR"})
        panel->dayChip(QString::fromLatin1(code))->click();
    QVERIFY(form->recurrence().weekdays.isEmpty());
    // Thursday is clicked before Monday to show that days keep the order of the clicks: the body
    // below has "TH,MO", not the order of the week.
    panel->dayChip(QStringLiteral("TH"))->click();
    panel->dayChip(QStringLiteral("MO"))->click();
    // The number of occurrences appears once the plan ends "after", and starts from the default of
    // 10.
    chooseItem(panel->endKind(), QStringLiteral("after"));
    QVERIFY(panel->occurrences()->isVisibleTo(form));
    QCOMPARE(panel->occurrences()->edit()->text(), QStringLiteral("10"));
    typeNumber(panel->occurrences(), QStringLiteral("8"));
    // Another frequency hides the days and keeps them.
    chooseItem(panel->frequency(), QStringLiteral("DAILY"));
    QVERIFY(!panel->days()->isVisibleTo(form));
    chooseItem(panel->frequency(), QStringLiteral("WEEKLY"));
    QVERIFY(panel->dayChip(QStringLiteral("TH"))->isChecked());

    form->saveButton()->click();
    QTRY_VERIFY(!isOpen(form));
    const Json::Object body = onlyBody(QStringLiteral("create"));
    QCOMPARE(written(body.at("is_recurring")), QStringLiteral("true"));
    // The eight typed occurrences and the two days are sent although the frequency was changed to
    // daily and back in between. The end date stays null because the plan ends by count.
    QCOMPARE(written(body.at("repeat_info")),
             QStringLiteral(R"({"is_recurring":true,"frequency":"WEEKLY","interval":1,"by_day":"TH,MO",)"
                            R"("ends":"after","until":null,"count":8})"));
}

// Each row gives two typed texts and the numbers the plan should hold. Text that is not a whole
// number above zero falls back to 1 for the interval and 10 for the occurrences.
void TestDeliveryControlForm::numberFieldsFallBack_data()
{
    QTest::addColumn<QString>("every");
    QTest::addColumn<QString>("occurrences");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("count");
    QTest::newRow("numbers") << "3"
                             << "12" << 3 << 12;
    QTest::newRow("empty and letters") << ""
                                       << "abc" << 1 << 10;
    QTest::newRow("zero") << "0"
                          << "0" << 1 << 10;
    QTest::newRow("negative") << "-3"
                              << "-1" << 1 << 10;
    // The text is taken as a whole or not at all: "2.5" gives 1 and not 2, and "7x" gives 10 and
    // not 7.
    QTest::newRow("decimal") << "2.5"
                             << "7x" << 1 << 10;
}

// The end kind is set to "after" first, because the occurrences field is hidden otherwise. The
// numbers are read from the plan, while the last check looks at the text left in the field.
void TestDeliveryControlForm::numberFieldsFallBack()
{
    QFETCH(QString, every);
    QFETCH(QString, occurrences);
    QFETCH(int, interval);
    QFETCH(int, count);
    DeliveryControlFormScreen *form = open(true);
    QVERIFY(form);
    form->recurringSwitch()->click();
    RecurrencePanel *panel = form->recurrencePanel();
    chooseItem(panel->endKind(), QStringLiteral("after"));
    typeNumber(panel->interval(), every);
    typeNumber(panel->occurrences(), occurrences);
    QCOMPARE(form->recurrence().interval, interval);
    QCOMPARE(form->recurrence().count, count);
    // The fields keep what was typed.
    QCOMPARE(panel->interval()->edit()->text(), every);
}

// Covers the plan in three steps: writing it, reading it back from the forms a record may hold,
// and choosing the end date through the dialog.
void TestDeliveryControlForm::endDateAndPlanText()
{
    DeliveryControlBody::Recurrence plan;
    plan.ends = QStringLiteral("on");
    plan.endDate = QDate(2025, 6, 1);
    // The argument becomes is_recurring, and the end date is written as midnight of that day. The
    // count of 10 is written even though the plan ends on a date.
    QCOMPARE(written(plan.toJson(true)),
             QStringLiteral(R"({"is_recurring":true,"frequency":"WEEKLY","interval":1,"by_day":"MO,TU,WE,TH,FR",)"
                            R"("ends":"on","until":"2025-06-01T00:00:00.000","count":10})"));

    // Read as an object or as its text; unreadable or empty plans give none.
    const Json::Value object = parsed(R"({"frequency":"DAILY","by_day":["SA","SU"],"until":"2025-06-01","count":3})");
    // Here the days are a list, whereas the record used for editing has them as "MO,FR"; both are
    // read. A missing interval gives 1, and a missing "ends" gives "never" even though an end date
    // is present.
    std::optional<DeliveryControlBody::Recurrence> read = DeliveryControlBody::Recurrence::read(&object);
    QVERIFY(read);
    QCOMPARE(read->frequency, QStringLiteral("DAILY"));
    QCOMPARE(read->weekdays, (QStringList{"SA", "SU"}));
    QCOMPARE(read->endDate, QDate(2025, 6, 1));
    QCOMPARE(read->interval, 1);
    QCOMPARE(read->count, 3);
    QCOMPARE(read->ends, QStringLiteral("never"));
    // The first two entries are JSON strings, one with unreadable content and one with an empty
    // object inside. The rest are an empty object, null and a list. None of them may produce a
    // plan, and the text is passed along so a failure names its case.
    for (const char *text : {R"("not json")", R"("{}")", "{}", "null", "[1]"}) {
        const Json::Value stored = parsed(text);
        QVERIFY2(!DeliveryControlBody::Recurrence::read(&stored), text);
    }
    // A null pointer is accepted and gives no plan, so a caller can pass on the result of a search
    // that found no key.
    QVERIFY(!DeliveryControlBody::Recurrence::read(nullptr));

    // Picked through the form: the panel's end-date box, ends "on".
    DeliveryControlFormScreen *form = open(true);
    QVERIFY(form);
    form->recurringSwitch()->click();
    chooseItem(form->recurrencePanel()->endKind(), QStringLiteral("on"));
    QVERIFY(form->recurrencePanel()->endDate()->isVisibleTo(form));
    QCOMPARE(form->recurrencePanel()->endDate()->shownText(), QStringLiteral("Select end date"));
    const QDate today = QDate::currentDate();
    // The call returns while the dialog is still open, so the next line can answer it. With no end
    // date chosen yet, the dialog opens 30 days ahead of today.
    form->_selectEndDate();
    answerDateDialog(today.addDays(30), today.addDays(40));
    QTRY_COMPARE(form->recurrence().endDate, today.addDays(40));
    QCOMPARE(form->recurrencePanel()->endDate()->shownText(), dateText(today.addDays(40)));
}

// When the look-up answers with an error, the form still opens with built-in lists for type,
// status and receiver type. The receivers stay empty, and the new delivery can be saved.
void TestDeliveryControlForm::failedLookupFallsBack()
{
    // The script has to be in place before the form is opened, since the form asks for its lists
    // while opening.
    _fx.server->script("POST", lookupPath, ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    DeliveryControlFormScreen *form = open(true);
    QVERIFY(form);
    QCOMPARE(form->dropdown(QStringLiteral("deliveryType"))->names(),
             (QStringList{"Standard", "Express", "Overnight"}));
    QCOMPARE(form->dropdown(QStringLiteral("deliveryStatus"))->names(),
             (QStringList{"New", "Scheduled", "In Transit"}));
    QCOMPARE(form->dropdown(QStringLiteral("receiverType"))->names().size(), 5);
    chooseItem(form->dropdown(QStringLiteral("receiverType")), QStringLiteral("0"));
    QVERIFY(form->receivers().empty());
    // After the failed look-up the form does not go on to ask for countries, employees or teams.
    for (const char *path : {"/api/getCountries", "/api/getEmployees", "/api/getTeamNames"})
        QVERIFY2(_fx.server->requestsTo(QString::fromLatin1(path)).isEmpty(), path);
    // The form stays usable.
    chooseItem(form->dropdown(QStringLiteral("deliveryType")), QStringLiteral("Overnight"));
    form->saveButton()->click();
    QTRY_VERIFY(!isOpen(form));
    QCOMPARE(Json::text(onlyBody(QStringLiteral("create")), "type_delivery"), QStringLiteral("Overnight"));
}

// The same customer is given once as an object of id to name and once as a list of rows; both must
// lead to the same dropdown.
void TestDeliveryControlForm::receiversAsListOrObject_data()
{
    QTest::addColumn<QString>("customers");
    QTest::newRow("object") << R"({"0_15":"Acme"})";
    QTest::newRow("list") << R"([{"id":"0_15","name":"Acme"}])";
}

void TestDeliveryControlForm::receiversAsListOrObject()
{
    QFETCH(QString, customers);
    _fx.server->script("POST", lookupPath, lookupsWithCustomers(customers.toLatin1().constData()));
    DeliveryControlFormScreen *form = open(true);
    QVERIFY(form);
    chooseItem(form->dropdown(QStringLiteral("receiverType")), QStringLiteral("0"));
    EnhancedDropdown *receiver = form->dropdown(QStringLiteral("receiver"));
    QCOMPARE(receiver->names(), QStringList{QStringLiteral("Acme")});
    // The visible text is the name, while the item's data is the full id with its type prefix,
    // which the save later splits.
    QCOMPARE(receiver->combo()->itemData(0).toString(), QStringLiteral("0_15"));
    // "others" as an object too.
    chooseItem(form->dropdown(QStringLiteral("receiverType")), QStringLiteral("40"));
    QCOMPARE(receiver->names(), QStringList{QStringLiteral("Front desk")});
}

// A receiver id such as "0_15" is sent as type "0" and id "15". An id without an underscore cannot
// be split, so both keys are left out.
void TestDeliveryControlForm::receiverIdSplit_data()
{
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QString>("receiverType"); // empty: neither key is sent
    QTest::addColumn<QString>("receiverId");
    QTest::newRow("type and id") << "0_15"
                                 << "0"
                                 << "15";
    QTest::newRow("no underscore") << "15"
                                   << ""
                                   << "";
}

void TestDeliveryControlForm::receiverIdSplit()
{
    QFETCH(QString, receiver);
    QFETCH(QString, receiverType);
    QFETCH(QString, receiverId);
    // The list mixes two placeholder rows with two real ones. The last row, "15", can be chosen
    // like any other but has no type prefix.
    _fx.server->script("POST", lookupPath,
                       lookupsWithCustomers(R"([{"id":"__hint__","name":"Pick one"},{"id":"__group__a","name":"A"},)"
                                            R"({"id":"0_15","name":"Acme"},{"id":"15","name":"Plain"}])"));
    DeliveryControlFormScreen *form = open(true);
    QVERIFY(form);
    chooseItem(form->dropdown(QStringLiteral("receiverType")), QStringLiteral("0"));
    EnhancedDropdown *list = form->dropdown(QStringLiteral("receiver"));
    // Placeholder rows are listed and cannot be chosen.
    QCOMPARE(list->names(), (QStringList{"Pick one", "A", "Acme", "Plain"}));
    chooseItem(list, QStringLiteral("__hint__"));
    chooseItem(list, QStringLiteral("__group__a"));
    // This comes before the real choice, so it proves that neither placeholder click set a
    // receiver.
    QVERIFY(!form->receiver());
    chooseItem(list, receiver);
    QCOMPARE(form->receiver(), receiver);
    QCOMPARE(list->value(), receiver);
    form->saveButton()->click();
    QTRY_VERIFY(!isOpen(form));
    const Json::Object body = onlyBody(QStringLiteral("create"));
    QVERIFY(!body.empty());
    // The presence of the keys is checked apart from their text, so that an empty value sent by
    // mistake is not taken for a missing key.
    QCOMPARE(body.contains("receiver_type"), !receiverType.isEmpty());
    QCOMPARE(body.contains("receiver_id"), !receiverId.isEmpty());
    QCOMPARE(Json::text(body, "receiver_type"), receiverType);
    QCOMPARE(Json::text(body, "receiver_id"), receiverId);
}

// Changing the receiver type drops the chosen receiver, because its id belongs to the old list,
// and fills the dropdown from the new one. Typed contact texts are kept even when their fields
// become hidden.
void TestDeliveryControlForm::anotherTypeClearsTheReceiver()
{
    DeliveryControlFormScreen *form = open(true);
    QVERIFY(form);
    EnhancedDropdown *types = form->dropdown(QStringLiteral("receiverType"));
    QVERIFY(!form->contactFields()->isVisibleTo(form));
    chooseItem(types, QStringLiteral("40"));
    QVERIFY(form->contactFields()->isVisibleTo(form));
    type(form, "name", QStringLiteral("Dock 4"));
    chooseItem(form->dropdown(QStringLiteral("receiver")), QStringLiteral("40_1"));
    QCOMPARE(form->receiver(), QStringLiteral("40_1"));
    chooseItem(types, QStringLiteral("10"));
    // The old choice "40_1" is not among the leads; if it were kept, the body would name a
    // receiver that the dropdown no longer offers.
    QVERIFY(!form->receiver());
    QCOMPARE(form->dropdown(QStringLiteral("receiver"))->names(),
             (QStringList{"Select a lead", "Leads", "Lakeside Pharmacy"}));
    QVERIFY(!form->contactFields()->isVisibleTo(form));
    QCOMPARE(form->textField(QStringLiteral("name"))->field()->text(), QStringLiteral("Dock 4"));
}

// Each row gives the receiver type, the typed texts, and the one field expected to show an error.
// An empty "marked" means that the save goes through.
void TestDeliveryControlForm::contactChecks_data()
{
    QTest::addColumn<QString>("receiverType");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("marked"); // the field that shows its error, or none
    QTest::addColumn<QString>("error");
    QTest::newRow("all given") << "40"
                               << "Dock 4"
                               << "1 Main St"
                               << "Toronto"
                               << ""
                               << ""
                               << "";
    // A missing required text marks the field but leaves the message empty, so "in error" and "has
    // an error text" are two different things.
    QTest::newRow("no name") << "40"
                             << ""
                             << "1 Main St"
                             << "Toronto"
                             << ""
                             << "name"
                             << "";
    QTest::newRow("no address") << "40"
                                << "Dock 4"
                                << ""
                                << "Toronto"
                                << ""
                                << "address"
                                << "";
    QTest::newRow("no city") << "40"
                             << "Dock 4"
                             << "1 Main St"
                             << ""
                             << ""
                             << "city"
                             << "";
    // The e-mail is optional, as the first row shows, but once something is typed it must be
    // valid. This is the one row with a message of its own.
    QTest::newRow("bad e-mail") << "40"
                                << "Dock 4"
                                << "1 Main St"
                                << "Toronto"
                                << "abc"
                                << "email"
                                << "Please enter a valid email";
    // Texts are not trimmed: a single blank counts as filled and is sent as it is.
    QTest::newRow("blanks are filled") << "40"
                                       << " "
                                       << "  "
                                       << " "
                                       << ""
                                       << ""
                                       << "";
    // For a new record with type "0" the contact fields are hidden and their checks do not run, so
    // the save passes without a name. The malformed e-mail is still part of the body.
    QTest::newRow("hidden for customers") << "0"
                                          << ""
                                          << ""
                                          << ""
                                          << "abc"
                                          << ""
                                          << "";
}

// Fills the contact fields, sets the row's receiver type and saves, then follows one of two paths:
// a queued body, or one warning with the form still open.
void TestDeliveryControlForm::contactChecks()
{
    QFETCH(QString, receiverType);
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, city);
    QFETCH(QString, email);
    QFETCH(QString, marked);
    QFETCH(QString, error);
    DeliveryControlFormScreen *form = open(true);
    QVERIFY(form);
    // Typed while the fields show, then the receiver type is set.
    chooseItem(form->dropdown(QStringLiteral("receiverType")), QStringLiteral("40"));
    type(form, "name", name);
    type(form, "address", address);
    type(form, "city", city);
    type(form, "email", email);
    chooseItem(form->dropdown(QStringLiteral("receiverType")), receiverType);
    form->saveButton()->click();
    if (marked.isEmpty()) {
        QTRY_VERIFY(!isOpen(form));
        const Json::Object body = onlyBody(QStringLiteral("create"));
        QCOMPARE(Json::text(body, "receiver_name"), name);
        QCOMPARE(Json::text(body, "receiver_email"), email);
        // An empty city is left out of the body altogether, while a blank one is sent.
        QCOMPARE(body.contains("receiver_city"), !city.isEmpty());
        QVERIFY(_fx.messenger->bars.isEmpty());
        return;
    }
    // The warning is expected right after the click, without waiting, because the checks run
    // before anything is handed to the outbox.
    QCOMPARE(_fx.messenger->bars.size(), 1);
    QCOMPARE(_fx.messenger->bars.front().text, QStringLiteral("Please fill in all required fields"));
    QCOMPARE(_fx.messenger->bars.front().background, QColor::fromRgba(0xFFFF9800));
    QVERIFY(isOpen(form));
    QVERIFY(!form->isSaving());
    QVERIFY(_fx.items().isEmpty());
    for (const char *field : {"name", "address", "city", "email", "phone"}) {
        OutlinedTextField *input = form->textField(QString::fromLatin1(field))->field();
        // All five fields are compared, so the test fails if the right field is not marked and
        // also if another one is. No row marks the phone.
        QCOMPARE(input->hasError(), marked == QLatin1String(field));
    }
    QCOMPARE(form->textField(marked)->field()->errorText(), error);
}

// Opens an existing recurring delivery, checks what the form shows for it, and saves it untouched
// to see which keys an edit sends on its own.
void TestDeliveryControlForm::editOfARecurringPlan()
{
    DeliveryControlFormScreen *form = open(false, std::nullopt, recurringRecord());
    QVERIFY(form);
    QVERIFY(form->recurringSwitch()->isChecked());
    QVERIFY(form->recurrencePanel()->isVisibleTo(form));
    // This is a reference into the form, so it is read here, before the save closes the form.
    const DeliveryControlBody::Recurrence &plan = form->recurrence();
    QCOMPARE(plan.frequency, QStringLiteral("MONTHLY"));
    // The stored plan has its interval and count as the texts "2" and "5"; the form holds them as
    // numbers.
    QCOMPARE(plan.interval, 2);
    QCOMPARE(plan.weekdays, (QStringList{"MO", "FR"}));
    QCOMPARE(plan.ends, QStringLiteral("after"));
    QCOMPARE(plan.count, 5);
    QCOMPARE(form->recurrencePanel()->interval()->edit()->text(), QStringLiteral("2"));
    QCOMPARE(form->recurrencePanel()->occurrences()->edit()->text(), QStringLiteral("5"));
    // The date shows day first and without leading zeros, so 10 March appears as 10/3/2026.
    QCOMPARE(form->dateField()->shownText(), QStringLiteral("10/3/2026"));
    QCOMPARE(form->timeField()->shownText(), QStringLiteral("14:30"));
    QCOMPARE(form->employees(), QStringList{QStringLiteral("12")});
    QCOMPARE(form->teams(), QStringList{QStringLiteral("3")});
    // The record has employee 12 without a name, so the chip's "Ann Keller" has to come from the
    // employee list.
    QCOMPARE(form->ownersPanel()->chipTexts(), (QStringList{"Ann Keller", "Field Service"}));
    // An edit shows the contact fields whatever the type.
    QVERIFY(form->contactFields()->isVisibleTo(form));
    QCOMPARE(form->country(), QStringLiteral("CA"));
    QCOMPARE(form->province(), QStringLiteral("ON"));
    // "57" is no row id of the customers: nothing chosen.
    QCOMPARE(form->receiver(), QStringLiteral("57"));
    QVERIFY(!form->dropdown(QStringLiteral("receiver"))->value());

    form->saveButton()->click();
    QTRY_VERIFY(!isOpen(form));
    const QList<QueueItem> items = _fx.items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.front().action, QStringLiteral("edit"));
    // The record's numeric id 7 is queued as the text "7".
    QCOMPARE(written(items.front().recordId), QStringLiteral(R"("7")"));
    // An untouched edit sends just the owners, the recurring flag and the plan. The date, type,
    // status and contact data are left out because they did not change. The flag 1 goes out as
    // true, and the team object as its id "3".
    QCOMPARE(written(items.front().requestBody),
             QStringLiteral(R"({"employees":["12"],"teams":["3"],"is_recurring":true,"repeat_info":)"
                            R"({"is_recurring":true,"frequency":"MONTHLY","interval":2,"by_day":"MO,FR",)"
                            R"("ends":"after","until":null,"count":5}})"));
}

// A date with an offset is shown in the local time of the machine, and both date and time follow
// the conversion, since the day may change with it.
void TestDeliveryControlForm::zonedDateShowsLocalTime()
{
    Json::Object record = recurringRecord();
    record["delivered_date"] = "2026-03-10T14:30:00+05:00";
    DeliveryControlFormScreen *form = open(false, std::nullopt, record);
    QVERIFY(form);
    // The expected value is computed and not fixed, so the test holds in any time zone. The moment
    // is 09:30 UTC, which a machine four hours behind UTC shows as 05:30.
    const QDateTime local = QDateTime(QDate(2026, 3, 10), QTime(14, 30), Qt::OffsetFromUTC, 5 * 3600).toLocalTime();
    QCOMPARE(form->deliveryDate(), local.date());
    QCOMPARE(form->deliveryTime(), local.time());
    QCOMPARE(form->timeField()->shownText(), local.toString(QStringLiteral("HH:mm")));
    QVERIFY(form->scheduledLine()->isVisibleTo(form));
}

// A date that cannot be parsed leaves both date and time unset. The edit can still be saved, and
// the body has no delivered_date key, so the unreadable text is not sent back.
void TestDeliveryControlForm::unreadableDateIsLeftOut()
{
    Json::Object record = recurringRecord();
    record["delivered_date"] = "soon";
    DeliveryControlFormScreen *form = open(false, std::nullopt, record);
    QVERIFY(form);
    QVERIFY(!form->deliveryDate() && !form->deliveryTime());
    QCOMPARE(form->dateField()->shownText(), QString());
    QVERIFY(!form->scheduledLine()->isVisibleTo(form));
    form->saveButton()->click();
    QTRY_VERIFY(!isOpen(form));
    const Json::Object body = onlyBody(QStringLiteral("edit"));
    QVERIFY(!body.empty());
    QVERIFY(!body.contains("delivered_date"));
}

// Chooses Canada and then the United States while the answer for Canada is still on its way. The
// later choice must win although its answer arrives first.
void TestDeliveryControlForm::lateProvinceAnswerIsDropped()
{
    // Answers are handed out in the order of the requests: the first is held back for 600 ms, the
    // second comes at once.
    _fx.server->scriptSequence("POST", provincesPath,
                               {ScriptedAnswer::jsonText(200, R"({"ON":"Ontario","QC":"Quebec"})").after(600ms),
                                ScriptedAnswer::jsonText(200, R"({"NY":"New York","TX":"Texas"})")});
    DeliveryControlFormScreen *form = open(true);
    QVERIFY(form);
    chooseItem(form->dropdown(QStringLiteral("receiverType")), QStringLiteral("40"));
    EnhancedDropdown *country = form->dropdown(QStringLiteral("country"));
    chooseItem(country, QStringLiteral("CA"));
    // Waiting for the first request makes sure that Canada gets the slow answer. Without it, the
    // second choice could be made before any request was sent.
    QTRY_COMPARE(_fx.server->requestsTo(provincesPath).size(), 1);
    chooseItem(country, QStringLiteral("US"));
    // The list is examined once no province look-up is counted any more, so the names are not
    // compared while an answer is still awaited.
    QTRY_COMPARE(form->provinceLookups(), 0);
    QCOMPARE(form->country(), QStringLiteral("US"));
    QCOMPARE(country->value(), QStringLiteral("US"));
    QCOMPARE(form->dropdown(QStringLiteral("province"))->names(), (QStringList{"New York", "Texas"}));
    // Choosing a country unsets the province.
    chooseItem(form->dropdown(QStringLiteral("province")), QStringLiteral("NY"));
    QCOMPARE(form->province(), QStringLiteral("NY"));
    chooseItem(country, QStringLiteral("DE"));
    // The province is already unset here, without waiting for the new country's list, so a save in
    // between cannot pair "NY" with "DE".
    QVERIFY(!form->province());
}

// The save is called directly, because a click on the disabled button would do nothing and the
// guard inside the save would go untested.
void TestDeliveryControlForm::twoQuickSavesQueueOnce()
{
    DeliveryControlFormScreen *form = open(true);
    QVERIFY(form);
    chooseItem(form->dropdown(QStringLiteral("deliveryType")), QStringLiteral("Express"));
    form->_saveData();
    // The saving state is set before the first call returns. That is what stops the second call,
    // which follows without the event loop running in between.
    QVERIFY(form->isSaving());
    QVERIFY(!form->saveButton()->isEnabled());
    form->_saveData();
    QTRY_VERIFY(!isOpen(form));
    QCOMPARE(_fx.items().size(), 1);
}

// Leaving by the cancel button or by the app bar stores nothing, even after a change.
void TestDeliveryControlForm::cancelAndBackQueueNothing()
{
    DeliveryControlFormScreen *cancelled = open(true);
    QVERIFY(cancelled);
    chooseItem(cancelled->dropdown(QStringLiteral("deliveryType")), QStringLiteral("Express"));
    cancelled->cancelButton()->click();
    QTRY_VERIFY(!isOpen(cancelled));
    DeliveryControlFormScreen *backed = open(false, std::nullopt, recurringRecord());
    QVERIFY(backed);
    // This takes the first tool button found in the app bar, so another tool button placed ahead
    // of the back button would break the test.
    backed->findChild<EditAppBar *>()->findChild<QToolButton *>()->click();
    QTRY_VERIFY(!isOpen(backed));
    QVERIFY(_fx.items().isEmpty());
}

// A date without a time is refused, although a new record with neither is accepted and gets the
// current moment. Once the time is picked, the same form saves.
void TestDeliveryControlForm::dateWithoutTimeIsRefused()
{
    DeliveryControlFormScreen *form = open(true);
    QVERIFY(form);
    const QDate day = QDate::currentDate().addDays(3);
    form->_selectDate();
    answerDateDialog(QDate::currentDate(), day);
    QTRY_COMPARE(form->deliveryDate(), day);
    QCOMPARE(form->dateField()->shownText(), dateText(day));
    // The line with the scheduled date needs both parts, so it stays hidden until the time is
    // known.
    QVERIFY(!form->scheduledLine()->isVisibleTo(form));
    form->saveButton()->click();
    QCOMPARE(_fx.messenger->bars.size(), 1);
    QCOMPARE(_fx.messenger->bars.front().text, QStringLiteral("Please fill in all required fields"));
    QVERIFY(form->timeField()->marked());
    QVERIFY(!form->isSaving());
    QVERIFY(_fx.items().isEmpty());

    // The time picked: the date at its hour and minute.
    form->_selectTime();
    QTRY_COMPARE(_fx.navigator->top()->objectName(), QStringLiteral("timeDialog"));
    QWidget *dialog = _fx.navigator->top();
    dialog->findChild<QSpinBox *>(QStringLiteral("hour"))->setValue(9);
    dialog->findChild<QSpinBox *>(QStringLiteral("minute"))->setValue(5);
    dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
    QTRY_COMPARE(form->deliveryTime(), QTime(9, 5));
    // Picking a time clears the mark by itself, without another attempt to save.
    QVERIFY(!form->timeField()->marked());
    QCOMPARE(form->timeField()->shownText(), QStringLiteral("09:05"));
    QVERIFY(form->scheduledLine()->isVisibleTo(form));
    // The date is wrapped by BidiText, so the expected text is built the same way; the plain date
    // alone would not match.
    QCOMPARE(form->scheduledLine()->findChild<QLabel *>(QStringLiteral("scheduledText"))->text(),
             QStringLiteral("Scheduled At : ") + BidiText::isolated(dateText(day)));
    form->saveButton()->click();
    QTRY_VERIFY(!isOpen(form));
    // The picked parts are joined as local time, with seconds and milliseconds set to zero.
    QCOMPARE(Json::text(onlyBody(QStringLiteral("create")), "delivered_date"),
             day.toString(Qt::ISODate) + QStringLiteral("T09:05:00.000"));
}

// Both date pickers open on today when the stored date lies in the past, and dismissing them
// leaves the stored date alone.
void TestDeliveryControlForm::pickersOpenOnToday()
{
    const QDate today = QDate::currentDate();
    Json::Object record = recurringRecord();
    record["delivered_date"] = Json::fromQString(today.addDays(-7).toString(Qt::ISODate) + QStringLiteral("T10:00:00"));
    // The plan is given as an object here, not as text, and leaves out the interval, days and
    // count.
    record["repeat_info"] = Json::Object{{"frequency", "WEEKLY"},
                                         {"ends", "on"},
                                         {"until", Json::fromQString(today.addMonths(-1).toString(Qt::ISODate))}};
    DeliveryControlFormScreen *form = open(false, std::nullopt, record);
    QVERIFY(form);
    QCOMPARE(form->recurrence().endDate, today.addMonths(-1));
    form->_selectDate();
    answerDateDialog(today, QDate());
    // The next dialog is opened only after this one is gone. Otherwise the search for the top
    // dialog could find the old one.
    QTRY_COMPARE(_fx.navigator->top(), form);
    QCOMPARE(form->deliveryDate(), today.addDays(-7));
    form->_selectEndDate();
    answerDateDialog(today, QDate());
    QTRY_COMPARE(_fx.navigator->top(), form);
    // The end-date picker goes no further than 730 days ahead.
    form->_selectEndDate();
    QTRY_COMPARE(_fx.navigator->top()->objectName(), QStringLiteral("dateDialog"));
    auto *calendar = _fx.navigator->top()->findChild<CalendarView *>(QStringLiteral("calendar"));
    // Both ends of the range are included: today plus 730 days can be chosen, and 731 cannot.
    // Yesterday is refused as well.
    QVERIFY(calendar->isSelectable(today.addDays(730)) && !calendar->isSelectable(today.addDays(731)));
    QVERIFY(!calendar->isSelectable(today.addDays(-1)));
    _fx.navigator->close(_fx.navigator->top());
}

// A type passed in when the form is opened counts as chosen, while an empty required field is
// marked from the start, before any attempt to save.
void TestDeliveryControlForm::presetTypeAndRequiredMarks()
{
    DeliveryControlFormScreen *form = open(true, QStringLiteral("Express"));
    QVERIFY(form);
    EnhancedDropdown *type = form->dropdown(QStringLiteral("deliveryType"));
    QCOMPARE(type->value(), QStringLiteral("Express"));
    QVERIFY(!type->missing());
    // Required and empty: red with an empty error line.
    EnhancedDropdown *status = form->dropdown(QStringLiteral("deliveryStatus"));
    QVERIFY(status->missing());
    QVERIFY(status->errorLine()->isVisibleTo(form));
    QCOMPARE(status->errorLine()->text(), QString());
    QVERIFY(status->findChild<QLabel *>(QStringLiteral("requiredMarker"))->isVisibleTo(form));
    chooseItem(status, QStringLiteral("Ready"));
    QVERIFY(!status->missing());

    // A preset the list does not hold shows no choice and is not red.
    DeliveryControlFormScreen *unknown = open(true, QStringLiteral("Overnight"));
    QVERIFY(unknown);
    QVERIFY(!unknown->dropdown(QStringLiteral("deliveryType"))->value());
    QVERIFY(!unknown->dropdown(QStringLiteral("deliveryType"))->missing());
    // The form keeps the preset even though the dropdown cannot show it, which is why the field
    // does not count as missing. "Overnight" is in the fallback list but not in the one loaded
    // here.
    QCOMPARE(unknown->deliveryType(), QStringLiteral("Overnight"));
}

// Checks the small helpers directly, without opening a form.
void TestDeliveryControlForm::fieldTexts()
{
    QCOMPARE(dateText(QDate(2025, 3, 5)), QStringLiteral("5/3/2025"));
    QCOMPARE(timeText(QTime(9, 5)), QStringLiteral("09:05"));
    // Ids and names are turned into text, so 4 becomes "4" and a name of 2 becomes "2". A missing
    // name and a null name both become "Unknown".
    QCOMPARE(written(dropdownItems(parsed(R"([{"id":4},{"id":"a","name":null},{"id":"b","name":2}])").as_array())),
             QStringLiteral(R"([{"id":"4","name":"Unknown"},{"id":"a","name":"Unknown"},{"id":"b","name":"2"}])"));
    QVERIFY(isPlaceholder(QStringLiteral("__hint__")) && isPlaceholder(QStringLiteral("__group__x")));
    // The marks must match exactly and stand at the start: single underscores do not count, nor
    // does "__group__" further along in an id.
    QVERIFY(!isPlaceholder(QStringLiteral("_hint_")) && !isPlaceholder(QStringLiteral("0___group__")));
    // The result tells three cases apart: no value means the text is fine, an empty text means a
    // required field is empty, and any other text is the message to show. An address such as "a@b"
    // passes without a dot in its domain.
    QCOMPARE(EnhancedTextField::check(QString(), true, KeyboardType::text), std::optional<QString>(QString()));
    QCOMPARE(EnhancedTextField::check(QString(), false, KeyboardType::emailAddress), std::nullopt);
    QCOMPARE(EnhancedTextField::check(QStringLiteral("a@b"), true, KeyboardType::emailAddress), std::nullopt);
}

// Selects employees in the dialog three times: saved, cancelled, and saved with nothing ticked.
// The selection may change on Save alone.
void TestDeliveryControlForm::multiSelectDialog()
{
    DeliveryControlFormScreen *form = open(true);
    QVERIFY(form);
    // The list is looked up afresh on each call, because each opening has its own dialog. It gives
    // null while the top page has no list, which lets the waits below use it as their condition.
    const auto dialogRows = [this] { return _fx.navigator->top()->findChild<QListWidget *>(); };
    const auto press = [this](const char *name) {
        for (QPushButton *button : _fx.navigator->top()->findChildren<QPushButton *>()) {
            if (button->text() == QLatin1String(name)) {
                button->click();
                return;
            }
        }
        // This ends the lambda and not the test, so the steps after a missing button still run.
        QFAIL(name);
    };
    form->employeesField()->box()->click();
    QTRY_VERIFY(dialogRows());
    QListWidget *rows = dialogRows();
    QCOMPARE(rows->count(), 5);
    rows->item(0)->setCheckState(Qt::Checked);
    rows->item(2)->setCheckState(Qt::Checked);
    press("Save");
    // The first and third rows are ticked, and their ids, not their positions, become the
    // selection.
    QTRY_COMPARE(form->employees(), (QStringList{"12", "17"}));
    QCOMPARE(form->employeesField()->shownText(), QStringLiteral("2 selected"));
    QVERIFY(form->ownersPanel()->isVisibleTo(form));
    QCOMPARE(form->ownersPanel()->chipTexts(), (QStringList{"Ann Keller", "Omar Haddad"}));

    // Cancel after changes keeps the selection.
    form->employeesField()->box()->click();
    QTRY_VERIFY(dialogRows());
    dialogRows()->item(1)->setCheckState(Qt::Checked);
    press("Cancel");
    QTRY_COMPARE(_fx.navigator->top(), form);
    // The remaining events are processed before the comparison, so a change arriving late after
    // Cancel would still be caught.
    settleEventLoop();
    QCOMPARE(form->employees(), (QStringList{"12", "17"}));

    // Save with every box unticked empties it.
    form->employeesField()->box()->click();
    QTRY_VERIFY(dialogRows());
    // The boxes open with the current selection ticked, so unticking these two is enough. The
    // second row, ticked before Cancel, must not have been kept, or the selection would not become
    // empty.
    dialogRows()->item(0)->setCheckState(Qt::Unchecked);
    dialogRows()->item(2)->setCheckState(Qt::Unchecked);
    press("Save");
    QTRY_VERIFY(form->employees().isEmpty());
    QCOMPARE(form->employeesField()->shownText(), QString());
    QVERIFY(!form->ownersPanel()->isVisibleTo(form));
}

// An owner whose id is in no list still gets a chip, named "Unknown", so that the user can remove
// it. Team 4 comes without a name and gets it from the team list.
void TestDeliveryControlForm::unknownOwnerChipCanBeRemoved()
{
    Json::Object record = recurringRecord();
    record["employees"] = Json::Array{"12", "999"};
    record["teams"] = Json::Array{Json::Object{{"id", 4}}};
    DeliveryControlFormScreen *form = open(false, std::nullopt, record);
    QVERIFY(form);
    QCOMPARE(form->ownersPanel()->chipTexts(), (QStringList{"Ann Keller", "Unknown", "Help Desk"}));
    QToolButton *unknown = nullptr;
    for (QToolButton *chip : form->ownersPanel()->findChildren<QToolButton *>(QStringLiteral("chip"))) {
        // Hidden chips are skipped, so the click goes to one that the user could reach.
        if (chip->text() == QLatin1String("Unknown") && chip->isVisibleTo(form))
            unknown = chip;
    }
    QVERIFY(unknown);
    unknown->click();
    // The selection changes at once with the click, while the chips are given time to be rebuilt.
    QCOMPARE(form->employees(), QStringList{QStringLiteral("12")});
    QTRY_COMPARE(form->ownersPanel()->chipTexts(), (QStringList{"Ann Keller", "Help Desk"}));
}

// When the item cannot be stored, the form reports it and stays open with its values, so that the
// user can try again.
void TestDeliveryControlForm::refusedOutboxKeepsTheForm()
{
    // The outbox's data file is taken by a folder: the box cannot be opened.
    run(QueueSystem::resetForTesting());
    // The queue is reset first, so that it has to open its file again. A folder under the file's
    // name then makes that fail, and it must be there before the form saves.
    QVERIFY(QDir().mkpath(_fx.boxFolder() + QStringLiteral("/queue_system.hive")));
    DeliveryControlFormScreen *form = open(true);
    QVERIFY(form);
    chooseItem(form->dropdown(QStringLiteral("deliveryType")), QStringLiteral("Express"));
    form->saveButton()->click();
    // The failure is reported after the click has returned, so this waits for the message, unlike
    // the checks for required fields.
    QTRY_COMPARE(_fx.messenger->bars.size(), 1);
    const SnackBar bar = _fx.messenger->bars.front();
    QCOMPARE(bar.background, QColor::fromRgba(0xFFF44336));
    QVERIFY(bar.text.startsWith(QStringLiteral("Failed to save delivery: ")));
    QVERIFY(isOpen(form));
    // The saving state has to be undone after a failure; if it stayed set, the button would remain
    // disabled and further saves would be ignored.
    QVERIFY(!form->isSaving());
    QVERIFY(form->saveButton()->isEnabled());
    QCOMPARE(form->deliveryType(), QStringLiteral("Express"));
}

// The macro supplies main with the application object that widgets need. The moc output is
// included below it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TestDeliveryControlForm)
#include "test_delivery_control_form.moc"
