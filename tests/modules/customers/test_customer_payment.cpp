// The customer payment: the payment-account look-up, the sheet's fields and
// checks, the request body, every way a payment ends, and one payment at a time.
#include "Api/sync_stream_manager.h"
#include "demo_backend.h"
#include "modules/customers/add_payment_sheet.h"
#include "modules/customers/customer_card.h"
#include "modules/customers/customer_payment_api.h"
#include "modules/customers/customer_view_screen.h"
#include "platform/date_dialogs.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "shared/components/list_frame.h"
#include "shared/local/app_logger.h"
#include "shared/utilities/list_page_model.h"
#include "support/api_fixture.h"
#include "support/list_routes.h"
#include "widgets/address/address_dropdown.h"
#include "widgets/formFields/outlined_text_field.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>

using namespace std::chrono_literals;

// Table columns travel through Qt's meta-type system, so a type given to QTest::addColumn and read
// back with QFETCH has to be declared to it.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

const QString paymentRoute = QStringLiteral("/api/addCustomerPayment");
const QString accountsRoute = QStringLiteral("/api/getListOfPaymentAccounts");

// The ids are JSON numbers here, while the request body expected further down carries them as the
// texts "7" and "3"; the conversion is part of what the tests check.
const Json::Object payingCustomer{{"id", 7}, {"organization_id", 3}, {"name", "Dana"}};

QString today()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

// One expected snack bar. outcomes() compares each of these fields with the bar that the messenger
// recorded at the same position.
struct Bar {
    QString text;
    QRgb color;
    std::chrono::milliseconds duration;
};

} // namespace

// This has to stand at global scope and after the struct. Declaring Bar is enough for the
// QList<Bar> column too, as Qt derives the list's meta-type from its element.
Q_DECLARE_METATYPE(Bar)

class TestCustomerPayment : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init() and cleanup() around each test function, and around each row of a table,
    // so no row sees the state of the one before.
    void init();
    void cleanup();

    void lookupAsksForTheFirstOrganisation_data();
    void lookupAsksForTheFirstOrganisation();
    void lookupFailuresLeaveNoAccount_data();
    void lookupFailuresLeaveNoAccount();
    void screenHandsItsAccountsToTheSheet();

    void wholeAmountIsSentAsAReal();
    void invalidFieldsSendNothing_data();
    void invalidFieldsSendNothing();
    void datePickerOpensOnToday();

    void outcomes_data();
    void outcomes();
    void noBalanceBarClosesTheSheet();
    void onePaymentAtATime();
    void lookupWaitsPaymentGivesUpAfterItsTimeOut();
    void stalledPaymentGuardsTheCustomerAcrossSheets();
    void demoRecordsAPaymentOnce();

private:
    AddPaymentSheet *openSheet(double amount = 0.0);
    void choose(const QString &account);
    void submitWith(const QString &account, const QString &amount);
    // The pointer is tested first because it turns null once the sheet is deleted. A sheet that
    // has left the routes counts as closed even while its object still exists.
    bool sheetOpen() const { return _sheet && _navigator->routes().contains(_sheet.data()); }

    // Declared before the navigator, so if cleanup() did not run, the widgets would still be
    // destroyed before the fixture.
    ApiFixture _api;
    std::unique_ptr<Navigator> _navigator;
    // Follows the sheet without owning it. openSheet() points it at the newest sheet, so an
    // earlier one is no longer reachable from here.
    QPointer<AddPaymentSheet> _sheet;
};

void TestCustomerPayment::init()
{
    // Has to come first: the log folder below lies in the home directory that the fixture sets up.
    QVERIFY(_api.setUp());
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    _navigator = std::make_unique<Navigator>();
    _navigator->resize(900, 800);
    // A blank page lies at the bottom, so closing the sheet still leaves a route on the navigator.
    _navigator->open(new QWidget);
    // A child widget reports isVisible() only when its window is shown, which the progress circle
    // check in onePaymentAtATime() relies on.
    _navigator->show();
}

void TestCustomerPayment::cleanup()
{
    // The widgets go first. The event loop then gets its turn while the stream manager, the server
    // and the logger are still in place for whatever is pending.
    _navigator.reset();
    settleEventLoop();
    SyncStreamManager::setInstance(nullptr);
    _api.tearDown();
    AppLogger::setInstance(nullptr);
}

