// The shared navigation helpers, dialogs and small components.
#include "modules/AppCubit/app_cubit.h"
#include "modules/login/login_screen.h"
#include "platform/account_screens.h"
#include "platform/app_session.h"
#include "platform/cubit.h"
#include "platform/navigator.h"
#include "shared/components/default_button.h"
#include "shared/components/default_form_field.h"
#include "shared/components/dialogs.h"
#include "shared/components/my_divider.h"
#include "shared/components/navigation.h"
#include "shared/components/single_dropdown.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/network/dio_helper.h"
#include "stand_in_backend.h"
#include "support/test_support.h"

#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

// Stores a task's result in an optional owned by the test. QCoro tasks start at once, so the
// dialog or screen is already open when this returns, and the test can act on it before it waits
// for the end. The optional is held by reference and must outlive the returned task.
template <typename T> QCoro::Task<> into(std::optional<T> &out, QCoro::Task<T> task)
{
    // A QCoro task can be moved but not copied. Until this line completes the optional stays
    // empty, which tells "not finished" apart from "finished with null".
    out.emplace(co_await std::move(task));
}

// Options for the dialog and the dropdown, with two awkward ones at the end: one whose id and name
// are numbers, and one without a name. The tests rely on the order, for example on id "58" being
// row 1.
QList<Json::Object> choices()
{
    return {
        Json::Object{{"id", "57"}, {"name", "Harbor Dental Group"}},
        Json::Object{{"id", "58"}, {"name", "Maple Leaf Logistics"}},
        Json::Object{{"id", "61"}, {"name", "Greenway Property Management"}},
        Json::Object{{"id", 62}, {"name", 4110}},
        Json::Object{{"id", "63"}},
    };
}

// Gathers the label texts in the order findChildren() walks the tree. Labels without text, such as
// one that holds a pixmap, are left out, so comparing the whole list also proves that no other
// text is shown.
QStringList labelTexts(const QWidget *widget)
{
    QStringList texts;
    for (const QLabel *label : widget->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            texts.append(label->text());
    }
    return texts;
}

// Finds a label by its exact text and gives null when there is none. Tests that use the result
// without a check have compared labelTexts() first, so the label is known to exist.
QLabel *labelWith(const QWidget *widget, const QString &text)
{
    for (QLabel *label : widget->findChildren<QLabel *>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

// Reads the rows in order. QListWidget counts hidden rows too, so the search tests pass only if
// filtering removes rows from the list instead of hiding them.
QStringList listed(const QListWidget *list)
{
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names.append(list->item(row)->text());
    return names;
}

} // namespace

class TestComponents : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void signOutRemovesTheSignInKeysAndEndsTheSession();
    void navigateToResolvesWithTheScreensValue();

    void deleteConfirmationDialog_data();
    void deleteConfirmationDialog();
    void confirmedDeletionSignsOutThroughTheApplicationNavigator();

    void rateLimitDialogGoesBackToTheFirstScreen();
    void rateLimitRowForCustomerDetails();

    void singleSelectionDialogSearchesAndChooses();
    void singleSelectionDialogDismissedGivesNull();
    void singleDropdownShowsTheChoiceOrTheHint_data();
    void singleDropdownShowsTheChoiceOrTheHint();
    void singleDropdownHandsOnEveryResult();

    void defaultButtonDefaultsAndOptions();
    void defaultFormFieldBindsValidatesAndSubmits();
    void dividerIsIndentedAtTheStart_data();
    void dividerIsIndentedAtTheStart();
    void failedLoginToast();

private:
    void store(const QString &key, Json::Value value);
    QWidget *topDialog() const { return _navigator->top(); }

    std::unique_ptr<TemporaryHome> _home;
    std::unique_ptr<StandInBackend> _server;
    std::unique_ptr<QWidget> _window;
    // Owned by _window as its parent widget, so the pointer is stale between cleanup() and the
    // next init().
    Navigator *_navigator = nullptr;
    QWidget *_screen = nullptr;
};

