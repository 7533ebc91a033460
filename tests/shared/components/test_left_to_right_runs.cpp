/*
 * Paints widgets and plain strings onto a recording paint device under a right-to-left layout and
 * checks that phone numbers, dates and other values still read in their own order. QPainter or
 * QWidget::render sends text to a TextRunEngine owned by a TextRunDevice; the engine groups the
 * runs by baseline and lines() joins them by x position. drawnLines() shows a widget, lets its
 * layout settle and reads it back through such a device. The tests rely on the application
 * direction being set before they run, and some also draw the bare value to show how it reads
 * without help.
 */
#include "modules/tasks/task_display.h"
#include "shared/components/generic_table_widget.h"
#include "shared/utilities/bidi_text.h"
#include "support/api_fixture.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/formFields/outlined_text_field.h"
#include "widgets/formFields/text_custom_field.h"

#include "platform/text_editing_controller.h"

#include <QLabel>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTest>
#include <QTextItem>

#include <algorithm>
#include <map>

namespace {

// A paint device that keeps every run of text drawn on it with its place, so a
// test reads a line as it lies on the screen, left to right.
class TextRunEngine : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from emulating any of them, so text arrives here as
    // text items with untransformed positions.
    TextRunEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &state) override
    {
        // Text positions come in the painter's own coordinates. Without the transform, child
        // widgets rendered at different offsets would record their text as if they all stood at
        // the same origin, and their lines would mix.
        if (state.state() & QPaintEngine::DirtyTransform)
            _transform = state.transform();
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawTextItem(const QPointF &point, const QTextItem &item) override
    {
        const QPointF at = _transform.map(point);
        QString text = item.text();
        // The isolate marks are invisible on the screen, so they are dropped here; a recorded line
        // can then be compared with the plain value.
        text.remove(BidiText::firstStrongIsolate).remove(BidiText::popDirectionalIsolate);
        // Rounding joins runs whose baselines differ by a fraction: y 39.8 and y 40.3 both go
        // under 40. The x position stays exact because it decides the order within the line.
        runs[qRound(at.y())].append({at.x(), text});
    }
    Type type() const override { return QPaintEngine::User; }

    struct Run {
        qreal x;
        QString text;
    };
    // The map is sorted and y grows downwards, so iterating gives the lines top to bottom and
    // value(0) of lines() is the topmost one.
    std::map<int, QList<Run>> runs; // by baseline

private:
    QTransform _transform;
};

class TextRunDevice : public QPaintDevice {
public:
    explicit TextRunDevice(QSize size) : _size(size) {}
    QPaintEngine *paintEngine() const override { return &_engine; }

    // Each drawn line as it reads from left to right.
    QStringList lines() const
    {
        QStringList shown;
        // Bound by value, so the sort below works on a copy and this const method leaves the
        // recording as it was drawn.
        for (auto [baseline, runs] : _engine.runs) {
            // Runs arrive in painting order, which need not be screen order. A run "b" at x 90
            // painted before "a" at x 20 must still read "ab".
            std::sort(runs.begin(), runs.end(), [](const auto &a, const auto &b) { return a.x < b.x; });
            QString line;
            for (const TextRunEngine::Run &run : runs)
                line += run.text;
            shown.append(line.trimmed());
        }
        return shown;
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return _size.width();
        case PdmHeight: return _size.height();
        // One inch is 25.4 mm and 96 pixels here, written as 254 / 960 to stay in integers: 520
        // pixels give 137 mm.
        case PdmWidthMM: return _size.width() * 254 / 960;
        case PdmHeightMM: return _size.height() * 254 / 960;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        // Qt reads this metric as a fixed-point number, so the bare scale factor stands for a
        // ratio of 1.0, in step with the metric above.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize _size;
    // Mutable because paintEngine() is const in Qt's interface yet must hand out an engine that
    // painting changes.
    mutable TextRunEngine _engine;
};

// The whole application right to left, as under Arabic: painters take its direction.
QStringList drawnLines(QWidget &widget)
{
    // Replaces whatever size the caller gave the widget. A child that no layout manages keeps its
    // own size, which the tests below use to hold a label at a chosen width.
    widget.resize(520, 160);
    widget.show();
    // Pending layout and polish events must run before rendering, or the children would be painted
    // at stale positions.
    QCoreApplication::processEvents();
    TextRunDevice device(widget.size());
    widget.render(&device);
    return device.lines();
}

} // namespace

