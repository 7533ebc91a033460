// The catalogue service create and edit forms: the rules applied on Save, the
// body the outbox stores (key order, "active" as an integer, the amount as
// typed), what the edit sends of its description and footer, the feedback,
// the closing and system back of each form, and an outbox that cannot be written.
#include "modules/services/service_create_screen.h"
#include "modules/services/service_edit_screen.h"
#include "shared/components/default_button.h"
#include "shared/components/three_dot_wave.h"
#include "support/form_helpers.h"
#include "support/outbox_fixture.h"
#include "widgets/formFields/labelled_dropdown.h"
#include "widgets/formFields/outlined_text_field.h"

#include <QCheckBox>
#include <QCoroTimer>
#include <QDir>
#include <QPlainTextEdit>

using namespace std::chrono_literals;

namespace {

// The edit tests' base record. Its description holds a tag and an entity, so the stored text
// differs from what the form shows; its footer is plain and reads the same in both.
const char *webService = R"({"id":5,"name":"Web","active":1,"type":"monthly","category":"IT","amount":"10.00",
  "description":"<p>Fast &amp; cheap</p>","invoice_footer_text":"Thanks"})";

// The edit tests need this to replace what the field holds: 10.00 has to become 12.00, not a mix
// of both.
void type(OutlinedTextField *field, const QString &text)
{
    pasteInto(field, text);
}

// The parameter named type hides the helper above, which is why the calls in here are written
// ::type.
void fill(ServiceForm *form, const QString &name, const QString &type, const QString &amount, const QString &category)
{
    ::type(form->nameField(), name);
    // Chosen by the stored value such as "monthly", not by the shown name "Monthly". An empty
    // string picks the empty choice, which is not the same as leaving the field alone.
    chooseItem(form->typeField(), type);
    ::type(form->amountField(), amount);
    ::type(form->categoryField(), category);
}

} // namespace

class TestServiceForms : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void untouchedCreateMarksTheRequiredFields();
    void typeChoicesStartWithTheEmptyOne();
    void amountRule_data();
    void amountRule();
    void fullCreateStoresTheBodyInOrder();
    void createWaitsForOnCreatedThenCloses();
    void createSystemBackRunsOnCreatedAndCloses();
    void editSendsWhatChanged_data();
    void editSendsWhatChanged();
    void editQueuesSeveralChangesInTheFormOrder();
    void editOfAnUnknownTypeKeepsIt();
    void editStartsFromTheRecord();
    void editSystemBackCloses();
    void unwritableOutboxKeepsTheForm_data();
    void unwritableOutboxKeepsTheForm();
    void nameStopsAt255();

private:
    ServiceCreateScreen *openCreate();
    ServiceEditScreen *openEdit(const char *record);
    static void save(ServiceForm *form);
    // Compares pointers without touching the form, so a test can keep asking while the form closes
    // and is freed.
    bool isOpen(QWidget *form) const { return _fx.navigator->routes().contains(form); }

    OutboxFixture _fx;
    // Counts the runs of the onCreated given by openCreate(). The test that holds the callback
    // back brings its own and does not use this.
    int _created = 0;
};

void TestServiceForms::init()
{
    QVERIFY(_fx.setUp());
    _created = 0;
}

void TestServiceForms::cleanup()
{
    _fx.tearDown();
}

// The callback is a coroutine that ends at once, so a form opened here is not held up by it when
// it closes.
ServiceCreateScreen *TestServiceForms::openCreate()
{
    auto *form = new ServiceCreateScreen([this]() -> QCoro::Task<> {
        ++_created;
        co_return;
    });
    _fx.navigator->open(form);
    return form;
}

ServiceEditScreen *TestServiceForms::openEdit(const char *record)
{
    auto *form = new ServiceEditScreen(parsed(record).as_object());
    _fx.navigator->open(form);
    return form;
}

// click() also works on a hidden button, so the visibility is checked first; otherwise a save
// could start while the dots stand in the button's place.
void TestServiceForms::save(ServiceForm *form)
{
    QVERIFY(form->saveButton()->isVisible());
    form->saveButton()->click();
}

