// The empty, not-found and uploading panels.
#include "core/translations/app_translations.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "platform/navigator.h"
#include "support/test_support.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>

// Builds the placeholder panels directly and reads their labels, buttons and pictures back through
// accessors or child lookups. The slot ending in _data fills a table, and Qt Test runs the slot of
// the same name once per row. Panels live on the stack except in the button test, which needs a
// real window and a Navigator because a click has to reach a shown widget and push a second
// screen.
class TestPanels : public QObject {
    Q_OBJECT
private slots:
    void sentenceAndButtonForTheEntityWord_data();
    void sentenceAndButtonForTheEntityWord();
    void noButtonWhenTheFlagIsFalse();
    void buttonPushesTheCreateScreen();
    void rasterAndVectorPicturesAreDrawn();
    void notFoundShowsTheTranslationFallback();
    void uploadingShowsLoading();
};

void TestPanels::sentenceAndButtonForTheEntityWord_data()
{
    // The word is used in two forms: lower case in the sentence and upper case on the button, so
    // "Service Contacts" gives "service contacts" and "NEW SERVICE CONTACTS".
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("button");
    QTest::newRow("FAX") << "FAX" << "You have no fax yet." << "NEW FAX";
    QTest::newRow("Customers") << "Customers" << "You have no customers yet." << "NEW CUSTOMERS";
    QTest::newRow("Service Contacts") << "Service Contacts" << "You have no service contacts yet."
                                      << "NEW SERVICE CONTACTS";
}

void TestPanels::sentenceAndButtonForTheEntityWord()
{
    QFETCH(QString, word);
    MessageNoDataScreen panel(QStringLiteral("missing.svg"), [] { return new QWidget; }, word, true);
    QTEST(panel.sentence(), "sentence");
    // Parsing the label text as HTML strips any markup, so only the words have to match
    // sentence().
    QCOMPARE(QTextDocumentFragment::fromHtml(panel.sentenceLabel()->text()).toPlainText(), panel.sentence());
    // QVERIFY leaves the function on failure, so the next line never dereferences a null label.
    QVERIFY(panel.getStartedLabel());
    QCOMPARE(panel.getStartedLabel()->text(), QStringLiteral("Get started now"));
    QVERIFY(panel.createButton());
    QTEST(panel.createButton()->text(), "button");
}

void TestPanels::noButtonWhenTheFlagIsFalse()
{
    MessageNoDataScreen panel(QStringLiteral("missing.svg"), [] { return new QWidget; }, QStringLiteral("Employee"),
                              false);
    QCOMPARE(panel.sentence(), QStringLiteral("You have no employee yet."));
    QCOMPARE(panel.getStartedLabel(), nullptr);
    QCOMPARE(panel.createButton(), nullptr);
    // The accessors could return null while a button still sits in the panel, so the child search
    // checks the widget tree as well.
    QVERIFY(panel.findChildren<QPushButton *>().isEmpty());
    for (const QLabel *label : panel.findChildren<QLabel *>())
        QVERIFY(!label->text().contains(QStringLiteral("Get started")));
}

void TestPanels::buttonPushesTheCreateScreen()
{
    QWidget window;
    window.resize(800, 600);
    auto *navigator = new Navigator(&window);
    navigator->resize(window.size());
    auto *panel = new MessageNoDataScreen(QStringLiteral("missing.svg"), [] {
        auto *form = new QWidget;
        form->setObjectName(QStringLiteral("createForm"));
        return form;
    }, QStringLiteral("Tasks"), true);
    navigator->open(panel);
    window.show();
    // The click below is sent to a real window, so wait until it is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(panel->createButton(), Qt::LeftButton);
    QCOMPARE(navigator->depth(), 2);
    QCOMPARE(navigator->top()->objectName(), QStringLiteral("createForm"));
    // Popping the form must bring back the same panel object, not a new one built in its place.
    navigator->pop();
    QCOMPARE(navigator->top(), panel);
}

void TestPanels::rasterAndVectorPicturesAreDrawn()
{
    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("fax.png"));
    QImage raster(64, 48, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; filling it makes every pixel opaque ink.
    raster.fill(Qt::black);
    QVERIFY(raster.save(png));
    const QString svg = folder.filePath(QStringLiteral("user.svg"));
    QFile file(svg);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><circle cx="12" cy="12" r="10"/></svg>)");
    // Closing flushes the buffered text to disk before the panel reads the file.
    file.close();

    for (const QString &path : {png, svg}) {
        MessageNoDataScreen panel(path, {}, QStringLiteral("FAX"), true);
        QVERIFY2(!panel.picture().isNull(), qPrintable(path));
        QCOMPARE(panel.picture().height(), 120);
        // Tinted in the main colour where the asset has ink.
        const QImage shown = panel.picture().toImage();
        // Row 60 is the middle of the 120 pixel height, so the sample falls inside the circle of
        // the SVG and on the filled PNG. Both sources are black, so this colour can only come from
        // tinting.
        QCOMPARE(QColor(shown.pixel(shown.width() / 2, 60)).rgb(), QColor::fromRgba(0xFF6758EA).rgb());
    }
    MessageNoDataScreen missing(folder.filePath(QStringLiteral("none.png")), {}, QStringLiteral("FAX"), true);
    QVERIFY(missing.picture().isNull());
}

void TestPanels::notFoundShowsTheTranslationFallback()
{
    NotFoundDataScreen panel;
    // The first comparison ties the label to the translation key, the second pins the text that
    // key gives here.
    QCOMPARE(panel.label()->text(), AppTranslations::tr(QStringLiteral("Resources.Sections.empty")));
    QCOMPARE(panel.label()->text(), QStringLiteral("Empty"));
    QCOMPARE(panel.height(), 300);
    QCOMPARE(panel.label()->font().pixelSize(), 25);
}

void TestPanels::uploadingShowsLoading()
{
    UploadingMessage panel;
    QStringList texts;
    for (const QLabel *label : panel.findChildren<QLabel *>())
        texts.append(label->text());
    // Comparing the whole list also proves that the panel has exactly one label.
    QCOMPARE(texts, QStringList{QStringLiteral("Loading...")});
    // With this attribute mouse events pass to the widgets beneath the panel.
    QVERIFY(panel.testAttribute(Qt::WA_TransparentForMouseEvents));
}

QTEST_MAIN(TestPanels)
#include "test_panels.moc"
