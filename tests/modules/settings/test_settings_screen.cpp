// The settings screen and the language sheet against the stand-in backend.
#include "support/account_screen_fixture.h"

#include "core/translations/app_translations.h"
#include "demo_backend.h"
#include "modules/login/login_screen.h"
#include "modules/profile/profile_screen.h"
#include "modules/settings/language_sheet.h"
#include "modules/settings/settings_screen.h"
#include "platform/material_icon.h"
#include "platform/progress_circle.h"
#include "shared/components/default_button.h"
#include "shared/network/color_manager.h"
#include "support/ink.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>

// Lets the data tables hold a ScriptedAnswer column: addColumn and QFETCH pass their values
// through Qt's meta-type system, which has to know the type.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

// Searches the whole tree under the widget, so rows may sit in nested containers. isVisibleTo
// leaves out rows that are hidden inside the widget, and it works whether or not the window itself
// is shown. The rows come back in child order, which the label tests rely on. The widget must not
// be null.
QList<QPushButton *> rowsOf(const QWidget *widget, const QString &name = QStringLiteral("settingItem"))
{
    QList<QPushButton *> rows;
    for (QPushButton *row : widget->findChildren<QPushButton *>(name)) {
        if (row->isVisibleTo(widget))
            rows.append(row);
    }
    return rows;
}

// Returns the first label of that name at any depth, or null if there is none. Tests use the null
// to prove that a label such as "check" or "version" is absent; where the label is expected they
// dereference the result directly.
QLabel *child(const QWidget *widget, const QString &name)
{
    return widget->findChild<QLabel *>(name);
}

} // namespace

// Each test scripts the server and stores its settings first, then calls open(), then presses rows
// and looks at the navigator, the cache and the recorded requests. The order matters because the
// screen is expected to show what was stored when it was opened. Qt Test runs init() and cleanup()
// around every test and every data row, so no row inherits the state of the one before.
class TestSettingsScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void showsBothGroupsTheLogoutButtonAndTheVersion();
    void demoTablesGiveEveryRowItsOwnLabel_data();
    void demoTablesGiveEveryRowItsOwnLabel();
    void versionUnknownKeepsTheLoadingAnimation();
    void arrowsAndHeadingsFollowTheStoredLanguage_data();
    void arrowsAndHeadingsFollowTheStoredLanguage();
    void latinRowLabelSitsBesideItsIcon_data();
    void latinRowLabelSitsBesideItsIcon();
    void rowsOpenTheirScreensOrTheSheet();
    void sheetMarksTheStoredLanguage_data();
    void sheetMarksTheStoredLanguage();
    void choosingArabic();
    void refusedLanguageChangeKeepsEverything_data();
    void refusedLanguageChangeKeepsEverything();
    void languageChoiceKeepsTheSession_data();
    void languageChoiceKeepsTheSession();
    void keyboardStaysOnTheSheet();
    void logoutSignsOutWithoutAsking();

private:
    void open();
    QPushButton *row(const QString &label) const;
    LanguageSheet *openSheet();

    AccountScreenFixture _f;
    // Points at the screen opened last. As a QPointer it turns null once that screen is destroyed,
    // instead of dangling.
    QPointer<SettingsScreen> _screen;
};

// Sets a known version before any screen exists; the version label is expected to show it as "v
// 2.4.1". The test for an unknown version clears it again before opening.
void TestSettingsScreen::init()
{
    _f.start();
    QCoreApplication::setApplicationVersion(QStringLiteral("2.4.1"));
}

