// The employee form against the stand-in backend: defaults and checks, the
// filling from a record, dates, drop-downs, roles, what the outbox stores and
// replays, the close after a save, and that the password stays out of sight.
#include "demo_backend.h"
#include "modules/employees/employee_form_screen.h"
#include "modules/employees/employee_form_widgets.h"
#include "modules/queue_control_panel/queue_control_panel_screen.h"
#include "modules/queue_control_panel/queue_item_card.h"
#include "platform/date_dialogs.h"
#include "platform/text_editing_controller.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/components/default_button.h"
#include "shared/components/queue_details_bottom_sheet.h"
#include "support/fake_timer_source.h"
#include "support/form_helpers.h"
#include "support/outbox_fixture.h"
#include "widgets/formFields/outlined_text_field.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// These are bare paths. The query is checked apart from them: model=Employee for a create, and the
// id as well for an edit.
const QString createPath = QStringLiteral("/api/create");
const QString editPath = QStringLiteral("/api/edit");

// Roles and employees are plain objects from id to name, while the languages sit one level deeper
// under "data". The ids are texts here, but the records below name roles and managers by number,
// so the form has to match 3 with "3".
const char *threeRoles = R"({"3":"Technician","5":"Dispatcher","7":"Manager"})";
const char *twoEmployees = R"({"12":"Ann Keller","14":"Bob Tremblay"})";
const char *twoLanguages = R"({"data":{"en":"English","fr":"Français"}})";

// The record of the untouched edit.
// The required work e-mail, work phone and user name are filled, so that it can be saved.
const char *annRecord = R"({"id":9,"name":"Ann","active":1,"Works_no_more":0,"remote_access":"1",)"
                        R"("email_two_factor_enabled":0,"manager":55,"roles":[3],"language":"en",)"
                        R"("email":"ann@northwind.example","phone":"555 0100","username":"ann"})";

// The text has to hold a JSON object at its top level.
Json::Object record(const char *text)
{
    return parsed(text).as_object();
}

// The patch is laid over the base key by key and not merged deeper: {"roles":[3,5]} replaces the
// whole list [3]. A patch can set a key to null but cannot take one away.
Json::Object recordWith(const char *base, const QString &patch)
{
    Json::Object employee = record(base);
    // The parsed changes get a name of their own so that they live as long as the loop, which
    // walks the object inside them.
    const Json::Value changes = parsed(patch);
    for (const auto &entry : changes.as_object())
        employee[entry.key()] = entry.value();
    return employee;
}

} // namespace

// Each test sets up the answers for the lists, opens a form, works its widgets by object name, and
// then reads the outbox or replays it to see what the server gets. Qt Test runs init() and
// cleanup() around each test function and around each row of a data table, so no stored item or
// running timer passes from one to the next.
class TestEmployeeForm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void createDefaults();
    void emptySaveMarksRequiredFieldsUntilTheyPass();
    void remoteAccessOffDropsItsFieldsButKeepsTheirTexts_data();
    void remoteAccessOffDropsItsFieldsButKeepsTheirTexts();
    void datesArePickedAndSent();
    void flagsOfTheRecord_data();
    void flagsOfTheRecord();
    void recordFilling_data();
    void recordFilling();
    void untouchedEditSendsTheFlagsAndManager();
    void rolesThatAreNoListLeaveOnlyTheirField();

    void roleChipsAndDialog();
    void removingAChipSendsTheOtherRole();
    void unknownRoleCountsInTheDialogOnly();
    void twoRolesOfOneNameRemoveTheFirstsId();
    void noRolesGiveAnUntappableBox();

    void managerNotListedIsKeptAndSent();
    void emptyListsDisableTheDropDowns();
    void storedLanguageOutsideTheListSaves();

    void secondPressWithinTheWaitStoresNothingNew();
    void backArrowDuringTheWaitKeepsTheItem();
    void refusedOutboxKeepsTheFormOpen();
    void passwordStaysOutOfLogsAndScreens();
    void demoStoresWrittenEmployees();

private:
    // The defaults let a test replace just the list it is about. The arguments go by position, so
    // replacing the languages means naming the other two as well.
    void lists(const char *roles = threeRoles, const char *employees = twoEmployees,
               const char *languages = twoLanguages);
    // Without a record the form opens for a create, with one for an edit.
    EmployeeFormScreen *open(std::optional<Json::Object> employee = std::nullopt);
    template <typename T> static T *field(EmployeeFormScreen *form, const char *name);
    static void type(EmployeeFormScreen *form, const char *name, const QString &text);
    static void flip(EmployeeFormScreen *form, const char *name);
    static bool marked(EmployeeFormScreen *form, const char *name);
    static void save(EmployeeFormScreen *form);
    // Saves and waits until the outbox took the request and the close waits.
    bool queued(EmployeeFormScreen *form);
    void fillRequired(EmployeeFormScreen *form);
    // Opens the date box's picker, checks the day it opens on and confirms the day.
    void pickDate(EmployeeFormScreen *form, const char *box, QDate opensOn, std::optional<QDate> day);
    QWidget *openRolesDialog(EmployeeFormScreen *form);
    static QStringList chips(EmployeeFormScreen *form);
    // The bodies of the replayed requests to the path.
    QList<Json::Object> replayed(const QString &path);

    // The outbox, the navigator, the messenger and the scripted server are reached through this
    // fixture. It is a member, but its content is made anew by setUp() for each test.
    OutboxFixture _fx;
    // Each form opened here gets this source, so the wait before the close ends only when a test
    // moves the time on.
    FakeTimerSource _timers;
    // It is held by pointer because it is built on the server of the current set-up and has to be
    // made again for each test.
    std::unique_ptr<DemoBackend> _demo;
};

// The order matters: the demo backend is built on the fixture's server, so setUp() has to succeed
// first. If it fails, QVERIFY leaves init() and Qt Test does not run the test.
void TestEmployeeForm::init()
{
    QVERIFY(_fx.setUp());
    _demo = std::make_unique<DemoBackend>(*_fx.server);
    // Many tests end while a form still waits to close. A new source forgets those timers and sets
    // the time back, which matters where a test expects running() to be 0 or advances to a fixed
    // moment such as 1499ms.
    _timers = FakeTimerSource();
}

// The fixture goes down while the demo backend still exists; only then is the demo released.
void TestEmployeeForm::cleanup()
{
    _fx.tearDown();
    _demo.reset();
}

// The scripted answers take the place of the demo backend's own. The form fetches its lists as it
// opens, so this has to be called before open(). A list that is not scripted still comes from the
// demo.
void TestEmployeeForm::lists(const char *roles, const char *employees, const char *languages)
{
    _fx.server->script("GET", QStringLiteral("/api/getRoles"), ScriptedAnswer::jsonText(200, roles));
    _fx.server->script("GET", QStringLiteral("/api/getEmployees"), ScriptedAnswer::jsonText(200, employees));
    _fx.server->script("GET", QStringLiteral("/api/getAllLanguages"), ScriptedAnswer::jsonText(200, languages));
}

