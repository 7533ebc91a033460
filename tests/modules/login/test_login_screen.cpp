// The sign-in screen: its form rules, its three layouts, what it stores on
// success, and the whole way from start-up through the form to the home
// screen against the stand-in backend.
#include "Api/api_client.h"
#include "core/translations/app_translations.h"
#include "demo_backend.h"
#include "modules/home/home_screen.h"
#include "modules/login/cubit/login_cubit.h"
#include "modules/login/login_form.h"
#include "modules/login/login_layouts.h"
#include "modules/login/login_screen.h"
#include "platform/app_session.h"
#include "platform/app_startup.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "platform/snack_bar_host.h"
#include "shared/local/app_logger.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/local/manager_queue.h"
#include "stand_in_backend.h"
#include "support/recorders.h"
#include "support/test_support.h"

#include <QCheckBox>
#include <QCoroTask>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

// QTest can only carry a type in a data column if the meta-type system knows it. This declaration
// has to stand at global scope and before the first addColumn or QFETCH of a Json::Object, which
// the sign-in success test uses.
Q_DECLARE_METATYPE(Json::Object)

namespace {

// Answers without suspending, so the start-up in the last test sees a connection whatever network
// the machine running the test has.
class OnlineMonitor : public ReachabilityMonitor {
public:
    QCoro::Task<QStringList> checkConnectivity() override { co_return QStringList{QStringLiteral("wifi")}; }
};

// The base record of a successful sign-in. It has no nested "customer" object; the customer row of
// the success test copies this record and adds one.
Json::Object staff()
{
    return Json::Object{{"id", 4},
                        {"name", "Omar Haddad"},
                        {"email", "omar@northwind.example"},
                        {"username", "omar"},
                        {"phone", "+1 416 555 0107"},
                        {"roles", Json::Array{"administration"}},
                        {"roles_name", Json::Array{"Staff"}},
                        {"permissions", Json::Array{1010}},
                        {"image", "profile/omar.png"},
                        {"lang", "en"},
                        {"token", "tok-omar"}};
}

// The HTTP code is 200 for either status, so a test passing false checks how the body's flag is
// treated, not how an HTTP error is.
ScriptedAnswer answer(bool status, const Json::Object &record)
{
    return ScriptedAnswer::json(200, Json::Object{{"status", status}, {"message", "m"}, {"data", record}});
}

// A missing key and a value that is not text both come back as a null QString. A caller that must
// tell "missing" from "empty" has to look at CacheHelper::getData itself.
QString storedText(const QString &key)
{
    const Json::Value value = CacheHelper::getData(key);
    return value.is_string() ? Json::toQString(value.get_string()) : QString();
}

} // namespace

// QTest runs init before and cleanup after each test function, and again for each data row, so
// each row starts with fresh folders, stores, session and server. Most tests then call showRoot,
// type into the fields found through form(), click or press Return, and check the widgets, the
// stores and the requests the server recorded. The stores, session, logger and timeouts are
// process-wide, which is why cleanup has to put them back.
class TestLoginScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void validation_data();
    void validation();
    void enterMovesOnFromTheUserNameAndSubmitsFromThePassword();
    void layoutsByWidth_data();
    void layoutsByWidth();
    void resizingKeepsTheTypedTexts();
    void fadeKeepsToTheClockFromItsStart_data();
    void fadeKeepsToTheClockFromItsStart();
    void buttonShowsTheSpinnerWhileSigningIn();
    void texts_data();
    void texts();
    void successStoresTheUserAndShowsHome_data();
    void successStoresTheUserAndShowsHome();
    void falseStatusStays();
    void refusalShowsTheBarWithItsCloseButton();

    void signInThroughTheAppAndStartAgain();

