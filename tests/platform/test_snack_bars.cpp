// Snack bars with an action or sticky, and the plain text of bars and toasts.
#include "platform/snack_bar_host.h"
#include "platform/toast.h"
#include "shared/utilities/readable_text.h"
#include "support/recorders.h"

#include <QAccessible>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// The text a label presents, as assistive technology reads it.
QString shownText(QLabel *label)
{
    // QLabel::text returns the raw string even when the label draws it as markup. The accessible
    // name has rich text reduced to plain text, so a bold "x" would read as "x" without its tags
    // and the comparison would fail.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(label);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

QLabel *textOf(QWidget *bar)
{
    // The text is the only label of a bar without icons.
    const QList<QLabel *> labels = bar->findChildren<QLabel *>();
    // Null for no label or more than one, so a bar that gains an icon label fails here and is not
    // read from the wrong label.
    return labels.size() == 1 ? labels.constFirst() : nullptr;
}

// A bar without an action that is not set sticky, so it leaves by its duration. The default of
// five seconds is long enough for a following bar to be still up when it is checked.
SnackBar plain(const QString &text, std::chrono::milliseconds duration = 5s)
{
    SnackBar bar;
    bar.text = text;
    bar.background = QColor(0xFF323232u);
    bar.duration = duration;
    return bar;
}

} // namespace

class TestSnackBars : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void barsThatStayOutliveTheirDurationUntilClosed_data();
    void barsThatStayOutliveTheirDurationUntilClosed();
    void actionRunsOnceClosesTheBarAndTheNextFollows();
    void actionShowsItsLabelInItsColour();
    void markupShowsAsTyped_data();
    void markupShowsAsTyped();
    void serverTextsAreCut_data();
    void serverTextsAreCut();
    void longTextShowsInFourLinesAndWholeOnTheConsole_data();
    void longTextShowsInFourLinesAndWholeOnTheConsole();

private:
    std::unique_ptr<QWidget> _window;
    // Made anew in init for each test run and not deleted here; the pointer must not be used once
    // cleanup has destroyed the window.
    SnackBarHost *_host = nullptr;
};