// The returned form has finished loading, so its fields are filled and its lists are there. It
// stays on the navigator until a test closes it.
EmployeeFormScreen *TestEmployeeForm::open(std::optional<Json::Object> employee)
{
    const QString title = employee ? QStringLiteral("Edit") : QStringLiteral("Create");
    auto *form = new EmployeeFormScreen(title, std::move(employee), _timers);
    _fx.navigator->open(form);
    // Running out of time gives only a warning, since a plain helper that returns a value cannot
    // use QVERIFY. The form is returned all the same and the checks of the calling test decide.
    if (!QTest::qWaitFor([form] { return !form->isLoading(); }, 10000))
        qWarning("the employee form did not load");
    return form;
}

// The search needs both the object name and the type to match and gives null otherwise. marked()
// builds on that null; the other callers use the result directly, so a name given to them has to
// exist with exactly that type.
template <typename T> T *TestEmployeeForm::field(EmployeeFormScreen *form, const char *name)
{
    return form->findChild<T *>(QString::fromLatin1(name));
}

// The text goes in as key presses, not through setText(), so the field reacts as it does to a
// user: the length limit holds and marks are checked again. An empty text just clears the field.
void TestEmployeeForm::type(EmployeeFormScreen *form, const char *name, const QString &text)
{
    QLineEdit *edit = field<OutlinedTextField>(form, name)->lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// This toggles and does not set: a second call brings the switch back to where it was.
void TestEmployeeForm::flip(EmployeeFormScreen *form, const char *name)
{
    field<SwitchButton>(form, name)->click();
}

// A mark is an error without words. A drop-down then holds an empty text as its error, which
// differs from holding none, and a text field has an error whose text is empty. An error that
// carries a message does not count as a mark.
bool TestEmployeeForm::marked(EmployeeFormScreen *form, const char *name)
{
    // The name is first tried as a drop-down. For a text field such as "workPhone" that search
    // gives null, and the text field is looked up instead.
    if (auto *dropdown = field<LabelledDropdown>(form, name))
        return dropdown->error() == std::optional<QString>(QString());
    auto *text = field<OutlinedTextField>(form, name);
    return text->hasError() && text->errorText().isEmpty();
}

// This does not wait for the outbox. It suits saves that the form should refuse; a test that
// expects an item has to wait for it afterwards.
void TestEmployeeForm::save(EmployeeFormScreen *form)
{
    field<DefaultButton>(form, "save")->click();
    settleEventLoop();
}

// The sign of success is one more running timer, because the form starts its wait for the close
// only after the outbox took the request. A refused save starts none, and the result is false
// after ten seconds.
bool TestEmployeeForm::queued(EmployeeFormScreen *form)
{
    // The count is compared with its value before the press, not with zero: on a second press, or
    // with another form still waiting, a timer is already running.
    const int before = _timers.running();
    field<DefaultButton>(form, "save")->click();
    return QTest::qWaitFor([&] { return _timers.running() > before; }, 10000);
}

// These are the six fields that an empty save marks on a new form. The user name and password
// belong to them because remote access is on by default. The language is chosen by its key, so
// "en" has to be in the list the form loaded.
void TestEmployeeForm::fillRequired(EmployeeFormScreen *form)
{
    type(form, "name", QStringLiteral("Grace Holm"));
    type(form, "workEmail", QStringLiteral("grace@northwind.example"));
    type(form, "workPhone", QStringLiteral("555 0190"));
    type(form, "username", QStringLiteral("grace"));
    type(form, "password", QStringLiteral("s3cret"));
    chooseItem(field<LabelledDropdown>(form, "language"), QStringLiteral("en"));
}

// The checks in here leave only this helper when they fail; the calling test is marked as failed
// but runs on. Passing no day means the user cancels.
void TestEmployeeForm::pickDate(EmployeeFormScreen *form, const char *box, QDate opensOn, std::optional<QDate> day)
{
    QTest::mouseClick(field<QWidget>(form, box), Qt::LeftButton);
    QWidget *dialog = _fx.navigator->top();
    QCOMPARE(dialog->objectName(), QStringLiteral("dateDialog"));
    auto *calendar = dialog->findChild<CalendarView *>(QStringLiteral("calendar"));
    // With no date held the picker should open on today, otherwise on the date already held, so
    // the caller has to know which of the two applies.
    QCOMPARE(calendar->current(), opensOn);
    // The range runs from 1 January 2000 to 1 January 2100, both ends included, and the day just
    // outside each end is refused.
    QVERIFY(calendar->isSelectable(QDate(2000, 1, 1)));
    QVERIFY(calendar->isSelectable(QDate(2100, 1, 1)));
    QVERIFY(!calendar->isSelectable(QDate(1999, 12, 31)));
    QVERIFY(!calendar->isSelectable(QDate(2100, 1, 2)));
    if (day) {
        calendar->setCurrent(*day);
        dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
    } else {
        // Closing the dialog's route without a day stands for cancelling, and the form has to keep
        // the date it had.
        _fx.navigator->close(dialog);
    }
    // The dialog has to be gone before the test goes on, and the event loop then gets a turn so
    // that the form can take the day before its label is read.
    QTRY_COMPARE(_fx.navigator->top(), form);
    settleEventLoop();
}

// The form has to be on top beforehand. If it is still on top after the click, no dialog opened
// and the result is null, which callers check before they use it.
QWidget *TestEmployeeForm::openRolesDialog(EmployeeFormScreen *form)
{
    QTest::mouseClick(field<QWidget>(form, "rolesBox"), Qt::LeftButton);
    QWidget *dialog = _fx.navigator->top();
    if (dialog == form)
        return nullptr;
    return dialog;
}

// The names come in the order in which the chips are found. isVisibleTo() asks whether a widget
// would show if the form did, so the result does not depend on the form's window being on screen.
QStringList TestEmployeeForm::chips(EmployeeFormScreen *form)
{
    QStringList names;
    const QWidget *wrap = field<QWidget>(form, "roleChips");
    if (!wrap->isVisibleTo(form))
        return names;
    // The search also finds hidden chips, so each one is tested before its name counts.
    for (const QFrame *chip : wrap->findChildren<QFrame *>(QStringLiteral("roleChip"))) {
        if (chip->isVisibleTo(form))
            names.append(chip->findChild<QLabel *>(QStringLiteral("chipText"))->text());
    }
    return names;
}

// Calling this makes the outbox replay what it stores, so it is more than a look at the past: one
// test calls it for that effect alone and drops the result.
QList<Json::Object> TestEmployeeForm::replayed(const QString &path)
{
    QList<Json::Object> bodies;
    for (const QString &body : _fx.replayed(path))
        bodies.append(parsed(body).as_object());
    return bodies;
}

// A new form starts active and with remote access on, which is why the user name and password show
// at once. The end date stays hidden, and the days off show, as long as "works no more" is off.
void TestEmployeeForm::createDefaults()
{
    lists();
    EmployeeFormScreen *form = open();
    QVERIFY(!form->isEditMode());
    QCOMPARE(field<DefaultButton>(form, "save")->text(), QStringLiteral("Create"));
    for (const char *name : {"name", "personalPhone", "personalEmail", "address", "city", "postal", "daysOff",
                             "username", "password", "workEmail", "workPhone"})
        QVERIFY2(field<OutlinedTextField>(form, name)->text().isEmpty(), name);
    QVERIFY(field<SwitchButton>(form, "activeSwitch")->isChecked());
    QVERIFY(field<SwitchButton>(form, "remoteAccessSwitch")->isChecked());
    QVERIFY(!field<SwitchButton>(form, "worksNoMoreSwitch")->isChecked());
    QVERIFY(!field<SwitchButton>(form, "twoFactorSwitch")->isChecked());
    QCOMPARE(field<QLabel>(form, "startDateText")->text(), QStringLiteral("Start Date"));
    QVERIFY(!field<QWidget>(form, "endDate")->isVisibleTo(form));
    QVERIFY(field<OutlinedTextField>(form, "daysOff")->isVisibleTo(form));
    QVERIFY(field<OutlinedTextField>(form, "password")->isVisibleTo(form));
    QCOMPARE(field<OutlinedTextField>(form, "password")->lineEdit()->echoMode(), QLineEdit::Password);
    QCOMPARE(field<OutlinedTextField>(form, "name")->labelText(), QStringLiteral("Name *"));
    for (const char *name : {"manager", "supervisor", "language"}) {
        // Nothing is held yet, so there is nothing to clear and the clear button stays hidden.
        QCOMPARE(field<LabelledDropdown>(form, name)->heldValue(), std::nullopt);
        QVERIFY(!field<LabelledDropdown>(form, name)->clearButton()->isVisibleTo(form));
    }
    QCOMPARE(field<LabelledDropdown>(form, "manager")->names(), (QStringList{"Ann Keller", "Bob Tremblay"}));
    QCOMPARE(field<LabelledDropdown>(form, "language")->names(), (QStringList{"English", "Français"}));
    QVERIFY(chips(form).isEmpty());
    QCOMPARE(field<QLabel>(form, "rolesTitle")->text(), QStringLiteral("Roles"));

    // A text field keeps at most 255 characters and counts them.
    type(form, "city", QString(300, u'x'));
    // Of the 300 typed characters the last 45 are dropped, and the counter reads 255/255.
    QCOMPARE(field<OutlinedTextField>(form, "city")->text().size(), 255);
    QCOMPARE(field<OutlinedTextField>(form, "city")->counterText(), QStringLiteral("255/255"));
}

// A refused save marks what is missing, stores nothing and leaves the optional fields alone. After
// that, each edit checks its own field again without another save.
void TestEmployeeForm::emptySaveMarksRequiredFieldsUntilTheyPass()
{
    lists();
    EmployeeFormScreen *form = open();
    save(form);
    for (const char *name : {"name", "workEmail", "workPhone", "username", "password", "language"})
        QVERIFY2(marked(form, name), name);
    for (const char *name : {"personalPhone", "personalEmail", "address", "city", "postal", "daysOff"})
        QVERIFY2(!field<OutlinedTextField>(form, name)->hasError(), name);
    for (const char *name : {"manager", "supervisor"})
        QVERIFY2(!field<LabelledDropdown>(form, name)->error(), name);
    // A form that fails its checks must not leave anything in the outbox, not even an incomplete
    // item.
    QVERIFY(_fx.items().isEmpty());

    // A corrected field loses its mark at once; one that still fails keeps it.
    type(form, "name", QStringLiteral("Grace"));
    chooseItem(field<LabelledDropdown>(form, "language"), QStringLiteral("fr"));
    QVERIFY(!marked(form, "name"));
    QVERIFY(!marked(form, "language"));
    // Blanks alone are empty; a work e-mail that is no address passes.
    type(form, "workEmail", QStringLiteral("not an address"));
    type(form, "workPhone", QStringLiteral("   "));
    QVERIFY(!marked(form, "workEmail"));
    QVERIFY(marked(form, "workPhone"));
    // The second save checks the whole form again: the corrected fields stay unmarked, while the
    // blank work phone and the user name that was never typed still hold the save back.
    save(form);
    QVERIFY(!marked(form, "name"));
    QVERIFY(!marked(form, "language"));
    QVERIFY(!marked(form, "workEmail"));
    QVERIFY(marked(form, "workPhone"));
    QVERIFY(marked(form, "username"));
    QVERIFY(_fx.items().isEmpty());
}

// In the first row the user name and password stay empty although they were required, which shows
// that switching remote access off lifts the requirement. The second row shows that typed texts
// survive the switch.
void TestEmployeeForm::remoteAccessOffDropsItsFieldsButKeepsTheirTexts_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::newRow("nothing typed") << ""
                                   << "";
    QTest::newRow("typed before switching off") << "grace"
                                                << "s3cret";
}

