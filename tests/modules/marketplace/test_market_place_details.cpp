// The item details page and its booking form: gallery, prices, badges,
// time slots and description; allowed days, the request body, the quantity
// rule, the answers and the form's life over the page.
#include "modules/marketplace/booking_form.h"
#include "modules/marketplace/market_place_details.h"
#include "modules/marketplace/market_place_picture.h"
#include "platform/date_dialogs.h"
#include "platform/navigator.h"
#include "shared/components/html_view.h"
#include "shared/local/app_logger.h"
#include "support/api_fixture.h"
#include "support/fake_timer_source.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// The same path serves twice in a test: the fake server is scripted with an answer for it, and
// afterwards asked which requests reached it.
const QString bookingRoute = QStringLiteral("/api/storeBooking");
// A Wednesday.
const QDateTime fixedNow(QDate(2026, 12, 16), QTime(10, 30));

// Returns the texts of the labels with this object name anywhere below root. The result is empty
// when there is no such label, so comparing with a one-element list also proves that the label
// exists exactly once, and comparing with an empty list proves that it is absent.
QStringList labelTexts(QWidget *root, const QString &name)
{
    QStringList shown;
    for (QLabel *label : root->findChildren<QLabel *>(name))
        shown.append(label->text());
    return shown;
}

} // namespace

// init and cleanup give each test its own API fixture, logger, window and navigator. A test then
// opens a page with open(), shows the form with showForm() and presses Confirm with confirm(). The
// last two act on _page, so open() has to come first.
class TestMarketPlaceDetails : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void gallery_data();
    void gallery();
    void thumbnailSelectsTheMainImage();
    void prices_data();
    void prices();
    void bookingButton_data();
    void bookingButton();
    void typeBadgeAndTimeSlots();
    void withoutTitle();
    void descriptionRunsNoScriptAndFetchesNothing();

    void firstAvailableDate_data();
    void firstAvailableDate();
    void calendarOffersOnlyAllowedDays();
    void startTimeLiesInTheSlot_data();
    void startTimeLiesInTheSlot();
    void productBody();
    void serviceBody();
    void quantityRule_data();
    void quantityRule();

    void answers_data();
    void answers();
    void successClosesTheForm();
    void successAfterTheFormClosedStillResetsIt();
    void twoQuickPressesSendOneRequest();
    void reopenedAfterSuccess();
    void dimmedTapHidesTheForm();
    void pageClosedMidRequest();

private:
    MarketPlaceDetails *open(const QString &itemJson, const QString &configuration = QStringLiteral("{}"));
    // Null when the page has no booking button, as for a product out of stock.
    BookingForm *showForm();
    // The form shown, quantity 4 and a note typed, Confirm pressed.
    BookingForm *confirmFourWithANote();
    void confirm();

    ApiFixture _api;
    std::unique_ptr<QWidget> _window;
    // Owned by _window as its child, so it goes when cleanup resets the window and must not be
    // used until the next init has set it again.
    Navigator *_navigator = nullptr;
    // Not recreated between tests, so its time carries over from one to the next. Tests therefore
    // advance it relative to _timers.now() and not to a fixed value.
    FakeTimerSource _timers;
    // The page opened last. The QPointer turns null when the page is deleted, which
    // pageClosedMidRequest waits for.
    QPointer<MarketPlaceDetails> _page;
};

void TestMarketPlaceDetails::init()
{
    QVERIFY(_api.setUp());
    // The log folder lies under the fixture's home, so the logger can be made only after setUp has
    // succeeded.
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    _window = std::make_unique<QWidget>();
    _navigator = new Navigator(_window.get());
    Navigator::setNavigatorKey(_navigator);
    // No layout ties the navigator to its window, so both are given the same size by hand. Mouse
    // clicks in the tests need widgets with real geometry.
    _window->resize(1000, 900);
    _navigator->resize(1000, 900);
    _window->show();
}

void TestMarketPlaceDetails::cleanup()
{
    // The navigator dies with the window on the next line, so the global key is cleared first and
    // does not point to a deleted object.
    Navigator::setNavigatorKey(nullptr);
    _window.reset();
    // Work still queued when the window went is handled here, while the API fixture is still up.
    settleEventLoop();
    _api.tearDown();
    AppLogger::setInstance(nullptr);
}

// Opens a page whose clock stands at fixedNow and whose timers run on _timers, so dates are
// predictable and delays pass only when a test advances them. A second call in the same test moves
// _page to the new page, and showForm and confirm then work on that one.
MarketPlaceDetails *TestMarketPlaceDetails::open(const QString &itemJson, const QString &configuration)
{
    MarketPlaceDetailsViewModel::Clock clock{[] { return fixedNow; }, &_timers};
    _page = new MarketPlaceDetails(parsed(itemJson).get_object(), parsed(configuration).get_object(), clock);
    _navigator->open(_page);
    // Lets the page be shown and laid out before a test clicks on it.
    QCoreApplication::processEvents();
    return _page;
}