void TestSnackBars::init()
{
    _window = std::make_unique<QWidget>();
    _window->resize(800, 600);
    _host = new SnackBarHost(_window.get());
    _window->show();
    // The tests click on buttons and compare geometry, which needs a window that is really on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void TestSnackBars::cleanup()
{
    _window.reset();
    // Objects released with deleteLater would otherwise wait for the next event loop and die
    // during a later test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestSnackBars::barsThatStayOutliveTheirDurationUntilClosed_data()
{
    QTest::addColumn<bool>("sticky");
    QTest::addColumn<bool>("withAction");
    QTest::newRow("action") << false << true;
    QTest::newRow("sticky") << true << false;
    QTest::newRow("sticky with action") << true << true;
}

// Both bars are queued up front. The first has 20 ms but must still be current after 200 ms, and
// the second must wait until the close button is pressed.
void TestSnackBars::barsThatStayOutliveTheirDurationUntilClosed()
{
    QFETCH(bool, sticky);
    QFETCH(bool, withAction);
    SnackBar first = plain(QStringLiteral("First"), 20ms);
    first.sticky = sticky;
    if (withAction)
        first.action = SnackBarAction{QStringLiteral("Open"), QColor(), {}};
    _host->showSnackBar(first);
    _host->showSnackBar(plain(QStringLiteral("Next")));
    QPointer<QWidget> shown = _host->current();
    QVERIFY(shown);

    QTest::qWait(200);
    QCOMPARE(_host->current(), shown.data());
    // The count leaves out the bar on show: two were handed in, one is current and one waits.
    QCOMPARE(_host->queued(), 1);

    auto *close = shown->findChild<QToolButton *>(QStringLiteral("snackBarClose"));
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);
    // Checked straight after the click, with no wait: the next bar has to take over within the
    // click itself. The null check keeps an empty host from passing as a different bar.
    QVERIFY(_host->current() && _host->current() != shown);
    QCOMPARE(textOf(_host->current())->text(), QStringLiteral("Next"));
    QCOMPARE(_host->queued(), 0);
}

void TestSnackBars::actionRunsOnceClosesTheBarAndTheNextFollows()
{
    int runs = 0;
    SnackBar bar = plain(QStringLiteral("File saved to Downloads"), 20ms);
    // The counter is captured by reference, so the action must not run after this function has
    // returned.
    bar.action = SnackBarAction{QStringLiteral("Open"), QColor(), [&runs] { ++runs; }};
    _host->showSnackBar(bar);
    _host->showSnackBar(plain(QStringLiteral("Next"), 20ms));
    QPointer<QWidget> shown = _host->current();
    QTest::qWait(100);
    QCOMPARE(_host->current(), shown.data());

    // The click may delete the button together with its bar. The guarded pointer turns null then,
    // and the second press is skipped.
    QPointer<QPushButton> action = shown->findChild<QPushButton *>(QStringLiteral("snackBarAction"));
    QVERIFY(action);
    QTest::mouseClick(action, Qt::LeftButton);
    // A second press before the bar is gone does nothing.
    if (action)
        action->click();
    QCOMPARE(runs, 1);
    QVERIFY(_host->current() != shown);
    QCOMPARE(textOf(_host->current())->text(), QStringLiteral("Next"));
    // The host has already moved on at this point, but the old bar itself may go later, so its
    // deletion is waited for.
    QTRY_VERIFY(!shown);
    // The next bar keeps its own duration.
    QTRY_VERIFY(!_host->current());
    QCOMPARE(runs, 1);
}

void TestSnackBars::actionShowsItsLabelInItsColour()
{
    SnackBar bar = plain(QStringLiteral("No outstanding balance"));
    bar.background = QColor(0xFFFF9800u);
    bar.action = SnackBarAction{QStringLiteral("View Balance"), QColor(Qt::white), {}};
    _host->showSnackBar(bar);
    auto *action = _host->current()->findChild<QPushButton *>(QStringLiteral("snackBarAction"));
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("View Balance"));
    // Style settings reach a widget's palette when it is polished, so the colour is read only
    // after that.
    action->ensurePolished();
    QCOMPARE(action->palette().color(QPalette::ButtonText), QColor(Qt::white));
    // The action sits between the text and the close button.
    QVERIFY(action->geometry().left() > textOf(_host->current())->geometry().left());
    QVERIFY(action->geometry().right() <
            _host->current()->findChild<QToolButton *>(QStringLiteral("snackBarClose"))->geometry().left());
}

void TestSnackBars::markupShowsAsTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("bold") << QStringLiteral("<b>x</b>");
    QTest::newRow("link") << QStringLiteral("<a href=\"https://evil.example\">Pay here</a>");
    QTest::newRow("picture") << QStringLiteral("Failed <img src=\"file:///etc/passwd\">");
}

// The same text goes through a bar and a toast, as each builds its own label. Both must present
// the tags as characters.
void TestSnackBars::markupShowsAsTyped()
{
    QFETCH(QString, text);
    _host->showSnackBar(plain(text));
    QLabel *bar = textOf(_host->current());
    QVERIFY(bar);
    QCOMPARE(shownText(bar), text);

    auto *toast = qobject_cast<QLabel *>(showToast(_window.get(), text, ToastStyle{Qt::black, Qt::white}));
    QVERIFY(toast);
    QCOMPARE(shownText(toast), text);
}