// The stores are pointed at the temporary home before anything reads them, and the window comes
// last. A failed check here makes Qt Test skip the test function.
void TestComponents::init()
{
    _home = std::make_unique<TemporaryHome>();
    // The directory has to be set before CacheHelper::init() below, or the preferences would be
    // opened in another place.
    CacheHelper::resetForTesting(_home->path() + QStringLiteral("/prefs"));
    QCoro::waitFor(HiveService::resetForTesting(_home->path() + QStringLiteral("/documents")));
    QCoro::waitFor(CacheHelper::init());
    AppSession::instance().resetForTesting();
    // The expected texts in these tests are English, so the language is set here and does not
    // depend on the machine.
    S::load(QLocale(QLocale::English));
    _server = std::make_unique<StandInBackend>();
    QVERIFY(_server->start() != 0);
    _window = std::make_unique<QWidget>();
    _window->resize(900, 700);
    _navigator = new Navigator(_window.get());
    // The navigator is not in a layout, so it does not follow the size of the window and gets the
    // same size by hand.
    _navigator->resize(900, 700);
    // Code that has no widget at hand reaches the navigator through this application-wide key.
    Navigator::setNavigatorKey(_navigator);
    // A first screen lies under _screen, so the depth starts at 2. That lets a test tell "went
    // back to the first screen" or "replaced them all" (depth 1) from "nothing happened".
    _navigator->open(new QWidget);
    _screen = new QWidget;
    _navigator->open(_screen);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

// Takes things down in the reverse order of their use: the window before the server and the
// stores, and the directory last.
void TestComponents::cleanup()
{
    // The key is cleared before the window deletes the navigator, so the application-wide pointer
    // never refers to a deleted object.
    Navigator::setNavigatorKey(nullptr);
    _window.reset();
    // Lets events left over from closing the window run while the server and the stores still
    // exist.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    _server.reset();
    QCoro::waitFor(HiveService::resetForTesting());
    CacheHelper::resetForTesting();
    AppSession::instance().resetForTesting();
    // The directory goes last, after both stores have been reset away from it.
    _home.reset();
}

// Waits until the value is saved, so the next line of a test can count on it. A failing QVERIFY
// leaves this helper but not the calling test, which is marked as failed and runs on.
void TestComponents::store(const QString &key, Json::Value value)
{
    QVERIFY(QCoro::waitFor(CacheHelper::saveData(key, std::move(value))));
}

void TestComponents::signOutRemovesTheSignInKeysAndEndsTheSession()
{
    // Nine keys are stored with the same value: the first six belong to the sign-in and must go,
    // while link, lang and organizationName must survive.
    for (const char *key : {"id", "name", "token", "email", "image", "phone", "link", "lang", "organizationName"})
        store(QString::fromLatin1(key), Json::Value("v"));
    QSignalSpy ended(&AppSession::instance(), &AppSession::sessionEnded);
    signOut(_screen);
    // The login screen is polled for, because signing out may need the event loop before it
    // arrives.
    QTRY_VERIFY(qobject_cast<LoginScreen *>(_navigator->top()));
    // Both screens from init() are gone, so no way back leads into the signed-in part.
    QCOMPARE(_navigator->depth(), 1);
    QCOMPARE(ended.count(), 1);
    for (const char *key : {"id", "name", "token", "email", "image", "phone"})
        QVERIFY2(CacheHelper::getData(QString::fromLatin1(key)).is_null(), key);
    for (const char *key : {"link", "lang", "organizationName"})
        QCOMPARE(CacheHelper::getData(QString::fromLatin1(key)), Json::Value("v"));
}

// The pushed screen is on top before anything is waited for, and the value given to pop() is what
// the waiting caller receives.
void TestComponents::navigateToResolvesWithTheScreensValue()
{
    auto *pushed = new QWidget;
    std::optional<QVariant> result;
    QCoro::Task<> waiting = into(result, navigateTo(_screen, pushed));
    QCOMPARE(_navigator->top(), pushed);
    _navigator->pop(42);
    QCoro::waitFor(std::move(waiting));
    QCOMPARE(result, QVariant(42));
}

// The border colour depends on the stored roles. Without stored roles the dialog takes the same
// colour as for staff.
void TestComponents::deleteConfirmationDialog_data()
{
    QTest::addColumn<QString>("roles");
    QTest::addColumn<QColor>("border");

    // fromRgba() reads the value as 0xAARRGGBB, so the leading FF means fully opaque.
    QTest::newRow("customer") << R"(["Customer"])" << QColor::fromRgba(0xFF6758EA);
    QTest::newRow("staff") << R"(["Administrator"])" << QColor::fromRgba(0xFF5F3884);
    QTest::newRow("no roles stored") << QString() << QColor::fromRgba(0xFF5F3884);
}

void TestComponents::deleteConfirmationDialog()
{
    QFETCH(QString, roles);
    QFETCH(QColor, border);

    // The row without roles leaves the key out altogether, which is a different case from storing
    // an empty text.
    if (!roles.isEmpty())
        store(QStringLiteral("roles_name"), Json::fromQString(roles));
    showDeleteConfirmationDialog(_screen);
    QWidget *dialog = topDialog();
    QCOMPARE(dialog->objectName(), QStringLiteral("deleteConfirmationDialog"));
    QCOMPARE(labelTexts(dialog), (QStringList{QStringLiteral("Confirm Delete"),
                                              QStringLiteral("Are you sure you want to delete your account?")}));
    auto *cancel = dialog->findChild<DefaultButton *>(QStringLiteral("cancel"));
    auto *confirm = dialog->findChild<DefaultButton *>(QStringLiteral("confirmDelete"));
    QVERIFY(cancel && confirm);
    // The buttons show upper case, the default that defaultButtonDefaultsAndOptions() also checks.
    QCOMPARE(cancel->text(), QStringLiteral("CANCEL"));
    QCOMPARE(confirm->text(), QStringLiteral("CONFIRM DELETE"));
    for (DefaultButton *button : {cancel, confirm}) {
        QCOMPARE(button->options().borderColor, border);
        QCOMPARE(button->height(), 40);
        QCOMPARE(button->font().pixelSize(), 15);
    }
    // An alpha of 26 out of 255 is about 10 %, so the fill is a faint tint and not a solid colour.
    QCOMPARE(cancel->fillColor(), QColor(158, 158, 158, 26));
    QCOMPARE(cancel->options().textColor, QColor::fromRgba(0xFF0F172A));
    QCOMPARE(confirm->fillColor(), QColor(244, 67, 54, 26));
    QCOMPARE(confirm->options().textColor, QColor::fromRgba(0xFFDC2626));
    // One pixel of difference is allowed, since an odd width cannot be halved: 301 pixels become
    // 150 and 151.
    QVERIFY(qAbs(cancel->width() - confirm->width()) <= 1);

    // Cancel closes it; a press outside dismisses it.
    QTest::mouseClick(cancel, Qt::LeftButton);
    QCOMPARE(_navigator->top(), _screen);
    showDeleteConfirmationDialog(_screen);
    // The dialog sits on a layer that takes the presses beside it. The point (5, 5) lies in the
    // corner of that layer, outside the dialog.
    QWidget *layer = topDialog()->parentWidget();
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(_navigator->top(), _screen);
    // Neither way of closing the dialog may reach the server; only a confirmed deletion does.
    QVERIFY(_server->requests().isEmpty());
}

// Follows a confirmed deletion from the press to the login screen. The dialog closes at once while
// the request is still under way, so the sign-out cannot rely on the dialog's widgets and has to
// go through the application's navigator.
void TestComponents::confirmedDeletionSignsOutThroughTheApplicationNavigator()
{
    store(QStringLiteral("id"), 5);
    store(QStringLiteral("token"), "tok-1");
    AppSession::instance().setToken(QStringLiteral("tok-1"));
    // The base address ends in api/, which is why the scripted and the counted path is
    // /api/deleteUser.
    DioHelper(_server->baseUrl().toString() + QStringLiteral("api/")).init();
    _server->script("POST", QStringLiteral("/api/deleteUser"),
                    ScriptedAnswer::jsonText(200, R"({"status":true,"data":{"id":5,"name":"Dana","email":"d@x",)"
                                                  R"("username":"dana","roles":[]}})"));
    AccountScreens screens;
    auto *provider = new CubitProvider(_window.get());
    // The cubit is offered from _window, an ancestor of the navigator, and not from the dialog,
    // which disappears before the answer arrives.
    provider->provide<AppCubit>([&screens] { return std::make_unique<AppCubit>(screens); });

    showDeleteConfirmationDialog(_screen);
    QTest::mouseClick(topDialog()->findChild<DefaultButton *>(QStringLiteral("confirmDelete")), Qt::LeftButton);
    // The event loop has not run since the press, so this sees the state before the answer: the
    // dialog is closed and the old screen is still there.
    QCOMPARE(_navigator->top(), _screen);
    // The dialog is gone by the time the server answers: the sign-in screen still comes.
    QTRY_VERIFY(qobject_cast<LoginScreen *>(_navigator->top()));
    QCOMPARE(_navigator->depth(), 1);
    // Exactly one request shows that the press was not sent twice.
    QCOMPARE(_server->requestsTo(QStringLiteral("/api/deleteUser")).size(), 1);
    QVERIFY(CacheHelper::getData(QStringLiteral("token")).is_null());
}

// Despite its name, rateLimitDialog() gives back a plain block that the caller places in its own
// screen; it opens nothing on the navigator.
void TestComponents::rateLimitDialogGoesBackToTheFirstScreen()
{
    QWidget *block = rateLimitDialog(_screen);
    _screen->setLayout(new QVBoxLayout);
    _screen->layout()->addWidget(block);
    QCOMPARE(labelTexts(block), (QStringList{QStringLiteral("Sorry, The server is busy"),
                                             QStringLiteral("Please try again later few minutes.")}));
    QLabel *title = labelWith(block, QStringLiteral("Sorry, The server is busy"));
    QCOMPARE(title->font().family(), QStringLiteral("DMSerifDisplay"));
    QCOMPARE(title->font().pixelSize(), 18);
    QCOMPARE(title->font().weight(), QFont::Bold);
    QCOMPARE(labelWith(block, QStringLiteral("Please try again later few minutes."))->font().pixelSize(), 16);
    auto *back = block->findChild<QPushButton *>(QStringLiteral("backToDashboard"));
    QCOMPARE(back->text(), QStringLiteral("Back to Dashboard"));

    // With this screen three are open. Closing just one would leave a depth of 2, so the expected
    // depth of 1 shows that everything above the first screen is closed.
    _navigator->open(new QWidget);
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(_navigator->depth(), 1);

    // On the first screen itself it changes nothing.
    QWidget *first = _navigator->top();
    QWidget *again = rateLimitDialog(first);
    // The block needs a place inside the first screen, from which its button finds the way to the
    // navigator. The parent also takes over its deletion.
    again->setParent(first);
    QTest::mouseClick(again->findChild<QPushButton *>(QStringLiteral("backToDashboard")), Qt::LeftButton);
    // Comparing the whole list shows that the first screen is still the same widget, neither
    // closed nor replaced by a new one.
    QCOMPARE(_navigator->routes(), QList<QWidget *>{first});
}

// The compact form has the same two texts in smaller type, 10 and 8 pixels where the block has 18
// and 16, and no button. It comes without a parent, so the test owns it.
void TestComponents::rateLimitRowForCustomerDetails()
{
    std::unique_ptr<QWidget> row(rateLimitDialogForCustomerDetails());
    QCOMPARE(labelTexts(row.get()), (QStringList{QStringLiteral("Sorry, The server is busy"),
                                                 QStringLiteral("Please try again later few minutes.")}));
    QCOMPARE(labelWith(row.get(), QStringLiteral("Sorry, The server is busy"))->font().pixelSize(), 10);
    QCOMPARE(labelWith(row.get(), QStringLiteral("Please try again later few minutes."))->font().pixelSize(), 8);
    QVERIFY(row->findChildren<QAbstractButton *>().isEmpty());
}

// Opens the dialog with "58" selected, narrows the list by several searches and picks a row from a
// narrowed list. The task yields the id of the chosen option, not its name or row.
void TestComponents::singleSelectionDialogSearchesAndChooses()
{
    std::optional<Json::Value> chosen;
    QCoro::Task<> waiting = into(chosen, showSingleSelectionDialog(_screen, choices(), Json::Value("58"),
                                                                   QStringLiteral("Organisation number")));
    QWidget *dialog = topDialog();
    QCOMPARE(dialog->objectName(), QStringLiteral("singleSelectionDialog"));
    QVERIFY(labelWith(dialog, QStringLiteral("Organisation number")));
    auto *search = dialog->findChild<QLineEdit *>(QStringLiteral("search"));
    QCOMPARE(search->placeholderText(), QStringLiteral("Search..."));
    auto *list = dialog->findChild<QListWidget *>();
    QCOMPARE(list->height(), 300);
    // A numeric name is listed as its digits, and the option without a name keeps its place as an
    // empty row.
    const QStringList all{QStringLiteral("Harbor Dental Group"), QStringLiteral("Maple Leaf Logistics"),
                          QStringLiteral("Greenway Property Management"), QStringLiteral("4110"), QString()};
    QCOMPARE(listed(list), all);
    // The role after Qt::UserRole holds whether a row is the current selection. Id "58" is row 1,
    // so that row is marked and row 0 is not.
    QVERIFY(list->item(1)->data(Qt::UserRole + 1).toBool());
    QVERIFY(!list->item(0)->data(Qt::UserRole + 1).toBool());

    // The search ignores case and matches anywhere in the name: "GR" is found at the start of
    // "Greenway" and in the middle of "Harbor Dental Group".
    QTest::keyClicks(search, QStringLiteral("GR"));
    QCOMPARE(listed(list), (QStringList{QStringLiteral("Harbor Dental Group"),
                                        QStringLiteral("Greenway Property Management")}));
    // The text is searched as one piece, spaces included. "dental gr" runs across two words of the
    // name, while "group dental" below has the right words in the wrong order and finds nothing.
    search->setText(QStringLiteral("dental gr"));
    QCOMPARE(listed(list), QStringList{QStringLiteral("Harbor Dental Group")});
    search->setText(QStringLiteral("group dental"));
    QVERIFY(listed(list).isEmpty());
    // A numeric name is searched through its digits, so "11" finds 4110.
    search->setText(QStringLiteral("11"));
    QCOMPARE(listed(list), QStringList{QStringLiteral("4110")});
    search->clear();
    QCOMPARE(listed(list), all);

    // After this search row 0 is "Greenway Property Management". The result must be its id "61"; a
    // dialog that used the row number on the full list would give "57".
    search->setText(QStringLiteral("green"));
    const QRect row = list->visualItemRect(list->item(0));
    // An item view receives its mouse events on the viewport, and visualItemRect() is given in the
    // viewport's coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    QCoro::waitFor(std::move(waiting));
    QCOMPARE(chosen, std::optional<Json::Value>(Json::Value("61")));
    QCOMPARE(_navigator->top(), _screen);
}

void TestComponents::singleSelectionDialogDismissedGivesNull()
{
    std::optional<Json::Value> chosen;
    QCoro::Task<> waiting = into(chosen, showSingleSelectionDialog(_screen, choices(), Json::Value(), QString()));
    QTest::mouseClick(topDialog()->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5));
    QCoro::waitFor(std::move(waiting));
    // Dismissing completes the task with a JSON null. The optional must hold that null; an empty
    // optional would mean the task never came to its end.
    QCOMPARE(chosen, std::optional<Json::Value>(Json::Value()));
}

