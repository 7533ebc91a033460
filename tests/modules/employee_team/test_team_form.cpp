// The team form against the stand-in backend: the filling from a record,
// the required fields, the manager drop-down, the member chips and dialog,
// and exactly what the outbox stores for a create and an edit.
#include "modules/employee_team/team_form_screen.h"
#include "platform/text_editing_controller.h"
#include "shared/components/default_button.h"
#include "support/form_helpers.h"
#include "support/outbox_fixture.h"
#include "support/recorders.h"
#include "widgets/formFields/outlined_text_field.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// The backend's employee answer: the keys are ids, the values are names. "9" has an empty name and
// "x" is an id that is no number, so one answer covers the ordinary and the odd entries.
const char *employees = R"({"3":"Anna","5":"Joanne","7":"Gus","9":"","x":"Xavier"})";

// A team whose manager "7" is text and whose member list holds one id that is no number. The form
// drops that entry, so the members read as 3 and 5.
const char *opsTeam = R"({"id":4,"name":"Ops","team description":"Night","manager":"7",)"
                      R"("employees":[{"id":3},{"id":"x"},{"id":5}]})";

Json::Object record(const QString &text)
{
    return parsed(text).as_object();
}

} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, so no scripted
// answer or stored outbox item should carry over. A test opens the form through open(), works its
// widgets as a user would, and then compares the outbox items, usually fetched through saved().
class TestTeamForm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void editStartsFromTheRecord();
    void untouchedEditStoresTheChangedMembers_data();
    void untouchedEditStoresTheChangedMembers();
    void createStoresTheWholeBody();
    void requiredFieldsAreMarked_data();
    void requiredFieldsAreMarked();
    void managerMissingFromTheEmployees();
    void noEmployeesDisableTheManager();
    void dialogSearchAndConfirm();
    void dialogCancelChangesNothing();
    void unknownChipCannotBeRemoved();
    void refusedOutboxKeepsTheEntries();

private:
    TeamFormScreen *open(std::optional<Json::Object> team = std::nullopt);
    static void type(QWidget *input, const QString &text);
    QWidget *openDialog(TeamFormScreen *form);
    QList<QueueItem> saved(TeamFormScreen *form);

    OutboxFixture _fx;
};

void TestTeamForm::init()
{
    QVERIFY(_fx.setUp());
    // Scripted before any form exists, because the form asks for the employees while it opens.
    _fx.server->script("GET", QStringLiteral("/api/getEmployees"), ScriptedAnswer::jsonText(200, employees));
}

void TestTeamForm::cleanup()
{
    _fx.tearDown();
}

TeamFormScreen *TestTeamForm::open(std::optional<Json::Object> team)
{
    // A moved-from std::optional still reports a value, so the title comes out right in whichever
    // order the two arguments are evaluated.
    auto *form = new TeamFormScreen(team ? QStringLiteral("Edit") : QStringLiteral("New Team"), std::move(team));
    _fx.navigator->open(form);
    // QVERIFY contains a plain return and cannot stand in a function that returns a value. A
    // timeout therefore only warns, and the caller gets the form while it is still loading.
    if (!QTest::qWaitFor([form] { return !form->isLoading(); }, 10000))
        qWarning("the team form did not load");
    return form;
}

// Replaces the text of a field by real key events, so the form hears of it as it would from a
// user. The input must be a QLineEdit or a QPlainTextEdit; anything that is not the first is taken
// for the second.
void TestTeamForm::type(QWidget *input, const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(input)) {
        // Selecting everything and deleting it first makes the new text replace the old one
        // instead of being added to it.
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
        QTest::keyClicks(line, text);
        return;
    }
    auto *area = qobject_cast<QPlainTextEdit *>(input);
    area->selectAll();
    QTest::keyClick(area, Qt::Key_Delete);
    QTest::keyClicks(area, text);
}

QWidget *TestTeamForm::openDialog(TeamFormScreen *form)
{
    // The point is given because QTest would otherwise click the centre of the box.
    QTest::mouseClick(form->findChild<QWidget *>(QStringLiteral("membersBox")), Qt::LeftButton, {}, QPoint(20, 20));
    QWidget *dialog = _fx.navigator->top();
    // If the form is still on top, no dialog opened. The null result lets the caller stop at its
    // QVERIFY instead of searching the form for dialog widgets.
    return dialog == form ? nullptr : dialog;
}

// Presses save, waits until the form is no longer saving and returns everything in the outbox, not
// just what this press added. An empty list after a press means the form refused the entries.
QList<QueueItem> TestTeamForm::saved(TeamFormScreen *form)
{
    form->saveButton()->click();
    settleEventLoop();
    if (!QTest::qWaitFor([form] { return !form->isSaving(); }, 5000))
        qWarning("the save did not end");
    return _fx.items();
}

