// The zoomable picture: its bounds under every way of zooming, panning,
// and the loading, shown and broken states over real HTTP.
#include "support/api_fixture.h"
#include "widgets/image_viewer/zoomable_image_view.h"

#include <QBuffer>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QSignalSpy>

// QTest::addColumn and QFETCH carry column values in QVariant, so both types used as columns by
// the loading test are declared as metatypes.
Q_DECLARE_METATYPE(ScriptedAnswer)
Q_DECLARE_METATYPE(ZoomableImageView::State)

namespace {

// Slack for the inequality checks, so that rounding in a product such as 0.8 * 0.2 does not count
// as leaving the bounds.
constexpr double epsilon = 1e-9;

QImage picture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // QImage leaves its pixels uninitialised when built from a size, so they are filled to give
    // each run the same picture.
    image.fill(Qt::darkCyan);
    return image;
}

QByteArray pngOf(QSize size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A buffer has no file suffix to take the format from, so it is named.
    picture(size).save(&buffer, "PNG");
    return bytes;
}

// One notch is an angle delta of 120. The pointer sits a third of the way in, off centre, so
// zooming in may shift the picture unevenly. sendEvent delivers before it returns, so the scale
// can be checked straight after the call.
void wheel(QWidget *view, int notches)
{
    const QPointF at(view->width() / 3.0, view->height() / 3.0);
    QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &event);
}

// Qt gives a native zoom as a relative change, a factor of 1 + value: 25 means 26 times larger,
// -0.99 a hundredth of the size.
void pinch(QWidget *view, double value)
{
    const QPointF at(view->width() / 2.0, view->height() / 4.0);
    QNativeGestureEvent event(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at, at,
                              view->mapToGlobal(at), value, QPointF());
    QCoreApplication::sendEvent(view, &event);
}

} // namespace

// Each _data slot fills the table for the slot of the same name, which then runs once per row.
class TestZoomableImageView : public QObject {
    Q_OBJECT
private slots:
    void scaleStaysWithinItsBounds_data();
    void scaleStaysWithinItsBounds();
    void dragPansWithinThePicture();
    void picturesLoadThroughTheSharedLoader_data();
    void picturesLoadThroughTheSharedLoader();
};

void TestZoomableImageView::scaleStaysWithinItsBounds_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("minOfFit");
    QTest::addColumn<double>("maxOfCover");
    QTest::newRow("wide, ticket bounds") << QSize(2000, 500) << 0.8 << 2.0;
    QTest::newRow("tall, ticket bounds") << QSize(300, 1200) << 0.8 << 2.0;
    QTest::newRow("wide, chat bounds") << QSize(2000, 500) << 1.0 << 3.0;
    QTest::newRow("tall, chat bounds") << QSize(300, 1200) << 1.0 << 3.0;
}

