// The service contact create and edit forms: the not-empty checks, the body
// the outbox stores in its key order, the lengths the fields take, the edit's
// blanks for absent keys and what it sends, both forms staying open, and an
// outbox that cannot be written.
#include "modules/services/service_contact_create_screen.h"
#include "modules/services/service_contact_edit_screen.h"
#include "platform/progress_circle.h"
#include "shared/components/default_button.h"
#include "support/form_helpers.h"
#include "support/outbox_fixture.h"
#include "widgets/formFields/outlined_text_field.h"

#include <QDir>
#include <QPlainTextEdit>

namespace {

// The values repeat those of fillAll(), since createStoresTheBodyAndStaysOpen() compares a filled
// form's stored body with this text. The comparison is made on written text, so the order of the
// keys counts as well as their values. The edit row of unwritableOutboxBringsSaveBack() loads it
// as its record.
const char *liftline = R"({"what_for":"Annual inspection","company_name":"Liftline","contact_name":"Service desk",)"
                       R"("phone":"+1 416 555 0190","email":"service@liftline.example","address":"12 Dock Rd"})";

// Puts a value in all six fields so that a test can then change the one it is about. Any change to
// a value here needs the same change in liftline.
void fillAll(ServiceContactForm *form)
{
    pasteInto(form->companyNameField(), QStringLiteral("Liftline"));
    pasteInto(form->whatForField(), QStringLiteral("Annual inspection"));
    pasteInto(form->contactNameField(), QStringLiteral("Service desk"));
    pasteInto(form->emailField(), QStringLiteral("service@liftline.example"));
    pasteInto(form->phoneField(), QStringLiteral("+1 416 555 0190"));
    pasteInto(form->addressField(), QStringLiteral("12 Dock Rd"));
}

} // namespace

class TestServiceContactForms : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void onlyTheEmptyFieldIsMarked_data();
    void onlyTheEmptyFieldIsMarked();
    void aBlankPassesAndIsSent();
    void lengths();
    void whatForTakesNewLines();
    void createStoresTheBodyAndStaysOpen();
    void editStartsWithBlanksForAbsentKeys();
    void editSendsWhatChanged_data();
    void editSendsWhatChanged();
    void unwritableOutboxBringsSaveBack_data();
    void unwritableOutboxBringsSaveBack();

private:
    // A template, so that the caller gets back the type it passed in and can open the form and
    // keep the pointer in one line.
    template <typename Form> Form *openForm(Form *form)
    {
        _fx.navigator->open(form);
        return form;
    }
    // Looks through all the navigator's routes, so a form covered by another route would still
    // count as open.
    bool isOpen(QWidget *form) const { return _fx.navigator->routes().contains(form); }
    static bool saved(ServiceContactForm *form);

    // Shared by all tests but set up anew by init() for each one, so items() starts from that
    // test's own outbox.
    OutboxFixture _fx;
};

void TestServiceContactForms::init()
{
    QVERIFY(_fx.setUp());
}

void TestServiceContactForms::cleanup()
{
    _fx.tearDown();
}

// Clicks Save and waits up to five seconds for the form to stop saving. True means only that
// saving has ended: a form refused by its checks and one whose outbox failed give true as well.
// Callers must look at the outbox, the errors or the snack bars to learn the result.
bool TestServiceContactForms::saved(ServiceContactForm *form)
{
    form->saveButton()->click();
    return QTest::qWaitFor([form] { return !form->isSaving(); }, 5000);
}

void TestServiceContactForms::onlyTheEmptyFieldIsMarked_data()
{
    // The number is a position in fields(), whose order is not that of the stored body: the
    // company is at 0 here, while the body begins with what_for.
    QTest::addColumn<int>("empty");
    QTest::newRow("company") << 0;
    QTest::newRow("what for") << 1;
    QTest::newRow("address") << 5;
}

void TestServiceContactForms::onlyTheEmptyFieldIsMarked()
{
    QFETCH(int, empty);
    auto *form = openForm(new ServiceContactCreateScreen);
    fillAll(form);
    // Emptied after fillAll(), so the other five fields hold text and must stay unmarked.
    pasteInto(form->fields().at(empty), QString());
    QVERIFY(saved(form));
    for (int i = 0; i < form->fields().size(); ++i) {
        // With empty at 1, the error is expected at i = 1 and nowhere else. The text is compared
        // too because the field is marked without any sentence under it.
        QCOMPARE(form->fields().at(i)->hasError(), i == empty);
        QCOMPARE(form->fields().at(i)->errorText(), QString());
    }
    QVERIFY(_fx.items().isEmpty());
    QVERIFY(isOpen(form));
}

