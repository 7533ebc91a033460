/*
 * Checks the icons that MaterialIcon::pixmap() draws in two ways. The first test draws the same
 * glyph as ordinary text in the icon font's family and compares the bounds of the ink and its
 * colour, since two ways of drawing need not agree on every edge pixel. The second goes through a
 * list of named glyphs, looks each up in the font file itself and checks that its pixmap is not
 * blank. The code here registers no font family, so drawnByFamily() relies on the family being
 * known by the time it runs.
 */
#include "platform/material_icon.h"

#include "app_settings.h"

#include <QApplication>
#include <QPainter>
#include <QRawFont>
#include <QTest>

namespace {

// The icon as the font database draws the family's glyph, centred as text.
QImage drawnByFamily(char32_t glyph, int size, const QColor &color)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, which inkBox() could take for ink.
    image.fill(Qt::transparent);
    // If the family is not known, Qt quietly takes another font, and the ink boxes then have
    // nothing in common to agree on.
    QFont font(QStringLiteral("Material Icons"));
    // A size in pixels does not depend on the screen's resolution, as one in points would.
    font.setPixelSize(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(color);
    // The glyph is a Unicode code point. It is passed with its length of 1, so no terminator is
    // needed, and fromUcs4() makes a surrogate pair where a code lies above 0xFFFF.
    const char32_t code[] = {glyph};
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString::fromUcs4(code, 1));
    return image;
}

