// The customer's own invoices on screen against the stand-in backend.
#include "Api/sync_stream_manager.h"
#include "demo_backend.h"
#include "models/invoice_record.h"
#include "modules/customer_portal/customer_invoice_view_screen.h"
#include "modules/customer_portal/pdf_viewer_screen.h"
#include "platform/navigator.h"
#include "shared/components/generic_table_widget.h"
#include "shared/local/app_logger.h"
#include "shared/utilities/document_download.h"
#include "support/api_fixture.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QUrlQuery>

using namespace std::chrono_literals;

// Drives the customer's invoice screen through loading, paging, badges, amounts and downloads,
// with a scripted server and a clock fixed at the constant now. init() stores the customer's id,
// sends downloads to a temporary folder and prepares the navigator; servePages() or a script of
// the test's own then decides what the server answers, and open() shows the screen and waits until
// it is no longer busy. The number of recorded requests is the main evidence of whether scrolling,
// buttons or stored pages reached the server. Badges, amounts and time texts are tested through
// static functions, without opening a screen.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

const QString fetchPath = QStringLiteral("/api/fetchData");
const QString downloadPath = QStringLiteral("/api/downloadCustomerInvoice");
const QString checkPath = QStringLiteral("/api/checkUpdatesSince");

// 10:00 local time on 5 March 2025.
const QDateTime now(QDate(2025, 3, 5), QTime(10, 0));

// The id is text and the invoice number is 5000 plus it, so invoice 1 shows as 5001 and the two
// cannot be mixed up unnoticed. Only the creation time varies otherwise; it is written in UTC,
// though now is local.
Json::Object invoice(int id, const QDateTime &created)
{
    return Json::Object{{"id", Json::fromQString(QString::number(id))},
                        {"invoice_id", 5000 + id},
                        {"invoice_date", "2025-02-01"},
                        {"invoice_due_date", "2025-03-20"},
                        {"invoice_total_summary", Json::Object{{"total_due_this_invoice", "10"}}},
                        {"updated_at", "2025-02-02T09:00:00.000000Z"},
                        {"created_at", Json::fromQString(created.toUTC().toString(Qt::ISODate))}};
}

// Invoice n of total, newest first: the server's order is the shown one.
Json::Object pageOf(qint64 page, int total, int perPage)
{
    Json::Array rows;
    // Rounds up: 45 invoices at 20 a page give (45 + 19) / 20 = 3 pages.
    const qint64 lastPage = (total + perPage - 1) / perPage;
    // Numbers run on across the pages: page 2 holds 21 to 40 and page 3 stops at 45, the total,
    // instead of 60. A page past the last comes out empty.
    for (int n = int((page - 1) * perPage) + 1; n <= std::min<qint64>(total, page * perPage); ++n)
        rows.push_back(invoice(n, now.addDays(-n)));
    return Json::Object{{"data", std::move(rows)},
                        {"current_page", page},
                        {"last_page", lastPage},
                        {"per_page", perPage},
                        {"total", total}};
}

// Gives 0, which no real page has, when the body is not a JSON object or names no page.
qint64 pageAsked(const RecordedRequest &request)
{
    const std::optional<Json::Value> body = Json::parse(request.body);
    return body && body->is_object() ? Json::integer(body->get_object(), "page", 0) : 0;
}

// Keeps the order of the loaded rows, so that tests can compare sorting as well as content.
QStringList ids(const std::vector<LoadedInvoice> &invoices)
{
    QStringList shown;
    for (const LoadedInvoice &loaded : invoices)
        shown.append(Json::text(loaded.record, "id"));
    return shown;
}

// Moves the scroll bar, which makes it emit its change signal as scrolling by hand would. When it
// already stands at the end nothing changes and no signal is sent.
void scrollToEnd(QListView *list)
{
    QScrollBar *bar = list->verticalScrollBar();
    bar->setValue(bar->maximum());
}

} // namespace