// The user name and password are hidden and no longer checked once remote access is off, but their
// texts still go out in the body.
void TestEmployeeForm::remoteAccessOffDropsItsFieldsButKeepsTheirTexts()
{
    QFETCH(QString, username);
    QFETCH(QString, password);
    lists();
    EmployeeFormScreen *form = open();
    // This save is meant to fail. It puts a mark on the user name, so that the test can later see
    // that the mark is gone when the field comes back.
    save(form);
    QVERIFY(marked(form, "username"));
    type(form, "name", QStringLiteral("Grace Holm"));
    type(form, "workEmail", QStringLiteral("grace@northwind.example"));
    type(form, "workPhone", QStringLiteral("555 0190"));
    chooseItem(field<LabelledDropdown>(form, "language"), QStringLiteral("en"));
    if (!username.isEmpty()) {
        type(form, "username", username);
        type(form, "password", password);
    }
    flip(form, "remoteAccessSwitch");
    QVERIFY(!form->remoteAccess());
    QVERIFY(!field<OutlinedTextField>(form, "username")->isVisibleTo(form));
    QVERIFY(!field<OutlinedTextField>(form, "password")->isVisibleTo(form));
    // With remote access off the form is accepted even in the row where both texts are empty.
    QVERIFY(queued(form));
    QCOMPARE(_fx.items().size(), 1);
    QCOMPARE(_fx.items().front().action, QStringLiteral("create"));

    // Shown again, the fields come back with their texts and unmarked.
    flip(form, "remoteAccessSwitch");
    // The form is still open here although it was saved, because the time of the fake timers has
    // not moved.
    QCOMPARE(field<OutlinedTextField>(form, "username")->text(), username);
    QVERIFY(!field<OutlinedTextField>(form, "username")->hasError());

    const QList<Json::Object> sent = replayed(createPath);
    QCOMPARE(sent.size(), 1);
    // The body is compared as written text, so the order of the keys counts as well as their
    // values. No date was picked, so neither date key appears, while an empty manager and
    // supervisor are sent as null.
    QCOMPARE(written(sent.front()),
             QStringLiteral(R"({"name":"Grace Holm","personal_phone":"","personal_email":"","address":"","city":"",)"
                            R"("postal":"","active":true,"Works_no_more":false,"days_off":"","remote_access":false,)"
                            R"("email_two_factor_enabled":false,"username":"%1","password":"%2","manager":null,)"
                            R"("supervisor":null,"email":"grace@northwind.example","phone":"555 0190","roles":[],)"
                            R"("language":"en"})")
                 .arg(username, password));
    // A create names just the model; there is no id to send yet.
    QCOMPARE(_fx.server->requestsTo(createPath).front().query.toString(), QStringLiteral("model=Employee"));
}

