// The lead create and edit forms against the stand-in backend: what the
// outbox's replay puts on the wire, the rows, the owners, the addresses, the
// document uploads, the edit form's opening and prefill, stored documents
// and a refusing outbox.
#include "demo_backend.h"
#include "modules/leads/lead_documents.h"
#include "modules/leads/leads_create_screen.h"
#include "modules/leads/leads_edit_screen.h"
#include "platform/navigator.h"
#include "shared/components/default_button.h"
#include "support/form_helpers.h"
#include "support/outbox_fixture.h"
#include "support/picker_fakes.h"
#include "support/recording_url_launcher.h"
#include "support/stored_flags.h"
#include "widgets/address/address_leads_widget.h"
#include "widgets/formFields/labelled_dropdown.h"
#include "widgets/formFields/outlined_text_field.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

const QString createPath = QStringLiteral("/api/create");
const QString editPath = QStringLiteral("/api/edit");
const QString provincesPath = QStringLiteral("/api/getProvinces");
const QString uploadPath = QStringLiteral("/api/upload-file");
// The number is read as alpha, red, green, blue, so FF makes it opaque. The snack bar checks
// compare the whole colour, alpha included.
const QColor failedRed = QColor::fromRgba(0xFFF44336);

// A stored lead with every member the forms read.
const char *storedLead =
    R"({"id":57,"is_business":1,"assign_type":"0","assign_to":["12"],"status":"qualified",)"
    R"("organization_name":"Harbour Dental","department":"Front office","name":"Ann Lee",)"
    R"("email":"ann@harbour.test","phone":"4165550100","fax_number":"","website":"harbour.test",)"
    R"("leads_department":"Reception","unit":"2","branch":"Main","city":"Toronto","prov":"ON","country":"CA",)"
    R"("postal":"M5J 0B8","description":"Wants a quote.","file":[],"others_address":[],"contact_person":[],)"
    R"("created_at":"2026-11-02T14:10:00.000000Z","updated_at":"2026-12-14T09:30:00.000000Z"})";

// Builds a test's own lead from the stored one. The merge is shallow: a patched list such as
// "file" replaces the stored list whole. An empty patch counts as {}, and the removal comes after
// the merge, so a member named in both ends up missing.
Json::Object leadWith(const QString &patch, const QString &without = {})
{
    Json::Object lead = parsed(storedLead).as_object();
    // Kept in a named variable because the loop below walks a reference into it. Looping straight
    // over the parsed result would leave that reference dangling before C++23.
    const Json::Value changes = parsed(patch.isEmpty() ? QStringLiteral("{}") : patch);
    for (const auto &entry : changes.as_object())
        lead[entry.key()] = entry.value();
    if (!without.isEmpty())
        lead.erase(without.toStdString());
    return lead;
}

Json::Object bodyOf(const QString &text)
{
    return parsed(text).as_object();
}

// Lists the member names in the order the object yields them, so that a test can check the order
// on the wire and not just the presence. The length is passed along because a key is a view and
// need not end in a null byte.
QStringList keysOf(const Json::Object &object)
{
    QStringList keys;
    for (const auto &member : object)
        keys.append(QString::fromUtf8(member.key().data(), qsizetype(member.key().size())));
    return keys;
}

} // namespace

// Qt Test runs the private slots as tests and pairs each name with its "_data" slot. init() and
// cleanup() surround every single data row, so no row sees the server, outbox or files of the one
// before. The helpers below open a form, drive it as a user would and read back what reached the
// server.
class TestLeadForms : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void createSendsTheBodyExactly();
    void deleteRemovesThePressedRow_data();
    void deleteRemovesThePressedRow();
    void untouchedContactRowBlocksTheSave();
    void addressKeyOrders_data();
    void addressKeyOrders();
    void assignRules();
    void mainCountryLoadsItsProvinces();
    void newAddressRowStartsWithTheLastChoice();

    void picksDocumentsOfTheListedKinds();
    void removedDocumentIsNotUploaded();
    void failedUploadKeepsTheForm_data();
    void failedUploadKeepsTheForm();
    void missingDocumentStopsTheSave();
    void pressesDuringAnUploadSendNothingMore_data();
    void pressesDuringAnUploadSendNothingMore();

    void editRecords_data();
    void editRecords();
    void editFormCutsListedNames();
    void editReplaySendsTheChangedMembers();
    void editContactRowsSendWhatTheyHold();
    void editOpensAfterTheLookupsInTurn();

    void documentAddress_data();
    void documentAddress();
    void storedDocumentsOpenThroughTheLauncher();
    void refusedOutboxKeepsTheForm_data();
    void refusedOutboxKeepsTheForm();

private:
    LeadsCreateScreen *openCreate(std::function<void()> onCreated = {});
    LeadsEditScreen *openEdit(const Json::Object &lead);
    static bool loaded(LeadFormFrame *form);
    // Compares pointers and reads nothing through them, so it still gives an answer after a saved
    // form has been deleted. That is why the tests may poll it with QTRY_VERIFY after save().
    bool isOpen(QWidget *form) const { return _fx.navigator->routes().contains(form); }

    // Returns the first match at any depth, or null. Contact rows repeat the same object names, so
    // pass the row rather than the form to reach one row's fields.
    template <typename T> static T *field(QWidget *in, const char *name)
    {
        return in->findChild<T *>(QString::fromLatin1(name));
    }
    static void type(QWidget *in, const char *name, const QString &text);
    static void fillRequired(LeadFormFrame *form);
    static void fillContact(QWidget *row, const QString &name);
    // True for a field that refuses its content while it carries no error text. The text is read
    // before validate() runs, so whatever validate() does to the field cannot affect the first
    // half.
    static bool marked(OutlinedTextField *field) { return field->errorText().isEmpty() && !field->validate(); }
    // Presses the real button and returns at once, with no word on the outcome. Validation,
    // uploads and the outbox go on in the event loop, so callers must wait for a result before
    // they check one.
    static void save(LeadFormFrame *form) { form->findChild<DefaultButton *>(QStringLiteral("save"))->click(); }
    // The documents picked through the stand-in picker.
    static void pick(LeadFormFrame *form, const QStringList &paths);
    QString document(const QString &name);
    // The one create or edit body the replay sent.
    Json::Object replayedBody(const QString &path);

    OutboxFixture _fx;
    // Built on the fixture's server, so it can exist only after _fx.setUp() has succeeded.
    std::unique_ptr<DemoBackend> _demo;
    // A new folder for each test, deleted with its documents when the pointer is reset.
    std::unique_ptr<QTemporaryDir> _files;
};