void TestTeamForm::editStartsFromTheRecord()
{
    TeamFormScreen *form = open(record(QString::fromLatin1(opsTeam)));
    QCOMPARE(form->nameController()->text(), QStringLiteral("Ops"));
    QCOMPARE(form->descriptionController()->text(), QStringLiteral("Night"));
    QCOMPARE(form->selectedMembers(), (QList<qint64>{3, 5}));
    QCOMPARE(form->managerField()->value(), std::optional<QString>(QStringLiteral("7")));
    QCOMPARE(form->chipLabels(), (QStringList{"Anna", "Joanne"}));
    QCOMPARE(form->membersTitle()->text(), QStringLiteral("Selected Members (2)"));
    QCOMPARE(form->saveButton()->text(), QStringLiteral("Save"));
    // One entry per id, in the answer's order.
    QCOMPARE(form->allEmployees().size(), std::size_t(5));
    // The manager list offers all five, also the nameless employee and the one with the id "x",
    // while the member dialog is stricter about ids.
    QCOMPARE(form->managerField()->names(), (QStringList{"Anna", "Joanne", "Gus", "", "Xavier"}));
}

// Both rows expect the members as plain numbers without "x", and neither expects the untouched
// name or description. Only the JSON type of the manager differs.
void TestTeamForm::untouchedEditStoresTheChangedMembers_data()
{
    QTest::addColumn<QString>("manager");
    QTest::addColumn<QString>("body");
    QTest::newRow("manager as text") << R"("7")"
                                     << R"({"employees":[3,5]})";
    // The form holds the manager as text, so the number 7 in the record counts as different from
    // "7" and the manager is stored although nobody touched it.
    QTest::newRow("manager as a number") << "7"
                                         << R"({"manager":"7","employees":[3,5]})";
}

void TestTeamForm::untouchedEditStoresTheChangedMembers()
{
    QFETCH(QString, manager);
    QFETCH(QString, body);
    // The manager is inserted as raw JSON, so the quotes in the data row decide whether the record
    // holds text or a number.
    const Json::Object team = record(QStringLiteral(R"({"id":4,"name":"Ops","team description":"Night","manager":%1,)"
                                                    R"("employees":[{"id":3},{"id":"x"},{"id":5}]})")
                                         .arg(manager));
    TeamFormScreen *form = open(team);
    // Clicked directly instead of through saved(), which returns only after the saving is over and
    // would miss the busy label and the disabled button.
    form->saveButton()->click();
    // Busy until the outbox took it.
    QCOMPARE(form->saveButton()->text(), QStringLiteral("Edit..."));
    QVERIFY(!form->saveButton()->isEnabled());
    QTRY_VERIFY(!form->isSaving());
    const QList<QueueItem> items = _fx.items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].model, QStringLiteral("Team"));
    QVERIFY(!items[0].isCreate);
    // The record carries the id as the number 4, but the outbox item keeps it as text.
    QCOMPARE(written(items[0].recordId), QStringLiteral(R"("4")"));
    QCOMPARE(written(items[0].requestBody), body);
    // The form stays open as it was, without a message.
    QCOMPARE(_fx.navigator->top(), form);
    QCOMPARE(form->saveButton()->text(), QStringLiteral("Save"));
    QVERIFY(form->saveButton()->isEnabled());
    QVERIFY(_fx.messenger->bars.isEmpty());
}

void TestTeamForm::createStoresTheWholeBody()
{
    TeamFormScreen *form = open();
    QCOMPARE(form->saveButton()->text(), QStringLiteral("Create"));
    QCOMPARE(form->membersTitle()->text(), QStringLiteral("Employees"));
    // The blanks around the name and after the description must be gone from the stored body.
    type(form->nameField()->input(), QStringLiteral("  Ops "));
    type(form->descriptionField()->input(), QStringLiteral("Night "));
    chooseItem(form->managerField(), QStringLiteral("7"));
    form->saveButton()->click();
    QCOMPARE(form->saveButton()->text(), QStringLiteral("Create..."));
    QTRY_VERIFY(!form->isSaving());
    const QList<QueueItem> items = _fx.items();
    QCOMPARE(items.size(), 1);
    QVERIFY(items[0].isCreate);
    // A create has no record to compare with, so every field is written, even the empty member
    // list.
    QCOMPARE(written(items[0].requestBody),
             QStringLiteral(R"({"name":"Ops","team description":"Night","manager":"7","employees":[]})"));
    // Trimming applies to the stored body alone; the text in the field keeps its blanks.
    QCOMPARE(form->nameController()->text(), QStringLiteral("  Ops "));
}