// The window owns the navigator, and through it the screens; the remaining helpers are owned here
// and released by cleanup() in an order that respects who uses whom.
class TestCustomerInvoiceViewScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pageOfTheStoredCustomer();
    void pagingThroughFortyFive();
    void scrollDuringALoadSendsNothing();
    void tableNeverLoadsByScrolling();
    void refreshReadsPageOneFromTheServer();
    void missingCreationTimeSortsOnTop();
    void statusBadges_data();
    void statusBadges();
    void amounts_data();
    void amounts();
    void updatedTexts_data();
    void updatedTexts();
    void downloads_data();
    void downloads();
    void cardButtonDownloads();
    void failedFirstPageShowsTheEmptyPanel();
    void failedLaterPageKeepsTheRows();
    void demoInvoicesOfHarbor();

private:
    CustomerInvoiceViewScreen *open(int width = 760);
    // Answers each request with the page it asks for, whereas a script gives answers fixed in
    // advance.
    void servePages(int total, int perPage);
    QList<RecordedRequest> requests(const QString &path) const { return _api.server->requestsTo(path); }

    ApiFixture _api;
    std::unique_ptr<DemoBackend> _demo;
    std::unique_ptr<QTemporaryDir> _temp;
    std::unique_ptr<QWidget> _window;
    Navigator *_navigator = nullptr;
};

void TestCustomerInvoiceViewScreen::init()
{
    QVERIFY(_api.setUp());
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    QVERIFY(run(CacheHelper::saveData(QStringLiteral("customer_id"), Json::Value("7"))));
    _api.server->script("POST", checkPath, ScriptedAnswer::jsonText(200, R"({"has_changes":false,"events":[]})"));
    _temp = std::make_unique<QTemporaryDir>();
    // Downloaded files land in a folder of this test alone, which lets downloads() check that
    // exactly one file was written.
    DocumentDownload::setFoldersForTesting(DocumentDownload::Folders{_temp->path(), {}});
    _window = std::make_unique<QWidget>();
    _navigator = new Navigator(_window.get());
    Navigator::setNavigatorKey(_navigator);
    _navigator->open(new QWidget);
}

void TestCustomerInvoiceViewScreen::cleanup()
{
    // The static key must not outlive the navigator, which is deleted together with the window.
    Navigator::setNavigatorKey(nullptr);
    _window.reset();
    // Pending events are handled while the server, the folder and the singletons are still there.
    settleEventLoop();
    // The override is dropped before the folder it names is deleted by the next step.
    DocumentDownload::setFoldersForTesting(std::nullopt);
    _temp.reset();
    // Holds a reference to the fixture's server, so it goes first.
    _demo.reset();
    SyncStreamManager::setInstance(nullptr);
    _api.tearDown();
    AppLogger::setInstance(nullptr);
}

void TestCustomerInvoiceViewScreen::servePages(int total, int perPage)
{
    // The numbers are captured by value because the server calls the function long after
    // servePages() has returned.
    _api.server->route("POST", fetchPath, [total, perPage](const RecordedRequest &request) {
        return ScriptedAnswer::json(200, pageOf(pageAsked(request), total, perPage));
    });
}

CustomerInvoiceViewScreen *TestCustomerInvoiceViewScreen::open(int width)
{
    _window->resize(width, 900);
    _navigator->resize(width, 900);
    // The clock is passed in, so ages and badges are reckoned from the constant now and do not
    // depend on the day of the run.
    auto *screen = new CustomerInvoiceViewScreen(nullptr, [] { return now; });
    _navigator->open(screen);
    _window->show();
    if (!QTest::qWaitForWindowExposed(_window.get()))
        return nullptr;
    // Waits for the first load to end, whether it succeeded or not. After five seconds the result
    // is null, which callers catch with QVERIFY.
    if (!QTest::qWaitFor([&] { return !screen->busy(); }, 5000))
        return nullptr;
    return screen;
}