// A failing QVERIFY returns from here at once, so the server is not dereferenced after a failed
// set-up, and Qt Test then skips the test function itself.
void TestLeadForms::init()
{
    QVERIFY(_fx.setUp());
    _demo = std::make_unique<DemoBackend>(*_fx.server);
    _files = std::make_unique<QTemporaryDir>();
}

void TestLeadForms::cleanup()
{
    // The fixture goes first, while the backend and the document folder still exist. Keep this
    // order, since the backend was made on the fixture's server.
    _fx.tearDown();
    _demo.reset();
    _files.reset();
}

// The form is created without a parent and handed to the navigator. A successful save closes and
// deletes it, so the returned pointer must not be dereferenced after that; use isOpen() or a
// QPointer instead.
LeadsCreateScreen *TestLeadForms::openCreate(std::function<void()> onCreated)
{
    auto *form = new LeadsCreateScreen(std::move(onCreated));
    _fx.navigator->open(form);
    return form;
}

// Opens the edit form on a lead. It starts out initializing and shows its fields later, so wait
// for loaded() before typing or reading.
LeadsEditScreen *TestLeadForms::openEdit(const Json::Object &lead)
{
    auto *form = new LeadsEditScreen(lead);
    _fx.navigator->open(form);
    return form;
}

// Waits up to ten seconds for the look-ups to end, and returns false if they do not. Wrap it in
// QVERIFY, or a slow form goes unnoticed. It serves again after a country is chosen, since that
// starts another look-up.
bool TestLeadForms::loaded(LeadFormFrame *form)
{
    // Null for a create form, which leaves the running count as the sole condition. An edit form
    // must also have left its initializing state.
    auto *edit = qobject_cast<LeadsEditScreen *>(form);
    return QTest::qWaitFor([&] { return form->loadsRunning() == 0 && (!edit || !edit->isInitializing()); }, 10000);
}

// Goes through key events instead of setText(), so the field reacts as it does to a user.
// Selecting all and pressing Delete first clears a prefilled value; on an empty field both steps
// do nothing. Passing "4165550111" over a stored "4165550100" therefore leaves just the new
// number.
void TestLeadForms::type(QWidget *in, const char *name, const QString &text)
{
    QLineEdit *edit = field<OutlinedTextField>(in, name)->lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Gives a create form enough to pass its validation. Status, assignment, country, province and
// description are left untouched, and createSendsTheBodyExactly() shows that a save goes through
// without them. Edit forms do not need this, as the stored lead fills them.
void TestLeadForms::fillRequired(LeadFormFrame *form)
{
    const std::pair<const char *, const char *> texts[] = {{"name", "Lakeside Pharmacy"},
                                                           {"email", "info@lakeside.test"},
                                                           {"phone", "4165550188"},
                                                           {"website", "lakeside.test"},
                                                           {"unit", "4"},
                                                           {"branch", "Main"},
                                                           {"leadsDepartment", "Front"},
                                                           {"city", "Toronto"},
                                                           {"postal", "M5V 2T6"}};
    for (const auto &[name, text] : texts)
        type(form, name, QString::fromUtf8(text));
}

void TestLeadForms::fillContact(QWidget *row, const QString &name)
{
    type(row, "contactName", name);
    type(row, "contactEmail", name + QStringLiteral("@lakeside.test"));
    type(row, "contactTitle", QStringLiteral("Manager"));
    type(row, "contactPhone", QStringLiteral("4165550100"));
}

void TestLeadForms::pick(LeadFormFrame *form, const QStringList &paths)
{
    RecordingFilePicker picker;
    picker.answer = paths;
    run(form->_pickDocuments());
}

// Creates a small file in the test's folder and returns its path. The content starts like a PDF
// whatever the extension, and holds the name so that two documents differ. The file is closed on
// return, so a later upload reads it complete. If it cannot be opened the path comes back all the
// same.
QString TestLeadForms::document(const QString &name)
{
    const QString path = _files->filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("%PDF-1.4 " + name.toUtf8());
    return path;
}

// Insists on exactly one body, so a save sent twice fails the test as surely as one not sent.
// QVERIFY cannot be used here because it returns without a value; the warning names the count and
// the empty object leaves the caller's checks nothing to match.
Json::Object TestLeadForms::replayedBody(const QString &path)
{
    const QStringList bodies = _fx.replayed(path);
    if (bodies.size() != 1) {
        qWarning() << "replayed" << bodies.size() << "bodies";
        return {};
    }
    return bodyOf(bodies.front());
}

// Pins the whole create body for a form with the required texts alone. Untouched drop-downs go out
// as null, untouched texts as "" and empty lists as [].
void TestLeadForms::createSendsTheBodyExactly()
{
    int created = 0;
    LeadsCreateScreen *form = openCreate([&created] { ++created; });
    // Turns null when the form is destroyed. Waiting on it proves that the form is deleted, not
    // merely off the navigator, and afterwards the plain pointer is not to be used.
    const QPointer<LeadsCreateScreen> alive(form);
    QVERIFY(loaded(form));
    fillRequired(form);
    field<QCheckBox>(form, "businessBox")->click();
    QVERIFY(field<OutlinedTextField>(form, "organizationName")->isVisible());
    type(form, "organizationName", QStringLiteral("Acme"));
    // Unticking hides the organization name but does not clear it: the body below has is_business
    // 0 and still "Acme".
    field<QCheckBox>(form, "businessBox")->click();
    QVERIFY(!field<OutlinedTextField>(form, "organizationName")->isVisible());
    QCOMPARE(field<QLabel>(form, "filesEmpty")->text(), QStringLiteral("Empty"));

    save(form);
    QTRY_VERIFY(!alive);
    // The callback has run exactly once by the time the form is gone.
    QCOMPARE(created, 1);
    QVERIFY(_fx.messenger->bars.isEmpty());
    // Compared as text and not as parsed JSON, so the order of the members and the spacing count
    // as well. A reordered member fails here.
    QCOMPARE(_fx.replayed(createPath),
             QStringList{QStringLiteral(
                 R"({"is_business":0,"assign_type":null,"assign_to":[],"status":null,"organization_name":"Acme",)"
                 R"("department":"","name":"Lakeside Pharmacy","email":"info@lakeside.test","phone":"4165550188",)"
                 R"("website":"lakeside.test","leads_department":"Front","unit":"4","branch":"Main","city":"Toronto",)"
                 R"("prov":null,"country":null,"postal":"M5V 2T6","description":"","file":[],"others_address":[],)"
                 R"("contact_person":[]})")});
    // The model travels in the query and is not part of the body. The edit form adds the lead's id
    // to the same query.
    QCOMPARE(_fx.server->requestsTo(createPath).front().query.toString(), QStringLiteral("model=Leads"));
}

// Both forms crossed with both kinds of row, as each pair has to keep its own rows and body member
// in step.
void TestLeadForms::deleteRemovesThePressedRow_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("contacts");
    QTest::newRow("create, contacts") << false << true;
    QTest::newRow("create, addresses") << false << false;
    QTest::newRow("edit, contacts") << true << true;
    QTest::newRow("edit, addresses") << true << false;
}

