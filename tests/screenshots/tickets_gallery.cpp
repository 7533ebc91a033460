#include "tickets_gallery.h"

#include "modules/tickets/ticket_view_screen.h"
#include "platform/my_app.h"
#include "shared/components/saved_filter_bar.h"
#include "shown_over_home.h"
#include "stand_in_backend.h"

#include <QAbstractButton>
#include <QTimer>

namespace {

// The ticket list over the home screen of a signed-in session.
std::unique_ptr<MyApp> shown(ScreenshotContext &context, TicketViewScreen **screen = nullptr)
{
    return signedInOverHome(context, [screen] {
        auto *tickets = new TicketViewScreen;
        if (screen)
            *screen = tickets;
        return tickets;
    });
}

} // namespace

std::unique_ptr<QWidget> ticketList(ScreenshotContext &context)
{
    return shown(context);
}

std::unique_ptr<QWidget> ticketListEmpty(ScreenshotContext &context)
{
    // A saved filter in force that no demo ticket matches.
    context.backend.script("POST", QStringLiteral("/api/getActiveFilterV2"),
                           ScriptedAnswer::jsonText(200, R"({"status":true,"data":{"id":98,"name":"Archived",
                               "active":1,"filter":{"filters":[{"value":["archived"],"attribute":"list_status"}]}}})"));
    return shown(context);
}

std::unique_ptr<QWidget> ticketListBusy(ScreenshotContext &context)
{
    // The priorities refused once the page is on screen.
    context.backend.script("GET", QStringLiteral("/api/getTicketPriority"),
                           ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    TicketViewScreen *screen = nullptr;
    std::unique_ptr<MyApp> app = shown(context, &screen);
    QTimer::singleShot(500, screen, [screen] { screen->fetchPriorityTicket(); });
    return app;
}

std::unique_ptr<QWidget> ticketListDeleteDialog(ScreenshotContext &context)
{
    TicketViewScreen *screen = nullptr;
    std::unique_ptr<MyApp> app = shown(context, &screen);
    // A press on the close button of the last chip once the chips stand.
    QTimer::singleShot(500, screen, [screen] {
        const QList<SavedFilterChip *> chips = screen->filterBar()->chips();
        if (!chips.isEmpty() && chips.last()->closeButton())
            chips.last()->closeButton()->click();
    });
    return app;
}
