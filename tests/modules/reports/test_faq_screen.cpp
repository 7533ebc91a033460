// The FAQ screen: the server's first page, the fallback entry, failures,
// the customers' filter and the entries' display.
#include "demo_backend.h"
#include "modules/reports/faq_screen.h"
#include "platform/navigator.h"
#include "platform/url_launcher.h"
#include "shared/components/html_view.h"
#include "support/api_fixture.h"

#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTextDocument>
#include <QToolButton>

// Checks how FAQ entries get from the server to the page. Most tests script an answer for the FAQ
// route, let the fetch or a whole screen ask for it, and then look at the returned Result, the
// recorded requests or the widgets. The stored role and token steer the fetch through CacheHelper,
// so a test that needs other values stores them before fetching. The last tests need no scripted
// answer: they look at how server HTML and links are handled. The metatype declaration lets a
// scripted answer be a column in the data tables.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

// The path alone: requests are found under it whatever their query, which has to be compared
// separately.
const QString faqRoute = QStringLiteral("/api/index");

// Wraps the rows in the paged envelope, where the list sits at data.data. The rows are pasted in
// as they are, so they must be a whole JSON array with its brackets: "[]" gives
// {"data":{"current_page":1,"data":[]}}.
ScriptedAnswer listOf(std::string_view rows)
{
    return ScriptedAnswer::jsonText(200, std::string(R"({"data":{"current_page":1,"data":)") + std::string(rows) +
                                             "}}");
}

// Entries 1 and 3 have audience 2, entry 2 has audience 1, so the customers' filter has something
// to keep and something to drop. Entry 2 leaves out "file" and entry 3 sets it to null, along with
// its texts, to cover both ways a value can be missing.
constexpr std::string_view threeEntries = R"([
  {"id": 1, "organization_id": 4, "to_whom": 2, "question": "<b>Q1</b>", "answer": "<p>A1</p>", "file": ["faq/a.png"]},
  {"id": 2, "organization_id": 4, "to_whom": 1, "question": "Q2", "answer": "A2"},
  {"id": 3, "organization_id": 4, "to_whom": 2, "question": null, "answer": null, "file": null}
])";

// Keeps the entries' order, so comparing the result checks the order as well as the texts.
QStringList questions(const QList<FAQ> &entries)
{
    QStringList texts;
    for (const FAQ &entry : entries)
        texts.append(entry.question);
    return texts;
}

} // namespace

class TestFAQScreen : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(_api.setUp()); }
    void cleanup() { _api.tearDown(); }

    void fetchesTheFirstPage();
    void customersSeeOnlyTheirEntries();
    void entriesReadFromTheServer();
    void answerWithoutAListGivesTheFallback_data();
    void answerWithoutAListGivesTheFallback();
    void failuresAreFailures_data();
    void failuresAreFailures();
    void withoutATokenTheRequestIsStillSent();
    void screenShowsTheEntriesExpanded();
    void screenShowsAnEmptyList();
    void screenShowsAFailure();
    void demoServesTheQuestions();
    void serverHtmlLoadsNothing();
    void onlySafeLinksOpen_data();
    void onlySafeLinksOpen();

private:
    QWidget *show();

    ApiFixture _api;
    // Held by the test object so that the window and its screen outlive show(). The next call of
    // show() replaces it.
    std::unique_ptr<Navigator> _navigator;
};

// Opens a new FAQ screen in its own window and waits until it reports that loading ended, whether
// with entries, an empty list or a failure. Scripts for the route must be in place before the
// call, because opening the screen starts the request.
QWidget *TestFAQScreen::show()
{
    _navigator = std::make_unique<Navigator>();
    _navigator->resize(1000, 800);
    _navigator->show();
    auto *screen = new FAQScreen;
    QSignalSpy loaded(screen, &FAQScreen::loaded);
    _navigator->open(screen);
    // wait() counts a signal that arrives while it is running, so loaded has to come from the
    // event loop and not from within open(). A time-out gives just a warning, as QVERIFY returns
    // no value and this function must return the screen; the caller's own checks then fail.
    if (!loaded.wait(5000))
        qWarning("the FAQ screen did not load");
    return screen;
}

