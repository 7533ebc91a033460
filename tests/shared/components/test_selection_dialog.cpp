// The tick dialog's options: its parts as each option asks, and what each set of buttons answers.
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "shared/components/selection_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

// Opens the tick dialog on a Navigator in a shown window, checks the parts that the options ask
// for, and then ticks, types and clicks to see what the dialog answers. showSelectionDialog()
// returns a coroutine task while the dialog is already on top of the navigator, so each test keeps
// the task, works on the widgets found by object name, ends the dialog and only then waits for the
// task. An empty optional means the dialog was left without an answer, while an empty list is an
// answer. The metatype declarations let the data tables carry these types.
Q_DECLARE_METATYPE(SelectionDialogOptions)
Q_DECLARE_METATYPE(SelectionButtons)

namespace {

// The second person has no subtitle on purpose: partsFollowTheOptions() compares the height of
// that row with the first one, which has a subtitle.
const QList<ChoiceItem> people = {{QStringLiteral("1"), QStringLiteral("Ann Keller"), QStringLiteral("Manager")},
                                  {QStringLiteral("2"), QStringLiteral("Bob Tremblay")},
                                  {QStringLiteral("3"), QStringLiteral("Omar Haddad"), QStringLiteral("4 members")}};

QPixmap glyph(MaterialIcon::Glyph icon)
{
    return MaterialIcon::pixmap(icon, 20, Qt::black);
}

// Starts from the default options with a title and applies the change to them, so each data row
// names only what differs from the defaults.
SelectionDialogOptions with(const std::function<void(SelectionDialogOptions &)> &change)
{
    SelectionDialogOptions options;
    options.title = QStringLiteral("Members");
    change(options);
    return options;
}

// "name=text" for every push button of the dialog, in its order.
QStringList buttons(const QWidget *dialog)
{
    QStringList shown;
    for (const QPushButton *button : dialog->findChildren<QPushButton *>())
        shown.append(button->objectName() + u'=' + button->text());
    return shown;
}

} // namespace

// The two _data() methods feed the tests of the same name, one checking the look and the other the
// answers. The last two tests follow a dialog through searches, where rows come and go while it is
// open.
class TestSelectionDialog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void partsFollowTheOptions_data();
    void partsFollowTheOptions();
    void buttonsAnswer_data();
    void buttonsAnswer();
    void emptyStateShowsWhileNoRowIsVisible();
    void ticksSurviveSearches();

private:
    // Asks the navigator each time, so it returns the dialog while one is open and the page below
    // once it has closed.
    QWidget *top() const { return _navigator->top(); }
    // Looked up anew on each call, because some tests open several dialogs one after the other and
    // each has its own list.
    QListWidget *rows() const { return top()->findChild<QListWidget *>(QStringLiteral("rows")); }

    // Owns the navigator as its child, so resetting the window in cleanup() also deletes the
    // navigator and what it shows.
    std::unique_ptr<QWidget> _window;
    Navigator *_navigator = nullptr;
};

