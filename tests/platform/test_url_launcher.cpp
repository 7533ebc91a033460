// The URL launcher: what the desktop one hands to the system, and the links of HtmlView.
#include "platform/url_launcher.h"
#include "shared/components/html_view.h"
#include "support/recorders.h"
#include "support/recording_url_launcher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Stands in for the system: every address QDesktopServices would open lands here.
class SystemHandler : public QObject {
    Q_OBJECT
public:
    // Addresses in the order they arrived. The tests compare the whole list, so an address opened
    // twice fails as well.
    QList<QUrl> received;

public slots:
    void handle(const QUrl &url) { received.append(url); }
};

// Holds schemes the launcher must refuse too. If one got through, it would be recorded here and
// fail the test, where otherwise the real system would open it.
const QStringList everyScheme = {QString(),
                                 QStringLiteral("http"),
                                 QStringLiteral("https"),
                                 QStringLiteral("mailto"),
                                 QStringLiteral("tel"),
                                 QStringLiteral("file"),
                                 QStringLiteral("javascript")};

// Presses the link whose text is the word, as the mouse would.
void clickLink(HtmlView &view, const QString &word)
{
    // The search covers the visible text, not the addresses, and takes the first match from the
    // top, so the word should appear only once in the view.
    const QTextCursor found = view.document()->find(word);
    QVERIFY(!found.isNull());
    QTextCursor middle(view.document());
    // Aims between the first and last letter, so the click cannot miss at an edge: "Help" at
    // positions 0 to 4 gives 2.
    middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
    // The cursor rectangle is in viewport coordinates, which is why the click goes to the viewport
    // and not to the view.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.cursorRect(middle).center());
}

const QString links = QStringLiteral("<p><a href=\"https://northwind.example/help\">Help</a> "
                                     "<a href=\"javascript:alert(1)\">Script</a> "
                                     "<a href=\"mailto:help@northwind.example\">Mail</a></p>");

} // namespace

class TestUrlLauncher : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void desktopOpensOnlySafeAddresses_data();
    void desktopOpensOnlySafeAddresses();
    void desktopOpensOnlyExistingAbsoluteFiles_data();
    void desktopOpensOnlyExistingAbsoluteFiles();
    void htmlViewLinksReachTheLauncher();
    void htmlViewDropsOtherSchemes_data();
    void htmlViewDropsOtherSchemes();
    void htmlViewLinkHandlerKeepsLinksFromTheLauncher();
    void htmlViewOpensOnlySafeLinksThroughTheDesktopLauncher();

private:
    // Shared by all tests of the class, so init empties its list before each run.
    SystemHandler _system;
    QTemporaryDir _dir;
};

void TestUrlLauncher::init()
{
    _system.received.clear();
    // The handlers belong to the whole process and find the slot by its name as text. Renaming the
    // slot still compiles but cuts the tests off from the addresses.
    for (const QString &scheme : everyScheme)
        QDesktopServices::setUrlHandler(scheme, &_system, "handle");
}

void TestUrlLauncher::cleanup()
{
    for (const QString &scheme : everyScheme)
        QDesktopServices::unsetUrlHandler(scheme);
}

// Web addresses are a smaller group than those that open: mailto and tel open but do not count as
// web.
void TestUrlLauncher::desktopOpensOnlySafeAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("web");
    QTest::newRow("http") << QStringLiteral("http://northwind.example") << true << true;
    QTest::newRow("https") << QStringLiteral("https://northwind.example/help?page=2") << true << true;
    QTest::newRow("mailto") << QStringLiteral("mailto:help@northwind.example") << true << false;
    QTest::newRow("tel") << QStringLiteral("tel:+18005550123") << true << false;
    // QUrl turns the scheme into lower case while parsing, so this row matches https.
    QTest::newRow("upper-case scheme") << QStringLiteral("HTTPS://northwind.example") << true << true;
    QTest::newRow("empty") << QString() << false << false;
    QTest::newRow("relative") << QStringLiteral("x/y") << false << false;
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false << false;
    QTest::newRow("javascript") << QStringLiteral("javascript:x") << false << false;
    // This row and the next have an accepted scheme but nothing after it, so looking at the scheme
    // alone is not enough.
    QTest::newRow("http without host") << QStringLiteral("http:") << false << false;
    QTest::newRow("mailto without address") << QStringLiteral("mailto:") << false << false;
}

void TestUrlLauncher::desktopOpensOnlySafeAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, opens);
    QFETCH(bool, web);
    const QUrl url(address);
    QCOMPARE(UrlLauncher::isWebAddress(url), web);
    UrlLauncher &launcher = UrlLauncher::instance();
    // The question and the act must agree for each row, and a refused address must leave the
    // system's list empty.
    QCOMPARE(launcher.canOpen(url), opens);
    QCOMPARE(launcher.open(url), opens);
    QCOMPARE(_system.received, opens ? QList<QUrl>{url} : QList<QUrl>());
}