void TestFAQScreen::fetchesTheFirstPage()
{
    _api.server->script("GET", faqRoute, listOf(threeEntries));
    const Result<QList<FAQ>> result = run(FAQScreen::fetchAllFAQDetails());
    QVERIFY(result.ok());
    const QList<RecordedRequest> requests = _api.server->requestsTo(faqRoute);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].method, QByteArray("GET"));
    // The query is compared as one string, so a changed order of the parameters fails here just as
    // a changed value does.
    QCOMPARE(requests[0].query.toString(), QStringLiteral("page=1&model=FAQ&result_number=10"));
    QCOMPARE(requests[0].header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(questions(result.value()),
             (QStringList{QStringLiteral("<b>Q1</b>"), QStringLiteral("Q2"), QStringLiteral("No question available")}));
}

void TestFAQScreen::customersSeeOnlyTheirEntries()
{
    // The roles are stored as one text that itself holds a JSON list, not as a JSON array.
    QVERIFY(run(CacheHelper::saveData(QStringLiteral("roles_name"), Json::Value(R"(["Customer"])"))));
    _api.server->script("GET", faqRoute, listOf(threeEntries));
    const Result<QList<FAQ>> result = run(FAQScreen::fetchAllFAQDetails());
    QVERIFY(result.ok());
    // Audience 2 passes the filter and audience 1 does not, so of the entries 1, 2 and 3 the
    // second is dropped and the order of the others stays.
    QCOMPARE(result.value().size(), 2);
    QCOMPARE(result.value()[0].id, 1);
    QCOMPARE(result.value()[1].id, 3);

    // None meant for customers: nothing to show, rather than the fallback.
    _api.server->script("GET", faqRoute, listOf(R"([{"id": 2, "organization_id": 4, "to_whom": 1}])"));
    const Result<QList<FAQ>> none = run(FAQScreen::fetchAllFAQDetails());
    QVERIFY(none.ok());
    QVERIFY(none.value().isEmpty());
}

void TestFAQScreen::entriesReadFromTheServer()
{
    _api.server->script("GET", faqRoute, listOf(threeEntries));
    const QList<FAQ> entries = run(FAQScreen::fetchAllFAQDetails()).value();
    QCOMPARE(entries[0].answer, QStringLiteral("<p>A1</p>"));
    QCOMPARE(entries[0].file, QStringList{QStringLiteral("faq/a.png")});
    QCOMPARE(entries[0].organizationId, 4);
    QCOMPARE(entries[1].toWhom, 1);
    // A missing "file" and, below, a null one both read as an empty list, not as an error.
    QVERIFY(entries[1].file.isEmpty());
    QCOMPARE(entries[2].answer, QStringLiteral("No answer available"));
    QVERIFY(entries[2].file.isEmpty());
}

void TestFAQScreen::answerWithoutAListGivesTheFallback_data()
{
    // Each row is a status 200 answer that holds no list at some level. An empty body belongs here
    // too, unlike a body that is present but is not JSON, which is a failure.
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::newRow("empty body") << ScriptedAnswer::text(200, "");
    QTest::newRow("no data") << ScriptedAnswer::jsonText(200, R"({"message":"ok"})");
    QTest::newRow("data null") << ScriptedAnswer::jsonText(200, R"({"data":null})");
    // The inner "data" exists but is an object instead of an array, which counts as no list.
    QTest::newRow("no list") << ScriptedAnswer::jsonText(200, R"({"data":{"data":{}}})");
}

void TestFAQScreen::answerWithoutAListGivesTheFallback()
{
    QFETCH(ScriptedAnswer, answer);
    // The fallback is not filtered for customers.
    QVERIFY(run(CacheHelper::saveData(QStringLiteral("roles_name"), Json::Value(R"(["Customer"])"))));
    _api.server->script("GET", faqRoute, answer);
    const Result<QList<FAQ>> result = run(FAQScreen::fetchAllFAQDetails());
    QVERIFY(result.ok());
    QCOMPARE(result.value().size(), 1);
    QCOMPARE(result.value()[0].question, QStringLiteral("No data"));
    QCOMPARE(result.value()[0].answer, QStringLiteral("No FAQ data available"));
    // Audience 0 is not the customers' 2, so a filter run over the fallback would have removed it
    // and left an empty list.
    QCOMPARE(result.value()[0].toWhom, 0);
    QVERIFY(result.value()[0].file.isEmpty());
}

