// The customer's own deliveries on screen against the stand-in backend.
#include "Api/sync_stream_manager.h"
#include "demo_backend.h"
#include "modules/customer_portal/customer_delivery_view_screen.h"
#include "modules/customers/customer_create_screen.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/list_frame.h"
#include "shared/local/app_logger.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/app_theme.h"
#include "shared/utilities/bidi_text.h"
#include "shared/utilities/generic_data_fetcher.h"
#include "shared/utilities/list_page_model.h"
#include "support/api_fixture.h"
#include "support/ink.h"
#include "widgets/formFields/text_custom_field.h"

#include <QLabel>
#include <QPushButton>

using namespace std::chrono_literals;

// Runs the customer's delivery screen inside a real window and navigator while a scripted server
// answers its requests. For each test init() stores the user's ids, scripts a default page of four
// deliveries and puts a blank page into the navigator; open() then pushes the screen and waits
// until its fetcher is idle. A test that needs other data must script it before open(), because
// the screen starts loading once it is opened. The checks read child widgets by object name, and
// cleanup() takes the shared singletons down again in a fixed order.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

const QString fetchPath = QStringLiteral("/api/fetchData");
const QString checkPath = QStringLiteral("/api/checkUpdatesSince");

// 1: received by customer 7 as a number; 2: received, the id as text; 3 and 4: sent.
const char *deliveries = R"([
  {"id":"d1aaaaaaaaaa","state_delivery":"new","receiver_id":7,"sender_name":"Northwind Supply",
   "sender_address":"1200 Bay St","receiver_name":"Harbor Dental","type_delivery":"express","shipping":12.5,
   "delivered_date":"2025-03-05T14:07:00Z","is_recurring":1,"note":"<p>Hello   <b>world</b></p>",
   "created_at":"2025-03-01T08:00:00Z"},
  {"id":"d2bbbbbbbbbb","state_delivery":"Delivered","receiver_id":"7","sender_name":"Lakeshore Lab",
   "actual_delivered_date":"2025-03-04T09:30:00Z","note":"<p></p>"},
  {"id":"d3cccccccccc","state_delivery":"DELIVERED","receiver_id":"70","receiver_name":"Harbor East",
   "receiver_address":"2100 Danforth Ave","sender_name":"Harbor Dental","is_recurring":0},
  {"id":"d4dddddddddd","state_delivery":"in_progress","receiver_id":8,"receiver_name":"Lab"}
])";

// Searches the whole tree below root, so labels that are hidden at the moment are returned too. A
// null name matches every label, which the failed-read test uses to collect all the text of the
// list.
QStringList labelTexts(const QWidget *root, const QString &name)
{
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>(name))
        texts.append(label->text());
    return texts;
}

// The sheet's rows, label to value, in order.
QList<QPair<QString, QString>> sheetRows(const QWidget *sheet)
{
    QList<QPair<QString, QString>> rows;
    // Each row must hold both labels, as the results of findChild are used without a check.
    for (const QWidget *row : sheet->findChildren<QWidget *>(QStringLiteral("sheetRow")))
        rows.append({row->findChild<QLabel *>(QStringLiteral("sheetLabel"))->text(),
                     row->findChild<QLabel *>(QStringLiteral("sheetValue"))->text()});
    return rows;
}

QString rowValue(const QWidget *sheet, const QString &label)
{
    for (const auto &[shown, value] : sheetRows(sheet)) {
        if (shown == label)
            return value;
    }
    return QStringLiteral("<none>");
}

// Positions are in the widget's own coordinates. The pointer passes through the halfway point
// before the end, so a drag of -500 is seen as moves to -250 and -500 and not as one jump.
void drag(QWidget *widget, QPoint from, QPoint by)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    QTest::mouseMove(widget, from + by / 2);
    QTest::mouseMove(widget, from + by);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, from + by);
}

} // namespace