void TestEmployeeForm::datesArePickedAndSent()
{
    lists();
    EmployeeFormScreen *form = open();
    fillRequired(form);
    // No start date is held, so the picker opens on today. The label puts the day first: 5 March
    // 2025 reads 5/3/2025.
    pickDate(form, "startDate", QDate::currentDate(), QDate(2025, 3, 5));
    QCOMPARE(field<QLabel>(form, "startDateText")->text(), QStringLiteral("5/3/2025"));
    // The picker now opens on the held 5 March, and cancelling leaves the label as it was.
    pickDate(form, "startDate", QDate(2025, 3, 5), std::nullopt); // cancelled
    QCOMPARE(field<QLabel>(form, "startDateText")->text(), QStringLiteral("5/3/2025"));

    flip(form, "worksNoMoreSwitch");
    QVERIFY(field<QWidget>(form, "endDate")->isVisibleTo(form));
    QVERIFY(!field<OutlinedTextField>(form, "daysOff")->isVisibleTo(form));
    QCOMPARE(field<QLabel>(form, "endDateText")->text(), QStringLiteral("End Date"));
    pickDate(form, "endDate", QDate::currentDate(), QDate(2024, 1, 1)); // before the start: accepted
    QCOMPARE(field<QLabel>(form, "endDateText")->text(), QStringLiteral("1/1/2024"));
    // Switching back hides the end date but does not forget it.
    flip(form, "worksNoMoreSwitch");
    QVERIFY(!field<QWidget>(form, "endDate")->isVisibleTo(form));

    QVERIFY(queued(form));
    const QList<Json::Object> sent = replayed(createPath);
    QCOMPARE(sent.size(), 1);
    // A picked day is sent as midnight without a time zone, so there is no Z at the end.
    QCOMPARE(Json::text(sent.front(), "start_date"), QStringLiteral("2025-03-05T00:00:00.000"));
    // The hidden end date still goes out, although "Works_no_more" in the same body is false.
    QCOMPARE(Json::text(sent.front(), "end_date"), QStringLiteral("2024-01-01T00:00:00.000"));
    QVERIFY(!sent.front().at("Works_no_more").as_bool());
}

// Only 1, 1.0, the text "1" and true switch a flag on. Other values count as off, including 2 and
// "yes", and so do null and a missing key.
void TestEmployeeForm::flagsOfTheRecord_data()
{
    QTest::addColumn<QString>("value"); // JSON, or empty for an absent key
    QTest::addColumn<bool>("on");
    QTest::newRow("number 1") << "1" << true;
    QTest::newRow("number 1.0") << "1.0" << true;
    QTest::newRow("text 1") << "\"1\"" << true;
    QTest::newRow("true") << "true" << true;
    QTest::newRow("number 0") << "0" << false;
    QTest::newRow("text 0") << "\"0\"" << false;
    QTest::newRow("false") << "false" << false;
    QTest::newRow("number 2") << "2" << false;
    QTest::newRow("text yes") << "\"yes\"" << false;
    QTest::newRow("null") << "null" << false;
    QTest::newRow("absent") << "" << false;
}

// One value is given to all four flags of a record, so a flag that is read by a different rule
// shows up at once.
void TestEmployeeForm::flagsOfTheRecord()
{
    QFETCH(QString, value);
    QFETCH(bool, on);
    lists();
    Json::Object employee{{"id", 4}, {"language", "en"}};
    // The empty text stands for an absent key, so the flags are then left out of the record
    // altogether.
    if (!value.isEmpty()) {
        for (const char *key : {"active", "Works_no_more", "remote_access", "email_two_factor_enabled"})
            employee[key] = parsed(value);
    }
    EmployeeFormScreen *form = open(employee);
    QCOMPARE(form->active(), on);
    QCOMPARE(form->worksNoMore(), on);
    QCOMPARE(form->remoteAccess(), on);
    QCOMPARE(form->emailTwoFactor(), on);
    for (const char *name : {"activeSwitch", "worksNoMoreSwitch", "remoteAccessSwitch", "twoFactorSwitch"})
        QCOMPARE(field<SwitchButton>(form, name)->isChecked(), on);
    // Edit mode never shows the password.
    QVERIFY(!field<OutlinedTextField>(form, "password")->isVisibleTo(form));
    QCOMPARE(field<OutlinedTextField>(form, "username")->isVisibleTo(form), on);
    // The body is taken straight from the form and not by a save: this record has no name, work
    // e-mail or work phone, so a save would be refused.
    const Json::Object body = form->_requestBody();
    QCOMPARE(body.at("remote_access").as_bool(), on);
    QVERIFY(!body.contains("password"));
}