// The application version, the loaded translations and the layout direction belong to the whole
// process, so a test that changed them would otherwise affect the next one. waitFor blocks until
// the load has finished, and only then is the fixture stopped.
void TestSettingsScreen::cleanup()
{
    QCoreApplication::setApplicationVersion(QString());
    QCoro::waitFor(AppTranslations::load(QStringLiteral("none")));
    _f.stop();
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

// Builds a new screen and puts it on the navigator, then lets the event loop handle what is
// already pending. A second call in the same test opens another screen, and _screen then refers to
// the newer one.
void TestSettingsScreen::open()
{
    _screen = new SettingsScreen;
    _f.navigator->open(_screen);
    QTest::qWait(0);
}

// Matches the accessible name exactly among the visible rows of the current screen and returns
// null if none fits. The names are translated, so a row found as "Language" in English has to be
// looked up by its new label after a change of language.
QPushButton *TestSettingsScreen::row(const QString &label) const
{
    for (QPushButton *item : rowsOf(_screen)) {
        if (item->accessibleName() == label)
            return item;
    }
    return nullptr;
}

// Looks the row up by its English label, so it works only while the screen shows that label. The
// result is null if the press left something other than the sheet on top.
LanguageSheet *TestSettingsScreen::openSheet()
{
    AccountScreenFixture::press(row(QStringLiteral("Language")));
    return qobject_cast<LanguageSheet *>(_f.navigator->top());
}

void TestSettingsScreen::showsBothGroupsTheLogoutButtonAndTheVersion()
{
    open();
    QCOMPARE(_screen->title(), QStringLiteral("SETTINGS"));
    QStringList headings;
    for (QLabel *label : _screen->findChildren<QLabel *>(QStringLiteral("heading")))
        headings.append(label->text());
    QCOMPARE(headings, (QStringList{QStringLiteral("General"), QStringLiteral("Support")}));
    QStringList labels;
    for (QPushButton *item : rowsOf(_screen))
        labels.append(item->accessibleName());
    // Comparing whole lists checks the order as well as the labels. A missing, extra or hidden row
    // fails here too.
    QCOMPARE(labels, (QStringList{QStringLiteral("Account information"), QStringLiteral("Log Configurations"),
                                  QStringLiteral("Language"), QStringLiteral("Faqs"), QStringLiteral("Policies"),
                                  QStringLiteral("Logs Configuration"), QStringLiteral("Actions")}));
    // Every row's icon is drawn, in the main colour.
    for (QPushButton *item : rowsOf(_screen)) {
        const Inked inked =
            inkedIn(child(item, QStringLiteral("icon"))->pixmap().toImage(), ColorManager::mainColor, 6);
        // An empty pixmap has no stray pixels either, so the number of drawn pixels is checked
        // along with the colour.
        QVERIFY2(inked.drawn > 10 && inked.astray == 0, qPrintable(item->accessibleName()));
    }
    auto *logout = _screen->findChild<DefaultButton *>(QStringLiteral("logout"));
    QCOMPARE(logout->text(), QStringLiteral("Logout"));
    QCOMPARE(logout->options().textColor, ColorManager::mainColor);
    QCOMPARE(logout->options().borderColor, ColorManager::mainColor);
    QVERIFY(!_screen->isLoading());
    QCOMPARE(child(_screen, QStringLiteral("version"))->text(), QStringLiteral("v 2.4.1"));

    // A signed-in customer sees the same.
    _f.store(QStringLiteral("roles_name"), R"(["Customer"])");
    // The role has to be stored before the screen is built, so a second screen is opened; the
    // checks below look at that one.
    open();
    QCOMPARE(rowsOf(_screen).size(), 7);
    QVERIFY(_screen->findChild<DefaultButton *>(QStringLiteral("logout")));
}

// The expected texts belong to the second and the sixth row, which the test reads at indexes 1 and
// 5.
void TestSettingsScreen::demoTablesGiveEveryRowItsOwnLabel_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("logSettings");
    QTest::addColumn<QString>("logFiles");
    QTest::newRow("en") << "en"
                        << "Log settings"
                        << "Logs";
    QTest::newRow("ar") << "ar" << QString::fromUtf8("إعدادات السجل") << QString::fromUtf8("السجلات");
}

// The log settings and the log files come from two keys; the demo's tables
// tell them apart.
void TestSettingsScreen::demoTablesGiveEveryRowItsOwnLabel()
{
    QFETCH(QString, language);
    QFETCH(QString, logSettings);
    QFETCH(QString, logFiles);
    // The demo is set up on the fixture's server before the translations are loaded, and the load
    // finishes before the screen opens. The labels can then come from the demo's tables from the
    // start.
    DemoBackend demo(*_f.server);
    QCoro::waitFor(AppTranslations::load(language));
    open();
    QStringList labels;
    for (QPushButton *item : rowsOf(_screen))
        labels.append(item->accessibleName());
    QCOMPARE(labels.size(), 7);
    QCOMPARE(labels.at(1), logSettings);
    QCOMPARE(labels.at(5), logFiles);
    // A set drops duplicates, so its size equals that of the list only if no two rows share a
    // label. With seven rows and one repeated label it would be 6 against 7.
    QCOMPARE(QSet<QString>(labels.cbegin(), labels.cend()).size(), labels.size());
}