void TestServiceForms::untouchedCreateMarksTheRequiredFields()
{
    ServiceCreateScreen *form = openCreate();
    save(form);
    // Gives a save that should not have started time to store an item or close the form before the
    // checks below look for either.
    QTest::qWait(50);
    QVERIFY(form->nameField()->hasError());
    // A missing value marks the field without a message, so hasError() is true while the text
    // stays empty.
    QCOMPARE(form->nameField()->errorText(), QString());
    // An optional that holds an empty string means marked without words; nullopt would mean no
    // error at all.
    QCOMPARE(form->typeField()->error(), std::optional<QString>(QString()));
    QVERIFY(form->amountField()->hasError());
    QVERIFY(form->categoryField()->hasError());
    QVERIFY(isOpen(form));
    QCOMPARE(_created, 0);
    QVERIFY(_fx.items().isEmpty());
}

// The empty type is a real choice. A type field never touched fails the rule, as the test above
// shows, but picking the empty entry passes and is stored as an empty string.
void TestServiceForms::typeChoicesStartWithTheEmptyOne()
{
    ServiceCreateScreen *form = openCreate();
    QCOMPARE(form->typeField()->names(), (QStringList{"", "Onetime", "Daily", "Weekly", "Monthly", "Yearly"}));
    fill(form, QStringLiteral("Backup"), QString(), QStringLiteral("5"), QStringLiteral("IT"));
    QVERIFY(form->validate());
    QCOMPARE(form->typeField()->error(), std::nullopt);
    QCOMPARE(written(form->body().at("type")), QStringLiteral(R"("")"));
}

// The rule asks for one number with a decimal point. Blanks around it are accepted and a blank
// inside is not, so " 12.5 " passes and "1 2" fails. Signs and exponents count as part of a
// number.
void TestServiceForms::amountRule_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("passes");
    QTest::newRow("blanks around") << " 12.5 " << true;
    QTest::newRow("decimal comma") << "12,50" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("a point alone") << "." << false;
    QTest::newRow("exponent") << "1e3" << true;
    QTest::newRow("negative") << "-2" << true;
    QTest::newRow("leading point") << ".5" << true;
    QTest::newRow("signed exponent") << "+1.5E-2" << true;
    QTest::newRow("words") << "ten" << false;
    QTest::newRow("two numbers") << "1 2" << false;
}

void TestServiceForms::amountRule()
{
    QFETCH(QString, amount);
    QFETCH(bool, passes);
    ServiceCreateScreen *form = openCreate();
    fill(form, QStringLiteral("Backup"), QStringLiteral("monthly"), amount, QStringLiteral("IT"));
    save(form);
    if (!passes) {
        // The refused case ends in the state it started from, so there is nothing to poll for and
        // a fixed pause has to do.
        QTest::qWait(50);
        QVERIFY(form->amountField()->hasError());
        QVERIFY(isOpen(form));
        QVERIFY(_fx.items().isEmpty());
        return;
    }
    // The form closes only after the item is stored, so the outbox can be read as soon as it is
    // gone.
    QTRY_VERIFY(!isOpen(form));
    const QList<QueueItem> items = _fx.items();
    QCOMPARE(items.size(), 1);
    // The amount is kept as typed: " 12.5 " keeps its blanks and "1e3" does not turn into 1000.
    QCOMPARE(Json::text(items.first().requestBody, "amount"), amount);
}

