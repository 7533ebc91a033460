/*
 * Builds a customer's own invoice and delivery pages as seen by a signed-in portal user. The
 * stored user and customer ids choose whose rows are read, so they are written before the screen
 * is made and restored when the app is destroyed. The delivery sheet also needs the loaded rows,
 * so a timer waits for them and then opens the sheet of the first fitting one.
 */
#include "customer_portal_gallery.h"

#include "modules/customer_portal/customer_delivery_view_screen.h"
#include "modules/customer_portal/customer_invoice_view_screen.h"
#include "shared/utilities/generic_data_fetcher.h"
#include "shown_over_home.h"
#include "stored_while_shown.h"

#include <QPointer>
#include <QTimer>

namespace {

// The screen over the home screen for the demo's portal user (user 3) of
// the customer; the stored ids are put back once it is gone.
template <typename Screen>
std::unique_ptr<MyApp> portalPage(ScreenshotContext &context, const char *customerId, Screen **made = nullptr)
{
    // Has no parent at first, because the ids must be stored before the app exists. Once handed to
    // the app below, it is destroyed with it, which ends the storing.
    auto *restore = new QObject;
    storeWhileShown(restore, QStringLiteral("id"), Json::Value(3));
    storeWhileShown(restore, QStringLiteral("customer_id"), Json::Value(customerId));
    std::unique_ptr<MyApp> app = signedInOverHome(context, [made] {
        auto *screen = new Screen;
        // Callers use this pointer straight after portalPage returns, so the screen has to be made
        // within the signedInOverHome call.
        if (made)
            *made = screen;
        return screen;
    });
    restore->setParent(app.get());
    return app;
}

} // namespace

std::unique_ptr<QWidget> customerInvoiceList(ScreenshotContext &context)
{
    return portalPage<CustomerInvoiceViewScreen>(context, "57");
}

std::unique_ptr<QWidget> customerInvoiceListEmpty(ScreenshotContext &context)
{
    return portalPage<CustomerInvoiceViewScreen>(context, "999");
}

std::unique_ptr<QWidget> customerDeliveryList(ScreenshotContext &context)
{
    return portalPage<CustomerDeliveryViewScreen>(context, "57");
}

std::unique_ptr<QWidget> customerDeliverySheet(ScreenshotContext &context)
{
    CustomerDeliveryViewScreen *screen = nullptr;
    std::unique_ptr<MyApp> app = portalPage(context, "57", &screen);
    // Once the page is read, the first received delivery's sheet.
    const QPointer<CustomerDeliveryViewScreen> shown(screen);
    auto *poll = new QTimer(screen);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, screen, [shown, poll] {
        if (!shown || shown->dataFetcher().loading())
            return;
        // Stopped before the search, so that one sheet at most is opened. If no row is both
        // received and has a note, the page stays without a sheet and polling is over all the
        // same.
        poll->stop();
        for (const Json::Value &row : shown->dataFetcher().rows()) {
            if (row.is_object() && CustomerDeliveryViewScreen::isReceived(row.get_object(), shown->customerId()) &&
                row.get_object().contains("note")) {
                shown->_showDeliveryDetailsBottomSheet(row.get_object());
                return;
            }
        }
    });
    poll->start();
    return app;
}