// An empty version has to leave the screen in its loading state: the progress circle is there and
// the version label does not exist at all, rather than being there with an empty text.
void TestSettingsScreen::versionUnknownKeepsTheLoadingAnimation()
{
    QCoreApplication::setApplicationVersion(QString());
    open();
    QVERIFY(_screen->isLoading());
    QVERIFY(!child(_screen, QStringLiteral("version")));
    QVERIFY(_screen->findChild<ProgressCircle *>());
}

void TestSettingsScreen::arrowsAndHeadingsFollowTheStoredLanguage_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<bool>("pointsLeft");
    QTest::newRow("ar") << "ar" << true;
    QTest::newRow("en") << "en" << false;
    QTest::newRow("fr") << "fr" << false;
}

void TestSettingsScreen::arrowsAndHeadingsFollowTheStoredLanguage()
{
    QFETCH(QString, lang);
    QFETCH(bool, pointsLeft);
    _f.store(QStringLiteral("lang"), Json::fromQString(lang));
    open();
    // The expected arrow is drawn with the same size and colour as the one in the row, so the two
    // images can be compared pixel for pixel. Under "ar" it is the back arrow, under "en" and "fr"
    // the forward one.
    const QImage expected =
        MaterialIcon::pixmap(pointsLeft ? MaterialIcon::arrowBackIos : MaterialIcon::arrowForwardIos, 18,
                             ColorManager::mainColor)
            .toImage();
    for (QPushButton *item : rowsOf(_screen)) {
        // The arrow is taken to be the last label among the row's children. A label added after it
        // would be compared in its place.
        const QList<QLabel *> parts = item->findChildren<QLabel *>();
        QCOMPARE(parts.last()->pixmap().toImage(), expected);
    }
    // The horizontal mask includes AlignAbsolute, so that flag is checked along with the side.
    // Without it Qt mirrors left and right in a right-to-left layout, and a heading meant for the
    // right edge would end up on the left.
    for (QLabel *heading : _screen->findChildren<QLabel *>(QStringLiteral("heading")))
        QCOMPARE(int(heading->alignment() & Qt::AlignHorizontal_Mask),
                 int((pointsLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute));
}

void TestSettingsScreen::latinRowLabelSitsBesideItsIcon_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<QString>("label");
    // Two directions with three labels each give six rows, named for example "Faqs, ar".
    for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        const char *side = direction == Qt::RightToLeft ? "ar" : "en";
        for (const char *label : {"Faqs", "Policies", "Logs Configuration"})
            QTest::addRow("%s, %s", label, side) << direction << QString::fromLatin1(label);
    }
}

// With no translation table the support rows keep their English labels under "ar" too.
void TestSettingsScreen::latinRowLabelSitsBesideItsIcon()
{
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(QString, label);
    const bool arabic = direction == Qt::RightToLeft;
    _f.store(QStringLiteral("lang"), arabic ? "ar" : "en");
    // The language is written straight to the store here, not chosen on the sheet, so the test
    // sets the matching layout direction itself, before the screen is laid out.
    QGuiApplication::setLayoutDirection(direction);
    open();
    QPushButton *item = row(label);
    QVERIFY(item);
    QLabel *icon = child(item, QStringLiteral("icon"));
    QLabel *text = child(item, QStringLiteral("label"));
    QVERIFY(icon && text);
    QCOMPARE(text->text(), label);

    // Measures where the text is really drawn, not the label's box. A label can be much wider than
    // its text, so its box could touch the icon while the words stand at the far end of the row.
    const QRect ink = inkColumns(text, item);
    const QRect iconBox = icon->geometry();
    QVERIFY(!ink.isEmpty());
    // In Arabic the icon stands to the right of the text, with at most 24 pixels between them.
    // With the icon at 300, text ending at 290 passes with a distance of 10; text ending at 270
    // fails with 30, and text ending at 305 fails because the two overlap. The other branch is the
    // mirror image.
    if (arabic) {
        QVERIFY2(iconBox.left() > ink.right() && iconBox.left() - ink.right() <= 24,
                 qPrintable(QStringLiteral("icon at %1, text ends at %2").arg(iconBox.left()).arg(ink.right())));
    } else {
        QVERIFY2(iconBox.right() < ink.left() && ink.left() - iconBox.right() <= 24,
                 qPrintable(QStringLiteral("icon ends at %1, text at %2").arg(iconBox.right()).arg(ink.left())));
    }
}

