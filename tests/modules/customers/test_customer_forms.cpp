// The customer create and edit forms against the stand-in backend: what the
// outbox's replay puts on the wire, the checks, the look-ups, the rows and
// blocks, and what happens when the outbox refuses.
#include "demo_backend.h"
#include "modules/customers/customer_create_screen.h"
#include "modules/customers/customer_details_screen.h"
#include "modules/customers/customer_edit_screen.h"
#include "platform/date_dialogs.h"
#include "platform/navigator.h"
#include "shared/components/default_button.h"
#include "support/outbox_fixture.h"
#include "support/recorders.h"
#include "support/stored_flags.h"
#include "widgets/address/address_widget.h"
#include "widgets/formFields/labelled_dropdown.h"
#include "widgets/formFields/outlined_text_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// createPath and editPath are read back after the outbox has been replayed. provincesPath belongs
// to a look-up made while a form is open.
const QString createPath = QStringLiteral("/api/create");
const QString editPath = QStringLiteral("/api/edit");
// Provinces are asked for by POST with the country code in the body, so scripts for this path name
// "POST" where the other look-ups scripted here name "GET".
const QString provincesPath = QStringLiteral("/api/getProvinces");

// Every key of a customer but "billing_end_date", with a stored password.
const char *storedCustomer =
    R"({"id":42,"account_id":4100,"is_business":1,"organization_name":"Acme","department":"Sales",)"
    R"("remote_access":1,"username":"acme","password":"digest","activate":1,"billing_frequency":"monthly",)"
    R"("billing_start_date":"2026-01-01","salutation":"dr","name":"Ann Lee","email":"ann@acme.example",)"
    R"("phone":"555 0100","unit":"Suite 2","address":"1 Main St","city":"Toronto","prov":"ON","country":"CA",)"
    R"("postal":"M5J 0B8","other_addresses":[],"other_contacts":[],"language":"en"})";

// Builds a stored customer in three steps, and their order counts: the base record with an end
// date, then the patch, then the removal. A key given in both patch and without is therefore gone.
// A patched value replaces the old one whole: a patch with "other_contacts" swaps the complete
// array and merges nothing into it.
Json::Object customerWith(const QString &patch, const QString &without = {})
{
    Json::Object customer = parsed(storedCustomer).as_object();
    // With an end date stored, an unchanged edit has nothing to send for it.
    // unchangedEditSendsTheLists() goes round this helper and finds "billing_end_date":"" in its
    // body.
    customer["billing_end_date"] = "2026-12-31";
    // Empty text is not a JSON document, so "no changes" is parsed as an empty object.
    const Json::Value changes = parsed(patch.isEmpty() ? QStringLiteral("{}") : patch);
    for (const auto &entry : changes.as_object())
        customer[entry.key()] = entry.value();
    // Erasing leaves the key missing altogether, which the edit form treats differently from a
    // null or an empty text, as the rows of editRules_data() show.
    if (!without.isEmpty())
        customer.erase(without.toStdString());
    return customer;
}

// Gives the day as yyyy-MM-dd, the form in which a new customer's start date is both shown in its
// field and sent.
QString today()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

} // namespace

// Most tests take the same path: open a form on the navigator, wait for its look-ups, work its
// fields as a user would, press save, wait until the form has left the navigator, then replay the
// outbox and compare the bodies the server got. Qt Test runs init() and cleanup() around each test
// and each data row, so scripts, queued items and demo rows start afresh every time. A slot ending
// in _data supplies the rows that its namesake fetches by column name.
class TestCustomerForms : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void createSendsTheBodyAsTyped();
    void accountNumber_data();
    void accountNumber();
    void checksRefuseSave_data();
    void checksRefuseSave();
    void saveShowsTheFirstEmptyField_data();
    void saveShowsTheFirstEmptyField();
    void countryChoicesReloadProvinces();
    void anEarlierCountrysLateProvincesStayOut();
    void deleteRemovesThePressedOne_data();
    void deleteRemovesThePressedOne();
    void sameCustomerTwiceQueuesOne_data();
    void sameCustomerTwiceQueuesOne();

    void unchangedEditSendsTheLists();
    void editRules_data();
    void editRules();
    void editFlagsFollowTheStoredMeaning_data();
    void editFlagsFollowTheStoredMeaning();
    void unreadableMembersLeaveOnlyTheirFields();
    void editOffersItsOwnFrequencyLast();
    void otherAddressesWaitForTheirOwnCountries();
    void editDatePickersAreIndependent();

    void refusedOutboxKeepsTheForm_data();
    void refusedOutboxKeepsTheForm();
    void answersAfterClosingChangeNothing();
    void demoNumbersWrittenCustomers();

private:
    // The form is handed to the navigator and destroyed once a save succeeds, so after that the
    // returned pointer serves only for asking isOpen().
    CustomerCreateScreen *openCreate();
    // Opens the details screen first and the edit form on top, which makes the navigator three
    // deep. A successful edit closes both and brings the depth back to 1.
    CustomerEditScreen *openEdit(const Json::Object &customer);
    // Waits until only `left` look-ups (and, for a create, no account number) are outstanding.
    bool loaded(CustomerFormFrame *form, int left = 0);
    // Looks the pointer up among the navigator's routes and reads nothing from the form, so it can
    // be polled while the form is going away.
    bool isOpen(QWidget *form) const;

    // A field of the main form; rows and blocks have fields of the same names.
    template <typename T> static T *field(CustomerFormFrame *form, const char *name);
    static void type(CustomerFormFrame *form, const char *name, const QString &text);
    static void choose(LabelledDropdown *dropdown, const QString &value);
    static void tick(CustomerFormFrame *form, const char *box);
    static void fillRequired(CustomerFormFrame *form);
    static bool marked(CustomerFormFrame *form, const QString &name);
    static void save(CustomerFormFrame *form);
    void pickDate(CustomerFormFrame *form, const char *field, QDate opensOn, QDate day);

    OutboxFixture _fx;
    // Answers requests that no script covers, and holds the customer rows that
    // demoNumbersWrittenCustomers() looks into.
    std::unique_ptr<DemoBackend> _demo;
};

void TestCustomerForms::init()
{
    // On failure QVERIFY returns from init() at once, so no demo is built on a server that is not
    // up.
    QVERIFY(_fx.setUp());
    _demo = std::make_unique<DemoBackend>(*_fx.server);
}

void TestCustomerForms::cleanup()
{
    // The fixture, whose server the demo was built on, comes down while the demo still exists.
    // Keep this order.
    _fx.tearDown();
    _demo.reset();
}

CustomerCreateScreen *TestCustomerForms::openCreate()
{
    auto *form = new CustomerCreateScreen;
    _fx.navigator->open(form);
    return form;
}

