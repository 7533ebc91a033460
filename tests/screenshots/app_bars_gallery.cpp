/*
 * Builds the pages for screenshots of app bars, address blocks and invoice cards out of the
 * application's real widgets. The builders that show app bars first store the cached values, such
 * as roles and the organization name, because the widgets get no such data as arguments. A
 * finished page is then opened over a home screen inside a new application widget, which the
 * caller receives and owns. Stored roles outlast a builder, so one that sets a role writes the
 * empty list back once its page is open. Saving and fetching block until done, which lets the
 * builders return complete widgets.
 */
#include "app_bars_gallery.h"

#include "Api/get_list_api.h"
#include "demo_backend.h"
#include "modules/home/home_screen.h"
#include "modules/overview_widget/invoice_card_overview.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "platform/text_editing_controller.h"
#include "shared/components/app_bars/custom_app_bar.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/components/app_bars/schedule_app_bar.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/network/color_manager.h"
#include "widgets/address/address_leads_view_widget.h"
#include "widgets/address/address_leads_widget.h"
#include "widgets/address/address_widget.h"
#include "widgets/container/custom_container_border.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Without a page the home screen alone is shown. Arabic switches the whole application to
// right-to-left before the page is opened; other languages keep the default direction.
std::unique_ptr<MyApp> overHome(ScreenshotContext &context, QWidget *page)
{
    auto app = std::make_unique<MyApp>(new HomeScreen, MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        app->setLayoutDirection(Qt::RightToLeft);
    if (page)
        app->navigator()->open(page);
    return app;
}

// The roles are passed on as JSON text and not as a parsed list: ["Staff"] for one role, [] for
// none. The wait ensures they are saved before a widget is built.
void storeRoles(const char *roles)
{
    QCoro::waitFor(CacheHelper::saveData(QStringLiteral("roles_name"), Json::Value(roles)));
}

void storeOrganization(ScreenshotContext &context)
{
    // The name comes from the demo backend's own seed, so the bar agrees with the data the rest of
    // the application is served.
    QCoro::waitFor(CacheHelper::saveData(QStringLiteral("organizationName"),
                                         context.demo.seed().at("organization").as_object().at("name")));
}

// Returned without a parent; the layout it is added to places it under the page, which then owns
// it.
QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setContentsMargins(16, 12, 16, 4);
    label->setStyleSheet(QStringLiteral("color: #64748B; font-size: 12px;"));
    return label;
}

QWidget *scrolling(QWidget *content)
{
    auto *scroll = new QScrollArea;
    // Lets the content grow with the visible area, so the columns fill the width. Without it the
    // content would stay at its own preferred size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

// A page on white; a style sheet here would reach the fields' own drawing.
QWidget *whitePage()
{
    auto *page = new QWidget;
    // A plain child widget does not paint its background by default, so the white set below would
    // not show without this.
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Qt::white);
    page->setPalette(palette);
    return page;
}

TextEditingController *field(QObject *owner, const char *text)
{
    // The owner is the parent, so the controller lives as long as the page and callers need not
    // delete it.
    return new TextEditingController(QString::fromUtf8(text), owner);
}

// Text that does not parse gives a null value. The callers then ask for an object or an array, so
// the literals they pass must be well formed.
Json::Value parsedText(std::string_view text)
{
    return Json::parse(text).value_or(Json::Value());
}

} // namespace

std::unique_ptr<QWidget> appBarsGallery(ScreenshotContext &context)
{
    storeRoles("[\"Staff\"]");
    QCoro::waitFor(HiveService::writeData(
        QStringLiteral("authUser"),
        Json::Object{{"id", 1}, {"name", "Dana Whitfield"}, {"active_chat", "10"}, {"active_notification", 1}}));
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        caption(QStringLiteral("List screen bar with the page icon, chat shortcut, bell and add button")));
    // This bar gets an icon path and a function that makes the page behind its add button, but a
    // null title. The next one is the reverse: a title, no icon and no such function.
    column->addWidget(new CustomScreenBar(
        QStringLiteral("assets/icons/fax/fax.svg"), Json::Value(), [] { return new QWidget; }, true, {}, 0));
    column->addWidget(caption(QStringLiteral("List screen bar with a title")));
    column->addWidget(new CustomScreenBar(QString(), Json::Value("My Deliveries"), {}, false, {}, 0));
    column->addWidget(caption(QStringLiteral("Details bar")));
    column->addWidget(
        new DetailsAppBar([] { return new QWidget; }, [] { return new QWidget; }, QStringLiteral("Ticket details")));
    column->addWidget(caption(QStringLiteral("Edit bar")));
    column->addWidget(new EditAppBar(QStringLiteral("New Ticket")));
    column->addWidget(caption(QStringLiteral("Schedule bar")));
    column->addWidget(new ScheduleAppBar(QStringLiteral("Schedule")));
    column->addWidget(caption(QStringLiteral("Settings bar")));
    column->addWidget(new SettingAppBar(QStringLiteral("Settings")));
    // Takes up the height that is left, so the bars stay at the top in their own height and are
    // not spread over the page.
    column->addStretch();
    std::unique_ptr<MyApp> app = overHome(context, page);
    // Comes after the page is built and opened, so the bars above still saw the Staff role while
    // later screenshots start without one.
    storeRoles("[]");
    return app;
}