// Adds three rows, deletes the first and reads the sent body. Deleting the first is the telling
// case: code that dropped the last row, or went by a wrong index, would send c1 among the names
// instead of c2 and c3.
void TestLeadForms::deleteRemovesThePressedRow()
{
    QFETCH(bool, edit);
    QFETCH(bool, contacts);
    // The cast gives both arms of the conditional one common type, since the two screens are
    // different classes.
    LeadFormFrame *form = edit ? static_cast<LeadFormFrame *>(openEdit(leadWith({}))) : openCreate();
    QVERIFY(loaded(form));
    if (!edit)
        fillRequired(form);
    for (const QString &name : {QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3")}) {
        if (contacts) {
            form->addContactPersonWidget();
            fillContact(form->contactRows().constLast(), name);
        } else {
            form->addAddressWidget();
            // The new row is the last one, because rows are appended in the order they were added.
            QWidget *row = form->addressRows().constLast();
            // The fourth text field of a row is its city.
            QList<OutlinedTextField *> texts = row->findChildren<OutlinedTextField *>();
            // Guards the index below: a field added or removed would make texts[3] something other
            // than the city. A mere change of order passes here but shows up at the end, when the
            // cities read from the body do not match.
            QCOMPARE(texts.size(), 5);
            texts[3]->lineEdit()->insert(name);
        }
    }
    if (contacts)
        form->contactRows().constFirst()->deleteButton()->click();
    else
        form->addressRows().constFirst()->deleteButton()->click();
    // Read directly after the click with no waiting, so the row has to leave the list within the
    // click itself.
    QCOMPARE(contacts ? form->contactRows().size() : form->addressRows().size(), 2);

    save(form);
    QTRY_VERIFY(!isOpen(form));
    const Json::Object body = replayedBody(edit ? editPath : createPath);
    // A reference into body, which must stay alive while the rows are read.
    const Json::Array &rows = body.at(contacts ? "contact_person" : "others_address").as_array();
    QStringList names;
    for (const Json::Value &row : rows)
        names.append(Json::text(row.as_object(), contacts ? "name" : "city"));
    QCOMPARE(names, (QStringList{QStringLiteral("c2"), QStringLiteral("c3")}));
}

// An added contact row is all or nothing: left empty it stops the save, with no way round but
// filling or deleting it. The same form then saves once the row is filled, so a refused attempt
// leaves nothing behind that blocks the next.
void TestLeadForms::untouchedContactRowBlocksTheSave()
{
    LeadsCreateScreen *form = openCreate();
    QVERIFY(loaded(form));
    fillRequired(form);
    form->addContactPersonWidget();
    Leads::ContactPersonWidget *row = form->contactRows().constFirst();
    QCOMPARE(row->deleteButton()->text(), QStringLiteral("Delete"));
    save(form);
    // A refused save produces no event to wait for. Letting the loop settle gives a save that
    // wrongly went ahead time to show itself before its absence is checked.
    settleEventLoop();
    QVERIFY(isOpen(form));
    // The refusal comes before the outbox: nothing was queued for a later replay.
    QVERIFY(_fx.items().isEmpty());
    // The field's name is passed as the message, so a failure tells which of the four was not
    // refused.
    for (const char *name : {"contactName", "contactEmail", "contactTitle", "contactPhone"})
        QVERIFY2(marked(field<OutlinedTextField>(row, name)), name);

    fillContact(row, QStringLiteral("Victor"));
    save(form);
    QTRY_VERIFY(!isOpen(form));
    // Pins the member order of a contact as well as its values: name, email, title, phone.
    QCOMPARE(
        written(replayedBody(createPath).at("contact_person")),
        QStringLiteral(R"([{"name":"Victor","email":"Victor@lakeside.test","title":"Manager","phone":"4165550100"}])"));
}

// The two forms differ in one place: create writes department before branch, edit writes branch
// before department. The rows hold that difference fixed so that sharing code between the forms
// cannot silently change either body.
void TestLeadForms::addressKeyOrders_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("create") << false
                            << QStringList{"prov", "city", "country", "unit", "department", "branch", "postal"};
    QTest::newRow("edit") << true << QStringList{"prov", "city", "country", "unit", "branch", "department", "postal"};
}

// The create row is left empty and the save still goes through with all seven keys, so an address
// row, unlike a contact row, does not hold the form back.
void TestLeadForms::addressKeyOrders()
{
    QFETCH(bool, edit);
    QFETCH(QStringList, keys);
    // The stored address lists its members in another order than the one expected, starting with
    // unit and ending with prov. The edit form must therefore write its own order and not pass the
    // stored object through.
    LeadFormFrame *form = edit ? static_cast<LeadFormFrame *>(openEdit(leadWith(
                                     R"({"others_address":[{"unit":"7","branch":"Lonsdale","department":"Studio",)"
                                     R"("city":"North Vancouver","postal":"V7M 2G3","country":"CA","prov":"BC"}]})")))
                               : openCreate();
    QVERIFY(loaded(form));
    if (!edit) {
        fillRequired(form);
        form->addAddressWidget();
    }
    QCOMPARE(form->addressRows().size(), 1);
    save(form);
    QTRY_VERIFY(!isOpen(form));
    const Json::Object body = replayedBody(edit ? editPath : createPath);
    const Json::Array &addresses = body.at("others_address").as_array();
    QCOMPARE(addresses.size(), std::size_t(1));
    QCOMPARE(keysOf(addresses.front().as_object()), keys);
    if (edit)
        QCOMPARE(written(addresses.front()),
                 QStringLiteral(R"({"prov":"BC","city":"North Vancouver","country":"CA","unit":"7",)"
                                R"("branch":"Lonsdale","department":"Studio","postal":"V7M 2G3"})"));
}

