/*
 * Builds the widgets for the marketplace shots from the demo backend's rows, one function for each
 * state. The item pages and the card grid become the first page of a MyApp directly. The catalogue
 * and the bookings go through signedInOverHome instead, after the user or customer values have
 * been stored, so the order inside those helpers matters. The stored values are tied to a hidden
 * holder widget that ends up as a child of the app and is destroyed with it. The two sheets are
 * opened by timers, which fire once an event loop runs.
 */
#include "marketplace_gallery.h"

#include "demo_backend.h"
#include "modules/marketplace/market_place_bookings_screen.h"
#include "modules/marketplace/market_place_details.h"
#include "modules/marketplace/market_place_style.h"
#include "modules/marketplace/market_place_view.h"
#include "modules/marketplace/product_card.h"
#include "platform/my_app.h"
#include "shown_over_home.h"
#include "stored_while_shown.h"

#include <QGridLayout>
#include <QLabel>
#include <QTimer>

#include <functional>

namespace {

// Gives a copy of the first row with that id, skipping rows that are not objects, so a caller may
// erase keys without touching the demo's data. An unknown id gives an empty object, not an error.
Json::Object demoRow(ScreenshotContext &context, const QString &model, qint64 id)
{
    for (const Json::Value &row : context.demo.rows(model)) {
        if (row.is_object() && Json::integer(row.get_object(), "id") == id)
            return row.get_object();
    }
    return {};
}

// The item's details as the first screen, mirrored for Arabic; with the form open when asked.
std::unique_ptr<QWidget> details(ScreenshotContext &context, qint64 id, bool booking)
{
    const Json::Object configuration =
        MarketPlaceConfig::first(context.demo.rows(QStringLiteral("MarketPlaceConfiguration")));
    auto *page = new MarketPlaceDetails(demoRow(context, QStringLiteral("Service"), id), configuration);
    auto app = std::make_unique<MyApp>(page, MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        app->setLayoutDirection(Qt::RightToLeft);
    if (booking)
        page->viewModel()->setShowBookingModal(true);
    return app;
}

// The catalogue over the home screen for a user of that id and record.
std::unique_ptr<QWidget> catalogue(ScreenshotContext &context, qint64 userId, Json::Object user,
                                   MarketPlaceView **made = nullptr)
{
    // Starts without a parent because the app does not exist yet, while the values have to be
    // stored before signedInOverHome is called.
    auto *holder = new QWidget;
    // The user was taken by value, so this leaves the shared portalUser alone. The same id goes
    // into the record and under its own key below, which keeps the two in step.
    user["id"] = userId;
    writeWhileShown(holder, QStringLiteral("authUser"), user);
    storeWhileShown(holder, QStringLiteral("id"), Json::Value(userId));
    // The caller's pointer is filled in when this builder runs, not when it is passed on, so it
    // stays null until then.
    std::unique_ptr<MyApp> app = signedInOverHome(context, [made]() -> QWidget * {
        auto *view = new MarketPlaceView;
        if (made)
            *made = view;
        return view;
    });
    // The app now owns the holder and deletes it with itself. The explicit hide keeps the holder
    // from appearing when the app is shown, as Qt shows the children that were not hidden by a
    // call.
    holder->setParent(app.get());
    holder->hide();
    return app;
}

// The bookings screen over the home screen for that stored customer id.
// The choices are made before the reads end, which filter with them.
std::unique_ptr<QWidget> bookings(ScreenshotContext &context, Json::Value customerId,
                                  std::function<void(MarketPlaceBookingsScreen *)> choose = {})
{
    auto *holder = new QWidget;
    storeWhileShown(holder, QStringLiteral("customer_id"), std::move(customerId));
    storeWhileShown(holder, QStringLiteral("id"), Json::Value(3));
    // The choices are applied inside the builder, straight after construction and before the
    // screen is handed over.
    std::unique_ptr<MyApp> app = signedInOverHome(context, [choose]() -> QWidget * {
        auto *screen = new MarketPlaceBookingsScreen;
        if (choose)
            choose(screen);
        return screen;
    });
    holder->setParent(app.get());
    holder->hide();
    return app;
}

const Json::Object portalUser{{"name", "Grace Liu"}, {"market_place", true}};

} // namespace

std::unique_ptr<QWidget> marketPlaceCatalogue(ScreenshotContext &context)
{
    return catalogue(context, 3, portalUser);
}

std::unique_ptr<QWidget> marketPlaceSortSheet(ScreenshotContext &context)
{
    MarketPlaceView *view = nullptr;
    std::unique_ptr<QWidget> app = catalogue(context, 3, portalUser, &view);
    // With a delay of zero the call waits for the next pass of the event loop. main.cpp resizes
    // and shows the screen before it runs that loop, so the sheet opens over a page that already
    // has its size. Having the view as context drops the call if the view is gone by then.
    QTimer::singleShot(0, view, [view] { view->openSortSheet(); });
    return app;
}

std::unique_ptr<QWidget> marketPlaceDisabled(ScreenshotContext &context)
{
    return catalogue(context, 3, Json::Object{{"name", "Grace Liu"}, {"market_place", false}});
}

std::unique_ptr<QWidget> marketPlaceEmpty(ScreenshotContext &context)
{
    // A user whose stored first page holds no item.
    MarketPlaceView *view = nullptr;
    // A second holder beside the one catalogue() makes. The page must be written before
    // catalogue() is called, and the 998 in its key has to match the user id passed there.
    auto *holder = new QWidget;
    writeWhileShown(
        holder, QStringLiteral("ServiceUserId998P1"),
        Json::Object{
            {"data",
             Json::Object{
                 {"data", Json::Array()}, {"current_page", 1}, {"last_page", 1}, {"per_page", 20}, {"total", 0}}}});
    std::unique_ptr<QWidget> app = catalogue(context, 998, portalUser, &view);
    holder->setParent(app.get());
    holder->hide();
    return app;
}

std::unique_ptr<QWidget> productCards(ScreenshotContext &context)
{
    const Json::Object demo = MarketPlaceConfig::first(context.demo.rows(QStringLiteral("MarketPlaceConfiguration")));
    // Every item under an entry of its own name, so each row shows one look.
    const auto entryFor = [](Json::Object entry) {
        // Works on the lambda's own copy, so the premium entry keeps its name.
        entry.erase("name");
        return Json::Object{{"service_configurations", Json::Array{entry}}};
    };
    Json::Object premium;
    // If several entries were called Premium the last would win. With none, premium stays empty
    // and the third row gets an entry without keys.
    for (const Json::Value &entry : *Json::array(demo, "service_configurations")) {
        if (Json::text(entry.get_object(), "name") == QLatin1String("Premium"))
            premium = entry.get_object();
    }
    const struct {
        const char *title;
        Json::Object configuration;
    } looks[] = {
        {"Defaults", {}},
        {"show_price", entryFor(Json::Object{{"show_price", true}})},
        {"Premium", entryFor(premium)},
    };
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("productCardGallery"));
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setSpacing(10);
    const qint64 ids[] = {201, 202, 203, 204, 205};
    int row = 0;
    for (const auto &look : looks) {
        // The title takes a row of its own across the five card columns, and row++ moves on to the
        // cards' row: titles land in rows 0, 2 and 4, cards in 1, 3 and 5.
        grid->addWidget(new QLabel(QString::fromLatin1(look.title)), row++, 0, 1, 5);
        int column = 0;
        for (const qint64 id : ids) {
            Json::Object item = demoRow(context, QStringLiteral("Service"), id);
            // Takes the item's own setting out of the copy, leaving the look passed to the card as
            // the configuration that differs from row to row.
            item.erase("service_configuration");
            auto *card = new ProductCard(item, look.configuration, {});
            card->setFixedSize(250, MarketPlaceGrid::tileHeight);
            grid->addWidget(card, row, column++);
        }
        ++row;
    }
    // After three looks row is 6, an empty row that takes up the spare height so the cards stay
    // together at the top.
    grid->setRowStretch(row, 1);
    auto app = std::make_unique<MyApp>(page, MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        app->setLayoutDirection(Qt::RightToLeft);
    return app;
}

std::unique_ptr<QWidget> marketPlaceProduct(ScreenshotContext &context)
{
    return details(context, 201, false);
}

std::unique_ptr<QWidget> marketPlaceService(ScreenshotContext &context)
{
    return details(context, 204, false);
}

std::unique_ptr<QWidget> marketPlaceProductBooking(ScreenshotContext &context)
{
    return details(context, 201, true);
}

std::unique_ptr<QWidget> marketPlaceServiceBooking(ScreenshotContext &context)
{
    return details(context, 204, true);
}

std::unique_ptr<QWidget> marketPlaceBookings(ScreenshotContext &context)
{
    // December's bookings, the pending one with its picture open.
    return bookings(context, Json::Value("57"), [](MarketPlaceBookingsScreen *screen) {
        screen->_startDate = QDate(2026, 12, 1);
        screen->_endDate = QDate(2026, 12, 31);
        screen->_expandedBookings.insert(QStringLiteral("501"));
    });
}

std::unique_ptr<QWidget> marketPlaceBookingsSheet(ScreenshotContext &context)
{
    return bookings(context, Json::Value("57"), [](MarketPlaceBookingsScreen *screen) {
        screen->_selectedStatus = QStringLiteral("pending");
        screen->_endDate = QDate(2027, 1, 31);
        // The delay counts from the building of the screen, so this entry's settle time has to
        // outlast 300 ms or the shot is taken without the sheet.
        QTimer::singleShot(300, screen, [screen] { screen->openFilterSheet(); });
    });
}

std::unique_ptr<QWidget> marketPlaceBookingsEmpty(ScreenshotContext &context)
{
    return bookings(context, Json::Value("999"));
}

std::unique_ptr<QWidget> marketPlaceBookingsError(ScreenshotContext &context)
{
    return bookings(context, Json::Value(""));
}