CustomerEditScreen *TestCustomerForms::openEdit(const Json::Object &customer)
{
    // A successful edit takes this screen away together with the form. It also makes a countries
    // look-up of its own, which matters to a test that counts those requests.
    _fx.navigator->open(new CustomerDetailsScreen(customer));
    auto *form = new CustomerEditScreen(customer);
    _fx.navigator->open(form);
    return form;
}

bool TestCustomerForms::loaded(CustomerFormFrame *form, int left)
{
    // The cast gives null for an edit form, which has its number from the record and is not held
    // up by the second condition.
    auto *create = qobject_cast<CustomerCreateScreen *>(form);
    // The count of running look-ups leaves out the account number: it reaches 0 while that request
    // still hangs. A create form is therefore also asked for text in its accountId field, unless
    // some look-up is meant to stay open. The condition is tested at once and then again while
    // events run. The result is false after ten seconds.
    return QTest::qWaitFor(
        [&] {
            return form->lookupsRunning() == left &&
                   (!create || left > 0 ||
                    !create->findChild<OutlinedTextField *>(QStringLiteral("accountId"))->text().isEmpty());
        },
        10000);
}

bool TestCustomerForms::isOpen(QWidget *form) const
{
    return _fx.navigator->routes().contains(form);
}

template <typename T> T *TestCustomerForms::field(CustomerFormFrame *form, const char *name)
{
    QWidget *content = form->findChild<QScrollArea *>(QStringLiteral("form"))->widget();
    // The form's own fields are tried first, because a search through all descendants could return
    // the "city" of an address block. The deep search below is for fields that sit inside a group.
    // The result is null if neither finds one, which marked() relies on.
    if (T *direct = content->findChild<T *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly))
        return direct;
    return content->findChild<T *>(QString::fromLatin1(name));
}

void TestCustomerForms::type(CustomerFormFrame *form, const char *name, const QString &text)
{
    QLineEdit *edit = field<OutlinedTextField>(form, name)->lineEdit();
    // Old text is selected and deleted first, so this replaces and never appends, and an empty
    // text simply clears the field. Real key events are used because QLineEdit reports them as
    // edits by the user, which setText() does not.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void TestCustomerForms::choose(LabelledDropdown *dropdown, const QString &value)
{
    // The choice is found by its stored value, such as "CA", and not by the name shown. A missing
    // value fails the test but returns only from this helper, so the calling test runs on.
    const int index = dropdown->combo()->findData(value);
    QVERIFY2(index >= 0, qPrintable(value));
    // QComboBox emits activated only for a choice by the user, not when code sets the index, so
    // the signal is sent by hand. It does not move the combo's own index: the dropdown has to act
    // on the index it is passed.
    emit dropdown->combo()->activated(index);
}

// A click toggles the box, so the same helper opens a closed group and closes an open one.
void TestCustomerForms::tick(CustomerFormFrame *form, const char *box)
{
    form->findChild<QCheckBox *>(QString::fromLatin1(box))->click();
}

// Fills the seven required text fields. Language is required too but normally comes from its
// look-up, and the fields of closed groups are not needed. Since type() replaces, a name typed
// before this call is lost.
void TestCustomerForms::fillRequired(CustomerFormFrame *form)
{
    const std::pair<const char *, const char *> texts[] = {
        {"name", "Grace Holm"},   {"email", "grace@lakeside.example"},
        {"phone", "555 0190"},    {"unit", "4"},
        {"address", "9 Lake Rd"}, {"city", "Toronto"},
        {"postal", "M4C 1A1"}};
    for (const auto &[name, text] : texts)
        type(form, name, QString::fromUtf8(text));
}

bool TestCustomerForms::marked(CustomerFormFrame *form, const QString &name)
{
    // Kept in a local so that the pointer from constData() stays valid for both searches.
    const QByteArray key = name.toLatin1();
    // The name may belong to a dropdown or to a text field, and a null result here means a text
    // field. For a dropdown the error line must also be visible, as its text alone would not show
    // that the user sees it. A name that fits neither kind is not allowed.
    if (auto *dropdown = field<LabelledDropdown>(form, key.constData()))
        return dropdown->error() == FormCheck::requiredText && dropdown->errorLine()->isVisible();
    return field<OutlinedTextField>(form, key.constData())->errorText() == FormCheck::requiredText;
}

void TestCustomerForms::save(CustomerFormFrame *form)
{
    form->findChild<DefaultButton *>(QStringLiteral("save"))->click();
}

// Picks a day the way a user does. opensOn is the day the calendar must show before anything is
// chosen, which is how a test finds out what a picker remembers.
void TestCustomerForms::pickDate(CustomerFormFrame *form, const char *name, QDate opensOn, QDate day)
{
    QTest::mouseClick(field<OutlinedTextField>(form, name)->lineEdit(), Qt::LeftButton);
    // The dialog has to be on top as soon as the click returns, since nothing is waited for here.
    QWidget *dialog = _fx.navigator->top();
    QCOMPARE(dialog->objectName(), QStringLiteral("dateDialog"));
    auto *calendar = dialog->findChild<CalendarView *>(QStringLiteral("calendar"));
    QCOMPARE(calendar->current(), opensOn);
    calendar->setCurrent(day);
    dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
    // The form must be on top again and pending events run before the caller reads the field or
    // opens the next picker.
    QTRY_COMPARE(_fx.navigator->top(), form);
    settleEventLoop();
}

void TestCustomerForms::createSendsTheBodyAsTyped()
{
    // With this look-up failing, the form falls back to 4000, which gives the expected body below
    // a fixed number.
    _fx.server->script("GET", QStringLiteral("/api/getFinalAccountId"),
                       ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    // Recording starts before the form opens, so that the check for the password at the end covers
    // the whole life of the form.
    const ConsoleRecorder console;
    CustomerCreateScreen *form = openCreate();
    // The pointer turns null when the form is destroyed, which proves more than that it left the
    // navigator.
    const QPointer<CustomerCreateScreen> alive(form);
    QVERIFY(loaded(form));
    QCOMPARE(field<OutlinedTextField>(form, "accountId")->text(), QStringLiteral("4000"));
    QCOMPARE(field<OutlinedTextField>(form, "billingStartDate")->text(), today());
    fillRequired(form);
    tick(form, "businessBox");
    QVERIFY(field<OutlinedTextField>(form, "organizationName")->isVisible());
    type(form, "organizationName", QStringLiteral("Acme"));
    // A closed group is not treated alike everywhere. "Acme" was typed, yet with the box unticked
    // organization_name goes out as a single space. The username and password typed below are sent
    // as they stand after their group is closed, next to "remote_access":0.
    tick(form, "businessBox");
    QVERIFY(!field<OutlinedTextField>(form, "organizationName")->isVisible());
    tick(form, "remoteAccessBox");
    type(form, "username", QStringLiteral("grace"));
    type(form, "password", QStringLiteral("s3cret"));
    QCOMPARE(field<OutlinedTextField>(form, "password")->lineEdit()->echoMode(), QLineEdit::Password);
    tick(form, "remoteAccessBox");

    save(form);
    QTRY_VERIFY(!alive);
    QCOMPARE(_fx.navigator->depth(), 1); // the dialog went with the form
    QVERIFY(_fx.messenger->bars.isEmpty());
    QCOMPARE(_fx.items().size(), 1);

    // The save only queues the item. replayed() makes the outbox send it, so it must run before
    // the requests to this path are looked at.
    const QStringList sent = _fx.replayed(createPath);
    // The raw text is compared, so the order of the keys counts as well as their values. Dropdowns
    // nobody touched give null for salutation, prov and country, while the frequency has
    // "ondemand" and the start date today's date although billing was never opened.
    QCOMPARE(sent, QStringList{
                       QStringLiteral(R"({"account_id":4000,"is_business":0,"organization_name":" ","department":" ",)"
                                      R"("remote_access":0,"username":"grace","password":"s3cret","activate":0,)"
                                      R"("billing_frequency":"ondemand","billing_start_date":"%1","salutation":null,)"
                                      R"("name":"Grace Holm","email":"grace@lakeside.example","phone":"555 0190",)"
                                      R"("unit":"4","address":"9 Lake Rd","city":"Toronto","prov":null,"country":null,)"
                                      R"("postal":"M4C 1A1","other_addresses":[],"other_contacts":[],"language":"en"})")
                           .arg(today())});
    QCOMPARE(_fx.server->requestsTo(createPath).front().query.toString(), QStringLiteral("model=Customer"));
    // The password has to be in the body, but must not turn up in the console output or in the
    // log.
    QVERIFY(!console.containsText(QStringLiteral("s3cret")));
    QVERIFY(!_fx.log->containsText(QStringLiteral("s3cret")));
}

void TestCustomerForms::accountNumber_data()
{
    QTest::addColumn<QString>("answer"); // a 200 body, "reset" or "hang"
    QTest::addColumn<QString>("shown");
    // This is JSON text, which is why the last row expects "null" here while the field shows
    // nothing.
    QTest::addColumn<QString>("sent");
    QTest::newRow("proposed") << R"({"data":4127})"
                              << "4127"
                              << "4127";
    QTest::newRow("not a number") << R"({"data":"x"})"
                                  << "4000"
                                  << "4000";
    QTest::newRow("connection reset") << "reset"
                                      << "4000"
                                      << "4000";
    QTest::newRow("saved before any answer") << "hang"
                                             << ""
                                             << "null";
}

void TestCustomerForms::accountNumber()
{
    QFETCH(QString, answer);
    QFETCH(QString, shown);
    QFETCH(QString, sent);
    const QString path = QStringLiteral("/api/getFinalAccountId");
    if (answer == u"reset")
        _fx.server->script("GET", path, ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset));
    else if (answer == u"hang")
        _fx.server->script("GET", path, ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang));
    else
        _fx.server->script("GET", path, ScriptedAnswer::jsonText(200, answer.toStdString()));
    CustomerCreateScreen *form = openCreate();
    // A hanging request never fills the field, so loaded() would run into its time limit. The
    // other look-ups are enough to wait for, as the number is not counted among them.
    if (answer == u"hang")
        QTRY_COMPARE(form->lookupsRunning(), 0);
    else
        QVERIFY(loaded(form));
    QCOMPARE(field<OutlinedTextField>(form, "accountId")->text(), shown);
    // The form's own value is compared in the same JSON notation as the body later on, so a
    // missing number must be null already here and not 0.
    QCOMPARE(written(form->accountId()), sent);
    QVERIFY(!field<OutlinedTextField>(form, "accountId")->lineEdit()->isEnabled());

    fillRequired(form);
    save(form);
    QTRY_VERIFY(!isOpen(form));
    const QStringList bodies = _fx.replayed(createPath);
    QCOMPARE(bodies.size(), 1);
    QCOMPARE(written(parsed(bodies.front()).as_object().at("account_id")), sent);
}