// Qt Test calls each private slot as a test, with init() and cleanup() around every one and around
// every data row. A slot ending in _data only fills the table for the test of the same name.
class TestCustomerDeliveryViewScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pageOfTheTwoColumns();
    void countsColoursAndDirections();
    void absentStateIsUnknown();
    void cardsAtEveryWidth();
    void detailsSheet();
    void viewButtonShowsItsText();
    void sheetOpensAtSeventyAndDragsBetweenFiftyAndNinety();
    void formatDate_data();
    void formatDate();
    void stripHtml_data();
    void stripHtml();
    void failedReadShowsTheEmptyPanel();
    void countsCoverThePageOnScreen();
    void addButtonOpensTheCustomerFormAndRefreshes();
    void demoDeliveriesOfHarbor();

private:
    // Gives null when the window or the load takes too long, so callers check the result before
    // using it.
    CustomerDeliveryViewScreen *open(int width = 760);
    // A negative total stands for the number of rows given.
    void scriptPage(const char *rows, qint64 current = 1, qint64 last = 1, qint64 total = -1);
    QList<QWidget *> shownCards(CustomerDeliveryViewScreen *screen) const;
    QList<RecordedRequest> requests(const QString &path) const { return _api.server->requestsTo(path); }

    ApiFixture _api;
    // Filled only by the demo test; it works on the server inside _api and so has to be gone
    // before that is torn down.
    std::unique_ptr<DemoBackend> _demo;
    std::unique_ptr<QWidget> _window;
    // Owned by _window, its parent, and gone with it.
    Navigator *_navigator = nullptr;
};

void TestCustomerDeliveryViewScreen::init()
{
    QVERIFY(_api.setUp());
    // Needs the fixture to be set up already, since the log folder lies inside its home directory.
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    // The user's id is stored as a number and the customer's as text. The request sends both as
    // text, which pageOfTheTwoColumns() checks.
    QVERIFY(run(CacheHelper::saveData(QStringLiteral("id"), Json::Value(42))));
    QVERIFY(run(CacheHelper::saveData(QStringLiteral("customer_id"), Json::Value("7"))));
    // The check for updates finds nothing new, so no test gets a reload it did not ask for.
    _api.server->script("POST", checkPath, ScriptedAnswer::jsonText(200, R"({"has_changes":false,"events":[]})"));
    // Only the default: a test that calls scriptPage() again before open() gets its own rows
    // instead.
    scriptPage(deliveries);
    _window = std::make_unique<QWidget>();
    _navigator = new Navigator(_window.get());
    Navigator::setNavigatorKey(_navigator);
    // A blank page at the bottom, so that the screen is opened over another page.
    _navigator->open(new QWidget);
}

void TestCustomerDeliveryViewScreen::cleanup()
{
    // Cleared before the window is deleted, or the static key would point at a navigator that no
    // longer exists.
    Navigator::setNavigatorKey(nullptr);
    _window.reset();
    // Lets events left over from the deleted widgets run while the server and the sync manager
    // still exist.
    settleEventLoop();
    // Before tearDown(), as the demo backend was built on a reference to the fixture's server.
    _demo.reset();
    SyncStreamManager::setInstance(nullptr);
    _api.tearDown();
    AppLogger::setInstance(nullptr);
}

void TestCustomerDeliveryViewScreen::scriptPage(const char *rows, qint64 current, qint64 last, qint64 total)
{
    const Json::Value list = parsed(rows);
    // Answers every page number alike: the paging values are those passed in, whatever page the
    // request names. With the default rows the total is 4; countsCoverThePageOnScreen() passes 43
    // along with three rows to tell the two apart.
    _api.server->script(
        "POST", fetchPath,
        ScriptedAnswer::json(200, Json::Object{{"data", list},
                                               {"current_page", current},
                                               {"last_page", last},
                                               {"total", total < 0 ? qint64(list.as_array().size()) : total}}));
}

CustomerDeliveryViewScreen *TestCustomerDeliveryViewScreen::open(int width)
{
    // The height of 900 is what the sheet test computes its positions from.
    _window->resize(width, 900);
    _navigator->resize(width, 900);
    auto *screen = new CustomerDeliveryViewScreen;
    _navigator->open(screen);
    _window->show();
    // Failures are reported by returning null because QVERIFY returns without a value and cannot
    // be used in a function that has a result.
    if (!QTest::qWaitForWindowExposed(_window.get()))
        return nullptr;
    // A failed read ends the loading as well, so the error tests can use open() too.
    if (!QTest::qWaitFor([&] { return !screen->dataFetcher().loading(); }, 5000))
        return nullptr;
    return screen;
}

