// One quote's details: the boxes and service cards, the document download
// as the body or as the list's JSON, and the back arrow.
#include "modules/customer_portal/pdf_viewer_screen.h"
#include "modules/quotes/quote_details_screen.h"
#include "modules/quotes/quote_form.h"
#include "modules/quotes/quote_view_screen.h"
#include "quote_fixture.h"
#include "shared/components/html_view.h"
#include "shared/utilities/list_page_model.h"

#include <QFileInfo>
#include <QLabel>
#include <QToolButton>

using namespace std::chrono_literals;

// Lets a scripted answer be a column of a test's data table and be read back with QFETCH.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

// Both the bytes the server sends and the bytes expected in the saved file.
const QByteArray document = "%PDF-1.4 test";

QString boxText(QWidget *screen, const char *name)
{
    // An absent label gives "<missing>" and not an empty text, so a comparison with QString()
    // passes only when the label exists and is empty.
    auto *label = screen->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

} // namespace

// The tests of the details page. QObject has to stay the first base, as moc requires. Qt Test
// calls init and cleanup round each test and each data row, so requests, message bars and saved
// files from one row do not reach the next. Pages are opened through openDetails with a ready
// record, which is why several tests can demand that the server was asked for nothing.
class TestQuoteDetailScreen : public QObject, QuoteFixture {
    Q_OBJECT
private slots:
    void init() { QVERIFY(setUp()); }
    void cleanup() { tearDown(); }