// Opens a sheet with two fixed accounts, "11" and "12", so a payment test needs no account
// look-up. An amount left out shows as "0.0" in the field.
AddPaymentSheet *TestCustomerPayment::openSheet(double amount)
{
    const Json::Array accounts =
        parsed(R"([{"id":"11","name":"Front desk cash"},{"id":"12","name":"Card terminal"}])").as_array();
    _sheet = new AddPaymentSheet(accounts, payingCustomer, amount, QStringLiteral("tok"));
    RouteOptions options;
    options.kind = RouteKind::BottomSheet;
    options.scrollControlled = true;
    _navigator->open(_sheet, options);
    return _sheet;
}

// Picks an account by its id, not its name. A failed QVERIFY here leaves only this function: the
// test is marked as failed, but the caller goes on.
void TestCustomerPayment::choose(const QString &account)
{
    QComboBox *combo = _sheet->accountField()->combo();
    const int index = combo->findData(account);
    QVERIFY(index >= 0);
    combo->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(), which QComboBox keeps for a choice made by the
    // user, so the signal is sent by hand.
    emit combo->activated(index);
}

// Fills the sheet as a person would and presses the button. An empty account means "leave the
// choice as it is", whereas an empty amount clears the field.
void TestCustomerPayment::submitWith(const QString &account, const QString &amount)
{
    if (!account.isEmpty())
        choose(account);
    QLineEdit *field = _sheet->amountField()->lineEdit();
    // With the old text selected, the first key typed replaces it: "2.5" becomes "5", not "2.55".
    field->selectAll();
    QTest::keyClicks(field, amount);
    // Typing an empty string sends no key at all, so Backspace is needed to delete the selected
    // text.
    if (amount.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    QTest::mouseClick(_sheet->submitButton(), Qt::LeftButton);
}

void TestCustomerPayment::lookupAsksForTheFirstOrganisation_data()
{
    QTest::addColumn<QString>("record"); // empty: none stored
    QTest::addColumn<QString>("body");   // empty: nothing asked
    QTest::newRow("first organisation") << R"({"organizations":[{"id":1},{"id":2}]})"
                                        << R"({"organization_id":1})";
    // The id keeps its JSON type on the way out: the number 1 is sent as 1, the text "9" as "9".
    QTest::newRow("id as text") << R"({"organizations":[{"id":"9"}]})"
                                << R"({"organization_id":"9"})";
    QTest::newRow("no organisation") << R"({"organizations":[]})"
                                     << "";
    QTest::newRow("no list") << R"({"name":"Dana"})"
                             << "";
    QTest::newRow("no user record") << ""
                                    << "";
}

// Stores a user record, runs the look-up and checks both sides: what was asked of the server and
// which accounts came back.
void TestCustomerPayment::lookupAsksForTheFirstOrganisation()
{
    QFETCH(QString, record);
    QFETCH(QString, body);
    if (!record.isEmpty())
        run(HiveService::writeData(QStringLiteral("authUser"), parsed(record)));
    // Scripted for the rows that should ask nothing as well, so a stray request shows up in the
    // recorded list. The key 103 stands before 101 so that sorting by key would be noticed.
    _api.server->script("POST", accountsRoute,
                        ScriptedAnswer::jsonText(200, R"({"103":"Card terminal","101":"Front desk cash"})"));
    const Json::Array accounts = run(CustomerPaymentApi::getListOfPaymentAccounts());
    const QList<RecordedRequest> asked = _api.server->requestsTo(accountsRoute);
    if (body.isEmpty()) {
        QVERIFY(asked.isEmpty());
        QVERIFY(accounts.empty());
        return;
    }
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].body, body.toUtf8());
    // The look-up is given no token by its caller, so this shows that it finds the token by
    // itself.
    QCOMPARE(asked[0].header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(asked[0].header("Content-Type"), QByteArray("application/json"));
    // In the answer's order.
    QCOMPARE(written(accounts),
             QStringLiteral(R"([{"id":"103","name":"Card terminal"},{"id":"101","name":"Front desk cash"}])"));
}

void TestCustomerPayment::lookupFailuresLeaveNoAccount_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    // The body would be a good answer on its own, so it has to be the status 403 that leaves the
    // list empty.
    QTest::newRow("refused") << ScriptedAnswer::jsonText(403, R"({"101":"Front desk cash"})");
    QTest::newRow("not JSON") << ScriptedAnswer::text(200, "<html>");
    // Valid JSON with status 200, but an array where the look-up needs an object of ids and names.
    QTest::newRow("a list") << ScriptedAnswer::jsonText(200, R"(["Front desk cash"])");
    QTest::newRow("no connection") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset);
}