// The dropdown shows a name only if an option has the very same id, kind included, and that option
// has a name. In the other cases it shows the hint.
void TestComponents::singleDropdownShowsTheChoiceOrTheHint_data()
{
    QTest::addColumn<Json::Value>("selected");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("hint");

    QTest::newRow("a match") << Json::Value("61") << "Greenway Property Management" << false;
    QTest::newRow("a number id") << Json::Value(62) << "4110" << false;
    QTest::newRow("no selection") << Json::Value() << "Choose a number" << true;
    QTest::newRow("not among the items") << Json::Value("99") << "Choose a number" << true;
    // The number 61 does not match the text "61", although both read the same.
    QTest::newRow("same text, other kind") << Json::Value(61) << "Choose a number" << true;
    // The id is found, but without a name there is nothing to show, so the hint stays.
    QTest::newRow("a match without a name") << Json::Value("63") << "Choose a number" << true;
}

void TestComponents::singleDropdownShowsTheChoiceOrTheHint()
{
    QFETCH(Json::Value, selected);
    QFETCH(QString, shown);
    QFETCH(bool, hint);

    // The dropdown comes back without a parent, so the test owns and deletes it.
    std::unique_ptr<SingleDropdown> dropdown(
        buildSingleDropdown(_screen, choices(), QStringLiteral("Choose a number"), {}, selected));
    QCOMPARE(dropdown->shownText(), shown);
    QCOMPARE(dropdown->showsHint(), hint);
}

