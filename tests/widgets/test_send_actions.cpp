// The send-fax and send-SMS buttons of the details screens: nothing without
// the SMS permission, otherwise a button that opens the new fax or SMS with
// the record's number and kind.
#include "modules/fax_sms/fax_create_screen.h"
#include "modules/fax_sms/smschat_create_screen.h"
#include "modules/login/cubit/role_manager.h"
#include "support/account_screen_fixture.h"
#include "widgets/actions/send_fax_using_number_widget.h"
#include "widgets/actions/send_sms_using_number_widget.h"

#include <QHBoxLayout>
#include <QLabel>

// Builds the two buttons on a page of the fixture's navigator and judges a click by the screen
// that is then on top. The permission list has to be stored before a widget is made, so each test
// saves it first, through permit() or directly. After that, place() lays the widgets out and lets
// pending events run, so that sizes can be read. The server answers set in init() feed the phone
// lists that the opened screens may ask for.
class TestSendActions : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void withoutThePermissionNeitherTakesSpace_data();
    void withoutThePermissionNeitherTakesSpace();
    void buttonsShowTheirLabelAndPicture();
    void faxButtonOfALeadOpensTheNewFax_data();
    void faxButtonOfALeadOpensTheNewFax();
    void smsButtonOpensTheNewSms_data();
    void smsButtonOpensTheNewSms();

private:
    void permit(bool permitted);
    // Both buttons in a row of a page on the navigator.
    void place(QWidget *fax, QWidget *sms);

    AccountScreenFixture _api;
};

void TestSendActions::init()
{
    _api.start();
    // One number of the organisation and one of a lead. The lead's number is the one the fax tests
    // pass to the button.
    _api.server->script("GET", QStringLiteral("/api/getPhones"),
                        ScriptedAnswer::jsonText(200, R"({"data":{"org_phones":["+1 416 555 0100"],)"
                                                      R"("lead_phones":{"4165550199":"Lakeside Pharmacy"}}})"));
    // The remaining phone routes answer with an empty object, so a screen that asks for them gets
    // a valid reply without entries.
    for (const char *route :
         {"getPhoneCustomers", "getPhoneLeads", "getPhoneVendors", "getPhoneContacts", "getOrgPhones"})
        _api.server->script("GET", QStringLiteral("/api/") + QLatin1String(route), ScriptedAnswer::jsonText(200, "{}"));
}

void TestSendActions::cleanup()
{
    // Qt Test calls cleanup() after each row, also when a check has failed, so the next init()
    // starts from a stopped fixture.
    _api.stop();
}

void TestSendActions::permit(bool permitted)
{
    // The two lists differ in 32010 alone, so that code decides whether the buttons appear. 1010
    // is in both, which keeps the refused case from being just an empty list.
    run(StoredList::save(QStringLiteral("permissions"), permitted ? Json::Array{1010, 32010} : Json::Array{1010}));
}

void TestSendActions::place(QWidget *fax, QWidget *sms)
{
    // The layout makes the page the parent of both widgets. That is why the tests create them with
    // plain new and never delete them.
    auto *page = new QWidget;
    auto *row = new QHBoxLayout(page);
    row->addWidget(fax);
    row->addWidget(sms);
    // The spring can take up width that the SMS button, with its Maximum policy, refuses.
    row->addStretch();
    _api.navigator->open(page);
    // Layout work is posted as events; without this call the sizes read next could be those from
    // before the layout.
    QCoreApplication::processEvents();
}

void TestSendActions::withoutThePermissionNeitherTakesSpace_data()
{
    QTest::addColumn<QList<qint64>>("permissions");
    QTest::newRow("none stored") << QList<qint64>{};
    // 32011 is the code next to the needed one, and 3201 is its beginning. Neither may pass for
    // 32010, so the code has to match as a whole.
    QTest::newRow("other permissions") << QList<qint64>{1010, 32011, 3201};
}

void TestSendActions::withoutThePermissionNeitherTakesSpace()
{
    QFETCH(QList<qint64>, permissions);
    Json::Array stored;
    for (qint64 code : permissions)
        stored.push_back(code);
    // The first row saves an empty list here, so it covers a stored list without entries.
    run(StoredList::save(QStringLiteral("permissions"), stored));
    auto *fax = new SendFaxUsingNumberWidget(QStringLiteral("4165550199"), QStringLiteral("leads"));
    auto *sms = new SendSmsUsingNumberWidget(QStringLiteral("4165550188"), QStringLiteral("10"));
    place(fax, sms);
    // The casts give both pointers the common base type, which the braced list needs to be one
    // list.
    for (SendUsingNumberAction *action :
         {static_cast<SendUsingNumberAction *>(fax), static_cast<SendUsingNumberAction *>(sms)}) {
        QVERIFY(!action->button());
        QCOMPARE(action->size(), QSize(0, 0));
        // The maximum of zero matters as well as the size: it keeps a later layout from giving the
        // widget room.
        QCOMPARE(action->maximumSize(), QSize(0, 0));
        // The parts must not be built at all; hidden children would be found here.
        QVERIFY(action->findChildren<QWidget *>().isEmpty());
    }
}