void TestCustomerPayment::lookupFailuresLeaveNoAccount()
{
    QFETCH(ScriptedAnswer, answer);
    run(HiveService::writeData(QStringLiteral("authUser"), parsed(R"({"organizations":[{"id":1}]})")));
    _api.server->script("POST", accountsRoute, answer);
    QVERIFY(run(CustomerPaymentApi::getListOfPaymentAccounts()).empty());
    // One request shows that the look-up did ask, and so failed on the answer rather than for want
    // of an organisation. It also shows that nothing was retried.
    QCOMPARE(_api.server->requestsTo(accountsRoute).size(), 1);
    // A failed look-up is silent: the caller gets an empty list and no bar is shown.
    QVERIFY(_api.messenger->bars.isEmpty());
}

// Goes the whole way from the customer list to a recorded payment, with the accounts and the
// amount coming from the screen instead of openSheet().
void TestCustomerPayment::screenHandsItsAccountsToTheSheet()
{
    // The record has to be stored before the screen opens, since the look-up takes the
    // organisation from it.
    run(HiveService::writeData(QStringLiteral("authUser"), parsed(R"({"organizations":[{"id":1}]})")));
    _api.server->script("POST", accountsRoute, ScriptedAnswer::jsonText(200, R"({"101":"Front desk cash"})"));
    scriptListStart(*_api.server);
    // The amount is held in hundredths: 1250 is shown as 12.5 in the sheet's field and as $12.5 on
    // the card.
    _api.server->script("POST", QStringLiteral("/api/fetchData"),
                        ScriptedAnswer::jsonText(200, R"({"data":[{"id":7,"organization_id":3,
                          "last_transaction":{"amount":1250,"type":"Invoice"}}],"total":1})"));
    auto *screen = new CustomerViewScreen;
    _navigator->open(screen);
    // Accounts and customers come from separate requests, so both have to be awaited before the
    // button on the card is pressed.
    QTRY_COMPARE(screen->paymentAccounts().size(), std::size_t(1));
    QTRY_VERIFY(!screen->pages()->loading());
    auto *grid = qobject_cast<QGridLayout *>(screen->frame()->cards()->widget()->layout());
    auto *card = qobject_cast<CustomerCard *>(grid->itemAt(0)->widget());
    QTest::mouseClick(card->addPaymentButton(), Qt::LeftButton);
    _sheet = qobject_cast<AddPaymentSheet *>(_navigator->top());
    QVERIFY(_sheet);
    QCOMPARE(_sheet->accountField()->names(), QStringList{"Front desk cash"});
    // Even a single account is not chosen in advance, which is why choose() is needed before the
    // submit below.
    QVERIFY(!_sheet->accountField()->value());
    QCOMPARE(_sheet->amountField()->text(), QStringLiteral("12.5"));

    // A recorded payment does not reload the list: the card keeps what it showed.
    _api.server->script("POST", paymentRoute, ScriptedAnswer::jsonText(201, R"({"message":"ok","amount":12.5})"));
    choose(QStringLiteral("101"));
    QTest::mouseClick(_sheet->submitButton(), Qt::LeftButton);
    QTRY_COMPARE(_api.messenger->bars.size(), 2);
    QCOMPARE(_api.messenger->bars.last().text, QStringLiteral("Amount: $12.5"));
    // That something does not happen cannot be polled for, so this pause gives an unwanted reload
    // the time to reach the server.
    QTest::qWait(50);
    QCOMPARE(_api.server->requestsTo(QStringLiteral("/api/fetchData")).size(), 1);
    QCOMPARE(card->accountSummary()->text(), QStringLiteral("$12.5"));
}

// The body is compared as text, which fixes the order of the keys and the form of the amount: "12"
// typed goes out as 12.0, not 12.
void TestCustomerPayment::wholeAmountIsSentAsAReal()
{
    _api.server->script("POST", paymentRoute, ScriptedAnswer::jsonText(201, "{}"));
    openSheet();
    QCOMPARE(_sheet->amountField()->text(), QStringLiteral("0.0"));
    submitWith(QStringLiteral("12"), QStringLiteral("12"));
    // The request reaches the server only once the event loop runs. Waiting for it also ensures
    // that first() below has an element.
    QTRY_COMPARE(_api.server->requestsTo(paymentRoute).size(), 1);
    const RecordedRequest sent = _api.server->requestsTo(paymentRoute).first();
    QCOMPARE(QString::fromUtf8(sent.body),
             QStringLiteral(R"({"customer_id":"7","organization_id":"3","account":"12","amount":12.0,"date_entry":")") +
                 today() + QStringLiteral("\"}"));
    QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
}