void TestSelectionDialog::init()
{
    _window = std::make_unique<QWidget>();
    // The width matters to the data: a width share of 0.9 is expected to give a dialog of 900
    // pixels.
    _window->resize(1000, 800);
    _navigator = new Navigator(_window.get());
    _navigator->resize(1000, 800);
    // A plain page at the bottom, so that top() still returns a widget after a dialog has closed.
    _navigator->open(new QWidget);
    _window->show();
    // The tests check visibility and send mouse and key events, so they start only once the window
    // is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void TestSelectionDialog::cleanup()
{
    _window.reset();
}

void TestSelectionDialog::partsFollowTheOptions_data()
{
    QTest::addColumn<SelectionDialogOptions>("options");
    QTest::addColumn<QString>("search"); // the hint; "-": no search field
    QTest::addColumn<bool>("filled");    // grey search field with a divider under it
    QTest::addColumn<bool>("titleIcon");
    QTest::addColumn<int>("listHeight");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("width"); // 0: within the dialog's own limits
    QTest::addColumn<bool>("avatars");
    QTest::addColumn<bool>("subtitles");

    // No option but the title is changed here, so this row pins the defaults: a "Search" hint, a
    // list height of 200 and a single Done button.
    QTest::newRow("filter editors' defaults") << with([](SelectionDialogOptions &) {}) << "Search" << false << false
                                              << 200 << QStringList{"done=Done"} << 0 << false << false;
    QTest::newRow("no search, taller list") << with([](SelectionDialogOptions &o) {
        o.searchHint.reset();
        o.listHeight = 300;
    }) << "-" << false << false << 300 << QStringList{"done=Done"}
                                            << 0 << false << false;
    // The count in "Confirm (1)" comes from the test, which opens the dialog with id 3 already
    // ticked. The width is 0.9 of the 1000 pixel navigator, so 900.
    QTest::newRow("roles: avatars, filled search, count, 90 %") << with([](SelectionDialogOptions &o) {
        o.searchHint = QStringLiteral("Search...");
        o.filledSearch = true;
        o.listHeight = 300;
        o.rowLook = SelectionRowLook::avatar;
        o.avatarIcon = glyph(MaterialIcon::person);
        o.buttons = SelectionButtons::cancelConfirmCount;
        o.widthShare = 0.9;
    }) << "Search..." << true << false << 300 << QStringList{"cancel=Cancel", "confirm=Confirm (1)"}
                                                                << 900 << true << false;
    QTest::newRow("notify: title icon, translated buttons") << with([](SelectionDialogOptions &o) {
        o.titleIcon = glyph(MaterialIcon::person);
        o.searchHint = QStringLiteral("Text search");
        o.listHeight = 300;
        o.buttons = SelectionButtons::cancelConfirm;
        o.cancelText = QStringLiteral("Annuler");
        o.confirmText = QStringLiteral("Confirmer");
    }) << "Text search" << false << true << 300 << QStringList{"cancel=Annuler", "confirm=Confirmer"}
                                                            << 0 << false << false;
    // The save set changes only the text: its button is still named "confirm", which is the name
    // to look it up by.
    QTest::newRow("owners: subtitles, cancel and save") << with([](SelectionDialogOptions &o) {
        o.rowLook = SelectionRowLook::subtitle;
        o.buttons = SelectionButtons::cancelSave;
    }) << "Search" << false << false << 200 << QStringList{"cancel=Cancel", "confirm=Save"}
                                                        << 0 << false << true;
}

void TestSelectionDialog::partsFollowTheOptions()
{
    QFETCH(SelectionDialogOptions, options);
    QFETCH(QString, search);
    QFETCH(bool, filled);
    QFETCH(bool, titleIcon);
    QFETCH(int, listHeight);
    QFETCH(QStringList, buttons);
    QFETCH(int, width);
    QFETCH(bool, avatars);
    QFETCH(bool, subtitles);

    // Keep the task until the end. The dialog is on top as soon as this call returns, so its parts
    // can be checked before anything is awaited.
    QCoro::Task<std::optional<QStringList>> choosing =
        showSelectionDialog(_navigator, people, QStringList{"3"}, options);
    QWidget *dialog = top();
    QCOMPARE(dialog->objectName(), QStringLiteral("multiSelectionDialog"));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("Members"));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("titleIcon")) != nullptr, titleIcon);

    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("search"));
    QCOMPARE(field != nullptr, search != QLatin1String("-"));
    if (field) {
        QCOMPARE(field->placeholderText(), search);
        QCOMPARE(field->styleSheet().contains(QLatin1String("#EEEEEE")), filled);
        const QList<QFrame *> lines = dialog->findChildren<QFrame *>();
        // Labels and lists are frames too, so the mere presence of a QFrame proves nothing. Only a
        // horizontal line shape counts as the divider.
        QCOMPARE(std::any_of(lines.cbegin(), lines.cend(),
                             [](const QFrame *line) { return line->frameShape() == QFrame::HLine; }),
                 filled);
    }
    // The height option applies to the box around the list, not to the list widget itself.
    QCOMPARE(rows()->parentWidget()->height(), listHeight);
    // The leading :: is needed because the fetched column of the same name hides the helper
    // function here.
    QCOMPARE(::buttons(dialog), buttons);
    if (width > 0)
        QCOMPARE(dialog->width(), width);
    else
        QVERIFY(dialog->width() <= 560);

    QCOMPARE(rows()->count(), 3);
    QCOMPARE(rows()->item(0)->text(), QStringLiteral("Ann Keller"));
    QCOMPARE(!rows()->item(0)->icon().isNull(), avatars);
    // The item text holds only the name, so a subtitle shows up through the delegate. Row 0 has a
    // subtitle and row 1 has none; row 0 may be taller only when the options ask for subtitles.
    const QAbstractItemDelegate *delegate = rows()->itemDelegate();
    QStyleOptionViewItem option;
    option.initFrom(rows());
    const int withSubtitle = delegate->sizeHint(option, rows()->model()->index(0, 0)).height();
    const int without = delegate->sizeHint(option, rows()->model()->index(1, 0)).height();
    QCOMPARE(withSubtitle > without, subtitles);

    // Popping the dialog from outside ends it without an answer, so the task completes with an
    // empty optional.
    _navigator->pop();
    QCOMPARE(QCoro::waitFor(std::move(choosing)), std::nullopt);
}