// Opens the dropdown twice, choosing once and dismissing once. Both outcomes reach the callback,
// so a receiver has to cope with a null id.
void TestComponents::singleDropdownHandsOnEveryResult()
{
    QList<Json::Value> results;
    SingleDropdown *dropdown = buildSingleDropdown(
        _screen, choices(), QStringLiteral("Choose a number"), [&](const Json::Value &id) { results.append(id); },
        Json::Value());
    dropdown->setParent(_screen);
    // The screen has no layout here, so the dropdown needs a size and place of its own before it
    // can be pressed.
    dropdown->setGeometry(10, 10, 300, 48);
    dropdown->show();

    QTest::mouseClick(dropdown, Qt::LeftButton);
    QWidget *dialog = topDialog();
    QVERIFY(labelWith(dialog, QStringLiteral("Choose a number")));
    auto *list = dialog->findChild<QListWidget *>();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    // The callback runs after the dialog's task has resumed, so the result is polled for.
    QTRY_COMPARE(results, QList<Json::Value>{Json::Value("57")});

    QTest::mouseClick(dropdown, Qt::LeftButton);
    QTest::keyClick(topDialog()->parentWidget(), Qt::Key_Escape);
    // The dismissal adds a null after the first choice; it is neither swallowed nor replaced by
    // the earlier id.
    QTRY_COMPARE(results, (QList<Json::Value>{Json::Value("57"), Json::Value()}));
}

