// The customer service create and edit forms against the stand-in backend:
// the catalogue load, the dates and their pickers, the checks, what the
// outbox stores for a create and what the edit posts, and what each form
// does when its save fails.
#include "Api/sync_stream_manager.h"
#include "demo_backend.h"
#include "modules/customers/customer_service_create_screen.h"
#include "modules/customers/customer_service_edit_screen.h"
#include "platform/date_dialogs.h"
#include "platform/text_editing_controller.h"
#include "shared/components/default_button.h"
#include "shared/local/app_logger.h"
#include "support/form_helpers.h"
#include "support/outbox_fixture.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>

using namespace std::chrono_literals;

// Lets the data tables carry a scripted answer as a column, which failedLoadsLeaveTheList_data()
// and editAnswers_data() do. The macro has to stand outside any namespace and before the first
// such use.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

const QString optionsPath = QStringLiteral("/api/getCustomerService");
const QString checkPath = QStringLiteral("/api/checkUpdatesSince");
// The route is named after notes, but the "model" member of the body says which kind of record is
// changed; the edit form sends "CustomerService".
const QString editPath = QStringLiteral("/api/editNote");
// The logging category of the two forms. The recorders filter by it, so lines of other parts do
// not disturb the counts.
const QString console = QStringLiteral("orvane.customers.services");
// Stored as the login token in init(). The tests look for it in the Authorization header and make
// sure that it does not turn up in the console.
const QString secret = QStringLiteral("s3cret-token-77");
// Key 3 stands before key 1, so a list sorted by id would be noticed. One amount is a number and
// the other a text with a trailing zero, which shows whether amounts are passed on as they came.
const char *twoOptions =
    R"({"data":{"3":{"fullname":"Hosting","amount":25},"1":{"fullname":"Backup","amount":"9.50"}}})";
// The "now" of the forms under test. The expected days follow from it: the start is 2025-03-05 and
// the end 2025-03-06.
const QDateTime clockTime(QDate(2025, 3, 5), QTime(10, 0), Qt::LocalTime);

// Mixes the kinds a server row can have: the service and quantity are numbers, while the customer,
// repeat code and money values are texts. The edit form must send the same text for either kind.
const char *row88 = R"({"id":88,"customer_id":"57","service_id":3,"repeat":"2","start_date":"2025-01-01",)"
                    R"("end_date":"2025-12-31","quantity":4,"amount":"30","total":"3.9","tax":"13",)"
                    R"("override_amount":1,"override_tax":0})";

// The row with its members replaced, added or (with null in "remove") dropped.
Json::Object rowWith(const char *changes, const QStringList &remove = {})
{
    Json::Object row = parsed(row88).as_object();
    // Kept in a named variable because the loop below runs over a reference into it; a temporary
    // could be gone before the first turn.
    const Json::Value replaced = parsed(changes);
    for (const auto &entry : replaced.as_object())
        row[entry.key()] = entry.value();
    // Keys are dropped after the changes are applied, so a key named in both ends up absent.
    for (const QString &key : remove)
        row.erase(key.toStdString());
    return row;
}

CustomerServiceForm::Clock fixedClock()
{
    return [] { return clockTime; };
}

} // namespace

// Drives the two service forms as a user would and checks both the screen and what leaves it.
// openCreate() and openEdit() script the catalogue, show the form and let the answer arrive; the
// tests then fill fields, use the pickers and submit. A create is read back from the outbox, an
// edit from the posts the server recorded. Either save also starts a synchronisation, so init()
// scripts an answer for it and cleanup() waits until it has ended.
class TestCustomerServiceForms : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void optionsKeepTheAnswersOrder();
    void failedLoadsLeaveTheList_data();
    void failedLoadsLeaveTheList();
    void opensOnDailyTodayAndTomorrow();
    void startPickerMovesALaterEnd_data();
    void startPickerMovesALaterEnd();
    void pickerBounds();
    void checks_data();
    void checks();
    void validCreateIsQueuedAsTyped();
    void sameValuesTwiceStoreOne();
    void unwritableOutboxKeepsTheForm();

    void editPostsEveryKey();
    void editAnswers_data();
    void editAnswers();
    void rowFillsTheForm_data();
    void rowFillsTheForm();
    void optionsAfterTheFieldsShowTheRowsService();
    void rowDatesBoundThePickers_data();
    void rowDatesBoundThePickers();
    void choosingAServiceClearsTheRowsFlags();
    void demoAnswersAndKeepsTheEdit();

private:
    CustomerServiceCreateScreen *openCreate(const char *options = twoOptions);
    CustomerServiceEditScreen *openEdit(const Json::Object &row, const char *options = twoOptions);
    // Fills the form with valid values: service 3, quantity 2, total 5, tax 13.
    void fillValid(CustomerServiceForm *form);
    QWidget *openPicker(CustomerServiceForm *form, OutlinedTextField *field);
    void pick(CustomerServiceForm *form, OutlinedTextField *field, QDate day);
    // Compares the pointer with the navigator's pages and does not touch the page itself.
    bool isOpen(QWidget *page) const { return _fx.navigator->routes().contains(page); }
    QStringList barTexts() const;

    OutboxFixture _fx;
    // What happened during a create, in order: "completion" from the callback, and in one test
    // "closed" and the start of a synchronisation too. The order of these entries is itself
    // checked.
    QStringList _events;
    // The last state the synchronisation service reported; cleanup() must not go on while it is
    // true.
    bool _syncing = false;
};

