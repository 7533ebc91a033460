/*
 * Checks that a painted shadow can stand in for Qt's drop shadow effect and that it stays with its
 * box. For the looks, page() draws the same box with the effect, with the painted shadow and with
 * neither, and the pictures are compared pixel by pixel. The other tests use live widgets to check
 * that the shadow follows its box in place, stacking order, visibility and lifetime. The last one
 * checks that a shadow picture already drawn is used again.
 */
#include "platform/painted_shadow.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPointer>
#include <QTest>

namespace {

// A rounded box filled with one colour, as the cards paint theirs.
class Box : public QWidget {
public:
    Box(QColor fill, double radius, QWidget *parent) : QWidget(parent), _fill(fill), _radius(radius) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // An outline would widen the box and add a colour of its own to the compared pixels.
        painter.setPen(Qt::NoPen);
        painter.setBrush(_fill);
        painter.drawRoundedRect(QRectF(rect()), _radius, _radius);
    }

private:
    QColor _fill;
    double _radius;
};

// A light page with one box on it, drawn into a picture.
QImage page(const QColor &fill, double radius, const std::function<void(Box *)> &decorate)
{
    QWidget window;
    // The window paints its whole background in the palette colour set here, so every pixel of the
    // picture is defined before the shadow darkens it.
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0xF8, 0xF9, 0xFB));
    window.setPalette(palette);
    window.resize(240, 200);
    auto *box = new Box(fill, radius, &window);
    // Leaves 37 pixels free on the left, 41 above, 52 on the right and 56 below. Blur and offset
    // together come to at most 16 in the table, so the shadows have room inside the page.
    box->setGeometry(37, 41, 151, 103);
    // Runs once the box has its final geometry and before the window is shown, so both kinds of
    // shadow start from the same state.
    decorate(box);
    window.show();
    QImage picture(window.size(), QImage::Format_ARGB32);
    window.render(&picture);
    return picture;
}