private:
    void openStores();
    // The sign-in screen under the root in a window of that width, shown
    // but before the event loop has run.
    void buildRoot(int width);
    void showRoot(int width = 1280);
    LoginForm *form() const;
    // Dereferences form() unchecked, so it may only be called while the sign-in screen is up, that
    // is after showRoot or an equal wait.
    QLineEdit *field(const QString &key) const { return form()->findChild<QLineEdit *>(key); }
    QString error(const QString &key) const;
    int loginRequests() const;

    std::unique_ptr<TemporaryHome> _home;
    std::unique_ptr<StandInBackend> _server;
    std::unique_ptr<QWidget> _window;
    // Only watches the root, which is deleted elsewhere: with _window in most tests, with the
    // start-up object in the last one. It turns null by itself when the root goes, and form()
    // relies on that.
    QPointer<MyApp> _root;
};

// The temporary folder comes first because the logger and both stores are given paths inside it,
// and the server must be listening before its address can go into the candidates.
void TestLoginScreen::init()
{
    _home = std::make_unique<TemporaryHome>();
    AppLogger::setInstance(std::make_unique<AppLogger>(_home->path() + QStringLiteral("/logs")));
    openStores();
    QCoro::waitFor(QueueSystem::resetForTesting());
    AppSession::instance().resetForTesting();
    // Short limits, so that a request left unanswered fails a test within seconds instead of
    // stalling the run.
    AppTranslations::setTimeout(500ms);
    ApiClient::setTimeoutOverride(2000ms);
    _server = std::make_unique<StandInBackend>();
    // A zero port means the server did not start. A failed check in init makes QTest skip the test
    // function.
    QVERIFY(_server->start() != 0);
    const QString base = _server->baseUrl().toString();
    // The first member is the address of the domain list, the second the addresses to use besides
    // it. The list is scripted as an empty text below, so the sign-in ends up at x1/ and its
    // request arrives as /x1/api/login.
    LoginCubit::setCandidatesForTesting(LoginCubit::Candidates{
        _server->baseUrl().resolved(QUrl(QStringLiteral("domains.txt"))), {base + QStringLiteral("x1/")}});
    _server->script("GET", QStringLiteral("/domains.txt"), ScriptedAnswer::text(200, ""));
    // Refusal is the default answer. Tests that need another one script the same path again after
    // init.
    _server->script("POST", QStringLiteral("/x1/api/login"),
                    ScriptedAnswer::json(401, Json::Object{{"status", false}, {"data", nullptr}}));
}

void TestLoginScreen::cleanup()
{
    // The widgets go first, while the server, stores and session they may still use exist. Objects
    // handed to deleteLater would wait for an event loop, so their deletion is forced right after.
    _window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LoginCubit::setCandidatesForTesting(std::nullopt);
    ApiClient::setTimeoutOverride(std::nullopt);
    _server.reset();
    QCoro::waitFor(QueueSystem::resetForTesting());
    // The stores are released before _home goes at the end, since their files lie in that folder.
    QCoro::waitFor(HiveService::resetForTesting());
    CacheHelper::resetForTesting();
    AppLogger::setInstance(nullptr);
    AppSession::instance().resetForTesting();
    _home.reset();
}

// Both stores get their folder before CacheHelper::init runs, so that it reads from the temporary
// home. The last test reopens the same two paths to imitate a second start.
void TestLoginScreen::openStores()
{
    CacheHelper::resetForTesting(_home->path() + QStringLiteral("/prefs"));
    QCoro::waitFor(HiveService::resetForTesting(_home->path() + QStringLiteral("/documents")));
    QCoro::waitFor(CacheHelper::init());
}

void TestLoginScreen::buildRoot(int width)
{
    _window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(_window.get());
    // Without margins the root is as wide as the window, so the width passed in is the one the
    // layouts are chosen by.
    layout->setContentsMargins(0, 0, 0, 0);
    _root = new MyApp(new LoginScreen, MyAppPlatform{});
    // Adding the root to the layout makes the window its parent, so resetting _window deletes it
    // too.
    layout->addWidget(_root);
    _window->resize(width, 800);
    _window->show();
}

// Returns once the form can be found, which field(), error() and form() need in the tests.
void TestLoginScreen::showRoot(int width)
{
    buildRoot(width);
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    QTRY_VERIFY(form());
}

// Searches anew on each call instead of keeping a pointer, because a successful sign-in removes
// the screen. The result is null when there is no root or no sign-in screen under it.
LoginForm *TestLoginScreen::form() const
{
    auto *screen = _root ? _root->findChild<LoginScreen *>() : nullptr;
    return screen ? screen->responsiveLayout()->form() : nullptr;
}