BookingForm *TestMarketPlaceDetails::showForm()
{
    if (!_page->bookingButton())
        return nullptr;
    QTest::mouseClick(_page->bookingButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    return _page->bookingForm();
}

// Needs a product, because a service's form has no quantity field. Returns straight after the
// press, without waiting for the answer, so the caller can look at the form while the request is
// under way.
BookingForm *TestMarketPlaceDetails::confirmFourWithANote()
{
    BookingForm *form = showForm();
    // The field starts with 1. Selecting it lets the typed digit replace that value; otherwise the
    // quantity would become 14 or 41.
    form->quantityField()->selectAll();
    QTest::keyClicks(form->quantityField(), "4");
    QTest::keyClicks(form->notesField(), "x");
    confirm();
    return form;
}

// Needs the form to be open. On a disabled button the click has no effect, which
// twoQuickPressesSendOneRequest relies on.
void TestMarketPlaceDetails::confirm()
{
    QTest::mouseClick(_page->bookingForm()->confirmButton(), Qt::LeftButton);
}

// ---- the page ----

void TestMarketPlaceDetails::gallery_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("gallery");
    QTest::addColumn<QString>("main");
    QTest::addColumn<int>("thumbnails");
    QTest::addColumn<int>("selected");
    // The main image is already in the list, so the order B, A stays and the second thumbnail,
    // index 1, is the selected one.
    QTest::addRow("main among the others")
        << R"({"main_image": "A", "additional_images": ["B", "A"]})" << QStringList{"B", "A"} << "A" << 2 << 1;
    // A main image missing from the list is put in front of it, and the entry 7 is dropped because
    // it is not text. A, B remains, with index 0 selected.
    QTest::addRow("main in front") << R"({"main_image": "A", "additional_images": ["B", 7]})" << QStringList{"A", "B"}
                                   << "A" << 2 << 0;
    // Without a main image the first additional one takes its place. A single picture gets no
    // thumbnails, so there is none to select and the index is -1.
    QTest::addRow("no main") << R"({"additional_images": ["B"]})" << QStringList{"B"} << "B" << 0 << -1;
}

void TestMarketPlaceDetails::gallery()
{
    QFETCH(QString, item);
    QFETCH(QStringList, gallery);
    QFETCH(QString, main);
    QFETCH(int, thumbnails);
    QFETCH(int, selected);
    MarketPlaceDetails *page = open(item);
    QCOMPARE(page->viewModel()->galleryImages, gallery);
    QCOMPARE(page->viewModel()->mainImage, std::optional<QString>(main));
    QCOMPARE(page->mainPicture()->address().toString(), _api.server->baseUrl().toString() + "storage/" + main);
    QCOMPARE(page->thumbnails().size(), thumbnails);
    // Exactly the expected thumbnail may carry the selected property. With no thumbnails the loop
    // does not run and the -1 is not looked at.
    for (int i = 0; i < thumbnails; ++i)
        QCOMPARE(page->thumbnails().at(i)->property("selected").toBool(), i == selected);
}

void TestMarketPlaceDetails::thumbnailSelectsTheMainImage()
{
    // Starts with A as the main image, at index 1, so a click on index 0 is a real change to B.
    MarketPlaceDetails *page = open(R"({"main_image": "A", "additional_images": ["B", "A"]})");
    QSignalSpy changed(page->viewModel(), &MarketPlaceDetailsViewModel::changed);
    QTest::mouseClick(page->thumbnails().at(0), Qt::LeftButton);
    QCOMPARE(page->viewModel()->mainImage, std::optional<QString>("B"));
    QVERIFY(page->mainPicture()->address().toString().endsWith("storage/B"));
    QVERIFY(page->thumbnails().at(0)->property("selected").toBool());
    QVERIFY(!page->thumbnails().at(1)->property("selected").toBool());
    QCOMPARE(changed.size(), 1);
    // Choosing the image that is already the main one must not emit changed again, so the count
    // stays at 1.
    page->viewModel()->selectImage(QStringLiteral("B"));
    QCOMPARE(changed.size(), 1);
}

void TestMarketPlaceDetails::prices_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("oldPrice"); // empty: not shown
    QTest::addColumn<QString>("finalPrice");
    QTest::addColumn<QString>("badge"); // empty: none
    QTest::addRow("25 off 100") << R"({"sale_amount": 100, "discount_amount": 25})"
                                << "$100.00"
                                << "$75.00"
                                << "25% OFF";
    // 100 less 120 would be -20; the price stops at zero, while the badge still shows the discount
    // as given.
    QTest::addRow("120 off 100") << R"({"sale_amount": 100, "discount_amount": 120})"
                                 << "$100.00"
                                 << "$0.00"
                                 << "120% OFF";
    // The dollar sign and the comma are removed before the text is read as a number, and the
    // result is shown without a thousands separator. With no discount there is neither an old
    // price nor a badge.
    QTest::addRow("text with separators") << R"({"sale_amount": "$1,250.50"})" << QString() << "$1250.50" << QString();
    QTest::addRow("no discount") << R"({"sale_amount": "19.99", "discount_amount": 0})" << QString() << "$19.99"
                                 << QString();
    // The old price depends on the discount alone and appears even for $0.00, whereas the badge
    // also needs a price above zero.
    QTest::addRow("discount on nothing") << R"({"sale_amount": 0, "discount_amount": 5})"
                                         << "$0.00"
                                         << "$0.00" << QString();
}