void TestCustomerServiceForms::init()
{
    QVERIFY(_fx.setUp());
    // The folder is made before the logger that is told to write there.
    QVERIFY(QDir().mkpath(_fx.home->path() + QStringLiteral("/logs")));
    AppLogger::setInstance(std::make_unique<AppLogger>(_fx.home->path() + QStringLiteral("/logs")));
    // The token must be stored before a form opens, since the catalogue request already carries
    // it.
    QVERIFY(run(CacheHelper::saveData(QStringLiteral("token"), Json::fromQString(secret))));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    _syncing = false;
    // Connected after the new instance is set, as instance() would otherwise give the one before
    // it. The connection ends with that instance, so every test makes its own.
    connect(&SyncStreamManager::instance(), &SyncStreamManager::syncingStatus, this,
            [this](bool syncing) { _syncing = syncing; });
    // Reports that nothing has changed, so a synchronisation started by a save has no events to
    // apply and comes to its end by itself.
    _fx.server->script("POST", checkPath,
                       ScriptedAnswer::jsonText(200, R"({"has_changes":false,"events":[],"last_sync_time":"x"})"));
    _events.clear();
}

void TestCustomerServiceForms::cleanup()
{
    // A run a save started ends before its service goes.
    QTRY_VERIFY_WITH_TIMEOUT(!_syncing, 10000);
    settleEventLoop();
    // The fixture goes first, while the synchronisation service and the logger are still there for
    // whatever its pages do as they close.
    _fx.tearDown();
    SyncStreamManager::setInstance(nullptr);
    AppLogger::setInstance(nullptr);
}

// Shows a create form for customer 57 with the given catalogue answer. The answer is scripted
// before the form exists, because the form asks for its services without being told to.
CustomerServiceCreateScreen *TestCustomerServiceForms::openCreate(const char *options)
{
    _fx.server->script("GET", optionsPath, ScriptedAnswer::jsonText(200, options));
    auto *form = new CustomerServiceCreateScreen(
        QStringLiteral("57"),
        [this]() -> QCoro::Task<> {
            // The callback only leaves a mark, which lets a test see whether and when the form has
            // called it.
            _events.append(QStringLiteral("completion"));
            co_return;
        },
        nullptr, fixedClock());
    _fx.navigator->open(form);
    // Waits for the request to arrive, and the short pause after it gives the answer time to reach
    // the form. A missing request brings a warning, and the checks of the test then fail by
    // themselves.
    if (!QTest::qWaitFor([this] { return !_fx.server->requestsTo(optionsPath).isEmpty(); }, 5000))
        qWarning("the services were not asked");
    QTest::qWait(100);
    settleEventLoop();
    return form;
}

// The edit counterpart of openCreate(): the customer's id is taken from the row, and there is no
// completion callback to record.
CustomerServiceEditScreen *TestCustomerServiceForms::openEdit(const Json::Object &row, const char *options)
{
    _fx.server->script("GET", optionsPath, ScriptedAnswer::jsonText(200, options));
    auto *form = new CustomerServiceEditScreen(Json::text(row, "customer_id"), row, nullptr, fixedClock());
    _fx.navigator->open(form);
    if (!QTest::qWaitFor([this] { return !_fx.server->requestsTo(optionsPath).isEmpty(); }, 5000))
        qWarning("the services were not asked");
    QTest::qWait(100);
    settleEventLoop();
    return form;
}

void TestCustomerServiceForms::fillValid(CustomerServiceForm *form)
{
    // Choosing service 3 also fills in the amount, 25 with the usual catalogue, which is why no
    // amount is typed here. The dates and the repeat code keep their opening values.
    chooseItem(form->serviceField(), QStringLiteral("3"));
    pasteInto(form->quantityField(), QStringLiteral("2"));
    pasteInto(form->totalField(), QStringLiteral("5"));
    pasteInto(form->taxField(), QStringLiteral("13"));
}

// Clicks into the date field and returns the dialog that opened. The result is null when the form
// is still on top or another page has come up, so callers check it first.
QWidget *TestCustomerServiceForms::openPicker(CustomerServiceForm *form, OutlinedTextField *field)
{
    QTest::mouseClick(field->lineEdit(), Qt::LeftButton);
    QWidget *dialog = _fx.navigator->top();
    return dialog != form && dialog->objectName() == QLatin1String("dateDialog") ? dialog : nullptr;
}

void TestCustomerServiceForms::pick(CustomerServiceForm *form, OutlinedTextField *field, QDate day)
{
    QWidget *dialog = openPicker(form, field);
    // A failed check leaves only this helper. The calling test is marked as failed but runs on
    // with the old date.
    QVERIFY(dialog);
    dialog->findChild<CalendarView *>(QStringLiteral("calendar"))->setCurrent(day);
    dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
    // The dialog closes a little later than the click, and the form's fields are read only after
    // the form is on top again.
    QTRY_COMPARE(_fx.navigator->top(), form);
    settleEventLoop();
}

QStringList TestCustomerServiceForms::barTexts() const
{
    QStringList texts;
    for (const SnackBar &bar : _fx.messenger->bars)
        texts.append(bar.text);
    return texts;
}

// ---- the create form ----