// Follows the assignment from untouched to saved: the type as shown against the type as sent, ids
// toggled through the menu, and ids that outlive a change of type.
void TestLeadForms::assignRules()
{
    LeadsCreateScreen *form = openCreate();
    QVERIFY(loaded(form));
    auto *assignType = field<LabelledDropdown>(form, "assignType");
    // Opens the menu by its arrow, as a user does, and closes it again so that the next press
    // starts from a closed menu.
    const auto menuTexts = [form] {
        form->findChild<QToolButton *>(QStringLiteral("assignToArrow"))->click();
        QStringList texts;
        for (QAction *action : form->assignToMenu()->actions())
            texts.append(action->text());
        form->assignToMenu()->close();
        return texts;
    };
    // Triggers the entry whose text matches exactly. A name the menu does not hold triggers
    // nothing and raises no error, so the check after each call is what catches it.
    const auto choose = [form](const QString &name) {
        form->findChild<QToolButton *>(QStringLiteral("assignToArrow"))->click();
        for (QAction *action : form->assignToMenu()->actions()) {
            if (action->text() == name)
                action->trigger();
        }
        form->assignToMenu()->close();
    };

    // Never chosen: the employee item shows, the teams are offered, null is sent.
    QCOMPARE(assignType->value(), std::optional<QString>(QStringLiteral("0")));
    QCOMPARE(form->assignType(), std::nullopt);
    QCOMPARE(menuTexts(), (QStringList{"Field Service", "Help Desk", "Installations"}));

    // Chosen twice: removed again.
    choose(QStringLiteral("Help Desk"));
    choose(QStringLiteral("Installations"));
    // The ids stand in the order of choosing: Help Desk is 4 and Installations is 6. The names in
    // the box follow the same order.
    QCOMPARE(form->assignTo(), (QStringList{"4", "6"}));
    QCOMPARE(field<QLabel>(form, "assignToNames")->text(), QStringLiteral("Help Desk, Installations"));
    choose(QStringLiteral("Help Desk"));
    QCOMPARE(form->assignTo(), QStringList{"6"});

    // A type change keeps the ids; the box names what the new list holds of them.
    chooseItem(assignType, QStringLiteral("0"));
    // The 6 came from the team list. The employee list has no such id, so the box has no name for
    // it, yet the id stays in the selection.
    QCOMPARE(form->assignTo(), QStringList{"6"});
    QCOMPARE(field<QLabel>(form, "assignToNames")->text(), QString());
    choose(QStringLiteral("Ann Keller"));
    QCOMPARE(field<QLabel>(form, "assignToNames")->text(), QStringLiteral("Ann Keller"));
    // The menu now offers the five employees in place of the three teams.
    QCOMPARE(menuTexts().size(), 5);

    fillRequired(form);
    save(form);
    QTRY_VERIFY(!isOpen(form));
    const Json::Object body = replayedBody(createPath);
    // The same "0" that the box showed from the start is sent now, because it was actually chosen.
    // An untouched type goes out as null.
    QCOMPARE(written(body.at("assign_type")), QStringLiteral(R"("0")"));
    // Team id 6, carried over the type change, followed by 12 for Ann Keller. The body sends what
    // the form holds, not what the box could name.
    QCOMPARE(written(body.at("assign_to")), QStringLiteral(R"(["6","12"])"));
}