class TestLeftToRightRuns : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QGuiApplication::setLayoutDirection(Qt::RightToLeft); }
    void valuesKeepTheirOrder_data();
    void valuesKeepTheirOrder();
    void elidedCaptionKeepsItsValueRun_data();
    void elidedCaptionKeepsItsValueRun();
    void numberedOwnerLinesKeepTheNumberInFront();
};

void TestLeftToRightRuns::valuesKeepTheirOrder_data()
{
    QTest::addColumn<QString>("value");
    // Whether a bare right-to-left paragraph turns it round, and one that a caption starts.
    QTest::addColumn<bool>("reversedAlone");
    QTest::addColumn<bool>("reversedAfterCaption");
    // Digit groups parted by spaces are separate number runs, and a right-to-left paragraph lays
    // those runs out from the right.
    QTest::newRow("phone number") << QStringLiteral("+1 416 555 0142") << true << true;
    QTest::newRow("date and time") << QStringLiteral("2026-12-14 03:20 PM") << true << true;
    QTest::newRow("more pictures") << QStringLiteral("+2") << true << true;
    // The letters keep their order, but the closing dots are neutral, take the paragraph's
    // direction and move to the left end.
    QTest::newRow("hint") << QStringLiteral("Enter channel name...") << true << true;
    QTest::newRow("list number") << QStringLiteral("1. Ann Keller") << true << true;
    // Begins and ends with Latin letters, so the marks between them join one left-to-right run
    // that stays whole in both paragraphs.
    QTest::newRow("e-mail") << QStringLiteral("orders@northwind.example") << false << false;
    // Alone, the dollar sign joins the number next to it and nothing moves. After Arabic letters
    // the digits count as Arabic numbers, which the sign does not join, so it ends up on the other
    // side.
    QTest::newRow("amount") << QStringLiteral("$1,244.50") << false << true;
}

void TestLeftToRightRuns::valuesKeepTheirOrder()
{
    QFETCH(QString, value);
    QFETCH(bool, reversedAlone);
    QFETCH(bool, reversedAfterCaption);

    // The fault the runs mend: the same value painted in a right-to-left paragraph.
    TextRunDevice bare(QSize(520, 60));
    {
        QPainter painter(&bare);
        painter.setLayoutDirection(Qt::RightToLeft);
        painter.drawText(QRect(0, 0, 520, 60), Qt::AlignCenter, value);
    }
    QCOMPARE(bare.lines().value(0) != value, reversedAlone);

    GenericTableWidget table({QStringLiteral("القيمة")}, std::nullopt, {{value}});
    QVERIFY2(drawnLines(table).contains(value), qPrintable(drawnLines(table).join(u" | ")));

    QWidget card;
    auto *border = new CustomContainerBorder(Qt::gray, CrossAxisAlignment::start, QStringLiteral("الهاتف"),
                                             new ElidedLabel(value), std::nullopt, &card);
    // The card has no layout, so the border needs a size by hand; 500 by 120 fits into the 520 by
    // 160 that drawnLines() gives the card.
    border->resize(500, 120);
    QVERIFY2(drawnLines(card).contains(value), qPrintable(drawnLines(card).join(u" | ")));

    // A translated caption before the value sets a right-to-left paragraph.
    const QString caption = QStringLiteral("الهاتف");
    QLabel joined(caption + QStringLiteral(": ") + value);
    QCOMPARE(drawnLines(joined).value(0).contains(value), !reversedAfterCaption);
    QLabel labelled(BidiText::labelled(caption, value));
    QVERIFY2(drawnLines(labelled).value(0).contains(value), qPrintable(drawnLines(labelled).join(u" | ")));

    TextEditingController controller;
    // The controller gets no text, so the value that is drawn comes from the field's second
    // argument. It is declared first so that it outlives the field that points to it.
    OutlinedTextField field(&controller, value, {}, true, OutlinedFieldLook{});
    QVERIFY2(drawnLines(field).contains(value), qPrintable(drawnLines(field).join(u" | ")));
}