std::unique_ptr<QWidget> homeBarFor(ScreenshotContext &context, const QString &role, bool logo)
{
    // The role is placed between the quotes as it is, so it must not contain a quote or backslash.
    // The temporary bytes behind the pointer last until the end of this statement, and storeRoles
    // has finished waiting by then.
    storeRoles(role.isEmpty() ? "[]" : (QStringLiteral("[\"") + role + QStringLiteral("\"]")).toUtf8().constData());
    storeOrganization(context);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    // Stays empty when no logo is wanted, which is distinct from a path that is an empty string.
    std::optional<QString> logoPath;
    if (logo)
        logoPath = Json::text(context.demo.seed().at("organization").as_object(), "logo");
    column->addWidget(new CustomAppBar(logoPath, 5));
    column->addStretch();
    std::unique_ptr<MyApp> app = overHome(context, page);
    storeRoles("[]");
    return app;
}

std::unique_ptr<QWidget> shiftActionsSheet(ScreenshotContext &context)
{
    storeRoles("[]");
    storeOrganization(context);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new CustomAppBar(std::nullopt, 0);
    column->addWidget(bar);
    column->addStretch();
    std::unique_ptr<MyApp> app = overHome(context, page);
    // The sheet comes last, when the bar it is called with already sits inside the application.
    // The roles were stored as empty from the start, so there is nothing to put back.
    CustomAppBar::showShiftActionsModal(bar);
    return app;
}

std::unique_ptr<QWidget> addressBlocks(ScreenshotContext &context)
{
    QWidget *page = whitePage();
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(24, 16, 24, 16);
    row->setSpacing(24);
    const Json::Array countries = QCoro::waitFor(GetListApi::fetchCountries());
    // Despite its name the list holds two provinces, Ontario and Quebec; the ON passed to the
    // widget below selects from it.
    const Json::Array ontario = parsedText(R"([{"id":"ON","name":"Ontario"},{"id":"QC","name":"Quebec"}])").as_array();

    auto *customer = new QWidget;
    auto *customerColumn = new QVBoxLayout(customer);
    customerColumn->addWidget(caption(QStringLiteral("Customer address")));
    // The controllers go by position: unit, street, city, postal code. The page owns them, not the
    // address widget.
    customerColumn->addWidget(new AddressWidget(
        ontario, countries,
        {field(page, "4B"), field(page, "120 Front Street West"), field(page, "Toronto"), field(page, "M5J 2M2")},
        QStringLiteral("CA"), QStringLiteral("ON"), {}));
    customerColumn->addStretch();
    row->addWidget(customer, 1);

    auto *lead = new QWidget;
    auto *leadColumn = new QVBoxLayout(lead);
    leadColumn->addWidget(caption(QStringLiteral("Lead address")));
    // Takes five controllers in another order, with branch and department in place of the street,
    // and is given no list of provinces.
    leadColumn->addWidget(new AddressLeadsWidget(countries,
                                                 {field(page, "12"), field(page, "Midtown"), field(page, "Facilities"),
                                                  field(page, "New York"), field(page, "10018")},
                                                 QStringLiteral("US"), QStringLiteral("NY"), {}));
    leadColumn->addStretch();
    row->addWidget(lead, 1);

    auto *view = new QWidget;
    auto *viewColumn = new QVBoxLayout(view);
    viewColumn->addWidget(caption(QStringLiteral("Lead address, read-only")));
    // The two raw strings join into one JSON object, so the comma at the end of the first one is
    // needed.
    viewColumn->addWidget(new AddressLeadsViewWidget(
        parsedText(R"({"unit":"7","branch":"Harbourfront","department":"Operations","city":"Toronto",)"
                   R"("prov":"ON","country":"CA","postal":"M5V 3L9"})")
            .as_object()));
    viewColumn->addStretch();
    // The same stretch factor on all three blocks gives them equal shares of the row.
    row->addWidget(view, 1);
    return overHome(context, scrolling(page));
}

std::unique_ptr<QWidget> invoiceCards(ScreenshotContext &context)
{
    QWidget *page = whitePage();
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(caption(QStringLiteral("Invoice overview")));
    column->addWidget(new CustomContainerBorder(
        Qt::transparent, CrossAxisAlignment::start, std::nullopt,
        new InvoiceCardOverview(parsedText(R"({"total_due":1240.5,"invoice_due_date":"2026-12-31",)"
                                           R"("total_due_this_invoice":980,"total_due_from_previous_invoice":260.5})")
                                    .as_object()),
        320));
    column->addWidget(caption(QStringLiteral("No invoices")));
    // An empty object stands for a customer without invoices, in a border with the same settings,
    // so the two cards can be compared.
    column->addWidget(new CustomContainerBorder(Qt::transparent, CrossAxisAlignment::start, std::nullopt,
                                                new InvoiceCardOverview({}), 320));
    column->addStretch();
    return overHome(context, page);
}
