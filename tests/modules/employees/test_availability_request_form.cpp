// The time-off request form against the stand-in backend: the reason, date,
// employee and leave-type checks, the exact create body, and how an accepted,
// rate-limited, refused or failed create ends.
#include "modules/employees/availablity_request_screen.h"
#include "platform/date_dialogs.h"
#include "platform/text_editing_controller.h"
#include "support/form_helpers.h"
#include "support/outbox_fixture.h"
#include "widgets/formFields/outlined_text_field.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

const QString createPath = QStringLiteral("/api/create");
const char *twoEmployees = R"({"12":"Ann Keller","14":"Bob Tremblay"})";

} // namespace

class TestAvailabilityRequestForm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void reasonLength_data();
    void reasonLength();
    void endDateAgainstTheStart();
    void createWithoutAnEndDateMarksIt();
    void untouchedChoicesAreMarkedAfterAChange();
    void bodyInArabic();
    void createOutcomes_data();
    void createOutcomes();
    void failedEmployeeLoad();

private:
    AvailabilityRequestScreen *open(QDate start = QDate(2025, 3, 5));
    void pickDate(AvailabilityRequestScreen *form, const char *box, QDate day);
    static void choose(AvailabilityRequestScreen *form, const char *combo, const QString &value);
    static void fill(AvailabilityRequestScreen *form, const QString &reason = QStringLiteral("Dentist visit"));
    static bool invalid(AvailabilityRequestScreen *form, const char *box);
    static bool starred(AvailabilityRequestScreen *form, const char *mark);
    static QPushButton *button(AvailabilityRequestScreen *form, const char *name);
    QStringList barTexts() const;

    OutboxFixture _fx;
};

void TestAvailabilityRequestForm::init()
{
    QVERIFY(_fx.setUp());
    _fx.server->script("GET", QStringLiteral("/api/getEmployees"), ScriptedAnswer::jsonText(200, twoEmployees));
}

void TestAvailabilityRequestForm::cleanup()
{
    QLocale::setDefault(QLocale::c());
    _fx.tearDown();
}

AvailabilityRequestScreen *TestAvailabilityRequestForm::open(QDate start)
{
    auto *form = new AvailabilityRequestScreen(QDateTime(start, QTime(10, 0)));
    _fx.navigator->open(form);
    if (!QTest::qWaitFor([form] { return !form->isLoadingEmployees(); }, 10000))
        qWarning("the time-off form did not load");
    return form;
}

void TestAvailabilityRequestForm::pickDate(AvailabilityRequestScreen *form, const char *box, QDate day)
{
    QTest::mouseClick(form->findChild<QWidget *>(QString::fromLatin1(box)), Qt::LeftButton);
    QWidget *dialog = _fx.navigator->top();
    QCOMPARE(dialog->objectName(), QStringLiteral("dateDialog"));
    auto *calendar = dialog->findChild<CalendarView *>(QStringLiteral("calendar"));
    QCOMPARE(calendar->current(), QDate::currentDate());
    QVERIFY(calendar->isSelectable(QDate(2020, 1, 1)));
    QVERIFY(calendar->isSelectable(QDate(2100, 1, 1)));
    QVERIFY(!calendar->isSelectable(QDate(2019, 12, 31)));
    QVERIFY(!calendar->isSelectable(QDate(2100, 1, 2)));
    calendar->setCurrent(day);
    dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
    QTRY_COMPARE(_fx.navigator->top(), form);
    settleEventLoop();
}

void TestAvailabilityRequestForm::choose(AvailabilityRequestScreen *form, const char *combo, const QString &value)
{
    auto *box = form->findChild<QComboBox *>(QString::fromLatin1(combo));
    const int index = box->findData(value);
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
    emit box->activated(index);
}

void TestAvailabilityRequestForm::fill(AvailabilityRequestScreen *form, const QString &reason)
{
    choose(form, "employee", QStringLiteral("12"));
    choose(form, "leaveType", QStringLiteral("medical_appointments"));
    form->reasonController()->setText(reason);
}

bool TestAvailabilityRequestForm::invalid(AvailabilityRequestScreen *form, const char *box)
{
    return form->findChild<QFrame *>(QString::fromLatin1(box))->property("invalid").toBool();
}

bool TestAvailabilityRequestForm::starred(AvailabilityRequestScreen *form, const char *mark)
{
    return form->findChild<QLabel *>(QString::fromLatin1(mark))->isVisibleTo(form);
}

