// The picture editor: crop, turn, mirror, and the JPEG bytes it closes with.
#include "platform/image_editor_page.h"
#include "platform/navigator.h"

#include <QCoroTask>
#include <QPushButton>
#include <QTest>

namespace {

// Starts the task and stores its value when it ends. Until then out stays empty, which tells
// "still open" from "closed with an invalid QVariant". The coroutine holds out by reference, so
// out must outlive it, while the task is moved into the coroutine's own frame.
template <typename T> QCoro::Task<> into(std::optional<T> &out, QCoro::Task<T> task)
{
    out.emplace(co_await std::move(task));
}

// Left half red, right half transparent.
QImage halves(QSize size)
{
    // The format needs an alpha channel for the transparent half. For a width of 200, columns 0 to
    // 99 are red and 100 to 199 stay transparent.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width() / 2; ++x)
            image.setPixelColor(x, y, Qt::red);
    }
    return image;
}

// JPEG is lossy, so each channel may be off by up to 39. Alpha is not compared.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

} // namespace

class TestImageEditor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void cropKeepsTheMarkedPart();
    void dragMarksThePartToKeep();
    void turnsAndMirrors();
    void doneGivesJpegBytesOnWhite();
    void goingBackGivesNothing();

private:
    ImageEditorPage *push(QImage image);

    std::unique_ptr<QWidget> _window;
    // A child of _window and destroyed with it; init() makes a new one for each test.
    Navigator *_navigator = nullptr;
    // Filled by into() once the page has closed.
    std::optional<QVariant> _result;
    // A test that waits for the page itself must reset this afterwards. Moving the task out leaves
    // the optional engaged, and cleanup() would then wait on a moved-from task.
    std::optional<QCoro::Task<>> _waiting;
};

void TestImageEditor::init()
{
    _window = std::make_unique<QWidget>();
    _window->resize(800, 600);
    _navigator = new Navigator(_window.get());
    _navigator->resize(800, 600);
    // The first route cannot be popped, so a blank page goes below the editor to let it close.
    _navigator->open(new QWidget);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    _result.reset();
}

void TestImageEditor::cleanup()
{
    // The window goes first: its navigator then ends the routes still open, which lets the wait
    // below finish when a test left the editor open. Waiting before this would never return.
    _window.reset();
    if (_waiting)
        QCoro::waitFor(std::move(*_waiting));
    _waiting.reset();
    QCoreApplication::processEvents();
}

ImageEditorPage *TestImageEditor::push(QImage image)
{
    auto *page = new ImageEditorPage(std::move(image));
    // The coroutine runs up to its first wait at once, so the page is already on the stack when
    // this line is done.
    _waiting.emplace(into(_result, _navigator->push(page)));
    // One turn of the event loop lets pending show and layout events through before a test clicks
    // or measures.
    QTest::qWait(0);
    return page;
}

void TestImageEditor::cropKeepsTheMarkedPart()
{
    ImageEditorPage *page = push(halves(QSize(200, 100)));
    auto *crop = page->findChild<QToolButton *>(QStringLiteral("crop"));
    QVERIFY(!crop->isEnabled());
    // With nothing marked, cropping must leave the picture as it is.
    page->crop();
    QCOMPARE(page->image().size(), QSize(200, 100));

    // A part reaching past the picture is cut to it.
    page->setSelection(QRect(150, 50, 400, 400));
    // The picture is 200 by 100, so from (150, 50) only 200 - 150 = 50 columns and 100 - 50 = 50
    // rows remain.
    QCOMPARE(page->selection(), QRect(150, 50, 50, 50));
    QVERIFY(crop->isEnabled());
    page->setSelection(QRect(10, 20, 60, 40));
    QTest::mouseClick(crop, Qt::LeftButton);
    QCOMPARE(page->image().size(), QSize(60, 40));
    // The new corner is the old pixel (10, 20), which lies in the red half.
    QCOMPARE(page->image().pixelColor(0, 0), QColor(Qt::red));
    // The mark was in the old picture's coordinates, so it must not outlive the crop.
    QVERIFY(page->selection().isEmpty());
    QVERIFY(!crop->isEnabled());
}