// Each row patches Ann's record, then names a field with the text it should show and a body key
// with the JSON it should send. Rows about a value without a text field, such as the manager,
// check the unchanged name "Ann" instead.
void TestEmployeeForm::recordFilling_data()
{
    QTest::addColumn<QString>("patch");
    QTest::addColumn<QString>("field"); // a text field, or "startDateText"
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("sent"); // JSON; empty: the key is not in the body

    // The list is joined with a comma and a blank for the text field, and it goes back as that one
    // text, not as a list.
    QTest::newRow("days off as a list") << R"({"days_off":["Mon","Tue"]})"
                                        << "daysOff"
                                        << "Mon, Tue"
                                        << "days_off"
                                        << R"("Mon, Tue")";
    QTest::newRow("days off as a text") << R"({"days_off":"Sat"})"
                                        << "daysOff"
                                        << "Sat"
                                        << "days_off"
                                        << R"("Sat")";
    QTest::newRow("a number as text") << R"({"phone":5550100})"
                                      << "workPhone"
                                      << "5550100"
                                      << "phone"
                                      << R"("5550100")";
    // Trimming happens only on the way out: the field shows the city just as the record holds it,
    // and the body has "Toronto".
    QTest::newRow("blanks shown, sent trimmed") << R"({"city":"  Toronto "})"
                                                << "city"
                                                << "  Toronto "
                                                << "city"
                                                << R"("Toronto")";
    QTest::newRow("null name") << R"({"name":null})"
                               << "name"
                               << ""
                               << "name"
                               << R"("")";
    // A date without a time counts as midnight, and since it names no zone, none is sent.
    QTest::newRow("a date alone") << R"({"start_date":"2025-03-05"})"
                                  << "startDateText"
                                  << "5/3/2025"
                                  << "start_date"
                                  << R"("2025-03-05T00:00:00.000")";
    // The time of day is kept although the label shows only the day. The six digits of the
    // fraction become three, and the Z stays.
    QTest::newRow("a UTC time") << R"({"start_date":"2025-03-05T22:30:00.000000Z"})"
                                << "startDateText"
                                << "5/3/2025"
                                << "start_date"
                                << R"("2025-03-05T22:30:00.000Z")";
    // 01:30 on 6 March at two hours ahead of UTC is 23:30 on 5 March in UTC, so both the label and
    // the body move to the day before.
    QTest::newRow("an offset, in UTC") << R"({"start_date":"2025-03-06T01:30:00+02:00"})"
                                       << "startDateText"
                                       << "5/3/2025"
                                       << "start_date"
                                       << R"("2025-03-05T23:30:00.000Z")";
    // A text that is no date leaves the field empty: the label falls back to its caption and the
    // key is left out of the body, not sent as null.
    QTest::newRow("no date") << R"({"start_date":"soon"})"
                             << "startDateText"
                             << "Start Date"
                             << "start_date"
                             << "";
    // The id comes as a number and goes back as a text.
    QTest::newRow("manager as number") << R"({"manager":12})"
                                       << "name"
                                       << "Ann"
                                       << "manager"
                                       << R"("12")";
    // Unlike a missing date, a missing supervisor is sent, as null.
    QTest::newRow("no supervisor") << R"({})"
                                   << "name"
                                   << "Ann"
                                   << "supervisor"
                                   << "null";
}

// The column named "field" hides the member function of the same name, hence the calls through
// this->.
void TestEmployeeForm::recordFilling()
{
    QFETCH(QString, patch);
    QFETCH(QString, field);
    QFETCH(QString, shown);
    QFETCH(QString, key);
    QFETCH(QString, sent);
    lists();
    EmployeeFormScreen *form = open(recordWith(annRecord, patch));
    // The bytes get a name of their own because the look-up takes a plain pointer into them.
    const QByteArray name = field.toLatin1();
    if (field == u"startDateText")
        QCOMPARE(this->field<QLabel>(form, name.constData())->text(), shown);
    else
        QCOMPARE(this->field<OutlinedTextField>(form, name.constData())->text(), shown);
    // The body is read without saving, since the row with the null name would not pass the check
    // for required fields.
    const Json::Object body = form->_requestBody();
    const std::string member = key.toStdString();
    if (sent.isEmpty())
        QVERIFY(!body.contains(member));
    else
        QCOMPARE(written(body.at(member)), sent);
}

// An edit stores the flags and the manager even if nobody touched them, but leaves out the name,
// language and roles that still equal the record. The password is not part of it either.
void TestEmployeeForm::untouchedEditSendsTheFlagsAndManager()
{
    lists();
    EmployeeFormScreen *form = open(record(annRecord));
    QVERIFY(form->remoteAccess());
    QCOMPARE(field<DefaultButton>(form, "save")->text(), QStringLiteral("Save"));
    QVERIFY(queued(form));
    const QList<QueueItem> items = _fx.items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.front().action, QStringLiteral("edit"));
    QCOMPARE(items.front().model, QStringLiteral("Employee"));
    // The id is the number 9 in the record and is kept as a text with the item.
    QCOMPARE(written(items.front().recordId), QStringLiteral(R"("9")"));
    const Json::Object &body = items.front().requestBody;
    QCOMPARE(written(body.at("active")), QStringLiteral("true"));
    QCOMPARE(written(body.at("Works_no_more")), QStringLiteral("false"));
    QCOMPARE(written(body.at("remote_access")), QStringLiteral("true"));
    QCOMPARE(written(body.at("email_two_factor_enabled")), QStringLiteral("false"));
    // 55 is not among the listed employees, and it is sent all the same.
    QCOMPARE(written(body.at("manager")), QStringLiteral(R"("55")"));
    for (const char *left : {"password", "roles", "language", "name"})
        QVERIFY2(!body.contains(left), left);

    const QList<Json::Object> sent = replayed(editPath);
    QCOMPARE(sent.size(), 1);
    // The replay sends the stored body unchanged; the id travels in the query.
    QCOMPARE(sent.front(), body);
    QCOMPARE(_fx.server->requestsTo(editPath).front().query.toString(), QStringLiteral("model=Employee&id=9"));
}

// A value of the wrong kind is reported to the user and on the console, but it does not stop the
// rest of the record from being filled in.
void TestEmployeeForm::rolesThatAreNoListLeaveOnlyTheirField()
{
    lists();
    // The recorder has to exist before the form opens, because the messages are printed while the
    // form loads.
    const ConsoleRecorder console;
    EmployeeFormScreen *form = open(recordWith(annRecord, R"({"roles":"3","username":"ann"})"));
    QCOMPARE(_fx.messenger->bars.size(), 1);
    QCOMPARE(_fx.messenger->bars.front().text, QStringLiteral("Failed to load data"));
    QCOMPARE(_fx.messenger->bars.front().background, QColor::fromRgba(0xFFF44336));
    QVERIFY(console.containsText(QStringLiteral("Error in prepareData: ")));
    QVERIFY(console.containsText(QStringLiteral("\"roles\" is not a list, its field is left empty")));
    // Every other field is filled; untouched, the roles are not sent.
    QVERIFY(field<QScrollArea>(form, "form")->isVisibleTo(form));
    QCOMPARE(field<OutlinedTextField>(form, "name")->text(), QStringLiteral("Ann"));
    QCOMPARE(field<OutlinedTextField>(form, "username")->text(), QStringLiteral("ann"));
    QCOMPARE(form->selectedManager(), std::optional<QString>(QStringLiteral("55")));
    QVERIFY(form->selectedLanguage());
    // The unusable "3" is not turned into a list with one role; the selection is empty.
    QVERIFY(form->selectedRoles().empty());
    field<DefaultButton>(form, "save")->click();
    QTRY_COMPARE(_fx.items().size(), 1);
    QVERIFY(!_fx.items().front().requestBody.contains("roles"));
}