void TestZoomableImageView::scaleStaysWithinItsBounds()
{
    QFETCH(QSize, size);
    QFETCH(double, minOfFit);
    QFETCH(double, maxOfCover);
    ZoomableImageView view({minOfFit, maxOfCover, Qt::white, Qt::black});
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setImage(picture(size));
    QCOMPARE(view.state(), ZoomableImageView::State::Shown);
    // Fit shows the whole picture, cover leaves no gap. For 2000x500 in 400x300 the ratios are 0.2
    // and 0.6, so fit is 0.2 and cover 0.6; bounds of 0.8 and 2.0 then allow scales from 0.16 to
    // 1.2.
    const double fit = std::min(400.0 / size.width(), 300.0 / size.height());
    const double cover = std::max(400.0 / size.width(), 300.0 / size.height());
    QCOMPARE(view.fitScale(), fit);
    QCOMPARE(view.coverScale(), cover);
    QCOMPARE(view.scale(), fit);
    QCOMPARE(view.minScale(), minOfFit * fit);
    QCOMPARE(view.maxScale(), maxOfCover * cover);

    const auto within = [&view] {
        const QRectF shown = view.pictureRect();
        const bool scaled = view.scale() >= view.minScale() - epsilon && view.scale() <= view.maxScale() + epsilon;
        // Centred along a side it does not fill, no gap along one it overfills.
        const auto placed = [](double at, double length, double space) {
            // At scale 0.2 the wide picture is 100 high in a view of 300, so its top belongs at
            // 100. The 1 is added on both sides because qFuzzyCompare is unreliable when a value
            // is 0, as it is when the length equals the space.
            return length <= space ? qFuzzyCompare(1 + at, 1 + (space - length) / 2)
                                   : at <= epsilon && at + length >= space - epsilon;
        };
        return scaled && placed(shown.left(), shown.width(), 400) && placed(shown.top(), shown.height(), 300);
    };

    wheel(&view, 40);
    QCOMPARE(view.scale(), view.maxScale());
    QVERIFY(within());
    wheel(&view, -80);
    QCOMPARE(view.scale(), view.minScale());
    QVERIFY(within());
    // The widest range here is the tall picture with chat bounds, 0.25 to 4. Thirty equal zoom
    // factors cross those 16 times only if each is about 1.1 or more.
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(&view, Qt::Key_Plus);
    QCOMPARE(view.scale(), view.maxScale());
    QVERIFY(within());
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(&view, Qt::Key_Minus);
    QCOMPARE(view.scale(), view.minScale());
    QTest::keyClick(&view, Qt::Key_0);
    QCOMPARE(view.scale(), fit);
    pinch(&view, 25);
    QCOMPARE(view.scale(), view.maxScale());
    QVERIFY(within());
    pinch(&view, -0.99);
    QCOMPARE(view.scale(), view.minScale());
    QVERIFY(within());

    // A double-click goes from the whole picture to where it covers the view, and back.
    QTest::keyClick(&view, Qt::Key_0);
    // This point lies outside the fitted picture in every row: the wide one spans 100 to 200
    // vertically, the tall one 162.5 to 237.5 horizontally. Placement must hold even so.
    QTest::mouseDClick(&view, Qt::LeftButton, {}, QPoint(390, 290));
    QCOMPARE(view.scale(), std::min(view.maxScale(), std::max(cover, 2 * fit)));
    QVERIFY(within());
    QTest::mouseDClick(&view, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(view.scale(), fit);

    // A smaller view keeps a zoomed picture within the new bounds.
    wheel(&view, 40);
    // The tall picture's cover scale drops from 1.333 to 0.667, halving its maximum, so its scale
    // has to come down. The wide picture's maximum doubles instead.
    view.resize(200, 600);
    QVERIFY(view.scale() <= view.maxScale() + epsilon);
    QVERIFY(view.scale() >= view.minScale() - epsilon);
}

void TestZoomableImageView::dragPansWithinThePicture()
{
    ZoomableImageView view({0.8, 2.0, Qt::white, Qt::black});
    view.resize(400, 300);
    view.setImage(picture({800, 600}));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Here fit and cover are both 0.5, so the maximum is 1.0 and the picture measures 800x600. Its
    // left edge can then lie between -400 and 0 and its top between -300 and 0.
    view.zoomTo(view.maxScale(), QPointF(200, 150));
    const QRectF before = view.pictureRect();
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseMove(&view, QPoint(150, 120));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(150, 120));
    QCOMPARE(view.pictureRect().topLeft(), before.topLeft() + QPointF(-50, -30));
    // Dragged far past its edge, the picture stops at it.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(&view, QPoint(390, 290));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(390, 290));
    QCOMPARE(view.pictureRect().topLeft(), QPointF(0, 0));
    QTest::keyClick(&view, Qt::Key_Right);
    // From the left edge, one press of Right moves the picture 48 pixels left, showing more of its
    // right side.
    QCOMPARE(view.pictureRect().left(), -48.0);
}

void TestZoomableImageView::picturesLoadThroughTheSharedLoader_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<ZoomableImageView::State>("state");
    QTest::newRow("a picture") << ScriptedAnswer::text(200, pngOf({64, 48}), "image/png")
                               << ZoomableImageView::State::Shown;
    QTest::newRow("404") << ScriptedAnswer::text(404, "Not Found") << ZoomableImageView::State::Broken;
    // The status is 200, so only the body, which does not decode as an image, can lead to Broken.
    QTest::newRow("not a picture") << ScriptedAnswer::text(200, "<html></html>", "text/html")
                                   << ZoomableImageView::State::Broken;
}

void TestZoomableImageView::picturesLoadThroughTheSharedLoader()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(ZoomableImageView::State, state);
    ApiFixture api;
    QVERIFY(api.setUp());
    // The length of the row's name gives each row its own path: 9, 3 and 13.
    const QString path = QStringLiteral("/storage/%1.png").arg(QLatin1String(QTest::currentDataTag()).size());
    api.server->script("GET", path, answer);
    ZoomableImageView view({0.8, 2.0, Qt::white, Qt::black});
    view.resize(200, 200);
    // Attached before load() so that the change to Loading is counted too.
    QSignalSpy changes(&view, &ZoomableImageView::stateChanged);
    // The strings are simply joined, so the leading slash is dropped and the base URL has to end
    // in one.
    view.load(QUrl(api.server->baseUrl().toString() + path.mid(1)));
    QCOMPARE(view.state(), ZoomableImageView::State::Loading);
    // The answer arrives through the event loop, which this macro keeps running while it waits.
    QTRY_COMPARE(view.state(), state);
    // One request in every row: a 404 or an undecodable body is not retried.
    QCOMPARE(api.server->requestsTo(path).size(), 1);
    // Without a picture the size is 0x0, not the -1x-1 of a default QSize.
    QCOMPARE(view.imageSize(), state == ZoomableImageView::State::Shown ? QSize(64, 48) : QSize(0, 0));
    // One change into Loading and one into the final state.
    QCOMPARE(changes.size(), 2);
    // Drawn in either state without a fault.
    view.grab();
    api.tearDown();
}

QTEST_MAIN(TestZoomableImageView)
#include "test_zoomable_image_view.moc"
