// The vendor create and edit forms against the stand-in backend: the body
// the outbox stores, the checks of each form, the look-ups, the rows and
// blocks, and what happens when the outbox refuses.
#include "demo_backend.h"
#include "modules/vendors/vendor_contact_rows.h"
#include "modules/vendors/vendor_create_screen.h"
#include "modules/vendors/vendor_edit_screen.h"
#include "shared/components/default_button.h"
#include "support/outbox_fixture.h"
#include "support/stored_flags.h"
#include "widgets/address/address_widget.h"
#include "widgets/formFields/labelled_dropdown.h"
#include "widgets/formFields/outlined_text_field.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The fixture's server is asked for requests by these paths, and the countries and provinces paths
// are also scripted to answer late or with an error.
const QString createPath = QStringLiteral("/api/create");
const QString editPath = QStringLiteral("/api/edit");
const QString countriesPath = QStringLiteral("/api/getCountries");
const QString provincesPath = QStringLiteral("/api/getProvinces");
// Picks the rows in the demo backend and is compared with the model of a queued item. The query
// strings expected in the tests spell the same word out, so they have to change along with it.
const QString model = QStringLiteral("VendorForm");

} // namespace

// QtTest calls init() and cleanup() around each test function, and around each data row of one, so
// no test relies on what another left. A test opens a form, types into it with key events, presses
// save, and then judges by the items in the outbox, the requests the server recorded and the bars
// of the messenger.
class TestVendorForms : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void createQueuesTheBodyAsTyped();
    void createChecks_data();
    void createChecks();
    void editChecks_data();
    void editChecks();
    void blocksStartWhereTheLastOneEnded();
    void aBlockAddedEarlyGetsTheCountries();
    void deletingTheMiddleRowKeepsTheOthers();
    void mainAddressLookups();
    void failedCountriesStillSave();
    void editSendsWhatChanged();
    void unreadableMembersAreNotSent();
    void editKeepsTheStoredBusinessFlag_data();
    void editKeepsTheStoredBusinessFlag();
    void refusedOutboxKeepsTheForm_data();
    void refusedOutboxKeepsTheForm();

private:
    VendorCreateScreen *openCreate();
    VendorEditScreen *openEdit(const Json::Object &record);
    Json::Object demoVendor(qint64 id);
    bool loaded(VendorFormFrame *form);
    // The pointer is only compared with the open routes and not followed, so this can be asked
    // about a form that has closed and been deleted.
    bool isOpen(QWidget *form) const { return _fx.navigator->routes().contains(form); }

    // The table of one form: what is typed where, and whether and how it is refused.
    void addChecks(bool edit);
    void runChecks(VendorFormFrame *form);

    // A field of the main form; rows have fields of the same names.
    template <typename T> static T *field(VendorFormFrame *form, const char *name);
    static void type(OutlinedTextField *input, const QString &text);
    static void type(VendorFormFrame *form, const char *name, const QString &text);
    static OutlinedTextField *rowField(VendorContactRow *row, const char *name);
    static void fillRow(VendorContactRow *row, const QString &name, const QString &email, const QString &phone);
    static void choose(LabelledDropdown *dropdown, const QString &value);
    static void fillRequired(VendorFormFrame *form);
    static void save(VendorFormFrame *form);
    QString lastProvincesAsked() const;

    // Declared before _demo, which is built on this fixture's server and so can be made only after
    // setUp().
    OutboxFixture _fx;
    std::unique_ptr<DemoBackend> _demo;
};

void TestVendorForms::init()
{
    // If setUp() fails, QVERIFY returns at once, so the demo is not built on a missing server, and
    // QtTest leaves out the test function itself.
    QVERIFY(_fx.setUp());
    // Each test needs a demo of its own: editSendsWhatChanged() renames vendor 31, and
    // unreadableMembersAreNotSent() after it expects the old name again.
    _demo = std::make_unique<DemoBackend>(*_fx.server);
}

void TestVendorForms::cleanup()
{
    _fx.tearDown();
    _demo.reset();
}