// Ids may be numbers from the record or texts from the dialog, and the test follows which kind the
// form holds after each step.
void TestEmployeeForm::roleChipsAndDialog()
{
    lists();
    EmployeeFormScreen *form = open(recordWith(annRecord, R"({"roles":[3,5]})"));
    QCOMPARE(chips(form), (QStringList{"Technician", "Dispatcher"}));
    QCOMPARE(field<QLabel>(form, "rolesTitle")->text(), QStringLiteral("Roles (2)"));

    QWidget *dialog = openRolesDialog(form);
    QVERIFY(dialog);
    QCOMPARE(dialog->objectName(), QStringLiteral("multiSelectionDialog"));
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("search"))->placeholderText(), QStringLiteral("Search..."));
    QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("cancel"))->text(), QStringLiteral("Cancel"));
    auto *confirm = dialog->findChild<QPushButton *>(QStringLiteral("confirm"));
    QCOMPARE(confirm->text(), QStringLiteral("Confirm (2)"));
    auto *rows = dialog->findChild<QListWidget *>(QStringLiteral("rows"));
    QCOMPARE(rows->count(), 3);
    // The rows follow the list of roles: Technician and Dispatcher are held by the record, Manager
    // is not.
    QCOMPARE(rows->item(0)->checkState(), Qt::Checked);
    QCOMPARE(rows->item(1)->checkState(), Qt::Checked);
    QCOMPARE(rows->item(2)->checkState(), Qt::Unchecked);
    QCOMPARE(rows->parentWidget()->height(), 300);
    // 90 % of the window's width.
    QCOMPARE(dialog->width(), qRound(_fx.navigator->width() * 0.9));

    // Cancel keeps the record's list; confirming without a change makes it texts.
    dialog->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
    QTRY_COMPARE(_fx.navigator->top(), form);
    // After a cancel the ids are still the record's own numbers.
    QCOMPARE(written(form->selectedRoles()), QStringLiteral("[3,5]"));
    dialog = openRolesDialog(form);
    QVERIFY(dialog);
    dialog->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
    QTRY_COMPARE(_fx.navigator->top(), form);
    settleEventLoop();
    // The dialog hands back texts, so the same two roles are now "3" and "5".
    QCOMPARE(written(form->selectedRoles()), QStringLiteral(R"(["3","5"])"));

    QVERIFY(queued(form));
    QCOMPARE(_fx.items().size(), 1);
    // Confirming is enough to have the roles sent, although they name the same two roles as
    // before.
    QCOMPARE(written(_fx.items().front().requestBody.at("roles")), QStringLiteral(R"(["3","5"])"));
}

void TestEmployeeForm::removingAChipSendsTheOtherRole()
{
    lists();
    EmployeeFormScreen *form = open(recordWith(annRecord, R"({"roles":[3,5]})"));
    QFrame *technician = nullptr;
    // The chip is found by the role name in its "chipName" property.
    for (QFrame *chip : form->findChildren<QFrame *>(QStringLiteral("roleChip"))) {
        if (chip->property("chipName").toString() == u"Technician")
            technician = chip;
    }
    QVERIFY(technician);
    // The button lies inside the box that opens the dialog when clicked, so its click must not get
    // through to that box.
    technician->findChild<QToolButton *>(QStringLiteral("removeChip"))->click();
    settleEventLoop();
    QCOMPARE(_fx.navigator->top(), form); // the delete does not open the dialog
    QCOMPARE(chips(form), QStringList{"Dispatcher"});
    QCOMPARE(field<QLabel>(form, "rolesTitle")->text(), QStringLiteral("Roles (1)"));
    QVERIFY(queued(form));
    QCOMPARE(_fx.items().size(), 1);
    // Removing a chip keeps the other ids as they were: 5 is still a number, not a text as it
    // would be after the dialog.
    QCOMPARE(written(_fx.items().front().requestBody.at("roles")), QStringLiteral("[5]"));
}

// An id the role list does not know has no name to show, so it gets no chip and is left out of the
// title's count. The form still holds it, though, and the dialog counts all that is held: 3 and 99
// make two.
void TestEmployeeForm::unknownRoleCountsInTheDialogOnly()
{
    lists();
    EmployeeFormScreen *form = open(recordWith(annRecord, R"({"roles":[3,"99"]})"));
    QCOMPARE(chips(form), QStringList{"Technician"});
    QCOMPARE(field<QLabel>(form, "rolesTitle")->text(), QStringLiteral("Roles (1)"));
    QWidget *dialog = openRolesDialog(form);
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("confirm"))->text(), QStringLiteral("Confirm (2)"));
    auto *rows = dialog->findChild<QListWidget *>(QStringLiteral("rows"));
    rows->item(2)->setCheckState(Qt::Checked); // Manager
    QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("confirm"))->text(), QStringLiteral("Confirm (3)"));
    dialog->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
    QTRY_COMPARE(_fx.navigator->top(), form);
    settleEventLoop();
    // The unknown 99 survives the dialog, and the newly ticked 7 is added at the end. The chips
    // then show the two known roles of the three.
    QCOMPARE(written(form->selectedRoles()), QStringLiteral(R"(["3","99","7"])"));
    QCOMPARE(chips(form), (QStringList{"Technician", "Manager"}));
}

// A chip is removed by name, and the name is looked up in the role list, where 3 is the first
// "Technician". So 3 goes and 4 stays, although 4 comes first in the record.
void TestEmployeeForm::twoRolesOfOneNameRemoveTheFirstsId()
{
    lists(R"({"3":"Technician","4":"Technician","5":"Dispatcher"})");
    EmployeeFormScreen *form = open(recordWith(annRecord, R"({"roles":[4,3]})"));
    QCOMPARE(chips(form), (QStringList{"Technician", "Technician"}));
    form->_removeRoleChip(QStringLiteral("Technician"));
    QCOMPARE(written(form->selectedRoles()), QStringLiteral("[4]"));
    // A name no role has removes nothing.
    form->_removeRoleChip(QStringLiteral("Nothing Here Yet"));
    QCOMPARE(written(form->selectedRoles()), QStringLiteral("[4]"));
}