// Takes the largest gap in red, green or blue over all pixels and ignores alpha. (248, 249, 251)
// against (245, 249, 251) gives 3. The second picture must be at least as large as the first.
int largestChannelDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max(
                {largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

} // namespace

class TestPaintedShadow : public QObject {
    Q_OBJECT
private slots:
    void looksAsTheEffect_data()
    {
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<double>("blur");
        QTest::addColumn<int>("shadowAlpha");
        QTest::addColumn<double>("radius");
        QTest::addColumn<QColor>("fill");
        QTest::addRow("card: soft, downwards") << QPointF(0, 4) << 12.0 << 26 << 12.0 << QColor(Qt::white);
        QTest::addRow("badge: small blur") << QPointF(0, 1) << 2.0 << 26 << 4.0 << QColor(0xE5, 0x39, 0x35);
        QTest::addRow("strong, up and to the start") << QPointF(-3, -5) << 6.0 << 160 << 0.0 << QColor(Qt::white);
        // What lies under this box shows through it, so the shadow's inner part counts here and
        // not just its rim.
        QTest::addRow("half-transparent box") << QPointF(2, 6) << 10.0 << 120 << 16.0 << QColor(255, 255, 255, 128);
        QTest::addRow("fractional offset") << QPointF(0.5, 2.5) << 5.0 << 90 << 8.0 << QColor(Qt::white);
    }

    void looksAsTheEffect()
    {
        QFETCH(QPointF, offset);
        QFETCH(double, blur);
        QFETCH(int, shadowAlpha);
        QFETCH(double, radius);
        QFETCH(QColor, fill);
        const QImage withEffect = page(fill, radius, [&](Box *box) {
            auto *effect = new QGraphicsDropShadowEffect(box);
            effect->setOffset(offset);
            effect->setBlurRadius(blur);
            effect->setColor(QColor(0, 0, 0, shadowAlpha));
            // The box takes ownership of the effect, which goes with it when page() returns.
            box->setGraphicsEffect(effect);
        });
        const QImage painted = page(fill, radius, [&](Box *box) {
            // The last value is the opacity of the box: 1 for the solid fills and 128 / 255, about
            // 0.5, for the half-transparent one.
            PaintedShadow::attach(box, {offset, blur, QColor(0, 0, 0, shadowAlpha), radius, fill.alphaF()});
        });
        const QImage plain = page(fill, radius, [](Box *) {});
        // The effect changes the page, and the painted shadow changes it the same way.
        QVERIFY(largestChannelDifference(withEffect, plain) > 5);
        const int difference = largestChannelDifference(withEffect, painted);
        // Up to 3 of 255 levels in a channel may differ; a failure prints the measured value.
        QVERIFY2(difference <= 3, qPrintable(QString::number(difference)));
    }

    void followsItsBox()
    {
        QWidget window;
        window.resize(300, 300);
        auto *box = new QWidget(&window);
        box->setGeometry(50, 60, 100, 80);
        auto *later = new QWidget(&window);
        PaintedShadow *shadow = PaintedShadow::attach(box, {QPointF(0, 4), 8, QColor(0, 0, 0, 40), 6, 1});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // How far the shadow reaches beyond the box on each side. The offset of 4 points down, so
        // the bottom margin must be larger than the top one.
        const QMargins room(box->geometry().left() - shadow->geometry().left(),
                            box->geometry().top() - shadow->geometry().top(),
                            shadow->geometry().right() - box->geometry().right(),
                            shadow->geometry().bottom() - box->geometry().bottom());
        QVERIFY(room.top() > 0 && room.bottom() > room.top());
        QVERIFY(shadow->isVisible());
        QVERIFY(shadow->testAttribute(Qt::WA_TransparentForMouseEvents));

        box->setGeometry(10, 20, 140, 90);
        // The box has moved and changed size, yet the margins must be the same as before.
        QCOMPARE(shadow->geometry(), box->geometry().marginsAdded(room));

        // Widget siblings are stacked in the order of the parent's child list, lowest first, so
        // the shadow must come directly before the box.
        const auto stackedJustUnderTheBox = [&] {
            const QObjectList &children = window.children();
            return children.indexOf(shadow) + 1 == children.indexOf(box);
        };
        QVERIFY(stackedJustUnderTheBox());
        box->raise();
        QVERIFY(stackedJustUnderTheBox());
        // Puts another widget directly beneath the box, where the shadow belongs, before the box
        // is lowered. The order is checked again only after that.
        later->stackUnder(box);
        box->lower();
        QVERIFY(stackedJustUnderTheBox());

        box->hide();
        QVERIFY(shadow->isHidden());
        box->show();
        QVERIFY(shadow->isVisible());

        const QPointer<PaintedShadow> watched(shadow);
        delete box;
        // A shadow removed with deleteLater would still exist at this point, since no event loop
        // is running; its deletion is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(watched.isNull());
    }

    void showsWithAParentShownLater()
    {
        QWidget window;
        auto *box = new QWidget(&window);
        // The box is not visible yet because its window is not. A shadow that took this for hidden
        // and hid itself would stay hidden when the window shows its children.
        PaintedShadow *shadow = PaintedShadow::attach(box, {QPointF(0, 2), 4, QColor(0, 0, 0, 40), 4, 1});
        window.show();
        QVERIFY(box->isVisible());
        QVERIFY(shadow->isVisible());
    }

    void oneSizeIsDrawnOnce()
    {
        const PaintedShadow::Look look{QPointF(0, 3), 7, QColor(0, 0, 0, 50), 9, 1};
        QMargins room;
        const QPixmap first = PaintedShadow::picture(QSize(120, 90), look, 1, &room);
        const QPixmap again = PaintedShadow::picture(QSize(120, 90), look, 1, nullptr);
        // Equal cache keys mean that both pixmaps share the same data, so nothing was drawn again.
        // The margins are optional, as the null pointer shows.
        QCOMPARE(again.cacheKey(), first.cacheKey());
        QCOMPARE(first.size(), QSize(120, 90).grownBy(room));
        // One pixel more in width is enough to need a picture of its own.
        const QPixmap other = PaintedShadow::picture(QSize(121, 90), look, 1, nullptr);
        QVERIFY(other.cacheKey() != first.cacheKey());
    }
};

QTEST_MAIN(TestPaintedShadow)
#include "test_painted_shadow.moc"