void TestCustomerInvoiceViewScreen::pageOfTheStoredCustomer()
{
    servePages(3, 20);
    CustomerInvoiceViewScreen *screen = open();
    QVERIFY(screen);
    QCOMPARE(requests(fetchPath).size(), 1);
    // The exact bytes are compared. The customer's id is sent as a list with one text, and the
    // unused sorting, search and period go out as empty lists.
    QCOMPARE(requests(fetchPath).front().body,
             QByteArray(R"({"model":"CustomerInvoice","page":1,"filters":[{"value":["7"],"attribute":"customer_id"}],)"
                        R"("sorting":[],"search":[],"period":[]})"));
    // Model, filter and page number form the key of the stored page; another customer or page
    // gives another key.
    const QString key = QStringLiteral("CustomerInvoiceModelIdCustomer_id7P1");
    QVERIFY(!_api.stored(key).is_null());
    QCOMPARE(screen->invoices().size(), std::size_t(3));

    // A second opening reads the stored page.
    auto *again = new CustomerInvoiceViewScreen(nullptr, [] { return now; });
    _navigator->open(again);
    // The stored page is also delivered asynchronously, so both flags are awaited before the
    // requests are counted.
    QTRY_VERIFY(!again->busy() && !again->loading());
    // Still the one request of the first screen, so the second one took its rows from the store.
    QCOMPARE(requests(fetchPath).size(), 1);
    QCOMPARE(ids(again->invoices()), ids(screen->invoices()));
}

void TestCustomerInvoiceViewScreen::pagingThroughFortyFive()
{
    servePages(45, 20);
    CustomerInvoiceViewScreen *screen = open();
    QVERIFY(screen);
    // 760 pixels are too narrow for the table. The card list matters here because it is the view
    // that loads by scrolling.
    QVERIFY(screen->showsCards());
    QCOMPARE(screen->rowRangeLabel()->text(), QStringLiteral("Showing 1-20 of 45"));
    QCOMPARE(screen->pageLabel()->text(), QStringLiteral("1 / 3"));
    QVERIFY(!screen->previousButton()->isEnabled());

    QScrollBar *bar = screen->cardList()->verticalScrollBar();
    for (const qint64 page : {2, 3}) {
        // Taken before the load, because the maximum grows as soon as the next page's cards
        // arrive.
        const int extent = bar->maximum();
        scrollToEnd(screen->cardList());
        QTRY_COMPARE(screen->pagination().currentPage, page);
        QTRY_VERIFY(!screen->busy());
        // The list grows under the position: the next load waits for the next scroll.
        QTRY_VERIFY(bar->maximum() > extent);
        // The position stays at the old end, which is no longer the end of the list. If it
        // followed the new maximum, each page would set off the next without any scrolling.
        QCOMPARE(bar->value(), extent);
    }
    // The label describes the last page read, rows 41 to 45, although all 45 are loaded.
    QCOMPARE(screen->rowRangeLabel()->text(), QStringLiteral("Showing 41-45 of 45"));
    QCOMPARE(screen->pageLabel()->text(), QStringLiteral("3 / 3"));
    QCOMPARE(screen->invoices().size(), std::size_t(45));
    QCOMPARE(screen->cardList()->model()->rowCount(), 45);
    QVERIFY(!screen->nextButton()->isEnabled());
    const QStringList all = ids(screen->invoices());
    // As a set the ids still number 45, so no invoice was added twice.
    QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 45);
    // At the last page, scrolling asks for nothing more.
    scrollToEnd(screen->cardList());
    // A request that should not happen cannot be waited for, so the test leaves it some time to
    // show up.
    QTest::qWait(50);
    // One request for each of the three pages.
    QCOMPARE(requests(fetchPath).size(), 3);

    // Back to page 2: its rows alone, none twice.
    screen->previousButton()->click();
    QTRY_COMPARE(screen->pagination().currentPage, 2);
    QTRY_VERIFY(!screen->busy());
    const QStringList shown = ids(screen->invoices());
    // Going back replaces the 45 collected rows by one page, while going forward adds to them.
    QCOMPARE(shown.size(), 20);
    QCOMPARE(QSet<QString>(shown.begin(), shown.end()).size(), 20);
    QCOMPARE(shown.front(), QStringLiteral("21"));
    QCOMPARE(shown.back(), QStringLiteral("40"));
    QCOMPARE(screen->rowRangeLabel()->text(), QStringLiteral("Showing 21-40 of 45"));
    QCOMPARE(screen->pageLabel()->text(), QStringLiteral("2 / 3"));

    // The next button adds the following page after them.
    screen->nextButton()->click();
    QTRY_COMPARE(screen->pagination().currentPage, 3);
    QTRY_VERIFY(!screen->busy());
    // The 20 rows of page 2 and the 5 of page 3.
    QCOMPARE(screen->invoices().size(), std::size_t(25));
}

