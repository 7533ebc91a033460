// The billing placeholder follows the account holder and shows the same
// picture and texts whatever state it is in.
#include "modules/AppCubit/app_cubit.h"
#include "modules/billing/billing_screen.h"
#include "platform/account_screens.h"
#include "platform/cubit.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/network/dio_helper.h"
#include "support/api_fixture.h"
#include "support/ink.h"

#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <cmath>

// Checks the billing placeholder in two ways: its content while the account's state changes, and
// the legibility of its title. The first test provides an AppCubit on the parent window, drives it
// through failing requests and compares the screen's title, text and picture at each state it
// reports. The second paints the screen and measures white against the drawn ground. Both use the
// API fixture, set up before and taken down after each test.
class TestBillingScreen : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(_fx.setUp()); }
    void cleanup() { _fx.tearDown(); }

    void sameContentInEveryState();
    void titleIsWhiteOnAGroundItCanBeReadOn();

private:
    ApiFixture _fx;
};

void TestBillingScreen::sameContentInEveryState()
{
    DioHelper(_fx.server->baseUrl().toString() + QStringLiteral("api/")).init();
    // Both routes answer 500, so the language change and the deletion each end in an error state
    // after their loading state.
    for (const char *path : {"/api/updateLang", "/api/deleteUser"})
        _fx.server->script("POST", QString::fromLatin1(path), ScriptedAnswer::jsonText(500, R"({"message":"down"})"));
    AccountScreens screens;
    QWidget window;
    auto *provider = new CubitProvider(&window);
    provider->provide<AppCubit>([&screens] { return std::make_unique<AppCubit>(screens); });
    auto *screen = new BillingScreen(&window);
    window.resize(480, 640);
    screen->resize(480, 640);
    window.show();
    AppCubit *account = AppCubit::get(screen);
    QVERIFY(account);

    // The initial state is noted by hand, since it was entered before the signal is connected.
    QStringList seen{appStateName(account->state())};
    const auto content = [screen] {
        const QPixmap picture = screen->findChild<QLabel *>(QStringLiteral("picture"))->pixmap();
        return QStringList{screen->findChild<QLabel *>(QStringLiteral("title"))->text(),
                           screen->findChild<QLabel *>(QStringLiteral("text"))->text(),
                           picture.isNull() ? QStringLiteral("no picture") : QStringLiteral("picture")};
    };
    const QStringList expected{QStringLiteral("Care at home"), QStringLiteral("tabe?"), QStringLiteral("picture")};
    QCOMPARE(content(), expected);
    QStringList mismatches;
    connect(account, &AppCubit::stateChanged, this, [&](const AppStates &state) {
        seen.append(appStateName(state));
        // Mismatches are collected here and compared later, because a failing QCOMPARE inside the
        // lambda would leave only the lambda.
        if (content() != expected)
            mismatches.append(seen.last());
    });

    account->changePasswordVisibility();
    account->changeLanguageServer(QStringLiteral("ar"));
    account->deleteUser(screen);
    // Six is the initial state, one password toggle and two states for each request. The two
    // requests may finish in either order, so the names are sorted; capitals come before the
    // lower-case one.
    QTRY_COMPARE(seen.size(), 6);
    seen.sort();
    QCOMPARE(seen, (QStringList{"AppErrorChangeLanguageServerState", "AppErrorDeleteUserState", "AppInitialState",
                                "AppLoadingChangeLanguageServerState", "AppLoadingDeleteUserState",
                                "changePasswordVisibilityState"}));
    QCOMPARE(mismatches, QStringList{});
    QCOMPARE(content(), expected);
    // The text runs sideways in its own area; no app bar above.
    QVERIFY(screen->findChild<QScrollArea *>(QStringLiteral("sideways")));
    QCOMPARE(screen->findChildren<EditAppBar *>().size(), 0);
}

// "Care at home" in white, 18, bold: on a ground that white text stands out on.
void TestBillingScreen::titleIsWhiteOnAGroundItCanBeReadOn()
{
    QWidget window;
    // White behind the title would give 1.05 / 1.05 = 1 and fail, so a darker ground has to be
    // drawn there.
    window.setStyleSheet(QStringLiteral("background: #FFFFFF;"));
    auto *screen = new BillingScreen(&window);
    window.resize(480, 640);
    screen->resize(480, 640);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *title = screen->findChild<QLabel *>(QStringLiteral("title"));
    QCOMPARE(title->font().pixelSize(), 18);
    QVERIFY(title->font().bold());

    const DrawnColours drawn = drawnColours(title, &window);
    const auto luminance = [](QColor colour) {
        const auto linear = [](double channel) {
            return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    };
    // White text against the ground: at least the 3:1 of large bold type.
    const QColor ground(drawn.ground);
    // White has luminance 1, so the numerator is 1 + 0.05. A contrast of 3 allows a ground
    // luminance of up to 1.05 / 3 - 0.05 = 0.30.
    const double contrast = 1.05 / (luminance(ground) + 0.05);
    QVERIFY2(contrast >= 3.0, qPrintable(QStringLiteral("ground %1, contrast %2").arg(ground.name()).arg(contrast)));
    // The contrast takes the text to be white; this makes sure that white is really drawn.
    QVERIFY2(drawn.near(Qt::white, 0) > 20, "no white text drawn");
}

QTEST_MAIN(TestBillingScreen)
#include "test_billing_screen.moc"