// A missing label and a hidden one both give an empty text, so an empty expectation means "no
// error shown". isHidden is used because it reports the label's own state, whereas isVisible would
// also depend on its parents.
QString TestLoginScreen::error(const QString &key) const
{
    auto *label = form()->findChild<QLabel *>(key + QStringLiteral("_error"));
    return label && !label->isHidden() ? label->text() : QString();
}

// Counts fetches of the domain list, not posts to the login address. Each sign-in attempt in these
// tests begins with one such fetch, so the count shows attempts even before the login request is
// sent.
int TestLoginScreen::loginRequests() const
{
    return int(_server->requestsTo(QStringLiteral("/domains.txt")).size());
}

void TestLoginScreen::validation_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("userNameError");
    QTest::addColumn<QString>("passwordError");

    // Five characters is one below the minimum of six, and "123456" in the next row is exactly at
    // it.
    QTest::newRow("five characters") << "dana"
                                     << "12345"
                                     << ""
                                     << "Password must be at least 6 characters long";
    QTest::newRow("empty user name") << ""
                                     << "123456"
                                     << "Please enter your username"
                                     << "";
    QTest::newRow("both empty") << ""
                                << ""
                                << "Please enter your username"
                                << "Password must not be empty";
    // The user name is not trimmed: a single blank passes the form and is sent. This is the only
    // row that takes the valid branch of the test.
    QTest::newRow("one blank is a name") << " "
                                         << "123456"
                                         << ""
                                         << "";
}

void TestLoginScreen::validation()
{
    QFETCH(QString, userName);
    QFETCH(QString, password);
    QFETCH(QString, userNameError);
    QFETCH(QString, passwordError);
    showRoot();
    QTest::keyClicks(field(QStringLiteral("login_username")), userName);
    QTest::keyClicks(field(QStringLiteral("login_password")), password);
    QTest::mouseClick(form()->submitButton(), Qt::LeftButton);

    // Compared right after the click without waiting, so the form has to show its errors while
    // handling the click.
    QCOMPARE(error(QStringLiteral("login_username")), userNameError);
    QCOMPARE(error(QStringLiteral("login_password")), passwordError);
    const bool valid = userNameError.isEmpty() && passwordError.isEmpty();
    if (valid) {
        QTRY_COMPARE(_server->requestsTo(QStringLiteral("/x1/api/login")).size(), 1);
        // The body is form-encoded, so it is parsed as a URL query. QUrlQuery does not turn a plus
        // sign into a blank, so the name " " only compares equal if it was sent as %20.
        const QUrlQuery sent(QString::fromUtf8(_server->requestsTo(QStringLiteral("/x1/api/login"))[0].body));
        QCOMPARE(sent.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded), userName);
    } else {
        // That nothing was sent cannot be waited for, so a stray request gets 300 ms to arrive.
        // The whole request list must be empty, which rules out the fetch of the domain list too.
        QTest::qWait(300);
        QVERIFY(_server->requests().isEmpty());
    }
}

void TestLoginScreen::enterMovesOnFromTheUserNameAndSubmitsFromThePassword()
{
    showRoot();
    QLineEdit *userName = field(QStringLiteral("login_username"));
    QLineEdit *password = field(QStringLiteral("login_password"));
    userName->setFocus();
    QTest::keyClicks(userName, QStringLiteral("dana"));
    QTest::keyClicks(password, QStringLiteral("123456"));
    userName->setFocus();
    QTest::keyClick(userName, Qt::Key_Return);
    QTRY_VERIFY(password->hasFocus());
    // Both fields are validly filled here, so a Return that wrongly submitted the form would show
    // up as a request within this time.
    QTest::qWait(300);
    QCOMPARE(loginRequests(), 0);
    QVERIFY(error(QStringLiteral("login_username")).isEmpty());

    QTest::keyClick(password, Qt::Key_Return);
    QTRY_COMPARE(loginRequests(), 1);
    // Submitting from the keyboard also takes the focus away from the password field.
    QVERIFY(!password->hasFocus());
}