void TestServiceForms::fullCreateStoresTheBodyInOrder()
{
    ServiceCreateScreen *form = openCreate();
    QVERIFY(!form->activeBox()->isChecked());
    form->activeBox()->click();
    fill(form, QStringLiteral("Backup"), QStringLiteral("monthly"), QStringLiteral("19.99"), QStringLiteral("IT"));
    form->descriptionArea()->setPlainText(QStringLiteral("Nightly"));
    save(form);
    QTRY_VERIFY(!isOpen(form));
    const QList<QueueItem> items = _fx.items();
    QCOMPARE(items.size(), 1);
    const QueueItem &item = items.first();
    QCOMPARE(item.model, QStringLiteral("Service"));
    QCOMPARE(item.action, QStringLiteral("create"));
    // Comparing the written text makes the key order part of the check. The untouched footer is
    // sent as an empty string and not left out.
    QCOMPARE(written(item.requestBody),
             QStringLiteral(R"({"name":"Backup","active":1,"description":"Nightly","invoice_footer_text":"",)"
                            R"("type":"monthly","category":"IT","amount":"19.99"})"));

    // The box left clear sends the integer 0.
    ServiceCreateScreen *second = openCreate();
    fill(second, QStringLiteral("Backup"), QStringLiteral("monthly"), QStringLiteral("19.99"), QStringLiteral("IT"));
    save(second);
    QTRY_VERIFY(!isOpen(second));
    QStringList actives;
    for (const QueueItem &stored : _fx.items())
        actives.append(written(stored.requestBody.at("active")));
    // Sorted because the test does not rely on the order in which the outbox returns its items.
    actives.sort();
    QCOMPARE(actives, (QStringList{"0", "1"}));
}

void TestServiceForms::createWaitsForOnCreatedThenCloses()
{
    // The gate that keeps the callback unfinished until the test has looked at the waiting form.
    bool release = false;
    QStringList steps;
    // A coroutine lambda reads its captures through the lambda object, so the form has to keep
    // this callback alive until the last step has run. The captured locals are references and must
    // outlive it too.
    auto *form = new ServiceCreateScreen([&]() -> QCoro::Task<> {
        steps.append(QStringLiteral("onCreated"));
        co_await QCoro::sleepFor(1ms);
        // Polls the gate and hands control back to the event loop each time, so the checks in the
        // test body can run while the callback is pending.
        while (!release)
            co_await QCoro::sleepFor(5ms);
        steps.append(QStringLiteral("done"));
    });
    _fx.navigator->open(form);
    fill(form, QStringLiteral("Backup"), QStringLiteral("weekly"), QStringLiteral("1"), QStringLiteral("IT"));
    save(form);
    // Storing may already be over when click() returns. Either the dots are still shown or the
    // callback has started, and both are right at this point.
    QVERIFY(form->isSaving() || !steps.isEmpty());
    QTRY_COMPARE(steps, QStringList{"onCreated"});
    // Queued: the dots are gone, the form waits for the action.
    QCOMPARE(_fx.items().size(), 1);
    QVERIFY(!form->isSaving());
    QVERIFY(isOpen(form));
    release = true;
    QTRY_VERIFY(!isOpen(form));
    QCOMPARE(steps, (QStringList{"onCreated", "done"}));
    // A create that succeeds closes without a message, while an edit that succeeds shows one.
    QVERIFY(_fx.messenger->bars.isEmpty());
}

// Leaving the form by the system back runs onCreated as well, although nothing was stored.
void TestServiceForms::createSystemBackRunsOnCreatedAndCloses()
{
    ServiceCreateScreen *form = openCreate();
    const QPointer<ServiceCreateScreen> alive(form);
    QTest::keyClick(form, Qt::Key_Escape);
    QTRY_VERIFY(!alive);
    QCOMPARE(_created, 1);
    QVERIFY(_fx.items().isEmpty());
}

