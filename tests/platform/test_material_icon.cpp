#include "platform/material_icon.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

namespace {

// The icon as the font database draws the family's glyph, centred as text.
QImage drawnByFamily(char32_t glyph, int size, const QColor &color)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QFont font(QStringLiteral("Material Icons"));
    font.setPixelSize(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(color);
    const char32_t code[] = {glyph};
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString::fromUcs4(code, 1));
    return image;
}

QRect inkBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 96)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

class TestMaterialIcon : public QObject {
    Q_OBJECT

private slots:
    void drawsTheFontsGlyphInPlace_data()
    {
        QTest::addColumn<uint>("glyph");
        QTest::addColumn<int>("size");
        QTest::addRow("close 24") << uint(MaterialIcon::close) << 24;
        QTest::addRow("visibility 20") << uint(MaterialIcon::visibility) << 20;
        QTest::addRow("arrow back 18") << uint(MaterialIcon::arrowBack) << 18;
        QTest::addRow("check circle 48") << uint(MaterialIcon::checkCircle) << 48;
        QTest::addRow("wifi off 16") << uint(MaterialIcon::wifiOff) << 16;
    }

    void drawsTheFontsGlyphInPlace()
    {
        QFETCH(uint, glyph);
        QFETCH(int, size);
        const QColor color(0x12, 0x34, 0x56);
        const QImage drawn = MaterialIcon::pixmap(MaterialIcon::Glyph(glyph), size, color)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage expected = drawnByFamily(glyph, size, color);
        QCOMPARE(drawn.size(), expected.size());

        const QRect ink = inkBox(drawn);
        const QRect expectedInk = inkBox(expected);
        QVERIFY2(!ink.isEmpty(), "the icon draws nothing");
        // Same glyph, same place: the ink boxes agree to a pixel.
        QVERIFY2(qAbs(ink.left() - expectedInk.left()) <= 1 && qAbs(ink.top() - expectedInk.top()) <= 1 &&
                     qAbs(ink.right() - expectedInk.right()) <= 1 && qAbs(ink.bottom() - expectedInk.bottom()) <= 1,
                 qPrintable(QStringLiteral("ink %1,%2 %3x%4, expected %5,%6 %7x%8")
                                .arg(ink.x())
                                .arg(ink.y())
                                .arg(ink.width())
                                .arg(ink.height())
                                .arg(expectedInk.x())
                                .arg(expectedInk.y())
                                .arg(expectedInk.width())
                                .arg(expectedInk.height())));
        const QRgb inked = drawn.pixel(ink.center());
        QCOMPARE(qUnpremultiply(inked) & 0xffffff, color.rgb() & 0xffffff);
    }
};

QTEST_MAIN(TestMaterialIcon)
#include "test_material_icon.moc"