void TestSettingsScreen::rowsOpenTheirScreensOrTheSheet()
{
    open();
    // The language row opens the sheet and pushes no screen.
    LanguageSheet *sheet = openSheet();
    QVERIFY(sheet);
    // The sheet is an entry of its own on the navigator, above the settings screen, which is why
    // one pop() closes it and brings the screen back.
    QCOMPARE(_f.navigator->depth(), 3);
    _f.navigator->pop();
    QCOMPARE(_f.navigator->top(), static_cast<QWidget *>(_screen.data()));

    AccountScreenFixture::press(row(QStringLiteral("Account information")));
    QVERIFY(qobject_cast<ProfileScreen *>(_f.navigator->top()));
    _f.navigator->pop();
    const QList<std::pair<QString, const char *>> rows = {
        {QStringLiteral("Log Configurations"), "LogsConfigurationsScreen"},
        {QStringLiteral("Faqs"), "FAQScreen"},
        {QStringLiteral("Policies"), "RefundPolicyScreen"},
        {QStringLiteral("Logs Configuration"), "LogScreen"},
        {QStringLiteral("Actions"), "QueueControlPanelScreen"}};
    // The screens are recognised by their meta-object class name, so their headers are not needed
    // here; renaming one of these classes means changing the table too. Each screen is popped
    // before the next press, so the settings screen is on top again for every row.
    for (const auto &[label, screenClass] : rows) {
        AccountScreenFixture::press(row(label));
        QWidget *top = _f.navigator->top();
        QVERIFY2(top && qstrcmp(top->metaObject()->className(), screenClass) == 0, qPrintable(label));
        _f.navigator->pop();
    }
    QCOMPARE(_f.navigator->top(), static_cast<QWidget *>(_screen.data()));
}

void TestSettingsScreen::sheetMarksTheStoredLanguage_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("checked"); // code of the marked row; empty for none
    QTest::newRow("en") << "en"
                        << "en";
    QTest::newRow("de") << "de"
                        << "de";
    // A stored language that the sheet does not offer must mark no row, rather than fall back to
    // one of the four.
    QTest::newRow("not a choice") << "es"
                                  << "";
}

void TestSettingsScreen::sheetMarksTheStoredLanguage()
{
    QFETCH(QString, lang);
    QFETCH(QString, checked);
    _f.store(QStringLiteral("lang"), Json::fromQString(lang));
    open();
    LanguageSheet *sheet = openSheet();
    QStringList codes;
    QStringList marked;
    // Takes every button on the sheet for a language row. A button of another kind, without a
    // "code" label, would break this loop.
    for (QPushButton *item : sheet->findChildren<QPushButton *>()) {
        // Drops the five characters of "lang_", so "lang_de" becomes "de".
        const QString code = item->objectName().mid(5);
        codes.append(child(item, QStringLiteral("code"))->text());
        // The check label exists only in the marked row, so finding it is enough. Collecting the
        // marks in a list also catches two rows marked at once.
        if (child(item, QStringLiteral("check")))
            marked.append(code);
    }
    QCOMPARE(codes,
             (QStringList{QStringLiteral("AR"), QStringLiteral("EN"), QStringLiteral("FR"), QStringLiteral("DE")}));
    QCOMPARE(marked, checked.isEmpty() ? QStringList() : QStringList{checked});
}