void TestImageEditor::dragMarksThePartToKeep()
{
    ImageEditorPage *page = push(halves(QSize(400, 400)));
    auto *view = page->findChild<QLabel *>(QStringLiteral("picture"));
    // The pixmap may come only after a few turns of the event loop.
    QTRY_VERIFY(!view->pixmap().isNull());
    // The picture is drawn centred at the view's height.
    const int side = qMin(view->width(), view->height());
    const QPoint origin((view->width() - side) / 2, (view->height() - side) / 2);
    // Turns fractions of the picture into a point in the view. In a view of 800 by 500, side is
    // 500 and origin (150, 0), so (0.25, 0.25) gives (275, 125).
    const auto at = [&](double fx, double fy) { return origin + QPoint(int(side * fx), int(side * fy)); };
    QTest::mousePress(view, Qt::LeftButton, {}, at(0.25, 0.25));
    // A move in mid-drag reports no button of its own but the left one as held, so the event is
    // built with exactly that state.
    QMouseEvent move(QEvent::MouseMove, QPointF(at(0.75, 0.5)), view->mapToGlobal(QPointF(at(0.75, 0.5))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, at(0.75, 0.5));
    const QRect marked = page->selection();
    // A quarter of 400 is 100, and the drag spans half the width (200) and a quarter of the height
    // (100). The slack covers rounding between view and picture pixels.
    QVERIFY2(qAbs(marked.left() - 100) <= 2 && qAbs(marked.top() - 100) <= 2, qPrintable(QString::number(marked.left())));
    QVERIFY(qAbs(marked.width() - 200) <= 3 && qAbs(marked.height() - 100) <= 3);
    page->crop();
    QCOMPARE(page->image().size(), marked.size());
}

void TestImageEditor::turnsAndMirrors()
{
    ImageEditorPage *page = push(halves(QSize(200, 100)));
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("rotateRight")), Qt::LeftButton);
    QCOMPARE(page->image().size(), QSize(100, 200));
    // Turned right, the red left half is on top.
    QCOMPARE(page->image().pixelColor(50, 10), QColor(Qt::red));
    QCOMPARE(page->image().pixelColor(50, 190).alpha(), 0);
    // Turning left undoes the turn to the right, so the mirroring acts on the original picture and
    // brings the red from the left to the right.
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("rotateLeft")), Qt::LeftButton);
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("flip")), Qt::LeftButton);
    QCOMPARE(page->image().size(), QSize(200, 100));
    QCOMPARE(page->image().pixelColor(190, 50), QColor(Qt::red));
}

void TestImageEditor::doneGivesJpegBytesOnWhite()
{
    ImageEditorPage *page = push(halves(QSize(120, 80)));
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("done")), Qt::LeftButton);
    QCoro::waitFor(std::move(*_waiting));
    _waiting.reset();
    QVERIFY(_result && _result->isValid());
    const QByteArray bytes = _result->toByteArray();
    // The bytes that open a JPEG stream: the start marker FF D8, then the FF of the next marker.
    QVERIFY(bytes.startsWith("\xFF\xD8\xFF"));
    const QImage decoded = QImage::fromData(bytes, "JPG");
    QCOMPARE(decoded.size(), QSize(120, 80));
    QVERIFY(near(decoded.pixelColor(20, 40), Qt::red));
    // JPEG has no alpha, so the transparent half, from column 60 on, must have been laid on white.
    QVERIFY(near(decoded.pixelColor(100, 40), Qt::white));
    QCOMPARE(_navigator->depth(), 1);
}

void TestImageEditor::goingBackGivesNothing()
{
    ImageEditorPage *page = push(halves(QSize(40, 40)));
    QVERIFY(page->backButton()->isVisible());
    QTest::mouseClick(page->backButton(), Qt::LeftButton);
    QCoro::waitFor(std::move(*_waiting));
    _waiting.reset();
    // The wait did end, so _result is set, but the value in it is invalid: no picture was given.
    QVERIFY(_result && !_result->isValid());
}

QTEST_MAIN(TestImageEditor)
#include "test_image_editor.moc"