void TestCustomerInvoiceViewScreen::scrollDuringALoadSendsNothing()
{
    // The second answer is held back for 800 ms, which gives the test a time span in which the
    // screen is certainly loading.
    _api.server->scriptSequence(
        "POST", fetchPath,
        {ScriptedAnswer::json(200, pageOf(1, 45, 20)), ScriptedAnswer::json(200, pageOf(2, 45, 20)).after(800ms)});
    CustomerInvoiceViewScreen *screen = open();
    QVERIFY(screen);
    scrollToEnd(screen->cardList());
    // Waits until the request has reached the server, so that everything after it happens during
    // the load.
    QTRY_COMPARE(requests(fetchPath).size(), 2);
    QVERIFY(screen->busy());
    // More scrolling and the footer while the page loads.
    screen->cardList()->verticalScrollBar()->setValue(screen->cardList()->verticalScrollBar()->maximum() - 1);
    // The step back by one just above makes this a real change of position; setting the same value
    // again would emit no signal and test nothing.
    scrollToEnd(screen->cardList());
    screen->nextButton()->click();
    screen->refreshButton()->click();
    // Well below the 800 ms of the delayed answer, so the load is still running when the requests
    // are counted.
    QTest::qWait(100);
    QCOMPARE(requests(fetchPath).size(), 2);
    QTRY_VERIFY(!screen->busy());
    // Both pages once each: the extra scrolling and clicks were dropped and not queued for later.
    QCOMPARE(screen->invoices().size(), std::size_t(40));
}

void TestCustomerInvoiceViewScreen::tableNeverLoadsByScrolling()
{
    servePages(45, 20);
    CustomerInvoiceViewScreen *screen = open(1280);
    QVERIFY(screen);
    QVERIFY(screen->showsTable());
    QCOMPARE(screen->table()->rowCount(), 20);
    QCOMPARE(screen->table()->columnTitles().size(), 6);
    QScrollBar *bar = screen->table()->verticalScrollBar();
    // Without room to scroll the rest of the test would pass for the wrong reason.
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QTest::qWait(100);
    // Only the first page was read. In the table further pages come from the footer's buttons.
    QCOMPARE(requests(fetchPath).size(), 1);
    // The row's cells: number, dates, amount, last change.
    const QVariantList cells = screen->table()->shownRow(0);
    // The number and the amount are cell widgets, so their text is read as a property; the dates
    // are plain values.
    QCOMPARE(GenericTableWidget::cellWidget(cells.value(0))->property("text").toString(), QStringLiteral("5001"));
    QCOMPARE(cells.value(2).toString(), QStringLiteral("2025-03-20"));
    // The summary holds the text "10", which is shown with two decimals.
    QCOMPARE(GenericTableWidget::cellWidget(cells.value(3))->property("text").toString(), QStringLiteral("$10.00"));
    QCOMPARE(cells.value(4).toString(), QStringLiteral("2025-02-02 09:00 AM"));

    // Narrower, the same rows are cards.
    _window->resize(1000, 900);
    _navigator->resize(1000, 900);
    // The switch follows the resize through the event loop. 1280 pixels give the table and 1000
    // the cards, with the 20 loaded rows carried over.
    QTRY_VERIFY(screen->showsCards());
    QCOMPARE(screen->cardList()->model()->rowCount(), 20);
}