// Gives the smallest rectangle around all pixels that count as ink, or an empty one if there are
// none. Ink at (3, 4) and (10, 20) alone gives left 3, top 4, right 10 and bottom 20, which is 8
// by 17 pixels.
QRect inkBox(const QImage &image)
{
    // Starts as a null rectangle, which adds nothing when united with another, so the first inked
    // pixel sets the box alone.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Leaves out the faint edge of antialiasing, where two ways of drawing differ the
            // most: an alpha of 96 is not ink, 97 is. Alpha reads the same whether or not the
            // colours are premultiplied.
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
    // The sizes run from 16 to 48 because the rounding of the glyph's place changes with the size.
    // Glyphs travel as uint and are cast back to MaterialIcon::Glyph in the test. A row added here
    // needs a glyph with solid ink at the middle of its ink box, because the colour is read there.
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
        // Three different channel values, so that swapped channels would show in the colour check
        // at the end.
        const QColor color(0x12, 0x34, 0x56);
        // Brought to the format of the expected image, so that pixel() gives premultiplied values,
        // as the colour check needs.
        const QImage drawn = MaterialIcon::pixmap(MaterialIcon::Glyph(glyph), size, color)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage expected = drawnByFamily(glyph, size, color);
        // Sizes are counted in the images' own pixels, so the pixmap must have exactly size by
        // size of them.
        QCOMPARE(drawn.size(), expected.size());

        const QRect ink = inkBox(drawn);
        const QRect expectedInk = inkBox(expected);
        // Has to come before the comparison: two blank images would have equal boxes and pass it.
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
        // A fully transparent pixel here would unpremultiply to 0 and fail the check below, even
        // with the glyph in its right place.
        const QRgb inked = drawn.pixel(ink.center());
        // Undoing the premultiplication gives back the pen's colour where the pixel is partly
        // covered. The mask drops the alpha, which is not compared.
        QCOMPARE(qUnpremultiply(inked) & 0xffffff, color.rgb() & 0xffffff);
    }

    // Every glyph the code names is in the packaged font and draws ink.
    void everyGlyphIsInTheFont_data()
    {
        // The list is kept by hand: a glyph added to MaterialIcon is tested only once it has a row
        // here. The tag repeats the constant's name, so a failure says which glyph is at fault.
        QTest::addColumn<uint>("glyph");
        // The rows are in alphabetical order, which makes a missing name easier to spot.
        QTest::addRow("add") << uint(MaterialIcon::add);
        QTest::addRow("addCircleOutline") << uint(MaterialIcon::addCircleOutline);
        QTest::addRow("adsClick") << uint(MaterialIcon::adsClick);
        QTest::addRow("allInclusive") << uint(MaterialIcon::allInclusive);
        QTest::addRow("archive") << uint(MaterialIcon::archive);
        QTest::addRow("arrowBack") << uint(MaterialIcon::arrowBack);
        QTest::addRow("arrowBackIos") << uint(MaterialIcon::arrowBackIos);
        QTest::addRow("arrowDownward") << uint(MaterialIcon::arrowDownward);
        QTest::addRow("arrowForward") << uint(MaterialIcon::arrowForward);
        QTest::addRow("arrowForwardIos") << uint(MaterialIcon::arrowForwardIos);
        QTest::addRow("arrowUpward") << uint(MaterialIcon::arrowUpward);
        QTest::addRow("assignmentTurnedIn") << uint(MaterialIcon::assignmentTurnedIn);
        QTest::addRow("backspace") << uint(MaterialIcon::backspace);
        QTest::addRow("brokenImage") << uint(MaterialIcon::brokenImage);
        QTest::addRow("business") << uint(MaterialIcon::business);
        QTest::addRow("calendarToday") << uint(MaterialIcon::calendarToday);
        QTest::addRow("call") << uint(MaterialIcon::call);
        QTest::addRow("callEnd") << uint(MaterialIcon::callEnd);
        QTest::addRow("callReceived") << uint(MaterialIcon::callReceived);
        QTest::addRow("cancel") << uint(MaterialIcon::cancel);
        QTest::addRow("category") << uint(MaterialIcon::category);
        QTest::addRow("chat") << uint(MaterialIcon::chat);
        QTest::addRow("check") << uint(MaterialIcon::check);
        QTest::addRow("checkCircle") << uint(MaterialIcon::checkCircle);
        QTest::addRow("chevronRight") << uint(MaterialIcon::chevronRight);
        QTest::addRow("close") << uint(MaterialIcon::close);
        QTest::addRow("cloudOff") << uint(MaterialIcon::cloudOff);
        QTest::addRow("contentCopy") << uint(MaterialIcon::contentCopy);
        QTest::addRow("crop") << uint(MaterialIcon::crop);
        QTest::addRow("deleteForever") << uint(MaterialIcon::deleteForever);
        // The plain word delete is a C++ keyword and could not be a constant's name.
        QTest::addRow("deleteIcon") << uint(MaterialIcon::deleteIcon);
        QTest::addRow("description") << uint(MaterialIcon::description);
        QTest::addRow("devices") << uint(MaterialIcon::devices);
        QTest::addRow("doneAll") << uint(MaterialIcon::doneAll);
        QTest::addRow("download") << uint(MaterialIcon::download);
        QTest::addRow("edit") << uint(MaterialIcon::edit);
        QTest::addRow("email") << uint(MaterialIcon::email);
        QTest::addRow("error") << uint(MaterialIcon::error);
        QTest::addRow("errorOutline") << uint(MaterialIcon::errorOutline);
        QTest::addRow("event") << uint(MaterialIcon::event);
        QTest::addRow("expandLess") << uint(MaterialIcon::expandLess);
        QTest::addRow("expandMore") << uint(MaterialIcon::expandMore);
        QTest::addRow("fileUpload") << uint(MaterialIcon::fileUpload);
        QTest::addRow("filterAlt") << uint(MaterialIcon::filterAlt);
        QTest::addRow("filterList") << uint(MaterialIcon::filterList);
        QTest::addRow("flip") << uint(MaterialIcon::flip);
        QTest::addRow("group") << uint(MaterialIcon::group);
        QTest::addRow("groupAdd") << uint(MaterialIcon::groupAdd);
        QTest::addRow("home") << uint(MaterialIcon::home);
        QTest::addRow("image") << uint(MaterialIcon::image);
        QTest::addRow("inbox") << uint(MaterialIcon::inbox);
        QTest::addRow("info") << uint(MaterialIcon::info);
        QTest::addRow("insertDriveFile") << uint(MaterialIcon::insertDriveFile);
        QTest::addRow("keyboardArrowDown") << uint(MaterialIcon::keyboardArrowDown);
        QTest::addRow("keyboardArrowUp") << uint(MaterialIcon::keyboardArrowUp);
        QTest::addRow("language") << uint(MaterialIcon::language);
        QTest::addRow("list") << uint(MaterialIcon::list);
        QTest::addRow("localParking") << uint(MaterialIcon::localParking);
        QTest::addRow("lock") << uint(MaterialIcon::lock);
        QTest::addRow("lockReset") << uint(MaterialIcon::lockReset);
        QTest::addRow("menu") << uint(MaterialIcon::menu);
        QTest::addRow("mic") << uint(MaterialIcon::mic);
        QTest::addRow("micOff") << uint(MaterialIcon::micOff);
        QTest::addRow("moreVert") << uint(MaterialIcon::moreVert);
        QTest::addRow("note") << uint(MaterialIcon::note);
        QTest::addRow("noteAdd") << uint(MaterialIcon::noteAdd);
        QTest::addRow("notifications") << uint(MaterialIcon::notifications);
        QTest::addRow("notificationsOff") << uint(MaterialIcon::notificationsOff);
        QTest::addRow("pause") << uint(MaterialIcon::pause);
        QTest::addRow("pauseCircle") << uint(MaterialIcon::pauseCircle);
        QTest::addRow("pendingActions") << uint(MaterialIcon::pendingActions);
        QTest::addRow("people") << uint(MaterialIcon::people);
        QTest::addRow("person") << uint(MaterialIcon::person);
        QTest::addRow("phone") << uint(MaterialIcon::phone);
        QTest::addRow("phoneInTalk") << uint(MaterialIcon::phoneInTalk);
        QTest::addRow("pictureAsPdf") << uint(MaterialIcon::pictureAsPdf);
        QTest::addRow("playArrow") << uint(MaterialIcon::playArrow);
        QTest::addRow("policy") << uint(MaterialIcon::policy);
        QTest::addRow("questionMark") << uint(MaterialIcon::questionMark);
        QTest::addRow("receipt") << uint(MaterialIcon::receipt);
        QTest::addRow("refresh") << uint(MaterialIcon::refresh);
        QTest::addRow("repeat") << uint(MaterialIcon::repeat);
        QTest::addRow("reply") << uint(MaterialIcon::reply);
        QTest::addRow("rotateLeft") << uint(MaterialIcon::rotateLeft);
        QTest::addRow("rotateRight") << uint(MaterialIcon::rotateRight);
        QTest::addRow("schedule") << uint(MaterialIcon::schedule);
        QTest::addRow("search") << uint(MaterialIcon::search);
        QTest::addRow("searchOff") << uint(MaterialIcon::searchOff);
        QTest::addRow("security") << uint(MaterialIcon::security);
        QTest::addRow("send") << uint(MaterialIcon::send);
        QTest::addRow("share") << uint(MaterialIcon::share);
        QTest::addRow("stop") << uint(MaterialIcon::stop);
        QTest::addRow("stopCircle") << uint(MaterialIcon::stopCircle);
        QTest::addRow("storage") << uint(MaterialIcon::storage);
        QTest::addRow("supportAgent") << uint(MaterialIcon::supportAgent);
        QTest::addRow("swapVert") << uint(MaterialIcon::swapVert);
        QTest::addRow("sync") << uint(MaterialIcon::sync);
        QTest::addRow("tune") << uint(MaterialIcon::tune);
        QTest::addRow("visibility") << uint(MaterialIcon::visibility);
        QTest::addRow("visibilityOff") << uint(MaterialIcon::visibilityOff);
        QTest::addRow("warning") << uint(MaterialIcon::warning);
        QTest::addRow("warningAmber") << uint(MaterialIcon::warningAmber);
        QTest::addRow("wifiOff") << uint(MaterialIcon::wifiOff);
    }

    void everyGlyphIsInTheFont()
    {
        QFETCH(uint, glyph);
        // Loaded straight from the file, the font has no fallback, so a glyph it lacks cannot be
        // supplied by another font on the system. The second argument is the pixel size.
        const QRawFont font(QString::fromUtf8(AppSettings::materialIconsFont), 24);
        // A font file that cannot be read gives an invalid QRawFont, which is told apart here from
        // a missing glyph.
        QVERIFY(font.isValid());
        const char32_t code[] = {char32_t(glyph)};
        const QList<quint32> indexes = font.glyphIndexesForString(QString::fromUcs4(code, 1));
        // One code point must map to one glyph.
        QCOMPARE(indexes.size(), 1);
        // Index 0 is the font's glyph for missing characters, so it means the code is not in the
        // font. The message gives the code in hexadecimal, the way code points are usually
        // written: 57344 appears as e000.
        QVERIFY2(indexes.first() != 0, qPrintable(QString::number(glyph, 16)));
        const QImage drawn = MaterialIcon::pixmap(MaterialIcon::Glyph(glyph), 24, Qt::black).toImage();
        // A glyph can have an index in the font and still be blank, so the drawn pixmap is checked
        // as well.
        QVERIFY(!inkBox(drawn).isEmpty());
    }
};

QTEST_MAIN(TestMaterialIcon)
#include "test_material_icon.moc"