QPushButton *TestAvailabilityRequestForm::button(AvailabilityRequestScreen *form, const char *name)
{
    return form->findChild<QPushButton *>(QString::fromLatin1(name));
}

QStringList TestAvailabilityRequestForm::barTexts() const
{
    QStringList texts;
    for (const SnackBar &bar : _fx.messenger->bars)
        texts.append(bar.text);
    return texts;
}

void TestAvailabilityRequestForm::reasonLength_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("count");
    const QString tooShort = QStringLiteral("Minimum 10 characters required");
    QTest::newRow("empty") << QString() << false << true << QString() << QStringLiteral("0/500");
    QTest::newRow("nine") << QStringLiteral("123456789") << false << true << tooShort << QStringLiteral("9/500");
    QTest::newRow("ten") << QStringLiteral("1234567890") << true << false << QString() << QStringLiteral("10/500");
    // Counted in UTF-16 units: five emoji are ten units.
    QTest::newRow("ten units") << QStringLiteral("😀😀😀😀😀") << true << false << QString() << QStringLiteral("10/500");
    QTest::newRow("cut at 500") << QString(600, u'x') << true << false << QString() << QStringLiteral("500/500");
}

void TestAvailabilityRequestForm::reasonLength()
{
    QFETCH(QString, reason);
    QFETCH(bool, enabled);
    QFETCH(bool, marked);
    QFETCH(QString, hint);
    QFETCH(QString, count);
    AvailabilityRequestScreen *form = open();
    fill(form, reason.isEmpty() ? QStringLiteral("placeholder") : reason);
    if (reason.isEmpty())
        form->reasonController()->setText(QString());
    settleEventLoop();
    auto *field = form->findChild<OutlinedTextField *>(QStringLiteral("reason"));
    QCOMPARE(button(form, "create")->isEnabled(), enabled);
    QCOMPARE(field->hasError(), marked);
    QCOMPARE(field->errorText(), hint);
    QCOMPARE(field->counterText(), count);
}

void TestAvailabilityRequestForm::endDateAgainstTheStart()
{
    AvailabilityRequestScreen *form = open();
    fill(form);
    QCOMPARE(form->startDateController()->text(), QStringLiteral("2025-03-05"));

    pickDate(form, "endDate", QDate(2025, 3, 4));
    QVERIFY(invalid(form, "endDate"));
    QVERIFY(!starred(form, "endDateMark")); // a date before the start: the border only
    QVERIFY(!button(form, "create")->isEnabled());

    pickDate(form, "endDate", QDate(2025, 3, 5));
    QVERIFY(!invalid(form, "endDate"));
    QVERIFY(button(form, "create")->isEnabled());

    pickDate(form, "startDate", QDate(2025, 3, 6));
    QCOMPARE(form->startDateController()->text(), QStringLiteral("2025-03-06"));
    QVERIFY(invalid(form, "endDate"));
    QVERIFY(!button(form, "create")->isEnabled());
}

void TestAvailabilityRequestForm::createWithoutAnEndDateMarksIt()
{
    AvailabilityRequestScreen *form = open();
    fill(form);
    QVERIFY(button(form, "create")->isEnabled()); // the end check has not run yet
    QVERIFY(!invalid(form, "endDate"));
    button(form, "create")->click();
    settleEventLoop();
    QVERIFY(invalid(form, "endDate"));
    QVERIFY(starred(form, "endDateMark"));
    QCOMPARE(barTexts(), QStringList{QStringLiteral("*")});
    QCOMPARE(_fx.messenger->bars.last().background, QColor::fromRgba(0xFFF44336));
    QVERIFY(_fx.server->requestsTo(createPath).isEmpty());
    QCOMPARE(_fx.navigator->top(), form);
}

void TestAvailabilityRequestForm::untouchedChoicesAreMarkedAfterAChange()
{
    AvailabilityRequestScreen *form = open();
    QVERIFY(!invalid(form, "employeeBox"));
    QVERIFY(!invalid(form, "leaveTypeBox"));
    form->reasonController()->setText(QStringLiteral("Family matters"));
    QVERIFY(invalid(form, "employeeBox"));
    QVERIFY(starred(form, "employeeMark"));
    QVERIFY(invalid(form, "leaveTypeBox"));
    choose(form, "employee", QStringLiteral("14"));
    QVERIFY(!invalid(form, "employeeBox"));
    QVERIFY(!starred(form, "employeeMark"));
}

