/*
 * Builds the ticket details and the pages opened from them, within a session whose first route is
 * the ticket list. session() prepares token and role before it makes the application and ties
 * their restoring to its destruction; openDetails() then pushes the details, and further pages go
 * on top through the same navigator. Tabs are chosen and text is filled in directly, without
 * timers.
 */
#include "ticket_details_gallery.h"

#include "demo_backend.h"
#include "modules/login/cubit/role_manager.h"
#include "modules/tickets/ticket_details_screen.h"
#include "modules/tickets/ticket_image_page.h"
#include "modules/tickets/ticket_note_create_screen.h"
#include "modules/tickets/ticket_view_screen.h"
#include "modules/tickets/video_player_screen.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "shared/local/cache_helper.h"
#include "stand_in_backend.h"

#include <QPlainTextEdit>
#include <QTabWidget>

namespace {

// The demo ticket with pictures, a video, a document and notes.
constexpr std::int64_t shownTicket = 1201;
// One whose notes no other entry has stored.
constexpr std::int64_t busyTicket = 1207;

Json::Object demoTicket(ScreenshotContext &context, std::int64_t id)
{
    for (const Json::Value &row : context.demo.rows(QStringLiteral("Ticket"))) {
        if (row.is_object() && Json::integer(row.get_object(), "id") == id)
            return row.get_object();
    }
    // An unknown id still gives an object carrying that id, so the details can be opened for it.
    return Json::Object{{"id", id}};
}

// The ticket list as the first route of a signed-in session, mirrored for
// Arabic, with the customer's role when asked. The token, the role and the
// backend's scripts are put back as they were once the screenshot is gone.
std::unique_ptr<MyApp> session(ScreenshotContext &context, bool customer = false)
{
    const QString tokenKey = QStringLiteral("token");
    const QString rolesKey = QStringLiteral("roles_name");
    const Json::Value token = CacheHelper::getData(tokenKey);
    // A token already stored is kept; only when there is none is a placeholder saved, and only
    // then does the cleanup remove it.
    if (!token.is_string())
        QCoro::waitFor(CacheHelper::saveData(tokenKey, Json::Value("demo-gallery-token")));
    // Read even for staff, because the cleanup writes the roles back in either case. For staff the
    // stored roles stay as they are during the screenshot.
    const Json::Value roles = CacheHelper::getData(rolesKey);
    // Saved and waited for before the application is built, so that its first screen already finds
    // the customer's role.
    if (customer)
        QCoro::waitFor(StoredList::save(rolesKey, Json::Array{"Customer"}));
    auto app = std::make_unique<MyApp>(new TicketViewScreen, MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        app->setLayoutDirection(Qt::RightToLeft);
    // The old values and keys are copied into the handler, since it runs long after this function
    // has returned. The backend is held by reference and must outlive the application.
    QObject::connect(app.get(), &QObject::destroyed, [&backend = context.backend, token, tokenKey, roles, rolesKey] {
        backend.clearScripts();
        if (!token.is_string())
            CacheHelper::removeData(tokenKey);
        if (roles.is_null())
            CacheHelper::removeData(rolesKey);
        else
            CacheHelper::saveData(rolesKey, roles);
    });
    return app;
}

// Returns the pushed screen so that callers can switch its tab; most entries use the default
// ticket.
TicketDetailsScreen *openDetails(MyApp &app, ScreenshotContext &context, std::int64_t id = shownTicket)
{
    auto *details = new TicketDetailsScreen(demoTicket(context, id));
    app.navigator()->open(details);
    return details;
}

QString storageAddress()
{
    const Json::Value link = CacheHelper::getData(QStringLiteral("link"));
    // Joined without adding a separator, so the stored link must end in a slash. With no link
    // stored the result is just "storage/".
    return (link.is_string() ? Json::toQString(link.get_string()) : QString()) + QStringLiteral("storage/");
}

} // namespace

std::unique_ptr<QWidget> ticketDetailsStaff(ScreenshotContext &context)
{
    std::unique_ptr<MyApp> app = session(context);
    openDetails(*app, context);
    return app;
}

std::unique_ptr<QWidget> ticketDetailsCustomer(ScreenshotContext &context)
{
    std::unique_ptr<MyApp> app = session(context, true);
    openDetails(*app, context);
    return app;
}

std::unique_ptr<QWidget> ticketDetailsNotes(ScreenshotContext &context)
{
    std::unique_ptr<MyApp> app = session(context);
    // Index 1 is the second tab, the notes.
    openDetails(*app, context)->tabs()->setCurrentIndex(1);
    return app;
}

std::unique_ptr<QWidget> ticketDetailsNotesBusy(ScreenshotContext &context)
{
    std::unique_ptr<MyApp> app = session(context);
    // Comes after session() but before the details are opened, so the refusal is in place when
    // they read the notes. The cleanup in session() clears it.
    context.backend.script("POST", QStringLiteral("/api/fetchData"),
                           ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    openDetails(*app, context, busyTicket)->tabs()->setCurrentIndex(1);
    return app;
}

std::unique_ptr<QWidget> ticketImagePage(ScreenshotContext &context)
{
    std::unique_ptr<MyApp> app = session(context);
    openDetails(*app, context);
    // Pushed over the details, which stay beneath as the route to return to.
    app->navigator()->open(
        new TicketImagePage(QUrl(storageAddress() + QStringLiteral("tickets/1201/printer-panel.png"))));
    return app;
}

std::unique_ptr<QWidget> ticketVideoPage(ScreenshotContext &context)
{
    std::unique_ptr<MyApp> app = session(context);
    openDetails(*app, context);
    // This page takes the address as text, while the image page takes a QUrl.
    app->navigator()->open(new VideoPlayerScreen(storageAddress() + QStringLiteral("tickets/1201/printer-noise.mp4")));
    return app;
}

std::unique_ptr<QWidget> ticketNoteForm(ScreenshotContext &context)
{
    std::unique_ptr<MyApp> app = session(context);
    openDetails(*app, context)->tabs()->setCurrentIndex(1);
    // The second argument is left empty. The form gets its own copy of the ticket, looked up again
    // from the demo.
    auto *form = new TicketNotesCreateScreen(demoTicket(context, shownTicket), {});
    app->navigator()->open(form);
    // Filled in after the form has been opened, so the picture shows a written note.
    form->noteField()->setPlainText(QStringLiteral("Swapped the toner cartridge and printed a test page."));
    return app;
}