// The rows sit on both sides of each limit: 599 is the last mobile width and 600 the first tablet
// one, 1199 the last tablet width and 1200 the first desktop one.
void TestLoginScreen::layoutsByWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("layout");
    QTest::newRow("599") << 599 << "mobileLoginLayout";
    QTest::newRow("600") << 600 << "tabletLoginLayout";
    QTest::newRow("1199") << 1199 << "tabletLoginLayout";
    QTest::newRow("1200") << 1200 << "desktopLoginLayout";
}

void TestLoginScreen::layoutsByWidth()
{
    QFETCH(int, width);
    QFETCH(QString, layout);
    showRoot(width);
    auto *screen = _root->findChild<LoginScreen *>();
    // The first layout pass may come after the window is exposed, so the test waits for the real
    // width before it asks which layout is current.
    QTRY_COMPARE(screen->responsiveLayout()->width(), width);
    QCOMPARE(screen->responsiveLayout()->current()->objectName(), layout);
    QCOMPARE(ResponsiveLayout::kindFor(width) == ResponsiveLayout::Kind::Desktop, width >= 1200);
}

void TestLoginScreen::resizingKeepsTheTypedTexts()
{
    showRoot(500);
    auto *screen = _root->findChild<LoginScreen *>();
    QCOMPARE(screen->responsiveLayout()->current()->objectName(), QStringLiteral("mobileLoginLayout"));
    QTest::keyClicks(field(QStringLiteral("login_username")), QStringLiteral("dana"));
    QTest::keyClicks(field(QStringLiteral("login_password")), QStringLiteral("secret"));

    // Going from 500 to 1300 crosses both limits in one step, from the mobile straight to the
    // desktop layout.
    _window->resize(1300, 800);
    QTRY_COMPARE(screen->responsiveLayout()->current()->objectName(), QStringLiteral("desktopLoginLayout"));
    QCOMPARE(field(QStringLiteral("login_username"))->text(), QStringLiteral("dana"));
    QCOMPARE(field(QStringLiteral("login_password"))->text(), QStringLiteral("secret"));
    // There must be a single form under the root afterwards. A second one left in the old layout
    // would make the lookups ambiguous and could hold other texts.
    QCOMPARE(_root->findChildren<LoginForm *>().size(), 1);
}

void TestLoginScreen::fadeKeepsToTheClockFromItsStart_data()
{
    QTest::addColumn<int>("wait");
    // The least share of the full colour that must be showing. At 300 of 800 ms only 0.375 of the
    // time has passed, yet 0.5 is asked for, so the fade has to run ahead of a straight line early
    // on.
    QTest::addColumn<double>("strength");
    // The left half fades in over 800 ms.
    QTest::newRow("300 ms into the fade") << 300 << 0.5;
    // 300 ms after the fade's end; 0.98 instead of 1 leaves room for rounding.
    QTest::newRow("past its end") << 1100 << 0.98;
}

void TestLoginScreen::fadeKeepsToTheClockFromItsStart()
{
    QFETCH(int, wait);
    QFETCH(double, strength);
    // Showing builds the desktop layout and starts its fades; Qt starts
    // their timer only once the event loop runs, which it does not here:
    // only the layouts are brought up to date.
    buildRoot(1280);
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // qSleep blocks without handling events, unlike qWait, so the clock moves on while the
    // animation gets no timer tick.
    QTest::qSleep(wait);
    // The first paint shows the left half's brand colour as far as the
    // fade has come by the clock.
    const QColor left = _window->grab().toImage().pixelColor(20, 400);
    const QColor brand = ColorManager::mainColor;
    // Measures how far a channel has moved from white towards its full value, with one step of
    // tolerance. With full at 55 and a strength of 0.5 the channel must have dropped by at least
    // 0.5 * 200 - 1 = 99, so 156 or less passes.
    auto reached = [&](int shown, int full) { return 255 - shown >= strength * (255 - full) - 1; };
    QVERIFY2(reached(left.red(), brand.red()) && reached(left.green(), brand.green()), qPrintable(left.name()));
    // The fade ends as usual and takes its effects away.
    QTRY_VERIFY(_root->findChildren<QGraphicsOpacityEffect *>().isEmpty());
}

