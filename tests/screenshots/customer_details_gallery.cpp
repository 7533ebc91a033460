/*
 * Builds two kinds of page over the customer list: a demo customer's details on a chosen tab, and
 * the note form in one of three states. Both take the customer from the demo rows and open their
 * screen through the app's navigator. The details page is ready on return, while the two filled
 * states of the note form are reached later, by a timer that waits for the form to load and then
 * works its dialog as a user would.
 */
#include "customer_details_gallery.h"

#include "demo_backend.h"
#include "modules/customers/customer_details_screen.h"
#include "modules/customers/customer_note_create_screen.h"
#include "modules/customers/customer_view_screen.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "shown_over_home.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Returns the first row with this id. Without a match the result holds just the id, so a screen
// still gets an object to open with.
Json::Object demoCustomer(ScreenshotContext &context, std::int64_t customer)
{
    for (const Json::Value &row : context.demo.rows(QStringLiteral("Customer"))) {
        if (row.is_object() && Json::integer(row.get_object(), "id") == customer)
            return row.get_object();
    }
    return Json::Object{{"id", customer}};
}

// Runs the step once the form has its employees.
void onceLoaded(CustomerNotesCreateScreen *form, std::function<void()> step)
{
    // A child of the form and connected with the form as context, so that polling ends with the
    // form if it is destroyed while still loading.
    auto *poll = new QTimer(form);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, form, [form, poll, step = std::move(step)] {
        if (form->isLoading())
            return;
        // Deleted later and not at once, because the timer's own signal is still being delivered
        // here.
        poll->deleteLater();
        step();
    });
    poll->start();
}

} // namespace

std::unique_ptr<QWidget> customerDetailsGallery(ScreenshotContext &context, std::int64_t customer, int tab)
{
    // The send actions are drawn for a user who may see SMS and faxes.
    std::unique_ptr<MyApp> app = listWithPermissions(
        context, [] { return new CustomerViewScreen; }, Json::Array{1010, 32010});
    auto *details = new CustomerDetailsScreen(demoCustomer(context, customer));
    app->navigator()->open(details);
    details->tabs()->setCurrentIndex(tab);
    return app;
}

std::unique_ptr<QWidget> customerNoteFormGallery(ScreenshotContext &context, NoteFormShot shot)
{
    auto app = std::make_unique<MyApp>(new CustomerViewScreen, MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        app->setLayoutDirection(Qt::RightToLeft);
    auto *form = new CustomerNotesCreateScreen(demoCustomer(context, 57), {});
    Navigator *navigator = app->navigator();
    navigator->open(form);
    if (shot == NoteFormShot::empty)
        return app;
    onceLoaded(form, [form, navigator, shot] {
        // Emitting the signal stands in for a click on the field. The next line relies on the
        // dialog being on top of the navigator as soon as the emit returns.
        emit form->notifyField()->opened();
        QWidget *dialog = navigator->top();
        auto *rows = dialog ? dialog->findChild<QListWidget *>(QStringLiteral("rows")) : nullptr;
        if (!rows)
            return;
        if (shot == NoteFormShot::filteredDialog) {
            // The search text is set before the tick, so that the row is ticked in a list already
            // filtered.
            dialog->findChild<QLineEdit *>(QStringLiteral("search"))->setText(QStringLiteral("an"));
            rows->item(0)->setCheckState(Qt::Checked);
            return;
        }
        // Bounded by the row count as well: with a single employee just row 0 is ticked.
        for (int index = 0; index < 2 && index < rows->count(); ++index)
            rows->item(index)->setCheckState(Qt::Checked);
        dialog->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
        form->noteField()->setPlainText(
            QStringLiteral("Called about the scanner jams; a technician visits on Monday."));
    });
    return app;
}