void TestLeadForms::mainCountryLoadsItsProvinces()
{
    LeadsCreateScreen *form = openCreate();
    QVERIFY(loaded(form));
    auto *country = field<LabelledDropdown>(form, "mainCountry");
    auto *province = field<LabelledDropdown>(form, "mainProvince");
    // Drops the look-ups made while the form opened, so the count below covers the country choice
    // alone.
    _fx.server->clearRequests();
    chooseItem(country, QStringLiteral("CA"));
    // The country choice starts a province look-up that the form counts as running, so the same
    // wait covers it.
    QVERIFY(loaded(form));
    const QList<RecordedRequest> asked = _fx.server->requestsTo(provincesPath);
    QCOMPARE(asked.size(), 1);
    // The look-up sends the country's code, not the name the drop-down shows.
    QCOMPARE(QString::fromUtf8(asked.front().body), QStringLiteral(R"({"countryCode":"CA"})"));
    QCOMPARE(asked.front().header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(province->names().size(), 5);
    chooseItem(province, QStringLiteral("ON"));
    QCOMPARE(form->province(), std::optional<QString>(QStringLiteral("ON")));

    // A new country clears the province; a failed look-up keeps the list before.
    _fx.server->script("POST", provincesPath, ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    chooseItem(country, QStringLiteral("US"));
    // Checked before the look-up has been waited for: the old province goes at the moment of the
    // choice and does not depend on an answer arriving.
    QCOMPARE(form->province(), std::nullopt);
    QVERIFY(loaded(form));
    QCOMPARE(form->country(), std::optional<QString>(QStringLiteral("US")));
    // After the failed answer the Canadian provinces are still on offer under US. The province
    // value stays empty, so the pair US and ON is not left standing in the form.
    QCOMPARE(province->names(), (QStringList{"Ontario", "Quebec", "British Columbia", "Alberta", "Nova Scotia"}));
    QCOMPARE(province->value(), std::nullopt);
}

// A new row copies the address rows' last choice of country and province. Three rows show the
// three cases: nothing to copy, a full pair, and a country whose province is still open.
void TestLeadForms::newAddressRowStartsWithTheLastChoice()
{
    LeadsCreateScreen *form = openCreate();
    QVERIFY(loaded(form));
    // The main address is not an address row.
    chooseItem(field<LabelledDropdown>(form, "mainCountry"), QStringLiteral("CA"));
    QVERIFY(loaded(form));
    form->addAddressWidget();
    AddressLeadsWidget *first = form->addressRows().constFirst();
    // The main address already holds CA at this point, so an empty first row proves that the main
    // address is not a source.
    QCOMPARE(first->country(), std::nullopt);
    QCOMPARE(first->province(), std::nullopt);
    chooseItem(first->countryDropdown(), QStringLiteral("US"));
    // The list arrives with a look-up. Choosing NY before the four entries are in would find
    // nothing to choose.
    QTRY_COMPARE(first->provinces().size(), std::size_t(4));
    chooseItem(first->provinceDropdown(), QStringLiteral("NY"));

    form->addAddressWidget();
    AddressLeadsWidget *second = form->addressRows().constLast();
    QCOMPARE(second->country(), std::optional<QString>(QStringLiteral("US")));
    QCOMPARE(second->province(), std::optional<QString>(QStringLiteral("NY")));
    // Changing the country drops the NY that this row had copied, and no new province is chosen.
    // The third row must then start with CA and no province, not with CA and NY.
    chooseItem(second->countryDropdown(), QStringLiteral("CA"));

    form->addAddressWidget();
    AddressLeadsWidget *third = form->addressRows().constLast();
    QCOMPARE(third->country(), std::optional<QString>(QStringLiteral("CA")));
    QCOMPARE(third->province(), std::nullopt);
}

// Covers the path from the attachment sheet to the picked list. The path is made up: picking does
// not look at the disk, and a file that is not there is first noticed when the form is saved.
void TestLeadForms::picksDocumentsOfTheListedKinds()
{
    LeadsCreateScreen *form = openCreate();
    // Lives to the end of the test, since the pick runs from the sheet's button at a time this
    // code does not control.
    RecordingFilePicker picker;
    picker.answer = QStringList{QStringLiteral("/tmp/quotes/offer.pdf")};
    form->_showAttachmentDialog();
    QWidget *sheet = _fx.navigator->top();
    QCOMPARE(sheet->objectName(), QStringLiteral("attachmentSheet"));
    QVERIFY(sheet->maximumHeight() <= 200);
    sheet->findChild<QToolButton *>(QStringLiteral("pickDocuments"))->click();
    // The sheet has to close by itself and leave the form on top. The picked file may arrive later
    // still, hence the second wait.
    QTRY_COMPARE(_fx.navigator->top(), form);
    QTRY_COMPARE(form->pickedFiles(), QStringList{QStringLiteral("/tmp/quotes/offer.pdf")});
    QCOMPARE(picker.requests.size(), 1);
    QCOMPARE(picker.requests.front().extensions, (QStringList{"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx"}));
    QVERIFY(picker.requests.front().multiple);
    QCOMPARE(field<QLabel>(form, "fileName")->text(), QStringLiteral("offer.pdf"));

    // Nothing chosen changes nothing.
    picker.answer.reset();
    run(form->_pickDocuments());
    QCOMPARE(form->pickedFiles().size(), 1);
}

// Removing a picked document before the save keeps it out of both the upload and the body. It also
// pins the upload request itself: one part per document, named "file".
void TestLeadForms::removedDocumentIsNotUploaded()
{
    LeadsCreateScreen *form = openCreate();
    QVERIFY(loaded(form));
    fillRequired(form);
    pick(form, {document(QStringLiteral("floor-plan.pdf")), document(QStringLiteral("bill.xlsx"))});
    // Each document line has a button of this name. The first belongs to floor-plan.pdf, so
    // bill.xlsx must be what remains.
    form->findChildren<QToolButton *>(QStringLiteral("removeFile")).constFirst()->click();
    QCOMPARE(form->pickedFiles(), QStringList{_files->filePath(QStringLiteral("bill.xlsx"))});
    save(form);
    QTRY_VERIFY(!isOpen(form));
    const QList<RecordedRequest> uploads = _fx.server->requestsTo(uploadPath);
    QCOMPARE(uploads.size(), 1);
    QCOMPARE(uploads.front().parts.size(), 1);
    const MultipartPart &part = uploads.front().parts.front();
    QCOMPARE(part.name, QByteArray("file"));
    QCOMPARE(part.fileName, QByteArray("bill.xlsx"));
    // The type is the general one even for a spreadsheet; it is not derived from the extension.
    QCOMPARE(part.contentType, QByteArray("application/octet-stream"));
    QCOMPARE(uploads.front().header("Authorization"), QByteArray("Bearer tok"));
    const Json::Object body = replayedBody(createPath);
    const Json::Array &files = body.at("file").as_array();
    QCOMPARE(files.size(), std::size_t(1));
    // The answer goes on whole.
    QCOMPARE(Json::text(files.front().as_object(), "file"), QStringLiteral("uploads/bill.xlsx"));
    QVERIFY(files.front().as_object().contains("fileUrl"));
}

void TestLeadForms::failedUploadKeepsTheForm_data()
{
    QTest::addColumn<bool>("edit");
    QTest::newRow("create") << false;
    QTest::newRow("edit") << true;
}

// A save that fails halfway through its uploads must lose nothing and must not repeat what already
// went up.
void TestLeadForms::failedUploadKeepsTheForm()
{
    QFETCH(bool, edit);
    LeadFormFrame *form =
        edit ? static_cast<LeadFormFrame *>(openEdit(leadWith(R"({"file":["leads/old.pdf"]})"))) : openCreate();
    QVERIFY(loaded(form));
    if (!edit)
        fillRequired(form);
    // Replaces the name from the filling or the stored lead, so the later check shows that the
    // user's own input survived.
    type(form, "name", QStringLiteral("Kept Name"));
    const QString first = document(QStringLiteral("first.pdf"));
    const QString second = document(QStringLiteral("second.docx"));
    pick(form, {first, second});
    // Answers are given in order: first.pdf gets 200 and second.docx gets 500. That relies on the
    // form uploading in the order of picking.
    _fx.server->scriptSequence("POST", uploadPath,
                               {ScriptedAnswer::jsonText(200, R"({"file":"uploads/first.pdf"})"),
                                ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})")});
    save(form);
    QTRY_COMPARE(_fx.messenger->bars.size(), 1);
    const SnackBar bar = _fx.messenger->bars.front();
    QCOMPARE(bar.text, QStringLiteral("Failed to upload file: ") + second + QStringLiteral(". Status code: 500"));
    QCOMPARE(bar.background, failedRed);
    QVERIFY(isOpen(form));
    // The body goes to the outbox after the uploads, so a failed one leaves nothing queued.
    QVERIFY(_fx.items().isEmpty());
    QCOMPARE(field<OutlinedTextField>(form, "name")->text(), QStringLiteral("Kept Name"));
    // Both files are still listed, although the first is already stored. What went up is
    // remembered apart from this list.
    QCOMPARE(form->pickedFiles(), (QStringList{first, second}));
    QVERIFY(form->findChild<DefaultButton *>(QStringLiteral("save"))->isVisible());

    // The next save sends only what did not go up.
    _fx.server->clearScripts();
    // Without this the two uploads of the failed attempt would be counted with those of the second
    // save.
    _fx.server->clearRequests();
    save(form);
    QTRY_VERIFY(!isOpen(form));
    const QList<RecordedRequest> uploads = _fx.server->requestsTo(uploadPath);
    QCOMPARE(uploads.size(), 1);
    QCOMPARE(uploads.front().parts.front().fileName, QByteArray("second.docx"));
    const Json::Object body = replayedBody(edit ? editPath : createPath);
    const Json::Array &files = body.at("file").as_array();
    QStringList stored;
    // The list is mixed: stored documents are plain paths, while new ones are the upload's answer
    // objects. pathOf() brings both down to a path for comparing.
    for (const Json::Value &entry : files)
        stored.append(LeadDocuments::pathOf(entry));
    QStringList expected{QStringLiteral("uploads/first.pdf"), QStringLiteral("uploads/second.docx")};
    // In the edit form the documents the lead already had come before the new ones. With old.pdf
    // stored, the body holds old, first, second.
    if (edit)
        expected.prepend(QStringLiteral("leads/old.pdf"));
    QCOMPARE(stored, expected);
}

void TestLeadForms::missingDocumentStopsTheSave()
{
    LeadsEditScreen *form = openEdit(leadWith({}));
    QVERIFY(loaded(form));
    // The path is formed but no file is written there, which looks to the form like a document
    // deleted after it was picked.
    const QString gone = _files->filePath(QStringLiteral("deleted.pdf"));
    pick(form, {gone});
    save(form);
    QTRY_COMPARE(_fx.messenger->bars.size(), 1);
    QCOMPARE(_fx.messenger->bars.front().text, QStringLiteral("File does not exist: ") + gone);
    // The save stops at the missing file before it contacts the upload address or the outbox.
    QVERIFY(_fx.server->requestsTo(uploadPath).isEmpty());
    QVERIFY(_fx.items().isEmpty());
    QVERIFY(isOpen(form));
}

void TestLeadForms::pressesDuringAnUploadSendNothingMore_data()
{
    QTest::addColumn<bool>("edit");
    QTest::newRow("create") << false;
    QTest::newRow("edit") << true;
}

// While a save is under way, further presses must neither upload the document again nor queue a
// second body.
void TestLeadForms::pressesDuringAnUploadSendNothingMore()
{
    QFETCH(bool, edit);
    LeadFormFrame *form = edit ? static_cast<LeadFormFrame *>(openEdit(leadWith({}))) : openCreate();
    QVERIFY(loaded(form));
    if (!edit)
        fillRequired(form);
    pick(form, {document(QStringLiteral("slow.pdf"))});
    // The delay of 400 ms holds the save open long enough for the two extra presses to fall inside
    // it.
    _fx.server->script("POST", uploadPath,
                       ScriptedAnswer::jsonText(200, R"({"file":"uploads/slow.pdf"})").after(400ms));
    save(form);
    // Waits until the upload has reached the server, so the presses below certainly come during it
    // and not before.
    QTRY_COMPARE(_fx.server->requestsTo(uploadPath).size(), 1);
    QVERIFY(form->isSaving());
    save(form);
    save(form);
    QTRY_VERIFY(!isOpen(form));
    // A second save set off by the extra presses could finish after the form has closed. Settling
    // first lets it show up in the counts.
    settleEventLoop();
    QCOMPARE(_fx.server->requestsTo(uploadPath).size(), 1);
    QCOMPARE(_fx.items().size(), 1);
}

// Each row is one stored peculiarity, with what the form shows for it and what a save sends back.
// The flag rows come from the shared table of stored forms, which also holds the expected result
// of an untouched save.
void TestLeadForms::editRecords_data()
{
    QTest::addColumn<QString>("patch");   // merged into the stored lead
    QTest::addColumn<QString>("without"); // a member taken out
    QTest::addColumn<QString>("step");    // "", "choose N/A" or "remove first document"
    QTest::addColumn<QString>("shownIn"); // a drop-down and the text it shows, or a check box
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("key");  // the member of the body sent
    QTest::addColumn<QString>("sent"); // its JSON text; empty: left out as unchanged

    // Each stored form of the flag: the box shows its meaning.
    for (const StoredFlag &flag : storedFlags)
        QTest::addRow("business as %s", flag.json)
            << QStringLiteral(R"({"is_business":%1})").arg(QLatin1String(flag.json)) << ""
            << ""
            << "businessBox" << (flag.on ? "checked" : "unchecked") << "is_business" << flag.untouchedSave;
    // A status that the list lacks is shown with its value instead of being dropped. The form
    // holds it as text, so the stored number 9 differs from "9" and goes out as changed although
    // nobody touched it.
    QTest::newRow("unlisted status") << R"({"status":9})"
                                     << ""
                                     << ""
                                     << "status"
                                     << "Unknown (9)"
                                     << "status"
                                     << R"("9")";
    // A missing member is taken as an empty text, not as N/A. The box therefore shows "Unknown ()"
    // and the body sends "", while a chosen N/A sends null.
    QTest::newRow("no country") << "{}"
                                << "country"
                                << ""
                                << "mainCountry"
                                << "Unknown ()"
                                << "country"
                                << R"("")";
    QTest::newRow("no province") << "{}"
                                 << "prov"
                                 << ""
                                 << "mainProvince"
                                 << "Unknown ()"
                                 << "prov"
                                 << R"("")";
    QTest::newRow("N/A chosen") << "{}"
                                << ""
                                << "choose N/A"
                                << "status"
                                << "N/A"
                                << "status"
                                << "null";
    // Besides the null, this step makes editRecords() check that N/A asks for no provinces.
    QTest::newRow("N/A country chosen") << "{}"
                                        << ""
                                        << "choose N/A country"
                                        << "mainCountry"
                                        << "N/A"
                                        << "country"
                                        << "null";
    // Mixed ids all leave as texts, in their stored order.
    QTest::newRow("ids as numbers and texts") << R"({"assign_to":[7,"3"]})"
                                              << ""
                                              << ""
                                              << ""
                                              << ""
                                              << "assign_to"
                                              << R"(["7","3"])";
    QTest::newRow("assign type as a number") << R"({"assign_type":10})"
                                             << ""
                                             << ""
                                             << "assignType"
                                             << "Team"
                                             << "assign_type"
                                             << R"("10")";
    // The box falls back to Employee for a type it does not know, but the member stays out of the
    // body. The stored "5" is thus not overwritten by a value the user never chose.
    QTest::newRow("unknown assign type") << R"({"assign_type":"5"})"
                                         << ""
                                         << ""
                                         << "assignType"
                                         << "Employee"
                                         << "assign_type"
                                         << "";
    QTest::newRow("document removed") << R"({"file":["leads/a.pdf","leads/b.pdf"]})"
                                      << ""
                                      << "remove first document"
                                      << ""
                                      << ""
                                      << "file"
                                      << R"(["leads/b.pdf"])";
    // A lead without the member still sends it as an empty list, since lists go out with each
    // edit.
    QTest::newRow("no list members") << "{}"
                                     << "others_address"
                                     << ""
                                     << ""
                                     << ""
                                     << "others_address"
                                     << "[]";
}

// Opens one lead, takes the row's step if it has one, compares the display and then the single
// member of the body that the row is about.
void TestLeadForms::editRecords()
{
    QFETCH(QString, patch);
    QFETCH(QString, without);
    QFETCH(QString, step);
    QFETCH(QString, shownIn);
    QFETCH(QString, shown);
    QFETCH(QString, key);
    QFETCH(QString, sent);
    const Json::Object lead = leadWith(patch, without);
    LeadsEditScreen *form = openEdit(lead);
    QVERIFY(loaded(form));
    // Holds for the row with the country taken out. The N/A row has the same key but starts from
    // CA, which has already asked for provinces; the empty step tells the two apart.
    if (key == u"country" && step.isEmpty()) // no country asks for no provinces
        QVERIFY(_fx.server->requestsTo(provincesPath).isEmpty());
    if (step == u"choose N/A")
        chooseItem(field<LabelledDropdown>(form, "status"), QStringLiteral("N/A"));
    if (step == u"choose N/A country") {
        // Opening the form has already asked for the stored country's provinces, so the count is
        // compared with this figure and not with zero.
        const qsizetype asked = _fx.server->requestsTo(provincesPath).size();
        chooseItem(field<LabelledDropdown>(form, "mainCountry"), QStringLiteral("N/A"));
        QCOMPARE(_fx.server->requestsTo(provincesPath).size(), asked);
    }
    if (step == u"remove first document")
        form->findChildren<QToolButton *>(QStringLiteral("removeFile")).constFirst()->click();
    if (shownIn == u"businessBox") {
        QCOMPARE(field<QCheckBox>(form, "businessBox")->isChecked(), shown == u"checked");
        // The organization name follows the box, so a flag read wrongly would show up in the
        // layout too.
        QCOMPARE(field<OutlinedTextField>(form, "organizationName")->isVisible(), shown == u"checked");
    } else if (!shownIn.isEmpty()) {
        QCOMPARE(field<LabelledDropdown>(form, shownIn.toLatin1().constData())->combo()->currentText(), shown);
    }
    // The lead as loaded stays as it is.
    QCOMPARE(written(form->lead()), written(lead));

    save(form);
    QTRY_VERIFY(!isOpen(form));
    QVERIFY(_fx.server->requestsTo(uploadPath).isEmpty());
    const Json::Object body = replayedBody(editPath);
    // An empty expectation means the member must be absent. That is different from the text null,
    // which expects the member to be there with a null value.
    if (sent.isEmpty())
        QVERIFY(!body.contains(key.toStdString()));
    else
        QCOMPARE(written(body.at(key.toStdString())), sent);
}

// Pins the whole edit body after one typed change. The phone goes out because it was typed over,
// and status because the stored number 3 became the text "3". The assignees and the three lists
// are there although untouched, while name, city and the other unchanged members are left out.
void TestLeadForms::editReplaySendsTheChangedMembers()
{
    LeadsEditScreen *form = openEdit(leadWith(R"({"status":3})"));
    QVERIFY(loaded(form));
    QCOMPARE(field<OutlinedTextField>(form, "name")->text(), QStringLiteral("Ann Lee"));
    QCOMPARE(field<LabelledDropdown>(form, "mainCountry")->combo()->currentText(), QStringLiteral("Canada"));
    QTRY_COMPARE(field<LabelledDropdown>(form, "mainProvince")->combo()->currentText(), QStringLiteral("Ontario"));
    type(form, "phone", QStringLiteral("4165550111"));
    save(form);
    QTRY_VERIFY(!isOpen(form));
    QCOMPARE(_fx.replayed(editPath),
             QStringList{QStringLiteral(R"({"assign_to":["12"],"status":"3","phone":"4165550111","file":[],)"
                                        R"("others_address":[],"contact_person":[]})")});
    // The lead's id is sent in the query; the body does not repeat it.
    QCOMPARE(_fx.server->requestsTo(editPath).front().query.toString(), QStringLiteral("model=Leads&id=57"));
}

// A stored contact may lack what the form now requires. The row opens with the gap empty, holds
// the save until it is filled and then sends the contact whole.
void TestLeadForms::editContactRowsSendWhatTheyHold()
{
    LeadsEditScreen *form = openEdit(
        leadWith(R"({"contact_person":[{"name":"Victor Chen","email":"victor@harbour.test","phone":"4165550190"}]})"));
    QVERIFY(loaded(form));
    QCOMPARE(form->contactRows().size(), 1);
    Leads::ContactPersonWidget *row = form->contactRows().constFirst();
    QVERIFY(row->isEditVariant());
    QCOMPARE(field<OutlinedTextField>(row, "contactName")->text(), QStringLiteral("Victor Chen"));
    // The stored contact has no title member, which reads as an empty field.
    QCOMPARE(field<OutlinedTextField>(row, "contactTitle")->text(), QString());
    save(form);
    settleEventLoop();
    QVERIFY(isOpen(form));
    QVERIFY(marked(field<OutlinedTextField>(row, "contactTitle")));

    type(row, "contactTitle", QStringLiteral("Store manager"));
    type(row, "contactName", QStringLiteral("Victor C."));
    save(form);
    QTRY_VERIFY(!isOpen(form));
    // All four members are sent, not just the two typed here: email and phone come from the stored
    // contact unchanged.
    QCOMPARE(written(replayedBody(editPath).at("contact_person")),
             QStringLiteral(R"([{"name":"Victor C.","email":"victor@harbour.test","title":"Store manager",)"
                            R"("phone":"4165550190"}])"));
}

// The edit form runs its opening look-ups one at a time and stays hidden meanwhile. One that never
// answers delays the opening but does not prevent it.
void TestLeadForms::editOpensAfterTheLookupsInTurn()
{
    _fx.server->script("GET", QStringLiteral("/api/getTeamNames"),
                       ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang));
    LeadsEditScreen *form = openEdit(leadWith({}));
    // Long enough for look-ups started side by side to have reached the server, which gives the
    // count of one below its meaning.
    QTest::qWait(300);
    QVERIFY(form->isInitializing());
    QVERIFY(!form->findChild<QScrollArea *>(QStringLiteral("form"))->isVisible());
    QVERIFY(form->findChild<QWidget *>(QStringLiteral("initializing"))->isVisible());
    QCOMPARE(_fx.server->requests().size(), 1);

    // The hanging look-up times out; the rest follow one after the other.
    QTRY_VERIFY_WITH_TIMEOUT(!form->isInitializing(), 10000);
    QVERIFY(form->findChild<QScrollArea *>(QStringLiteral("form"))->isVisible());
    QVERIFY(loaded(form));
    QStringList paths;
    for (const RecordedRequest &request : _fx.server->requests())
        paths.append(request.path);
    // The failed look-up does not cut the chain. Provinces come last and are asked for because the
    // lead has a country.
    QCOMPARE(paths, (QStringList{"/api/getTeamNames", "/api/getEmployees", "/api/getCountries", "/api/getLeadsStatus",
                                 "/api/getProvinces"}));
    // The look-up that timed out leaves its list empty, while the next one filled its own with
    // five entries.
    QVERIFY(form->teams().empty());
    QCOMPARE(form->employees().size(), std::size_t(5));
    QCOMPARE(field<OutlinedTextField>(form, "name")->text(), QStringLiteral("Ann Lee"));
}

// The double slash in the expected links is intended: the storage address ends in one and another
// is put before the path. An empty link stands for a path or storage address that must be refused.
void TestLeadForms::documentAddress_data()
{
    QTest::addColumn<QString>("storage");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("link"); // empty: none
    const QString storage = QStringLiteral("https://demo.example/storage/");
    QTest::newRow("as given") << storage << "leads/a.pdf"
                              << "https://demo.example/storage//leads/a.pdf";
    // Left unencoded, the ? would start a query and the # a fragment, so the link would lead to a
    // different document. The slash between the segments stays as it is.
    QTest::newRow("segments encoded") << storage << "leads/a b?#.pdf"
                                      << "https://demo.example/storage//leads/a%20b%3F%23.pdf";
    QTest::newRow("climbing") << storage << "../x"
                              << "";
    // The step up is refused in the middle of a path as well, not just at its start.
    QTest::newRow("climbing inside") << storage << "leads/../../x"
                                     << "";
    QTest::newRow("current folder") << storage << "./x"
                                    << "";
    QTest::newRow("not a web address") << "file:///home/storage/"
                                       << "a.pdf"
                                       << "";
    QTest::newRow("no storage address") << ""
                                        << "a.pdf"
                                        << "";
}

// An invalid QUrl is how a refusal is reported. The encoded form is compared because a decoded one
// could hide a missing %20 or %3F.
void TestLeadForms::documentAddress()
{
    QFETCH(QString, storage);
    QFETCH(QString, path);
    QFETCH(QString, link);
    const QUrl address = LeadDocuments::address(storage, path);
    if (link.isEmpty())
        QVERIFY(!address.isValid());
    else
        QCOMPARE(QString::fromLatin1(address.toEncoded()), link);
}

// One list holds a path that gives a link and one that does not. Both get a line in the form, and
// the difference shows when they are pressed.
void TestLeadForms::storedDocumentsOpenThroughTheLauncher()
{
    // Never passed to the form: as with the picker, it takes effect by existing and has to outlive
    // the clicks.
    RecordingUrlLauncher launcher;
    LeadsEditScreen *form = openEdit(leadWith(R"({"file":["leads/a.pdf","../x"]})"));
    QVERIFY(loaded(form));
    const QList<QToolButton *> lines = form->findChildren<QToolButton *>(QStringLiteral("openFile"));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0]->text(), QStringLiteral("a.pdf"));
    lines[0]->click();
    QCOMPARE(launcher.opened.size(), 1);
    QCOMPARE(QString::fromLatin1(launcher.opened.front().toEncoded()),
             _fx.server->baseUrl().toString() + QStringLiteral("storage//leads/a.pdf"));
    QVERIFY(_fx.messenger->bars.isEmpty());

    // The refused path does not reach the launcher, whose count stays at one; the user gets a
    // message instead.
    lines[1]->click();
    QCOMPARE(launcher.opened.size(), 1);
    QCOMPARE(_fx.messenger->bars.size(), 1);
    QCOMPARE(_fx.messenger->bars.front().text, QStringLiteral("Could Not Open File"));

    // Now the path is good and the launcher itself declines. That must be reported as well, hence
    // the second bar.
    launcher.refusing = true;
    lines[0]->click();
    QCOMPARE(_fx.messenger->bars.size(), 2);
}