// Use the returned pointer only while the form is open. Closing deletes the form, as the QPointer
// in createQueuesTheBodyAsTyped() shows, so after a save ask isOpen() instead.
VendorCreateScreen *TestVendorForms::openCreate()
{
    auto *form = new VendorCreateScreen;
    _fx.navigator->open(form);
    return form;
}

// The record comes from the caller and is not read from the demo here, so a test can first put
// values in it that the demo does not hold, such as a number for the city.
VendorEditScreen *TestVendorForms::openEdit(const Json::Object &record)
{
    auto *form = new VendorEditScreen(record);
    _fx.navigator->open(form);
    return form;
}

// Gives a copy of the first row with that id, so changing the result does not touch the demo, and
// a stored change is seen only by asking again. An unknown id gives an empty object and no
// failure. The is_object() test has to come before get_object(), which is meant for objects only.
Json::Object TestVendorForms::demoVendor(qint64 id)
{
    for (const Json::Value &row : _demo->rows(model)) {
        if (row.is_object() && Json::integer(row.get_object(), "id") == id)
            return row.get_object();
    }
    return {};
}

// Runs the event loop until no look-up is in flight, for ten seconds at most. True says only that
// the look-ups have ended, not that they succeeded: it is also true after a 500 for the countries.
bool TestVendorForms::loaded(VendorFormFrame *form)
{
    return QTest::qWaitFor([form] { return form->lookupsRunning() == 0; }, 10000);
}