void TestCustomerInvoiceViewScreen::refreshReadsPageOneFromTheServer()
{
    servePages(45, 20);
    CustomerInvoiceViewScreen *screen = open();
    QVERIFY(screen);
    scrollToEnd(screen->cardList());
    QTRY_COMPARE(screen->pagination().currentPage, 2);
    QTRY_VERIFY(!screen->busy());
    QCOMPARE(screen->invoices().size(), std::size_t(40));

    screen->refreshButton()->click();
    // Pages 1 and 2, then the refresh. The first page is already stored by now, so a third request
    // shows that the refresh does not settle for the stored copy.
    QTRY_COMPARE(requests(fetchPath).size(), 3);
    QTRY_VERIFY(!screen->busy());
    QCOMPARE(pageAsked(requests(fetchPath).back()), 1);
    // The refreshed page takes the place of the 40 rows instead of being added to them.
    QCOMPARE(screen->invoices().size(), std::size_t(20));
    QCOMPARE(screen->pagination().currentPage, 1);
}

void TestCustomerInvoiceViewScreen::missingCreationTimeSortsOnTop()
{
    Json::Object noTime = invoice(1, now);
    // This row has no creation time at all, while the next one has a text that is no time; the two
    // must be treated alike.
    noTime.erase("created_at");
    Json::Object unreadable = invoice(2, now);
    unreadable["created_at"] = "yesterday";
    // Sent out of order on purpose, so the expected order can only come from the screen's own
    // sorting: 1 and 2 count as now and keep their order, then come 4 from a minute ago, 5 from
    // yesterday and 3 from three days ago.
    const Json::Array rows{invoice(3, now.addDays(-3)), noTime, invoice(4, now.addSecs(-60)), unreadable,
                           invoice(5, now.addDays(-1))};
    _api.server->script("POST", fetchPath,
                        ScriptedAnswer::json(200, Json::Object{{"data", rows}, {"last_page", 1}, {"total", 5}}));
    CustomerInvoiceViewScreen *screen = open();
    QVERIFY(screen);
    // Without a readable time a row counts as now; equal rows keep their order.
    QCOMPARE(ids(screen->invoices()), QStringList({"1", "2", "4", "5", "3"}));
}

void TestCustomerInvoiceViewScreen::statusBadges_data()
{
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("badge"); // empty: none
    QTest::newRow("the day before") << "2025-03-04"
                                    << "Overdue";
    // A date without a time means midnight at its start, which is ten hours before now, so the
    // invoice is overdue on the due day itself.
    QTest::newRow("the due day itself") << "2025-03-05"
                                        << "Overdue";
    QTest::newRow("tomorrow") << "2025-03-06"
                              << "Due Soon";
    // From 10:00 on the 5th to midnight on the 13th are seven whole days and some hours. Only
    // whole days count, so this is still "Due Soon".
    QTest::newRow("seven whole days and hours") << "2025-03-13"
                                                << "Due Soon";
    // One day later there are eight whole days, the first number that gives "Active".
    QTest::newRow("eight whole days") << "2025-03-14"
                                      << "Active";
    // Written in UTC while now is local, so this also checks that the zone is taken into account.
    QTest::newRow("an hour ago") << now.addSecs(-3600).toUTC().toString(Qt::ISODate) << "Overdue";
    // The other side of the same limit: a millisecond short of eight days leaves seven whole ones.
    QTest::newRow("eight days less a millisecond")
        << now.addMSecs(8LL * 24 * 3600 * 1000 - 1).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) << "Due Soon";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("not a date") << "soon"
                                << "";
}

void TestCustomerInvoiceViewScreen::statusBadges()
{
    QFETCH(QString, due);
    QFETCH(QString, badge);
    const Json::Object row{{"invoice_due_date", Json::fromQString(due)}};
    const std::optional<CustomerInvoiceViewScreen::Badge> shown = CustomerInvoiceViewScreen::statusBadge(row, now);
    // No badge is compared as an empty text, which is how the table above writes it.
    QCOMPARE(shown ? shown->text : QString(), badge);
}