// Checks a button made with nothing but a text and an action, then one with changed options, and
// how both behave in the same column.
void TestComponents::defaultButtonDefaultsAndOptions()
{
    int presses = 0;
    DefaultButton *plain = defaultButton([&] { ++presses; }, QStringLiteral("Log out"));
    QCOMPARE(plain->text(), QStringLiteral("LOG OUT"));
    QCOMPARE(plain->fillColor(), QColor::fromRgba(0xFF6758EA));
    QCOMPARE(plain->height(), 50);
    QCOMPARE(plain->font().pixelSize(), 20);
    QCOMPARE(plain->font().weight(), QFont::DemiBold);
    QCOMPARE(plain->options().radius, 30);
    QCOMPARE(plain->options().textColor, QColor(Qt::white));
    QCOMPARE(plain->options().borderColor, QColor(Qt::transparent));

    DefaultButtonOptions options;
    // An option without a colour falls back to the main colour, the same one the plain button has.
    options.color = std::nullopt;
    options.weight = 150;
    options.isUpperCase = false;
    DefaultButton *narrow = defaultButton({}, QStringLiteral("Save"), options);
    QCOMPARE(narrow->fillColor(), QColor::fromRgba(0xFF6758EA));
    QCOMPARE(narrow->text(), QStringLiteral("Save"));

    // Without a width it spans what its layout gives; with one it keeps it.
    auto *column = new QVBoxLayout(_screen);
    column->addWidget(plain);
    column->addWidget(narrow);
    // The window is 900 pixels wide and the layout keeps its margins, so the width ends somewhat
    // below 900. It is polled for because the layout is applied through the event loop.
    QTRY_VERIFY(plain->width() > 800);
    QCOMPARE(narrow->width(), 150);
    QTest::mouseClick(plain, Qt::LeftButton);
    QCOMPARE(presses, 1);
}