QList<QWidget *> TestCustomerDeliveryViewScreen::shownCards(CustomerDeliveryViewScreen *screen) const
{
    QList<QWidget *> cards;
    for (QWidget *card : screen->list()->cards()->findChildren<QWidget *>(QStringLiteral("deliveryCard"))) {
        // Asks whether the card would show if the list did, so cards hidden inside the list are
        // left out while the state of the list's own parents plays no part.
        if (card->isVisibleTo(screen->list()))
            cards.append(card);
    }
    return cards;
}

void TestCustomerDeliveryViewScreen::pageOfTheTwoColumns()
{
    CustomerDeliveryViewScreen *screen = open();
    QVERIFY(screen);
    QCOMPARE(requests(fetchPath).size(), 1);
    // Compared byte for byte, so the order of the keys counts as well. The stored number 42 goes
    // out as the text "42", and the two columns ask for what the user created and what the
    // customer receives.
    QCOMPARE(requests(fetchPath).front().body,
             QByteArray(R"({"model":"Delivery","page":1,"columns":[{"Created_by":"42"},{"Receiver_id":"7"}]})"));
    // The model, each column's name and value, and the page number run together without
    // separators. A page stored under any other key would not be found here.
    const QString key =
        QStringLiteral("Deliverycolumn_nameCreated_bycolumn_value42column_nameReceiver_idcolumn_value7P1");
    QVERIFY(!_api.stored(key).is_null());
}

void TestCustomerDeliveryViewScreen::countsColoursAndDirections()
{
    CustomerDeliveryViewScreen *screen = open();
    QVERIFY(screen);
    QCOMPARE(screen->countLabel("total")->text(), QStringLiteral("4"));
    QCOMPARE(screen->countLabel("new")->text(), QStringLiteral("1"));
    // "Delivered" and "DELIVERED" both count, so case is ignored. The delivery in progress is in
    // the total but in neither of the other two counts.
    QCOMPARE(screen->countLabel("delivered")->text(), QStringLiteral("2"));

    // One colour for each entry of states below, in the same order; the two spellings of delivered
    // share theirs.
    const QList<QColor> colours{QColor(0x21, 0x96, 0xF3), QColor(0x4C, 0xAF, 0x50), QColor(0x4C, 0xAF, 0x50),
                                QColor(0xFF, 0x98, 0x00)};
    const QStringList states{"new", "Delivered", "DELIVERED", "in_progress"};
    for (int row = 0; row < states.size(); ++row)
        QCOMPARE(CustomerDeliveryViewScreen::_getStatusColor(states[row]), colours[row]);
    QCOMPARE(CustomerDeliveryViewScreen::_getStatusColor(QStringLiteral("cancelled")), QColor(0xF4, 0x43, 0x36));

    const QList<QWidget *> cards = shownCards(screen);
    // Must hold before the loop, which uses the row number as an index into lists of four.
    QCOMPARE(cards.size(), 4);
    // Received (7 and "7"): the sender's name; sent: the receiver's.
    const QList<bool> received{true, true, false, false};
    const QStringList parties{"Northwind Supply", "Lakeshore Lab", "Harbor East", "Lab"};
    for (int row = 0; row < cards.size(); ++row) {
        // The id is compared whole and as text or number alike: 7 and "7" are received, while "70"
        // is not, although it begins with 7.
        QCOMPARE(cards[row]->property("received").toBool(), received[row]);
        QCOMPARE(labelTexts(cards[row], QStringLiteral("partyName")), QStringList{parties[row]});
        QCOMPARE(labelTexts(cards[row], QStringLiteral("direction")),
                 QStringList{received[row] ? QStringLiteral("Receiver") : QStringLiteral("Sender")});
    }
    // The title carries the first eight characters of the id, d1aaaaaa out of d1aaaaaaaaaa. The
    // isolation keeps the "#" in place next to right-to-left text.
    QCOMPARE(labelTexts(cards[0], QStringLiteral("deliveryTitle")),
             QStringList{QStringLiteral("Delivery ") + BidiText::isolated(QStringLiteral("#d1aaaaaa"))});
    QCOMPARE(labelTexts(cards[0], QStringLiteral("statusPill")), QStringList{QStringLiteral("NEW")});
    // The pill turns underscores into spaces and the state into capitals.
    QCOMPARE(labelTexts(cards[3], QStringLiteral("statusPill")), QStringList{QStringLiteral("IN PROGRESS")});
    // The delivered row only where the delivery has its time.
    const auto values = [](QWidget *card) {
        QStringList shown;
        // The full text is read because an ElidedLabel may show a shortened one at this width.
        for (auto *value : card->findChildren<ElidedLabel *>(QStringLiteral("detailValue")))
            shown.append(value->fullText());
        return shown;
    };
    // The type gets a capital, the shipping price is not padded to two decimals, and the last
    // value is the planned date. There is no fourth value, as this delivery has no actual date.
    QCOMPARE(values(cards[0]), QStringList({"Express", "$12.5", "Mar 05, 2025 - 02:07 PM"}));
    // Without type, price or planned date the card falls back to "Standard", "$0.00" and "Not
    // Scheduled"; the actual date adds the fourth value.
    QCOMPARE(values(cards[1]), QStringList({"Standard", "$0.00", "Not Scheduled", "Mar 04, 2025 - 09:30 AM"}));
}