// The limits are 300 characters and four lines, and the ellipsis comes on top: 301 characters
// become 300 and the ellipsis. Text exactly at a limit stays as it is.
void TestSnackBars::serverTextsAreCut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QString ellipsis(QChar(0x2026));
    const QString full = QString(300, QLatin1Char('a'));
    QTest::newRow("short") << "Failed to save"
                           << "Failed to save";
    QTest::newRow("300 characters") << full << full;
    QTest::newRow("301 characters") << full + QLatin1Char('b') << full + ellipsis;
    QTest::newRow("four lines") << "1\n2\n3\n4"
                                << "1\n2\n3\n4";
    // The cut falls before the fourth line break, so the ellipsis follows the 4 directly and does
    // not start a line of its own.
    QTest::newRow("six lines") << "1\n2\n3\n4\n5\n6" << QStringLiteral("1\n2\n3\n4") + ellipsis;
    // The first 300 characters are 298 letters and two blanks. The blanks are dropped as well,
    // which leaves 298 letters and the ellipsis.
    QTest::newRow("blanks before the cut")
        << QString(298, QLatin1Char('a')) + QStringLiteral("  bc") << QString(298, QLatin1Char('a')) + ellipsis;
    // An emoji across the cut is left out whole.
    QTest::newRow("emoji at the cut") << QString(299, QLatin1Char('a')) + QStringLiteral("\U0001F600!")
                                      << QString(299, QLatin1Char('a')) + ellipsis;
}

void TestSnackBars::serverTextsAreCut()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // Has to exist before the cut, since the console message is written during that call.
    ConsoleRecorder console;
    QCOMPARE(ReadableText::cut(text), shown);
    // The whole text is on the console once it was cut.
    QCOMPARE(console.containsText(text), shown != text);
}

void TestSnackBars::longTextShowsInFourLinesAndWholeOnTheConsole_data()
{
    QTest::addColumn<int>("width");
    // The narrow row leaves less room on a line, so lines made by wrapping have to count towards
    // the limit too, not only the breaks in the text.
    QTest::newRow("wide window") << 800;
    QTest::newRow("narrow window") << 260;
}

void TestSnackBars::longTextShowsInFourLinesAndWholeOnTheConsole()
{
    QFETCH(int, width);
    _window->resize(width, 600);
    QString text = QStringLiteral("Failed to get file from server: ");
    // The opening has 32 characters and each round adds 40, so the loop ends after 500 rounds at
    // 20032 characters, far over both limits.
    while (text.size() < 20000)
        text += QStringLiteral("<p>Not found, and the page goes on.</p>\n");
    ConsoleRecorder console;
    _host->showSnackBar(plain(text));
    QVERIFY(console.containsText(text));
    QLabel *shown = textOf(_host->current());
    QVERIFY(shown);
    // The label breaks its lines where they wrap.
    QVERIFY(QString(shown->text())
                .replace(QLatin1Char('\n'), QLatin1Char(' '))
                .startsWith(QStringLiteral("Failed to get file from server: <p>Not found")));
    // One more than the limit, for the ellipsis.
    QVERIFY(shown->text().size() <= ReadableText::maxCharacters + 1);
    // Four lines have at most three breaks between them, hence fewer breaks than lines.
    QVERIFY(shown->text().count(QLatin1Char('\n')) < ReadableText::maxLines);
    QVERIFY(shown->text().endsWith(QChar(0x2026)));
    const int fiveLines = (ReadableText::maxLines + 1) * shown->fontMetrics().lineSpacing();
    // Four lines, short of a fifth.
    QVERIFY2(shown->height() < fiveLines, qPrintable(QString::number(shown->height())));
    // The bar is as high as its lines, not as its text unwrapped.
    QVERIFY2(_host->current()->height() < fiveLines + 28, qPrintable(QString::number(_host->current()->height())));

    auto *toast = qobject_cast<QLabel *>(showToast(_window.get(), text, ToastStyle{Qt::black, Qt::white}));
    QVERIFY(toast);
    // Unlike the bar's label, the toast holds the cut text unchanged, without line breaks added
    // for wrapping, so it can be compared directly.
    QCOMPARE(toast->text(), ReadableText::cut(text));
}

QTEST_MAIN(TestSnackBars)
#include "test_snack_bars.moc"