void TestFAQScreen::failuresAreFailures_data()
{
    // Covers transport faults, an error status and answers of the wrong shape. The reason is
    // compared word for word because the screen shows it to the user.
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("reason");
    QTest::newRow("status 500") << faultyAnswer(Fault::ServerError)
                                << QStringLiteral("The server answered with status 500.");
    QTest::newRow("not JSON") << faultyAnswer(Fault::NotJson) << QStringLiteral("The server's answer could not be read.");
    QTest::newRow("time-out") << faultyAnswer(Fault::TimeOut) << QStringLiteral("The server did not answer in time.");
    QTest::newRow("no connection") << faultyAnswer(Fault::NoConnection)
                                   << QStringLiteral("No connection to the server.");
    // The first entry is complete and the second has no id: one bad entry fails the whole answer,
    // and the good one is not returned by itself.
    QTest::newRow("entry without id") << listOf(R"([{"id": 1, "organization_id": 4, "to_whom": 2},
                                                    {"organization_id": 4, "to_whom": 2}])")
                                      << QStringLiteral("The server's answer could not be read.");
    // The text "2" is not converted to the number 2. Question and answer are missing here as well,
    // but that alone is accepted, as the customers' test shows with such an entry.
    QTest::newRow("audience not an integer")
        << listOf(R"([{"id": 1, "organization_id": 4, "to_whom": "2"}])")
        << QStringLiteral("The server's answer could not be read.");
}

void TestFAQScreen::failuresAreFailures()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, reason);
    _api.server->script("GET", faqRoute, answer);
    const Result<QList<FAQ>> result = run(FAQScreen::fetchAllFAQDetails());
    QVERIFY(!result.ok());
    QCOMPARE(result.error(), reason);
}

void TestFAQScreen::withoutATokenTheRequestIsStillSent()
{
    QVERIFY(run(CacheHelper::removeData(QStringLiteral("token"))));
    _api.server->script("GET", faqRoute, listOf("[]"));
    QVERIFY(run(FAQScreen::fetchAllFAQDetails()).ok());
    // With no token the header is still sent with its scheme word; trimming removes a blank that
    // may follow it. value(0) yields an empty request if none arrived, so the comparison fails
    // instead of reading past the list.
    QCOMPARE(_api.server->requestsTo(faqRoute).value(0).header("Authorization").trimmed(), QByteArray("Bearer"));
}

void TestFAQScreen::screenShowsTheEntriesExpanded()
{
    _api.server->script("GET", faqRoute, listOf(threeEntries));
    // The picture needs an answer of its own, because showing entry 1 starts a second request. A
    // 404 leads to the hidden image label checked below.
    _api.server->script("GET", QStringLiteral("/storage/faq/a.png"), ScriptedAnswer::text(404, "missing"));
    QWidget *screen = show();
    auto *list = screen->findChild<FAQList *>();
    QVERIFY(list);
    const QList<HtmlView *> shown = list->findChildren<HtmlView *>(QStringLiteral("question"));
    QCOMPARE(shown.size(), 3);
    // The plain text has lost the bold tags, so the question was rendered as HTML and not shown as
    // source.
    QCOMPARE(shown[0]->toPlainText(), QStringLiteral("Q1"));
    QCOMPARE(shown[2]->toPlainText(), QStringLiteral("No question available"));
    QTRY_VERIFY(list->isVisible());
    for (int entry = 0; entry < 3; ++entry) {
        // Both the list's own state and the visible details are checked, since either could change
        // without the other. Entries count from 0 here, unlike their ids.
        QVERIFY(list->isExpanded(entry));
        QVERIFY(list->findChild<QWidget *>(QStringLiteral("entry%1").arg(entry))
                    ->findChild<QWidget *>(QStringLiteral("details"))
                    ->isVisible());
    }
    // The image is asked for under the stored-file address; a failed one stays hidden.
    QTRY_COMPARE(_api.server->requestsTo(QStringLiteral("/storage/faq/a.png")).size(), 1);
    // The picture is requested without the token, although the request for the list carries it.
    QVERIFY(_api.server->requestsTo(QStringLiteral("/storage/faq/a.png"))[0].header("Authorization").isEmpty());
    QVERIFY(!list->findChild<QLabel *>(QStringLiteral("image"))->isVisible());

    // Folding entry1 must leave entry0 open: each entry keeps its own state. A second click has to
    // bring the details back.
    QWidget *second = list->findChild<QWidget *>(QStringLiteral("entry1"));
    auto *arrow = second->findChild<QToolButton *>(QStringLiteral("arrow"));
    arrow->click();
    QVERIFY(!list->isExpanded(1));
    QVERIFY(!second->findChild<QWidget *>(QStringLiteral("details"))->isVisible());
    QVERIFY(list->isExpanded(0));
    arrow->click();
    QVERIFY(list->isExpanded(1));
    QVERIFY(second->findChild<QWidget *>(QStringLiteral("details"))->isVisible());
}