void TestCustomerDeliveryViewScreen::absentStateIsUnknown()
{
    // Takes the place of the page from init(). The record has nothing but its id and receiver, so
    // each value checked below is a fallback.
    scriptPage(R"([{"id":"d9eeeeeeeeee","receiver_id":"7"}])");
    CustomerDeliveryViewScreen *screen = open();
    QVERIFY(screen);
    QCOMPARE(CustomerDeliveryViewScreen::_getStatusColor(QStringLiteral("unknown")), QColor(0x00, 0xBC, 0xD4));
    const QList<QWidget *> cards = shownCards(screen);
    QCOMPARE(cards.size(), 1);
    QCOMPARE(labelTexts(cards[0], QStringLiteral("statusPill")), QStringList{QStringLiteral("UNKNOWN")});
    QCOMPARE(screen->countLabel("total")->text(), QStringLiteral("1"));
    QCOMPARE(screen->countLabel("new")->text(), QStringLiteral("0"));
    // Built directly and never handed to the navigator, so the test owns the sheet and deletes it
    // at the end.
    QWidget *sheet = screen->_buildBottomSheetContent(screen->dataFetcher().rows().at(0).as_object());
    QCOMPARE(labelTexts(sheet, QStringLiteral("statusPill")), QStringList{QStringLiteral("UNKNOWN")});
    QCOMPARE(rowValue(sheet, QStringLiteral("Name")), QStringLiteral("N/A"));
    // Without a note the row is left out altogether, whereas a party's missing name still has its
    // row with "N/A".
    QCOMPARE(rowValue(sheet, QStringLiteral("Notes")), QStringLiteral("<none>"));
    delete sheet;
}

void TestCustomerDeliveryViewScreen::cardsAtEveryWidth()
{
    CustomerDeliveryViewScreen *screen = open(1280);
    QVERIFY(screen);
    // Even at 1280 pixels the list stays with cards, in a single column.
    QVERIFY(!screen->list()->showsTable());
    QCOMPARE(screen->list()->shownCardColumns(), 1);
    QTRY_COMPARE(shownCards(screen).size(), 4);
    QCOMPARE(screen->list()->footerRow()->height(), 60);
}