void TestMarketPlaceDetails::prices()
{
    QFETCH(QString, item);
    QFETCH(QString, oldPrice);
    QFETCH(QString, finalPrice);
    QFETCH(QString, badge);
    MarketPlaceDetails *page = open(item);
    // An empty expected text means that the label must not exist at all, not that it exists with
    // an empty text.
    QCOMPARE(labelTexts(page, "oldPrice"), oldPrice.isEmpty() ? QStringList() : QStringList{oldPrice});
    if (!oldPrice.isEmpty())
        QVERIFY(page->findChild<QLabel *>("oldPrice")->font().strikeOut());
    QCOMPARE(labelTexts(page, "finalPrice"), QStringList{finalPrice});
    QCOMPARE(labelTexts(page, "discountBadge"), badge.isEmpty() ? QStringList() : QStringList{badge});
}

void TestMarketPlaceDetails::bookingButton_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("button");
    QTest::addColumn<QString>("stock");
    // Being out of stock removes the button for a product only; the next row shows that a service
    // with the same status can still be booked.
    QTest::addRow("product out of stock")
        << R"({"is_product": 1, "stock_status": "out_of_stock"})" << false << "Out of Stock";
    QTest::addRow("service out of stock")
        << R"({"is_product": 0, "stock_status": "out_of_stock"})" << true << "Out of Stock";
    QTest::addRow("product on backorder")
        << R"({"is_product": 1, "stock_status": "on_backorder"})" << true << "Backorder";
    // The status is compared with its case, so IN_STOCK matches none of the known values and reads
    // Unknown. An unknown status does not take the button away.
    QTest::addRow("capitals") << R"({"stock_status": "IN_STOCK"})" << true << "Unknown";
}

void TestMarketPlaceDetails::bookingButton()
{
    QFETCH(QString, item);
    QFETCH(bool, button);
    QFETCH(QString, stock);
    MarketPlaceDetails *page = open(item);
    QCOMPARE(page->bookingButton() != nullptr, button);
    QCOMPARE(labelTexts(page, "stockText"), QStringList{stock});
    if (button)
        QCOMPARE(page->bookingButton()->text(), QStringLiteral("Booking Now"));
}

void TestMarketPlaceDetails::typeBadgeAndTimeSlots()
{
    // The two flags are read strictly and in opposite ways. is_product counts as a product when it
    // is the number 1, so true gives a service here. is_active needs a real true, so the 1 in the
    // second slot makes it inactive.
    MarketPlaceDetails *page = open(R"({"is_product": true, "time_slots": [
        {"day": "Monday", "start_time": "09:00", "end_time": "12:00", "is_active": true, "capacity": 3},
        {"day": "friday", "start_time": "13:00", "end_time": "15:00", "is_active": 1, "notes": "Late"}]})");
    QCOMPARE(labelTexts(page, "typeBadge"), QStringList{"SERVICE"});
    QCOMPARE(labelTexts(page, "slotDay"), (QStringList{"MONDAY", "FRIDAY"}));
    QCOMPARE(labelTexts(page, "slotTimes"), (QStringList{"09:00 - 12:00", "13:00 - 15:00"}));
    // One label for two slots: the friday slot has no capacity and gets no line for it. The notes
    // work the same way, with the Monday slot having none.
    QCOMPARE(labelTexts(page, "slotCapacity"), QStringList{"Capacity: 3"});
    QCOMPARE(labelTexts(page, "slotNotes"), QStringList{"Late"});
    QCOMPARE(page->findChildren<QLabel *>("activeMark").size(), 1);
    QCOMPARE(page->findChildren<QLabel *>("inactiveMark").size(), 1);

    // A product shows no time slots.
    MarketPlaceDetails *product = open(R"({"is_product": 1, "time_slots": [{"day": "monday", "is_active": true}]})");
    QCOMPARE(labelTexts(product, "typeBadge"), QStringList{"PRODUCT"});
    QVERIFY(labelTexts(product, "slotDay").isEmpty());
}

void TestMarketPlaceDetails::withoutTitle()
{
    // With no title or name, the app bar and the body fall back to different texts. A null
    // category is treated like a missing one.
    MarketPlaceDetails *page = open(R"({"category": null})");
    QCOMPARE(labelTexts(page, "appBarTitle"), QStringList{"Product Details"});
    QCOMPARE(labelTexts(page, "title"), QStringList{"Unknown"});
    QCOMPARE(labelTexts(page, "categoryChip"), QStringList{"Uncategorized"});
    // A null booking_title does not count as a title, so the name is used before Unknown is.
    MarketPlaceDetails *named = open(R"({"booking_title": null, "name": "Chair"})");
    QCOMPARE(labelTexts(named, "title"), QStringList{"Chair"});
}

void TestMarketPlaceDetails::descriptionRunsNoScriptAndFetchesNothing()
{
    // The picture's address points to the fake server, so an attempt to load it would show up
    // among the recorded requests.
    const QString picture = _api.server->baseUrl().toString() + QStringLiteral("storage/remote.png");
    Json::Object item{{"booking_description",
                       Json::fromQString(QStringLiteral("<p>Fast <b>setup</b></p><script>document.write('ran')</script>"
                                                        "<img src=\"%1\">")
                                             .arg(picture))}};
    // The description contains quotes of its own. Writing the object through Json escapes them,
    // which a hand-made literal would have to do itself.
    MarketPlaceDetails *page = open(QString::fromStdString(Json::write(item)));
    auto *view = page->findChild<HtmlView *>("descriptionText");
    QVERIFY(view);
    QVERIFY(view->toPlainText().contains(QStringLiteral("Fast setup")));
    QVERIFY(!view->toPlainText().contains(QStringLiteral("ran")));
    // A fetch would start from the event loop, so the loop runs for a while before the absence of
    // a request is checked.
    QTest::qWait(100);
    QVERIFY(_api.server->requestsTo(QStringLiteral("/storage/remote.png")).isEmpty());
    QCOMPARE(labelTexts(page, "heading"), QStringList{"Description"});
}

