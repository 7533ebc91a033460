/*
 * Checks the application theme by comparing what Qt resolves and paints with the expected font
 * names and ColorManager's colours. initTestCase installs the theme on the one QApplication, and
 * the tests then read that shared state through fonts, the palette and styled widgets. Functions
 * ending in _data supply the rows for the test of the same name. Tests of painted colour first
 * wait for a shown window, then read single pixels from a grabbed image.
 */
#include "shared/network/color_manager.h"
#include "shared/utilities/app_theme.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

// The colour on screen at a point of the widget, over what lies beneath it.
QColor pixel(QWidget &widget, QPoint at)
{
    // Grabbing the whole window, not just the widget, lets a translucent fill blend with its real
    // backdrop. The mapped point serves directly as an image coordinate, which fits a device pixel
    // ratio of 1.
    QWidget *window = widget.window();
    return window->grab().toImage().pixelColor(widget.mapTo(window, at));
}

} // namespace

class TestAppTheme : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fontFamiliesMapToPackagedFonts_data();
    void fontFamiliesMapToPackagedFonts();
    void arabicTextUsesNotoSansArabic();
    void paletteFollowsColourScheme();
    void buttons_data();
    void buttons();
    void fieldBorderFollowsFocusAndError();
    void labelTextStyles_data();
    void labelTextStyles();
    void dividerLine();
};

void TestAppTheme::initTestCase()
{
    // Qt Test calls this once before the first test, so later tests need no setup of their own.
    AppTheme::apply(*qApp);
}

void TestAppTheme::fontFamiliesMapToPackagedFonts_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("served");
    QTest::newRow("DMSans") << "DMSans"
                            << "Manrope";
    QTest::newRow("DM_Sans") << "DM_Sans"
                             << "Manrope";
    QTest::newRow("DMSerifDisplay") << "DMSerifDisplay"
                                    << "Noto Serif Display";
    QTest::newRow("Alata") << "Alata"
                           << "League Spartan";
}

void TestAppTheme::fontFamiliesMapToPackagedFonts()
{
    QFETCH(QString, family);
    QFETCH(QString, served);
    // QFontInfo reports the font that was actually matched, whereas QFont::family() would just
    // return the requested name.
    QCOMPARE(QFontInfo(QFont(family)).family(), served);
    // Bold is matched separately, because a missing bold face could send the request to another
    // family.
    QFont bold(family);
    bold.setWeight(QFont::Bold);
    QCOMPARE(QFontInfo(bold).family(), served);
}

void TestAppTheme::arabicTextUsesNotoSansArabic()
{
    for (const QString &family :
         {QStringLiteral("DMSans"), QStringLiteral("DMSerifDisplay"), QStringLiteral("Alata")}) {
        // Fallback to another font is decided while text is shaped, so the word has to be laid
        // out; QFontInfo would describe the main font alone.
        QTextLayout layout(QStringLiteral("الدخول"), QFont(family));
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        // Without this check an empty list would skip the loop below and the test would pass
        // having compared nothing.
        QVERIFY(!runs.isEmpty());
        for (const QGlyphRun &run : runs)
            QCOMPARE(run.rawFont().familyName(), QStringLiteral("Noto Sans Arabic"));
    }
}

void TestAppTheme::paletteFollowsColourScheme()
{
    const QPalette palette = QApplication::palette();
    QCOMPARE(palette.color(QPalette::Window), ColorManager::white);
    QCOMPARE(palette.color(QPalette::WindowText), ColorManager::black);
    QCOMPARE(palette.color(QPalette::Highlight), ColorManager::mainColor);
    QCOMPARE(palette.color(QPalette::PlaceholderText), ColorManager::gray);
    QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Manrope"));
    // pixelSize() returns -1 for a font sized in points, so this also requires the size to be set
    // in pixels.
    QCOMPARE(QApplication::font().pixelSize(), 14);
}

void TestAppTheme::buttons_data()
{
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("edge");
    QTest::addColumn<int>("minimumHeight");
    QTest::addColumn<int>("fontSize");
    // A text button has neither fill nor edge of its own, so both expected colours in its row are
    // the window behind it.
    const QColor window = ColorManager::white;
    QTest::newRow("raised") << "" << ColorManager::mainColor << ColorManager::mainColor << 48 << 16;
    QTest::newRow("outlined") << "outlined" << window << ColorManager::mainColor << 48 << 16;
    // A minimum height of 0 makes the height check hold for any button, so this row sets no lower
    // limit.
    QTest::newRow("text") << "text" << window << window << 0 << 14;
}