void TestCustomerDeliveryViewScreen::detailsSheet()
{
    CustomerDeliveryViewScreen *screen = open();
    QVERIFY(screen);
    QWidget *card = shownCards(screen).at(0);
    card->findChild<QPushButton *>(QStringLiteral("viewDelivery"))->click();
    QWidget *sheet = _navigator->top();
    QCOMPARE(sheet->objectName(), QStringLiteral("deliverySheet"));
    QCOMPARE(labelTexts(sheet, QStringLiteral("sheetTitle")),
             QStringList{QStringLiteral("Delivery ") + BidiText::isolated(QStringLiteral("#d1aaaaaa"))});
    QCOMPARE(
        labelTexts(sheet, QStringLiteral("sheetCreated")),
        QStringList{QStringLiteral("Created At ") + BidiText::isolated(QStringLiteral("Mar 01, 2025 - 08:00 AM"))});
    // The sheet shows the type as the server wrote it, while the card capitalises it.
    QCOMPARE(rowValue(sheet, QStringLiteral("Type")), QStringLiteral("express"));
    QCOMPARE(rowValue(sheet, QStringLiteral("Repeat")), QStringLiteral("Yes"));
    // The tags are gone and the three spaces have become one.
    QCOMPARE(rowValue(sheet, QStringLiteral("Notes")), QStringLiteral("Hello world"));
    QCOMPARE(rowValue(sheet, QStringLiteral("Delivered At")), QStringLiteral("<none>"));
    // Nine rows of each party, "N/A" where the delivery has no value.
    const QList<QPair<QString, QString>> rows = sheetRows(sheet);
    // Six general rows, nine for each party, less "Delivered At", which this delivery lacks: 23.
    // The general rows are thus 0 to 4, the sender's 5 to 13 and the receiver's 14 to 22, which
    // gives the indexes used below.
    QCOMPARE(rows.size(), 6 + 9 + 9 - 1);
    QCOMPARE(rows.at(5), (QPair<QString, QString>{"Name", "Northwind Supply"}));
    QCOMPARE(rows.at(6), (QPair<QString, QString>{"Phone", "N/A"}));
    QCOMPARE(rows.at(14), (QPair<QString, QString>{"Name", "Harbor Dental"}));
    sheet->findChild<QPushButton *>(QStringLiteral("closeSheet"))->click();
    QCOMPARE(_navigator->top(), screen);

    // A tap on the card itself opens it too; tags only leave an empty note,
    // a recurrence of 0 or none says "No".
    QTest::mouseClick(shownCards(screen).at(1), Qt::LeftButton, {}, QPoint(30, 10));
    sheet = _navigator->top();
    QCOMPARE(sheet->objectName(), QStringLiteral("deliverySheet"));
    QCOMPARE(rowValue(sheet, QStringLiteral("Notes")), QString());
    QCOMPARE(rowValue(sheet, QStringLiteral("Repeat")), QStringLiteral("No"));
    QCOMPARE(rowValue(sheet, QStringLiteral("Delivered At")), QStringLiteral("Mar 04, 2025 - 09:30 AM"));
    QCOMPARE(labelTexts(sheet, QStringLiteral("statusPill")), QStringList{QStringLiteral("DELIVERED")});
    _navigator->close(sheet);
    // The second delivery has no recurrence field and this one has a 0; both must read "No". The
    // sheet is built outside the navigator, so it is deleted here.
    QWidget *third = screen->_buildBottomSheetContent(screen->dataFetcher().rows().at(2).as_object());
    QCOMPARE(rowValue(third, QStringLiteral("Repeat")), QStringLiteral("No"));
    delete third;
}

// A text button under the application's button rule: its eye and "View" in
// the main colour on the card, not on a ground of the same colour.
void TestCustomerDeliveryViewScreen::viewButtonShowsItsText()
{
    // Set before the screen is built, so the button is drawn under the same rules as in the
    // application.
    _window->setStyleSheet(AppTheme::styleSheet(AppTheme::lightTheme()));
    CustomerDeliveryViewScreen *screen = open();
    QVERIFY(screen);
    QWidget *card = shownCards(screen).at(0);
    auto *view = card->findChild<QPushButton *>(QStringLiteral("viewDelivery"));
    QCOMPARE(view->text(), QStringLiteral("View"));
    const DrawnColours drawn = drawnColours(view, card);
    // The two checks belong together: the ground must differ from the main colour, and enough of
    // the main colour must still be drawn on it. Text that has the colour of its ground fails the
    // first, missing text the second.
    QVERIFY2(QColor(drawn.ground) != ColorManager::mainColor, qPrintable(QColor(drawn.ground).name()));
    QVERIFY2(drawn.near(ColorManager::mainColor, 30) > 40, qPrintable(QColor(drawn.ground).name()));
}

