/*
 * Shows the delivery board and the list of one delivery type for a signed-in user. Each screen is
 * created inside a callable given to signedInOverHome, not before the call. Where a picture needs
 * a tab, search text, filters or an open sheet, a timer tied to the screen applies them 600 ms
 * later, so the event loop must run on after the function returns.
 */
#include "delivery_lists_gallery.h"

#include "modules/deliveries/delivery_control_view_screen.h"
#include "modules/deliveries/delivery_view_screen.h"
#include "shown_over_home.h"
#include "stand_in_backend.h"

#include <QLineEdit>
#include <QTimer>

namespace {

// Sets only status and receiver. The other filters keep their defaults, and callers may add to the
// returned copy.
DeliveryViewScreen::Filters chipFilters()
{
    DeliveryViewScreen::Filters filters;
    filters.status = QStringLiteral("Scheduled");
    filters.receiver = QStringLiteral("Rapid");
    return filters;
}

} // namespace

std::unique_ptr<QWidget> deliveryBoard(ScreenshotContext &context)
{
    return signedInOverHome(context, [] { return new DeliveryControlViewScreen; });
}

std::unique_ptr<QWidget> deliveryBoardFilterSheet(ScreenshotContext &context)
{
    return signedInOverHome(context, [] {
        auto *board = new DeliveryControlViewScreen;
        QTimer::singleShot(600, board, [board] {
            // The tab is switched before the sheet opens, so the sheet comes up over the recurring
            // tab.
            board->setStatusTab(QStringLiteral("recurring"));
            board->_showFilterBottomSheet();
        });
        return board;
    });
}

std::unique_ptr<QWidget> deliveryBoardEmpty(ScreenshotContext &context)
{
    return signedInOverHome(context, [] {
        auto *board = new DeliveryControlViewScreen;
        // Emptied by searching for a text no receiver has, not by leaving out the data.
        QTimer::singleShot(600, board, [board] { board->searchField()->setText(QStringLiteral("no such receiver")); });
        return board;
    });
}

std::unique_ptr<QWidget> deliveryTypeList(ScreenshotContext &context)
{
    return signedInOverHome(context, [] {
        auto *list = new DeliveryViewScreen(QStringLiteral("parcel"), QStringLiteral("PARCELS"));
        QTimer::singleShot(600, list, [list] {
            DeliveryViewScreen::Filters filters;
            filters.date = QStringLiteral("This Month");
            list->setFilters(filters);
        });
        return list;
    });
}

std::unique_ptr<QWidget> deliveryTypeFilterSheet(ScreenshotContext &context)
{
    return signedInOverHome(context, [] {
        auto *list = new DeliveryViewScreen(QStringLiteral("parcel"), QStringLiteral("PARCELS"));
        QTimer::singleShot(600, list, [list] {
            DeliveryViewScreen::Filters filters = chipFilters();
            filters.date = QStringLiteral("Custom Range");
            // The range runs from three days back to four days ahead: on the 10th, from the 7th to
            // the 14th.
            filters.rangeStart = QDate::currentDate().addDays(-3);
            filters.rangeEnd = QDate::currentDate().addDays(4);
            // Applied before the sheet opens, so the list already holds these filters when the
            // sheet is built.
            list->setFilters(filters);
            list->_showFilterBottomSheet();
        });
        return list;
    });
}

std::unique_ptr<QWidget> deliveryTypeNoMatch(ScreenshotContext &context)
{
    return signedInOverHome(context, [] {
        auto *list = new DeliveryViewScreen(QStringLiteral("equipment"), QStringLiteral("EQUIPMENT"));
        QTimer::singleShot(600, list, [list] { list->setFilters(chipFilters()); });
        return list;
    });
}