void TestCustomerForms::checksRefuseSave_data()
{
    QTest::addColumn<QString>("left");      // a required field left empty
    QTest::addColumn<QStringList>("steps"); // "tick:box", "type:field=text"
    QTest::addColumn<QString>("languages"); // "hang default", "both fail" or empty
    QTest::addColumn<QString>("marked");    // empty: the save goes through

    QTest::newRow("name empty") << "name" << QStringList{} << ""
                                << "name";
    QTest::newRow("e-mail empty") << "email" << QStringList{} << ""
                                  << "email";
    QTest::newRow("postal code empty") << "postal" << QStringList{} << ""
                                       << "postal";
    // The department is filled in, so that the organisation is the one empty field of the open
    // group.
    QTest::newRow("business without organisation")
        << "" << QStringList{"tick:businessBox", "type:department=Sales"} << ""
        << "organizationName";
    QTest::newRow("online access without password")
        << "" << QStringList{"tick:remoteAccessBox", "type:username=grace"} << ""
        << "password";
    // While the default language is still on its way nothing is chosen, and save treats the
    // dropdown like an empty field.
    QTest::newRow("before the default language") << "" << QStringList{} << "hang default"
                                                 << "language";
    // When both language look-ups have failed the list is empty, yet "en" is chosen and the save
    // goes through.
    QTest::newRow("languages failing, en preselected") << "" << QStringList{} << "both fail"
                                                       << "";
}

void TestCustomerForms::checksRefuseSave()
{
    QFETCH(QString, left);
    QFETCH(QStringList, steps);
    QFETCH(QString, languages);
    QFETCH(QString, marked);
    int running = 0;
    if (languages == u"hang default") {
        _fx.server->script("GET", QStringLiteral("/api/getDefaultLanguage"),
                           ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang));
        // Unlike the account number, a hanging language look-up counts as running, so the wait has
        // to settle for one left over.
        running = 1;
    } else if (languages == u"both fail") {
        for (const char *path : {"/api/getDefaultLanguage", "/api/getAllLanguages"})
            _fx.server->script("GET", QString::fromLatin1(path), ScriptedAnswer::jsonText(500, "{}"));
    }
    CustomerCreateScreen *form = openCreate();
    QVERIFY(loaded(form, running));
    fillRequired(form);
    if (!left.isEmpty())
        type(form, left.toLatin1().constData(), QString());
    for (const QString &step : steps) {
        // Takes everything behind the first colon. For "type:department=Sales" that is
        // "department=Sales", which the two section() calls below split into the field
        // "department" and the text "Sales". For "tick:businessBox" it is the name of the box.
        const QString what = step.section(u':', 1);
        if (step.startsWith(u"tick:"))
            tick(form, what.toLatin1().constData());
        else
            type(form, what.section(u'=', 0, 0).toLatin1().constData(), what.section(u'=', 1));
    }
    // Shows that "en" in the body cannot come from a loaded list.
    if (languages == u"both fail")
        QCOMPARE(form->languages().size(), std::size_t(0));
    save(form);

    if (marked.isEmpty()) {
        QTRY_VERIFY(!isOpen(form));
        const QStringList bodies = _fx.replayed(createPath);
        QCOMPARE(bodies.size(), 1);
        QCOMPARE(Json::text(parsed(bodies.front()).as_object(), "language"), QStringLiteral("en"));
        return;
    }
    QCOMPARE(_fx.navigator->top(), form); // no progress dialog
    // The fetched column hides the method of the same name, hence this->.
    QVERIFY(this->marked(form, marked));
    QVERIFY(_fx.items().isEmpty());
    // Fields of a closed group are neither shown nor checked.
    QVERIFY(!this->marked(form, QStringLiteral("department")));
    QVERIFY(!this->marked(form, QStringLiteral("username")));
}

