/*
 * Opens the employee form over the home screen, either blank or filled with an employee from the
 * demo data. The mode follows from the second constructor argument: no value for create, a record
 * for edit. Two pictures then act on the form from a timer after 400 ms, so they are complete only
 * once the event loop has run that long.
 */
#include "employee_form_gallery.h"

#include "core/translations/app_translations.h"
#include "demo_backend.h"
#include "modules/employees/employee_form_screen.h"
#include "shared/components/default_button.h"
#include "shown_over_home.h"

#include <QTimer>

namespace {

// Searches the rows in order and takes the first with this id. Rows that are not objects are
// skipped before their fields are read, and an unknown id gives an empty object.
Json::Object demoEmployee(ScreenshotContext &context, std::int64_t id)
{
    for (const Json::Value &row : context.demo.rows(QStringLiteral("Employee"))) {
        if (row.is_object() && Json::integer(row.get_object(), "id") == id)
            return row.get_object();
    }
    return {};
}

EmployeeFormScreen *createForm()
{
    return new EmployeeFormScreen(AppTranslations::tr(QStringLiteral("Resources.Actions.create")), std::nullopt);
}

EmployeeFormScreen *editForm(ScreenshotContext &context, std::int64_t id)
{
    return new EmployeeFormScreen(AppTranslations::tr(QStringLiteral("Resources.Actions.edit")),
                                  demoEmployee(context, id));
}

} // namespace

std::unique_ptr<QWidget> employeeCreateForm(ScreenshotContext &context)
{
    return shownOverHome(context, createForm());
}

std::unique_ptr<QWidget> employeeEditForm(ScreenshotContext &context)
{
    return shownOverHome(context, editForm(context, 17));
}

std::unique_ptr<QWidget> employeeFormMarked(ScreenshotContext &context)
{
    // Kept as a pointer because the timer needs the form after it has gone into the app. The save
    // button is found by its object name, which must stay "save".
    EmployeeFormScreen *form = createForm();
    std::unique_ptr<MyApp> shown = shownOverHome(context, form);
    // Pressed once the look-ups have loaded.
    QTimer::singleShot(400, form, [form] { form->findChild<DefaultButton *>(QStringLiteral("save"))->click(); });
    return shown;
}

std::unique_ptr<QWidget> employeeRolesDialog(ScreenshotContext &context)
{
    EmployeeFormScreen *form = editForm(context, 12);
    std::unique_ptr<MyApp> shown = shownOverHome(context, form);
    QTimer::singleShot(400, form, [form] { form->showSelectionDialog(); });
    return shown;
}