void TestCustomerInvoiceViewScreen::amounts_data()
{
    QTest::addColumn<QString>("summary"); // the invoice's "invoice_total_summary"; empty: none
    QTest::addColumn<QString>("amount");
    QTest::newRow("number") << R"({"total_due_this_invoice":12.5})"
                            << "$12.50";
    // The server may send the amount as a number or as text; both give the same result.
    QTest::newRow("numeric text") << R"({"total_due_this_invoice":"12.5"})"
                                  << "$12.50";
    QTest::newRow("null") << R"({"total_due_this_invoice":null})"
                          << "$0.00";
    // An unreadable amount is shown as zero and not as the text that came.
    QTest::newRow("not a number") << R"({"total_due_this_invoice":"abc"})"
                                  << "$0.00";
    QTest::newRow("no summary") << ""
                                << "$0.00";
}

void TestCustomerInvoiceViewScreen::amounts()
{
    QFETCH(QString, summary);
    Json::Object row;
    // An empty cell leaves the field out of the record, which differs from a summary whose amount
    // is null.
    if (!summary.isEmpty())
        row["invoice_total_summary"] = parsed(summary);
    QTEST(InvoiceRecord::amountDue(row), "amount");
}

void TestCustomerInvoiceViewScreen::updatedTexts_data()
{
    QTest::addColumn<QString>("updated");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("table");
    QTest::newRow("UTC") << "2024-03-05T14:07:00.000000Z"
                         << "Mar 5, 2024"
                         << "2024-03-05 02:07 PM";
    QTest::newRow("offset, shown in UTC") << "2024-03-05T14:07:00+02:00"
                                          << "Mar 5, 2024"
                                          << "2024-03-05 12:07 PM";
    QTest::newRow("no zone, as written") << "2024-03-05T14:07:00"
                                         << "Mar 5, 2024"
                                         << "2024-03-05 02:07 PM";
    // 01:00 at two hours ahead of UTC is 23:00 on the day before, so the date changes along with
    // the time.
    QTest::newRow("offset past midnight") << "2024-03-05T01:00:00+02:00"
                                          << "Mar 4, 2024"
                                          << "2024-03-04 11:00 PM";
    // Unlike the delivery screen's dates, an unreadable time is shown as nothing at all.
    QTest::newRow("not a date") << "later"
                                << ""
                                << "";
}

void TestCustomerInvoiceViewScreen::updatedTexts()
{
    QFETCH(QString, updated);
    const Json::Object row{{"updated_at", Json::fromQString(updated)}};
    // English and Western digits under an Arabic locale too.
    for (const QLocale &locale : {QLocale(QLocale::English), QLocale(QLocale::Arabic, QLocale::Egypt)}) {
        // The default locale is shared by the whole program, so it is set back after the loop.
        QLocale::setDefault(locale);
        // The same field is written in two ways: a short date for the cards, and date and time for
        // the table.
        QTEST(CustomerInvoiceViewScreen::formatUpdated(row, u"MMM d, yyyy"), "card");
        QTEST(CustomerInvoiceViewScreen::formatUpdated(row, u"yyyy-MM-dd hh:mm a"), "table");
    }
    QLocale::setDefault(QLocale::c());
}

