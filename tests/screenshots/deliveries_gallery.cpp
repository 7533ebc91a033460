/*
 * Opens the delivery control form over the home screen, blank or filled from a sample weekly plan.
 * A new form gets true and a type name, while the edits get false, no type and the record. The two
 * dialog pictures put the form into the app first and open the dialog from a timer, so the
 * function returns before the dialog exists and the event loop has to run on for it to appear.
 */
#include "deliveries_gallery.h"

#include "modules/deliveries/delivery_control_form_screen.h"
#include "shown_over_home.h"

#include <QDate>
#include <QTimer>

namespace {

// A weekly plan on Monday and Thursday, ending after 8, with two employees and a team.
Json::Object weeklyPlan()
{
    // The date is counted from the real day, so it stays two days ahead: on 1 March the record
    // says 3 March at 10:30, as ISO text without a zone.
    const QString date = QDate::currentDate().addDays(2).toString(Qt::ISODate);
    Json::Object record = Json::parse(std::string_view(R"({"id":501,"type_delivery":"Express",
        "state_delivery":"Scheduled","receiver_type":"0","receiver_id":"57",
        "receiver_name":"Harbor Dental Group","receiver_phone":"4165550100","receiver_email":"desk@harbordental.ca",
        "receiver_unit":"Suite 200","receiver_city":"Toronto","receiver_address":"55 Bay St",
        "receiver_postal_code":"M5J 2T3","receiver_prov":"ON","receiver_country":"CA",
        "employees":["12","17"],"teams":["3"],"is_recurring":1,
        "repeat_info":{"frequency":"WEEKLY","interval":1,"by_day":"MO,TH","ends":"after","count":8}})"))
                              ->as_object();
    record["delivered_date"] = Json::fromQString(date + QStringLiteral("T10:30:00.000"));
    return record;
}

} // namespace

std::unique_ptr<QWidget> deliveryFormNew(ScreenshotContext &context)
{
    return shownOverHome(context, new DeliveryControlFormScreen(true, QStringLiteral("Standard")));
}

std::unique_ptr<QWidget> deliveryFormEditRecurring(ScreenshotContext &context)
{
    return shownOverHome(context, new DeliveryControlFormScreen(false, std::nullopt, weeklyPlan()));
}

std::unique_ptr<QWidget> deliveryFormMultiSelect(ScreenshotContext &context)
{
    auto *form = new DeliveryControlFormScreen(false, std::nullopt, weeklyPlan());
    std::unique_ptr<MyApp> shown = shownOverHome(context, form);
    // Opened once the lists have loaded.
    QTimer::singleShot(700, form, [form] { form->_showMultiSelectDialog(true); });
    return shown;
}

std::unique_ptr<QWidget> deliveryFormTimeDialog(ScreenshotContext &context)
{
    auto *form = new DeliveryControlFormScreen(false, std::nullopt, weeklyPlan());
    std::unique_ptr<MyApp> shown = shownOverHome(context, form);
    // The form is the timer's context object, so the call is dropped if the form is destroyed
    // within the 700 ms.
    QTimer::singleShot(700, form, [form] { form->_selectTime(); });
    return shown;
}