void TestFAQScreen::screenShowsAnEmptyList()
{
    _api.server->script("GET", faqRoute, listOf("[]"));
    QWidget *screen = show();
    auto *empty = screen->findChild<QLabel *>(QStringLiteral("noData"));
    QVERIFY(empty);
    QCOMPARE(empty->text(), QStringLiteral("Sorry, No Data Available!"));
    QVERIFY(!screen->findChild<FAQList *>());
    // findChild also finds hidden widgets, so a null result means the waiting widget has left the
    // screen and is not merely hidden.
    QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("waiting")));
}

void TestFAQScreen::screenShowsAFailure()
{
    _api.server->script("GET", faqRoute, faultyAnswer(Fault::ServerError));
    QWidget *screen = show();
    QWidget *failure = screen->findChild<QWidget *>(QStringLiteral("failure"));
    QVERIFY(failure);
    QStringList texts;
    // The texts are collected first and then searched, so the check depends neither on names nor
    // on the order of the labels.
    for (QLabel *label : failure->findChildren<QLabel *>())
        texts.append(label->text());
    QVERIFY(texts.contains(QStringLiteral("The FAQ could not be loaded.")));
    QVERIFY(texts.contains(QStringLiteral("The server answered with status 500.")));
    QVERIFY(!screen->findChild<FAQList *>());
}

void TestFAQScreen::demoServesTheQuestions()
{
    // The demo backend answers on the fixture's server, so the same fetch runs against its data.
    // It has to live until the second fetch is done.
    DemoBackend demo(*_api.server);
    const Result<QList<FAQ>> staff = run(FAQScreen::fetchAllFAQDetails());
    QVERIFY(staff.ok());
    QCOMPARE(staff.value().size(), 5);
    QVERIFY(run(CacheHelper::saveData(QStringLiteral("roles_name"), Json::Value(R"(["Customer"])"))));
    const Result<QList<FAQ>> customer = run(FAQScreen::fetchAllFAQDetails());
    // Three of the five demo entries are meant for customers; the count drops because the stored
    // role changed between the two fetches.
    QCOMPARE(customer.value().size(), 3);
}

void TestFAQScreen::serverHtmlLoadsNothing()
{
    // A real picture on disk that plain rich text would load.
    const QString picture = _api.home->path() + QStringLiteral("/secret.png");
    // The file has to be a valid picture: a broken one would also give no image, and the test
    // would pass without proving anything.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(picture));
    const QUrl local = QUrl::fromLocalFile(picture);
    // One image is a local file and the other a web address, so the HTML tries both ways of
    // pulling something in.
    HtmlView view(QStringLiteral("<p>Hi</p><img src=\"%1\"><img src=\"http://127.0.0.1:9/x.png\">").arg(local.toString()));
    view.resize(300, 100);
    view.show();
    // Images are looked up when the document is laid out, so the view is really shown before the
    // check.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // resource() asks the document's loader when nothing is cached, so a null value means that
    // even this direct request for the existing picture was refused.
    QVERIFY(view.document()->resource(QTextDocument::ImageResource, local).isNull());
    // Just the first two characters are compared, because the images leave placeholder characters
    // in the plain text after them.
    QCOMPARE(view.toPlainText().left(2), QStringLiteral("Hi"));
}

void TestFAQScreen::onlySafeLinksOpen_data()
{
    // The decision rests on the scheme: web, mail and phone addresses pass, local files and
    // scripts do not.
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("openable");
    QTest::newRow("https") << QStringLiteral("https://northwind.example/help") << true;
    QTest::newRow("http") << QStringLiteral("http://northwind.example") << true;
    QTest::newRow("mailto") << QStringLiteral("mailto:help@northwind.example") << true;
    QTest::newRow("tel") << QStringLiteral("tel:+18005550123") << true;
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
    QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
    // A relative address has no scheme at all and is refused.
    QTest::newRow("relative") << QStringLiteral("tickets/12") << false;
}

void TestFAQScreen::onlySafeLinksOpen()
{
    QFETCH(QString, url);
    QFETCH(bool, openable);
    // Asks for the decision alone, so no browser or mail program is started by the test.
    QCOMPARE(UrlLauncher::isOpenable(QUrl(url)), openable);
}

QTEST_MAIN(TestFAQScreen)
#include "test_faq_screen.moc"
