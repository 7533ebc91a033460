// The quote list against the stand-in backend: layout by width, footer,
// search, empty page, the validity range and the document download.
#include "core/translations/app_translations.h"
#include "modules/customer_portal/pdf_viewer_screen.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "modules/quotes/quote_details_screen.h"
#include "modules/quotes/quote_form.h"
#include "modules/quotes/quote_view_screen.h"
#include "platform/app_session.h"
#include "quote_fixture.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/list_frame.h"
#include "shared/utilities/list_page_model.h"
#include "widgets/formFields/text_custom_field.h"

#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>

using namespace std::chrono_literals;

// Lets a scripted answer travel in a QVariant, as the "reply" column of the download failures
// needs. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

// The tests only compare these bytes with the saved file, so a header without a real document is
// enough.
const QByteArray document = "%PDF-1.4 test";

// The second argument of quoteRow() changes fields of that row. The second quote has its own name
// so that a test can tell it from its neighbours; the third takes whatever the test needs, such as
// a null template.
Json::Array threeQuotes(const char *third = "{}")
{
    return Json::Array{quoteRow(1), quoteRow(2, R"({"name":"Harbor Dental"})"), quoteRow(3, third)};
}

// The visible cards of the list, top to bottom.
QList<QWidget *> cardsOf(QuoteViewScreen *screen)
{
    QList<QWidget *> cards;
    // findChildren() also returns hidden cards, and in the order of the object tree, not of the
    // screen. Hence the visibility check and the sorting below.
    for (QWidget *card : screen->frame()->cards()->findChildren<QWidget *>(QStringLiteral("quoteCard"))) {
        if (card->isVisibleTo(screen))
            cards.append(card);
    }
    // y() is relative to the parent, so this order holds for cards that share one parent and stand
    // in a single column.
    std::sort(cards.begin(), cards.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    return cards;
}

// A missing label reads as an empty text, so comparing with an empty string does not tell the two
// apart.
QString cardText(QWidget *card, const char *name)
{
    auto *label = card->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QString();
}

} // namespace

// moc needs QObject as the first base. The fixture comes second and, with no access given, is a
// private base that lends its server, navigator and helpers.
class TestQuoteViewScreen : public QObject, QuoteFixture {
    Q_OBJECT
private slots:
    // Runs before every test and every data row, so each starts with a fresh setup. When it fails,
    // Qt Test skips the test itself.
    void init() { QVERIFY(setUp()); }
    void cleanup() { tearDown(); }