// Each row names one field to change, the text for it and the exact body expected. An empty field
// name means that Save is pressed on the record as opened.
void TestServiceForms::editSendsWhatChanged_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sent");
    // Saving without a change still queues an edit, with an empty body.
    QTest::newRow("untouched") << webService << ""
                               << ""
                               << "{}";
    QTest::newRow("the amount alone") << webService << "amount"
                                      << "12.00"
                                      << R"({"amount":"12.00"})";
    QTest::newRow("the description") << webService << "description"
                                     << "Fast and cheap"
                                     << R"({"description":"Fast and cheap"})";
    QTest::newRow("the footer back to its text") << webService << "invoiceFooter"
                                                 << "Thanks!"
                                                 << R"({"invoice_footer_text":"Thanks!"})";
    // The form always writes active as an integer, so the record's text "1" differs from the
    // form's 1 and is sent although nobody touched the box.
    QTest::newRow("active as the text 1") << R"({"id":6,"name":"A","active":"1","type":"daily","category":"C",
                                               "amount":"1","description":"","invoice_footer_text":""})"
                                          << ""
                                          << ""
                                          << R"({"active":1})";
    // A key missing from the record counts as different from the form's default, so the clear box
    // and the two empty areas are sent as 0 and empty strings.
    QTest::newRow("keys the record lacks") << R"({"id":7,"name":"A","type":"daily","category":"C","amount":"1"})"
                                           << ""
                                           << ""
                                           << R"({"active":0,"description":"","invoice_footer_text":""})";
}

void TestServiceForms::editSendsWhatChanged()
{
    QFETCH(QString, record);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, sent);
    // Holds the bytes behind the char pointer, which is used again below to read the expected id,
    // so it has to live until the end of the test.
    const QByteArray literal = record.toUtf8();
    ServiceEditScreen *form = openEdit(literal.constData());
    if (field == QLatin1String("amount"))
        type(form->amountField(), text);
    else if (field == QLatin1String("description"))
        form->descriptionArea()->setPlainText(text);
    else if (field == QLatin1String("invoiceFooter"))
        form->invoiceFooterArea()->setPlainText(text);
    save(form);
    QTRY_VERIFY(!isOpen(form));
    const QList<QueueItem> items = _fx.items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().action, QStringLiteral("edit"));
    QCOMPARE(items.first().recordId, parsed(literal.constData()).as_object().at("id"));
    QCOMPARE(written(items.first().requestBody), sent);
    QCOMPARE(_fx.messenger->bars.size(), 1);
    QCOMPARE(_fx.messenger->bars.first().text, QStringLiteral("Update added to queue successfully"));
    QCOMPARE(_fx.messenger->bars.first().background, QColor::fromRgba(0xFF4CAF50));
}

void TestServiceForms::editQueuesSeveralChangesInTheFormOrder()
{
    // The untouched description and footer leave the body first; the rest keeps its place.
    ServiceEditScreen *form = openEdit(webService);
    type(form->nameField(), QStringLiteral("Web Plus"));
    type(form->categoryField(), QStringLiteral("Hosting"));
    type(form->amountField(), QStringLiteral("12.50"));
    // This body still carries the unchanged active and type. They drop out only on Save, when the
    // body is compared with the record, which is why the stored one below is shorter.
    QCOMPARE(
        written(form->editBody()),
        QStringLiteral(R"({"name":"Web Plus","active":1,"type":"monthly","category":"Hosting","amount":"12.50"})"));
    save(form);
    QTRY_VERIFY(!isOpen(form));
    const QList<QueueItem> items = _fx.items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(written(items.first().requestBody),
             QStringLiteral(R"({"name":"Web Plus","category":"Hosting","amount":"12.50"})"));
}

// "quarterly" is not among the choices, so the field shows no selection. Unlike in the create form
// this does not stop the save, and the type is left out of the body, so the stored one is not
// overwritten.
void TestServiceForms::editOfAnUnknownTypeKeepsIt()
{
    ServiceEditScreen *form = openEdit(R"({"id":8,"name":"A","active":0,"type":"quarterly","category":"C",
                                          "amount":"1","description":"","invoice_footer_text":""})");
    QCOMPARE(form->typeField()->value(), std::nullopt);
    save(form);
    QTRY_VERIFY(!isOpen(form));
    QCOMPARE(written(_fx.items().first().requestBody), QStringLiteral("{}"));
}