// With no roles to choose from, a label takes the place of the box. The record's role 3 has no
// name now, but it is still held.
void TestEmployeeForm::noRolesGiveAnUntappableBox()
{
    lists("{}");
    EmployeeFormScreen *form = open(record(annRecord));
    QVERIFY(field<QLabel>(form, "rolesEmpty")->isVisibleTo(form));
    QVERIFY(!field<QWidget>(form, "rolesBox")->isVisibleTo(form));
    QCOMPARE(field<QLabel>(form, "rolesEmpty")->text(), QStringLiteral("Empty"));
    QTest::mouseClick(field<QLabel>(form, "rolesEmpty"), Qt::LeftButton);
    // The dialog is also asked for directly, past the hidden box, and this too must leave the form
    // on top.
    run(form->showSelectionDialog());
    QCOMPARE(_fx.navigator->top(), form);
    QCOMPARE(written(form->selectedRoles()), QStringLiteral("[3]"));
}

// value() is the entry chosen in the list and heldValue() the id the form keeps. They differ for
// manager 55, because the list has only 12 and 14; the clear button and the body go by the held
// id.
void TestEmployeeForm::managerNotListedIsKeptAndSent()
{
    lists();
    EmployeeFormScreen *form = open(record(annRecord));
    auto *manager = field<LabelledDropdown>(form, "manager");
    QCOMPARE(manager->value(), std::nullopt);
    QCOMPARE(manager->heldValue(), std::optional<QString>(QStringLiteral("55")));
    QVERIFY(manager->clearButton()->isVisibleTo(form));
    QCOMPARE(written(form->_requestBody().at("manager")), QStringLiteral(R"("55")"));
    manager->clearButton()->click();
    QCOMPARE(form->selectedManager(), std::nullopt);
    QVERIFY(!manager->clearButton()->isVisibleTo(form));
    // Clearing sends null and does not leave the key out, so the server is told that there is no
    // manager any more.
    QCOMPARE(written(form->_requestBody().at("manager")), QStringLiteral("null"));
    chooseItem(manager, QStringLiteral("14"));
    QCOMPARE(manager->value(), std::optional<QString>(QStringLiteral("14")));
    QCOMPARE(written(form->_requestBody().at("manager")), QStringLiteral(R"("14")"));
}

void TestEmployeeForm::emptyListsDisableTheDropDowns()
{
    // Only the employees are scripted here; the roles and languages come from the demo backend.
    // The manager and the supervisor both choose from this one list.
    _fx.server->script("GET", QStringLiteral("/api/getEmployees"), ScriptedAnswer::jsonText(200, "{}"));
    EmployeeFormScreen *form = open(record(annRecord));
    for (const char *name : {"manager", "supervisor"}) {
        auto *dropdown = field<LabelledDropdown>(form, name);
        QVERIFY2(!dropdown->combo()->isEnabled(), name);
        QCOMPARE(dropdown->combo()->placeholderText(), QStringLiteral("No options available"));
    }
    // The record's manager is still sent until it is cleared.
    QVERIFY(field<LabelledDropdown>(form, "manager")->clearButton()->isVisibleTo(form));
    QCOMPARE(written(form->_requestBody().at("manager")), QStringLiteral(R"("55")"));
}

// The language is required, but the check goes by the held value. With an empty list nothing could
// be chosen, and the record's "en" still satisfies it.
void TestEmployeeForm::storedLanguageOutsideTheListSaves()
{
    lists(threeRoles, twoEmployees, R"({"data":{}})");
    EmployeeFormScreen *form = open(record(annRecord));
    auto *language = field<LabelledDropdown>(form, "language");
    QVERIFY(!language->combo()->isEnabled());
    QCOMPARE(language->heldValue(), std::optional<QString>(QStringLiteral("en")));
    // These are the same texts the record already holds, typed again, so they fill the required
    // fields without changing them.
    type(form, "workEmail", QStringLiteral("ann@northwind.example"));
    type(form, "workPhone", QStringLiteral("555 0100"));
    type(form, "username", QStringLiteral("ann"));
    save(form);
    // The stored language is what Save sends: the form saves, leaving it as it is.
    QVERIFY(!marked(form, "language"));
    QTRY_COMPARE(_fx.items().size(), 1);
    QVERIFY(!_fx.items().front().requestBody.contains("language"));
}

// The form stays open for 1500ms after the first save. A second press in that time starts another
// wait but must neither add an item nor put off the first close.
void TestEmployeeForm::secondPressWithinTheWaitStoresNothingNew()
{
    lists();
    _fx.navigator->open(new QWidget); // the list beneath
    QWidget *beneath = _fx.navigator->top();
    auto *form = new EmployeeFormScreen(QStringLiteral("Create"), std::nullopt, _timers);
    std::optional<QVariant> result;
    // The lambda captures nothing and gets all it needs as parameters, which a coroutine keeps for
    // as long as it is suspended. The result goes in by reference, so that variable has to outlive
    // the waiting task.
    const auto opened = [](Navigator *navigator, QWidget *page, std::optional<QVariant> &into) -> QCoro::Task<> {
        into = co_await navigator->push(page);
    };
    // The form is pushed and not opened through open(), because the test needs the result that the
    // route gives back when it closes.
    QCoro::Task<> waiting = opened(_fx.navigator, form, result);
    // This pointer turns null when the form is deleted, so it can be asked safely whether the form
    // still exists.
    const QPointer<EmployeeFormScreen> alive(form);
    QTRY_VERIFY(!form->isLoading());
    fillRequired(form);
    QVERIFY(queued(form));
    QCOMPARE(_fx.items().size(), 1);
    _timers.advanceTo(1000ms);
    QVERIFY(alive);
    // True here means that the second press did start a wait of its own, beside the one still
    // running.
    QVERIFY(queued(form));
    QCOMPARE(_fx.items().size(), 1);
    // One millisecond before the end of the first wait the form is still there. At 1500 it closes,
    // not at 2500, where the second wait would end.
    _timers.advanceTo(1499ms);
    QVERIFY(_fx.navigator->routes().contains(form));
    _timers.advanceTo(1500ms);
    QTRY_VERIFY(result.has_value());
    QCOMPARE(*result, QVariant(true));
    QCOMPARE(_fx.navigator->top(), beneath);
    // This goes well past the end of the second wait, which must not close the page beneath.
    _timers.advanceTo(5000ms);
    settleEventLoop();
    QCOMPARE(_fx.navigator->top(), beneath);
    QCOMPARE(_fx.navigator->depth(), 2);
    QTRY_VERIFY(!alive);
    QCOMPARE(_fx.items().size(), 1);
}