void TestLoginScreen::buttonShowsTheSpinnerWhileSigningIn()
{
    // Holding back the domain list for 600 ms keeps the sign-in pending long enough to look at the
    // button meanwhile.
    _server->script("GET", QStringLiteral("/domains.txt"), ScriptedAnswer::text(200, "").after(600ms));
    showRoot();
    QTest::keyClicks(field(QStringLiteral("login_username")), QStringLiteral("dana"));
    QTest::keyClicks(field(QStringLiteral("login_password")), QStringLiteral("123456"));
    QPushButton *button = form()->submitButton();
    auto *spinner = button->findChild<ProgressCircle *>();
    QVERIFY(!spinner->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    // The second click follows before the test has seen the button disabled, and the third below
    // comes while it is disabled. Neither may start another attempt, which the count of one at the
    // end confirms.
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(!button->isEnabled());
    QVERIFY(spinner->isVisible());
    QVERIFY(button->text().isEmpty());
    QTest::mouseClick(button, Qt::LeftButton);
    // Refused at the end: the button comes back.
    QTRY_VERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("Sign In"));
    QVERIFY(!spinner->isVisible());
    QCOMPARE(loginRequests(), 1);
}

void TestLoginScreen::texts_data()
{
    QTest::addColumn<QString>("organization"); // null: none stored
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("footer");

    // Width picks the footer's form and the stored name fills it: desktop adds "All rights
    // reserved.", and in the last row "Northwind" replaces both the default title and the name in
    // the footer.
    QTest::newRow("mobile, nothing stored") << QString() << 500 << "Welcome"
                                            << "© 2026 Halvorn Inc";
    QTest::newRow("desktop, nothing stored") << QString() << 1280 << "Welcome"
                                             << "© 2026 Halvorn Inc. All rights reserved.";
    QTest::newRow("tablet, stored name") << "Northwind" << 800 << "Northwind"
                                         << "© 2026 Northwind";
}

void TestLoginScreen::texts()
{
    QFETCH(QString, organization);
    QFETCH(int, width);
    QFETCH(QString, title);
    QFETCH(QString, footer);
    // Null, not merely empty, marks the rows without a stored name. The store is filled before
    // showRoot so that the value is there when the screen is built.
    if (!organization.isNull())
        QVERIFY(
            QCoro::waitFor(CacheHelper::saveData(QStringLiteral("organizationName"), Json::fromQString(organization))));
    QVERIFY(QCoro::waitFor(CacheHelper::saveData(QStringLiteral("organizationLogo"), Json::Value(""))));
    showRoot(width);
    QWidget *layout = _root->findChild<LoginScreen *>()->responsiveLayout()->current();
    QCOMPARE(layout->findChild<QLabel *>(QStringLiteral("organizationTitle"))->text(), title);
    QCOMPARE(layout->findChild<QLabel *>(QStringLiteral("loginFooter"))->text(), footer);
    // The two-line heading is looked up only at desktop width; the other layouts are not asked for
    // it.
    if (width >= 1200)
        QCOMPARE(layout->findChild<QLabel *>(QStringLiteral("loginHeading"))->text(),
                 QStringLiteral("Welcome to\nOur Platform"));
    // Before the translation table is loaded the placeholders are the keys' readable forms.
    QCOMPARE(field(QStringLiteral("login_username"))->placeholderText(), QStringLiteral("Username"));
    QCOMPARE(field(QStringLiteral("login_password"))->placeholderText(), QStringLiteral("Password"));
    QVERIFY(form()->findChild<QCheckBox *>()->isChecked());
}