void TestCustomerPayment::invalidFieldsSendNothing_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("accountMarked");
    QTest::addColumn<bool>("amountMarked");
    QTest::newRow("no account") << ""
                                << "12" << true << false;
    QTest::newRow("empty amount") << "11"
                                  << "" << false << true;
    QTest::newRow("amount not a number") << "11"
                                         << "x" << false << true;
    QTest::newRow("negative amount") << "11"
                                     << "-5" << false << true;
    QTest::newRow("neither") << ""
                             << "x" << true << true;
}

void TestCustomerPayment::invalidFieldsSendNothing()
{
    QFETCH(QString, account);
    QFETCH(QString, amount);
    // The flag is turned into an optional further down: an empty string when the field is marked,
    // nullopt when it is not, so an error without text stays distinct from no error.
    QFETCH(bool, accountMarked);
    QFETCH(bool, amountMarked);
    // 2.5 is a valid amount, so in the rows that expect a marked amount it is the text put in its
    // place that fails.
    openSheet(2.5);
    submitWith(account, amount);
    QTest::qWait(50);
    QVERIFY(_api.server->requestsTo(paymentRoute).isEmpty());
    QVERIFY(sheetOpen());
    // Marked without any message text.
    QCOMPARE(_sheet->accountField()->error(), accountMarked ? std::optional(QString()) : std::nullopt);
    QCOMPARE(_sheet->amountField()->errorText(), QString());
    // validate() returns true for a good amount, hence the negation: "-5" gives false, which
    // matches amountMarked being true.
    QCOMPARE(!_sheet->amountField()->validate(), amountMarked);
}

void TestCustomerPayment::datePickerOpensOnToday()
{
    openSheet();
    QLineEdit *date = _sheet->dateField()->lineEdit();
    // The field takes no typing, so the dialog is the way to change the day.
    QVERIFY(date->isReadOnly());
    QCOMPARE(date->text(), today());

    // Dismissed: nothing changes.
    QTest::mouseClick(date, Qt::LeftButton);
    QCOMPARE(_navigator->top()->objectName(), QStringLiteral("dateDialog"));
    auto *calendar = _navigator->top()->findChild<CalendarView *>();
    QCOMPARE(calendar->current(), QDate::currentDate());
    // The key moves the calendar on by one day, so cancelling has a change to throw away.
    QTest::keyClick(calendar, Qt::Key_Right);
    QTest::mouseClick(_navigator->top()->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
    QTRY_COMPARE(_navigator->top(), _sheet.data());
    QCOMPARE(date->text(), today());

    // Picked: the field takes the day; the next opening starts at today again.
    QTest::mouseClick(date, Qt::LeftButton);
    // Each opening has its own dialog, so the calendar is looked up again; the pointer from the
    // dismissed one must not be used.
    calendar = _navigator->top()->findChild<CalendarView *>();
    QTest::keyClick(calendar, Qt::Key_Right);
    QTest::mouseClick(_navigator->top()->findChild<QPushButton *>(QStringLiteral("ok")), Qt::LeftButton);
    QTRY_COMPARE(date->text(), QDate::currentDate().addDays(1).toString(Qt::ISODate));
    QTest::mouseClick(date, Qt::LeftButton);
    QCOMPARE(_navigator->top()->findChild<CalendarView *>()->current(), QDate::currentDate());
}

void TestCustomerPayment::outcomes_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QList<Bar>>("bars");
    // The colours are written as alpha, red, green and blue, with FF for fully opaque.
    const QRgb green = 0xFF4CAF50, blue = 0xFF2196F3, red = 0xFFF44336;

    // The answer's amount wins over the typed one: the sheet submits 12, yet the second bar says
    // $50.
    QTest::newRow("201 with message and amount") << ScriptedAnswer::jsonText(201, R"({"message":"ok","amount":50})")
                                                 << true << QList<Bar>{{"ok", green, 3s}, {"Amount: $50", blue, 2s}};
    // With no amount in the answer, the second bar falls back on the typed text, "12".
    QTest::newRow("201 with a message only")
        << ScriptedAnswer::jsonText(201, R"({"message":"Payment recorded"})") << true
        << QList<Bar>{{"Payment recorded", green, 3s}, {"Amount: $12", blue, 2s}};
    // Status 201 closes the sheet by itself. Without a message neither bar appears, not even the
    // one for the amount.
    QTest::newRow("201 without message") << ScriptedAnswer::jsonText(201, "{}") << true << QList<Bar>{};
    QTest::newRow("201 not JSON: the payment stands") << ScriptedAnswer::text(201, "Created") << true << QList<Bar>{};
    QTest::newRow("400 without message") << ScriptedAnswer::jsonText(400, "{}") << false
                                         << QList<Bar>{{"Failed to add payment", red, 4s}};
    QTest::newRow("422 with message") << ScriptedAnswer::jsonText(422, R"({"message":"The amount is too large."})")
                                      << false << QList<Bar>{{"The amount is too large.", red, 4s}};
    // With status 200 the message decides. This one counts as success, and a fixed text is shown
    // in place of the server's words, with no bar for the amount.
    QTest::newRow("200 added successfully")
        << ScriptedAnswer::jsonText(200, R"({"message":"Payment added successfully to the ledger"})") << true
        << QList<Bar>{{"Payment processed successfully!", green, 3s}};
    // The same status as the row above with a different message leaves the sheet open and shows
    // that message in red.
    QTest::newRow("200 other message") << ScriptedAnswer::jsonText(200, R"({"message":"Nothing done"})") << false
                                       << QList<Bar>{{"Nothing done", red, 4s}};
    QTest::newRow("500 not JSON") << ScriptedAnswer::text(500, "<html>") << false
                                  << QList<Bar>{{"Failed to add payment", red, 4s}};
}