    // The limit is tested on both sides: 1000 still gives cards and 1001 the table.
    void tableAboveAThousandPixelsElseOneColumnOfCards_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("table");
        QTest::newRow("700") << 700 << false;
        QTest::newRow("1000") << 1000 << false;
        QTest::newRow("1001") << 1001 << true;
        QTest::newRow("2000") << 2000 << true;
    }

    void tableAboveAThousandPixelsElseOneColumnOfCards()
    {
        QFETCH(int, width);
        QFETCH(bool, table);
        // The width is set before the list opens, so its first layout already has to choose
        // correctly.
        resize(width);
        servePage(threeQuotes());
        QuoteViewScreen *screen = openList();
        QVERIFY(screen);
        // The frame takes the whole width, which makes the row's number the one the layout decides
        // by.
        QCOMPARE(screen->frame()->width(), width);
        QCOMPARE(screen->frame()->showsTable(), table);
        if (table) {
            QCOMPARE(screen->frame()->table()->rowCount(), 3);
            const QStringList titles = screen->frame()->table()->columnTitles();
            // Columns are told by place, and later tests take the download button from cell 6 of a
            // row, so a new or moved column has to be followed there as well.
            QCOMPARE(titles.first(), AppTranslations::tr(QStringLiteral("Models.Quote.quote_number")));
            QCOMPARE(titles.at(4), AppTranslations::tr(QStringLiteral("Models.Quote.state")));
            QCOMPARE(titles.last(), QStringLiteral("Actions"));
            // Both indexes count from zero: the second quote, and the name in the second column.
            QCOMPARE(screen->frame()->table()->shownRow(1).value(1).toString(), QStringLiteral("Harbor Dental"));
        } else {
            QCOMPARE(screen->frame()->shownCardColumns(), 1);
            const QList<QWidget *> cards = cardsOf(screen);
            QCOMPARE(cards.size(), 3);
            // The first and the last card start at the same x, so they stand below each other.
            QCOMPARE(cards.at(0)->x(), cards.at(2)->x());
            QCOMPARE(cardText(cards.at(1), "quoteName"), QStringLiteral("Harbor Dental"));
        }
        QCOMPARE(AppSession::instance().currentPage(), QStringLiteral("quotes"));
    }

    void cardShowsTheQuote()
    {
        // Below the limit of 1000, so the quotes come as cards.
        resize(800);
        servePage(Json::Array{quoteRow(7, R"({"state":"accepted","total_cost":1850.0})"),
                              quoteRow(8, R"({"state":"<absent>","quote_number":"<absent>","email":null,
                                              "total_cost":"<absent>"})")});
        QuoteViewScreen *screen = openList();
        QVERIFY(screen);
        const QList<QWidget *> cards = cardsOf(screen);
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cardText(cards.at(0), "quoteState"), QStringLiteral("ACCEPTED"));
        QCOMPARE(cardText(cards.at(0), "quoteNumber"), QStringLiteral("#1007"));
        // The total keeps the single decimal of the number it came from and is not padded to two.
        QCOMPARE(cardText(cards.at(0), "quoteTotal"), QStringLiteral("$1850.0"));
        // The label may shorten what it draws, so its full text is compared. The dates are those
        // quoteRow() sets by itself.
        QCOMPARE(cards.at(0)->findChild<QWidget *>(QStringLiteral("validity"))->findChild<ElidedLabel *>()->fullText(),
                 QStringLiteral("Mar 5, 2025 \u2192 Apr 1, 2025"));
        // The second quote has none of these values, and each falls back in its own way: the state
        // to nothing, the number to a bare "#", the total to "$N/A".
        QCOMPARE(cardText(cards.at(1), "quoteState"), QString());
        QCOMPARE(cardText(cards.at(1), "quoteNumber"), QStringLiteral("#"));
        QCOMPARE(cardText(cards.at(1), "quoteTotal"), QStringLiteral("$N/A"));
    }

    void footerShowsThePageAndItsButtons()
    {
        // The 3 is the number of pages and 42 the total, as the "1 / 3" and "of 42" below show.
        servePage(threeQuotes(), 3, 42);
        QuoteViewScreen *screen = openList();
        QVERIFY(screen);
        ListFooter *footer = screen->frame()->footerRow();
        QCOMPARE(footer->label()->text(), QStringLiteral("Showing 1-3 of 42"));
        QCOMPARE(footer->pageLabel()->text(), QStringLiteral("1 / 3"));
        QVERIFY(!footer->previousButton()->isEnabled());
        QVERIFY(footer->nextButton()->isEnabled());

        // Clears the first page's read from the record, so that the one request counted below is
        // the one the button caused.
        api.server->clearRequests();
        footer->nextButton()->click();
        QTRY_COMPARE(api.server->requestsTo(QStringLiteral("/api/fetchData")).size(), 1);
        // A request at the server is not yet an answer in the list. Without this second wait the
        // footer could still show the first page.
        QTRY_VERIFY(!screen->dataFetcher().loading());
        // The first number goes from 1 to 2 with the page, while 3 and 42 stay.
        QCOMPARE(footer->label()->text(), QStringLiteral("Showing 2-3 of 42"));
        QVERIFY(footer->previousButton()->isEnabled());
        const QList<RecordedRequest> reads = api.server->requestsTo(QStringLiteral("/api/fetchData"));
        // The page number travels in the request's JSON body.
        QCOMPARE(Json::integer(reads.first().json()->as_object(), "page"), 2);
    }

    void unloadedListShowsTheShimmerAndAnEmptyFooter()
    {
        // The server takes the request and never answers, which keeps the list in its loading
        // state for all the checks. It has to be scripted before the screen opens, as opening
        // starts the read.
        api.server->script("POST", QStringLiteral("/api/fetchData"),
                           ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang));
        // Opened by hand, because openList() waits for loading to end and would return nullptr
        // after 5000 ms.
        auto *screen = new QuoteViewScreen;
        navigator->open(screen);
        QVERIFY(screen->dataFetcher().loading());
        QVERIFY(screen->frame()->showsLoadingPanel());
        QVERIFY(!screen->searchField()->isVisible());
        ListFooter *footer = screen->frame()->footerRow();
        QVERIFY(footer->isVisible());
        // These are the starting values before any answer, and an empty page shows the same text.
        QCOMPARE(footer->label()->text(), QStringLiteral("Showing 1-1 of 0"));
        QVERIFY(!footer->previousButton()->isEnabled());
        QVERIFY(!footer->nextButton()->isEnabled());
    }

    // The search runs over the loaded page only; no match leaves the footer.
    void searchWithoutMatchKeepsTheFooter()
    {
        servePage(threeQuotes(), 3, 42);
        QuoteViewScreen *screen = openList();
        QVERIFY(screen);
        SearchFieldWithFilter *search = screen->searchField();
        QVERIFY(search->isVisible());
        QCOMPARE(search->selectedFilterKey(), QStringLiteral("name"));
        QCOMPARE(search->filters().size(), 4);
        search->searchButton()->click();
        // The chosen filter is the name, and case does not count: "harbor" finds "Harbor Dental"
        // and leaves one row of three.
        QTest::keyClicks(search->searchField(), QStringLiteral("harbor"));
        QCOMPARE(screen->pages()->rowCount(), 1);
        // The keys are added to what is already there, so the search is now for "harborzzz", which
        // fits no row.
        QTest::keyClicks(search->searchField(), QStringLiteral("zzz"));
        QCOMPARE(screen->pages()->rowCount(), 0);

        auto *text = screen->frame()->findChild<QLabel *>(QStringLiteral("noMatchText"));
        QVERIFY(text && text->isVisible());
        QCOMPARE(text->text(), AppTranslations::tr(QStringLiteral("Resources.Sections.empty")));
        // The empty panel stands for a page without quotes. Here the page has three and the search
        // hides them, so only the short text may show.
        QVERIFY(!screen->frame()->showsEmptyPanel());
        QVERIFY(screen->frame()->footerRow()->isVisible());
        QCOMPARE(screen->frame()->footer()->text(), QStringLiteral("Showing 1-3 of 42"));
        // Still only the read from opening: typing in the search sends nothing to the server.
        QCOMPARE(api.server->requestsTo(QStringLiteral("/api/fetchData")).size(), 1);
    }

    void emptyPageShowsTheEmptyPanelWithoutSearch()
    {
        servePage(Json::Array());
        QuoteViewScreen *screen = openList();
        QVERIFY(screen);
        QVERIFY(screen->frame()->showsEmptyPanel());
        auto *panel = screen->frame()->findChild<MessageNoDataScreen *>();
        QVERIFY(panel);
        // The panel's own sentence differs from the text shown for a search without a match.
        QCOMPARE(panel->sentence(), QStringLiteral("You have no quotes yet."));
        QVERIFY(!screen->searchField()->isVisible());
        QCOMPARE(screen->frame()->footer()->text(), QStringLiteral("Showing 1-1 of 0"));
    }

    // The add button and the empty panel's button open the new-quote form; the
    // list reads its page again once a form opened by the add button has closed.
    void addButtonsOpenTheCreateForm()
    {
        servePage(Json::Array());
        QuoteViewScreen *screen = openList();
        QVERIFY(screen);
        auto *panel = screen->frame()->findChild<MessageNoDataScreen *>();
        QVERIFY(panel);
        panel->findChild<QAbstractButton *>(QStringLiteral("createButton"))->click();
        // The cast gives null for any other screen, so this waits until the form is really on top.
        QTRY_VERIFY(qobject_cast<QuoteCreateScreen *>(navigator->top()));
        navigator->pop();
        QTRY_COMPARE(navigator->top(), screen);

        // Counted anew after the first form has closed, so that the one read more expected below
        // belongs to the form opened by the add button.
        const qsizetype reads = api.server->requestsTo(QStringLiteral("/api/fetchData")).size();
        auto *add = screen->appBar()->findChild<QAbstractButton *>(QStringLiteral("add"));
        QVERIFY(add && add->isVisible());
        add->click();
        QTRY_VERIFY(qobject_cast<QuoteCreateScreen *>(navigator->top()));
        navigator->pop();
        QTRY_COMPARE(api.server->requestsTo(QStringLiteral("/api/fetchData")).size(), reads + 1);
    }

    void failedPageShowsOnlyTheBusyDialog()
    {
        // A page is loaded first, so the test also shows that an error hides quotes that were
        // already on screen.
        servePage(threeQuotes());
        QuoteViewScreen *screen = openList();
        QVERIFY(screen);
        // The error is set directly, without a failing answer, and the checks follow with no wait:
        // the screen has to change within this call.
        screen->dataFetcher().setError();
        QVERIFY(screen->busyDialog()->isVisible());
        QVERIFY(!screen->appBar()->isVisible());
        QVERIFY(!screen->frame()->isVisible());
    }

    void validityRange_data()
    {
        QTest::addColumn<QString>("quote");
        QTest::addColumn<QString>("expected");
        QTest::newRow("open-ended") << R"({"date":"2025-03-05"})"
                                    << "Mar 5, 2025 \u2192 Not Expiry Date!";
        // A missing key and a null value reach the function differently, as a null pointer and as
        // a pointer to a JSON null. This row and the next expect the same text for both.
        QTest::newRow("no dates") << "{}"
                                  << "No Dates Available";
        QTest::newRow("null dates") << R"({"date":null,"valid_until":null})"
                                    << "No Dates Available";
        QTest::newRow("no start") << R"({"valid_until":"2025-04-01"})"
                                  << "N/A \u2192 Apr 1, 2025";
        QTest::newRow("both") << R"({"date":"2025-03-05","valid_until":"2025-04-01"})"
                              << "Mar 5, 2025 \u2192 Apr 1, 2025";
        // Covers a fraction of six digits and a space in place of the "T". The start is 23:30 UTC,
        // so turning it into local time would give Jan 1 an hour east of UTC; the day has to stay
        // as written.
        QTest::newRow("six fraction digits")
            << R"({"date":"2025-12-31T23:30:00.123456Z","valid_until":"2026-01-09 08:00:00"})"
            << "Dec 31, 2025 \u2192 Jan 9, 2026";
        // A date that cannot be read is shown as it came, and the other end is still formatted.
        QTest::newRow("unreadable") << R"({"date":"soon","valid_until":"2025-04-01"})"
                                    << "soon \u2192 Apr 1, 2025";
    }

    void validityRange()
    {
        QFETCH(QString, quote);
        QFETCH(QString, expected);
        // The record has to outlive the calls below, since if_contains() returns pointers into it.
        const Json::Object record = parsed(quote).as_object();
        // One expected text serves both languages: month names, digits and the order of the parts
        // must not follow the locale.
        for (const char *locale : {"en", "ar"}) {
            QLocale::setDefault(QLocale(QLatin1String(locale)));
            AppSession::instance().setLocale(QLatin1String(locale));
            QCOMPARE(QuoteViewScreen::_formatDateRange(record.if_contains("date"), record.if_contains("valid_until")),
                     expected);
        }
        // Both settings belong to the whole process and would otherwise still be "ar" when this
        // function returns.
        QLocale::setDefault(QLocale::c());
        AppSession::instance().setLocale(QStringLiteral("en"));
    }

    // Without "quote_template_id" the button is grey and does nothing, on the card, the row and the details.
    void noTemplateDisablesTheDownload()
    {
        // Starts narrow to check the cards, then widens the same screen to check the table without
        // loading again.
        resize(800);
        servePage(threeQuotes(R"({"quote_template_id":null})"));
        QuoteViewScreen *screen = openList();
        QVERIFY(screen);
        // The cards are examined before the window grows, since the switch to the table may take
        // them off the screen.
        const QList<QWidget *> cards = cardsOf(screen);
        QVERIFY(cards.at(0)->findChild<QPushButton *>(QStringLiteral("downloadQuote"))->isEnabled());
        QPushButton *cardButton = cards.at(2)->findChild<QPushButton *>(QStringLiteral("downloadQuote"));
        QVERIFY(!cardButton->isEnabled());

        // Past the limit of 1000. The layout may change only once events have run, hence the wait
        // below.
        resize(1280);
        QTRY_VERIFY(screen->frame()->showsTable());
        // Cell 6 holds a widget inside a QVariant, and cellWidget() takes it out. The cast gives
        // null if it is not a push button.
        auto *rowButton =
            qobject_cast<QPushButton *>(GenericTableWidget::cellWidget(screen->frame()->table()->shownRow(2).value(6)));
        QVERIFY(rowButton);
        QVERIFY(!rowButton->isEnabled());
        QVERIFY(
            qobject_cast<QPushButton *>(GenericTableWidget::cellWidget(screen->frame()->table()->shownRow(0).value(6)))
                ->isEnabled());

        // The details need only a quote, so they are built straight from a row, without the server
        // or the navigator.
        QuoteDetailScreen details(quoteRow(3, R"({"quote_template_id":null})"), {});
        QVERIFY(!details.downloadButton()->isEnabled());
        QuoteDetailScreen withTemplate(quoteRow(3), {});
        QVERIFY(withTemplate.downloadButton()->isEnabled());
        // Showing the buttons, enabled or not, must not ask for any document.
        QVERIFY(api.server->requestsTo(downloadRoute).isEmpty());
    }

    void cardAndRowOpenTheDetails()
    {
        resize(800);
        servePage(threeQuotes());
        QuoteViewScreen *screen = openList();
        QVERIFY(screen);
        QWidget *card = cardsOf(screen).at(1);
        // The point is in the card's own coordinates: halfway across and 10 pixels below its top
        // edge.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 10));
        // Read without waiting, so the details have to open during the click itself.
        auto *details = qobject_cast<QuoteDetailScreen *>(navigator->top());
        QVERIFY(details);
        // The card at index 1 is the second quote, so the name proves that the card passes on its
        // own record and not the first one.
        QCOMPARE(Json::text(details->quote(), "name"), QStringLiteral("Harbor Dental"));
    }

    // The server's file name comes down to its base name in the client's own folder.
    void downloadOpensTheDocumentPage()
    {
        servePage(threeQuotes());
        api.server->script("GET", downloadRoute, encodedDocument(document, "../../evil/q-17.pdf"));
        QuoteViewScreen *screen = openList();
        QVERIFY(screen);
        // No resize comes before this, and rowButton() reads the table, so the fixture's starting
        // width has to be above 1000.
        rowButton(screen, 0)->click();
        QTRY_VERIFY(qobject_cast<PdfViewerScreen *>(navigator->top()));
        auto *page = qobject_cast<PdfViewerScreen *>(navigator->top());
        QCOMPARE(page->title(), QStringLiteral("Invoice PDF"));
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("fileName"))->text(), QStringLiteral("File: q-17.pdf"));
        QCOMPARE(documents(), QStringList{QStringLiteral("q-17.pdf")});
        // The decoded file has to match the original byte for byte.
        QCOMPARE(readFile(page->file()), document);
        // Neither the group nor others may read the saved quote, so both bits have to be off.
        QCOMPARE(QFileInfo(page->file()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
        const RecordedRequest request = api.server->requestsTo(downloadRoute).first();
        // The first row's quote has id 1, and it is sent in the query of a GET request.
        QCOMPARE(request.query.queryItemValue(QStringLiteral("id")), QStringLiteral("1"));
        QVERIFY(api.messenger->bars.isEmpty());
    }

    // There are two kinds of failure. An answer that is understood but brings no file, or a 500,
    // gives its own message and nothing in the log. A broken transfer or unusable content gives
    // the general message and also writes the error to the log.
    void downloadFailuresShowTheirMessage_data()
    {
        QTest::addColumn<ScriptedAnswer>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("console");
        // A missing file and a null one, in the next row, count as the same case.
        QTest::newRow("200 {}") << ScriptedAnswer::jsonText(200, "{}") << "File not found in response" << false;
        QTest::newRow("file null") << ScriptedAnswer::jsonText(200, R"({"file":null,"file_name":"q.pdf"})")
                                   << "File not found in response" << false;
        QTest::newRow("500") << ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})")
                             << "Failed to get file from server" << false;
        // Asterisks are outside the Base64 alphabet, so decoding has to be strict: a lenient
        // decoder would skip them and return an empty file.
        QTest::newRow("bad Base64") << ScriptedAnswer::jsonText(200, R"({"file":"***","file_name":"q.pdf"})")
                                    << "Failed to view file" << true;
        QTest::newRow("not JSON") << ScriptedAnswer::text(200, "<html></html>", "text/html") << "Failed to view file"
                                  << true;
        QTest::newRow("reset") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset) << "Failed to view file"
                               << true;
    }

    void downloadFailuresShowTheirMessage()
    {
        QFETCH(ScriptedAnswer, reply);
        QFETCH(QString, message);
        QFETCH(bool, console);
        servePage(threeQuotes());
        api.server->script("GET", downloadRoute, reply);
        QuoteViewScreen *screen = openList();
        QVERIFY(screen);
        // Created after the list has loaded, so that only lines written during the download are
        // recorded.
        ConsoleRecorder lines;
        const int depth = navigator->depth();
        // Calls the download without the button and runs it to its end, so nothing below needs to
        // wait.
        run(screen->_viewQuote(QStringLiteral("1")));
        QCOMPARE(api.messenger->bars.size(), 1);
        const SnackBar &bar = api.messenger->bars.first();
        QCOMPARE(bar.text, message);
        QCOMPARE(bar.background, QColor(0xF4, 0x43, 0x36));
        QCOMPARE(bar.duration, 4000ms);
        // A failure must neither open the document page nor, as checked next, leave a file behind.
        QCOMPARE(navigator->depth(), depth);
        QVERIFY(documents().isEmpty());
        const QStringList written = lines.of(QStringLiteral("orvane.quotes"));
        if (console) {
            QCOMPARE(written.size(), 2);
            QVERIFY(written.at(0).startsWith(QStringLiteral("Error viewing file: ")));
            QVERIFY(written.at(1).startsWith(QStringLiteral("Stack trace: ")));
            // The line has to be longer than its prefix, so an empty trace does not pass.
            QVERIFY(written.at(1).size() > QStringLiteral("Stack trace: ").size());
        } else {
            QVERIFY(written.isEmpty());
        }
    }

    void answerAfterTheScreenClosedShowsNothing()
    {
        servePage(threeQuotes());
        // The delay of 100 ms leaves time to close the screen while the answer is still on its
        // way.
        api.server->script("GET", downloadRoute, encodedDocument(document, "q-1.pdf").after(100ms));
        // QPointer turns null when the screen is destroyed, which the wait further down relies on;
        // a plain pointer would dangle.
        QPointer<QuoteViewScreen> screen = openList();
        QVERIFY(screen);
        rowButton(screen, 0)->click();
        // The request has to be at the server before the screen closes, or the test might close it
        // before the download began.
        QTRY_COMPARE(api.server->requestsTo(downloadRoute).size(), 1);
        // Taken while the list is still open, so one is subtracted for the list itself.
        const int depth = navigator->depth() - 1;
        navigator->close(screen);
        QTRY_VERIFY(!screen);
        // The download goes on without its screen and still saves the file. Its arrival also shows
        // that the answer has been handled, so the checks below do not run too early.
        QTRY_COMPARE(documents(), QStringList{QStringLiteral("q-1.pdf")});
        // Gives a page or message that was queued late the chance to appear before the test says
        // there is none.
        settleEventLoop();
        QCOMPARE(navigator->depth(), depth);
        QVERIFY(!qobject_cast<PdfViewerScreen *>(navigator->top()));
        QVERIFY(api.messenger->bars.isEmpty());
    }

    // The downloads run one after the other. Each opens a page of its own, but both save under the
    // same name, so the second takes the place of the first and the folder holds one file.
    void twoDownloadsOpenTwoPages()
    {
        servePage(threeQuotes());
        api.server->script("GET", downloadRoute, encodedDocument(document, "q-1.pdf"));
        QuoteViewScreen *screen = openList();
        QVERIFY(screen);
        const int depth = navigator->depth();
        run(screen->_viewQuote(QStringLiteral("1")));
        run(screen->_viewQuote(QStringLiteral("1")));
        QCOMPARE(navigator->depth(), depth + 2);
        QCOMPARE(documents(), QStringList{QStringLiteral("q-1.pdf")});
    }

private:
    // Opens a new list over the first page and waits for its first page.
    QuoteViewScreen *openList()
    {
        auto *screen = new QuoteViewScreen;
        // open() has to start the read before it returns. If loading() were still false here, the
        // wait below would end at once with nothing loaded.
        navigator->open(screen);
        // Returns nullptr when the page takes longer than 5000 ms, so callers check the result
        // with QVERIFY. That macro returns without a value on failure and cannot be used in this
        // function.
        if (!QTest::qWaitFor([screen] { return !screen->dataFetcher().loading(); }, 5000))
            return nullptr;
        return screen;
    }

    // Works only while the table is shown. Rows count from zero in the order shown, and the result
    // is null if the cell holds no push button.
    QPushButton *rowButton(QuoteViewScreen *screen, int row)
    {
        return qobject_cast<QPushButton *>(
            GenericTableWidget::cellWidget(screen->frame()->table()->shownRow(row).value(6)));
    }
};

QTEST_MAIN(TestQuoteViewScreen)
#include "test_quote_view_screen.moc"