void TestServiceForms::editStartsFromTheRecord()
{
    ServiceEditScreen *form = openEdit(webService);
    QVERIFY(form->activeBox()->isChecked());
    QCOMPARE(form->nameField()->text(), QStringLiteral("Web"));
    QCOMPARE(form->typeField()->value(), std::optional<QString>(QStringLiteral("monthly")));
    QCOMPARE(form->amountField()->text(), QStringLiteral("10.00"));
    // The areas show plain text: the paragraph tag is gone and the entity has become a real
    // ampersand.
    QCOMPARE(form->descriptionArea()->toPlainText(), QStringLiteral("Fast & cheap"));
    QCOMPARE(form->invoiceFooterArea()->toPlainText(), QStringLiteral("Thanks"));
    QVERIFY(form->saveButton()->isVisible());
    QVERIFY(!form->savingDots()->isVisible());
}

void TestServiceForms::editSystemBackCloses()
{
    ServiceEditScreen *form = openEdit(webService);
    const QPointer<ServiceEditScreen> alive(form);
    QTest::keyClick(form, Qt::Key_Escape);
    QTRY_VERIFY(!alive);
    QVERIFY(_fx.items().isEmpty());
}

void TestServiceForms::unwritableOutboxKeepsTheForm_data()
{
    QTest::addColumn<bool>("edit");
    QTest::newRow("create") << false;
    QTest::newRow("edit") << true;
}

void TestServiceForms::unwritableOutboxKeepsTheForm()
{
    QFETCH(bool, edit);
    // The outbox's data file is taken by a folder: the box cannot be opened.
    run(QueueSystem::resetForTesting());
    // The folder is made after the reset, so the next opening of the box runs into it. A box that
    // was still open would not notice.
    QVERIFY(QDir().mkpath(_fx.boxFolder() + QStringLiteral("/queue_system.hive")));
    // The two branches have different form types, and the cast gives the conditional their common
    // base.
    ServiceForm *form = edit ? static_cast<ServiceForm *>(openEdit(webService)) : openCreate();
    if (!edit)
        fill(form, QStringLiteral("Backup"), QStringLiteral("monthly"), QStringLiteral("19.99"), QStringLiteral("IT"));
    // Both forms get an amount that differs from their starting one, 10.00 for the edit and 19.99
    // for the create, so the check at the end proves that the last input was kept.
    type(form->amountField(), QStringLiteral("12.00"));
    save(form);
    QTRY_COMPARE(_fx.messenger->bars.size(), 1);
    const SnackBar bar = _fx.messenger->bars.first();
    QCOMPARE(bar.background, QColor::fromRgba(0xFFF44336));
    const QString start = edit ? QStringLiteral("Failed to queue update: ") : QStringLiteral("Error: ");
    // The part after the prefix comes from the failure itself, so the test asks only that there is
    // some and not what it says.
    QVERIFY2(bar.text.startsWith(start) && bar.text.size() > start.size(), qPrintable(bar.text));
    // The create form runs onCreated even when storing failed, but stays open afterwards.
    if (!edit)
        QTRY_COMPARE(_created, 1);
    // Leaves time for a late close, which the checks below would otherwise miss.
    QTest::qWait(50);
    QVERIFY(isOpen(form));
    QVERIFY(!form->isSaving());
    QVERIFY(form->saveButton()->isVisible());
    QCOMPARE(form->amountField()->text(), QStringLiteral("12.00"));
    QCOMPARE(form->nameField()->text(), edit ? QStringLiteral("Web") : QStringLiteral("Backup"));
}

// Goes through real key presses: the 256th character is dropped and the first 255 stay as they
// were.
void TestServiceForms::nameStopsAt255()
{
    ServiceCreateScreen *form = openCreate();
    QLineEdit *line = form->nameField()->lineEdit();
    line->setFocus();
    QTest::keyClicks(line, QString(255, QLatin1Char('a')));
    QTest::keyClicks(line, QStringLiteral("b"));
    QCOMPARE(form->nameField()->text(), QString(255, QLatin1Char('a')));
}

QTEST_MAIN(TestServiceForms)
#include "test_service_forms.moc"