void TestLeadForms::refusedOutboxKeepsTheForm_data()
{
    QTest::addColumn<bool>("edit");
    QTest::newRow("create") << false;
    QTest::newRow("edit") << true;
}

// When the body cannot be stored, the form must stay open and usable with its input, and must not
// report the lead as created.
void TestLeadForms::refusedOutboxKeepsTheForm()
{
    QFETCH(bool, edit);
    // The outbox's data file is taken by a folder: the box cannot be opened.
    run(QueueSystem::resetForTesting());
    QVERIFY(QDir().mkpath(_fx.boxFolder() + QStringLiteral("/queue_system.hive")));
    int created = 0;
    LeadFormFrame *form =
        edit ? static_cast<LeadFormFrame *>(openEdit(leadWith({}))) : openCreate([&created] { ++created; });
    QVERIFY(loaded(form));
    if (!edit)
        fillRequired(form);
    type(form, "name", QStringLiteral("Kept Name"));
    // Set up after the form has loaded, so what it records comes from the save and not from the
    // opening.
    const ConsoleRecorder console;
    save(form);

    QTRY_COMPARE(_fx.messenger->bars.size(), 1);
    const SnackBar bar = _fx.messenger->bars.front();
    QCOMPARE(bar.text, QStringLiteral("Error Occurred"));
    QCOMPARE(bar.background, failedRed);
    QVERIFY(!console.of(QStringLiteral("orvane.leads.form")).isEmpty());
    // The form is still on top of the navigator, so no other screen has taken its place.
    QCOMPARE(_fx.navigator->top(), form);
    QCOMPARE(created, 0);
    QCOMPARE(field<OutlinedTextField>(form, "name")->text(), QStringLiteral("Kept Name"));
    QVERIFY(form->findChild<DefaultButton *>(QStringLiteral("save"))->isVisible());
    // The progress display is gone and the button is back, so the save can be pressed again.
    QVERIFY(!form->findChild<QWidget *>(QStringLiteral("saving"))->isVisible());
    QVERIFY(!form->isSaving());
}