void TestCustomerForms::saveShowsTheFirstEmptyField_data()
{
    QTest::addColumn<QStringList>("empty"); // left empty, the others filled in
    QTest::addColumn<QString>("business");  // the business group opened: its department typed
    QTest::addColumn<QString>("first");

    const QStringList all{"name", "email", "phone", "unit", "address", "city", "postal"};
    QTest::newRow("all empty") << all << ""
                               << "name";
    QTest::newRow("the last one only") << QStringList{"postal"} << ""
                                       << "postal";
    // The fields are listed against their order on the form, so the result shows that the form's
    // order decides and not the order in which they were cleared.
    QTest::newRow("city and postal code") << QStringList{"postal", "city"} << ""
                                          << "city";
    // Opening the business group puts an empty organisation field above the empty city, and that
    // one must come first.
    QTest::newRow("the organisation above them") << QStringList{"city"} << "Sales"
                                                 << "organizationName";
}

void TestCustomerForms::saveShowsTheFirstEmptyField()
{
    QFETCH(QStringList, empty);
    QFETCH(QString, business);
    QFETCH(QString, first);
    CustomerCreateScreen *form = openCreate();
    QVERIFY(loaded(form));
    // All fields are filled and the listed ones cleared again, so just those are empty, whatever
    // the form started with.
    fillRequired(form);
    for (const QString &name : empty)
        type(form, name.toLatin1().constData(), QString());
    if (!business.isEmpty()) {
        tick(form, "businessBox");
        type(form, "department", business);
    }
    // Save is pressed at the foot of the form.
    auto *scroll = form->findChild<QScrollArea *>(QStringLiteral("form"));
    // Without a scroll range every field would be in view anyway and the test would show nothing.
    // The range exists only after the layout has run.
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    save(form);

    QCOMPARE(_fx.navigator->top(), form);
    QVERIFY(_fx.items().isEmpty());
    auto *shown = field<OutlinedTextField>(form, first.toLatin1().constData());
    QVERIFY(marked(form, first));
    // The field's rectangle is taken in viewport coordinates and must lie inside completely.
    // Nothing is waited for, so the scrolling has to be done by the time the click on save
    // returns.
    const QRect place(shown->mapTo(scroll->viewport(), QPoint(0, 0)), shown->size());
    QVERIFY2(
        scroll->viewport()->rect().contains(place),
        qPrintable(QStringLiteral("%1 lies at %2 of %3").arg(first).arg(place.y()).arg(scroll->viewport()->height())));
    // The window's focus widget is asked for because it is known even when the window is not the
    // active one, as can happen in a test run.
    QCOMPARE(form->window()->focusWidget(), shown->lineEdit());
    // marked() compares with the form's own constant, so the wording itself is pinned down here
    // once.
    QVERIFY(shown->errorText() == QStringLiteral("Field is required!"));

    // Filling a field in takes its mark away at once; the others keep theirs.
    QTest::keyClicks(shown->lineEdit(), QStringLiteral("x"));
    QVERIFY(!shown->isMarked());
    QCOMPARE(shown->errorText(), QString());
    for (const QString &name : empty) {
        if (name != first)
            QVERIFY2(marked(form, name), qPrintable(name));
    }
}

void TestCustomerForms::countryChoicesReloadProvinces()
{
    CustomerCreateScreen *form = openCreate();
    QVERIFY(loaded(form));
    auto *country = field<LabelledDropdown>(form, "country");
    auto *province = field<LabelledDropdown>(form, "province");
    QCOMPARE(country->names(), (QStringList{"Canada", "United States", "Germany"}));
    // Gives the body of the latest province request, or an empty text if there was none.
    const auto askedFor = [this] {
        const QList<RecordedRequest> asked = _fx.server->requestsTo(provincesPath);
        return asked.isEmpty() ? QString() : QString::fromUtf8(asked.last().body);
    };

    choose(country, QStringLiteral("CA"));
    QVERIFY(loaded(form));
    QCOMPARE(askedFor(), QStringLiteral(R"({"countryCode":"CA"})"));
    choose(province, QStringLiteral("ON"));
    QCOMPARE(form->selectedProvince(), std::optional<QString>(QStringLiteral("ON")));

    choose(country, QStringLiteral("US"));
    // The old province must be gone at once, before the new country's list has arrived. A save in
    // between would otherwise pair "ON" with "US".
    QCOMPARE(form->selectedProvince(), std::nullopt);
    QCOMPARE(province->value(), std::nullopt);
    QVERIFY(loaded(form));
    QCOMPARE(askedFor(), QStringLiteral(R"({"countryCode":"US"})"));
    QCOMPARE(province->names(), (QStringList{"New York", "California", "Texas", "Washington"}));

    // After a failed look-up the former list stays: the four names belong to US although DE is now
    // chosen. No province is selected, so null is sent for it further down.
    _fx.server->script("POST", provincesPath, ScriptedAnswer::jsonText(500, "{}"));
    choose(country, QStringLiteral("DE"));
    QVERIFY(loaded(form));
    QCOMPARE(askedFor(), QStringLiteral(R"({"countryCode":"DE"})"));
    QCOMPARE(province->names(), (QStringList{"New York", "California", "Texas", "Washington"}));
    // Takes the failing answer away, as the address block below needs a real list of provinces.
    _fx.server->clearScripts();

    // A block's own choices become the start of the next block.
    form->addAddressWidget();
    AddressWidget *first = form->addressBlocks().front();
    QCOMPARE(first->country(), std::nullopt);
    first->chooseCountry(QStringLiteral("CA"));
    // The block's provinces come with a request of its own, so the choice has to wait for the
    // list.
    QTRY_COMPARE(first->provinceDropdown()->names().size(), 5);
    first->chooseProvince(QStringLiteral("QC"));
    QCOMPARE(form->lastCountry(), std::optional<QString>(QStringLiteral("CA")));
    QCOMPARE(form->lastProvince(), std::optional<QString>(QStringLiteral("QC")));
    form->addAddressWidget();
    AddressWidget *second = form->addressBlocks().back();
    QCOMPARE(second->country(), std::optional<QString>(QStringLiteral("CA")));
    QCOMPARE(second->province(), std::optional<QString>(QStringLiteral("QC")));

    fillRequired(form);
    save(form);
    QTRY_VERIFY(!isOpen(form));
    const Json::Object body = parsed(_fx.replayed(createPath).value(0)).as_object();
    // The main form keeps DE and no province. What is chosen in a block becomes the start of later
    // blocks but does not reach back into the form.
    QCOMPARE(written(body.at("country")), QStringLiteral(R"("DE")"));
    QCOMPARE(written(body.at("prov")), QStringLiteral("null"));
    const QString block =
        QStringLiteral(R"({"prov":"QC","city":"","country":"CA","unit":"","address":"","postal":""})");
    // Both %1 are replaced by the same text, so the two blocks must be equal: the second sends CA
    // and QC without anyone having chosen them there.
    QCOMPARE(written(body.at("other_addresses")), QStringLiteral("[%1,%1]").arg(block));
}

