// The UI platform layer: the navigator's routes, popups and the snack-bar host.
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "platform/snack_bar_host.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <QCoroTask>

using namespace std::chrono_literals;

// Lets RouteKind be the type of a test data column, as popupPlaces_data() needs. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(RouteKind)

namespace {

// Lets a test watch a route's result while it goes on driving the navigator. An empty out means
// the route is still open; a route that ended with nothing leaves an invalid QVariant in it. Since
// out is held by reference, it has to outlive the task.
template <typename T> QCoro::Task<> into(std::optional<T> &out, QCoro::Task<T> task)
{
    out.emplace(co_await std::move(task));
}

// Presses at from, drags by the offset and lets go, all on the widget.
void drag(QWidget *widget, QPoint from, QPoint by)
{
    // Each point is relative to the widget as it stands at that call. A widget that moves along
    // with the drag therefore sends the pointer further than the offset says.
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    QTest::mouseMove(widget, from + by / 2);
    QTest::mouseMove(widget, from + by);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, from + by);
}

// The top of a sheet with a grab handle.
int sheetTop(const QWidget *content)
{
    // The handle's strip lies above the content in the same sheet, so the sheet begins that much
    // higher than its content.
    return content->geometry().top() - Navigator::sheetHandleHeight;
}

// A popup's content of a fixed size.
QWidget *box(int width, int height)
{
    auto *widget = new QWidget;
    widget->setFixedSize(width, height);
    return widget;
}

} // namespace

class TestNavigator : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pushResolvesWithThePoppedValueAndHidesPagesBelow();
    void firstRouteIsNeverPopped();
    void pushAndRemoveAllKeepsOnlyTheNewPage();
    void popUntilFirstClosesEverythingAbove();
    void popupKeepsThePageBelowVisible();
    void deletedWidgetLeavesTheStack();
    void barrierAndEscape_data();
    void barrierAndEscape();
    void popupPlaces_data();
    void popupPlaces();
    void ofFindsTheNearestNavigatorElseTheApplicationOne();
    void destroyedNavigatorResolvesItsRoutesWithNothing();
    void sheetOpensAtItsShareAndDragsWithinItsRange();
    void sheetDraggedDown_data();
    void sheetDraggedDown();

    void snackBarsShowOneAfterAnother();
    void progressCircleTurnsOnlyWhileShown();

private:
    std::unique_ptr<QWidget> _window;
    Navigator *_navigator = nullptr;
};

