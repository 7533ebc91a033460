// The service details page: its blocks with their fallbacks, the HTML shown
// without loading anything, the system back that runs onBack and closes, the
// app bar's arrow that builds a new list, and the edit icon.
#include "Api/sync_stream_manager.h"
#include "modules/services/service_details_screen.h"
#include "modules/services/service_edit_screen.h"
#include "modules/services/service_view_screen.h"
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "shared/components/html_view.h"
#include "shared/local/app_logger.h"
#include "shared/utilities/bidi_text.h"
#include "support/api_fixture.h"
#include "support/list_routes.h"

#include <QLabel>
#include <QToolButton>

namespace {

// Joins the texts of the labels named "value" with a bar, so a second one would show as "a|b" and
// fail the comparison. A block without such a label gives an empty string, the same as a block
// whose label is empty.
QString valueOf(QWidget *block)
{
    QStringList values;
    for (QLabel *label : block->findChildren<QLabel *>(QStringLiteral("value")))
        values.append(label->text());
    return values.join(QLatin1Char('|'));
}

} // namespace

class TestServiceDetailsScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void blocksAndFallbacks_data();
    void blocksAndFallbacks();
    void activeMark_data();
    void activeMark();
    void remotePictureIsNotFetched();
    void systemBackRunsOnBackAndCloses_data();
    void systemBackRunsOnBackAndCloses();
    void arrowBuildsANewList();
    void editIconOpensTheForm();

private:
    ServiceDetailsScreen *open(const char *service);

    ApiFixture _api;
    std::unique_ptr<QWidget> _window;
    // A child of _window and freed with it, so the pointer is stale between cleanup() and the next
    // init().
    Navigator *_navigator = nullptr;
    QWidget *_below = nullptr;
    // Counts the runs of the onBack that open() hands to the page. Tests that build the page
    // themselves pass an empty callback and leave this at zero.
    int _backs = 0;
};

void TestServiceDetailsScreen::init()
{
    QVERIFY(_api.setUp());
    // The log folder is inside the fixture's home, so setUp() has to come first.
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    scriptListStart(*_api.server);
    _window = std::make_unique<QWidget>();
    _window->resize(1000, 900);
    _navigator = new Navigator(_window.get());
    _navigator->resize(1000, 900);
    Navigator::setNavigatorKey(_navigator);
    // The bottom route. With it in place, depth 1 means the details page has closed, and depth 2
    // means exactly one page lies over it.
    _below = new QWidget;
    _navigator->open(_below);
    _window->show();
    _backs = 0;
}

void TestServiceDetailsScreen::cleanup()
{
    // The static key is cleared before the window goes, so it never points to a freed navigator.
    Navigator::setNavigatorKey(nullptr);
    _window.reset();
    // Runs between the window's deletion and the removal of the singletons, so work still waiting
    // in the event loop finds them in place.
    settleEventLoop();
    SyncStreamManager::setInstance(nullptr);
    AppSession::instance().resetForTesting();
    _api.tearDown();
    AppLogger::setInstance(nullptr);
}

ServiceDetailsScreen *TestServiceDetailsScreen::open(const char *service)
{
    auto *page = new ServiceDetailsScreen(parsed(service).as_object(), [this] { ++_backs; });
    _navigator->open(page);
    return page;
}

// The values follow the order name, category, description, type, footer. The third and fifth are
// empty because the content of those two blocks is checked through their HTML views instead.
void TestServiceDetailsScreen::blocksAndFallbacks_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("created");
    QTest::addColumn<QStringList>("html");
    QTest::newRow("complete")
        << R"({"name":"Backup","category":"IT","type":"monthly","amount":"19.99","description":"<p>Nightly</p>",
              "invoice_footer_text":"<b>Thanks</b>","created_at":"2024-03-05T10:00:00Z"})"
        << QStringList{"Backup", "IT", "", "Monthly", ""} << "$19.99"
        << "Created Date 2024-03-05" << QStringList{"Nightly", "Thanks"};
    QTest::newRow("nothing stored") << R"({"id":4})" << QStringList{"N/A", "N/A", "", "N/A", ""} << "$0.00"
                                    << "Created Date N/A" << QStringList{"Empty", "No invoice footer available"};
    // "quarterly" has no word on this page and falls back to N/A, although the record has a type.
    // The number 12.5 is not padded to two decimals, and a date without a time reads the same as a
    // full timestamp.
    QTest::newRow("a date alone, a number amount")
        << R"({"name":"X","amount":12.5,"type":"quarterly","created_at":"2024-03-05"})"
        << QStringList{"X", "N/A", "", "N/A", ""} << "$12.5"
        << "Created Date 2024-03-05" << QStringList{"Empty", "No invoice footer available"};
}

void TestServiceDetailsScreen::blocksAndFallbacks()
{
    QFETCH(QString, service);
    QFETCH(QStringList, values);
    QFETCH(QString, amount);
    QFETCH(QString, created);
    QFETCH(QStringList, html);
    auto *page = new ServiceDetailsScreen(parsed(service).as_object(), {});
    _navigator->open(page);
    QStringList shown;
    // This order has to match the values column, since the results are compared as one list.
    for (const char *block : {"nameBlock", "categoryBlock", "descriptionBlock", "typeBlock", "invoiceFooterBlock"})
        shown.append(valueOf(page->findChild<QWidget *>(QLatin1String(block))));
    QCOMPARE(shown, values);
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("amount"))->text(), amount);
    // The label isolates only the date for mixed text directions. "Created Date 2024-03-05" is cut
    // at its spaces: sections 0 and 1 give "Created Date", and the rest is wrapped, so the data
    // rows can stay plain text.
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("created"))->text(),
             created.section(u' ', 0, 1) + u' ' + BidiText::isolated(created.section(u' ', 2)));
    QStringList rendered;
    // The views come in the order of the widget tree, so the description has to stay ahead of the
    // footer for this comparison to hold.
    for (HtmlView *view : page->findChildren<HtmlView *>())
        rendered.append(view->toPlainText());
    QCOMPARE(rendered, html);
}

