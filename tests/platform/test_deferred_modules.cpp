// Charts load with their module on the first chart shown, audio playback
// with the first player and phone numbers with the first look-up, never at
// start; without a usable module a chart shows its empty state, says why on
// the console, and nothing crashes.
#include "platform/audio_playback.h"
#include "platform/charts_module.h"
#include "platform/phone_numbers.h"
#include "shared/components/dashboard/dashboard_bar_chart.h"
#include "shared/components/dashboard/dashboard_widget.h"
#include "support/test_support.h"

#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Looks for the name in the kernel's list of files mapped into this process. It matches part of a
// path, so version suffixes do not matter. Where the list cannot be opened the answer is false, so
// "not loaded" checks pass and "loaded" checks fail.
bool mapped(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

} // namespace

// The tests run in one process in the order declared, and a library may stay mapped after use. A
// check that a library is not mapped yet therefore holds only if no earlier test has loaded it.
class TestDeferredModules : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void loadsWithTheFirstChartShown();
    void unusableModuleShowsTheEmptyChart_data();
    void unusableModuleShowsTheEmptyChart();
    void audioLoadsWithTheFirstPlayer();
    void phoneNumbersLoadWithTheFirstLookUp();
};

void TestDeferredModules::cleanup()
{
    // A failed load is remembered, so without this the second row of the unusable-module test
    // would not get its warnings.
    ChartsModule::resetForTesting();
}

void TestDeferredModules::loadsWithTheFirstChartShown()
{
    QVERIFY(!mapped("libQt6Charts"));
    QVERIFY(!mapped("libQt6OpenGL"));
    // A card built but not shown loads nothing.
    DashboardWidget card(1, QPixmap(), 4, {}, QStringLiteral("Tickets"), {});
    QVERIFY(!mapped("libQt6Charts"));
    // The view is null until the chart is shown, so callers have to check it.
    QVERIFY(!card.barChart()->view());

    card.resize(800, 600);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    QVERIFY(mapped("libQt6Charts"));
    QWidget *view = card.barChart()->view();
    QVERIFY(view);
    // Compared by name, so this test needs no Qt Charts header or type of its own.
    QCOMPARE(view->metaObject()->className(), "QChartView");
    QVERIFY(view->isVisible());
    QCOMPARE(view->size(), card.barChart()->size());
    QVERIFY(!card.barChart()->findChild<QLabel *>(QStringLiteral("emptyChart")));
}

void TestDeferredModules::unusableModuleShowsTheEmptyChart_data()
{
    QTest::addColumn<QByteArray>("moduleBytes"); // empty: no module file at all
    QTest::addColumn<QString>("warning");

    QTest::newRow("missing") << QByteArray() << QStringLiteral("^No module orvane_charts in ");
    QTest::newRow("not a library") << QByteArray("not a shared object")
                                   << QStringLiteral("^The module orvane_charts did not load:");
}

void TestDeferredModules::unusableModuleShowsTheEmptyChart()
{
    QFETCH(QByteArray, moduleBytes);
    QFETCH(QString, warning);

    QTemporaryDir folder;
    // Only the second row writes a file; the first leaves the folder empty. The block also closes
    // the file, so its bytes are on disk before the chart looks for the module.
    if (!moduleBytes.isEmpty()) {
        QFile module(folder.filePath(QStringLiteral("orvane_charts.so")));
        QVERIFY(module.open(QIODevice::WriteOnly));
        module.write(moduleBytes);
    }
    ChartsModule::setFoldersForTesting({folder.path()});
    // Expected messages are announced before the chart is shown, and QTest fails the test if one
    // of them never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    // A file that does not load gives two warnings: its own and then the one that no module was
    // found. An empty folder gives only the latter.
    if (!moduleBytes.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^No module orvane_charts in ")));
    QTest::ignoreMessage(QtWarningMsg, "Charts show empty");

    DashboardBarChart chart({}, QStringLiteral("Tickets <b>2026</b>"), false);
    chart.resize(140, 240);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QVERIFY(!chart.view());
    auto *empty = chart.findChild<QLabel *>(QStringLiteral("emptyChart"));
    QVERIFY(empty);
    QVERIFY(empty->isVisible());
    // The tags must come out as typed; as rich text the title would show a bold 2026 instead.
    QCOMPARE(empty->text(), QStringLiteral("Tickets <b>2026</b>"));
    QCOMPARE(empty->textFormat(), Qt::PlainText);
    QVERIFY(!ChartsModule::available());
    // The bars the module would have drawn are still known.
    QCOMPARE(chart.data().categories, QStringList{QStringLiteral("Category")});

    // A second chart asks no more: the console line came once.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("orvane_charts|Charts show empty")));
    // The ban on further warnings is set only now, because those of the first chart were wanted.
    DashboardBarChart second({}, QStringLiteral("Tasks"), true);
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    QVERIFY(second.findChild<QLabel *>(QStringLiteral("emptyChart")));
}

void TestDeferredModules::audioLoadsWithTheFirstPlayer()
{
    QVERIFY(!mapped("libQt6Multimedia"));
    // With an empty factory, create() has to build the player that brings in the multimedia
    // library.
    AudioPlayback::setFactory({});
    std::unique_ptr<AudioPlayback> player = AudioPlayback::create();
    QVERIFY(player);
    QVERIFY(mapped("libQt6Multimedia"));
}

void TestDeferredModules::phoneNumbersLoadWithTheFirstLookUp()
{
    QVERIFY(!mapped("libphonenumber"));
    QVERIFY(!mapped("libprotobuf"));
    // Stripping a number to its digits, "(201) 555" to "201555", needs no number data, so the
    // library stays out.
    QCOMPARE(PhoneNumbers::digitsOf(QStringLiteral("(201) 555")), QStringLiteral("201555"));
    QVERIFY(!mapped("libphonenumber"));
    // The first check of validity is what loads the library, as the next line confirms.
    QVERIFY(PhoneNumbers::isValid(QStringLiteral("US"), QStringLiteral("201 555 0123")));
    QVERIFY(mapped("libphonenumber"));
    QVERIFY(!PhoneNumbers::isValid(QStringLiteral("US"), QStringLiteral("12")));
    QCOMPARE(PhoneNumbers::country(QStringLiteral("GB"))->callingCode, 44);
}

QTEST_MAIN(TestDeferredModules)
#include "test_deferred_modules.moc"