void TestCustomerForms::anEarlierCountrysLateProvincesStayOut()
{
    CustomerCreateScreen *form = openCreate();
    QVERIFY(loaded(form));
    // Scripted after the form has loaded, so the first answer belongs to CA and the second to US.
    // The one for CA is held back by 400 ms and arrives last. A form that took whatever came in
    // would end with Ontario.
    _fx.server->scriptSequence("POST", provincesPath,
                               {ScriptedAnswer::jsonText(200, R"({"ON":"Ontario"})").after(400ms),
                                ScriptedAnswer::jsonText(200, R"({"NY":"New York"})")});
    auto *country = field<LabelledDropdown>(form, "country");
    choose(country, QStringLiteral("CA"));
    choose(country, QStringLiteral("US"));
    QVERIFY(loaded(form));
    QCOMPARE(field<LabelledDropdown>(form, "province")->names(), QStringList{"New York"});
}

void TestCustomerForms::deleteRemovesThePressedOne_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("blocks");
    QTest::newRow("create, contact rows") << false << false;
    QTest::newRow("create, address blocks") << false << true;
    QTest::newRow("edit, contact rows") << true << false;
    QTest::newRow("edit, address blocks") << true << true;
}

void TestCustomerForms::deleteRemovesThePressedOne()
{
    QFETCH(bool, edit);
    QFETCH(bool, blocks);
    const QStringList names{"one", "two", "three"};
    CustomerFormFrame *form = nullptr;
    if (edit) {
        Json::Array contacts;
        Json::Array addresses;
        for (const QString &name : names) {
            Json::Object contact{{"name", Json::fromQString(name)}, {"email", ""}, {"phone", ""}};
            // The third contact has no salutation, so a value that stuck to its position would be
            // noticed. With the first row gone, "two" must still have "mr" and "three" must have
            // null.
            if (name != u"three")
                contact["salutation"] = "mr";
            contacts.push_back(std::move(contact));
            addresses.push_back(Json::Object{{"unit", Json::fromQString(name)}, {"country", "CA"}});
        }
        Json::Object customer = customerWith({});
        // Only the list under test is filled. The other one stays empty as stored.
        customer[blocks ? "other_addresses" : "other_contacts"] = blocks ? addresses : contacts;
        form = openEdit(customer);
        QVERIFY(loaded(form));
    } else {
        form = openCreate();
        QVERIFY(loaded(form));
        fillRequired(form);
        for (int i = 0; i < 3; ++i)
            blocks ? form->addAddressWidget() : form->addContactPersonWidget();
        for (int i = 0; i < 3; ++i) {
            QWidget *added = blocks ? static_cast<QWidget *>(form->addressBlocks().at(i))
                                    : static_cast<QWidget *>(form->contactRows().at(i));
            // The first text field is the unit in an address block and the name in a contact row,
            // which is where the checks below look for these words.
            QTest::keyClicks(added->findChildren<OutlinedTextField *>().front()->lineEdit(), names.at(i));
            // The same salutations as in the edit branch, so that one expected text serves both
            // forms.
            if (!blocks && i < 2)
                choose(form->contactRows().at(i)->salutationField(), QStringLiteral("mr"));
        }
    }
    // The pressed widget itself must be destroyed. Its deletion may come later than the click, so
    // it is waited for.
    const QPointer<QWidget> firstOne =
        blocks ? static_cast<QWidget *>(form->addressBlocks().front()) : form->contactRows().front();
    QPushButton *remove =
        blocks ? form->addressBlocks().front()->deleteButton() : form->contactRows().front()->deleteButton();
    remove->click();
    QTRY_VERIFY(!firstOne);

    // The lists of the form are read as well as the body, so a row that vanished from view but was
    // still kept would show up.
    QStringList left;
    if (blocks) {
        for (AddressWidget *block : form->addressBlocks())
            left.append(block->findChildren<OutlinedTextField *>().front()->text());
    } else {
        for (ContactPersonWidget *row : form->contactRows())
            left.append(row->name());
    }
    QCOMPARE(left, (QStringList{"two", "three"}));

    save(form);
    QTRY_VERIFY(!isOpen(form));
    const QStringList bodies = _fx.replayed(edit ? editPath : createPath);
    QCOMPARE(bodies.size(), 1);
    const Json::Object body = parsed(bodies.front()).as_object();
    if (blocks) {
        const Json::Array &sent = body.at("other_addresses").as_array();
        QCOMPARE(sent.size(), std::size_t(2));
        QCOMPARE(Json::text(sent.at(0).as_object(), "unit"), QStringLiteral("two"));
        QCOMPARE(Json::text(sent.at(1).as_object(), "unit"), QStringLiteral("three"));
    } else {
        QCOMPARE(written(body.at("other_contacts")),
                 QStringLiteral(R"([{"salutation":"mr","name":"two","email":"","phone":""},)"
                                R"({"salutation":null,"name":"three","email":"","phone":""}])"));
    }
}

void TestCustomerForms::sameCustomerTwiceQueuesOne_data()
{
    QTest::addColumn<bool>("edit");
    QTest::newRow("create") << false;
    QTest::newRow("edit") << true;
}

void TestCustomerForms::sameCustomerTwiceQueuesOne()
{
    QFETCH(bool, edit);
    // Nothing is replayed between the rounds, so the second save meets the first item still
    // waiting. The form closes without complaint both times, yet one item is queued and one
    // request sent.
    for (int round = 0; round < 2; ++round) {
        // The two calls return different types, and the conditional needs one of them cast to the
        // common base.
        CustomerFormFrame *form = edit ? static_cast<CustomerFormFrame *>(openEdit(customerWith({}))) : openCreate();
        QVERIFY(loaded(form));
        if (edit)
            type(form, "name", QStringLiteral("Ann Lee-Park"));
        else
            fillRequired(form);
        save(form);
        QTRY_VERIFY(!isOpen(form));
        QCOMPARE(_fx.navigator->depth(), 1);
    }
    QCOMPARE(_fx.items().size(), 1);
    QCOMPARE(_fx.replayed(edit ? editPath : createPath).size(), 1);
}