// The edit form shortens long names from the look-ups to fit its drop-downs, while the create form
// lists them in full.
void TestLeadForms::editFormCutsListedNames()
{
    const QString longName = QStringLiteral("Waiting for the signed contract");
    // Scripted before the form opens, because the status list is fetched during the opening.
    _fx.server->script("GET", QStringLiteral("/api/getLeadsStatus"),
                       ScriptedAnswer::jsonText(200, R"({"new":"New","waiting":"Waiting for the signed contract"})"));
    LeadsEditScreen *edit = openEdit(leadWith(R"({"status":"waiting"})"));
    QVERIFY(loaded(edit));
    auto *status = field<LabelledDropdown>(edit, "status");
    // The expected text is worked out by the drop-down itself, since the cut at a width of 70
    // depends on the font. The length check makes sure that something was really cut, or the
    // comparison below would prove nothing.
    const QString cut = status->clippedName(longName, 70);
    QVERIFY(cut.size() < longName.size());
    // The listed names are cut, the form's own entries are not.
    QCOMPARE(status->names(), (QStringList{"New", cut, "N/A"}));
    // The value is the status key and not the shown text, so shortening the name does not affect
    // what would be saved.
    QCOMPARE(status->value(), std::optional<QString>(QStringLiteral("waiting")));

    LeadsCreateScreen *create = openCreate();
    QVERIFY(loaded(create));
    QVERIFY(field<LabelledDropdown>(create, "status")->names().contains(longName));
}

// Supplies main() with the application object that widgets need. The moc file is included after it
// because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestLeadForms)
#include "test_lead_forms.moc"
