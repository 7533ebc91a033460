// The service contact details page: its boxes with their fallbacks, the
// send-SMS and send-fax actions by the permission, the edit icon and the back
// arrow that builds a new list on its first page.
#include "Api/sync_stream_manager.h"
#include "modules/fax_sms/fax_create_screen.h"
#include "modules/fax_sms/smschat_create_screen.h"
#include "modules/login/cubit/role_manager.h"
#include "modules/services/service_contact_details_screen.h"
#include "modules/services/service_contact_edit_screen.h"
#include "modules/services/service_contact_view_screen.h"
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "shared/local/app_logger.h"
#include "shared/utilities/list_page_model.h"
#include "support/api_fixture.h"
#include "support/list_routes.h"
#include "widgets/actions/send_fax_using_number_widget.h"
#include "widgets/actions/send_sms_using_number_widget.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

// The \n in this raw string is JSON's escape and becomes a real line break when parsed. Phone and
// fax differ in the last digit alone, so a mix-up of the two boxes shows.
const char *complete = R"({"id":7,"company_name":"Liftline","what_for":"Lifts\nMonthly","contact_name":"Desk",
  "email":"d@liftline.example","phone":"+1 416 555 0190","fax_number":"+1 416 555 0191","address":"12 Dock Rd"})";

// Gives a telling text where a widget is missing, so the comparison fails with a readable
// difference instead of crashing on a null pointer. An empty result means that the label is there
// and shows nothing.
QString valueIn(QWidget *page, const char *box)
{
    QWidget *shown = page->findChild<QWidget *>(QLatin1String(box));
    if (!shown)
        return QStringLiteral("<no box>");
    QLabel *value = shown->findChild<QLabel *>(QStringLiteral("value"));
    return value ? value->text() : QStringLiteral("<no value>");
}

} // namespace

class TestServiceContactDetailsScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void boxesAndFallbacks_data();
    void boxesAndFallbacks();
    void sendActionsNeedThePermission_data();
    void sendActionsNeedThePermission();
    void editIconOpensTheFormWithTheRecord();
    void backArrowShowsANewListOnPageOne();

private:
    // The contact is JSON text and must hold an object.
    ServiceContactDetailsScreen *open(const QString &contact);

    ApiFixture _api;
    std::unique_ptr<QWidget> _window;
    Navigator *_navigator = nullptr;
};

// The fixture comes first because the logger's path lies in its home directory. The list answers
// are scripted before any page is opened.
void TestServiceContactDetailsScreen::init()
{
    QVERIFY(_api.setUp());
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    scriptListStart(*_api.server);
    _window = std::make_unique<QWidget>();
    _window->resize(1000, 900);
    _navigator = new Navigator(_window.get());
    _navigator->resize(1000, 900);
    // Registered statically, so the pointer outlives this test unless cleanup() takes it back.
    Navigator::setNavigatorKey(_navigator);
    _window->show();
}

void TestServiceContactDetailsScreen::cleanup()
{
    // The registered navigator is a child of the window, so it is taken back before the window is
    // destroyed; otherwise the static pointer would dangle.
    Navigator::setNavigatorKey(nullptr);
    _window.reset();
    // Lets the work left by the destroyed widgets finish while the stream manager and the server
    // are still there. The logger is dropped last, so it is there for all the other steps.
    settleEventLoop();
    SyncStreamManager::setInstance(nullptr);
    AppSession::instance().resetForTesting();
    _api.tearDown();
    AppLogger::setInstance(nullptr);
}

ServiceContactDetailsScreen *TestServiceContactDetailsScreen::open(const QString &contact)
{
    // The record is handed over complete, so unlike the list this page needs no wait before it is
    // checked.
    auto *page = new ServiceContactDetailsScreen(parsed(contact).as_object());
    _navigator->open(page);
    return page;
}

void TestServiceContactDetailsScreen::boxesAndFallbacks_data()
{
    // The values stand in the order of the boxes named in the test: company, what for, contact
    // name, email, phone, fax, address.
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("complete") << complete
                              << QStringList{"Liftline",        "Lifts\nMonthly",  "Desk",      "d@liftline.example",
                                             "+1 416 555 0190", "+1 416 555 0191", "12 Dock Rd"};
    // Phone and fax fall back to an empty text, the other five boxes to "N/A".
    QTest::newRow("nothing but the id") << R"({"id":8})" << QStringList{"N/A", "N/A", "N/A", "N/A", "", "", "N/A"};
    // Some keys are null and the others absent, and both must give the same fallback.
    QTest::newRow("nulls") << R"({"id":8,"company_name":null,"phone":null,"address":null})"
                           << QStringList{"N/A", "N/A", "N/A", "N/A", "", "", "N/A"};
}

void TestServiceContactDetailsScreen::boxesAndFallbacks()
{
    QFETCH(QString, contact);
    QFETCH(QStringList, values);
    ServiceContactDetailsScreen *page = open(contact);
    QStringList shown;
    // This order must match that of the "values" column, since the two lists are compared position
    // by position.
    for (const char *box :
         {"companyBox", "whatForBox", "contactNameBox", "emailBox", "phoneBox", "faxBox", "addressBox"})
        shown.append(valueIn(page, box));
    QCOMPARE(shown, values);
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("heading"))->text(), QStringLiteral("Contact Information"));
    QVERIFY(page->findChild<QWidget *>(QStringLiteral("phoneBox"))
                ->findChild<QLabel *>(QStringLiteral("value"))
                ->font()
                .bold());
}