void TestAvailabilityRequestForm::bodyInArabic()
{
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    _fx.server->script("POST", createPath, ScriptedAnswer::jsonText(200, R"({"id":40})"));
    AvailabilityRequestScreen *form = open(QDate(2025, 3, 5));
    QCOMPARE(form->employees().size(), std::size_t(2));
    fill(form);
    pickDate(form, "endDate", QDate(2025, 3, 7));
    QCOMPARE(form->endDateController()->text(), QStringLiteral("2025-03-07"));
    button(form, "create")->click();
    QTRY_COMPARE(_fx.server->requestsTo(createPath).size(), 1);
    const RecordedRequest sent = _fx.server->requestsTo(createPath).first();
    QCOMPARE(QString::fromUtf8(sent.body),
             QStringLiteral(R"({"date":"2025-03-05","end_date":"2025-03-07","availability":"Dentist visit",)"
                            R"("type":"medical_appointments","employee_id":"12"})"));
}

void TestAvailabilityRequestForm::createOutcomes_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("errorBar");
    QTest::newRow("accepted") << ScriptedAnswer::jsonText(200, R"({"id":40})") << true << QString();
    QTest::newRow("rate-limited") << ScriptedAnswer::jsonText(429, R"({"message":"Too Many Attempts."})") << false
                                  << QString();
    QTest::newRow("refused") << ScriptedAnswer::jsonText(422, R"({"message":"The end date is taken."})") << false
                             << QStringLiteral("Error submitting form: The end date is taken.");
    QTest::newRow("no connection") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset) << false
                                   << QStringLiteral("Error submitting form: the server could not be reached");
}

void TestAvailabilityRequestForm::createOutcomes()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(bool, closes);
    QFETCH(QString, errorBar);
    _fx.server->script("POST", createPath, answer);
    auto *form = new AvailabilityRequestScreen(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
    QPointer<AvailabilityRequestScreen> alive(form);
    // Outlives the test when the page is closed only by the fixture.
    auto result = std::make_shared<std::optional<QVariant>>();
    [](Navigator *navigator, QWidget *page, std::shared_ptr<std::optional<QVariant>> into) -> QCoro::Task<> {
        *into = co_await navigator->push(page);
    }(_fx.navigator, form, result);
    QTRY_VERIFY(!form->isLoadingEmployees());
    fill(form);
    pickDate(form, "endDate", QDate(2025, 3, 7));
    button(form, "create")->click();
    QTRY_VERIFY((!alive || !alive->isSubmitting()) && !_fx.server->requestsTo(createPath).isEmpty());
    settleEventLoop();
    const QStringList bars = barTexts();
    QCOMPARE(bars.contains(QStringLiteral("Request submitted successfully")), closes);
    if (closes) {
        QCOMPARE(bars, QStringList{QStringLiteral("Request submitted successfully")}); // one result, one bar
        QTRY_VERIFY(result->has_value());
        QCOMPARE((*result)->toString(), QStringLiteral(R"({"id":40})"));
        return;
    }
    QVERIFY(!result->has_value());
    QCOMPARE(_fx.navigator->top(), form);
    QCOMPARE(form->reasonController()->text(), QStringLiteral("Dentist visit"));
    QVERIFY(button(form, "create")->isEnabled());
    if (errorBar.isEmpty()) {
        QCOMPARE(bars, QStringList{QStringLiteral("Too many attempts. Please wait one minute before trying again.")});
    } else {
        QCOMPARE(bars, QStringList{errorBar});
        QCOMPARE(_fx.messenger->bars.last().background, QColor::fromRgba(0xFFF44336));
    }
}

void TestAvailabilityRequestForm::failedEmployeeLoad()
{
    _fx.server->script("GET", QStringLiteral("/api/getEmployees"), ScriptedAnswer::jsonText(500, "{}"));
    AvailabilityRequestScreen *form = open();
    QVERIFY(form->employees().empty());
    QCOMPARE(barTexts(), QStringList{QStringLiteral("Failed to load employees. Please try again.")});
    QCOMPARE(form->findChild<QComboBox *>(QStringLiteral("employee"))->count(), 0);
    QVERIFY(!button(form, "create")->isEnabled());
}

QTEST_MAIN(TestAvailabilityRequestForm)
#include "test_availability_request_form.moc"