void TestCustomerDeliveryViewScreen::sheetOpensAtSeventyAndDragsBetweenFiftyAndNinety()
{
    CustomerDeliveryViewScreen *screen = open();
    QVERIFY(screen);
    screen->_showDeliveryDetailsBottomSheet(screen->dataFetcher().rows().at(0).as_object());
    QWidget *sheet = _navigator->top();
    // The drags go to the layer around the sheet, so their positions are in its coordinates.
    QWidget *layer = sheet->parentWidget();
    // The handle lies above the sheet's own geometry, so its height is taken off to get the upper
    // edge of the whole. It is a function because the edge moves with each drag.
    const auto top = [sheet] { return sheet->geometry().top() - Navigator::sheetHandleHeight; };
    QCOMPARE(top(), 270); // 70 % of 900
    // Starts 12 pixels below the upper edge. From 270 a move of -500 would end at -230; the sheet
    // stops at 90, which leaves 810 of 900 showing.
    drag(layer, QPoint(300, top() + 12), QPoint(0, -500));
    QCOMPARE(top(), 90); // held at 90 %
    // From 90 a move of 700 would reach 790, but the sheet stops at 450 and is not dismissed.
    drag(layer, QPoint(300, top() + 12), QPoint(0, 700));
    QCOMPARE(top(), 450); // held at 50 %, still open
    QCOMPARE(_navigator->top(), sheet);
}

void TestCustomerDeliveryViewScreen::formatDate_data()
{
    // Strings carry their quotes here, since the cell is parsed as JSON; an empty cell stands for
    // a field that is absent.
    QTest::addColumn<QString>("value"); // JSON
    QTest::addColumn<QString>("shown");
    QTest::newRow("UTC") << R"("2025-03-05T14:07:00Z")"
                         << "Mar 05, 2025 - 02:07 PM";
    // Two hours ahead of UTC, so 14:07 becomes 12:07.
    QTest::newRow("offset, in UTC") << R"("2025-03-05T14:07:00+02:00")"
                                    << "Mar 05, 2025 - 12:07 PM";
    QTest::newRow("no zone, as written") << R"("2025-03-05 09:05:00")"
                                         << "Mar 05, 2025 - 09:05 AM";
    QTest::newRow("absent") << ""
                            << "Not Scheduled";
    QTest::newRow("null") << "null"
                          << "Not Scheduled";
    // Text that cannot be read as a date is shown unchanged and not replaced by "Not Scheduled".
    QTest::newRow("not a date") << R"("soon")"
                                << "soon";
}

void TestCustomerDeliveryViewScreen::formatDate()
{
    QFETCH(QString, value);
    // An empty cell is not valid JSON and is never parsed; the function gets a null pointer for
    // it. The JSON null takes the other way, as a pointer to a null value.
    const Json::Value read = value.isEmpty() ? Json::Value() : parsed(value);
    QTEST(CustomerDeliveryViewScreen::_formatDate(value.isEmpty() ? nullptr : &read), "shown");
}

void TestCustomerDeliveryViewScreen::stripHtml_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    QTest::newRow("paragraph") << "<p>Hello   <b>world</b></p>"
                               << "Hello world";
    QTest::newRow("tags only") << "<p><br/></p>"
                               << "";
    // A tag leaves a gap behind, so the two items do not become "GlovesMasks"; gaps are then
    // reduced to one space and trimmed at the ends.
    QTest::newRow("blocks run together") << "<ul><li>Gloves</li><li>Masks</li></ul>"
                                         << "Gloves Masks";
    QTest::newRow("lines and tabs") << "one\n\ttwo"
                                    << "one two";
    // Character references are not decoded.
    QTest::newRow("references kept") << "<p>A &amp; B</p>"
                                     << "A &amp; B";
}

void TestCustomerDeliveryViewScreen::stripHtml()
{
    QFETCH(QString, html);
    QTEST(CustomerDeliveryViewScreen::_stripHtml(html), "text");
}