void TestNavigator::init()
{
    _window = std::make_unique<QWidget>();
    _window->resize(800, 600);
    // No page is opened here: each test builds its own stack, starting with the route that cannot
    // be popped.
    _navigator = new Navigator(_window.get());
    _navigator->resize(800, 600);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void TestNavigator::cleanup()
{
    // Destroying the window takes the navigator and all its routes with it.
    _window.reset();
    // Routes still awaited are told that they are gone on the next turn.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void TestNavigator::pushResolvesWithThePoppedValueAndHidesPagesBelow()
{
    auto *first = new QWidget;
    auto *second = new QWidget;
    _navigator->open(first);
    std::optional<QVariant> result;
    // The coroutine runs to its first wait at once, so the page is on the stack before the depth
    // is checked. Unlike open(), push() gives a task to wait on for the value.
    QCoro::Task<> waiting = into(result, _navigator->push(second));
    QCOMPARE(_navigator->depth(), 2);
    QCOMPARE(_navigator->top(), second);
    QVERIFY(second->isVisible());
    QVERIFY(!first->isVisible());

    _navigator->pop(QStringLiteral("saved"));
    QCoro::waitFor(std::move(waiting));
    // Compares the optional itself, so a result that never came fails too.
    QCOMPARE(result, QVariant(QStringLiteral("saved")));
    QCOMPARE(_navigator->depth(), 1);
    QVERIFY(first->isVisible());
}

void TestNavigator::firstRouteIsNeverPopped()
{
    auto *only = new QWidget;
    _navigator->open(only);
    // Both ways of going back must do nothing when only the first route is left.
    _navigator->pop();
    _navigator->popUntilFirst();
    QCOMPARE(_navigator->depth(), 1);
    QCOMPARE(_navigator->top(), only);
    QVERIFY(!_navigator->canPop());
}

void TestNavigator::pushAndRemoveAllKeepsOnlyTheNewPage()
{
    // The QPointer turns null when the widget is destroyed, which is how the test sees that the
    // removed page is gone.
    QPointer<QWidget> first = new QWidget;
    _navigator->open(first);
    std::optional<QVariant> below;
    QCoro::Task<> waitingBelow = into(below, _navigator->push(new QWidget));
    auto *last = new QWidget;
    // The task is held but not waited for, since its page is still open when the test ends.
    QCoro::Task<QVariant> replaced = _navigator->pushAndRemoveAll(last);
    QCOMPARE(_navigator->routes(), QList<QWidget *>{last});
    // The removed routes end with nothing and their widgets go.
    QCoro::waitFor(std::move(waitingBelow));
    QCOMPARE(below, QVariant());
    // The widget may be deleted only on a later turn of the event loop, so this retries.
    QTRY_VERIFY(first.isNull());
    // Back cannot reach an earlier screen.
    _navigator->pop();
    QCOMPARE(_navigator->top(), last);
}

void TestNavigator::popUntilFirstClosesEverythingAbove()
{
    auto *first = new QWidget;
    _navigator->open(first);
    _navigator->open(new QWidget);
    RouteOptions dialog;
    dialog.kind = RouteKind::Dialog;
    _navigator->open(box(100, 100), dialog);
    // Pages and dialogs are closed alike, whatever their kind.
    _navigator->popUntilFirst();
    QCOMPARE(_navigator->routes(), QList<QWidget *>{first});
    QVERIFY(first->isVisible());
}

void TestNavigator::popupKeepsThePageBelowVisible()
{
    auto *page = new QWidget;
    _navigator->open(page);
    RouteOptions dialog;
    dialog.kind = RouteKind::Dialog;
    QWidget *popup = box(200, 100);
    _navigator->open(popup, dialog);
    QVERIFY(page->isVisible());
    QVERIFY(popup->isVisible());

    // A page pushed over the popup hides it and the page below.
    auto *cover = new QWidget;
    _navigator->open(cover);
    QVERIFY(!page->isVisible());
    QVERIFY(!popup->isVisible());
    // Closing the cover must bring back both, the popup and the page it stands over, and not just
    // the topmost route.
    _navigator->pop();
    QVERIFY(page->isVisible());
    QVERIFY(popup->isVisible());
}

void TestNavigator::deletedWidgetLeavesTheStack()
{
    _navigator->open(new QWidget);
    auto *gone = new QWidget;
    std::optional<QVariant> result;
    QCoro::Task<> waiting = into(result, _navigator->push(gone));
    // Deleted behind the navigator's back. The stack must shrink at once, and the waiting task
    // must still end, with nothing.
    delete gone;
    QCOMPARE(_navigator->depth(), 1);
    QCoro::waitFor(std::move(waiting));
    QCOMPARE(result, QVariant());
}

void TestNavigator::barrierAndEscape_data()
{
    QTest::addColumn<bool>("dismissible");
    QTest::addColumn<QPoint>("press"); // in the navigator; (-1, -1) for Escape
    QTest::addColumn<bool>("closes");

    QTest::newRow("press on the barrier") << true << QPoint(10, 10) << true;
    // The dialog of 300 by 200 is centred in 800 by 600 and covers (250, 200) to (549, 399), so
    // (400, 300) hits it and (10, 10) hits the barrier.
    QTest::newRow("press on the dialog") << true << QPoint(400, 300) << false;
    QTest::newRow("escape") << true << QPoint(-1, -1) << true;
    QTest::newRow("barrier of an undismissable dialog") << false << QPoint(10, 10) << false;
    QTest::newRow("escape on an undismissable dialog") << false << QPoint(-1, -1) << false;
}

void TestNavigator::barrierAndEscape()
{
    QFETCH(bool, dismissible);
    QFETCH(QPoint, press);
    QFETCH(bool, closes);

    _navigator->open(new QWidget);
    RouteOptions options;
    options.kind = RouteKind::Dialog;
    options.dismissible = dismissible;
    QWidget *dialog = box(300, 200);
    std::optional<QVariant> result;
    QCoro::Task<> waiting = into(result, _navigator->push(dialog, options));
    // The popup's parent spans the navigator and takes the keys and the presses beside the popup.
    QWidget *layer = dialog->parentWidget();
    if (press.x() < 0) {
        QTest::keyClick(layer, Qt::Key_Escape);
    } else {
        // childAt() gives null where no child lies, and the layer itself is then pressed.
        // mapFrom() turns the point into the target's own coordinates: (400, 300) is (150, 100) in
        // a dialog at (250, 200).
        QWidget *target = layer->childAt(press) ? layer->childAt(press) : layer;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(layer, press));
    }
    QCOMPARE(_navigator->depth(), closes ? 1 : 2);
    // A popup that stayed open is closed here with a known value. The wait below would otherwise
    // not end, and the value proves that nothing closed the popup earlier.
    if (!closes)
        _navigator->close(dialog, QStringLiteral("kept"));
    QCoro::waitFor(std::move(waiting));
    QCOMPARE(result, closes ? QVariant() : QVariant(QStringLiteral("kept")));
}

void TestNavigator::popupPlaces_data()
{
    QTest::addColumn<RouteKind>("kind");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<QRect>("place");

    // (800 - 300) / 2 = 250 and (600 - 200) / 2 = 200.
    QTest::newRow("dialog in the middle") << RouteKind::Dialog << Qt::LeftToRight << QRect(250, 200, 300, 200);
    // Only the height comes from the size hint. The sheet is 640 wide and centred, (800 - 640) / 2
    // = 80, and stands on the bottom edge at 600 - 200 = 400.
    QTest::newRow("bottom sheet") << RouteKind::BottomSheet << Qt::LeftToRight << QRect(80, 400, 640, 200);
    QTest::newRow("start drawer") << RouteKind::StartDrawer << Qt::LeftToRight << QRect(0, 0, 300, 600);
    QTest::newRow("end drawer") << RouteKind::EndDrawer << Qt::LeftToRight << QRect(500, 0, 300, 600);
    // The start side follows the layout direction, so the drawer moves to the right edge at 800 -
    // 300 = 500.
    QTest::newRow("start drawer, right to left") << RouteKind::StartDrawer << Qt::RightToLeft
                                                 << QRect(500, 0, 300, 600);
}

void TestNavigator::popupPlaces()
{
    QFETCH(RouteKind, kind);
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(QRect, place);

    _navigator->setLayoutDirection(direction);
    _navigator->open(new QWidget);
    RouteOptions options;
    options.kind = kind;
    // Sheets and dialogs take the content's size hint; drawers its width.
    struct Sized : QWidget {
        // A hint and not a fixed size, so that the navigator can stretch a drawer to the full
        // height of 600.
        QSize sizeHint() const override { return {300, 200}; }
    };
    auto *sized = new Sized;
    _navigator->open(sized, options);
    QCOMPARE(sized->geometry(), place);
}

void TestNavigator::ofFindsTheNearestNavigatorElseTheApplicationOne()
{
    auto *page = new QWidget;
    _navigator->open(page);
    auto *inner = new QWidget(page);
    QCOMPARE(Navigator::of(inner), _navigator);

    // Has no navigator among its parents, so only the application's one can be found for it.
    QWidget loose;
    Navigator::setNavigatorKey(nullptr);
    QCOMPARE(Navigator::of(&loose), nullptr);
    Navigator::setNavigatorKey(_navigator);
    QCOMPARE(Navigator::of(&loose), _navigator);
    QCOMPARE(Navigator::of(nullptr), _navigator);
    // The key is static and shared by all tests, so it must not go on pointing at a navigator that
    // cleanup() destroys.
    Navigator::setNavigatorKey(nullptr);
}

void TestNavigator::destroyedNavigatorResolvesItsRoutesWithNothing()
{
    _navigator->open(new QWidget);
    std::optional<QVariant> result;
    QCoro::Task<> waiting = into(result, _navigator->push(new QWidget));
    // Deleting a child takes it off its parent's list, so _window will not delete it again in
    // cleanup().
    delete _navigator;
    _navigator = nullptr;
    QCoro::waitFor(std::move(waiting));
    QCOMPARE(result, QVariant());
}

void TestNavigator::sheetOpensAtItsShareAndDragsWithinItsRange()
{
    _navigator->open(new QWidget);
    RouteOptions options;
    options.kind = RouteKind::BottomSheet;
    // Opens at 80 % of the height, can be dragged between 50 % and 95 %, and has both a handle and
    // drag to close.
    options.sheet = {0.8, 0.5, 0.95, true, true};
    auto *content = new QWidget;
    _navigator->open(content, options);
    QWidget *layer = content->parentWidget();
    // 80 % of 600, the handle's strip above the content.
    QCOMPARE(sheetTop(content), 120);
    // QRect's bottom is the last row inside, so a sheet reaching the edge of 600 ends at 599.
    QCOMPARE(content->geometry().bottom(), 599);
    QCOMPARE(layer->grab().toImage().pixelColor(400, 120 + 12), QColor::fromRgba(0xFFE0E0E0));

    // Up by the handle: held at 95 %.
    drag(layer, QPoint(400, 132), QPoint(0, -300));
    // 95 % of 600 is 570, which leaves the top at 30. Without the limit, the drag by 300 would
    // have put it at 120 - 300 = -180.
    QCOMPARE(sheetTop(content), 30);
    // Down from the content itself: held at 50 %, and it stays open.
    drag(content, QPoint(200, 100), QPoint(0, 280));
    QCOMPARE(sheetTop(content), 300);
    QCOMPARE(_navigator->depth(), 2);
    // The share is kept when the window changes.
    _navigator->resize(800, 800);
    // Half of the new height of 800; a sheet that kept its 300 pixels would start at 500.
    QCOMPARE(sheetTop(content), 400);
    // A press on the barrier still closes it.
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(_navigator->depth(), 1);
}

void TestNavigator::sheetDraggedDown_data()
{
    QTest::addColumn<bool>("resizable");
    QTest::addColumn<bool>("dragToClose");
    QTest::addColumn<int>("down");
    QTest::addColumn<bool>("closes");
    // The sheet stands at 50 %: 300 high.
    QTest::newRow("resizable, past half its height below") << true << true << 160 << true;
    // The limit is half of 300, so a drag of 160 closes the sheet and one of 140 lets it go back.
    QTest::newRow("resizable, less than half: back in place") << true << true << 140 << false;
    QTest::newRow("resizable, closing not asked for") << true << false << 400 << false;
    QTest::newRow("fixed, past half its height") << false << true << 160 << true;
    QTest::newRow("fixed, less than half") << false << true << 140 << false;
    QTest::newRow("fixed, closing not asked for") << false << false << 400 << false;
}

void TestNavigator::sheetDraggedDown()
{
    QFETCH(bool, resizable);
    QFETCH(bool, dragToClose);
    QFETCH(int, down);
    QFETCH(bool, closes);

    _navigator->open(new QWidget);
    RouteOptions options;
    options.kind = RouteKind::BottomSheet;
    options.sheet.height = 0.5;
    // A fixed sheet is one whose minHeight and maxHeight are left at their defaults.
    if (resizable) {
        options.sheet.minHeight = 0.5;
        options.sheet.maxHeight = 0.95;
    }
    options.sheet.handle = true;
    options.sheet.dragToClose = dragToClose;
    auto *content = new QWidget;
    std::optional<QVariant> result;
    QCoro::Task<> waiting = into(result, _navigator->push(content, options));
    QWidget *layer = content->parentWidget();
    QCOMPARE(sheetTop(content), 300);

    // The sheet's top is at 300, so the press lands 12 pixels below it, on the handle.
    QTest::mousePress(layer, Qt::LeftButton, {}, QPoint(400, 312));
    // The resizable sheet already stands at its lowest share, so this drag goes below its range
    // from the first pixel. Dragged by 160, the top is at 460.
    QTest::mouseMove(layer, QPoint(400, 312 + down));
    // The sheet follows the pointer down while closing is allowed.
    QCOMPARE(sheetTop(content), dragToClose ? 300 + down : 300);
    // Whether the sheet closes is decided on letting go; until then it only follows the pointer.
    QTest::mouseRelease(layer, Qt::LeftButton, {}, QPoint(400, 312 + down));
    QCOMPARE(_navigator->depth(), closes ? 1 : 2);
    if (!closes) {
        // Not closed, so it must have gone back to where it stood.
        QCOMPARE(sheetTop(content), 300);
        _navigator->close(content, QStringLiteral("kept"));
    }
    QCoro::waitFor(std::move(waiting));
    QCOMPARE(result, closes ? QVariant() : QVariant(QStringLiteral("kept")));
}

void TestNavigator::snackBarsShowOneAfterAnother()
{
    auto *host = new SnackBarHost(_window.get());
    // The last value asks for the check icon. The second bar leaves it out and is later found to
    // have one label only.
    host->showSnackBar({QStringLiteral("First"), QColor(Qt::red), 150ms, true});
    host->showSnackBar({QStringLiteral("Second"), QColor(Qt::green), 150ms});
    QWidget *first = host->current();
    QVERIFY(first);
    // The first bar is shown at once and no longer counts as queued.
    QCOMPARE(host->queued(), 1);
    QStringList texts;
    for (const QLabel *label : first->findChildren<QLabel *>())
        texts.append(label->text());
    QVERIFY(texts.contains(QStringLiteral("First")));
    // The check icon stands before the text: a second, picture-only label.
    QCOMPARE(first->findChildren<QLabel *>().size(), 2);
    // Floating at the bottom, inside the margins.
    QCOMPARE(first->geometry().left(), 15);
    // The last row of the window is height - 1, so height - 11 leaves a margin of 10 pixels below
    // the bar.
    QCOMPARE(first->geometry().bottom(), _window->height() - 11);

    // There may be a moment with no bar between the two, so current() is tested for null as well.
    // The first bar may be deleted by now: its pointer is compared and must not be used otherwise.
    QTRY_VERIFY(host->current() && host->current() != first);
    QCOMPARE(host->current()->findChildren<QLabel *>().size(), 1);
    QCOMPARE(host->current()->findChildren<QLabel *>().constFirst()->text(), QStringLiteral("Second"));
    QCOMPARE(host->queued(), 0);
    QTRY_VERIFY(!host->current());
}

void TestNavigator::progressCircleTurnsOnlyWhileShown()
{
    auto *circle = new ProgressCircle(16, 2, Qt::white, _window.get());
    QCOMPARE(circle->size(), QSize(16, 16));
    QCOMPARE(circle->color(), QColor(Qt::white));
    circle->show();
    const QImage before = circle->grab().toImage();
    QTest::qWait(200);
    // grab() paints the circle as it is at that moment, so two different images mean that it has
    // turned.
    QVERIFY(circle->grab().toImage() != before);
    circle->hide();
    // grab() paints a hidden widget too, so equal images show that the turning has stopped, not
    // merely that nothing is on screen.
    const QImage hidden = circle->grab().toImage();
    QTest::qWait(100);
    QCOMPARE(circle->grab().toImage(), hidden);
}

QTEST_MAIN(TestNavigator)
#include "test_navigator.moc"
