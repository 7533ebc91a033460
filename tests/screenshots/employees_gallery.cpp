#include "employees_gallery.h"

#include "demo_backend.h"
#include "modules/employees/employee_details_screen.h"
#include "modules/employees/employee_note_create_screen.h"
#include "modules/employees/employees_view_screen.h"
#include "modules/employees/image_detail_screen.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "stand_in_backend.h"

#include <QTabWidget>

namespace {

// Returns the first object row with this id, or an empty object when there is none, in which case
// the page opens without employee data.
Json::Object demoEmployee(ScreenshotContext &context, std::int64_t id)
{
    for (const Json::Value &row : context.demo.rows(QStringLiteral("Employee"))) {
        if (row.is_object() && Json::integer(row.get_object(), "id") == id)
            return row.get_object();
    }
    return {};
}

// The employee list as the first screen, mirrored for Arabic, with the page on top.
std::unique_ptr<MyApp> overTheList(ScreenshotContext &context, QWidget *page)
{
    auto root = std::make_unique<MyApp>(new EmployeesViewScreen, MyAppPlatform{});
    root->setLayoutDirection(context.language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    // A null page leaves the list itself on show.
    if (page)
        root->navigator()->open(page);
    return root;
}

} // namespace

std::unique_ptr<QWidget> employeeList(ScreenshotContext &context)
{
    return overTheList(context, nullptr);
}

std::unique_ptr<QWidget> employeeDetails(ScreenshotContext &context)
{
    return overTheList(context, new EmployeeDetailsScreen(demoEmployee(context, 12)));
}

std::unique_ptr<QWidget> employeeDetailsNotes(ScreenshotContext &context)
{
    auto *details = new EmployeeDetailsScreen(demoEmployee(context, 12));
    // Tabs count from zero, so 1 is the second one. It is chosen before the page is opened.
    details->tabs()->setCurrentIndex(1);
    return overTheList(context, details);
}

std::unique_ptr<QWidget> employeeNoteImage(ScreenshotContext &context)
{
    // The address is joined as plain text, so the base has to end in a slash.
    return overTheList(context, new ImageDetailScreen(context.backend.baseUrl().toString() +
                                                      QStringLiteral("storage/notes/whiteboard.png")));
}

std::unique_ptr<QWidget> employeeNoteForm(ScreenshotContext &context)
{
    return overTheList(context, new CreateNoteCreateScreen(demoEmployee(context, 12), {}));
}
