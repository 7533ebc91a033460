/*
 * Builds the customer create form, empty, filled in or showing its progress dialog, and the edit
 * form of one demo customer. All four go through one helper that puts the customer list at the
 * bottom and opens the given pages over it. Changes to a form are made after it has been opened
 * there, except for the progress dialog, which waits for the event loop.
 */
#include "customer_forms_gallery.h"

#include "demo_backend.h"
#include "modules/customers/customer_create_screen.h"
#include "modules/customers/customer_details_screen.h"
#include "modules/customers/customer_edit_screen.h"
#include "modules/customers/customer_view_screen.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "platform/text_editing_controller.h"
#include "widgets/formFields/outlined_text_field.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>

namespace {

// The customer list as the first screen and the pages over it, mirrored for Arabic.
std::unique_ptr<MyApp> overTheList(ScreenshotContext &context, const QList<QWidget *> &pages)
{
    auto app = std::make_unique<MyApp>(new CustomerViewScreen, MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        app->setLayoutDirection(Qt::RightToLeft);
    // Opened in the order given, so the last page of the list ends up on top.
    for (QWidget *page : pages)
        app->navigator()->open(page);
    return app;
}

// Finds the field by its object name and does nothing if the form has none of that name. The text
// goes in at the cursor, so a field that already holds text is added to, not replaced.
void type(QWidget *form, const char *field, const QString &text)
{
    // As typed, so that the form's own texts follow.
    if (auto *input = form->findChild<OutlinedTextField *>(QString::fromLatin1(field)))
        input->lineEdit()->insert(text);
}

} // namespace

std::unique_ptr<QWidget> customerCreateForm(ScreenshotContext &context)
{
    return overTheList(context, {new CustomerCreateScreen});
}

std::unique_ptr<QWidget> customerCreateFormOpened(ScreenshotContext &context)
{
    auto *form = new CustomerCreateScreen;
    std::unique_ptr<MyApp> app = overTheList(context, {form});
    // The names have to match the form's checkboxes, as the result is used as found. The boxes are
    // ticked before any text is typed.
    for (const char *box : {"businessBox", "remoteAccessBox", "billingBox"})
        form->findChild<QCheckBox *>(QString::fromLatin1(box))->setChecked(true);
    type(form, "organizationName", QStringLiteral("Lakeside Pharmacy"));
    type(form, "department", QStringLiteral("Dispensary"));
    type(form, "name", QStringLiteral("Grace Holm"));
    type(form, "email", QStringLiteral("grace@lakeside.example"));
    type(form, "phone", QStringLiteral("+1 416 555 0190"));
    type(form, "username", QStringLiteral("lakeside"));
    form->addContactPersonWidget();
    form->addAddressWidget();
    return app;
}

std::unique_ptr<QWidget> customerCreateProgress(ScreenshotContext &context)
{
    auto *form = new CustomerCreateScreen;
    std::unique_ptr<MyApp> app = overTheList(context, {form});
    // Runs on the first turn of the event loop, after this function has handed the app over. With
    // the form as context, the call is dropped if the form is destroyed before that.
    QTimer::singleShot(0, form, [form] { form->_showProgressDialog(); });
    return app;
}

std::unique_ptr<QWidget> customerEditForm(ScreenshotContext &context)
{
    Json::Object customer;
    // The loop does not stop at a match, so the last row with id 57 would win. Without one, both
    // screens get an empty object.
    for (const Json::Value &row : context.demo.rows(QStringLiteral("Customer"))) {
        if (row.is_object() && Json::integer(row.get_object(), "id") == 57)
            customer = row.get_object();
    }
    return overTheList(context, {new CustomerDetailsScreen(customer), new CustomerEditScreen(customer)});
}