void TestCustomerServiceForms::optionsKeepTheAnswersOrder()
{
    CustomerServiceCreateScreen *form = openCreate();
    const RecordedRequest asked = _fx.server->requestsTo(optionsPath).front();
    QCOMPARE(asked.method, QByteArray("GET"));
    QCOMPARE(asked.header("Authorization"), ("Bearer " + secret).toUtf8());
    QCOMPARE(asked.header("Accept"), QByteArray("application/json"));
    // The names stand in the order of the answer, 3 before 1, and are sorted neither by id nor by
    // name.
    QCOMPARE(form->serviceField()->names(), (QStringList{QStringLiteral("Hosting"), QStringLiteral("Backup")}));
    // The answer is an object keyed by id, while the form keeps a list: each key becomes an "id"
    // text at the head of its service. The other members keep their kind, so 25 stays a number and
    // "9.50" a text.
    QCOMPARE(written(form->serviceOptions), QStringLiteral(R"([{"id":"3","fullname":"Hosting","amount":25},)"
                                                           R"({"id":"1","fullname":"Backup","amount":"9.50"}])"));
    QVERIFY(!form->serviceField()->value());

    // An amount is typed and both boxes are ticked first, so that the checks after the choice can
    // show all three being overwritten.
    pasteInto(form->amountField(), QStringLiteral("typed"));
    form->overrideAmountBox()->click();
    form->overrideTaxBox()->click();
    QVERIFY(form->overrideAmount && form->overrideTax);
    chooseItem(form->serviceField(), QStringLiteral("3"));
    QCOMPARE(form->selectedServiceId, std::optional<QString>(QStringLiteral("3")));
    QCOMPARE(form->amount->text(), QStringLiteral("25"));
    QVERIFY(!form->overrideAmount && !form->overrideTax);
    QVERIFY(!form->overrideAmountBox()->isChecked() && !form->overrideTaxBox()->isChecked());
    chooseItem(form->serviceField(), QStringLiteral("1"));
    // The second choice replaces the amount of the first, with its trailing zero kept.
    QCOMPARE(form->amount->text(), QStringLiteral("9.50"));
}

void TestCustomerServiceForms::failedLoadsLeaveTheList_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("error"); // the console line after "Error fetching services: ", or its start
    // An empty list and a missing "data" end alike, since the services must come as an object.
    QTest::newRow("data is a list") << ScriptedAnswer::jsonText(200, R"({"data":[]})") << "\"data\" is not";
    QTest::newRow("no data") << ScriptedAnswer::jsonText(200, R"({"message":"ok"})") << "\"data\" is not";
    // One bad entry discards the whole answer: service 3 is well formed here, yet the test expects
    // no options at all.
    QTest::newRow("a service is no object")
        << ScriptedAnswer::jsonText(200, R"({"data":{"3":{"fullname":"Hosting"},"4":"Backup"}})")
        << "service 4 is not an object";
    // An empty error column checks the fixed start of the line alone, as the text after it is the
    // parser's or the network's own.
    QTest::newRow("not JSON") << ScriptedAnswer::text(200, "<html>") << "";
    QTest::newRow("refused") << ScriptedAnswer::jsonText(500, R"({"message":"down"})") << "Failed to load services";
    QTest::newRow("rate limited") << ScriptedAnswer::jsonText(429, R"({"message":"Too Many Attempts."})")
                                  << "Failed to load services";
    QTest::newRow("reset") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset) << "";
}

void TestCustomerServiceForms::failedLoadsLeaveTheList()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, error);
    // Has to exist before the form does, for the failed load is reported soon after the form
    // opens.
    const ConsoleRecorder lines;
    _fx.server->script("GET", optionsPath, answer);
    // Built by hand, because openCreate() would script an answer of its own in place of the one
    // under test.
    auto *form = new CustomerServiceCreateScreen(QStringLiteral("57"), {}, nullptr, fixedClock());
    _fx.navigator->open(form);
    QTRY_VERIFY(lines.of(console).size() == 1);
    QVERIFY2(lines.of(console).front().startsWith(QStringLiteral("Error fetching services: ") + error),
             qPrintable(lines.of(console).front()));
    QVERIFY(form->serviceOptions.empty());
    QVERIFY(form->serviceField()->names().isEmpty());
    // A failed load is told to the console and not to the user.
    QVERIFY(_fx.messenger->bars.isEmpty());
    // Every other field gets a valid value, so the missing service is the one thing that can stop
    // the save.
    pasteInto(form->quantityField(), QStringLiteral("2"));
    pasteInto(form->amountField(), QStringLiteral("25"));
    pasteInto(form->totalField(), QStringLiteral("5"));
    pasteInto(form->taxField(), QStringLiteral("13"));
    form->submitButton()->click();
    // The error is present but has an empty text: the field is marked without any words. An
    // optional with no value would mean no error.
    QCOMPARE(form->serviceField()->error(), std::optional<QString>(QString()));
    QVERIFY(isOpen(form));
    QVERIFY(_fx.items().isEmpty());

    // A later failure keeps what an earlier load brought.
    _fx.server->script("GET", optionsPath, ScriptedAnswer::jsonText(200, twoOptions));
    // Loads a good catalogue first and then fails again. The names must survive, so the list may
    // be replaced only after an answer has proved usable.
    run(form->fetchCustomerService());
    _fx.server->script("GET", optionsPath, answer);
    run(form->fetchCustomerService());
    QCOMPARE(form->serviceField()->names(), (QStringList{QStringLiteral("Hosting"), QStringLiteral("Backup")}));
}

void TestCustomerServiceForms::opensOnDailyTodayAndTomorrow()
{
    CustomerServiceCreateScreen *form = openCreate();
    QCOMPARE(form->repeatCode, QStringLiteral("1"));
    QCOMPARE(form->repeatField()->value(), std::optional<QString>(QStringLiteral("1")));
    QCOMPARE(form->repeatField()->combo()->count(), 5);
    // The five repeat codes run from 0 to 4 and are kept as texts, each equal to its place in the
    // list.
    for (int code = 0; code < 5; ++code)
        QCOMPARE(form->repeatField()->combo()->itemData(code).toString(), QString::number(code));
    QCOMPARE(form->startDate, clockTime);
    // The end is exactly 86400 seconds after the start, so it keeps the time of day of the clock.
    QCOMPARE(form->endDate, clockTime.addSecs(86400));
    QCOMPARE(form->startDateField()->text(), QStringLiteral("2025-03-05"));
    QCOMPARE(form->endDateField()->text(), QStringLiteral("2025-03-06"));
    // The date fields take no typing; a click on them opens the picker instead.
    QVERIFY(form->startDateField()->lineEdit()->isReadOnly());
    chooseItem(form->repeatField(), QStringLiteral("4"));
    QCOMPARE(form->repeatCode, QStringLiteral("4"));
}