// Follows one accepted choice all the way: the server is told the language, the translations are
// fetched, the profile is updated, and the open screen and sheet change in place. The answers are
// scripted before the press because the requests start from it.
void TestSettingsScreen::choosingArabic()
{
    _f.server->script("POST", QStringLiteral("/api/updateLang"), ScriptedAnswer::jsonText(200, R"({"status":true})"));
    _f.server->script("POST", QStringLiteral("/api/updateUserProfile"), ScriptedAnswer::jsonText(200, userAnswer));
    _f.server->script("GET", QStringLiteral("/api/translations/ar"),
                      ScriptedAnswer::jsonText(200, R"({"Resources":{"NavigationGroups":{"settings":"الإعدادات"}}})"));
    open();
    LanguageSheet *sheet = openSheet();
    AccountScreenFixture::press(sheet->findChild<QPushButton *>(QStringLiteral("lang_ar")));

    // The new title can only appear once the scripted translations have arrived, so waiting for it
    // lets the checks that follow compare at once.
    QTRY_COMPARE(_screen->title(), QStringLiteral("الإعدادات"));
    QCOMPARE(CacheHelper::getData(QStringLiteral("lang")), Json::Value("ar"));
    QCOMPARE(AppSession::instance().locale(), QStringLiteral("ar"));
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    QCOMPARE(_f.server->requestsTo(QStringLiteral("/api/updateLang")).size(), 1);
    QCOMPARE(_f.server->requestsTo(QStringLiteral("/api/updateLang"))[0].json(),
             std::optional<Json::Value>(parsed(R"({"lang":"ar"})")));
    QCOMPARE(_f.server->requestsTo(QStringLiteral("/api/translations/ar")).size(), 1);
    // The profile update gets its own wait, since the new title does not show that this request
    // has been sent.
    QTRY_COMPARE(_f.server->requestsTo(QStringLiteral("/api/updateUserProfile")).size(), 1);
    // The form carries the account's name, phone and email along with the language, and the list
    // comparison fixes their order too.
    QCOMPARE(formOf(_f.server->requestsTo(QStringLiteral("/api/updateUserProfile"))[0]),
             (QList<QPair<QString, QString>>{
                 {"name", "Dana"}, {"phone", "+1 416"}, {"email", "dana@example.com"}, {"language", "ar"}}));
    // The sheet stays open and marks the new language; the labels follow it.
    QCOMPARE(_f.navigator->top(), static_cast<QWidget *>(sheet));
    QTRY_VERIFY(child(sheet->findChild<QPushButton *>(QStringLiteral("lang_ar")), QStringLiteral("check")));
    QVERIFY(!child(sheet->findChild<QPushButton *>(QStringLiteral("lang_en")), QStringLiteral("check")));
    // The scripted table holds only the settings title, so the expected row label is read from the
    // session's strings. It must differ from the English word, or finding the row would prove
    // nothing.
    const QString arabicLanguage = AppSession::strings().language();
    QVERIFY(arabicLanguage != QStringLiteral("Language"));
    QVERIFY(row(arabicLanguage));
}

// A failing status with plain text, a refusal in JSON and a broken connection must all lead to the
// same error state and leave the language alone.
void TestSettingsScreen::refusedLanguageChangeKeepsEverything_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::newRow("server error") << ScriptedAnswer::text(503, "down");
    QTest::newRow("refused") << ScriptedAnswer::jsonText(422, R"({"message":"bad"})");
    QTest::newRow("connection reset") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset);
}

void TestSettingsScreen::refusedLanguageChangeKeepsEverything()
{
    QFETCH(ScriptedAnswer, answer);
    _f.server->script("POST", QStringLiteral("/api/updateLang"), answer);
    _f.server->script("POST", QStringLiteral("/api/updateUserProfile"), ScriptedAnswer::jsonText(200, userAnswer));
    open();
    LanguageSheet *sheet = openSheet();
    QStringList states;
    // Connected before the press, so that no state sent during the change is missed.
    connect(_f.account(), &AppCubit::stateChanged, this,
            [&states](const AppStates &state) { states.append(appStateName(state)); });
    AccountScreenFixture::press(sheet->findChild<QPushButton *>(QStringLiteral("lang_ar")));
    QTRY_VERIFY(states.contains(QStringLiteral("AppErrorChangeLanguageServerState")));
    // The checks below are about things that must not happen and so cannot be waited for. The
    // pause gives a late request or a late change time to show up.
    QTest::qWait(200);
    QCOMPARE(CacheHelper::getData(QStringLiteral("lang")), Json::Value("en"));
    QCOMPARE(AppSession::instance().locale(), QStringLiteral("en"));
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    // The translation table is not reloaded in a language that was not applied.
    QVERIFY(_f.server->requestsTo(QStringLiteral("/api/translations/ar")).isEmpty());
    QCOMPARE(_screen->title(), QStringLiteral("SETTINGS"));
    QVERIFY(child(sheet->findChild<QPushButton *>(QStringLiteral("lang_en")), QStringLiteral("check")));
    QVERIFY(!child(sheet->findChild<QPushButton *>(QStringLiteral("lang_ar")), QStringLiteral("check")));
}