// ---- booking ----

void TestMarketPlaceDetails::firstAvailableDate_data()
{
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QString>("date");
    // Counting from Wednesday the 16th, the next Monday is five days on, the 21st.
    QTest::addRow("monday") << R"([{"day": "monday", "is_active": true}])"
                            << "2026-12-21";
    QTest::addRow("MONDAY") << R"([{"day": "MONDAY", "is_active": true}])"
                            << "2026-12-21";
    // Today counts as available, so the search starts at the current day and not at the next one.
    QTest::addRow("today's day") << R"([{"day": "Wednesday", "is_active": true}])"
                                 << "2026-12-16";
    // From here on no slot is usable: the flag is not a real true, the slot is off, the day name
    // is not written in full, or the list is empty. In each case the date falls back to today
    // instead of staying empty.
    QTest::addRow("active 1") << R"([{"day": "monday", "is_active": 1}])"
                              << "2026-12-16";
    QTest::addRow("inactive") << R"([{"day": "monday", "is_active": false}])"
                              << "2026-12-16";
    QTest::addRow("abbreviated") << R"([{"day": "mon", "is_active": true}])"
                                 << "2026-12-16";
    QTest::addRow("no slots") << "[]"
                              << "2026-12-16";
}

void TestMarketPlaceDetails::firstAvailableDate()
{
    QFETCH(QString, entries);
    QFETCH(QString, date);
    MarketPlaceDetails *page = open(QStringLiteral(R"({"id": 5, "time_slots": %1})").arg(entries));
    QCOMPARE(page->viewModel()->bookingDateController->text(), date);
    // Only the day moves. For the Monday row selectedDate is the 21st but still carries the
    // clock's 10:30.
    QCOMPARE(page->viewModel()->selectedDate.time(), fixedNow.time());
    BookingForm *form = showForm();
    QCOMPARE(form->dateField()->text(), date);
}

void TestMarketPlaceDetails::calendarOffersOnlyAllowedDays()
{
    MarketPlaceDetails *page = open(R"({"time_slots": [{"day": "monday", "is_active": true}]})");
    BookingForm *form = showForm();
    // Called directly, since the test is about the calendar it opens. The dialog becomes the
    // navigator's top entry, where the calendar and its OK button are then looked up.
    form->_selectDate();
    QCoreApplication::processEvents();
    auto *calendar = _navigator->top()->findChild<CalendarView *>();
    QVERIFY(calendar);
    QCOMPARE(calendar->current(), QDate(2026, 12, 21));
    // The 23rd is a Wednesday and lies ahead, but has no slot. The 28th is a Monday, and the 14th
    // is one too but has passed.
    QVERIFY(!calendar->isSelectable(QDate(2026, 12, 23)));
    QVERIFY(calendar->isSelectable(QDate(2026, 12, 28)));
    QVERIFY(!calendar->isSelectable(QDate(2026, 12, 14))); // before today
    calendar->setCurrent(QDate(2026, 12, 28));
    QTest::mouseClick(_navigator->top()->findChild<QPushButton *>("ok"), Qt::LeftButton);
    // The chosen date reaches the form after the dialog has closed, not within the click, hence
    // the wait.
    QTRY_COMPARE(form->dateField()->text(), QStringLiteral("2026-12-28"));
    QCOMPARE(page->viewModel()->selectedDate.date(), QDate(2026, 12, 28));

    // No allowed day: the calendar opens on today with nothing to pick.
    MarketPlaceDetails *none = open(R"({"time_slots": []})");
    BookingForm *bare = showForm();
    // Makes sure that the form belongs to the second page and not to the first one.
    QCOMPARE(none->bookingForm(), bare);
    bare->_selectDate();
    QCoreApplication::processEvents();
    auto *empty = _navigator->top()->findChild<CalendarView *>();
    QVERIFY(empty);
    QCOMPARE(empty->shownMonth(), QDate(2026, 12, 1));
    // The booking date has fallen back to today, yet today cannot be picked in the calendar
    // because no slot allows it. With nothing to pick, OK stays disabled.
    QVERIFY(!empty->isSelectable(QDate(2026, 12, 16)));
    QVERIFY(!_navigator->top()->findChild<QPushButton *>("ok")->isEnabled());
}