// Covers the field's ties to its surroundings: text flows both ways between field and controller,
// validation sets and clears the error, and Return and the suffix button each call their action.
void TestComponents::defaultFormFieldBindsValidatesAndSubmits()
{
    TextEditingController controller(QStringLiteral("dana"));
    QStringList submitted;
    int suffixPresses = 0;
    DefaultFormFieldOptions options;
    options.isPassword = true;
    options.suffix = MaterialIcon::check;
    options.suffixPressed = [&] { ++suffixPresses; };
    DefaultFormField *field = defaultFormField(
        &controller, QStringLiteral("Password"), [&](const QString &text) { submitted.append(text); },
        KeyboardType::visiblePassword,
        [](const QString &text) -> std::optional<QString> {
            // Six characters are the limit: "dana" has four and fails, "dana-2026" has nine and
            // passes.
            if (text.size() < 6)
                return QStringLiteral("Too short");
            return std::nullopt;
        },
        options);
    field->setParent(_screen);
    field->show();

    QCOMPARE(field->edit()->text(), QStringLiteral("dana"));
    // The echo mode hides the characters on screen; text() still returns them as typed, which the
    // check above uses.
    QCOMPARE(field->edit()->echoMode(), QLineEdit::Password);
    QCOMPARE(field->label()->text(), QStringLiteral("Password"));
    QVERIFY(!field->validate());
    QCOMPARE(field->errorText(), QStringLiteral("Too short"));

    QTest::keyClicks(field->edit(), QStringLiteral("-2026"));
    // Typing reaches the controller without a submit or a validation in between.
    QCOMPARE(controller.text(), QStringLiteral("dana-2026"));
    QVERIFY(field->validate());
    // A successful validation also removes the message left by the failed one.
    QCOMPARE(field->errorText(), QString());
    QTest::keyClick(field->edit(), Qt::Key_Return);
    QCOMPARE(submitted, QStringList{QStringLiteral("dana-2026")});

    // The other direction: setting the controller's text replaces what the field shows.
    controller.setText(QStringLiteral("reset"));
    QCOMPARE(field->edit()->text(), QStringLiteral("reset"));
    QTest::mouseClick(field->suffixButton(), Qt::LeftButton);
    QCOMPARE(suffixPresses, 1);
}