void TestCustomerInvoiceViewScreen::downloads_data()
{
    // A column of this type needs the Q_DECLARE_METATYPE at the head of the file.
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("message"); // empty: the document page opens
    // A reason given by the server is shown as it stands; the next row has none and gets a general
    // message.
    QTest::newRow("refused with a reason") << ScriptedAnswer::jsonText(403, R"({"error":"Denied"})") << "Denied";
    QTest::newRow("refused without one") << ScriptedAnswer::jsonText(403, "{}") << "Download failed";
    QTest::newRow("refused, not JSON") << ScriptedAnswer::text(500, "oops") << "Error viewing file";
    QTest::newRow("no file") << ScriptedAnswer::jsonText(200, "{}") << "File not found in response";
    QTest::newRow("file null") << ScriptedAnswer::jsonText(200, R"({"file":null,"file_name":"a.pdf"})")
                               << "File not found in response";
    // The answer is valid JSON with a file and a name, so it fails only when the content is
    // decoded, and the message differs from that of a missing file.
    QTest::newRow("bad Base64") << ScriptedAnswer::jsonText(200, R"({"file":"***","file_name":"a.pdf"})")
                                << "Error processing PDF file";
    QTest::newRow("no file name") << ScriptedAnswer::jsonText(200, R"({"file":"JVBERi0="})") << "Error viewing file";
    QTest::newRow("not JSON") << ScriptedAnswer::text(200, "%PDF-1.4") << "Error viewing file";
    QTest::newRow("connection reset") << faultyAnswer(Fault::NoConnection) << "Error viewing file";
    // The doubled backslashes are JSON escapes, so the name sent is x\y\inv.pdf. Only its last
    // part may become the file name.
    QTest::newRow("name with folders") << ScriptedAnswer::jsonText(200,
                                                                   R"({"file":"JVBERi0=","file_name":"x\\y\\inv.pdf"})")
                                       << "";
}

void TestCustomerInvoiceViewScreen::downloads()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, message);
    servePages(1, 20);
    _api.server->script("GET", downloadPath, answer);
    CustomerInvoiceViewScreen *screen = open();
    QVERIFY(screen);
    // Calls the action directly and runs it to its end, so the outcome can be checked without
    // waiting. The id need not be among the listed invoices, since it goes straight into the
    // query.
    run(screen->_viewInvoice(QStringLiteral("12")));

    QVERIFY(!requests(downloadPath).isEmpty());
    const RecordedRequest request = requests(downloadPath).front();
    QCOMPARE(request.query.queryItemValue(QStringLiteral("id")), QStringLiteral("12"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));
    // The download sends the user's token but sets no Accept header.
    QVERIFY(request.header("Accept").isEmpty());
    // An empty message marks the case that succeeds: no message bar, and the document page on top.
    if (message.isEmpty()) {
        QVERIFY(_api.messenger->bars.isEmpty());
        auto *page = qobject_cast<PdfViewerScreen *>(_navigator->top());
        QVERIFY(page);
        const QString folder = DocumentDownload::folder().value();
        QCOMPARE(page->file(), folder + QStringLiteral("/inv.pdf"));
        QFile written(page->file());
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Reads the file back from disk, so the check covers decoding and writing and not just the
        // path.
        QCOMPARE(written.readAll(), QByteArray("%PDF-"));
        // Nothing else lies in the folder, neither a second copy nor a leftover partial file.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("inv.pdf")});
    } else {
        // After a failure the invoice screen stays on top and exactly one red message tells why.
        QCOMPARE(_navigator->top(), screen);
        QCOMPARE(_api.messenger->bars.size(), 1);
        QCOMPARE(_api.messenger->bars.front().text, message);
        QCOMPARE(_api.messenger->bars.front().background, QColor(0xF4, 0x43, 0x36));
    }
}

void TestCustomerInvoiceViewScreen::cardButtonDownloads()
{
    servePages(2, 20);
    _api.server->script("GET", downloadPath,
                        ScriptedAnswer::jsonText(200, R"({"file":"JVBERi0=","file_name":"INV-2.pdf"})"));
    CustomerInvoiceViewScreen *screen = open();
    QVERIFY(screen);
    QListView *list = screen->cardList();
    // Row 1 is the second card, invoice 2, so a button that took the first row's id would be
    // noticed.
    const QRect second = list->visualRect(list->model()->index(1, 0));
    // A click on the card beside the button does nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.topLeft() + QPoint(40, 40));
    // Time for a wrong download to start before its absence is checked.
    QTest::qWait(50);
    QVERIFY(requests(downloadPath).isEmpty());
    // The screen's own function gives the place of the button within the card, with the layout
    // direction taken into account, so the test holds no copy of the geometry.
    const QRect button = CustomerInvoiceViewScreen::downloadButtonRect(second, list->layoutDirection());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.center());
    QTRY_VERIFY(qobject_cast<PdfViewerScreen *>(_navigator->top()));
    QCOMPARE(requests(downloadPath).front().query.queryItemValue(QStringLiteral("id")), QStringLiteral("2"));
}