// Each row leaves exactly one of the three fields unfilled, so the test can also check that the
// other two stay unmarked.
void TestTeamForm::requiredFieldsAreMarked_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("manager");
    QTest::newRow("a name of blanks") << "   "
                                      << "Night" << true;
    QTest::newRow("a description of blanks") << "Ops"
                                             << "  " << true;
    QTest::newRow("no manager") << "Ops"
                                << "Night" << false;
}

void TestTeamForm::requiredFieldsAreMarked()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(bool, manager);
    TeamFormScreen *form = open();
    type(form->nameField()->input(), name);
    type(form->descriptionField()->input(), description);
    if (manager)
        chooseItem(form->managerField(), QStringLiteral("3"));
    QVERIFY(saved(form).isEmpty());
    // The expected marks are worked out from the input: "   " trims to nothing and must be marked,
    // "Ops" must not.
    QCOMPARE(form->nameField()->hasError(), name.trimmed().isEmpty());
    QCOMPARE(form->descriptionField()->hasError(), description.trimmed().isEmpty());
    QCOMPARE(form->managerField()->error().has_value(), !manager);
    // Marked without a message.
    QCOMPARE(form->nameField()->errorText(), QString());
    QCOMPARE(form->descriptionField()->errorText(), QString());
    // The error is an optional text: present but empty means marked without words, absent means
    // not marked. Both cases read as an empty string here.
    QCOMPARE(form->managerField()->error().value_or(QString()), QString());
    QVERIFY(_fx.messenger->bars.isEmpty());
}

// A manager id that no employee has. The drop-down shows no choice while the form still remembers
// "99", and the save goes by the drop-down, so it is refused until a listed manager is chosen.
void TestTeamForm::managerMissingFromTheEmployees()
{
    TeamFormScreen *form = open(record(QStringLiteral(R"({"id":4,"name":"Ops","team description":"Night",)"
                                                      R"("manager":"99","employees":[]})")));
    QCOMPARE(form->managerField()->value(), std::nullopt);
    QCOMPARE(form->selectedManager(), std::optional<QString>(QStringLiteral("99")));
    QVERIFY(saved(form).isEmpty());
    QVERIFY(form->managerField()->error().has_value());
    chooseItem(form->managerField(), QStringLiteral("5"));
    const QList<QueueItem> items = saved(form);
    // One item in total also proves that the refused first save left nothing behind.
    QCOMPARE(items.size(), 1);
    // The body has the members although they were empty before and after, but not the unchanged
    // name and description.
    QCOMPARE(written(items[0].requestBody), QStringLiteral(R"({"manager":"5","employees":[]})"));
    // The clear button takes the choice away again.
    QVERIFY(form->managerField()->clearButton()->isVisibleTo(form));
    form->managerField()->clearButton()->click();
    // Clearing empties the form's own manager too, not just what the drop-down displays.
    QCOMPARE(form->selectedManager(), std::nullopt);
}

void TestTeamForm::noEmployeesDisableTheManager()
{
    // Replaces the answer scripted in init(), which works because the form has not been opened
    // yet.
    _fx.server->script("GET", QStringLiteral("/api/getEmployees"), ScriptedAnswer::jsonText(200, "{}"));
    TeamFormScreen *form = open();
    QComboBox *combo = form->managerField()->combo();
    QVERIFY(!combo->isEnabled());
    QCOMPARE(combo->placeholderText(), QStringLiteral("No managers available"));
    type(form->nameField()->input(), QStringLiteral("Ops"));
    type(form->descriptionField()->input(), QStringLiteral("Night"));
    // Name and description are filled, so the manager that cannot be chosen is what holds the save
    // back.
    QVERIFY(saved(form).isEmpty());
}