void TestCustomerForms::unchangedEditSendsTheLists()
{
    // Taken straight from the stored text, so this record has no billing_end_date.
    CustomerEditScreen *form = openEdit(parsed(storedCustomer).as_object());
    QVERIFY(loaded(form));
    QCOMPARE(_fx.navigator->depth(), 3);
    QVERIFY(form->findChild<QCheckBox *>(QStringLiteral("businessBox"))->isChecked());
    QVERIFY(form->findChild<QCheckBox *>(QStringLiteral("remoteAccessBox"))->isChecked());
    QVERIFY(form->findChild<QCheckBox *>(QStringLiteral("billingBox"))->isChecked());
    // A stored password is not shown in the field.
    QCOMPARE(field<OutlinedTextField>(form, "password")->text(), QString());
    QCOMPARE(field<OutlinedTextField>(form, "accountId")->text(), QStringLiteral("4100"));
    QCOMPARE(field<LabelledDropdown>(form, "country")->value(), std::optional<QString>(QStringLiteral("CA")));
    QCOMPARE(form->selectedProvince(), std::optional<QString>(QStringLiteral("ON")));
    QCOMPARE(field<LabelledDropdown>(form, "billingFrequency")->value(),
             std::optional<QString>(QStringLiteral("monthly")));

    save(form);
    QTRY_COMPARE(_fx.navigator->depth(), 1); // the form and the details screen
    QVERIFY(_fx.messenger->bars.isEmpty());
    // An edit sends what differs from the record, and both lists even when they are unchanged. The
    // missing end date goes out as an empty text.
    QCOMPARE(_fx.replayed(editPath),
             QStringList{QStringLiteral(R"({"billing_end_date":"","other_addresses":[],"other_contacts":[]})")});
    // The id is part of the query and does not appear in the body.
    QCOMPARE(_fx.server->requestsTo(editPath).front().query.toString(), QStringLiteral("model=Customer&id=42"));
}

void TestCustomerForms::editRules_data()
{
    QTest::addColumn<QString>("patch");
    QTest::addColumn<QString>("without");
    QTest::addColumn<QStringList>("steps"); // "untick:box", "type:field=text"
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QString>("sent");

    // The part that the body has in every row of this table whose lists are left empty.
    const QString lists = QStringLiteral(R"("other_addresses":[],"other_contacts":[])");
    QTest::newRow("manually kept") << R"({"billing_frequency":"manually"})"
                                   << "" << QStringList{} << ""
                                   << "{" + lists + "}";
    // An open billing group needs a frequency. In the next row the group is closed, so the same
    // record passes and "ondemand" takes the place of the empty value.
    QTest::newRow("empty frequency, billing open") << R"({"billing_frequency":""})"
                                                   << "" << QStringList{} << "billingFrequency"
                                                   << "";
    QTest::newRow("empty frequency, billing closed")
        << R"({"billing_frequency":""})"
        << "" << QStringList{"untick:billingBox"} << ""
        << R"({"activate":0,"billing_frequency":"ondemand",)" + lists + "}";
    // A missing salutation is sent as an empty text, although nobody touched the field.
    QTest::newRow("no salutation") << ""
                                   << "salutation" << QStringList{} << ""
                                   << R"({"salutation":"",)" + lists + "}";
    QTest::newRow("no language") << ""
                                 << "language" << QStringList{} << "language"
                                 << "";
    // An empty password field means "keep the stored one" and sends nothing. That holds only if
    // there is one: the rows with a missing or empty stored password are refused.
    QTest::newRow("stored password, field empty") << ""
                                                  << "" << QStringList{} << ""
                                                  << "{" + lists + "}";
    QTest::newRow("stored password, new one typed") << ""
                                                    << "" << QStringList{"type:password=n3w"} << ""
                                                    << R"({"password":"n3w",)" + lists + "}";
    QTest::newRow("no stored password") << ""
                                        << "password" << QStringList{} << "password"
                                        << "";
    QTest::newRow("empty stored password") << R"({"password":""})"
                                           << "" << QStringList{} << "password"
                                           << "";
    // "title" and "department" are keys beyond the four a new contact row sends. They have to come
    // back unchanged, and in their place, even when other parts of the contact are edited.
    const QString contact = QStringLiteral(
        R"({"salutation":"ms","name":"Bo Chen","email":"bo@acme.example","phone":"1","title":"CFO","department":"Finance"})");
    QTest::newRow("contact keeps its further keys") << R"({"other_contacts":[)" + contact + "]}"
                                                    << "" << QStringList{} << ""
                                                    << R"({"other_addresses":[],"other_contacts":[)" + contact + "]}";
    QTest::newRow("contact renamed, other salutation")
        << R"({"other_contacts":[)" + contact + "]}"
        << "" << QStringList{"rename contact"} << ""
        << R"({"other_addresses":[],"other_contacts":[{"salutation":"prof","name":"Bo Chen-Wu",)"
           R"("email":"bo@acme.example","phone":"1","title":"CFO","department":"Finance"}]})";
}

void TestCustomerForms::editRules()
{
    QFETCH(QString, patch);
    QFETCH(QString, without);
    QFETCH(QStringList, steps);
    QFETCH(QString, marked);
    QFETCH(QString, sent);
    CustomerEditScreen *form = openEdit(customerWith(patch, without));
    QVERIFY(loaded(form));
    for (const QString &step : steps) {
        const QString what = step.section(u':', 1);
        if (step.startsWith(u"untick:")) {
            // A plain toggle, which unticks here because the stored record has billing switched
            // on.
            tick(form, what.toLatin1().constData());
        } else if (step.startsWith(u"type:")) {
            type(form, what.section(u'=', 0, 0).toLatin1().constData(), what.section(u'=', 1));
        } else {
            ContactPersonWidget *row = form->contactRows().front();
            // The keys are typed without clearing the field, so "-Wu" is added to "Bo Chen".
            QTest::keyClicks(row->findChild<OutlinedTextField *>(QStringLiteral("name"))->lineEdit(),
                             QStringLiteral("-Wu"));
            choose(row->salutationField(), QStringLiteral("prof"));
        }
    }
    save(form);

    if (!marked.isEmpty()) {
        QVERIFY(this->marked(form, marked));
        QVERIFY(isOpen(form));
        QVERIFY(_fx.items().isEmpty());
        return;
    }
    QTRY_VERIFY(!isOpen(form));
    QCOMPARE(_fx.replayed(editPath), QStringList{sent});
}