void TestCustomerPayment::outcomes()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(bool, closed);
    QFETCH(QList<Bar>, bars);
    _api.server->script("POST", paymentRoute, answer);
    openSheet();
    submitWith(QStringLiteral("11"), QStringLiteral("12"));
    // A closing sheet can be deleted during the wait, so the pointer is tested before isPaying()
    // is called on it.
    QTRY_VERIFY(!_sheet || !_sheet->isPaying());
    QTRY_COMPARE(sheetOpen(), !closed);
    // Comparing the counts first catches a surplus bar and keeps the index in the loop within the
    // recorded list.
    QCOMPARE(_api.messenger->bars.size(), bars.size());
    for (int i = 0; i < bars.size(); ++i) {
        const SnackBar &shown = _api.messenger->bars[i];
        QCOMPARE(shown.text, bars[i].text);
        QCOMPARE(shown.background, QColor::fromRgba(bars[i].color));
        QCOMPARE(shown.duration, bars[i].duration);
        QVERIFY(!shown.staysUntilClosed());
    }
    if (!closed) {
        // Ready for another submit with the same values.
        QCOMPARE(_sheet->amountField()->text(), QStringLiteral("12"));
        QCOMPARE(_sheet->accountField()->value(), std::optional(QStringLiteral("11")));
        QCOMPARE(_sheet->dateField()->text(), today());
        QVERIFY(_sheet->submitButton()->isEnabled());
    }
}

// This answer has the same status, 422, as a red refusal in outcomes_data(); the message alone
// turns it into an orange bar that stays and offers an action.
void TestCustomerPayment::noBalanceBarClosesTheSheet()
{
    _api.server->script("POST", paymentRoute,
                        ScriptedAnswer::jsonText(422, R"({"message":"Customer has no outstanding balance"})"));
    openSheet(2.5);
    submitWith(QStringLiteral("12"), QString());
    // The amount is required: nothing went out yet.
    QVERIFY(_api.server->requestsTo(paymentRoute).isEmpty());
    // The empty account keeps "12" from the first attempt, so only the amount has to be filled in
    // again.
    submitWith(QString(), QStringLiteral("5"));
    QTRY_COMPARE(_api.messenger->bars.size(), 1);
    const SnackBar bar = _api.messenger->bars.first();
    QCOMPARE(bar.text, QStringLiteral("Customer has no outstanding balance"));
    QCOMPARE(bar.background, QColor::fromRgba(0xFFFF9800));
    QVERIFY(bar.staysUntilClosed());
    QVERIFY(bar.action);
    QCOMPARE(bar.action->label, QStringLiteral("View Balance"));
    QCOMPARE(bar.action->color, QColor(Qt::white));
    QVERIFY(sheetOpen());
    // The action is called directly, as pressing the bar's button would do. The sheet was still
    // open just before, so it is the action that closes it.
    bar.action->onPressed();
    QTRY_VERIFY(!sheetOpen());
}