void TestCustomerDeliveryViewScreen::failedReadShowsTheEmptyPanel()
{
    _api.server->script("POST", fetchPath, faultyAnswer(Fault::ServerError));
    CustomerDeliveryViewScreen *screen = open();
    QVERIFY(screen);
    QVERIFY(screen->list()->showsEmptyPanel());
    const QStringList texts = labelTexts(screen->list(), QString());
    QVERIFY(texts.contains(QStringLiteral("No Deliveries Found")));
    QVERIFY(texts.contains(QStringLiteral("There are no deliveries for this customer yet.")));
    QVERIFY(!screen->list()->footerRow()->isHidden());
    // The footer shows the current page, the last page and the total, not a range of rows: page 1
    // of 1 with 0 deliveries.
    QCOMPARE(screen->list()->footer()->text(), QStringLiteral("Showing 1-1 of 0"));
    QVERIFY(!screen->list()->previousButton()->isEnabled());
    QVERIFY(!screen->list()->nextButton()->isEnabled());
    QCOMPARE(screen->countLabel("total")->text(), QStringLiteral("0"));
    // No server-busy panel: nothing of it is on the screen.
    QVERIFY(!texts.contains(QStringLiteral("Sorry, The server is busy")));
}

void TestCustomerDeliveryViewScreen::countsCoverThePageOnScreen()
{
    scriptPage(R"([{"id":"a1aaaaaaaaaa","state_delivery":"new"},{"id":"a2aaaaaaaaaa","state_delivery":"delivered"},
                   {"id":"a3aaaaaaaaaa"}])",
               2, 5, 43);
    CustomerDeliveryViewScreen *screen = open();
    QVERIFY(screen);
    // The count covers the three rows of this page and not the 43 of the whole list.
    QCOMPARE(screen->countLabel("total")->text(), QStringLiteral("3"));
    // Page 2 of 5, so there is a page on either side and both buttons are enabled.
    QCOMPARE(screen->list()->footer()->text(), QStringLiteral("Showing 2-5 of 43"));
    QVERIFY(screen->list()->previousButton()->isEnabled());
    QVERIFY(screen->list()->nextButton()->isEnabled());
}

void TestCustomerDeliveryViewScreen::addButtonOpensTheCustomerFormAndRefreshes()
{
    CustomerDeliveryViewScreen *screen = open();
    QVERIFY(screen);
    auto *add = screen->appBar()->findChild<QToolButton *>(QStringLiteral("add"));
    QVERIFY(add);
    add->click();
    QTRY_VERIFY(qobject_cast<CustomerCreateScreen *>(_navigator->top()));
    // Counted only after the form is open, so that a request made until then cannot pass for the
    // refresh.
    const qsizetype before = requests(fetchPath).size();
    _navigator->pop();
    // Refreshed from the server once the form has closed.
    QTRY_VERIFY(requests(fetchPath).size() > before);
}

void TestCustomerDeliveryViewScreen::demoDeliveriesOfHarbor()
{
    // The answers scripted in init() have to go, so that the demo backend serves the requests.
    _api.server->clearScripts();
    _demo = std::make_unique<DemoBackend>(*_api.server);
    // Both ids are replaced before the screen opens and asks for its page.
    QVERIFY(run(CacheHelper::saveData(QStringLiteral("id"), Json::Value(3))));
    QVERIFY(run(CacheHelper::saveData(QStringLiteral("customer_id"), Json::Value("57"))));
    CustomerDeliveryViewScreen *screen = open();
    QVERIFY(screen);
    QCOMPARE(screen->dataFetcher().total(), 12);
    int received = 0;
    for (QWidget *card : shownCards(screen))
        received += card->property("received").toBool() ? 1 : 0;
    // The demo customer must have deliveries in both directions, some received and some sent.
    QVERIFY(received > 0 && received < int(shownCards(screen).size()));
}

// Supplies main(). The .moc file is included below because the class with Q_OBJECT is defined in
// this source file.
QTEST_MAIN(TestCustomerDeliveryViewScreen)

#include "test_customer_delivery_view_screen.moc"