// The values are pieces of raw JSON. The row "text 1" keeps its inner quotes and reaches the page
// as a string, while "1" arrives as a number.
void TestServiceDetailsScreen::activeMark_data()
{
    QTest::addColumn<QString>("active");
    QTest::addColumn<QString>("mark");
    QTest::newRow("1") << "1"
                       << "checkIcon";
    QTest::newRow("text 1") << "\"1\""
                            << "checkIcon";
    QTest::newRow("true") << "true"
                          << "checkIcon";
    QTest::newRow("text 0") << "\"0\""
                            << "cancelIcon";
    QTest::newRow("0") << "0"
                       << "cancelIcon";
}

void TestServiceDetailsScreen::activeMark()
{
    QFETCH(QString, active);
    QFETCH(QString, mark);
    auto *page = new ServiceDetailsScreen(parsed(QStringLiteral(R"({"active":%1})").arg(active)).as_object(), {});
    _navigator->open(page);
    QWidget *category = page->findChild<QWidget *>(QStringLiteral("categoryBlock"));
    QVERIFY(category->findChild<QLabel *>(mark));
    // Matches both checkIcon and cancelIcon, so a block that showed the two marks together would
    // fail here.
    QCOMPARE(category->findChildren<QLabel *>(QRegularExpression(QStringLiteral("Icon$"))).size(), 1);
}

void TestServiceDetailsScreen::remotePictureIsNotFetched()
{
    // The picture can be answered, so a page that tried to load it would get it and leave a
    // request behind.
    _api.server->script("GET", QStringLiteral("/pic.png"), ScriptedAnswer::text(200, "png", "image/png"));
    const QString picture = _api.server->baseUrl().resolved(QUrl(QStringLiteral("/pic.png"))).toString();
    // One arg() fills both pictures, because it replaces each occurrence of the lowest marker.
    const QString service = QStringLiteral(R"({"description":"<p>Fast</p><img src=\"%1\"><script>x()</script>",)"
                                           R"("invoice_footer_text":"<img src=\"%1\">"})")
                                .arg(picture);
    auto *page = new ServiceDetailsScreen(parsed(service).as_object(), {});
    _navigator->open(page);
    // A request that must not happen has no signal to wait for, so the page gets 300 ms in which
    // it could still send one.
    QTest::qWait(300);
    QCOMPARE(_api.server->requestsTo(QStringLiteral("/pic.png")).size(), 0);
    // Only the first four characters are compared; what the image leaves behind the paragraph does
    // not matter.
    QCOMPARE(page->findChildren<HtmlView *>().first()->toPlainText().trimmed().left(4), QStringLiteral("Fast"));
}

void TestServiceDetailsScreen::systemBackRunsOnBackAndCloses_data()
{
    QTest::addColumn<bool>("mouse");
    QTest::newRow("Escape") << false;
    QTest::newRow("mouse back button") << true;
}

void TestServiceDetailsScreen::systemBackRunsOnBackAndCloses()
{
    QFETCH(bool, mouse);
    ServiceDetailsScreen *page = open(R"({"id":1,"name":"Backup"})");
    QCOMPARE(_navigator->top(), page);
    // Turns null when the page is deleted, so the wait below proves that the page was freed and
    // not just taken off the navigator.
    const QPointer<ServiceDetailsScreen> alive(page);
    if (mouse)
        QTest::mouseClick(page, Qt::BackButton, {}, QPoint(20, 300));
    else
        QTest::keyClick(page, Qt::Key_Escape);
    QTRY_VERIFY(!alive);
    QCOMPARE(_backs, 1);
    QCOMPARE(_navigator->top(), _below);
    QCOMPARE(_navigator->depth(), 1);
}

void TestServiceDetailsScreen::arrowBuildsANewList()
{
    ServiceDetailsScreen *page = open(R"({"id":1,"name":"Backup"})");
    page->findChild<QToolButton *>(QStringLiteral("back"))->click();
    // The cast gives null until a list is on top, which lets the macro poll it while the
    // replacement takes place.
    QTRY_VERIFY(qobject_cast<ServiceViewScreen *>(_navigator->top()));
    // The page is replaced, the page below stays; onBack is not run.
    QCOMPARE(_navigator->depth(), 2);
    QCOMPARE(_navigator->routes().first(), _below);
    QCOMPARE(_backs, 0);
}

void TestServiceDetailsScreen::editIconOpensTheForm()
{
    ServiceDetailsScreen *page = open(R"({"id":5,"name":"Web","amount":"10.00"})");
    page->findChild<QToolButton *>(QStringLiteral("edit"))->click();
    // There is no wait after the click, so the form has to be on top by the time click() returns.
    auto *form = qobject_cast<ServiceEditScreen *>(_navigator->top());
    QVERIFY(form);
    // Compared as written text, so the key order and the amount's trailing zeros must survive the
    // handover.
    QCOMPARE(written(form->service()), QStringLiteral(R"({"id":5,"name":"Web","amount":"10.00"})"));
}

QTEST_MAIN(TestServiceDetailsScreen)
#include "test_service_details_screen.moc"
