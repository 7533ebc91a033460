#include "leads_gallery.h"

#include "demo_backend.h"
#include "modules/leads/leads_details_screen.h"
#include "modules/leads/leads_view_screen.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "shared/components/saved_filter_bar.h"
#include "shown_over_home.h"

#include <QTest>
#include <QTimer>

namespace {

// The business lead with two other addresses and two documents, and a person.
constexpr std::int64_t businessLead = 56;
constexpr std::int64_t personLead = 47;

// The lead's details over the lead list, for a user who may see SMS and faxes.
std::unique_ptr<QWidget> details(ScreenshotContext &context, std::int64_t id)
{
    std::unique_ptr<MyApp> app = listWithPermissions(
        context, [] { return new LeadsViewScreen; }, Json::Array{21010, 32010});
    Json::Object lead{{"id", id}};
    for (const Json::Value &row : context.demo.rows(QStringLiteral("Leads"))) {
        if (row.is_object() && Json::integer(row.get_object(), "id") == id)
            lead = row.get_object();
    }
    app->navigator()->open(new LeadsDetailsScreen(lead, [] {}));
    return app;
}

} // namespace

std::unique_ptr<QWidget> leadListSearching(ScreenshotContext &context)
{
    LeadsViewScreen *screen = nullptr;
    std::unique_ptr<MyApp> app = signedInOverHome(context, [&screen] {
        screen = new LeadsViewScreen;
        return screen;
    });
    // The search opened and "an" typed once the page stands.
    QTimer::singleShot(500, screen, [screen] {
        auto *box = qobject_cast<SearchFieldWithFilter *>(screen->filterBar()->searchBox());
        if (!box)
            return;
        box->searchButton()->click();
        QTest::keyClicks(box->searchField(), QStringLiteral("an"));
    });
    return app;
}

std::unique_ptr<QWidget> leadDetailsBusiness(ScreenshotContext &context)
{
    return details(context, businessLead);
}

std::unique_ptr<QWidget> leadDetailsPerson(ScreenshotContext &context)
{
    return details(context, personLead);
}