void TestUrlLauncher::desktopOpensOnlyExistingAbsoluteFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("opens");
    QTest::newRow("written file") << QStringLiteral("invoice.pdf") << true;
    QTest::newRow("missing file") << QStringLiteral("missing.pdf") << false;
    QTest::newRow("folder") << QStringLiteral(".") << false;
    // The prefix is a mark for the test body, which removes it; it is not part of the path.
    QTest::newRow("relative path") << QStringLiteral("relative:invoice.pdf") << false;
}

void TestUrlLauncher::desktopOpensOnlyExistingAbsoluteFiles()
{
    QFETCH(QString, path);
    QFETCH(bool, opens);
    QVERIFY(_dir.isValid());
    QFile written(_dir.filePath(QStringLiteral("invoice.pdf")));
    QVERIFY(written.open(QIODevice::WriteOnly));
    written.write("%PDF-1.4");
    written.close();
    // A relative path names the written file from inside its folder.
    const QString before = QDir::currentPath();
    const bool relative = path.startsWith(QLatin1String("relative:"));
    // The mark is nine characters long, so "relative:invoice.pdf" becomes "invoice.pdf". The other
    // rows become absolute paths inside the temporary folder.
    path = relative ? path.mid(9) : _dir.filePath(path);
    // From here the relative name does point to the written file. Its refusal then comes from
    // being relative and not from a missing file.
    QVERIFY(QDir::setCurrent(_dir.path()));
    const bool opened = UrlLauncher::instance().openFile(path);
    // Put back before the result is compared, because a failed comparison leaves the function at
    // once and later tests would run in the wrong folder.
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(opened, opens);
    QCOMPARE(_system.received, opens ? QList<QUrl>{QUrl::fromLocalFile(path)} : QList<QUrl>());
}

void TestUrlLauncher::htmlViewLinksReachTheLauncher()
{
    // Creating the recorder is enough to put it in the desktop launcher's place; it is not passed
    // to the view. The empty system list at the end confirms this.
    RecordingUrlLauncher launcher;
    HtmlView view(links);
    view.resize(400, 100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    clickLink(view, QStringLiteral("Help"));
    clickLink(view, QStringLiteral("Mail"));
    // The extra parentheses keep the comma inside the braces from being read as another macro
    // argument.
    QCOMPARE(launcher.opened, (QList<QUrl>{QUrl(QStringLiteral("https://northwind.example/help")),
                                           QUrl(QStringLiteral("mailto:help@northwind.example"))}));
    QVERIFY(_system.received.isEmpty());
}

void TestUrlLauncher::htmlViewDropsOtherSchemes_data()
{
    QTest::addColumn<QString>("href");
    QTest::newRow("script") << "javascript:alert(1)";
    QTest::newRow("script in capitals") << "JAVASCRIPT:alert(1)";
    QTest::newRow("local file") << "file:///etc/passwd";
    QTest::newRow("data") << "data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==";
    QTest::newRow("no scheme") << "/etc/passwd";
}

void TestUrlLauncher::htmlViewDropsOtherSchemes()
{
    QFETCH(QString, href);
    RecordingUrlLauncher launcher;
    // Escaping keeps quotes and ampersands of an address inside the attribute, so the view gets
    // the address exactly as the row gives it.
    HtmlView view(QStringLiteral("<p><a href=\"%1\">Go</a></p>").arg(href.toHtmlEscaped()));
    view.resize(400, 100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Starts after the view is shown, so messages from setting it up do not count towards the
    // single one expected below.
    ConsoleRecorder console;
    clickLink(view, QStringLiteral("Go"));
    QVERIFY(launcher.opened.isEmpty());
    // The view has to drop the link by itself, before it even consults the launcher.
    QVERIFY(launcher.asked.isEmpty());
    QVERIFY(_system.received.isEmpty());
    QCOMPARE(console.of(QStringLiteral("orvane.html")).size(), 1);
}

void TestUrlLauncher::htmlViewLinkHandlerKeepsLinksFromTheLauncher()
{
    RecordingUrlLauncher launcher;
    HtmlView view(links);
    QList<QUrl> handled;
    view.setLinkHandler([&handled](const QUrl &url) {
        handled.append(url);
        // True means the handler has dealt with the link, false passes it on. Both links reach the
        // handler, but only the mail link goes on to the launcher.
        return url.scheme() == QLatin1String("https");
    });
    view.resize(400, 100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    clickLink(view, QStringLiteral("Help"));
    clickLink(view, QStringLiteral("Mail"));
    QCOMPARE(handled.size(), 2);
    QCOMPARE(launcher.opened, QList<QUrl>{QUrl(QStringLiteral("mailto:help@northwind.example"))});
}

void TestUrlLauncher::htmlViewOpensOnlySafeLinksThroughTheDesktopLauncher()
{
    // No recorder is created here, so the click runs through the real desktop launcher to the
    // system handler.
    HtmlView view(links);
    view.resize(400, 100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    clickLink(view, QStringLiteral("Script"));
    QVERIFY(_system.received.isEmpty());
    // This second click in the same view shows that clicks do arrive, so the empty list after the
    // first one was a refusal and not a miss.
    clickLink(view, QStringLiteral("Help"));
    QCOMPARE(_system.received, QList<QUrl>{QUrl(QStringLiteral("https://northwind.example/help"))});
}

QTEST_MAIN(TestUrlLauncher)
#include "test_url_launcher.moc"