void TestServiceContactForms::aBlankPassesAndIsSent()
{
    auto *form = openForm(new ServiceContactCreateScreen);
    fillAll(form);
    // One space is not empty to the check, and it is stored untrimmed. The edit form depends on
    // the same rule, as it fills missing values with a space.
    pasteInto(form->emailField(), QStringLiteral(" "));
    QVERIFY(saved(form));
    QTRY_COMPARE(_fx.items().size(), 1);
    QCOMPARE(Json::text(_fx.items().first().requestBody, "email"), QStringLiteral(" "));
}

void TestServiceContactForms::lengths()
{
    auto *form = openForm(new ServiceContactCreateScreen);
    // What For has no cut at the 255 characters of the other fields, and it shows no counter.
    const QString thousand(1000, QLatin1Char('w'));
    pasteInto(form->whatForField(), thousand);
    QCOMPARE(form->whatForField()->text(), thousand);
    QCOMPARE(form->whatForField()->counterText(), QString());
    for (OutlinedTextField *field : {form->companyNameField(), form->contactNameField(), form->emailField(),
                                     form->phoneField(), form->addressField()}) {
        // Pasting 300 characters must leave the first field limit in force: 255 stay and 45 are
        // dropped.
        pasteInto(field, QString(300, QLatin1Char('x')));
        QCOMPARE(field->text().size(), 255);
    }
}

void TestServiceContactForms::whatForTakesNewLines()
{
    auto *form = openForm(new ServiceContactCreateScreen);
    QPlainTextEdit *area = form->whatForField()->textArea();
    QVERIFY(area);
    area->setFocus();
    QTest::keyClicks(area, QStringLiteral("Lifts"));
    // Return has to add a line here. The checks on isSaving() and the outbox below would catch a
    // Return that submitted the form instead.
    QTest::keyClick(area, Qt::Key_Return);
    QTest::keyClicks(area, QStringLiteral("Monthly"));
    QCOMPARE(form->whatForField()->text(), QStringLiteral("Lifts\nMonthly"));
    QVERIFY(!form->isSaving());
    QVERIFY(_fx.items().isEmpty());
}

void TestServiceContactForms::createStoresTheBodyAndStaysOpen()
{
    auto *form = openForm(new ServiceContactCreateScreen);
    fillAll(form);
    QVERIFY(saved(form));
    // Polled, because saved() reports the end of saving and not the arrival of the item.
    QTRY_COMPARE(_fx.items().size(), 1);
    const QueueItem item = _fx.items().first();
    QCOMPARE(item.model, QStringLiteral("ServicesContacts"));
    QCOMPARE(item.action, QStringLiteral("create"));
    QCOMPARE(written(item.requestBody), written(parsed(liftline)));
    QVERIFY(isOpen(form));
    QCOMPARE(form->companyNameField()->text(), QStringLiteral("Liftline"));
    QVERIFY(form->saveButton()->isVisible());
    QVERIFY(!form->savingIndicator()->isVisible());
    QVERIFY(_fx.messenger->bars.isEmpty());

    // The same Save again: the outbox already holds it.
    QVERIFY(saved(form));
    // Gives a late second item time to appear; without the wait the count of 1 could be read too
    // early.
    QTest::qWait(50);
    QCOMPARE(_fx.items().size(), 1);
}

void TestServiceContactForms::editStartsWithBlanksForAbsentKeys()
{
    // Covers both kinds of missing value: what_for is null, while contact_name, email and address
    // are not there at all. All four must show a single space.
    auto *form = openForm(new ServiceContactEditScreen(
        parsed(R"({"id":"c-9","company_name":"Liftline","what_for":null,"phone":"416"})").as_object()));
    QCOMPARE(form->companyNameField()->text(), QStringLiteral("Liftline"));
    QCOMPARE(form->whatForField()->text(), QStringLiteral(" "));
    QCOMPARE(form->contactNameField()->text(), QStringLiteral(" "));
    QCOMPARE(form->emailField()->text(), QStringLiteral(" "));
    QCOMPARE(form->phoneField()->text(), QStringLiteral("416"));
    QCOMPARE(form->addressField()->text(), QStringLiteral(" "));
}