void TestCustomerPayment::onePaymentAtATime()
{
    // The delay keeps the payment under way while the checks below run.
    _api.server->script("POST", paymentRoute,
                        ScriptedAnswer::jsonText(201, R"({"message":"ok","amount":5})").after(300ms));
    openSheet();
    choose(QStringLiteral("11"));
    // The amount is left at "0.0" and is still sent: zero passes the sheet's check, unlike a
    // negative amount.
    QTest::mouseClick(_sheet->submitButton(), Qt::LeftButton);
    QTest::mouseClick(_sheet->submitButton(), Qt::LeftButton);
    // A disabled button swallows the second click, so submit() is also called directly to test the
    // guard behind the button.
    _sheet->submit();
    QVERIFY(_sheet->isPaying());
    QVERIFY(!_sheet->submitButton()->isEnabled());
    QVERIFY(_sheet->submitButton()->findChild<ProgressCircle *>()->isVisible());
    QTRY_COMPARE(_api.server->requestsTo(paymentRoute).size(), 1);

    // The sheet can be closed while the payment is under way; its answer still shows.
    _navigator->pop();
    QVERIFY(!sheetOpen());
    QTRY_COMPARE(_api.messenger->bars.size(), 2);
    QCOMPARE(_api.messenger->bars.first().text, QStringLiteral("ok"));
    // Counted again after the answer, to show that the extra presses were dropped and not kept for
    // later.
    QCOMPARE(_api.server->requestsTo(paymentRoute).size(), 1);
}

void TestCustomerPayment::lookupWaitsPaymentGivesUpAfterItsTimeOut()
{
    // Every call with a time-out gives up after 50 ms here.
    ApiClient::setTimeoutOverride(50ms);
    run(HiveService::writeData(QStringLiteral("authUser"), parsed(R"({"organizations":[{"id":1}]})")));
    _api.server->script("POST", accountsRoute,
                        ScriptedAnswer::jsonText(200, R"({"101":"Front desk cash"})").after(300ms));
    // The answer takes 300 ms against an override of 50 ms and still arrives, so the look-up runs
    // without a time-out.
    QCOMPARE(run(CustomerPaymentApi::getListOfPaymentAccounts()).size(), std::size_t(1));

    _api.server->script("POST", paymentRoute, ScriptedAnswer::jsonText(201, R"({"message":"ok"})").after(300ms));
    const Result<Json::Object> paid = run(CustomerPaymentApi::addCustomerPayment(
        QStringLiteral("101"), QStringLiteral("7"), QStringLiteral("3"), today(), 5.0, QStringLiteral("tok")));
    // Put back before the checks, because a failing check leaves the function at once and would
    // skip this line.
    ApiClient::setTimeoutOverride(testTimeout);
    QVERIFY(!paid.ok());
    // The server would have answered 201 later on, so the error speaks of an unknown outcome and
    // not of a refusal.
    QCOMPARE(paid.error(), CustomerPaymentApi::unknownText);
    // Giving up also releases the guard for the customer; otherwise no further payment could be
    // sent for this id.
    QVERIFY(!CustomerPaymentApi::isPaying(QStringLiteral("7")));
}