// Only the answer to the profile update varies; the language change itself is accepted in every
// row. Six answers, each with mouse and keyboard, give twelve rows. Even the 401 must not sign the
// person out.
void TestSettingsScreen::languageChoiceKeepsTheSession_data()
{
    QTest::addColumn<ScriptedAnswer>("profileAnswer");
    QTest::addColumn<bool>("byKeyboard");
    const QList<std::pair<const char *, ScriptedAnswer>> answers{
        {"accepted", ScriptedAnswer::jsonText(200, userAnswer)},
        {"refused", ScriptedAnswer::jsonText(422, R"({"message":"The language is invalid."})")},
        {"unauthenticated", ScriptedAnswer::jsonText(401, R"({"message":"Unauthenticated."})")},
        {"server error", ScriptedAnswer::text(500, "down")},
        {"not an account answer", ScriptedAnswer::jsonText(200, R"({"status":true})")},
        {"connection reset", ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset)},
    };
    for (const auto &[name, answer] : answers) {
        QTest::addRow("%s, mouse", name) << answer << false;
        QTest::addRow("%s, keyboard", name) << answer << true;
    }
}

// Arabic chosen with the mouse or the keyboard; then the person goes on
// typing as they would: Tab through the sheet and press Space and Enter.
void TestSettingsScreen::languageChoiceKeepsTheSession()
{
    QFETCH(ScriptedAnswer, profileAnswer);
    QFETCH(bool, byKeyboard);
    _f.server->script("POST", QStringLiteral("/api/updateLang"), ScriptedAnswer::jsonText(200, R"({"status":true})"));
    _f.server->script("POST", QStringLiteral("/api/updateUserProfile"), profileAnswer);
    _f.server->script("POST", QStringLiteral("/api/logout"), ScriptedAnswer::jsonText(200, R"({"status":true})"));
    open();
    // Qt reports a focus widget only while one of the application's windows is active, and the key
    // presses below are sent to that widget.
    QApplication::setActiveWindow(_f.window.get());
    QVERIFY(QTest::qWaitForWindowActive(_f.window.get()));
    QStringList states;
    connect(_f.account(), &AppCubit::stateChanged, this,
            [&states](const AppStates &state) { states.append(appStateName(state)); });

    LanguageSheet *sheet = nullptr;
    if (byKeyboard) {
        row(QStringLiteral("Language"))->setFocus(Qt::TabFocusReason);
        // The key goes to whichever widget has the focus, as real typing would, so a row that
        // failed to take the focus is noticed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        sheet = qobject_cast<LanguageSheet *>(_f.navigator->top());
        QVERIFY(sheet);
        // The keyboard went to the sheet: the first Tab reaches its first row.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("lang_ar"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    } else {
        sheet = openSheet();
        QVERIFY(sheet);
        QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("lang_ar")), Qt::LeftButton);
    }
    QTRY_VERIFY(states.contains(QStringLiteral("AppSuccessChangeLanguageServerState")));
    // The data rows cover both accepted and refused updates, so either final state ends the wait.
    QTRY_VERIFY(states.contains(QStringLiteral("AppSuccessUpdateUserState")) ||
                states.contains(QStringLiteral("AppErrorUpdateUserState")));
    QTRY_COMPARE(_f.server->requestsTo(QStringLiteral("/api/translations/ar")).size(), 1);
    settleEventLoop();

    // The keyboard stays on the sheet whatever the person presses next.
    QVERIFY(QApplication::focusWidget());
    // Twelve Tabs are more than the sheet has rows, so the focus would wander out if nothing held
    // it. It is checked before each press and may be on the sheet, its parent or anything inside
    // that parent.
    for (int press = 0; press < 12; ++press) {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY2(focused == sheet->parentWidget() || sheet->isAncestorOf(focused) ||
                     sheet->parentWidget()->isAncestorOf(focused),
                 qPrintable(focused->objectName()));
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    // Return goes to wherever the Tabs ended. Had the focus slipped to the logout button on the
    // screen underneath, this could sign the person out, which the checks below would show.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settleEventLoop();
    // Leaves time for an unwanted logout request to reach the server before the test looks for
    // one.
    QTest::qWait(100);

    // Signed in, the sheet open, the language the server accepted.
    QVERIFY(_f.server->requestsTo(QStringLiteral("/api/logout")).isEmpty());
    QVERIFY(!states.contains(QStringLiteral("AppLoadingLogoutUserState")));
    QCOMPARE(CacheHelper::getData(QStringLiteral("token")), Json::Value("tok-1"));
    QCOMPARE(_f.navigator->top(), static_cast<QWidget *>(sheet));
    QCOMPARE(_f.navigator->depth(), 3);
    QCOMPARE(CacheHelper::getData(QStringLiteral("lang")), Json::Value("ar"));
    QCOMPARE(AppSession::instance().locale(), QStringLiteral("ar"));
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    QVERIFY(child(sheet->findChild<QPushButton *>(QStringLiteral("lang_ar")), QStringLiteral("check")));
}