void TestCustomerServiceForms::startPickerMovesALaterEnd_data()
{
    QTest::addColumn<QDate>("picked");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    // A start after the end pushes the end to the day after the new start: with the end on 6
    // March, picking 9 March gives 10 March.
    QTest::newRow("three days after the end") << QDate(2025, 3, 9) << "2025-03-09"
                                              << "2025-03-10";
    QTest::newRow("before the end") << QDate(2025, 3, 4) << "2025-03-04"
                                    << "2025-03-06";
    // Start and end may fall on the same day, so the end is not moved here. It moves only when the
    // start lies beyond it.
    QTest::newRow("the end's day") << QDate(2025, 3, 6) << "2025-03-06"
                                   << "2025-03-06";
    QTest::newRow("the same day") << QDate(2025, 3, 5) << "2025-03-05"
                                  << "2025-03-06";
}

void TestCustomerServiceForms::startPickerMovesALaterEnd()
{
    QFETCH(QDate, picked);
    QFETCH(QString, start);
    QFETCH(QString, end);
    CustomerServiceCreateScreen *form = openCreate();
    pick(form, form->startDateField(), picked);
    QCOMPARE(form->startDateField()->text(), start);
    QCOMPARE(form->endDateField()->text(), end);
    QCOMPARE(form->startDate.date(), picked);
}

void TestCustomerServiceForms::pickerBounds()
{
    CustomerServiceCreateScreen *form = openCreate();
    QWidget *dialog = openPicker(form, form->startDateField());
    QVERIFY(dialog);
    auto *calendar = dialog->findChild<CalendarView *>(QStringLiteral("calendar"));
    QCOMPARE(calendar->current(), QDate(2025, 3, 5));
    // The first and the last day allowed are both selectable, 2000-01-01 and 2101-01-01, and the
    // days just outside are not.
    QVERIFY(calendar->isSelectable(QDate(2000, 1, 1)));
    QVERIFY(!calendar->isSelectable(QDate(1999, 12, 31)));
    QVERIFY(calendar->isSelectable(QDate(2101, 1, 1)));
    QVERIFY(!calendar->isSelectable(QDate(2101, 1, 2)));
    // Leaving by cancel must keep the date that was there.
    dialog->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
    QTRY_COMPARE(_fx.navigator->top(), form);
    settleEventLoop();
    QCOMPARE(form->startDateField()->text(), QStringLiteral("2025-03-05"));

    dialog = openPicker(form, form->endDateField());
    QVERIFY(dialog);
    calendar = dialog->findChild<CalendarView *>(QStringLiteral("calendar"));
    QCOMPARE(calendar->current(), QDate(2025, 3, 6));
    // The end picker starts at the chosen start date and not in 2000, so an end before the start
    // cannot be picked. The start day itself is allowed.
    QVERIFY(!calendar->isSelectable(QDate(2025, 3, 4)));
    QVERIFY(calendar->isSelectable(QDate(2025, 3, 5)));
    QVERIFY(calendar->isSelectable(QDate(2101, 1, 1)));
    QVERIFY(!calendar->isSelectable(QDate(2101, 1, 2)));
    dialog->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
    QTRY_COMPARE(_fx.navigator->top(), form);
    settleEventLoop();

    // Unlike a later start, a later end moves only its own field.
    pick(form, form->endDateField(), QDate(2025, 4, 30));
    QCOMPARE(form->endDateField()->text(), QStringLiteral("2025-04-30"));
    QCOMPARE(form->startDateField()->text(), QStringLiteral("2025-03-05"));
}

void TestCustomerServiceForms::checks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    // The quantity must be a whole number, while amount, total and tax may have decimals. A total
    // of 0 is a value and passes; an empty field does not.
    QTest::newRow("quantity 1.5") << "quantity"
                                  << "1.5" << false;
    QTest::newRow("quantity 2") << "quantity"
                                << "2" << true;
    QTest::newRow("quantity empty") << "quantity"
                                    << "" << false;
    QTest::newRow("amount abc") << "amount"
                                << "abc" << false;
    QTest::newRow("amount empty") << "amount"
                                  << "" << false;
    QTest::newRow("amount 9.50") << "amount"
                                 << "9.50" << true;
    QTest::newRow("total empty") << "total"
                                 << "" << false;
    QTest::newRow("total 0") << "total"
                             << "0" << true;
    QTest::newRow("tax empty") << "tax"
                               << "" << false;
    QTest::newRow("tax 13.5") << "tax"
                              << "13.5" << true;
}