void TestCustomerForms::editFlagsFollowTheStoredMeaning_data()
{
    addStoredFlagRows();
}

void TestCustomerForms::editFlagsFollowTheStoredMeaning()
{
    QFETCH(QString, value);
    QFETCH(bool, on);
    QFETCH(QString, sent);
    // The same stored value is given to three flags at once, since each of them has to be read by
    // the same rule.
    const char *flags[] = {"is_business", "remote_access", "activate"};
    QStringList members;
    // The value is JSON text put in without quotes, so a row can hold a number, a text or null.
    // For 1 the first member reads "is_business":1.
    for (const char *flag : flags)
        members.append(QStringLiteral(R"("%1":%2)").arg(QLatin1String(flag), value));
    CustomerEditScreen *form = openEdit(customerWith(QLatin1Char('{') + members.join(u',') + QLatin1Char('}')));
    QVERIFY(loaded(form));
    // The stored record has an organisation, a login and a frequency, so an opened group does not
    // hold up the save.
    for (const char *box : {"businessBox", "remoteAccessBox", "billingBox"})
        QVERIFY2(form->findChild<QCheckBox *>(QLatin1String(box))->isChecked() == on, box);
    save(form);
    QTRY_VERIFY(!isOpen(form));
    const QStringList bodies = _fx.replayed(editPath);
    QCOMPARE(bodies.size(), 1);
    const Json::Object body = parsed(bodies.front()).as_object();
    for (const char *flag : flags) {
        // An empty column means the flag must be left out of the body, which an edit does with a
        // value that has not changed.
        if (sent.isEmpty())
            QVERIFY2(!body.contains(flag), qPrintable(bodies.front()));
        else
            QCOMPARE(written(body.at(flag)), sent);
    }
}

void TestCustomerForms::unreadableMembersLeaveOnlyTheirFields()
{
    // The complaints are written while the form is being filled, so recording has to start before
    // it opens.
    const ConsoleRecorder console;
    // The number comes as a text and the country as a number. Neither is converted: each is
    // reported and its field left empty.
    CustomerEditScreen *form = openEdit(customerWith(R"({"account_id":"4021","country":7})"));
    QVERIFY(loaded(form));
    QVERIFY(console.containsText(QStringLiteral("\"account_id\" is not an integer")));
    QVERIFY(console.containsText(QStringLiteral("\"country\" is not a text")));
    QCOMPARE(field<OutlinedTextField>(form, "accountId")->text(), QString());
    QCOMPARE(form->selectedCountry(), std::nullopt);
    // Every member after them is filled all the same.
    QCOMPARE(form->selectedProvince(), std::optional<QString>(QStringLiteral("ON")));
    QCOMPARE(field<OutlinedTextField>(form, "name")->text(), QStringLiteral("Ann Lee"));
    QCOMPARE(field<OutlinedTextField>(form, "postal")->text(), QStringLiteral("M5J 0B8"));
    QCOMPARE(field<OutlinedTextField>(form, "city")->text(), QStringLiteral("Toronto"));
    QCOMPARE(form->selectedLanguageId(), QStringLiteral("en"));
    QVERIFY(form->findChild<QCheckBox *>(QStringLiteral("businessBox"))->isChecked());

    save(form);
    QTRY_VERIFY(!isOpen(form));
    // An unreadable member counts as unchanged, so the stored value is not overwritten with null
    // or an empty text.
    QCOMPARE(_fx.replayed(editPath), QStringList{QStringLiteral(R"({"other_addresses":[],"other_contacts":[]})")});
}

void TestCustomerForms::editOffersItsOwnFrequencyLast()
{
    CustomerEditScreen *form = openEdit(customerWith(R"({"billing_frequency":"manually","salutation":"sir"})"));
    QVERIFY(loaded(form));
    auto *frequency = field<LabelledDropdown>(form, "billingFrequency");
    // The record's own value is put behind the usual three with a name made from it, so that
    // "manually" can be kept and chosen.
    QCOMPARE(frequency->names(), (QStringList{"Ondemand", "Monthly", "Monthly Firstofmonth", "Manually"}));
    QCOMPARE(frequency->value(), std::optional<QString>(QStringLiteral("manually")));
    auto *salutation = field<LabelledDropdown>(form, "salutation");
    QCOMPARE(salutation->names().size(), 7);
    QCOMPARE(salutation->value(), std::optional<QString>(QStringLiteral("sir")));

    // A record without a salutation offers an empty one, chosen.
    form = openEdit(customerWith({}, QStringLiteral("salutation")));
    QVERIFY(loaded(form));
    salutation = field<LabelledDropdown>(form, "salutation");
    QCOMPARE(salutation->names().last(), QString());
    // The value is present and empty, which is not the same as having none. This is why a record
    // without a salutation sends "" and not null.
    QCOMPARE(salutation->value(), std::optional<QString>(QString()));
}

void TestCustomerForms::otherAddressesWaitForTheirOwnCountries()
{
    Json::Object customer = customerWith(
        R"({"other_addresses":[{"prov":"BY","city":"Munich","country":"DE","unit":"3","address":"Ring 1","postal":"80331"}]})");
    CustomerEditScreen *form = openEdit(customer);
    QVERIFY(loaded(form));
    // The form's two, and the one of the details screen beneath it.
    QCOMPARE(_fx.server->requestsTo(QStringLiteral("/api/getCountries")).size(), 3);
    QCOMPARE(form->addressBlocks().size(), 1);
    AddressWidget *block = form->addressBlocks().front();
    // The block's country is there once the form counts as loaded. Its provinces follow later, so
    // the next check has to wait.
    QCOMPARE(block->countryDropdown()->value(), std::optional<QString>(QStringLiteral("DE")));
    QTRY_COMPARE(block->provinceDropdown()->value(), std::optional<QString>(QStringLiteral("BY")));

    // The block has a "city" as well. field() prefers the one directly on the form, so "Munich"
    // must stay in the body next to the new "Ottawa".
    type(form, "city", QStringLiteral("Ottawa"));
    save(form);
    QTRY_VERIFY(!isOpen(form));
    QCOMPARE(_fx.replayed(editPath),
             QStringList{QStringLiteral(R"({"city":"Ottawa","other_addresses":[{"prov":"BY","city":"Munich",)"
                                        R"("country":"DE","unit":"3","address":"Ring 1","postal":"80331"}],)"
                                        R"("other_contacts":[]})")});
}

