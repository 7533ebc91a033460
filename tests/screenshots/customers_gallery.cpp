/*
 * Builds the customer list as it stands, without customers, and with the add-payment sheet open.
 * The two special cases write values to the store before the list is made, because the screen
 * reads them from there, and tie those values to a hidden widget that the app later owns. The
 * payment sheet opens when the screen reports its accounts, not during the call.
 */
#include "customers_gallery.h"

#include "demo_backend.h"
#include "modules/customers/customer_fields.h"
#include "modules/customers/customer_view_screen.h"
#include "platform/my_app.h"
#include "stored_while_shown.h"

namespace {

// The root with the customer list as its first screen, mirrored for Arabic.
std::unique_ptr<MyApp> listed(ScreenshotContext &context, CustomerViewScreen **screen = nullptr)
{
    auto *list = new CustomerViewScreen;
    if (screen)
        *screen = list;
    auto app = std::make_unique<MyApp>(list, MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        app->setLayoutDirection(Qt::RightToLeft);
    return app;
}

} // namespace

std::unique_ptr<QWidget> customerListGallery(ScreenshotContext &context)
{
    return listed(context);
}

std::unique_ptr<QWidget> customerListEmptyGallery(ScreenshotContext &context)
{
    std::unique_ptr<MyApp> app;
    // The first page, read from the store, holds no customer.
    auto *holder = new QWidget;
    // Written before listed() makes the screen, so that the screen starts from this empty page.
    // The holder gets its parent afterwards, when there is an app to own it.
    writeWhileShown(
        holder, QStringLiteral("CustomerF0P1"),
        Json::Object{
            {"data",
             Json::Object{
                 {"data", Json::Array()}, {"current_page", 1}, {"last_page", 1}, {"per_page", 10}, {"total", 0}}}});
    app = listed(context);
    holder->setParent(app.get());
    // A child widget would otherwise be shown together with the app and lie over it.
    holder->hide();
    return app;
}

std::unique_ptr<QWidget> addPaymentSheetGallery(ScreenshotContext &context)
{
    auto *holder = new QWidget;
    writeWhileShown(holder, QStringLiteral("authUser"),
                    Json::Object{{"organizations", Json::Array{Json::Object{{"id", 1}}}}});
    CustomerViewScreen *screen = nullptr;
    std::unique_ptr<MyApp> app = listed(context, &screen);
    holder->setParent(app.get());
    holder->hide();
    // The sheet of the first customer who owes, once the accounts are in.
    Json::Object owing;
    for (const Json::Value &row : context.demo.rows(QStringLiteral("Customer"))) {
        // A customer whose last transaction is not a payment counts as owing, and the first one
        // ends the search. The amount of that same transaction is offered in the sheet.
        if (!CustomerFields::lastTransaction(row.as_object()).isPayment()) {
            owing = row.as_object();
            break;
        }
    }
    // A signal sent before this line would go unseen, so the connection is made before control
    // goes back to the event loop. The row is captured by value, as the local is gone by then.
    QObject::connect(screen, &CustomerViewScreen::paymentAccountsChanged, screen, [screen, owing] {
        screen->showAddPaymentBottomSheet(owing, CustomerFields::lastTransaction(owing).amount, screen->token());
    });
    return app;
}