void TestMarketPlaceDetails::startTimeLiesInTheSlot_data()
{
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QTime>("start");
    // The start time used when no slot says otherwise, or when it lies within a slot of the
    // booking day.
    const QTime usual(9, 0);
    // Today, 2026-12-16, is a Wednesday.
    QTest::addRow("no slots") << "[]" << usual;
    QTest::addRow("slot without times") << R"([{"day":"wednesday","is_active":true}])" << usual;
    QTest::addRow("slot around 09:00")
        << R"([{"day":"wednesday","start_time":"08:00","end_time":"18:00","is_active":true}])" << usual;
    // The start of a slot belongs to it, so 09:00 is kept.
    QTest::addRow("slot from 09:00")
        << R"([{"day":"wednesday","start_time":"09:00","end_time":"12:00","is_active":true}])" << usual;
    // 09:00 lies before the slot, so the time moves to the slot's start.
    QTest::addRow("slot from 10:00 to 15:00")
        << R"([{"day":"wednesday","start_time":"10:00","end_time":"15:00","is_active":true}])" << QTime(10, 0);
    QTest::addRow("times with seconds")
        << R"([{"day":"wednesday","start_time":"10:00:00","end_time":"15:00:00","is_active":true}])" << QTime(10, 0);
    // The end of a slot does not belong to it. 09:00 is therefore outside 07:30 to 09:00, and the
    // slot's start is taken.
    QTest::addRow("slot ending at 09:00")
        << R"([{"day":"wednesday","start_time":"07:30","end_time":"09:00","is_active":true}])" << QTime(7, 30);
    // The earliest start decides, not the order in the list: 10:30 wins although 13:00 comes
    // first.
    QTest::addRow("the earliest of two slots")
        << R"([{"day":"wednesday","start_time":"13:00","end_time":"17:00","is_active":true},
               {"day":"wednesday","start_time":"10:30","end_time":"11:00","is_active":true}])"
        << QTime(10, 30);
    // The inactive slot would have kept 09:00 and the Monday slot would have given 07:00. Neither
    // applies on a Wednesday, which leaves 13:00.
    QTest::addRow("only the booking day's active slots")
        << R"([{"day":"wednesday","start_time":"08:00","end_time":"18:00","is_active":false},
               {"day":"monday","start_time":"07:00","end_time":"08:00","is_active":true},
               {"day":"wednesday","start_time":"13:00","end_time":"17:00","is_active":true}])"
        << QTime(13, 0);
    // Wednesday has no slot, so the booking date is Thursday the 17th and the time comes from that
    // day's slot.
    QTest::addRow("first available day's slot")
        << R"([{"day":"thursday","start_time":"10:00","end_time":"15:00","is_active":true}])" << QTime(10, 0);
}

void TestMarketPlaceDetails::startTimeLiesInTheSlot()
{
    QFETCH(QString, entries);
    QFETCH(QTime, start);
    _api.server->script("POST", bookingRoute, ScriptedAnswer::jsonText(200, "{}"));
    MarketPlaceDetails *page = open(QStringLiteral(R"({"id":3,"sale_amount":5,"time_slots":%1})").arg(entries));
    QCOMPARE(page->viewModel()->selectedTime, std::optional<QTime>(start));
    BookingForm *form = showForm();
    // The field shows the time in the locale's short form, while the request below carries it as
    // HH:mm whatever the locale.
    QTRY_COMPARE(form->timeField()->text(), QLocale().toString(start, QLocale::ShortFormat));
    confirm();
    QTRY_COMPARE(_api.server->requestsTo(bookingRoute).size(), 1);
    const Json::Value sent = parsed(QString::fromUtf8(_api.server->requestsTo(bookingRoute).first().body));
    QCOMPARE(Json::text(sent.as_object(), "start_time"), start.toString(QStringLiteral("HH:mm")));
    // A reset starts on it again.
    page->viewModel()->setSelectedTime(QTime(16, 45));
    page->viewModel()->resetForm();
    QCOMPARE(page->viewModel()->selectedTime, std::optional<QTime>(start));
}

void TestMarketPlaceDetails::productBody()
{
    _api.server->script("POST", bookingRoute, ScriptedAnswer::jsonText(200, "{}"));
    open(R"({"id":42,"is_product":1,"sale_amount":"19.99","stock_status":"in_stock","stock_quantity":10})");
    BookingForm *form = showForm();
    // A product's form offers no time, but its request still carries the view model's start time,
    // 09:00 here.
    QVERIFY(!form->timeField());
    form->quantityField()->selectAll();
    QTest::keyClicks(form->quantityField(), "3");
    // 3 times 19.99 is 59.97.
    QCOMPARE(form->totalLabel()->text(), QStringLiteral("$59.97"));
    confirm();
    QTRY_COMPARE(_api.server->requestsTo(bookingRoute).size(), 1);
    // The body is compared as text, so the order of the keys and the type of each value count too.
    // The numeric id, the quantity and the total are sent as text, a missing duration becomes the
    // number 60, and an empty note leaves its key out.
    QCOMPARE(QString::fromUtf8(_api.server->requestsTo(bookingRoute).first().body),
             QStringLiteral(R"({"service_id":"42","booking_date":"2026-12-16","start_time":"09:00",)"
                            R"("duration_minutes":60,"quantity":"3","total_price":"59.97"})"));
}

void TestMarketPlaceDetails::serviceBody()
{
    _api.server->script("POST", bookingRoute, ScriptedAnswer::jsonText(200, "{}"));
    // Friday is the only open day, so the date moves from the 16th to the 18th. The slot has no
    // times, which leaves the start at 09:00.
    open(R"({"id":"s-7","sale_amount":50,"duration_minutes":"90","time_slots":[{"day":"friday","is_active":true}]})");
    BookingForm *form = showForm();
    QVERIFY(!form->quantityField());
    QCOMPARE(form->totalLabel()->text(), QStringLiteral("$50.00"));
    QTest::keyClicks(form->notesField(), "Ring twice");
    confirm();
    QTRY_COMPARE(_api.server->requestsTo(bookingRoute).size(), 1);
    // The duration goes out as the item had it, here the text "90". A service has no quantity
    // field and is sent with a quantity of 1.
    QCOMPARE(QString::fromUtf8(_api.server->requestsTo(bookingRoute).first().body),
             QStringLiteral(R"({"service_id":"s-7","booking_date":"2026-12-18","start_time":"09:00",)"
                            R"("duration_minutes":"90","quantity":"1","notes":"Ring twice","total_price":"50.00"})"));
}