void TestSendActions::buttonsShowTheirLabelAndPicture()
{
    permit(true);
    auto *fax = new SendFaxUsingNumberWidget(QStringLiteral("4165550199"), QStringLiteral("leads"));
    auto *sms = new SendSmsUsingNumberWidget(QStringLiteral("4165550188"), QStringLiteral("10"));
    place(fax, sms);
    // Finds a part by its object name below the button. The result is used without a null check,
    // so the button must exist, which permit(true) before the construction provides.
    const auto part = [](SendUsingNumberAction *action, const char *name) {
        return action->button()->findChild<QLabel *>(QLatin1String(name));
    };
    QCOMPARE(part(fax, "label")->text(), QStringLiteral("Send Fax"));
    QCOMPARE(part(sms, "label")->text(), QStringLiteral("Send Sms"));
    for (SendUsingNumberAction *action :
         {static_cast<SendUsingNumberAction *>(fax), static_cast<SendUsingNumberAction *>(sms)}) {
        QCOMPARE(part(action, "picture")->pixmap().size(), QSize(24, 24));
        // Label and the 24 pixel picture must fit side by side.
        QVERIFY(action->button()->width() >= part(action, "label")->width() + 24);
    }
    // The chat picture is drawn in white.
    const QImage chat = part(sms, "picture")->pixmap().toImage();
    // Counts the pixels that were judged. Without the check after the loops, a fully transparent
    // picture would pass as white.
    int drawn = 0;
    for (int y = 0; y < chat.height(); ++y) {
        for (int x = 0; x < chat.width(); ++x) {
            const QColor pixel = chat.pixelColor(x, y);
            // Faint pixels at smoothed edges hold too little colour to judge, so they are left
            // out.
            if (pixel.alpha() < 64)
                continue;
            ++drawn;
            QVERIFY2(pixel.red() > 240 && pixel.green() > 240 && pixel.blue() > 240, qPrintable(pixel.name()));
        }
    }
    QVERIFY(drawn > 20);
    // The fax button takes the width it is given; the SMS button only what it needs.
    QCOMPARE(fax->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(sms->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
}

void TestSendActions::faxButtonOfALeadOpensTheNewFax_data()
{
    QTest::addColumn<QString>("number");
    QTest::newRow("with a fax number") << "4165550199";
    // A lead without a number still gets a working button.
    QTest::newRow("without one") << "";
}

void TestSendActions::faxButtonOfALeadOpensTheNewFax()
{
    QFETCH(QString, number);
    permit(true);
    auto *fax = new SendFaxUsingNumberWidget(number, QStringLiteral("leads"));
    // An empty widget fills the place of the button that is not under test.
    place(fax, new QWidget);
    fax->button()->click();
    // Read straight after the click, so the screen has to be opened within it. The cast gives null
    // if another screen is on top.
    auto *screen = qobject_cast<FaxCreateScreen *>(_api.navigator->top());
    QVERIFY(screen);
    // The options arrive from the server later, so the event loop has to run before the recipient
    // is checked.
    QTRY_VERIFY(screen->optionsLoaded());
    QCOMPARE(screen->recipientKind(), std::optional<QString>(QStringLiteral("leads")));
    // In the row without a number, an empty JSON text is expected.
    QCOMPARE(screen->recipientNumber(), Json::Value(Json::fromQString(number)));
    QVERIFY(screen->recipientPicker());
}

void TestSendActions::smsButtonOpensTheNewSms_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("type");
    // The SMS side is given "10" for a lead where the fax side is given "leads". Both are passed
    // on as they come.
    QTest::newRow("lead") << "4165550188"
                          << "10";
    QTest::newRow("customer") << "+1 416 555 0142"
                              << "customer";
    QTest::newRow("vendor without a phone") << ""
                                            << "vendor";
}

void TestSendActions::smsButtonOpensTheNewSms()
{
    QFETCH(QString, phone);
    QFETCH(QString, type);
    permit(true);
    auto *sms = new SendSmsUsingNumberWidget(phone, type);
    place(new QWidget, sms);
    sms->button()->click();
    auto *screen = qobject_cast<SmschatCreateScreen *>(_api.navigator->top());
    QVERIFY(screen);
    // The comparison is with a filled optional, so an empty phone has to arrive as an empty text;
    // a missing value would fail.
    QCOMPARE(screen->clientPhone(), std::optional<QString>(phone));
    QCOMPARE(screen->clientType(), std::optional<QString>(type));
}

QTEST_MAIN(TestSendActions)
#include "test_send_actions.moc"
