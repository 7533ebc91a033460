// The loading placeholder cards.
#include "shared/components/shimmer_card.h"

#include <QTest>

class TestShimmerCard : public QObject {
    Q_OBJECT
private slots:
    void cardsStackWithTheirGaps_data();
    void cardsStackWithTheirGaps();
    void sweepsOnlyWhileShown();
};

void TestShimmerCard::cardsStackWithTheirGaps_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("gap");
    QTest::newRow("one card of 100") << 1 << 100 << 10;
    QTest::newRow("two of 110, 10 apart") << 2 << 110 << 10;
    QTest::newRow("five of 60, no gap") << 5 << 60 << 0;
}

void TestShimmerCard::cardsStackWithTheirGaps()
{
    QFETCH(int, count);
    QFETCH(int, height);
    QFETCH(int, gap);
    QWidget window;
    auto *shimmer = new ShimmerCard(count, height, gap, 12, &window);
    shimmer->setContentsMargins(16, 16, 16, 16);
    // Gaps lie only between cards, so there is one fewer than there are cards: two of 110 with a
    // gap of 10 need 32 + 220 + 10 = 262, the 32 being the top and bottom margins.
    QCOMPARE(shimmer->sizeHint().height(), 32 + count * height + (count - 1) * gap);
    shimmer->resize(400, shimmer->sizeHint().height());
    window.show();

    const QList<QRect> cards = shimmer->cardRects();
    QCOMPARE(cards.size(), count);
    for (int index = 0; index < count; ++index) {
        // The width is 400 less the two side margins of 16; with cards of 110 and a gap of 10 the
        // second starts at 16 + 120 = 136.
        QCOMPARE(cards[index], QRect(16, 16 + index * (height + gap), 368, height));
    }
    // Painted where the cards are and nowhere between them.
    QImage picture(shimmer->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps the widget's background out of the picture,
    // so an alpha of 0 means nothing was painted there.
    shimmer->render(&picture, {}, {}, QWidget::DrawChildren);
    for (int index = 0; index < count; ++index) {
        QCOMPARE(picture.pixelColor(cards[index].center()).alpha(), 255);
        if (gap > 0 && index + 1 < count)
            QCOMPARE(picture.pixelColor(200, cards[index].bottom() + 1 + gap / 2).alpha(), 0);
    }
    QCOMPARE(picture.pixelColor(200, 8).alpha(), 0);
}

void TestShimmerCard::sweepsOnlyWhileShown()
{
    QWidget window;
    window.resize(400, 200);
    auto *shimmer = new ShimmerCard(1, 110, 10, 12, &window);
    shimmer->resize(400, 110);
    QVERIFY(!shimmer->isAnimating());
    window.show();
    // Checked straight after show() with no wait between, so the sweep has to start as part of
    // being shown.
    QVERIFY(shimmer->isAnimating());
    const QImage before = shimmer->grab().toImage();
    QTRY_VERIFY(shimmer->grab().toImage() != before);

    // Hiding the widget or anything above it stops the sweep.
    shimmer->hide();
    QVERIFY(!shimmer->isAnimating());
    shimmer->show();
    QVERIFY(shimmer->isAnimating());
    window.hide();
    QVERIFY(!shimmer->isAnimating());
    // grab() renders a hidden widget too, so two equal pictures 100 ms apart show that no frame
    // moved on.
    const QImage hidden = shimmer->grab().toImage();
    QTest::qWait(100);
    QCOMPARE(shimmer->grab().toImage(), hidden);
}

QTEST_MAIN(TestShimmerCard)
#include "test_shimmer_card.moc"