// The divider is 200 pixels wide and leaves a gap at its start. Pixel 10 lies in the gap and pixel
// 190 on the line; from right to left the two change places.
void TestComponents::dividerIsIndentedAtTheStart_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<int>("blankX");
    QTest::addColumn<int>("lineX");

    QTest::newRow("left to right") << Qt::LeftToRight << 10 << 190;
    QTest::newRow("right to left") << Qt::RightToLeft << 190 << 10;
}

void TestComponents::dividerIsIndentedAtTheStart()
{
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(int, blankX);
    QFETCH(int, lineX);

    std::unique_ptr<QWidget> divider(myDivider());
    divider->setLayoutDirection(direction);
    // The height of one pixel makes row 0 the whole divider, so the two sampled points are enough.
    divider->resize(200, 1);
    QCOMPARE(divider->height(), 1);
    const QImage image = divider->grab().toImage();
    QCOMPARE(image.pixelColor(lineX, 0), QColor::fromRgba(0xFFEEEEEE));
    QVERIFY(image.pixelColor(blankX, 0) != QColor::fromRgba(0xFFEEEEEE));
}

// displayToast() is given no widget, so it has to find the window by itself. The test looks for
// the label anywhere below _window.
void TestComponents::failedLoginToast()
{
    displayToast();
    auto *toast = _window->findChild<QLabel *>(QStringLiteral("toast"));
    QVERIFY(toast);
    QVERIFY(toast->isVisible());
    QCOMPARE(toast->text(), QStringLiteral("Login failed. Please check your credentials and try again."));
    QCOMPARE(toast->palette().color(QPalette::WindowText), QColor::fromRgba(0xFF1B1642));
    QCOMPARE(toast->font().pixelSize(), 16);
    // The bottom edge of the toast must lie in the lower half of the window; its exact place is
    // left open.
    QVERIFY(toast->geometry().bottom() > _window->height() / 2);
}

QTEST_MAIN(TestComponents)
#include "test_components.moc"