    void showsTheQuoteAsGiven()
    {
        // The phone is a JSON number here, not text, and must still show as plain digits. The
        // total 1850.0 keeps its one decimal and becomes "$1850.0". The second service has no
        // description, which must give an empty view and not a lost card.
        QuoteDetailScreen *screen =
            openDetails(quoteRow(17, R"({"state":"accepted","total_cost":1850.0,"phone":4165550100,
            "list_services":[{"name":"Backup","description":"<p>Nightly <b>backup</b></p>","category":"IT",
                              "quantity":"3","amount":"350"},
                             {"name":"Setup","category":"Install","quantity":"1","amount":"800"}]})"));
        QCOMPARE(boxText(screen, "stateBox"), QStringLiteral("Accepted"));
        QCOMPARE(boxText(screen, "numberBox"), QStringLiteral("1017"));
        QCOMPARE(boxText(screen, "name"), QStringLiteral("Client 17"));
        QCOMPARE(boxText(screen, "select_leads_or_add"), QStringLiteral("Customer"));
        QCOMPARE(boxText(screen, "phone"), QStringLiteral("4165550100"));
        QCOMPARE(boxText(screen, "date"), QStringLiteral("2025-03-05"));
        QCOMPARE(boxText(screen, "totalBox"), QStringLiteral("$1850.0"));
        const QList<QWidget *> cards = screen->findChildren<QWidget *>(QStringLiteral("serviceCard"));
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cards.at(0)->findChild<HtmlView *>()->toPlainText(), QStringLiteral("Nightly backup"));
        QCOMPARE(boxText(cards.at(0), "serviceQuantity"), QStringLiteral("3"));
        QCOMPARE(boxText(cards.at(1), "serviceAmount"), QStringLiteral("800"));
        QCOMPARE(cards.at(1)->findChild<HtmlView *>()->toPlainText(), QString());
        // The page is filled from the record alone; opening it asks the server for nothing.
        QVERIFY(api.server->requests().isEmpty());
    }

    void noServicesNoCards()
    {
        // The name key is removed, not emptied: its label must still be there, with no text.
        QuoteDetailScreen *screen = openDetails(quoteRow(5, R"({"name":"<absent>"})"));
        QVERIFY(screen->findChildren<QWidget *>(QStringLiteral("serviceCard")).isEmpty());
        QCOMPARE(boxText(screen, "name"), QString());
    }

    // A picture in server HTML is never fetched.
    void descriptionWithARemoteImageSendsNothing()
    {
        // The picture's address lies on the test server, so a fetch would show up among its
        // recorded requests.
        const QString html = QStringLiteral(R"(<p>Door readers</p><img src="%1storage/remote.png">)")
                                 .arg(api.server->baseUrl().toString());
        Json::Object quote = quoteRow(6);
        quote["list_services"] =
            Json::Array{Json::Object{{"name", "Access"}, {"description", Json::fromQString(html)}}};
        openDetails(quote);
        // Two rounds of the event loop with a wait between them give a deferred load the chance to
        // be sent before its absence is checked.
        settleEventLoop();
        QTest::qWait(0);
        settleEventLoop();
        QVERIFY(api.server->requestsTo(QStringLiteral("/storage/remote.png")).isEmpty());
        QVERIFY(api.server->requests().isEmpty());
    }

    void downloadWritesTheDocument_data()
    {
        QTest::addColumn<ScriptedAnswer>("reply");
        QTest::newRow("the body is the document") << ScriptedAnswer::text(200, document, "application/pdf");
        // The answer's own file name points outside the folder. The test below still expects
        // quote_17.pdf inside it, so the name comes from the quote's id and not from the server.
        QTest::newRow("JSON as the list reads it") << encodedDocument(document, "../other.pdf");
    }

    void downloadWritesTheDocument()
    {
        QFETCH(ScriptedAnswer, reply);
        api.server->script("GET", downloadRoute, reply);
        QuoteDetailScreen *screen = openDetails(quoteRow(17));
        screen->downloadButton()->click();
        // The answer arrives through the event loop after the click, so the viewer page is polled
        // for.
        QTRY_VERIFY(qobject_cast<PdfViewerScreen *>(navigator->top()));
        auto *page = qobject_cast<PdfViewerScreen *>(navigator->top());
        QCOMPARE(page->fileName(), QStringLiteral("quote_17.pdf"));
        QCOMPARE(documents(), QStringList{QStringLiteral("quote_17.pdf")});
        QCOMPARE(readFile(page->file()), document);
        const RecordedRequest request = api.server->requestsTo(downloadRoute).first();
        QCOMPARE(request.query.queryItemValue(QStringLiteral("id")), QStringLiteral("17"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));
        // The download sends no Accept value, though it does carry the session's token.
        QVERIFY(request.header("Accept").isEmpty());
        QVERIFY(api.messenger->bars.isEmpty());
    }

    void downloadFailuresShowTheirMessage_data()
    {
        QTest::addColumn<ScriptedAnswer>("reply");
        QTest::addColumn<QString>("message"); // the start of the bar's text
        // A 404 shows the answer's body after the prefix, giving "Failed to download file: nope".
        // For the other two rows only the prefix is fixed, since the rest depends on the error.
        QTest::newRow("404") << ScriptedAnswer::text(404, "nope") << "Failed to download file: nope";
        QTest::newRow("reset") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset) << "Error viewing file: ";
        QTest::newRow("JSON without a document")
            << ScriptedAnswer::jsonText(200, R"({"file":null})") << "Error viewing file: ";
    }

    void downloadFailuresShowTheirMessage()
    {
        QFETCH(ScriptedAnswer, reply);
        QFETCH(QString, message);
        api.server->script("GET", downloadRoute, reply);
        QuoteDetailScreen *screen = openDetails(quoteRow(17));
        // Taken with the details open, so an equal depth afterwards shows that no viewer was put
        // on top.
        const int depth = navigator->depth();
        ConsoleRecorder lines;
        // The task is run directly and not through the button, so the checks below need no
        // polling.
        run(screen->_viewQuote(QStringLiteral("17")));
        QCOMPARE(api.messenger->bars.size(), 1);
        const SnackBar &bar = api.messenger->bars.first();
        QVERIFY2(bar.text.startsWith(message), qPrintable(bar.text));
        QCOMPARE(bar.background, QColor(0xF4, 0x43, 0x36));
        QCOMPARE(bar.duration, 4000ms);
        QCOMPARE(navigator->depth(), depth);
        QVERIFY(documents().isEmpty());
        // For these messages the same text must also be the one line logged under the quotes
        // category. The 404 row has no such check.
        if (message.startsWith(QStringLiteral("Error viewing file")))
            QCOMPARE(lines.of(QStringLiteral("orvane.quotes")), QStringList{bar.text});
    }

    void answerAfterThePageClosedShowsNothing()
    {
        // The delay leaves 100 ms in which to close the page while the answer is still on its way.
        api.server->script("GET", downloadRoute, ScriptedAnswer::text(200, document).after(100ms));
        QPointer<QuoteDetailScreen> screen = openDetails(quoteRow(17));
        screen->downloadButton()->click();
        // The request must have reached the server before the page closes; otherwise the test
        // could pass without a download having started.
        QTRY_COMPARE(api.server->requestsTo(downloadRoute).size(), 1);
        navigator->close(screen);
        QTRY_VERIFY(!screen);
        // The download outlives its page: the file is still written, but neither a viewer nor a
        // message follows.
        QTRY_COMPARE(documents(), QStringList{QStringLiteral("quote_17.pdf")});
        settleEventLoop();
        QCOMPARE(navigator->depth(), 1);
        QVERIFY(api.messenger->bars.isEmpty());
    }

    // The edit icon opens the edit form on this quote, over the details.
    void editIconOpensTheEditForm()
    {
        QuoteDetailScreen *details = openDetails(quoteRow(17));
        auto *edit = details->findChild<QAbstractButton *>(QStringLiteral("edit"));
        QVERIFY(edit && edit->isVisible());
        edit->click();
        auto *form = qobject_cast<QuoteEditScreen *>(navigator->top());
        QVERIFY(form);
        // The form must hold the same record, and the details stay among the routes so that
        // popping the form returns to them.
        QCOMPARE(form->quote(), details->quote());
        QVERIFY(navigator->routes().contains(details));
        navigator->pop();
        QTRY_COMPARE(navigator->top(), details);
    }

    // From page 2 of a list, the back arrow puts a new list on page 1 in place of the details.
    void backArrowLandsOnAFreshListAtPageOne()
    {
        // Two rows to a page, three pages, six in total. The same two rows answer for each page,
        // so only the page number tells the lists apart.
        servePage(Json::Array{quoteRow(1), quoteRow(2)}, 3, 6);
        auto *list = new QuoteViewScreen;
        navigator->open(list);
        QTRY_VERIFY(!list->dataFetcher().loading());
        run(list->dataFetcher().goToPage(2));
        QCOMPARE(list->pages()->page(), 2);
        QuoteDetailScreen *details = openDetails(list->pages()->record(0));

        auto *back = details->findChild<QToolButton *>(QStringLiteral("back"));
        QVERIFY(back);
        back->click();
        auto *fresh = qobject_cast<QuoteViewScreen *>(navigator->top());
        QVERIFY(fresh);
        QVERIFY(fresh != list);
        // The details may leave after the new list is already on top, hence the polling. The
        // pointer is only compared as an address here, never followed.
        QTRY_VERIFY(!navigator->routes().contains(details));
        QTRY_VERIFY(!fresh->dataFetcher().loading());
        QCOMPARE(fresh->pages()->page(), 1);
        QCOMPARE(fresh->pages()->rowCount(), 2);
        // The first list was not rewound; it still stands at page 2, so page 1 belongs to the new
        // one.
        QCOMPARE(list->pages()->page(), 2);
    }

private:
    // The page is handed to the navigator and no test deletes it. Tests that close it must not use
    // the returned pointer afterwards, except through a QPointer.
    QuoteDetailScreen *openDetails(const Json::Object &quote)
    {
        auto *screen = new QuoteDetailScreen(quote, {});
        navigator->open(screen);
        return screen;
    }
};

QTEST_MAIN(TestQuoteDetailScreen)
#include "test_quote_detail_screen.moc"