void TestCustomerServiceForms::checks()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    CustomerServiceCreateScreen *form = openCreate();
    // The form is made valid as a whole first and one field is then changed, so the outcome
    // depends on that field alone.
    fillValid(form);
    // The column holds the object name of the field, so the names in the data must match those in
    // the form.
    auto *checked = form->findChild<OutlinedTextField *>(field);
    QVERIFY(checked);
    pasteInto(checked, typed);
    // A successful save closes and deletes the form, so it is watched through a QPointer and not
    // through the bare pointer.
    const QPointer<CustomerServiceCreateScreen> alive(form);
    form->submitButton()->click();
    if (valid) {
        // Either state counts as closed: the form has left the navigator, or it is already
        // deleted.
        QTRY_VERIFY(!alive || !isOpen(alive));
        QCOMPARE(_fx.items().size(), 1);
        return;
    }
    QVERIFY(checked->hasError());
    QCOMPARE(checked->errorText(), QString());
    // The other fields must stay unmarked, so one wrong value is not blamed on the whole form.
    for (OutlinedTextField *other :
         {form->quantityField(), form->amountField(), form->totalField(), form->taxField()}) {
        if (other != checked)
            QVERIFY2(!other->hasError(), qPrintable(other->objectName()));
    }
    QVERIFY(!form->serviceField()->error());
    QVERIFY(isOpen(form));
    QVERIFY(!form->busy);
    // Gives a save that should not have begun the time to show in the outbox or at the server.
    QTest::qWait(100);
    QVERIFY(_fx.items().isEmpty());
    QVERIFY(_fx.server->requestsTo(checkPath).isEmpty());
}

void TestCustomerServiceForms::validCreateIsQueuedAsTyped()
{
    CustomerServiceCreateScreen *form = openCreate();
    const QPointer<CustomerServiceCreateScreen> alive(form);
    // The object's end stands for the closing of the page, and it is recorded in the same list as
    // the callback.
    connect(form, &QObject::destroyed, this, [this] { _events.append(QStringLiteral("closed")); });
    // The run announces its start as soon as it is asked for.
    connect(&SyncStreamManager::instance(), &SyncStreamManager::syncingStatus, this, [this, alive](bool syncing) {
        if (syncing)
            _events.append(alive && alive->busy ? QStringLiteral("sync while queueing") : QStringLiteral("sync"));
    });
    fillValid(form);
    form->submitButton()->click();
    // Checked right after the click with no wait: the form is busy and its fields are hidden at
    // once, before the outbox has finished.
    QVERIFY(form->busy);
    QVERIFY(form->uploadingPanel()->isVisible());
    QVERIFY(!form->body()->isVisible());
    QTRY_VERIFY(!alive);
    QTRY_VERIFY(_events.contains(QStringLiteral("completion")));
    // Three marks in all. The synchronisation must come first and while the form is still busy;
    // whether the form closes before or after the callback is left open.
    QCOMPARE(_events.size(), 3);
    QCOMPARE(_events.front(), QStringLiteral("sync while queueing"));
    QVERIFY(_events.indexOf(QStringLiteral("completion")) > 0);
    QVERIFY(_events.contains(QStringLiteral("closed")));
    QCOMPARE(_fx.server->requestsTo(checkPath).size(), 1);

    const QList<QueueItem> items = _fx.items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.front().model, QStringLiteral("CustomerService"));
    QVERIFY(items.front().isCreate);
    // The typed and chosen values go as texts, the catalogue's number 25 included, and the two
    // flags as the numbers 0 and 1. The model's name is kept beside the body and not in it.
    QCOMPARE(written(items.front().requestBody),
             QStringLiteral(R"({"customer_id":"57","override_amount":0,"override_tax":0,"service_id":"3",)"
                            R"("total":"5","amount":"25","start_date":"2025-03-05","end_date":"2025-03-06",)"
                            R"("tax":"13","quantity":"2","repeat":"1"})"));
    // A queued create closes the form without a message.
    QVERIFY(_fx.messenger->bars.isEmpty());
}

void TestCustomerServiceForms::sameValuesTwiceStoreOne()
{
    // The same create is submitted twice, each time from a new form. The second finds its equal in
    // the outbox and adds nothing, yet closes and calls back like the first.
    for (int round = 0; round < 2; ++round) {
        CustomerServiceCreateScreen *form = openCreate();
        const QPointer<CustomerServiceCreateScreen> alive(form);
        fillValid(form);
        // Ticked after fillValid(), because choosing a service clears both boxes.
        form->overrideTaxBox()->click();
        form->submitButton()->click();
        QTRY_VERIFY(!alive);
        QTRY_COMPARE(_events.count(QStringLiteral("completion")), round + 1);
    }
    const QList<QueueItem> items = _fx.items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(Json::integer(items.front().requestBody, "override_tax"), 1);
}

void TestCustomerServiceForms::unwritableOutboxKeepsTheForm()
{
    // The outbox's data file is taken by a folder: the box cannot be opened.
    run(QueueSystem::resetForTesting());
    // With a folder in the place of the data file the save has to fail, and it does so on the
    // first access after the reset.
    QVERIFY(QDir().mkpath(_fx.boxFolder() + QStringLiteral("/queue_system.hive")));
    CustomerServiceCreateScreen *form = openCreate();
    fillValid(form);
    form->submitButton()->click();
    QTRY_VERIFY(!form->busy);
    // The callback runs after a failed save too, and a synchronisation is still asked for. Only
    // the closing of the form depends on success.
    QTRY_VERIFY(_events.contains(QStringLiteral("completion")));
    QVERIFY(isOpen(form));
    QVERIFY(form->body()->isVisible());
    QVERIFY(!form->uploadingPanel()->isVisible());
    // The values the user entered are still there, so the save can be tried again without typing.
    QCOMPARE(form->quantity->text(), QStringLiteral("2"));
    QCOMPARE(form->amount->text(), QStringLiteral("25"));
    QCOMPARE(form->selectedServiceId, std::optional<QString>(QStringLiteral("3")));
    QCOMPARE(_fx.server->requestsTo(checkPath).size(), 1);
    QCOMPARE(_fx.messenger->bars.size(), 1);
    const SnackBar &bar = _fx.messenger->bars.front();
    const QString start = QStringLiteral("Failed to create customer service: ");
    // The message goes on after the fixed start with the reason, whose wording is not checked,
    // only that there is one.
    QVERIFY2(bar.text.startsWith(start) && bar.text.size() > start.size(), qPrintable(bar.text));
    QCOMPARE(bar.background, QColor::fromRgba(0xFFF44336));
}