void TestSelectionDialog::buttonsAnswer_data()
{
    QTest::addColumn<SelectionButtons>("set");
    QTest::addColumn<QStringList>("steps"); // "tick:row", "click:button", "dismiss", "escape"
    QTest::addColumn<QString>("answer");    // ids joined by ","; "-": nothing
    QTest::addColumn<QString>("confirmText");

    using B = SelectionButtons;
    // Id 3 is ticked from the start and so comes first. Rows 1 and 0 then add ids 2 and 1, which
    // gives "3,2,1", the order of ticking and not of the list.
    QTest::newRow("done answers in ticking order")
        << B::done << QStringList{"tick:1", "tick:0", "click:done"} << "3,2,1"
        << "Done";
    // Row 2 is id 3, so this step removes the only tick. Done then answers with an empty list,
    // written "", which differs from no answer, written "-".
    QTest::newRow("done after unticking all") << B::done << QStringList{"tick:2", "click:done"} << ""
                                              << "Done";
    QTest::newRow("dismissed by a press beside") << B::done << QStringList{"tick:0", "dismiss"} << "-"
                                                 << "Done";
    QTest::newRow("dismissed by Escape") << B::cancelConfirm << QStringList{"tick:0", "escape"} << "-"
                                         << "Confirm";
    QTest::newRow("cancel answers nothing") << B::cancelConfirm << QStringList{"tick:0", "click:cancel"} << "-"
                                            << "Confirm";
    QTest::newRow("confirm") << B::cancelConfirm << QStringList{"tick:0", "click:confirm"} << "3,1"
                             << "Confirm";
    // The one tick from the start plus two more make 3, both in the button's text and in the
    // answer.
    QTest::newRow("count follows the ticks")
        << B::cancelConfirmCount << QStringList{"tick:0", "tick:1", "click:confirm"} << "3,1,2"
        << "Confirm (3)";
    QTest::newRow("count after unticking") << B::cancelConfirmCount << QStringList{"tick:2", "click:confirm"} << ""
                                           << "Confirm (0)";
    QTest::newRow("count cancelled") << B::cancelConfirmCount << QStringList{"tick:0", "click:cancel"} << "-"
                                     << "Confirm (2)";
    QTest::newRow("save") << B::cancelSave << QStringList{"tick:1", "click:confirm"} << "3,2"
                          << "Save";
    QTest::newRow("save cancelled") << B::cancelSave << QStringList{"click:cancel"} << "-"
                                    << "Save";
}