void TestLoginScreen::successStoresTheUserAndShowsHome_data()
{
    QTest::addColumn<Json::Object>("record");
    QTest::addColumn<QString>("phone"); // null: the key is removed
    QTest::addColumn<QString>("image");

    // The record does carry a phone and an image, yet both keys must be absent afterwards: for
    // staff they are not kept.
    QTest::newRow("staff") << staff() << QString() << QString();
    Json::Object customer = staff();
    customer["roles"] = Json::Array{"customer"};
    // The nested phone ends in 0142 and the outer one in 0107, so the expected value shows that
    // the customer object's number is the one stored. The image still comes from the outer record.
    customer["customer"] = Json::Object{{"phone", "+1 416 555 0142"}, {"organizationName", "Harbor Dental Group"}};
    QTest::newRow("customer") << customer << "+1 416 555 0142"
                              << "profile/omar.png";
}

void TestLoginScreen::successStoresTheUserAndShowsHome()
{
    QFETCH(Json::Object, record);
    QFETCH(QString, phone);
    QFETCH(QString, image);
    _server->script("POST", QStringLiteral("/x1/api/login"), answer(true, record));
    showRoot();
    QTest::keyClicks(field(QStringLiteral("login_username")), QStringLiteral("omar"));
    QTest::keyClicks(field(QStringLiteral("login_password")), QStringLiteral("123456"));
    QTest::mouseClick(form()->submitButton(), Qt::LeftButton);

    QTRY_VERIFY(_root->findChild<HomeScreen *>());
    // A depth of one means home has replaced the sign-in screen instead of being pushed on top of
    // it, so there is no way back to the form.
    QCOMPARE(_root->navigator()->depth(), 1);
    // The old screen may outlive the change of route for a moment, hence the wait.
    QTRY_VERIFY(!_root->findChild<LoginScreen *>());
    QCOMPARE(CacheHelper::getData(QStringLiteral("id")), Json::Value(4));
    QCOMPARE(storedText(QStringLiteral("name")), QStringLiteral("Omar Haddad"));
    QCOMPARE(storedText(QStringLiteral("email")), QStringLiteral("omar@northwind.example"));
    QCOMPARE(storedText(QStringLiteral("phone")), phone);
    // QCOMPARE treats a null and an empty QString as equal, so the line above would also pass for
    // a stored empty text. This check tells the two apart; the image is handled the same way.
    QCOMPARE(CacheHelper::getData(QStringLiteral("phone")).is_null(), phone.isNull());
    QCOMPARE(storedText(QStringLiteral("image")), image);
    QCOMPARE(CacheHelper::getData(QStringLiteral("image")).is_null(), image.isNull());
    // Roles are stored as JSON text, not as an array, so the record's array is written out for the
    // comparison.
    QCOMPARE(storedText(QStringLiteral("roles")), QString::fromStdString(Json::write(record.at("roles"))));
    QCOMPARE(storedText(QStringLiteral("token")), QStringLiteral("tok-omar"));
    // The token has to be in the running session as well as in the store.
    QCOMPARE(AppSession::instance().token(), std::optional<QString>(QStringLiteral("tok-omar")));
}

void TestLoginScreen::falseStatusStays()
{
    _server->script("POST", QStringLiteral("/x1/api/login"), answer(false, staff()));
    showRoot();
    QTest::keyClicks(field(QStringLiteral("login_username")), QStringLiteral("omar"));
    QTest::keyClicks(field(QStringLiteral("login_password")), QStringLiteral("123456"));
    QTest::mouseClick(form()->submitButton(), Qt::LeftButton);
    // The button is enabled before the attempt as well, so that alone proves nothing; the request
    // count shows that an attempt was really made.
    QTRY_VERIFY(form()->submitButton()->isEnabled() && loginRequests() == 1);
    // Leaves time for a late change to the home screen or a late write to the store, which the
    // checks below would then catch.
    QTest::qWait(200);
    QVERIFY(_root->findChild<LoginScreen *>());
    QVERIFY(!_root->findChild<HomeScreen *>());
    QVERIFY(CacheHelper::getData(QStringLiteral("token")).is_null());
    QVERIFY(CacheHelper::getData(QStringLiteral("id")).is_null());
    QCOMPARE(field(QStringLiteral("login_username"))->text(), QStringLiteral("omar"));
}