// Leaving by hand during the wait must not lose the stored request, and the timer of the closed
// form must not close the page that is then on top.
void TestEmployeeForm::backArrowDuringTheWaitKeepsTheItem()
{
    lists();
    _fx.navigator->open(new QWidget);
    QWidget *beneath = _fx.navigator->top();
    EmployeeFormScreen *form = open();
    fillRequired(form);
    QVERIFY(queued(form));
    QCOMPARE(_fx.items().size(), 1);
    form->findChild<EditAppBar *>()->findChild<QToolButton *>()->click();
    QTRY_COMPARE(_fx.navigator->top(), beneath);
    // The wait would have ended at 1500ms, so by now a leftover timer would have shown its effect.
    _timers.advanceTo(2000ms);
    settleEventLoop();
    QCOMPARE(_fx.navigator->top(), beneath);
    QCOMPARE(_fx.navigator->depth(), 2);
    QCOMPARE(_fx.items().size(), 1);
    QCOMPARE(_fx.items().front().state, QueueStates::pending);
}

void TestEmployeeForm::refusedOutboxKeepsTheFormOpen()
{
    // No secret service answers here, and the key file cannot be made: the password cannot be protected.
    QVERIFY(QDir().mkpath(OutboxKeys::keyFilePath()));
    lists();
    const ConsoleRecorder console;
    EmployeeFormScreen *form = open();
    fillRequired(form);
    field<DefaultButton>(form, "save")->click();
    // No timer shows the end of a failed save, so the test waits for the message on the console.
    QTRY_VERIFY(console.containsText(QStringLiteral("Error Employee Save! :")));
    QVERIFY(!console.containsText(QStringLiteral("s3cret")));
    // No wait for the close was started: the form stays open with its texts, and the user can try
    // again.
    QCOMPARE(_timers.running(), 0);
    QCOMPARE(_fx.navigator->top(), form);
    QCOMPARE(field<OutlinedTextField>(form, "name")->text(), QStringLiteral("Grace Holm"));
    QVERIFY(_fx.messenger->bars.isEmpty());
    QVERIFY(_fx.items().isEmpty());
}

// The password is looked for in the stored item, in the labels of both queue views, in their
// search, on the console and in the log. It may appear in one place only, the replayed request.
void TestEmployeeForm::passwordStaysOutOfLogsAndScreens()
{
    const QString password = QStringLiteral("Pa55-w0rd!");
    lists();
    // The recorder starts before the form opens and lasts to the end of the test, so it also
    // covers the typing, the save and the replay.
    const ConsoleRecorder console;
    EmployeeFormScreen *form = open();
    fillRequired(form);
    type(form, "password", password);
    QVERIFY(queued(form));
    _timers.advanceTo(EmployeeFormScreen::closeDelay);
    QTRY_VERIFY(!_fx.navigator->routes().contains(form));
    QCOMPARE(_fx.items().size(), 1);
    QVERIFY(!written(_fx.items().front().requestBody).contains(password));

    auto *panel = new QueueControlPanelScreen;
    _fx.navigator->open(panel);
    QTRY_VERIFY(!panel->isLoading());
    // Without a card on the panel, the loop over the labels would pass without having looked at
    // the item.
    QVERIFY(panel->findChild<QueueItemCard *>());
    for (const QLabel *label : panel->findChildren<QLabel *>())
        QVERIFY2(!label->text().contains(password), qPrintable(label->text()));
    panel->searchField()->setText(password);
    // A search for the password must find nothing, since a hit would give away that the text is
    // right.
    QVERIFY(panel->_filterItems(QueueStates::pending).isEmpty());
    panel->searchField()->setText(QStringLiteral("Grace Holm"));
    // The same filter does find the item by name, so the empty result before it was not due to a
    // filter that finds nothing at all.
    QCOMPARE(panel->_filterItems(QueueStates::pending).size(), 1);
    auto *sheet = new QueueDetailsBottomSheet;
    RouteOptions asSheet;
    asSheet.kind = RouteKind::BottomSheet;
    _fx.navigator->open(sheet, asSheet);
    QTRY_VERIFY(!sheet->isLoading());
    QCOMPARE(sheet->pendingItems().size(), 1);
    for (const QLabel *label : sheet->findChildren<QLabel *>())
        QVERIFY2(!label->text().contains(password), qPrintable(label->text()));

    // The replay sends it whole, and nothing written or printed holds it.
    const QList<Json::Object> sent = replayed(createPath);
    QCOMPARE(sent.size(), 1);
    // The item shown and stored has no password in it, yet the request that reaches the server has
    // to carry it in full.
    QCOMPARE(Json::text(sent.front(), "password"), password);
    QVERIFY(!console.containsText(password));
    QVERIFY(!_fx.log->containsText(password));
}

// No list is scripted, so the form loads the demo backend's own roles, employees and languages,
// and the demo also takes in the writes.
void TestEmployeeForm::demoStoresWrittenEmployees()
{
    // The demo's own look-ups and the generic routes.
    EmployeeFormScreen *form = open();
    QCOMPARE(form->roleList().size(), std::size_t(4));
    QCOMPARE(form->employeeList().size(), std::size_t(5));
    QCOMPARE(form->languageList().size(), std::size_t(4));
    fillRequired(form);
    QVERIFY(queued(form));
    // The replay is run for its effect on the demo's rows; the bodies are not needed.
    replayed(createPath);
    const Json::Array &employees = _demo->rows(QStringLiteral("Employee"));
    const Json::Object &created = employees.back().as_object();
    QCOMPARE(Json::text(created, "name"), QStringLiteral("Grace Holm"));
    // The typed password is not in the stored row. In its place is a text of 64 characters,
    // against the six that were typed.
    QVERIFY(!written(created).contains(QLatin1String("s3cret")));
    QCOMPARE(Json::text(created, "password").size(), 64);

    // Bob's row is copied, so the form gets the record as it was before the edit.
    Json::Object bob;
    for (const Json::Value &row : employees) {
        if (Json::integer(row.as_object(), "id") == 14)
            bob = row.as_object();
    }
    EmployeeFormScreen *edit = open(bob);
    QCOMPARE(chips(edit), QStringList{"Technician"});
    type(edit, "city", QStringLiteral("Quebec City"));
    // The first form is still waiting to close, so one timer already runs; queued() waits for a
    // second one.
    QVERIFY(queued(edit));
    replayed(editPath);
    for (const Json::Value &row : _demo->rows(QStringLiteral("Employee"))) {
        if (Json::integer(row.as_object(), "id") == 14) {
            QCOMPARE(Json::text(row.as_object(), "city"), QStringLiteral("Quebec City"));
            // The roles were not touched and still stand as the number 3 in a list after the edit
            // changed the city.
            QCOMPARE(written(row.as_object().at("roles")), QStringLiteral("[3]"));
        }
    }
}

// The class with Q_OBJECT lives in this source file and not in a header, so its generated moc code
// has to be included at the end.
QTEST_MAIN(TestEmployeeForm)
#include "test_employee_form.moc"