void TestMarketPlaceDetails::quantityRule_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("error"); // empty: accepted
    QTest::addColumn<QString>("total");
    // The stock is filled in as raw JSON, so a row can pass a number or, with its own quotes, a
    // text.
    const QString inStock = R"({"is_product":1,"sale_amount":10,"stock_status":"in_stock","stock_quantity":%1})";
    QTest::addRow("empty") << inStock.arg(5) << ""
                           << "Please enter quantity"
                           << "$0.00";
    QTest::addRow("0") << inStock.arg(5) << "0"
                       << "Quantity must be at least 1"
                       << "$0.00";
    // The letters stay in the field but count as 0. That is why the error is about the minimum and
    // not about an empty field.
    QTest::addRow("abc") << inStock.arg(5) << "abc"
                         << "Quantity must be at least 1"
                         << "$0.00";
    // The total follows what is typed even when the quantity is refused: 6 times 10 is $60.00.
    QTest::addRow("6 of 5") << inStock.arg(5) << "6"
                            << "Only 5 items available in stock"
                            << "$60.00";
    QTest::addRow("5 of 5") << inStock.arg(5) << "5" << QString() << "$50.00";
    // A stock with a zero fraction counts as a whole number, both as a number and, in the next
    // rows, as text.
    QTest::addRow("5 of 5.0") << inStock.arg("5.0") << "5" << QString() << "$50.00";
    QTest::addRow("5 of text 5.0") << inStock.arg("\"5.0\"") << "5" << QString() << "$50.00";
    QTest::addRow("6 of text 5.0") << inStock.arg("\"5.0\"") << "6"
                                   << "Only 5 items available in stock"
                                   << "$60.00";
    // A stock with a real fraction is not rounded to 1 or 2 but counts as 0, so the quantity is
    // refused.
    QTest::addRow("2 of 1.5") << inStock.arg("1.5") << "2"
                              << "Only 0 items available in stock"
                              << "$20.00";
    // The stock limits the quantity only when the status is in_stock; on backorder 6 of 5 is
    // accepted.
    QTest::addRow("backorder")
        << R"({"is_product":1,"sale_amount":10,"stock_status":"on_backorder","stock_quantity":5})"
        << "6" << QString() << "$60.00";
    // Without a stock figure there is no upper limit, even when in stock.
    QTest::addRow("no stock key") << R"({"is_product":1,"sale_amount":10,"stock_status":"in_stock"})"
                                  << "600" << QString() << "$6000.00";
}

void TestMarketPlaceDetails::quantityRule()
{
    QFETCH(QString, item);
    QFETCH(QString, quantity);
    QFETCH(QString, error);
    QFETCH(QString, total);
    _api.server->script("POST", bookingRoute, ScriptedAnswer::jsonText(200, "{}"));
    open(item);
    BookingForm *form = showForm();
    form->quantityField()->selectAll();
    // The field has to be emptied by a key. In the row with an empty quantity keyClicks types
    // nothing, so the selected 1 would otherwise remain and be accepted.
    QTest::keyClick(form->quantityField(), Qt::Key_Backspace);
    QTest::keyClicks(form->quantityField(), quantity);
    QCOMPARE(form->totalLabel()->text(), total);
    // Nothing is checked while typing.
    QCOMPARE(form->errorText(form->quantityField()), QString());
    confirm();
    // The check runs within the press itself, so the error can be read without waiting. A refused
    // quantity sends no request.
    QCOMPARE(form->errorText(form->quantityField()), error);
    QTRY_COMPARE(_api.server->requestsTo(bookingRoute).size(), error.isEmpty() ? 1 : 0);
}

void TestMarketPlaceDetails::answers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body"); // empty: the connection is reset
    QTest::addColumn<bool>("token");
    QTest::addColumn<QStringList>("bars");
    QTest::addColumn<QList<QRgb>>("colours");
    QTest::addRow("200 without message") << 200 << "{}" << true << QStringList{"Booking created successfully"}
                                         << QList<QRgb>{0xFF43A047};
    // Errors take the place of the message. Each text in a field's list gets its own line with the
    // field's name, and a value that is not a list, as under notes, is left out.
    QTest::addRow("422 with errors") << 422
                                     << R"({"message":"Invalid","errors":{"booking_date":["a","b"],"notes":"skipped"}})"
                                     << true << QStringList{"booking_date: a\nbooking_date: b"}
                                     << QList<QRgb>{0xFFF57C00};
    // Without errors the message is shown. The word success inside it, here and in the next row,
    // does not turn a failed status into a success: the bar stays orange.
    QTest::addRow("422 unsuccessful") << 422 << R"({"message":"Booking unsuccessful"})" << true
                                      << QStringList{"Booking unsuccessful"} << QList<QRgb>{0xFFF57C00};
    QTest::addRow("500 saying success") << 500 << R"({"message":"success, not really"})" << true
                                        << QStringList{"success, not really"} << QList<QRgb>{0xFFF57C00};
    // A body that is not an object is treated like one without a message, so the 200 still gives
    // the default text.
    QTest::addRow("not a map") << 200 << "[1]" << true << QStringList{"Booking created successfully"}
                               << QList<QRgb>{0xFF43A047};
    // The status is not used in this row, because an empty body selects the reset connection.
    // Failures without an answer are red, not orange.
    QTest::addRow("connection reset") << 0 << QString() << true << QStringList{"\u274C Failed to create booking: "}
                                      << QList<QRgb>{0xFFD32F2F};
    // The 201 is scripted but not reached: the booking stops before a request is sent.
    QTest::addRow("no token") << 201 << "{}" << false << QStringList{"Booking failed: No authentication token found"}
                              << QList<QRgb>{0xFFD32F2F};
}