// Scripts nothing itself: the 401 from init is the refusal.
void TestLoginScreen::refusalShowsTheBarWithItsCloseButton()
{
    showRoot();
    QTest::keyClicks(field(QStringLiteral("login_username")), QStringLiteral("omar"));
    QTest::keyClicks(field(QStringLiteral("login_password")), QStringLiteral("123456"));
    QTest::mouseClick(form()->submitButton(), Qt::LeftButton);
    QTRY_VERIFY(_root->messenger()->current());
    QWidget *bar = _root->messenger()->current();
    QVERIFY(bar->findChild<QLabel *>()->text() == QStringLiteral("Incorrect username or password."));
    auto *close = bar->findChild<QToolButton *>(QStringLiteral("snackBarClose"));
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);
    QTRY_VERIFY(!_root->messenger()->current());
    QVERIFY(form()->submitButton()->isEnabled());
}

void TestLoginScreen::signInThroughTheAppAndStartAgain()
{
    DemoBackend demo(*_server);
    // Drops the empty domain list and the 401 scripted in init, which would otherwise stand in the
    // way of the demo backend's answers.
    _server->clearScripts();
    // With no further addresses given, the backend's address can only come from domains.txt. The
    // check on the stored "link" below confirms that it was found and kept.
    LoginCubit::setCandidatesForTesting(
        LoginCubit::Candidates{_server->baseUrl().resolved(QUrl(QStringLiteral("domains.txt"))), {}});
    AppStartup::Platform platform;
    // The factory reports an error, so this also shows that start-up reaches the form without a
    // tray.
    platform.makeTray = []() -> Result<std::unique_ptr<Tray>> { return Error{QStringLiteral("no tray here")}; };
    platform.makeMonitor = [] { return std::make_unique<OnlineMonitor>(); };
    platform.probeUrl = _server->baseUrl().resolved(QUrl(QStringLiteral("probe")));
    platform.assetsFolder = _home->path();
    // Does nothing, so a request to exit cannot end the test process.
    platform.exit = [](int) {};

    auto startup = std::make_unique<AppStartup>(platform);
    QCoro::waitFor(startup->run());
    QVERIFY(QTest::qWaitForWindowExposed(startup->window()));
    // form() and field() search under _root, so pointing it at the start-up's root lets them work
    // here without buildRoot; _window stays empty in this test.
    _root = startup->root();
    QTRY_VERIFY(form());
    const DemoUser &dana = DemoBackend::demoUsers().first();
    QTest::keyClicks(field(QStringLiteral("login_username")), dana.username);
    QTest::keyClicks(field(QStringLiteral("login_password")), dana.password);
    QTest::mouseClick(form()->submitButton(), Qt::LeftButton);
    QTRY_VERIFY(_root->findChild<HomeScreen *>());
    QCOMPARE(storedText(QStringLiteral("link")), _server->baseUrl().toString());
    QVERIFY(storedText(QStringLiteral("token")).startsWith(QStringLiteral("demo-dana-")));
    QCOMPARE(storedText(QStringLiteral("roles")), QStringLiteral(R"(["administration"])"));
    QTest::qWait(200);

    // Start again with the same stores: the home screen at once.
    startup.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Both stores are reopened on the folders openStores used, so what the first run saved is read
    // back. CacheHelper::init is not called here, since the second start-up has to manage that
    // itself.
    QCoro::waitFor(HiveService::resetForTesting(_home->path() + QStringLiteral("/documents")));
    CacheHelper::resetForTesting(_home->path() + QStringLiteral("/prefs"));
    // Empties the session in memory. As nobody signs in again, the token checked below can only
    // have come from the stores.
    AppSession::instance().resetForTesting();
    startup = std::make_unique<AppStartup>(platform);
    QCoro::waitFor(startup->run());
    // Checked without waiting: home must already be in place when run() finishes.
    QVERIFY(startup->root()->findChild<HomeScreen *>());
    QVERIFY(!startup->root()->findChild<LoginScreen *>());
    QVERIFY(AppSession::instance().token()->startsWith(QStringLiteral("demo-dana-")));
    QTest::qWait(200);
    // The start-up object and its widgets go before cleanup stops the server and removes the
    // folder.
    startup.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Provides main with an application object and runs the private slots as tests. The moc output is
// included below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestLoginScreen)
#include "test_login_screen.moc"
