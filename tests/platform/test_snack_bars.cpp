// Snack bars with an action or sticky, and the plain text of bars and toasts.
#include "platform/snack_bar_host.h"
#include "platform/toast.h"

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
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(label);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

QLabel *textOf(QWidget *bar)
{
    // The text is the only label of a bar without icons.
    const QList<QLabel *> labels = bar->findChildren<QLabel *>();
    return labels.size() == 1 ? labels.constFirst() : nullptr;
}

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

private:
    std::unique_ptr<QWidget> _window;
    SnackBarHost *_host = nullptr;
};

void TestSnackBars::init()
{
    _window = std::make_unique<QWidget>();
    _window->resize(800, 600);
    _host = new SnackBarHost(_window.get());
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void TestSnackBars::cleanup()
{
    _window.reset();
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
    QCOMPARE(_host->queued(), 1);

    auto *close = shown->findChild<QToolButton *>(QStringLiteral("snackBarClose"));
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(_host->current() && _host->current() != shown);
    QCOMPARE(textOf(_host->current())->text(), QStringLiteral("Next"));
    QCOMPARE(_host->queued(), 0);
}

void TestSnackBars::actionRunsOnceClosesTheBarAndTheNextFollows()
{
    int runs = 0;
    SnackBar bar = plain(QStringLiteral("File saved to Downloads"), 20ms);
    bar.action = SnackBarAction{QStringLiteral("Open"), QColor(), [&runs] { ++runs; }};
    _host->showSnackBar(bar);
    _host->showSnackBar(plain(QStringLiteral("Next"), 20ms));
    QPointer<QWidget> shown = _host->current();
    QTest::qWait(100);
    QCOMPARE(_host->current(), shown.data());

    QPointer<QPushButton> action = shown->findChild<QPushButton *>(QStringLiteral("snackBarAction"));
    QVERIFY(action);
    QTest::mouseClick(action, Qt::LeftButton);
    // A second press before the bar is gone does nothing.
    if (action)
        action->click();
    QCOMPARE(runs, 1);
    QVERIFY(_host->current() != shown);
    QCOMPARE(textOf(_host->current())->text(), QStringLiteral("Next"));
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

QTEST_MAIN(TestSnackBars)
#include "test_snack_bars.moc"