void TestAppTheme::buttons()
{
    QFETCH(QString, variant);
    QFETCH(QColor, fill);
    QFETCH(QColor, edge);
    QFETCH(int, minimumHeight);
    QFETCH(int, fontSize);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The blank label keeps glyphs away from the centre pixel, where the fill colour is read.
    auto *button = new QPushButton(QStringLiteral("  "), &window);
    // For an empty variant the property is not set at all, which tests the look of a plain
    // QPushButton.
    if (!variant.isEmpty())
        button->setProperty("variant", variant);
    layout->addWidget(button);
    window.resize(400, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QVERIFY(button->height() >= minimumHeight);
    QCOMPARE(button->font().pixelSize(), fontSize);
    // QFont stores letter spacing in steps of 1/64, so 0.2 cannot be held exactly. The
    // neighbouring steps, 12/64 = 0.1875 and 13/64 = 0.203, both lie within the tolerance.
    QVERIFY2(qAbs(button->font().letterSpacing() - 0.2) < 0.02,
             qPrintable(QString::number(button->font().letterSpacing())));
    QCOMPARE(button->font().weight(), QFont::DemiBold);
    QCOMPARE(button->iconSize(), QSize(24, 24));

    const QPoint middle = button->rect().center();
    QCOMPARE(pixel(*button, middle), fill);
    // The middle of the top pixel row is read, well away from the corners.
    QCOMPARE(pixel(*button, QPoint(button->width() / 2, 0)), edge);
}

void TestAppTheme::fieldBorderFollowsFocusAndError()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit(&window);
    auto *other = new QLineEdit(&window);
    layout->addWidget(field);
    layout->addWidget(other);
    window.show();
    // A widget reports focus only while its window is active, so activation has to come before the
    // focus checks.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Focus is parked on the second field so that the first one can be measured at rest.
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());

    const QSize restingSize = field->sizeHint();
    // Rows 0 and 1 at the middle of the top side tell a one-pixel border from a thicker one: at
    // rest only row 0 has the border colour, with focus both have it.
    const QPoint edge(field->width() / 2, 0);
    const QPoint inside(field->width() / 2, 1);
    QCOMPARE(pixel(*field, field->rect().center()), ColorManager::secondColorHalfOpaque);
    QCOMPARE(pixel(*field, edge), ColorManager::secondColor);
    QCOMPARE(pixel(*field, inside), ColorManager::secondColorHalfOpaque);

    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    QCOMPARE(pixel(*field, edge), ColorManager::mainColor);
    QCOMPARE(pixel(*field, inside), ColorManager::mainColor);
    // The thicker focus border must not change the size the field asks for, or the layout would
    // shift whenever focus moves.
    QCOMPARE(field->sizeHint(), restingSize);

    // Changing a dynamic property does not make a style sheet match its selectors again; the
    // unpolish and polish pair forces that.
    field->setProperty("error", true);
    field->style()->unpolish(field);
    field->style()->polish(field);
    // The field still has focus here, so this shows that the error colour wins over the focus
    // colour.
    QCOMPARE(pixel(*field, edge), ColorManager::warningColor);
    QCOMPARE(pixel(*field, inside), ColorManager::warningColor);

    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(pixel(*field, edge), ColorManager::warningColor);
    // Losing focus thins the border back to one pixel, while row 0 keeps the error colour.
    QCOMPARE(pixel(*field, inside), ColorManager::secondColorHalfOpaque);
}

void TestAppTheme::labelTextStyles_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("weight");
    QTest::addColumn<QColor>("color");
    QTest::newRow("displayLarge") << "displayLarge"
                                  << "Noto Serif Display" << 28 << 700 << ColorManager::black;
    QTest::newRow("displayMedium") << "displayMedium"
                                   << "Noto Serif Display" << 22 << 600 << ColorManager::black;
    QTest::newRow("headlineMedium") << "headlineMedium"
                                    << "Manrope" << 20 << 700 << ColorManager::black;
    QTest::newRow("bodySmall") << "bodySmall"
                               << "Manrope" << 12 << 400 << ColorManager::gray;
    QTest::newRow("labelLarge") << "labelLarge"
                                << "Manrope" << 14 << 600 << ColorManager::white;
}

void TestAppTheme::labelTextStyles()
{
    QFETCH(QString, style);
    QFETCH(QString, family);
    QFETCH(int, size);
    QFETCH(int, weight);
    QFETCH(QColor, color);

    QLabel label(QStringLiteral("Text"));
    label.setProperty("textStyle", style);
    // The label is never shown, and style sheet fonts and colours arrive on polishing, so it is
    // requested explicitly.
    label.ensurePolished();
    QCOMPARE(QFontInfo(label.font()).family(), family);
    QCOMPARE(label.font().pixelSize(), size);
    QCOMPARE(int(label.font().weight()), weight);
    QCOMPARE(label.palette().color(QPalette::WindowText), color);
}

void TestAppTheme::dividerLine()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *divider = new QFrame(&window);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    // The stretch takes the spare height, leaving the divider at its own height instead of filling
    // the window.
    layout->addStretch();
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(divider->height(), 16);
    const QImage image = divider->grab().toImage();
    int lines = 0;
    for (int y = 0; y < image.height(); ++y) {
        // With no margins the divider spans all 200 pixels, so x = 100 is its middle. Of its 16
        // rows exactly one may be gray; the others are spacing around the line.
        if (image.pixelColor(100, y) == ColorManager::gray)
            ++lines;
    }
    QCOMPARE(lines, 1);
}

QTEST_MAIN(TestAppTheme)
#include "test_app_theme.moc"