void TestCustomerForms::editDatePickersAreIndependent()
{
    CustomerEditScreen *form = openEdit(customerWith({}));
    QVERIFY(loaded(form));
    // The record's dates do not decide where the pickers open.
    pickDate(form, "billingStartDate", QDate::currentDate(), QDate(2025, 3, 5));
    QCOMPARE(field<OutlinedTextField>(form, "billingStartDate")->text(), QStringLiteral("2025-03-05"));
    // This day lies before the start date just picked, and the form accepts it.
    pickDate(form, "billingEndDate", QDate::currentDate(), QDate(2025, 3, 1));
    // The start picker opens on its own last choice, the 5th, and not on the 1st picked for the
    // end date. Choosing the 5th again leaves the field as it was.
    pickDate(form, "billingStartDate", QDate(2025, 3, 5), QDate(2025, 3, 5));
    QCOMPARE(field<OutlinedTextField>(form, "billingEndDate")->text(), QStringLiteral("2025-03-01"));
    save(form);
    QTRY_VERIFY(!isOpen(form));
    QCOMPARE(_fx.replayed(editPath), QStringList{QStringLiteral(R"({"billing_start_date":"2025-03-05",)"
                                                                R"("billing_end_date":"2025-03-01",)"
                                                                R"("other_addresses":[],"other_contacts":[]})")});
}

void TestCustomerForms::refusedOutboxKeepsTheForm_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("line");
    QTest::newRow("create") << false << "";
    QTest::newRow("edit") << true << "Error updating customer: ";
}

void TestCustomerForms::refusedOutboxKeepsTheForm()
{
    QFETCH(bool, edit);
    QFETCH(QString, line);
    // The outbox's data file is taken by a folder: the box cannot be opened.
    run(QueueSystem::resetForTesting());
    // mkpath() also fails if a file of that name exists, so this check makes sure that the folder
    // really took the place.
    QVERIFY(QDir().mkpath(_fx.boxFolder() + QStringLiteral("/queue_system.hive")));
    CustomerFormFrame *form = edit ? static_cast<CustomerFormFrame *>(openEdit(customerWith({}))) : openCreate();
    // The depth is 2 for a create and 3 for an edit, so it is noted here and compared after the
    // failed save.
    const int depth = _fx.navigator->depth();
    QVERIFY(loaded(form));
    type(form, "name", QStringLiteral("Kept Name"));
    // This overwrites the name typed above, which is why the two forms keep different names at the
    // end.
    if (!edit)
        fillRequired(form);
    const ConsoleRecorder console;
    save(form);

    QTRY_COMPARE(_fx.messenger->bars.size(), 1);
    const SnackBar bar = _fx.messenger->bars.front();
    QCOMPARE(bar.background, QColor::fromRgba(0xFFF44336));
    QVERIFY(bar.text.startsWith(line));
    // For a create the expected start is empty and fits any text, so the bar must also say
    // something beyond it.
    QVERIFY(bar.text.size() > line.size());
    // The text the user sees is written to the console too, under the category of the form.
    QVERIFY(console.of(QStringLiteral("orvane.customers.form")).contains(bar.text));
    QCOMPARE(_fx.navigator->top(), form); // no dialog left over it
    QCOMPARE(_fx.navigator->depth(), depth);
    QCOMPARE(field<OutlinedTextField>(form, "name")->text(),
             edit ? QStringLiteral("Kept Name") : QStringLiteral("Grace Holm"));
    QVERIFY(form->findChild<DefaultButton *>(QStringLiteral("save"))->isVisible());
}

void TestCustomerForms::answersAfterClosingChangeNothing()
{
    // The answers come 300 ms late, while the forms are closed straight after opening. The body is
    // the same for each path, as it is not meant to be used.
    for (const char *path :
         {"/api/getFinalAccountId", "/api/getDefaultLanguage", "/api/getAllLanguages", "/api/getCountries"})
        _fx.server->script("GET", QString::fromLatin1(path),
                           ScriptedAnswer::jsonText(200, R"({"data":{"en":"English"}})").after(300ms));
    _fx.server->script("POST", provincesPath, ScriptedAnswer::jsonText(200, R"({"ON":"Ontario"})").after(300ms));
    CustomerCreateScreen *create = openCreate();
    // Called directly because no country is chosen, so that a province request is under way too
    // when the form closes.
    create->fetchProvinces(QStringLiteral("CA"));
    _fx.navigator->close(create);
    CustomerEditScreen *edit = openEdit(customerWith(R"({"other_addresses":[{"country":"CA"}]})"));
    _fx.navigator->close(edit);
    // Longer than the delay, so the late answers arrive while the test is still watching.
    QTest::qWait(700);
    settleEventLoop();
    QCOMPARE(_fx.navigator->depth(), 2); // the details screen alone stays
    QVERIFY(_fx.items().isEmpty());
    QVERIFY(_fx.messenger->bars.isEmpty());
}

void TestCustomerForms::demoNumbersWrittenCustomers()
{
    // With no number proposed the form sends null, which leaves the numbering to the demo.
    _fx.server->script("GET", QStringLiteral("/api/getFinalAccountId"),
                       ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang));
    CustomerCreateScreen *form = openCreate();
    QTRY_COMPARE(form->lookupsRunning(), 0);
    fillRequired(form);
    tick(form, "remoteAccessBox");
    type(form, "username", QStringLiteral("grace"));
    type(form, "password", QStringLiteral("s3cret"));
    save(form);
    QTRY_VERIFY(!isOpen(form));
    QCOMPARE(_fx.replayed(createPath).size(), 1);
    const Json::Object created = _demo->rows(QStringLiteral("Customer")).back().as_object();
    QCOMPARE(Json::text(created, "name"), QStringLiteral("Grace Holm"));
    // The demo gave the new row 4013 on its own, and the number it proposes at the end must be the
    // one after it.
    QCOMPARE(Json::integer(created, "account_id"), 4013);
    QVERIFY(!Json::text(created, "updated_at").isEmpty());
    QVERIFY(!Json::text(created, "password").isEmpty());
    // The demo keeps something other than the typed password, so the later comparison is between
    // two stored values.
    QVERIFY(Json::text(created, "password") != u"s3cret");

    // The demo's next number follows; an edit keeps the stored password.
    _fx.server->clearScripts();
    CustomerEditScreen *edit = openEdit(created);
    QVERIFY(loaded(edit));
    type(edit, "city", QStringLiteral("Ottawa"));
    save(edit);
    QTRY_VERIFY(!isOpen(edit));
    QCOMPARE(_fx.replayed(editPath).size(), 1);
    const Json::Object edited = _demo->rows(QStringLiteral("Customer")).back().as_object();
    QCOMPARE(Json::text(edited, "city"), QStringLiteral("Ottawa"));
    // The password field was left empty, so the edit sent no password and the stored one must be
    // the same as before.
    QCOMPARE(Json::text(edited, "password"), Json::text(created, "password"));
    CustomerCreateScreen *next = openCreate();
    QVERIFY(loaded(next));
    QCOMPARE(written(next->accountId()), QStringLiteral("4014"));
}

// A class with Q_OBJECT in a source file needs the .moc included below, or its meta-object would
// be missing when linking. QTEST_MAIN sets up the QApplication that widgets need.
QTEST_MAIN(TestCustomerForms)
#include "test_customer_forms.moc"