template <typename T> T *TestVendorForms::field(VendorFormFrame *form, const char *name)
{
    QWidget *content = form->findChild<QScrollArea *>(QStringLiteral("form"))->widget();
    // With direct children only, a name that the main form lacks gives null and not the field of
    // that name inside a contact row.
    return content->findChild<T *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

// Selects and deletes first, because the keys would otherwise be added to the text the field
// already holds, as in the edit form. An empty text sends no further keys and so leaves the field
// cleared, which the "empty" rows of the checks rely on.
void TestVendorForms::type(OutlinedTextField *input, const QString &text)
{
    QLineEdit *edit = input->lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void TestVendorForms::type(VendorFormFrame *form, const char *name, const QString &text)
{
    type(field<OutlinedTextField>(form, name), text);
}

// The search starts at one row, so the equally named fields of the other rows and of the main form
// cannot be found by mistake.
OutlinedTextField *TestVendorForms::rowField(VendorContactRow *row, const char *name)
{
    return row->findChild<OutlinedTextField *>(QString::fromLatin1(name));
}

void TestVendorForms::fillRow(VendorContactRow *row, const QString &name, const QString &email, const QString &phone)
{
    type(rowField(row, "name"), name);
    type(rowField(row, "email"), email);
    type(rowField(row, "phone"), phone);
}

// Takes the stored code, such as "CA", and not the name shown. It sends the signal of a user's
// choice without moving the combo's index itself, so what the form holds afterwards comes from its
// own handler.
void TestVendorForms::choose(LabelledDropdown *dropdown, const QString &value)
{
    const int index = dropdown->combo()->findData(value);
    // A missing value gives index -1 and fails the test, but QVERIFY2 returns from choose() only,
    // and the caller runs on.
    QVERIFY2(index >= 0, qPrintable(value));
    emit dropdown->combo()->activated(index);
}

void TestVendorForms::fillRequired(VendorFormFrame *form)
{
    // These six are enough for a valid save: city, country and province stay untouched. The name
    // has a space at each end so that the stored body shows that it is not trimmed. The create
    // test repeats the values in its expected body.
    const std::pair<const char *, const char *> texts[] = {
        {"name", " Northern Paper "}, {"email", "orders@northernpaper.ca"},
        {"phone", "4165550123"},      {"unit", "4"},
        {"address", "120 Front St"},  {"postal", "M5J 2L7"}};
    for (const auto &[name, text] : texts)
        type(form, name, QString::fromUtf8(text));
}

// Saving goes on after the press has returned, so a test of a successful save waits for the form
// to close before it reads the outbox.
void TestVendorForms::save(VendorFormFrame *form)
{
    form->findChild<DefaultButton *>(QStringLiteral("save"))->click();
}

// Gives a null text while no province request has been recorded, so that QTRY_COMPARE can keep
// asking until one arrives.
QString TestVendorForms::lastProvincesAsked() const
{
    const QList<RecordedRequest> asked = _fx.server->requestsTo(provincesPath);
    return asked.isEmpty() ? QString() : QString::fromUtf8(asked.last().body);
}

void TestVendorForms::createQueuesTheBodyAsTyped()
{
    VendorCreateScreen *form = openCreate();
    // Turns null when the form is deleted, which the plain pointer cannot tell. The test therefore
    // waits on this one after the save.
    const QPointer<VendorCreateScreen> alive(form);
    QVERIFY(loaded(form));
    QCOMPARE(form->findChildren<QWidget *>(QStringLiteral("emptyNotice")).size(), 2);
    QVERIFY(form->findChild<QWidget *>(QStringLiteral("emptyNotice"))->isVisible());
    fillRequired(form);
    save(form);
    QTRY_VERIFY(!alive);
    QVERIFY(_fx.messenger->bars.isEmpty());

    const QList<QueueItem> items = _fx.items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.front().model, model);
    QCOMPARE(items.front().action, QStringLiteral("create"));
    // The body is compared as text, which fixes the order of the members as well. The flag goes
    // out as the number 0, the untouched city as an empty text, and the province and country
    // nobody chose as null.
    QCOMPARE(written(items.front().requestBody),
             QStringLiteral(R"({"is_business":0,"name":" Northern Paper ","email":"orders@northernpaper.ca",)"
                            R"("phone":"4165550123","unit":"4","address":"120 Front St","city":"","prov":null,)"
                            R"("country":null,"postal":"M5J 2L7","other_addresses":[],"other_contacts":[]})"));
    // The replay comes before the two checks under it, which read the request it sent and the row
    // that request left in the demo.
    QCOMPARE(_fx.replayed(createPath).size(), 1);
    QCOMPARE(_fx.server->requestsTo(createPath).front().query.toString(), QStringLiteral("model=VendorForm"));
    QCOMPARE(Json::text(_demo->rows(model).back().as_object(), "name"), QStringLiteral(" Northern Paper "));
}

// Both forms share this table. The argument changes only the expected message, so the verdict of a
// row has to hold for the create form and the edit form alike.
void TestVendorForms::addChecks(bool edit)
{
    QTest::addColumn<QString>("target"); // "row name", "row email", "row phone" or a main field
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("message"); // the edit form's; the create form marks without one

    const auto row = [edit](const char *name, const char *target, const char *value, bool valid, const char *message) {
        QTest::newRow(name) << target << value << valid << (edit ? QString::fromUtf8(message) : QString());
    };
    // The phone rows stand on both sides of the limits: nine digits are refused and ten pass,
    // fifteen pass and sixteen are refused. Plus signs in front do not count as digits, since two
    // of them before fifteen digits still pass. Spaces between the digits are refused.
    row("phone plus and ten digits", "row phone", "+1234567890", true, "");
    row("phone nine digits", "row phone", "123456789", false, "Please, Enter a Valid Phone Number");
    row("phone fifteen digits", "row phone", "123456789012345", true, "");
    row("phone sixteen digits", "row phone", "1234567890123456", false, "Please, Enter a Valid Phone Number");
    row("phone two plus and fifteen digits", "row phone", "++123456789012345", true, "");
    row("phone with spaces", "row phone", "416 555 0123", false, "Please, Enter a Valid Phone Number");
    row("phone empty", "row phone", "", false, "Please, Enter The Phone Number");
    // The part after the @ needs a dot and an ending of more than one letter: ".ca" passes, while
    // ".c" and no dot at all are refused.
    row("e-mail valid", "row email", "j.roy+orders@presse-mr.example.ca", true, "");
    row("e-mail without domain dot", "row email", "orders@northernpaper", false, "Please, Enter a Valid Email");
    row("e-mail one-letter ending", "row email", "orders@northernpaper.c", false, "Please, Enter a Valid Email");
    row("e-mail with a space", "row email", "orders @northernpaper.ca", false, "Please, Enter a Valid Email");
    row("e-mail empty", "row email", "", false, "Please, Enter The Email");
    row("contact name empty", "row name", "", false, "Please, Enter The Name");
    // One space counts as filled in, because the check for an empty name does not trim. The main
    // name behaves the same way.
    row("contact name one space", "row name", " ", true, "");
    row("main name one space", "name", " ", true, "");
    // The main e-mail and phone are not held to the patterns of the contact rows: "x" passes as a
    // main phone, while a row refuses even nine digits.
    row("main e-mail not matched", "email", "not an e-mail", true, "");
    row("main phone not matched", "phone", "x", true, "");
    // Empty main fields are refused without a message in both forms, unlike the empty fields of a
    // row.
    row("main name empty", "name", "", false, "");
    row("main postal code empty", "postal", "", false, "");
}

// Makes the whole form valid first and then changes one field, so that the outcome depends on that
// field alone.
void TestVendorForms::runChecks(VendorFormFrame *form)
{
    QFETCH(QString, target);
    QFETCH(QString, value);
    QFETCH(bool, valid);
    QFETCH(QString, message);
    QVERIFY(loaded(form));
    fillRequired(form);
    // The create form starts without contact rows and gets a valid one here, as the "row" targets
    // need it. The edit form of vendor 31 brings its own rows, and the first of them is used.
    if (form->contactRows().isEmpty()) {
        form->addContactPersonWidget();
        fillRow(form->contactRows().front(), QStringLiteral("Helen Park"), QStringLiteral("helen@northernpaper.ca"),
                QStringLiteral("4165550125"));
    }
    VendorContactRow *row = form->contactRows().front();
    // Takes the last word of the target: "row phone" gives "phone", and "postal", having no space,
    // gives itself. The bytes are kept in a variable because the look-ups below take a plain
    // pointer into them.
    const QByteArray name = target.section(u' ', -1).toLatin1();
    OutlinedTextField *input =
        target.startsWith(u"row ") ? rowField(row, name.constData()) : field<OutlinedTextField>(form, name.constData());
    type(input, value);
    save(form);

    if (valid) {
        // The wait has to come before the count, as the item is queued while the save is still
        // running.
        QTRY_VERIFY(!isOpen(form));
        QCOMPARE(_fx.items().size(), 1);
        return;
    }
    QVERIFY(isOpen(form));
    QVERIFY(!input->validate());
    QCOMPARE(input->errorText(), message);
    QVERIFY(_fx.items().isEmpty());
}

void TestVendorForms::createChecks_data()
{
    addChecks(false);
}

void TestVendorForms::createChecks()
{
    runChecks(openCreate());
}

void TestVendorForms::editChecks_data()
{
    addChecks(true);
}

void TestVendorForms::editChecks()
{
    // A change the outbox keeps, so that a valid save queues an item.
    Json::Object record = demoVendor(31);
    record["name"] = "Office Supply Depot Ltd";
    runChecks(openEdit(record));
}

// Follows a choice from block to block. The first two blocks are added before anything is chosen,
// the second one gets CA and ON, and the third starts with those. The first stays empty, so a
// choice reaches later blocks only.
void TestVendorForms::blocksStartWhereTheLastOneEnded()
{
    VendorCreateScreen *form = openCreate();
    QVERIFY(loaded(form));
    form->addAddressWidget();
    form->addAddressWidget();
    AddressWidget *chosen = form->addressBlocks().back();
    QCOMPARE(chosen->countryDropdown()->names(), (QStringList{"Canada", "United States", "Germany"}));
    QCOMPARE(chosen->provinceDropdown()->names(), QStringList{});
    choose(chosen->countryDropdown(), QStringLiteral("CA"));
    // The list of provinces is fetched after the country is chosen, so ON can be picked only once
    // the five Canadian entries are there.
    QTRY_COMPARE(chosen->provinceDropdown()->names().size(), 5);
    choose(chosen->provinceDropdown(), QStringLiteral("ON"));
    QCOMPARE(form->lastCountry(), std::optional<QString>(QStringLiteral("CA")));
    QCOMPARE(form->lastProvince(), std::optional<QString>(QStringLiteral("ON")));

    // The choice in the second block has already asked for the provinces of CA. With that request
    // cleared, the one awaited below can only come from the third block.
    _fx.server->clearRequests();
    form->addAddressWidget();
    AddressWidget *third = form->addressBlocks().back();
    QCOMPARE(third->country(), std::optional<QString>(QStringLiteral("CA")));
    QCOMPARE(third->province(), std::optional<QString>(QStringLiteral("ON")));
    QTRY_COMPARE(lastProvincesAsked(), QStringLiteral(R"({"countryCode":"CA"})"));
    // The block holds ON from the start, but the list to show it in is asked from the backend, so
    // the drop-down needs a wait where province() does not.
    QTRY_COMPARE(third->provinceDropdown()->value(), std::optional<QString>(QStringLiteral("ON")));
    // The main address is apart from the blocks.
    QCOMPARE(form->selectedCountry(), std::nullopt);

    fillRequired(form);
    save(form);
    QTRY_VERIFY(!isOpen(form));
    const QList<QueueItem> items = _fx.items();
    QCOMPARE(items.size(), 1);
    const QString untouched =
        QStringLiteral(R"({"prov":null,"city":"","country":null,"unit":"","address":"","postal":""})");
    const QString ontario =
        QStringLiteral(R"({"prov":"ON","city":"","country":"CA","unit":"","address":"","postal":""})");
    // %1 is the first block and %2 stands for both the second and the third.
    QCOMPARE(written(items.front().requestBody.at("other_addresses")),
             QStringLiteral("[%1,%2,%2]").arg(untouched, ontario));
}

void TestVendorForms::aBlockAddedEarlyGetsTheCountries()
{
    // Scripted before the form opens, because opening it starts the look-up. The 400 ms leave time
    // to add a block while the list is still on its way, and two countries in place of the demo's
    // three show that this answer was the one used.
    _fx.server->script("GET", countriesPath,
                       ScriptedAnswer::jsonText(200, R"({"CA":"Canada","US":"United States"})").after(400ms));
    VendorCreateScreen *form = openCreate();
    form->addAddressWidget();
    AddressWidget *block = form->addressBlocks().front();
    QCOMPARE(block->countryDropdown()->names(), QStringList{});
    QVERIFY(loaded(form));
    QCOMPARE(block->countryDropdown()->names(), (QStringList{"Canada", "United States"}));
    QCOMPARE(field<LabelledDropdown>(form, "country")->names(), (QStringList{"Canada", "United States"}));
    choose(block->countryDropdown(), QStringLiteral("US"));
    QCOMPARE(block->country(), std::optional<QString>(QStringLiteral("US")));
}

void TestVendorForms::deletingTheMiddleRowKeepsTheOthers()
{
    VendorCreateScreen *form = openCreate();
    QVERIFY(loaded(form));
    auto *notice = form->findChild<QWidget *>(QStringLiteral("emptyNotice"));
    const QStringList names{"Ann", "Bo", "Cy"};
    for (int i = 0; i < 3; ++i) {
        form->addContactPersonWidget();
        fillRow(form->contactRows().back(), names.at(i), names.at(i).toLower() + QStringLiteral("@paper.example"),
                QStringLiteral("416555012%1").arg(i));
    }
    QVERIFY(!notice->isVisible());
    // The delete button sits inside the row it deletes, so the test waits for the row to go and
    // does not expect it gone when click() returns.
    const QPointer<VendorContactRow> middle = form->contactRows().at(1);
    QCOMPARE(middle->deleteButton()->text(), QStringLiteral("Delete"));
    middle->deleteButton()->click();
    QTRY_VERIFY(!middle);
    QCOMPARE(form->contactRows().size(), 2);

    fillRequired(form);
    save(form);
    QTRY_VERIFY(!isOpen(form));
    QCOMPARE(written(_fx.items().front().requestBody.at("other_contacts")),
             QStringLiteral(R"([{"name":"Ann","email":"ann@paper.example","phone":"4165550120"},)"
                            R"({"name":"Cy","email":"cy@paper.example","phone":"4165550122"}])"));
}

void TestVendorForms::mainAddressLookups()
{
    VendorCreateScreen *form = openCreate();
    QVERIFY(loaded(form));
    auto *country = field<LabelledDropdown>(form, "country");
    auto *province = field<LabelledDropdown>(form, "province");
    QCOMPARE(country->names(), (QStringList{"Canada", "United States", "Germany"}));
    QCOMPARE(province->names(), QStringList{});

    choose(country, QStringLiteral("CA"));
    // loaded() returns at once when nothing is running, so this wait works only because the
    // look-up is already counted when choose() comes back.
    QVERIFY(loaded(form));
    QCOMPARE(lastProvincesAsked(), QStringLiteral(R"({"countryCode":"CA"})"));
    QCOMPARE(_fx.server->requestsTo(provincesPath).last().header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(province->names(), (QStringList{"Ontario", "Quebec", "British Columbia", "Alberta", "Nova Scotia"}));
    choose(province, QStringLiteral("QC"));
    QCOMPARE(form->selectedProvince(), std::optional<QString>(QStringLiteral("QC")));

    // A refused look-up keeps the earlier list; the province is cleared all the same.
    _fx.server->script("POST", provincesPath, ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    choose(country, QStringLiteral("US"));
    // Checked before the answer is awaited: the old province has to go with the change of country,
    // whatever the look-up brings later.
    QCOMPARE(form->selectedProvince(), std::nullopt);
    QCOMPARE(province->value(), std::nullopt);
    QVERIFY(loaded(form));
    QCOMPARE(lastProvincesAsked(), QStringLiteral(R"({"countryCode":"US"})"));
    QCOMPARE(province->names(), (QStringList{"Ontario", "Quebec", "British Columbia", "Alberta", "Nova Scotia"}));
    QVERIFY(_fx.messenger->bars.isEmpty());

    fillRequired(form);
    save(form);
    QTRY_VERIFY(!isOpen(form));
    const Json::Object body = _fx.items().front().requestBody;
    // The list on screen is still the Canadian one, but the earlier QC must not be saved together
    // with US, so the province goes out as null.
    QCOMPARE(written(body.at("country")), QStringLiteral(R"("US")"));
    QCOMPARE(written(body.at("prov")), QStringLiteral("null"));
}

void TestVendorForms::failedCountriesStillSave()
{
    _fx.server->script("GET", countriesPath, ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    VendorCreateScreen *form = openCreate();
    QVERIFY(loaded(form));
    QCOMPARE(form->countries().size(), std::size_t(0));
    QCOMPARE(field<LabelledDropdown>(form, "country")->names(), QStringList{});
    form->addAddressWidget();
    QCOMPARE(form->addressBlocks().front()->countryDropdown()->names(), QStringList{});
    // Counted after the block was added, so this covers the block too: it takes the empty list and
    // does not ask again.
    QCOMPARE(_fx.server->requestsTo(countriesPath).size(), 1); // no retry
    QVERIFY(_fx.messenger->bars.isEmpty());
    fillRequired(form);
    save(form);
    QTRY_VERIFY(!isOpen(form));
    QCOMPARE(_fx.items().size(), 1);
}

void TestVendorForms::editSendsWhatChanged()
{
    const Json::Object record = demoVendor(31);
    // Vendor 31 has a flag and a city that the first save must leave out of its body. The flag is
    // read again at the end to show that the edits did not reset it.
    QCOMPARE(Json::integer(record, "is_business"), 1);
    QCOMPARE(Json::text(record, "city"), QStringLiteral("Toronto"));
    VendorEditScreen *form = openEdit(record);
    QVERIFY(loaded(form));
    QCOMPARE(field<OutlinedTextField>(form, "name")->text(), QStringLiteral("Office Supply Depot"));
    QCOMPARE(form->contactRows().size(), 2);
    QCOMPARE(form->contactRows().at(0)->contact().name, QStringLiteral("Priya Natarajan"));
    QCOMPARE(form->contactRows().at(1)->contact().phone, QStringLiteral("+14165550133"));
    QCOMPARE(form->contactRows().at(1)->deleteButton()->text(), QStringLiteral("Remove Contact Information"));
    QCOMPARE(rowField(form->contactRows().at(0), "email")->labelText(), QStringLiteral("Email"));
    QCOMPARE(form->addressBlocks().size(), 1);
    QCOMPARE(form->addressBlocks().front()->country(), std::optional<QString>(QStringLiteral("CA")));
    // The stored province is held but not shown before a country is picked.
    QCOMPARE(form->selectedProvince(), std::optional<QString>(QStringLiteral("ON")));
    QCOMPARE(field<LabelledDropdown>(form, "province")->value(), std::nullopt);
    QCOMPARE(field<LabelledDropdown>(form, "country")->value(), std::optional<QString>(QStringLiteral("CA")));
    QCOMPARE(form->findChild<DefaultButton *>(QStringLiteral("save"))->text(), QStringLiteral("Save"));

    // Both lists go out with each edit, even when nothing in them changed. The other members are
    // sent only when they changed, so the first save carries these two alone.
    const QString lists = QStringLiteral(
        R"("other_addresses":[{"prov":"ON","city":"Mississauga","country":"CA","unit":"B",)"
        R"("address":"6550 Mill Creek Dr","postal":"L5N 0B2"}],)"
        R"("other_contacts":[{"name":"Priya Natarajan","email":"priya@officesupplydepot.example","phone":"+14165550132"},)"
        R"({"name":"Marc Dubois","email":"marc@officesupplydepot.example","phone":"+14165550133"}])");
    save(form);
    QTRY_VERIFY(!isOpen(form));
    QList<QueueItem> items = _fx.items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.front().action, QStringLiteral("edit"));
    QCOMPARE(written(items.front().recordId), QStringLiteral(R"("31")"));
    QCOMPARE(written(items.front().requestBody), "{" + lists + "}");

    // Opened on the same record as before, so the name typed next is the only difference, and it
    // stands in front of the lists in the second body.
    VendorEditScreen *renamed = openEdit(record);
    QVERIFY(loaded(renamed));
    type(renamed, "name", QStringLiteral("Office Supply Depot Ltd"));
    save(renamed);
    QTRY_VERIFY(!isOpen(renamed));
    items = _fx.items();
    QCOMPARE(items.size(), 2);
    // The outbox lists its items in no particular order.
    QStringList bodies;
    for (const QueueItem &item : items)
        bodies.append(written(item.requestBody));
    QVERIFY2(bodies.contains(R"({"name":"Office Supply Depot Ltd",)" + lists + "}"), qPrintable(bodies.join('\n')));

    QCOMPARE(_fx.replayed(editPath).size(), 2);
    QCOMPARE(_fx.server->requestsTo(editPath).front().query.toString(), QStringLiteral("model=VendorForm&id=31"));
    // Asked again after the replay, because the record taken at the start is a copy that still has
    // the old name.
    const Json::Object stored = demoVendor(31);
    QCOMPARE(Json::text(stored, "name"), QStringLiteral("Office Supply Depot Ltd"));
    QCOMPARE(Json::integer(stored, "is_business"), 1);
    QCOMPARE(Json::text(stored, "prov"), QStringLiteral("ON"));
}

// A number where a text belongs must not keep the form from opening or disturb the other fields.
// On saving, both members are left out and not sent as an empty text or null, which would write
// over what is stored.
void TestVendorForms::unreadableMembersAreNotSent()
{
    Json::Object record = demoVendor(31);
    record["city"] = 12;
    record["country"] = 7;
    VendorEditScreen *form = openEdit(record);
    QVERIFY(loaded(form));
    QCOMPARE(field<LabelledDropdown>(form, "country")->value(), std::nullopt);
    QCOMPARE(field<OutlinedTextField>(form, "name")->text(), QStringLiteral("Office Supply Depot"));
    QCOMPARE(field<OutlinedTextField>(form, "postal")->text(), Json::text(record, "postal"));
    QCOMPARE(form->selectedProvince(), std::optional<QString>(QStringLiteral("ON")));
    save(form);
    QTRY_VERIFY(!isOpen(form));
    const QList<QueueItem> items = _fx.items();
    QCOMPARE(items.size(), 1);
    const Json::Object &body = items.front().requestBody;
    QVERIFY2(!body.contains("city") && !body.contains("country"), qPrintable(written(body)));
}

void TestVendorForms::editKeepsTheStoredBusinessFlag_data()
{
    addStoredFlagRows();
}

// Each row gives the stored flag as JSON text and the text expected in the body. An empty
// expectation means that the member must be missing altogether.
void TestVendorForms::editKeepsTheStoredBusinessFlag()
{
    QFETCH(QString, value);
    QFETCH(QString, sent);
    Json::Object record = demoVendor(31);
    record["is_business"] = parsed(value);
    VendorEditScreen *form = openEdit(record);
    QVERIFY(loaded(form));
    save(form);
    QTRY_VERIFY(!isOpen(form));
    const QList<QueueItem> items = _fx.items();
    QCOMPARE(items.size(), 1);
    const Json::Object &body = items.front().requestBody;
    if (sent.isEmpty())
        QVERIFY2(!body.contains("is_business"), qPrintable(written(body)));
    else
        QCOMPARE(written(body.at("is_business")), sent);
}

void TestVendorForms::refusedOutboxKeepsTheForm_data()
{
    QTest::addColumn<bool>("edit");
    QTest::newRow("create") << false;
    QTest::newRow("edit") << true;
}

void TestVendorForms::refusedOutboxKeepsTheForm()
{
    QFETCH(bool, edit);
    // The outbox's data file is taken by a folder: the box cannot be opened.
    run(QueueSystem::resetForTesting());
    // Has to be in place before the save, the step that needs the box.
    QVERIFY(QDir().mkpath(_fx.boxFolder() + QStringLiteral("/queue_system.hive")));
    // The two screens are different pointer types, so one branch is cast to the shared base to
    // give the conditional a type.
    VendorFormFrame *form = edit ? static_cast<VendorFormFrame *>(openEdit(demoVendor(37))) : openCreate();
    QVERIFY(loaded(form));
    if (!edit)
        fillRequired(form);
    type(form, "name", QStringLiteral("Kept Name"));
    const ConsoleRecorder console;
    save(form);

    QTRY_COMPARE(_fx.messenger->bars.size(), 1);
    const SnackBar bar = _fx.messenger->bars.front();
    QCOMPARE(bar.background, QColor::fromRgba(0xFFF44336));
    const QString line = QStringLiteral("Error updating vendor: ");
    QVERIFY(bar.text.startsWith(line));
    // A reason has to follow the fixed words. Its wording is left open, as it comes from the
    // failed opening.
    QVERIFY(bar.text.size() > line.size());
    QVERIFY(console.of(QStringLiteral("orvane.vendors.form")).contains(bar.text));
    QCOMPARE(_fx.navigator->top(), form);
    QVERIFY(!form->isSaving());
    QVERIFY(form->findChild<DefaultButton *>(QStringLiteral("save"))->isVisible());
    QCOMPARE(field<OutlinedTextField>(form, "name")->text(), QStringLiteral("Kept Name"));
    // The postal code shows that the untouched fields stay too: vendor 37 has its own stored code,
    // while the create form keeps the one from fillRequired().
    QCOMPARE(field<OutlinedTextField>(form, "postal")->text(),
             edit ? QStringLiteral("M5J 0B8") : QStringLiteral("M5J 2L7"));
}

// The class with Q_OBJECT stands in a .cpp, so the generated .moc has to be included after it for
// the slots to be found and run.
QTEST_MAIN(TestVendorForms)
#include "test_vendor_forms.moc"
