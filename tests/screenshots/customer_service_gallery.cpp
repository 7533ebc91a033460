/*
 * Builds the service forms over the details of customer 57: the edit form on service 301, or the
 * create form filled in and, if asked, shown as busy. The edit form takes its values from the demo
 * row and returns early. The create form needs its list of services first, so the function blocks
 * until that is fetched, then makes the choice and fills the fields.
 */
#include "customer_service_gallery.h"

#include "demo_backend.h"
#include "modules/customers/customer_details_screen.h"
#include "modules/customers/customer_service_create_screen.h"
#include "modules/customers/customer_service_edit_screen.h"
#include "modules/customers/customer_view_screen.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "platform/text_editing_controller.h"
#include "widgets/formFields/labelled_dropdown.h"

#include <QComboBox>

namespace {

// Returns the model's first row with this id, or an object holding just the id when there is none.
Json::Object demoRow(ScreenshotContext &context, const QString &model, std::int64_t id)
{
    for (const Json::Value &row : context.demo.rows(model)) {
        if (row.is_object() && Json::integer(row.get_object(), "id") == id)
            return row.get_object();
    }
    return Json::Object{{"id", id}};
}

} // namespace

std::unique_ptr<QWidget> customerServiceFormGallery(ScreenshotContext &context, ServiceFormShot shot)
{
    auto app = std::make_unique<MyApp>(new CustomerViewScreen, MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        app->setLayoutDirection(Qt::RightToLeft);
    Navigator *navigator = app->navigator();
    navigator->open(new CustomerDetailsScreen(demoRow(context, QStringLiteral("Customer"), 57)));
    if (shot == ServiceFormShot::edit) {
        const Json::Object service = demoRow(context, QStringLiteral("CustomerService"), 301);
        navigator->open(new CustomerServiceEditScreen(Json::text(service, "customer_id"), service));
        return app;
    }
    auto *form = new CustomerServiceCreateScreen(QStringLiteral("57"), {});
    navigator->open(form);
    QCoro::waitFor(form->fetchCustomerService());
    // The index is -1 when service 14 is not in the list; the form then stays without a choice.
    const int index = form->serviceField()->combo()->findData(QStringLiteral("14"));
    // Setting the current index would not send activated, the signal for a user's choice, so it is
    // emitted by hand.
    if (index >= 0)
        emit form->serviceField()->combo()->activated(index);
    // Set after the choice, so that these numbers stand even if choosing a service writes to the
    // same fields.
    form->quantity->setText(QStringLiteral("2"));
    form->total->setText(QStringLiteral("104"));
    form->tax->setText(QStringLiteral("13"));
    if (shot == ServiceFormShot::busy) {
        form->busy = true;
        form->_showBusy();
    }
    return app;
}