void TestServiceContactDetailsScreen::sendActionsNeedThePermission_data()
{
    QTest::addColumn<QString>("contact");
    QTest::addColumn<bool>("permitted");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("fax");
    QTest::newRow("permitted") << complete << true << "+1 416 555 0190"
                               << "+1 416 555 0191";
    // Empty numbers do not take the actions away: with the permission both buttons are there and
    // pass on an empty number.
    QTest::newRow("permitted, empty numbers") << R"({"id":8})" << true << ""
                                              << "";
    // The numbers are expected here as well, because the two widgets hold them whether or not they
    // have a button.
    QTest::newRow("not permitted") << complete << false << "+1 416 555 0190"
                                   << "+1 416 555 0191";
}

void TestServiceContactDetailsScreen::sendActionsNeedThePermission()
{
    QFETCH(QString, contact);
    QFETCH(bool, permitted);
    QFETCH(QString, phone);
    QFETCH(QString, fax);
    // The two lists differ in 32010 alone, so that code decides whether the buttons exist. It is
    // stored before the page is opened.
    run(StoredList::save(QStringLiteral("permissions"), permitted ? Json::Array{4010, 32010} : Json::Array{4010}));
    ServiceContactDetailsScreen *page = open(contact);
    auto *sms = page->findChild<SendSmsUsingNumberWidget *>();
    auto *faxAction = page->findChild<SendFaxUsingNumberWidget *>();
    QVERIFY(sms && faxAction);
    QCOMPARE(sms->number(), phone);
    QCOMPARE(faxAction->number(), fax);
    // The SMS action uses the singular and the fax action the plural. The two texts are not
    // interchangeable.
    QCOMPARE(sms->recipientType(), QStringLiteral("contact"));
    QCOMPARE(faxAction->recipientType(), QStringLiteral("contacts"));
    QCOMPARE(sms->button() != nullptr, permitted);
    QCOMPARE(faxAction->button() != nullptr, permitted);
    // Without the permission button() is null, so there is nothing to click.
    if (!permitted)
        return;
    sms->button()->click();
    auto *smsPage = qobject_cast<SmschatCreateScreen *>(_navigator->top());
    QVERIFY(smsPage);
    // The phone is optional on the SMS page. In the row with empty numbers it must hold an empty
    // text, which is not the same as holding no value.
    QCOMPARE(smsPage->clientPhone(), std::optional<QString>(phone));
    QCOMPARE(smsPage->clientType(), std::optional<QString>(QStringLiteral("contact")));
    _navigator->pop();
    // The details page has to be on top again before the fax button is clicked, or the next check
    // could still meet the SMS page.
    QTRY_COMPARE(_navigator->top(), page);
    faxAction->button()->click();
    QVERIFY(qobject_cast<FaxCreateScreen *>(_navigator->top()));
}

void TestServiceContactDetailsScreen::editIconOpensTheFormWithTheRecord()
{
    ServiceContactDetailsScreen *page = open(complete);
    page->findChild<QToolButton *>(QStringLiteral("edit"))->click();
    auto *form = qobject_cast<ServiceContactEditScreen *>(_navigator->top());
    QVERIFY(form);
    // Both sides are written out from parsed JSON, so the line break and spacing in the literal do
    // not matter.
    QCOMPARE(written(form->contact()), written(parsed(complete)));
}

void TestServiceContactDetailsScreen::backArrowShowsANewListOnPageOne()
{
    const QString fetch = QStringLiteral("/api/fetchData");
    _api.server->script(
        "POST", fetch,
        ScriptedAnswer::jsonText(200, R"({"data":[{"id":1}],"current_page":1,"last_page":3,"total":21})"));
    auto *list = new ServiceContactViewScreen;
    _navigator->open(list);
    // The first read must be over before the next answer is scripted, or it could be given page
    // three.
    QTRY_VERIFY(!list->pages()->loading());
    _api.server->script(
        "POST", fetch,
        ScriptedAnswer::jsonText(200, R"({"data":[{"id":21}],"current_page":3,"last_page":3,"total":21})"));
    // Moves the old list to its last page, whose one row has the id 21, so a list that kept its
    // place can be told from a new one.
    run(list->dataFetcher().goToPage(3));
    QCOMPARE(list->pages()->page(), 3);
    ServiceContactDetailsScreen *page = open(complete);
    // Turns null by itself when the page is deleted, which is how the test sees below that going
    // back destroys it.
    const QPointer<ServiceContactDetailsScreen> details(page);
    page->findChild<QToolButton *>(QStringLiteral("back"))->click();
    ServiceContactViewScreen *fresh = nullptr;
    // The condition is tried again until it holds and sets fresh on each try. The old list has the
    // same type, so the cast alone would not tell the two apart.
    QTRY_VERIFY((fresh = qobject_cast<ServiceContactViewScreen *>(_navigator->top())) && fresh != list);
    QTRY_VERIFY(!details);
    QTRY_VERIFY(!fresh->pages()->loading());
    QCOMPARE(fresh->pages()->page(), 1);
    // The id 21 would stand here if the new list had taken over the old one's page.
    QCOMPARE(fresh->pages()->record(0).at("id").as_int64(), 1);
    // The list that opened the details stays below.
    QVERIFY(_navigator->routes().contains(list));
}

QTEST_MAIN(TestServiceContactDetailsScreen)
#include "test_service_contact_details_screen.moc"