// Choosing with the keyboard keeps it on the chosen row; Escape closes the
// sheet and gives the keyboard back to the screen under it.
void TestSettingsScreen::keyboardStaysOnTheSheet()
{
    _f.server->script("POST", QStringLiteral("/api/updateLang"), ScriptedAnswer::jsonText(200, R"({"status":true})"));
    // The profile update is refused on purpose: the accepted language, the mark and the focus have
    // to stay all the same.
    _f.server->script("POST", QStringLiteral("/api/updateUserProfile"), ScriptedAnswer::jsonText(422, "{}"));
    open();
    QApplication::setActiveWindow(_f.window.get());
    QVERIFY(QTest::qWaitForWindowActive(_f.window.get()));
    QPushButton *language = row(QStringLiteral("Language"));
    language->setFocus(Qt::TabFocusReason);
    QTest::keyClick(language, Qt::Key_Space);
    auto *sheet = qobject_cast<LanguageSheet *>(_f.navigator->top());
    QVERIFY(sheet);
    // The first Tab reaches "lang_ar", the second "lang_en" and the third "lang_fr".
    for (int press = 0; press < 3; ++press)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("lang_fr"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_COMPARE(CacheHelper::getData(QStringLiteral("lang")), Json::Value("fr"));
    QTRY_VERIFY(child(sheet->findChild<QPushButton *>(QStringLiteral("lang_fr")), QStringLiteral("check")));
    // The focus is read only after the pending events have run, so a row that loses it late, while
    // the sheet updates, is caught as well.
    settleEventLoop();
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("lang_fr"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(_f.navigator->top(), static_cast<QWidget *>(_screen.data()));
    QWidget *focused = QApplication::focusWidget();
    // The focus may return to the screen itself or to any widget in it; the test does not insist
    // on the language row.
    QVERIFY(focused == _screen || _screen->isAncestorOf(focused));
}

// One press has to lead straight to the login screen, with no question in between. Nothing may
// remain under that screen, so the depth is 1 and there is no way back to the settings.
void TestSettingsScreen::logoutSignsOutWithoutAsking()
{
    _f.server->script("POST", QStringLiteral("/api/logout"), ScriptedAnswer::jsonText(200, R"({"status":true})"));
    open();
    AccountScreenFixture::press(_screen->findChild<DefaultButton *>(QStringLiteral("logout")));
    QTRY_VERIFY(qobject_cast<LoginScreen *>(_f.navigator->top()));
    QCOMPARE(_f.navigator->depth(), 1);
    QCOMPARE(_f.server->requestsTo(QStringLiteral("/api/logout")).size(), 1);
    // The token is gone from the cache, but the server's address under "link" has to survive the
    // logout.
    QVERIFY(CacheHelper::getData(QStringLiteral("token")).is_null());
    QCOMPARE(CacheHelper::getData(QStringLiteral("link")), Json::fromQString(_f.server->baseUrl().toString()));
}

// Supplies main() with an application object and runs the tests. The moc output is included after
// it because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(TestSettingsScreen)
#include "test_settings_screen.moc"