void TestServiceContactForms::editSendsWhatChanged_data()
{
    QTest::addColumn<QString>("record");
    // An empty phone means the test leaves the form untouched.
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("sent");
    // Saving without a change still queues an item, with an empty object as its body.
    QTest::newRow("all six held, untouched")
        << R"({"id":3,"what_for":"a","company_name":"b","contact_name":"c","phone":"d","email":"e","address":"f"})"
        << ""
        << "{}";
    // The form shows a space for the absent address. That differs from the record, so the space is
    // sent although nobody typed it.
    QTest::newRow("no address, untouched")
        << R"({"id":3,"what_for":"a","company_name":"b","contact_name":"c","phone":"d","email":"e"})"
        << ""
        << R"({"address":" "})";
    QTest::newRow("the phone changed, a text id")
        << R"({"id":"x-3","what_for":"a","company_name":"b","contact_name":"c","phone":"d","email":"e","address":"f"})"
        << "+1 905"
        << R"({"phone":"+1 905"})";
}

void TestServiceContactForms::editSendsWhatChanged()
{
    QFETCH(QString, record);
    QFETCH(QString, phone);
    QFETCH(QString, sent);
    const Json::Object loaded = parsed(record).as_object();
    auto *form = openForm(new ServiceContactEditScreen(loaded));
    if (!phone.isEmpty())
        pasteInto(form->phoneField(), phone);
    QVERIFY(saved(form));
    QTRY_COMPARE(_fx.items().size(), 1);
    const QueueItem item = _fx.items().first();
    QCOMPARE(item.action, QStringLiteral("edit"));
    // Compared as a JSON value, so the number 3 must stay a number and "x-3" a text.
    QCOMPARE(item.recordId, loaded.at("id"));
    QCOMPARE(written(item.requestBody), sent);
    QVERIFY(isOpen(form));
    QVERIFY(_fx.messenger->bars.isEmpty());
}

void TestServiceContactForms::unwritableOutboxBringsSaveBack_data()
{
    QTest::addColumn<bool>("edit");
    QTest::newRow("create") << false;
    QTest::newRow("edit") << true;
}

void TestServiceContactForms::unwritableOutboxBringsSaveBack()
{
    QFETCH(bool, edit);
    // The outbox's data file is taken by a folder: the box cannot be opened.
    run(QueueSystem::resetForTesting());
    QVERIFY(QDir().mkpath(_fx.boxFolder() + QStringLiteral("/queue_system.hive")));
    // The two branches have different pointer types, so one is cast to the common base for the
    // conditional to compile.
    ServiceContactForm *form =
        edit ? static_cast<ServiceContactForm *>(openForm(new ServiceContactEditScreen(parsed(liftline).as_object())))
             : openForm(new ServiceContactCreateScreen);
    if (!edit)
        fillAll(form);
    // Differs from the phone in liftline and fillAll(), so the check at the end proves that the
    // typed number outlives the failed save.
    pasteInto(form->phoneField(), QStringLiteral("+1 905 555 0100"));
    // Must exist before the save, or the line logged during it would be missed.
    const ConsoleRecorder console;
    QVERIFY(saved(form));
    QTRY_COMPARE(_fx.messenger->bars.size(), 1);
    const SnackBar bar = _fx.messenger->bars.first();
    QCOMPARE(bar.background, QColor::fromRgba(0xFFF44336));
    const QString start = edit ? QStringLiteral("Error updating Services Contacts: ")
                               : QStringLiteral("Error creating Services Contacts: ");
    // The size check demands some cause after the fixed opening, whose wording depends on the
    // form.
    QVERIFY2(bar.text.startsWith(start) && bar.text.size() > start.size(), qPrintable(bar.text));
    QVERIFY(console.of(QStringLiteral("orvane.services.contactForm")).contains(bar.text));
    QVERIFY(isOpen(form));
    QVERIFY(form->saveButton()->isVisible());
    QVERIFY(!form->savingIndicator()->isVisible());
    QCOMPARE(form->phoneField()->text(), QStringLiteral("+1 905 555 0100"));
    QCOMPARE(form->companyNameField()->text(), QStringLiteral("Liftline"));
}

QTEST_MAIN(TestServiceContactForms)
#include "test_service_contact_forms.moc"