void TestSelectionDialog::buttonsAnswer()
{
    QFETCH(SelectionButtons, set);
    QFETCH(QStringList, steps);
    QFETCH(QString, answer);
    QFETCH(QString, confirmText);

    SelectionDialogOptions options;
    options.buttons = set;
    QCoro::Task<std::optional<QStringList>> choosing =
        showSelectionDialog(_navigator, people, QStringList{"3"}, options);
    QWidget *dialog = top();
    // The single button of the done set has its own name; the confirming button of the other sets
    // is called "confirm", also when it reads Save.
    const QString confirmName = set == SelectionButtons::done ? QStringLiteral("done") : QStringLiteral("confirm");
    for (const QString &step : std::as_const(steps)) {
        // Takes what follows the first colon: "1" for "tick:1", and an empty text for steps
        // without a colon.
        const QString argument = step.section(u':', 1);
        if (step.startsWith(QLatin1String("tick:"))) {
            QListWidgetItem *row = rows()->item(argument.toInt());
            // A tick step toggles, so "tick:2" unticks the row that was ticked at the start.
            row->setCheckState(row->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        } else if (step.startsWith(QLatin1String("click:"))) {
            auto *button = dialog->findChild<QAbstractButton *>(argument);
            // The text is compared just before the click, when all ticks of the row are made and
            // the dialog still exists.
            if (argument == confirmName)
                QCOMPARE(button->text(), confirmText);
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (step == QLatin1String("dismiss")) {
            // The dialog's parent covers the area around it, and the point (2, 2) lies in its
            // corner, beside the dialog.
            QTest::mouseClick(dialog->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2));
        } else if (step == QLatin1String("escape")) {
            QTest::keyClick(dialog->parentWidget(), Qt::Key_Escape);
        }
    }
    // Returns only once the dialog has ended, so the last step of each data row must be one that
    // closes it.
    const std::optional<QStringList> chosen = QCoro::waitFor(std::move(choosing));
    QCOMPARE(chosen.has_value(), answer != QLatin1String("-"));
    if (chosen)
        QCOMPARE(chosen->join(u','), answer);
    QCOMPARE(top()->objectName() == QLatin1String("multiSelectionDialog"), false);
}

void TestSelectionDialog::emptyStateShowsWhileNoRowIsVisible()
{
    SelectionDialogOptions options;
    options.emptyIcon = glyph(MaterialIcon::search);
    options.emptyText = QStringLiteral("Empty");
    QCoro::Task<std::optional<QStringList>> choosing = showSelectionDialog(_navigator, people, {}, options);
    auto *search = top()->findChild<QLineEdit *>(QStringLiteral("search"));
    auto *empty = top()->findChild<QWidget *>(QStringLiteral("empty"));
    QVERIFY(rows()->isVisible());
    QVERIFY(!empty->isVisible());
    // None of the three names contains "zz", so the list gives way to the panel until the search
    // is cleared.
    search->setText(QStringLiteral("zz"));
    QVERIFY(empty->isVisible());
    QVERIFY(!rows()->isVisible());
    QCOMPARE(top()->findChild<QLabel *>(QStringLiteral("emptyText"))->text(), QStringLiteral("Empty"));
    search->clear();
    QVERIFY(rows()->isVisible());
    _navigator->pop();
    // Finishes the first task before the variable is given the next one.
    QCoro::waitFor(std::move(choosing));

    // No items at all: the panel at once; without the option the list just stays empty.
    choosing = showSelectionDialog(_navigator, {}, {}, options);
    QVERIFY(top()->findChild<QWidget *>(QStringLiteral("empty"))->isVisible());
    _navigator->pop();
    QCoro::waitFor(std::move(choosing));
    // With neither an icon nor a text for the empty state, the panel isn't even created, so there
    // is nothing to find by name.
    choosing = showSelectionDialog(_navigator, {}, {}, SelectionDialogOptions{});
    QVERIFY(!top()->findChild<QWidget *>(QStringLiteral("empty")));
    QVERIFY(rows()->isVisible());
    _navigator->pop();
    QCoro::waitFor(std::move(choosing));
}

void TestSelectionDialog::ticksSurviveSearches()
{
    SelectionDialogOptions options;
    options.buttons = SelectionButtons::cancelConfirmCount;
    QCoro::Task<std::optional<QStringList>> choosing = showSelectionDialog(_navigator, people, {}, options);
    auto *search = top()->findChild<QLineEdit *>(QStringLiteral("search"));
    search->setText(QStringLiteral("OMAR"));
    QCOMPARE(rows()->count(), 1);
    rows()->item(0)->setCheckState(Qt::Checked);
    search->setText(QStringLiteral("ann"));
    // Ann is now at row 0, where Omar was ticked a moment ago. An unticked box here shows that
    // ticks belong to ids and not to row positions.
    QCOMPARE(rows()->item(0)->checkState(), Qt::Unchecked);
    rows()->item(0)->setCheckState(Qt::Checked);
    search->clear();
    QCOMPARE(rows()->item(2)->checkState(), Qt::Checked);
    auto *confirm = top()->findChild<QAbstractButton *>(QStringLiteral("confirm"));
    // The count includes ticks made in earlier searches: Omar under "OMAR" and Ann under "ann".
    QCOMPARE(confirm->text(), QStringLiteral("Confirm (2)"));
    confirm->click();
    // Ids come in ticking order, Omar's 3 before Ann's 1, although the list shows Ann first.
    QCOMPARE(QCoro::waitFor(std::move(choosing)), std::optional<QStringList>({"3", "1"}));
}

QTEST_MAIN(TestSelectionDialog)
#include "test_selection_dialog.moc"