void TestMarketPlaceDetails::answers()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(bool, token);
    QFETCH(QStringList, bars);
    QFETCH(QList<QRgb>, colours);
    // Removed before the page opens and Confirm is pressed, so the submission finds no token.
    if (!token)
        run(CacheHelper::removeData(QStringLiteral("token")));
    _api.server->script("POST", bookingRoute,
                        body.isEmpty() ? ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset)
                                       : ScriptedAnswer::jsonText(status, body.toStdString()));
    MarketPlaceDetails *page = open(R"({"id":1,"is_product":1,"sale_amount":5,"stock_status":"in_stock"})");
    BookingForm *form = showForm();
    form->quantityField()->selectAll();
    QTest::keyClicks(form->quantityField(), "2");
    confirm();
    QTRY_VERIFY(!page->viewModel()->isSubmitting);
    QCOMPARE(_api.server->requestsTo(bookingRoute).size(), token ? 1 : 0);
    QStringList shown;
    QList<QRgb> shades;
    for (const SnackBar &bar : _api.messenger->bars) {
        shown.append(bar.text);
        shades.append(bar.background.rgba());
    }
    // A failed connection's text ends with the network's own words.
    if (body.isEmpty() && shown.size() == 1 && shown.first().startsWith(bars.first()))
        shown = bars;
    QCOMPARE(shown, bars);
    QCOMPARE(shades, colours);
    // The form stays with its values, usable again.
    QCOMPARE(page->bookingForm(), form);
    QCOMPARE(form->quantityField()->text(), QStringLiteral("2"));
    QVERIFY(form->confirmButton()->isEnabled());
    QCOMPARE(form->confirmButton()->text(), QStringLiteral("Confirm Booking"));
}

void TestMarketPlaceDetails::successClosesTheForm()
{
    _api.server->script("POST", bookingRoute,
                        ScriptedAnswer::jsonText(201, R"({"message":"Booking created successfully"})"));
    MarketPlaceDetails *page = open(R"({"id":1,"is_product":1,"sale_amount":5,"stock_status":"in_stock"})");
    BookingForm *form = confirmFourWithANote();
    // The press returns with the request still under way. Until it is over the form can be neither
    // sent again nor left by its own buttons, and Confirm shows no text.
    QVERIFY(!form->confirmButton()->isEnabled());
    QVERIFY(!form->cancelButton()->isEnabled());
    QVERIFY(!form->closeButton()->isEnabled());
    QVERIFY(form->confirmButton()->text().isEmpty());
    // One booking, one bar.
    QTRY_COMPARE(_api.messenger->bars.size(), 1);
    QCOMPARE(_api.messenger->bars.at(0).text, QStringLiteral("Booking created successfully"));
    QCOMPARE(_api.messenger->bars.at(0).background.rgba(), QRgb(0xFF43A047));
    QCOMPARE(_api.messenger->bars.at(0).duration, 3000ms);
    // The values are reset as soon as the answer is in, while the form is still open.
    QCOMPARE(form->quantityField()->text(), QStringLiteral("1"));
    QCOMPARE(form->notesField()->toPlainText(), QString());
    // The bar has appeared, so the closing delay of 1500 ms has begun on the fake clock. One
    // millisecond short of it the form is still open and still counts as submitting.
    const auto queued = _timers.now();
    _timers.advanceTo(queued + 1499ms);
    QVERIFY(page->viewModel()->showBookingModal);
    QVERIFY(page->viewModel()->isSubmitting);
    _timers.advanceTo(queued + 1500ms);
    QVERIFY(!page->viewModel()->showBookingModal);
    QVERIFY(!page->viewModel()->isSubmitting);
    // The view model's flag changes at once; the widget follows a little later through the event
    // loop.
    QTRY_VERIFY(!page->bookingForm());
}

void TestMarketPlaceDetails::successAfterTheFormClosedStillResetsIt()
{
    ScriptedAnswer slow = ScriptedAnswer::jsonText(201, R"({"message":"Booking created successfully"})");
    // The delay leaves time to hide the form before the answer arrives.
    slow.delay = 200ms;
    _api.server->script("POST", bookingRoute, slow);
    MarketPlaceDetails *page = open(R"({"id":1,"is_product":1,"sale_amount":5,"stock_status":"in_stock"})");
    QVERIFY(confirmFourWithANote());
    // The request must have reached the server first, so that hiding the form falls between
    // request and answer.
    QTRY_COMPARE(_api.server->requestsTo(bookingRoute).size(), 1);
    page->viewModel()->setShowBookingModal(false);
    QTRY_VERIFY(!page->bookingForm());
    // _timers is not advanced here: with the form already hidden, the submission ends without the
    // closing delay.
    QTRY_VERIFY(!page->viewModel()->isSubmitting);

    BookingForm *again = showForm();
    QVERIFY(again);
    // The values live in the view model and not in the form, so the reset took place without a
    // form and the new one shows it.
    QCOMPARE(again->quantityField()->text(), QStringLiteral("1"));
    QCOMPARE(again->notesField()->toPlainText(), QString());
    QVERIFY(again->confirmButton()->isEnabled());
}