void TestCustomerPayment::stalledPaymentGuardsTheCustomerAcrossSheets()
{
    // Long enough to close the sheet, open another and press again before the first call ends, yet
    // short enough for the QTRY wait that follows.
    ApiClient::setTimeoutOverride(600ms);
    _api.server->script("POST", paymentRoute, ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang));
    int balanceReads = 0;
    openSheet();
    // Only the first sheet gets a reader, so the count of 1 below shows that its payment still
    // asks for the balance after that sheet was closed.
    _sheet->setBalanceReader([&balanceReads] { ++balanceReads; });
    submitWith(QStringLiteral("11"), QStringLiteral("40"));
    QTRY_COMPARE(_api.server->requestsTo(paymentRoute).size(), 1);

    // Closed and opened again while the first is under way: a press sends nothing.
    _navigator->pop();
    QVERIFY(!sheetOpen());
    openSheet();
    submitWith(QStringLiteral("11"), QStringLiteral("40"));
    // Gives a wrongly sent second request the chance to arrive before the count is taken.
    settleEventLoop();
    QCOMPARE(_api.server->requestsTo(paymentRoute).size(), 1);
    QVERIFY(_api.messenger->bars.isEmpty());

    // The minute (here shortened) passes: the person is told the outcome is unknown.
    QTRY_COMPARE(_api.messenger->bars.size(), 1);
    ApiClient::setTimeoutOverride(testTimeout);
    const SnackBar bar = _api.messenger->bars.first();
    QCOMPARE(bar.text, QStringLiteral("The payment may not have been recorded; check the balance"));
    QCOMPARE(bar.background, QColor::fromRgba(0xFFFF9800));
    QCOMPARE(balanceReads, 1);
    // The guard goes by customer id, not by sheet, which is why the second sheet was held back and
    // is free again now.
    QVERIFY(!CustomerPaymentApi::isPaying(QStringLiteral("7")));
    // The second sheet sends again once the first call has ended.
    _api.server->script("POST", paymentRoute, ScriptedAnswer::jsonText(201, "{}"));
    // The second sheet still holds its account and amount, so a press is enough.
    QTest::mouseClick(_sheet->submitButton(), Qt::LeftButton);
    QTRY_COMPARE(_api.server->requestsTo(paymentRoute).size(), 2);
}

// Runs the payment calls against the demo's own data instead of scripted answers, and follows one
// customer from owing an invoice to owing nothing.
void TestCustomerPayment::demoRecordsAPaymentOnce()
{
    DemoBackend demo(*_api.server);
    run(HiveService::writeData(QStringLiteral("authUser"), parsed(R"({"organizations":[{"id":1}]})")));
    QCOMPARE(written(run(CustomerPaymentApi::getListOfPaymentAccounts())),
             QStringLiteral(R"([{"id":"101","name":"Front desk cash"},{"id":"102","name":"Business chequing"},)"
                            R"({"id":"103","name":"Card terminal"}])"));

    // Harbor Dental Group owes its last invoice.
    const auto harbor = [&demo]() -> Json::Object {
        for (const Json::Value &row : demo.rows(QStringLiteral("Customer")))
            if (Json::integer(row.as_object(), "id") == 57)
                return row.as_object();
        return {};
    };
    QCOMPARE(written(harbor().at("last_transaction")), QStringLiteral(R"({"amount":125000,"type":"Invoice"})"));
    // 1250.0 settles the invoice in full: the record holds 125000 hundredths.
    const Result<Json::Object> paid = run(CustomerPaymentApi::addCustomerPayment(
        QStringLiteral("102"), QStringLiteral("57"), QStringLiteral("1"), today(), 1250.0, QStringLiteral("tok")));
    QVERIFY(paid.ok());
    const CustomerPaymentApi::Outcome recorded = CustomerPaymentApi::outcomeOf(paid, QStringLiteral("1250"));
    QCOMPARE(recorded.kind, CustomerPaymentApi::Outcome::Kind::Recorded);
    QCOMPARE(recorded.text, QStringLiteral("Payment recorded"));
    // The typed text handed to outcomeOf() was "1250"; the ".0" shows that the amount comes from
    // the answer.
    QCOMPARE(recorded.amountText, QStringLiteral("1250.0"));
    // The amount stays the same and only the type changes from Invoice to Payment; the next
    // attempt is then refused for lack of a balance.
    QCOMPARE(written(harbor().at("last_transaction")), QStringLiteral(R"({"amount":125000,"type":"Payment"})"));

    // Now it owes nothing.
    const Result<Json::Object> again = run(CustomerPaymentApi::addCustomerPayment(
        QStringLiteral("102"), QStringLiteral("57"), QStringLiteral("1"), today(), 10.0, QStringLiteral("tok")));
    QCOMPARE(again.error(), QStringLiteral("Customer has no outstanding balance"));
    QCOMPARE(CustomerPaymentApi::outcomeOf(again, QStringLiteral("10")).kind,
             CustomerPaymentApi::Outcome::Kind::NoBalance);
    // An account the organisation does not have is refused.
    QVERIFY(!run(CustomerPaymentApi::addCustomerPayment(QStringLiteral("999"), QStringLiteral("63"),
                                                        QStringLiteral("1"), today(), 10.0, QStringLiteral("tok")))
                 .ok());
}

// Creates the QApplication that widgets need. The moc file is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestCustomerPayment)
#include "test_customer_payment.moc"