// ---- the edit form ----

void TestCustomerServiceForms::editPostsEveryKey()
{
    _fx.server->script("POST", editPath, ScriptedAnswer::jsonText(200, R"({"message":"ok"})"));
    // With no changes this is the plain stored row, id 88.
    CustomerServiceEditScreen *form = openEdit(rowWith("{}"));
    const QPointer<CustomerServiceEditScreen> alive(form);
    // Untouched: every key still goes.
    form->submitButton()->click();
    QTRY_VERIFY(!alive);
    const QList<RecordedRequest> posts = _fx.server->requestsTo(editPath);
    QCOMPARE(posts.size(), 1);
    const RecordedRequest &post = posts.front();
    QCOMPARE(post.method, QByteArray("POST"));
    // The id of the row travels in the query and is not repeated in the body.
    QCOMPARE(post.query.toString(), QStringLiteral("id=88"));
    QCOMPARE(post.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(post.header("Authorization"), ("Bearer " + secret).toUtf8());
    // The body is compared as text, so the order of the keys counts as well. Numbers of the row
    // become texts here, service 3 to "3" and quantity 4 to "4", while the flags stay numbers.
    QCOMPARE(QString::fromUtf8(post.body),
             QStringLiteral(R"({"model":"CustomerService","customer_id":"57","override_amount":1,"override_tax":0,)"
                            R"("service_id":"3","total":"3.9","amount":"30","start_date":"2025-01-01",)"
                            R"("end_date":"2025-12-31","tax":"13","quantity":"4","repeat":"2"})"));
    // An edit goes straight to the server and does not pass through the outbox, but a
    // synchronisation follows it as it does a create.
    QVERIFY(_fx.items().isEmpty());
    QCOMPARE(_fx.server->requestsTo(checkPath).size(), 1);
}

void TestCustomerServiceForms::editAnswers_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QStringList>("lines"); // the console lines, each a start
    // The values as the form prints them after a refusal. Quantity is 7 because the test types it,
    // the rest comes from the row; the model and the customer's id are not in this line.
    const QString sent = QStringLiteral("error : {override_amount: 1, override_tax: 0, service_id: 3, total: 3.9, "
                                        "amount: 30, start_date: 2025-01-01, end_date: 2025-12-31, tax: 13, "
                                        "quantity: 7, repeat: 2}");
    QTest::newRow("200") << ScriptedAnswer::jsonText(200, R"({"message":"Saved"})") << true
                         << QStringList{R"({"message":"Saved"})"};
    // Only 200 counts as saved. A 201 is handled like a refusal, with the same three lines: the
    // answer, the failure with the answer, and the values.
    QTest::newRow("201") << ScriptedAnswer::jsonText(201, R"({"message":"Created"})") << false
                         << QStringList{R"({"message":"Created"})",
                                        R"(Failed to update Customer Service: {"message":"Created"})", sent};
    QTest::newRow("422") << ScriptedAnswer::jsonText(422, R"({"message":"Invalid"})") << false
                         << QStringList{R"({"message":"Invalid"})",
                                        R"(Failed to update Customer Service: {"message":"Invalid"})", sent};
    QTest::newRow("429") << ScriptedAnswer::jsonText(429, R"({"message":"Too Many Attempts."})") << false
                         << QStringList{R"({"message":"Too Many Attempts."})",
                                        R"(Failed to update Customer Service: {"message":"Too Many Attempts."})", sent};
    // Without an answer there is nothing to quote, so a single line reports the error.
    QTest::newRow("reset") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset) << false
                           << QStringList{QStringLiteral("Error updating Customer Service: ")};
    QTest::newRow("time-out") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang) << false
                              << QStringList{QStringLiteral("Error updating Customer Service: ")};
}

void TestCustomerServiceForms::editAnswers()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(bool, saved);
    QFETCH(QStringList, lines);
    _fx.server->script("POST", editPath, answer);
    CustomerServiceEditScreen *form = openEdit(rowWith("{}"));
    const QPointer<CustomerServiceEditScreen> alive(form);
    pasteInto(form->quantityField(), QStringLiteral("7"));
    // Set up after the form has loaded, so that it holds only the lines of the save.
    const ConsoleRecorder recorder;
    form->submitButton()->click();
    // The longer limit is for the row in which the server does not answer, where the message comes
    // only after the request has timed out.
    QTRY_VERIFY_WITH_TIMEOUT(!_fx.messenger->bars.isEmpty(), 10000);
    settleEventLoop();
    QCOMPARE(_fx.messenger->bars.size(), 1);
    const SnackBar &bar = _fx.messenger->bars.front();
    QCOMPARE(bar.duration, 4000ms);
    if (saved) {
        QCOMPARE(bar.text, QStringLiteral("Customer Service is saved successfully"));
        QCOMPARE(bar.background, QColor::fromRgba(0xFF323232));
        QTRY_VERIFY(!alive);
    } else {
        QCOMPARE(bar.text, QStringLiteral("Not updated"));
        QCOMPARE(bar.background, QColor::fromRgba(0xFFF44336));
        // After a failure the form stays open with the typed quantity and the row's own amount and
        // tick.
        QVERIFY(isOpen(form));
        QCOMPARE(form->quantity->text(), QStringLiteral("7"));
        QCOMPARE(form->amount->text(), QStringLiteral("30"));
        QVERIFY(form->overrideAmountBox()->isChecked());
    }
    const QStringList shown = recorder.of(console);
    QCOMPARE(shown.size(), lines.size());
    // Only the beginnings are compared, as the reason after an "Error updating" line is not fixed.
    // The number of lines has to match exactly.
    for (qsizetype at = 0; at < lines.size(); ++at)
        QVERIFY2(shown.at(at).startsWith(lines.at(at)), qPrintable(shown.at(at)));
    QVERIFY(!recorder.containsText(secret));
    // Exactly one post, so a failed save is not repeated by itself, even after a 429 or a
    // time-out.
    QCOMPARE(_fx.server->requestsTo(editPath).size(), 1);
    QVERIFY(_fx.items().isEmpty());
}

