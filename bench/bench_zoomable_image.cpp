// One repaint of the zoomable picture at twice its cover scale of a
// 6000 x 4000 picture, against a plain widget of the same size that draws
// the same scaled picture with QPainter::drawImage, in the same run.
#include "ratio_reporter.h"

#include "widgets/image_viewer/zoomable_image_view.h"

#include <QApplication>
#include <QEventLoop>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

const QSize viewSize(1280, 800);
const QSize pictureSize(6000, 4000);

// The lines all cross at the picture's centre, (3000, 2000), since each end mirrors its start: x =
// 0 ends at 6000, x = 150 at 5850. The loop draws 40 of them.
QImage makePicture()
{
    QImage image(pictureSize, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient ground(0, 0, pictureSize.width(), pictureSize.height());
    ground.setColorAt(0, QColor(0x67, 0x58, 0xEA));
    ground.setColorAt(1, QColor(0xF0, 0xB2, 0x61));
    painter.fillRect(image.rect(), ground);
    painter.setPen(QPen(Qt::white, 6));
    for (int x = 0; x < pictureSize.width(); x += 150)
        painter.drawLine(x, 0, pictureSize.width() - x, pictureSize.height());
    return image;
}

// Built on the first call and then shared, so both benchmarks show the same pixels and none of the
// drawing falls into a timed loop.
const QImage &bigPicture()
{
    static const QImage image = makePicture();
    return image;
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The baseline: the scaled picture drawn where the viewer draws it.
class PlainPicture : public QWidget {
public:
    PlainPicture(QImage picture, QPoint origin) : _picture(std::move(picture)), _origin(origin)
    {
        // Qt then skips erasing the background before each paint, which is right only while the
        // picture covers the whole widget.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(_origin, _picture);
    }

private:
    QImage _picture;
    QPoint _origin;
};

// The viewer zoomed to twice the cover scale about its centre, at rest.
std::unique_ptr<ZoomableImageView> zoomedViewer()
{
    auto view = std::make_unique<ZoomableImageView>(ZoomableImageView::Options{0.8, 2.0, Qt::white, Qt::black});
    view->resize(viewSize);
    view->show();
    view->setImage(bigPicture());
    view->zoomTo(view->maxScale(), QRectF(view->rect()).center());
    settle(400);
    // Paints once before the view is handed out, so the work of a first paint stays out of the
    // timing.
    view->repaint();
    return view;
}

void repaintLoop(benchmark::State &state, QWidget &widget)
{
    // repaint() paints at once, whereas update() would queue and merge requests and leave the loop
    // with little to time.
    for (auto _ : state)
        widget.repaint();
}

void BM_PlainDrawImage(benchmark::State &state)
{
    const std::unique_ptr<ZoomableImageView> view = zoomedViewer();
    const double scale = view->scale();
    // With a cover scale of 1280 / 6000 = 0.2133, doubled to 0.4267, this gives 2560 x 1707.
    const QSize scaled(int(std::lround(pictureSize.width() * scale)), int(std::lround(pictureSize.height() * scale)));
    const QPointF at = view->pictureRect().topLeft();
    // The smooth scaling happens here, once, so the timed loop only draws ready pixels.
    PlainPicture plain(bigPicture().scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                       QPoint(int(std::lround(at.x())), int(std::lround(at.y()))));
    view->hide();
    plain.resize(viewSize);
    plain.show();
    settle(50);
    plain.repaint();
    repaintLoop(state, plain);
}
BENCHMARK(BM_PlainDrawImage)->Unit(benchmark::kMicrosecond);

void BM_ZoomableRepaint(benchmark::State &state)
{
    const std::unique_ptr<ZoomableImageView> view = zoomedViewer();
    repaintLoop(state, *view);
}
BENCHMARK(BM_ZoomableRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // With only aggregates reported, the ratio compares medians: a plain repaint of 200 µs allows
    // the viewer 300 µs.
    return runWithRatios(
        argc, argv, {{{"BM_ZoomableRepaint", "BM_PlainDrawImage"}, 1.5}},
        {"--benchmark_repetitions=5", "--benchmark_min_time=1", "--benchmark_report_aggregates_only=true"});
}