void TestLeftToRightRuns::elidedCaptionKeepsItsValueRun_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("width"); // of the label; 0: wide enough for the whole text
    QTest::newRow("date and time, whole") << QStringLiteral("2026-12-14 03:20 PM") << 0;
    QTest::newRow("date and time, cut") << QStringLiteral("2026-12-14 03:20 PM") << 150;
    QTest::newRow("phone number, cut") << QStringLiteral("+1 416 555 0142") << 140;
}

// A caption and its value in one eliding label, as the invoice card's date rows: the cut
// falls inside the value's run and keeps its closing mark.
void TestLeftToRightRuns::elidedCaptionKeepsItsValueRun()
{
    QFETCH(QString, value);
    QFETCH(int, width);
    QWidget card;
    auto *row = new ElidedLabel(BidiText::labelled(QStringLiteral("أنشئ في"), value), &card);
    row->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    card.resize(width > 0 ? width : 400, 40);
    // Sized by hand because the card has no layout: drawnLines() widens the card to 520, but the
    // row keeps its 150, 140 or 400 pixels.
    row->resize(card.size());
    drawnLines(card); // lays the label out at its width

    const QString shown = row->shownText();
    // A cut that lost the closing mark would leave the isolate open, and the two counts would
    // differ.
    QCOMPARE(shown.count(BidiText::firstStrongIsolate), shown.count(BidiText::popDirectionalIsolate));
    // Takes what follows the first opening mark, which leaves out the caption. With no mark at all
    // this is empty and the size check below fails.
    QString kept = shown.section(BidiText::firstStrongIsolate, 1);
    kept.remove(BidiText::popDirectionalIsolate);
    QCOMPARE(width > 0, kept.endsWith(QChar(0x2026)));
    // One of these characters may be the ellipsis, so at least three characters of the value must
    // survive the cut.
    QVERIFY(kept.size() > 3);
    // A cut value loses its ellipsis before the comparison: "2026-12…" must leave "2026-12", a
    // true beginning of the value.
    QVERIFY(value.startsWith(kept.chopped(width > 0 ? 1 : 0)));
    TextRunDevice device(row->size());
    row->render(&device);
    QVERIFY2(device.lines().value(0).contains(kept),
             qPrintable(device.lines().join(u" | ") + QStringLiteral(" misses ") + kept));
}

// Drawn in a right-to-left paragraph, where "1. Ann Keller" alone turns into "Ann Keller .1".
void TestLeftToRightRuns::numberedOwnerLinesKeepTheNumberInFront()
{
    const Json::Object task = parsed(R"({"employees":[{"name":"Ann Keller"},{"name":"omar haddad"}]})").as_object();
    // The two sources differ in one point: ownersText() keeps "omar" as it was written, while
    // ownerLines() gives "Omar".
    const QList<std::pair<QStringList, QStringList>> built{
        {TaskDisplay::ownersText(task, QString()).split(u'\n'), {"1. Ann Keller", "2. omar haddad"}},
        {TaskDisplay::ownerLines(task), {"1. Ann Keller", "2. Omar haddad"}}};
    for (const auto &[lines, expected] : built) {
        QCOMPARE(lines.size(), expected.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            TextRunDevice bare(QSize(520, 60));
            {
                QPainter painter(&bare);
                painter.setLayoutDirection(Qt::RightToLeft);
                painter.drawText(QRect(0, 0, 520, 60), Qt::AlignCenter, lines.at(i));
            }
            // The engine has already removed any isolate marks, so the expected lines are written
            // without them.
            QCOMPARE(bare.lines().value(0), expected.at(i));
        }
    }
}

QTEST_MAIN(TestLeftToRightRuns)
#include "test_left_to_right_runs.moc"