void TestCustomerServiceForms::rowFillsTheForm_data()
{
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<bool>("amountTicked");
    QTest::addColumn<bool>("taxTicked");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::newRow("numbers 1 and 0") << "{}" << QStringList() << true << false << "2025-01-01"
                                     << "2025-12-31";
    // A flag counts as set as the number 1, the text "1" or true.
    QTest::newRow("text 1 and true") << R"({"override_amount":"1","override_tax":true})" << QStringList() << true
                                     << true << "2025-01-01"
                                     << "2025-12-31";
    QTest::newRow("both number 1") << R"({"override_amount":1,"override_tax":1})" << QStringList() << true << true
                                   << "2025-01-01"
                                   << "2025-12-31";
    // A missing flag leaves its box empty, and the post still carries it as 0.
    QTest::newRow("flags missing") << "{}" << QStringList{"override_amount", "override_tax"} << false << false
                                   << "2025-01-01"
                                   << "2025-12-31";
    QTest::newRow("no start date") << "{}" << QStringList{"start_date"} << true << false << ""
                                   << "2025-12-31";
    // A date that is null and one that is missing both leave the field empty; no date of the clock
    // is put in its place.
    QTest::newRow("null end date") << R"({"end_date":null})" << QStringList() << true << false << "2025-01-01"
                                   << "";
}

void TestCustomerServiceForms::rowFillsTheForm()
{
    QFETCH(QString, changes);
    QFETCH(QStringList, removed);
    QFETCH(bool, amountTicked);
    QFETCH(bool, taxTicked);
    QFETCH(QString, start);
    QFETCH(QString, end);
    _fx.server->script("POST", editPath, ScriptedAnswer::jsonText(200, R"({"message":"ok"})"));
    CustomerServiceEditScreen *form = openEdit(rowWith(changes.toUtf8().constData(), removed));
    QCOMPARE(form->overrideAmountBox()->isChecked(), amountTicked);
    QCOMPARE(form->overrideTaxBox()->isChecked(), taxTicked);
    QCOMPARE(form->startDateField()->text(), start);
    QCOMPARE(form->endDateField()->text(), end);
    QCOMPARE(form->quantity->text(), QStringLiteral("4"));
    QCOMPARE(form->repeatField()->value(), std::optional<QString>(QStringLiteral("2")));
    form->submitButton()->click();
    QTRY_COMPARE(_fx.server->requestsTo(editPath).size(), 1);
    const Json::Object sent = parsed(QString::fromUtf8(_fx.server->requestsTo(editPath).front().body)).as_object();
    // Whatever kind the row used, the flag goes out as a bare 1 or 0; a text would be written with
    // its quotes and fail here.
    QCOMPARE(written(sent.at("override_amount")), QString::number(amountTicked ? 1 : 0));
    QCOMPARE(written(sent.at("override_tax")), QString::number(taxTicked ? 1 : 0));
    // The fallback "missing" tells a key that was left out from one sent with an empty text. An
    // empty date must be sent as "".
    QCOMPARE(Json::text(sent, "start_date", QStringLiteral("missing")), start);
    QCOMPARE(Json::text(sent, "end_date", QStringLiteral("missing")), end);
}

void TestCustomerServiceForms::optionsAfterTheFieldsShowTheRowsService()
{
    // The catalogue is held back for 400 ms, which leaves time to look at the form while it has
    // only the row to go by.
    _fx.server->script("GET", optionsPath, ScriptedAnswer::jsonText(200, twoOptions).after(400ms));
    auto *form = new CustomerServiceEditScreen(QStringLiteral("57"), rowWith("{}"), nullptr, fixedClock());
    _fx.navigator->open(form);
    QCOMPARE(form->selectedServiceId, std::optional<QString>(QStringLiteral("3")));
    QCOMPARE(form->amount->text(), QStringLiteral("30"));
    // The id is already known, but the list has no entries yet to show it with, so the field has
    // no value until the catalogue arrives.
    QVERIFY(!form->serviceField()->value());
    QTRY_COMPARE(form->serviceField()->value(), std::optional<QString>(QStringLiteral("3")));
    QCOMPARE(form->serviceField()->combo()->currentText(), QStringLiteral("Hosting"));
    // The row's amount stays until a service is chosen.
    QCOMPARE(form->amount->text(), QStringLiteral("30"));
}

void TestCustomerServiceForms::rowDatesBoundThePickers_data()
{
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QDate>("startOpens");
    QTest::addColumn<QDate>("endFirst"); // the end picker's first selectable day
    QTest::addColumn<QDate>("endOpens");
    // The row's dates win over the clock: the start picker opens on the start date, and that date
    // is also the first day the end picker allows.
    QTest::newRow("2024-01-10 to 2024-02-10") << R"({"start_date":"2024-01-10","end_date":"2024-02-10"})"
                                              << QDate(2024, 1, 10) << QDate(2024, 1, 10) << QDate(2024, 2, 10);
    // Texts that cannot be read as dates leave the opening dates of the clock, 5 and 6 March 2025.
    QTest::newRow("texts that are no dates") << R"({"start_date":"soon","end_date":"10/02/2024"})" << QDate(2025, 3, 5)
                                             << QDate(2025, 3, 5) << QDate(2025, 3, 6);
    // With a start but no end, the end picker opens on the day after the start: 10 January gives
    // 11 January.
    QTest::newRow("only a start") << R"({"start_date":"2024-01-10","end_date":null})" << QDate(2024, 1, 10)
                                  << QDate(2024, 1, 10) << QDate(2024, 1, 11);
}