void TestCustomerInvoiceViewScreen::failedFirstPageShowsTheEmptyPanel()
{
    _api.server->script("POST", fetchPath, faultyAnswer(Fault::ServerError));
    CustomerInvoiceViewScreen *screen = open();
    QVERIFY(screen);
    QTRY_VERIFY(screen->showsEmptyPanel());
    // The footer disappears with the empty panel, and the failure raises no message bar.
    QVERIFY(screen->footer()->isHidden());
    QVERIFY(_api.messenger->bars.isEmpty());
}

void TestCustomerInvoiceViewScreen::failedLaterPageKeepsTheRows()
{
    // The first page succeeds and the second fails, so there are rows on screen that could be
    // lost.
    _api.server->scriptSequence("POST", fetchPath,
                                {ScriptedAnswer::json(200, pageOf(1, 45, 20)), faultyAnswer(Fault::ServerError)});
    CustomerInvoiceViewScreen *screen = open();
    QVERIFY(screen);
    scrollToEnd(screen->cardList());
    QTRY_COMPARE(requests(fetchPath).size(), 2);
    QTRY_VERIFY(!screen->busy());
    QCOMPARE(screen->invoices().size(), std::size_t(20));
    // The rows stay, but the paging falls back to its defaults: page 1 of 1, 1000 a page, 0 in
    // total.
    const PaginationInfo paging = screen->pagination();
    QCOMPARE(QList<qint64>({paging.currentPage, paging.lastPage, paging.perPage, paging.total}),
             QList<qint64>({1, 1, 1000, 0}));
    // Follows from those defaults: the range starts at 1 and its end is limited by the total of 0,
    // though 20 rows are still shown.
    QCOMPARE(screen->rowRangeLabel()->text(), QStringLiteral("Showing 1-0 of 0"));
    QVERIFY(!screen->footer()->isHidden());
    // With the last page at 1 there is nothing to go on to.
    QVERIFY(!screen->nextButton()->isEnabled());
}

void TestCustomerInvoiceViewScreen::demoInvoicesOfHarbor()
{
    // Removes the answers from init(), so that the demo backend is the one that replies.
    _api.server->clearScripts();
    _demo = std::make_unique<DemoBackend>(*_api.server);
    QVERIFY(run(CacheHelper::saveData(QStringLiteral("customer_id"), Json::Value("57"))));
    CustomerInvoiceViewScreen *screen = open();
    QVERIFY(screen);
    QVERIFY(screen->invoices().size() >= 10);
    // The demo customer needs more than one page, so that paging can be seen in the demo.
    QVERIFY(screen->pagination().lastPage > 1);
    for (const LoadedInvoice &loaded : screen->invoices())
        QCOMPARE(Json::integer(loaded.record, "Customer_id"), 57);
    // The invoice dated ahead has no document yet; the others have theirs.
    run(screen->_viewInvoice(QStringLiteral("950")));
    // One bar only, with the server's reason as its text. The next call, for an invoice that has
    // its document, then opens the viewer.
    QCOMPARE(_api.messenger->bars.size(), 1);
    QCOMPARE(_api.messenger->bars.front().text, QStringLiteral("This invoice is not available yet"));
    run(screen->_viewInvoice(QStringLiteral("951")));
    QVERIFY(qobject_cast<PdfViewerScreen *>(_navigator->top()));
}

// Supplies main(); the generated .moc file is included after it because the test class is declared
// in this source file.
QTEST_MAIN(TestCustomerInvoiceViewScreen)

#include "test_customer_invoice_view_screen.moc"