void TestTeamForm::dialogSearchAndConfirm()
{
    TeamFormScreen *form = open(record(QString::fromLatin1(opsTeam)));
    QWidget *dialog = openDialog(form);
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("Select Team Members"));
    auto *search = dialog->findChild<QLineEdit *>(QStringLiteral("search"));
    QCOMPARE(search->placeholderText(), QStringLiteral("Search employees..."));
    auto *confirm = dialog->findChild<QPushButton *>(QStringLiteral("confirm"));
    // The count starts with the team's present members, 3 and 5.
    QCOMPARE(confirm->text(), QStringLiteral("Confirm (2)"));
    auto *rows = dialog->findChild<QListWidget *>(QStringLiteral("rows"));
    QCOMPARE(rows->parentWidget()->height(), 300);
    // Reads every row in the list without asking whether it is hidden, so the comparisons below
    // need the search to take rows out of the list.
    const auto shown = [rows] {
        QStringList names;
        for (int i = 0; i < rows->count(); ++i)
            names.append(rows->item(i)->text());
        return names;
    };
    // The employee whose id is no number cannot be a member; one without a name reads "Unknown".
    QCOMPARE(shown(), (QStringList{"Anna", "Joanne", "Gus", "Unknown"}));
    // The search ignores case and matches inside a name: "ann" finds both Anna and Joanne.
    QTest::keyClicks(search, QStringLiteral("ann"));
    QCOMPARE(shown(), (QStringList{"Anna", "Joanne"}));
    // Unticking both, also Joanne while she is filtered out, and ticking Gus.
    rows->item(0)->setCheckState(Qt::Unchecked);
    rows->item(1)->setCheckState(Qt::Unchecked);
    QCOMPARE(confirm->text(), QStringLiteral("Confirm (0)"));
    search->clear();
    QCOMPARE(shown().size(), 4);
    // The ticks reach the form only through this button.
    confirm->click();
    QTRY_COMPARE(_fx.navigator->top(), form);
    settleEventLoop();
    QCOMPARE(form->selectedMembers(), QList<qint64>());
    QCOMPARE(form->chipLabels(), QStringList());
    const QList<QueueItem> items = saved(form);
    QCOMPARE(items.size(), 1);
    // Only the members are stored, since name, description and manager still equal the record.
    QCOMPARE(written(items[0].requestBody), QStringLiteral(R"({"employees":[]})"));
}

void TestTeamForm::dialogCancelChangesNothing()
{
    TeamFormScreen *form = open(record(QString::fromLatin1(opsTeam)));
    QWidget *dialog = openDialog(form);
    QVERIFY(dialog);
    auto *rows = dialog->findChild<QListWidget *>(QStringLiteral("rows"));
    // Row 2 is Gus, as the rows keep the order of the employee answer. The count rises from 2 to 3
    // before the choice is thrown away.
    rows->item(2)->setCheckState(Qt::Checked);
    QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("confirm"))->text(), QStringLiteral("Confirm (3)"));
    dialog->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
    QTRY_COMPARE(_fx.navigator->top(), form);
    settleEventLoop();
    QCOMPARE(form->selectedMembers(), (QList<qint64>{3, 5}));
}

// Id 42 is a number but belongs to no employee. Unlike "x" it stays a member, gets a chip that
// reads "Unknown", and outlasts a click on its remove button.
void TestTeamForm::unknownChipCannotBeRemoved()
{
    TeamFormScreen *form = open(record(QStringLiteral(R"({"id":4,"name":"Ops","team description":"Night",)"
                                                      R"("manager":"7","employees":[{"id":3},{"id":42}]})")));
    QCOMPARE(form->chipLabels(), (QStringList{"Anna", "Unknown"}));
    // Looks the buttons up anew at each call, so no pointer is kept across a removal that may
    // rebuild the chips.
    const auto removeButton = [form](int index) {
        return form->findChild<QWidget *>(QStringLiteral("memberChips"))
            ->findChildren<QToolButton *>(QStringLiteral("removeChip"))
            .value(index);
    };
    removeButton(1)->click();
    settleEventLoop();
    QCOMPARE(form->selectedMembers(), (QList<qint64>{3, 42}));
    removeButton(0)->click();
    settleEventLoop();
    QCOMPARE(form->selectedMembers(), (QList<qint64>{42}));
    QCOMPARE(form->chipLabels(), (QStringList{"Unknown"}));
}

void TestTeamForm::refusedOutboxKeepsTheEntries()
{
    TeamFormScreen *form = open(record(QString::fromLatin1(opsTeam)));
    // The outbox's box cannot be written: its folder would sit under a file.
    const QString blocker = _fx.home->path() + QStringLiteral("/blocker");
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Switched after the form has loaded, so that only the save meets the unusable folder.
    BoxDatabase::shared().setFolder(blocker + QStringLiteral("/boxes"));
    // Must exist before the click, or the line logged by the failing save would be missed.
    const ConsoleRecorder console;
    form->saveButton()->click();
    QTRY_VERIFY(!form->isSaving());
    QVERIFY(console.containsText(QStringLiteral("Error Team Save! :")));
    QCOMPARE(_fx.messenger->bars.size(), 1);
    QVERIFY(_fx.messenger->bars[0].text.startsWith(QStringLiteral("Error saving team: ")));
    QCOMPARE(_fx.navigator->top(), form);
    QCOMPARE(form->nameController()->text(), QStringLiteral("Ops"));
    // The button is enabled again and the entries are still there, so the user can try once more.
    QVERIFY(form->saveButton()->isEnabled());
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTeamForm)
#include "test_team_form.moc"