void TestCustomerServiceForms::rowDatesBoundThePickers()
{
    QFETCH(QString, changes);
    QFETCH(QDate, startOpens);
    QFETCH(QDate, endFirst);
    QFETCH(QDate, endOpens);
    CustomerServiceEditScreen *form = openEdit(rowWith(changes.toUtf8().constData()));
    QWidget *dialog = openPicker(form, form->startDateField());
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<CalendarView *>(QStringLiteral("calendar"))->current(), startOpens);
    // Cancelled, so the bounds of the end picker still come from the row's own start date.
    dialog->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
    QTRY_COMPARE(_fx.navigator->top(), form);
    settleEventLoop();

    dialog = openPicker(form, form->endDateField());
    QVERIFY(dialog);
    auto *calendar = dialog->findChild<CalendarView *>(QStringLiteral("calendar"));
    QCOMPARE(calendar->current(), endOpens);
    QVERIFY(calendar->isSelectable(endFirst));
    // Together with the line before, this pins the bound to the exact day.
    QVERIFY(!calendar->isSelectable(endFirst.addDays(-1)));
    // Sets the earliest day allowed, which shows that the bound can be chosen and not only
    // displayed.
    calendar->setCurrent(endFirst);
    dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
    QTRY_COMPARE(_fx.navigator->top(), form);
    settleEventLoop();
    QCOMPARE(form->endDateField()->text(), endFirst.toString(Qt::ISODate));
}

void TestCustomerServiceForms::choosingAServiceClearsTheRowsFlags()
{
    CustomerServiceEditScreen *form = openEdit(rowWith(R"({"override_amount":1,"override_tax":1})"));
    QVERIFY(form->overrideAmountBox()->isChecked() && form->overrideTaxBox()->isChecked());
    // A service chosen by the user replaces the row's own amount of 30 with the catalogue's and
    // drops both overrides, just as in the create form.
    chooseItem(form->serviceField(), QStringLiteral("1"));
    QCOMPARE(form->amount->text(), QStringLiteral("9.50"));
    QVERIFY(!form->overrideAmountBox()->isChecked() && !form->overrideTaxBox()->isChecked());
    QVERIFY(!form->overrideAmount && !form->overrideTax);
}

void TestCustomerServiceForms::demoAnswersAndKeepsTheEdit()
{
    DemoBackend demo(*_fx.server);
    _fx.server->clearScripts();
    // clearScripts() has also removed the answer for the synchronisation set in init(), and the
    // save below needs it again.
    _fx.server->script("POST", checkPath,
                       ScriptedAnswer::jsonText(200, R"({"has_changes":false,"events":[],"last_sync_time":"x"})"));
    Json::Object row;
    // Takes service 301 from the demo records, so the form opens on a row that the backend can
    // find again when the edit arrives.
    for (const Json::Value &service : demo.rows(QStringLiteral("CustomerService"))) {
        if (Json::integer(service.get_object(), "id") == 301)
            row = service.get_object();
    }
    auto *form = new CustomerServiceEditScreen(Json::text(row, "customer_id"), row, nullptr, fixedClock());
    _fx.navigator->open(form);
    // The form lists the whole catalogue of the demo backend, not just a first page of it.
    QTRY_COMPARE(form->serviceOptions.size(), demo.rows(QStringLiteral("Service")).size());
    QCOMPARE(form->serviceField()->combo()->currentText(), QStringLiteral("Managed backup"));
    QVERIFY(form->overrideAmountBox()->isChecked());
    // Amounts come as the catalogue keeps them, numbers and texts.
    chooseItem(form->serviceField(), QStringLiteral("14"));
    QCOMPARE(form->amount->text(), QStringLiteral("800"));
    chooseItem(form->serviceField(), QStringLiteral("12"));
    QCOMPARE(form->amount->text(), QStringLiteral("350"));
    pasteInto(form->quantityField(), QStringLiteral("6"));
    const QPointer<CustomerServiceEditScreen> alive(form);
    form->submitButton()->click();
    QTRY_VERIFY(!alive);
    QCOMPARE(barTexts(), QStringList{QStringLiteral("Customer Service is saved successfully")});
    for (const Json::Value &service : demo.rows(QStringLiteral("CustomerService"))) {
        const Json::Object &stored = service.get_object();
        if (Json::integer(stored, "id") != 301)
            continue;
        QCOMPARE(Json::text(stored, "quantity"), QStringLiteral("6"));
        // Becomes 0 although the row came with the box ticked, because choosing a service has
        // cleared it. The fallback of -1 makes a missing member fail too.
        QCOMPARE(Json::integer(stored, "override_amount", -1), 0);
        // The model's name tells the server where to look and must not end up in the stored row.
        QVERIFY(!stored.contains("model"));
    }

    // A row the server does not know is refused.
    _fx.messenger->bars.clear();
    auto *unknown = new CustomerServiceEditScreen(QStringLiteral("57"), rowWith(R"({"id":9999})"), nullptr);
    _fx.navigator->open(unknown);
    unknown->submitButton()->click();
    // The wait covers both the arrival of the message and its being the only one. The form then
    // has to stay open, as after any refusal.
    QTRY_COMPARE(barTexts(), QStringList{QStringLiteral("Not updated")});
    QVERIFY(isOpen(unknown));
}

QTEST_MAIN(TestCustomerServiceForms)
#include "test_customer_service_forms.moc"