void TestMarketPlaceDetails::twoQuickPressesSendOneRequest()
{
    ScriptedAnswer slow = ScriptedAnswer::jsonText(200, "{}");
    // Keeps the first request unanswered while the other two attempts are made.
    slow.delay = 200ms;
    _api.server->script("POST", bookingRoute, slow);
    MarketPlaceDetails *page = open(R"({"id":1,"sale_amount":5})");
    BookingForm *form = showForm();
    confirm();
    confirm();
    // Goes past the disabled button, so here the view model itself has to refuse a second
    // submission while one is running.
    page->viewModel()->submitBooking(form);
    QTRY_VERIFY(!page->viewModel()->isSubmitting);
    QCOMPARE(_api.server->requestsTo(bookingRoute).size(), 1);
}

void TestMarketPlaceDetails::reopenedAfterSuccess()
{
    _api.server->script("POST", bookingRoute, ScriptedAnswer::jsonText(200, R"({"message":"Saved successfully"})"));
    MarketPlaceDetails *page = open(R"({"id":1,"sale_amount":5,"time_slots":[{"day":"monday","is_active":true}]})");
    BookingForm *form = showForm();
    // Another Monday, thus an allowed day, but neither the first available one nor the default
    // time, so the reset can be seen in both.
    page->viewModel()->setSelectedDate(QDate(2027, 1, 4));
    page->viewModel()->setSelectedTime(QTime(14, 30));
    QTest::keyClicks(form->notesField(), "Gate code 12");
    confirm();
    QTRY_COMPARE(_api.messenger->bars.size(), 1);
    // The closing delay starts with the answer, so time is advanced only after the bar has shown
    // that the answer is in.
    _timers.advanceTo(_timers.now() + 1500ms);
    QTRY_VERIFY(!page->bookingForm());

    BookingForm *again = showForm();
    QVERIFY(again);
    // A service's form has no quantity field, so the value is read from the view model's
    // controller.
    QCOMPARE(page->viewModel()->quantityController->text(), QStringLiteral("1"));
    QCOMPARE(again->notesField()->toPlainText(), QString());
    // Back to the first available day, Monday the 21st, and not to today or to the day picked
    // before.
    QCOMPARE(again->dateField()->text(), QStringLiteral("2026-12-21"));
    QCOMPARE(page->viewModel()->selectedTime, std::optional<QTime>(QTime(9, 0)));
    QTRY_COMPARE(again->timeField()->text(), QLocale().toString(QTime(9, 0), QLocale::ShortFormat));
}

void TestMarketPlaceDetails::dimmedTapHidesTheForm()
{
    MarketPlaceDetails *page = open(R"({"id":1,"sale_amount":5})");
    BookingForm *form = showForm();
    QTest::keyClicks(form->notesField(), "kept");
    // A tap on the form itself does not reach the layer.
    QTest::mouseClick(form, Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    QVERIFY(page->viewModel()->showBookingModal);
    // The dimmed layer around the form. The point near its corner lies outside the form, so the
    // layer itself gets the click.
    QWidget *area = page->overlay()->findChild<QWidget *>("overlayArea");
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(2, 2));
    QTRY_VERIFY(!page->viewModel()->showBookingModal);
    QTRY_VERIFY(!page->bookingForm());
    // Hiding the form is not a reset: the note stays in the view model and the form opened next
    // shows it again.
    QCOMPARE(page->viewModel()->notesController->text(), QStringLiteral("kept"));
    // Cancel does the same.
    BookingForm *again = showForm();
    QCOMPARE(again->notesField()->toPlainText(), QStringLiteral("kept"));
    QTest::mouseClick(again->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!page->bookingForm());
}

void TestMarketPlaceDetails::pageClosedMidRequest()
{
    ScriptedAnswer slow = ScriptedAnswer::jsonText(201, R"({"message":"Booking created successfully"})");
    // Long enough for the form to be hidden and the page closed before the answer comes.
    slow.delay = 150ms;
    _api.server->script("POST", bookingRoute, slow);
    open(R"({"id":1,"sale_amount":5})");
    showForm();
    confirm();
    // The form hidden first, then the page closed.
    _page->overlay()->dismiss();
    QCoreApplication::processEvents();
    _navigator->close(_page);
    // Waits until the page is really deleted, not just taken off the navigator.
    QTRY_VERIFY(!_page);
    // The outcome is still reported once, although neither the form nor the page exists any more.
    QTRY_COMPARE(_api.messenger->bars.size(), 1);
    QTest::qWait(50);
    QCOMPARE(_api.messenger->bars.first().text, QStringLiteral("Booking created successfully"));
    // Goes past the closing delay of 1500 ms, so a timer still waiting would fire now, with the
    // page already gone.
    _timers.advanceTo(_timers.now() + 2000ms);
}

// Supplies main with an application object for the widgets. The .moc include below is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMarketPlaceDetails)
#include "test_market_place_details.moc"
