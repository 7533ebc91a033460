// The three-dot wave loading sign.
#include "shared/components/three_dot_wave.h"

#include <QTest>

class TestThreeDotWave : public QObject {
    Q_OBJECT
private slots:
    void dotsRiseOneAfterTheOther();
    void movesOnlyWhileShown();
};

void TestThreeDotWave::dotsRiseOneAfterTheOther()
{
    // At the start the first dot has left the ground and the last one waits.
    QCOMPARE(ThreeDotWave::lift(0, 0), 0.0);
    QVERIFY(ThreeDotWave::lift(0, 6) > 0);
    QCOMPARE(ThreeDotWave::lift(2, 6), 0.0);
    // Each dot's highest point comes later than the one before it, and all land again.
    int peaks[3] = {};
    for (int dot = 0; dot < 3; ++dot) {
        double best = -1;
        for (int frame = 0; frame < 60; ++frame) {
            const double lift = ThreeDotWave::lift(dot, frame);
            QVERIFY(lift >= 0 && lift <= 1);
            if (lift > best) {
                best = lift;
                peaks[dot] = frame;
            }
        }
        QVERIFY(best > 0.95);
    }
    QVERIFY(peaks[0] < peaks[1] && peaks[1] < peaks[2]);
    QCOMPARE(ThreeDotWave::lift(0, 59), 0.0);
    // The same after a full cycle.
    QCOMPARE(ThreeDotWave::lift(1, 70), ThreeDotWave::lift(1, 10));
}

void TestThreeDotWave::movesOnlyWhileShown()
{
    QWidget window;
    auto *wave = new ThreeDotWave(30, Qt::red, &window);
    QCOMPARE(wave->size(), QSize(30, 30));
    QCOMPARE(wave->frame(), 0);
    window.show();
    QTRY_VERIFY(wave->frame() > 2);
    wave->hide();
    const int stopped = wave->frame();
    QTest::qWait(100);
    QCOMPARE(wave->frame(), stopped);
    // The dots are drawn in the colour given.
    wave->show();
    QImage picture(wave->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    wave->render(&picture);
    bool red = false;
    for (int y = 0; y < picture.height() && !red; ++y) {
        for (int x = 0; x < picture.width() && !red; ++x)
            red = picture.pixelColor(x, y) == QColor(Qt::red);
    }
    QVERIFY(red);
}

QTEST_MAIN(TestThreeDotWave)
#include "test_three_dot_wave.moc"
