/*
 * Prepares lead forms for screenshots by driving the real form widgets. A form is opened over the
 * home screen first, and where a state is wanted it is then filled in through its child widgets
 * and its own methods. The edit form starts from a lead taken out of the demo data. The builders
 * return the app root, and the raw form pointers are used only while that root is alive.
 */
#include "lead_forms_gallery.h"

#include "demo_backend.h"
#include "modules/home/home_screen.h"
#include "modules/leads/leads_create_screen.h"
#include "modules/leads/leads_edit_screen.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "support/picker_fakes.h"
#include "widgets/formFields/outlined_text_field.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

// Callers that go on working with the form keep their own pointer to it, since only the root is
// returned.
std::unique_ptr<MyApp> shownOver(ScreenshotContext &context, QWidget *form)
{
    auto made = std::make_unique<MyApp>(new HomeScreen, MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        made->setLayoutDirection(Qt::RightToLeft);
    made->navigator()->open(form);
    return made;
}

// A field name that is not found under the given widget is skipped without a message, so a renamed
// field shows up as an empty box in the picture. insert() writes at the cursor and keeps text
// already there unless it is selected.
void type(QWidget *in, const char *field, const QString &text)
{
    if (auto *input = in->findChild<OutlinedTextField *>(QString::fromLatin1(field)))
        input->lineEdit()->insert(text);
}

// Gives a copy of the first row with the id, passing over rows that are not objects. When none
// matches, the result is an empty object.
Json::Object demoLead(ScreenshotContext &context, std::int64_t id)
{
    for (const Json::Value &row : context.demo.rows(QStringLiteral("Leads"))) {
        if (row.is_object() && Json::integer(row.get_object(), "id") == id)
            return row.get_object();
    }
    return {};
}

} // namespace

std::unique_ptr<QWidget> leadCreateForm(ScreenshotContext &context)
{
    return shownOver(context, new LeadsCreateScreen([] {}));
}

std::unique_ptr<QWidget> leadCreateFormFilled(ScreenshotContext &context)
{
    auto *form = new LeadsCreateScreen([] {});
    std::unique_ptr<MyApp> shown = shownOver(context, form);
    form->findChild<QCheckBox *>(QStringLiteral("businessBox"))->setChecked(true);
    const std::pair<const char *, const char *> texts[] = {{"name", "Grace Holm"},
                                                           {"organizationName", "Lakeside Pharmacy"},
                                                           {"department", "Dispensary"},
                                                           {"email", "info@lakeside.test"},
                                                           {"phone", "4165550188"},
                                                           {"website", "lakeside.test"},
                                                           {"unit", "4"},
                                                           {"branch", "Main"},
                                                           {"leadsDepartment", "Front"},
                                                           {"city", "Toronto"},
                                                           {"postal", "M5V 2T6"}};
    for (const auto &[field, text] : texts)
        type(form, field, QString::fromUtf8(text));
    form->_onMenuItemSelected(QStringLiteral("4"));
    form->addContactPersonWidget();
    // Read after the row has been added, so the last entry is the new one. Searching inside this
    // row, and not in the whole form, keeps the names below from matching a field of another row.
    QWidget *contact = form->contactRows().constLast();
    type(contact, "contactName", QStringLiteral("Victor Chen"));
    type(contact, "contactEmail", QStringLiteral("victor@lakeside.test"));
    type(contact, "contactTitle", QStringLiteral("Store manager"));
    type(contact, "contactPhone", QStringLiteral("4165550190"));
    form->addAddressWidget();
    RecordingFilePicker picker;
    // The answer must be set before the documents are picked.
    picker.answer = QStringList{QStringLiteral("/home/grace/Documents/floor-plan.pdf"),
                                QStringLiteral("/home/grace/Documents/current-bill.xlsx")};
    // waitFor() runs the event loop until the picking has finished, so the local picker is still
    // alive for as long as it is needed, and the documents are in the form when the root is
    // returned.
    QCoro::waitFor(form->_pickDocuments());
    return shown;
}

std::unique_ptr<QWidget> leadEditForm(ScreenshotContext &context)
{
    // The lead is handed over as a copy, so edits in the form do not reach the demo rows through
    // it.
    return shownOver(context, new LeadsEditScreen(demoLead(context, 9)));
}

std::unique_ptr<QWidget> leadAttachmentSheet(ScreenshotContext &context)
{
    auto *form = new LeadsCreateScreen([] {});
    std::unique_ptr<MyApp> shown = shownOver(context, form);
    // Called once the form is open in the app, so that the sheet has a window to appear over.
    form->_showAttachmentDialog();
    return shown;
}
