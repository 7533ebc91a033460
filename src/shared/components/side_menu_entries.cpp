/*
 * Decides which entries the side menu offers and in which sections. buildSideMenu puts the
 * dashboard first and the settings last, and between them follows either the customer branch or
 * the staff branch, never both. Entries carry a function that makes their screen, so building the
 * menu creates no screens. The permission table and the builder are tied together only by the flag
 * strings, which have to be spelled alike in both.
 */
#include "shared/components/side_menu_entries.h"

#include "core/translations/app_translations.h"
#include "modules/customer_portal/customer_delivery_view_screen.h"
#include "modules/customer_portal/customer_invoice_view_screen.h"
#include "modules/customer_portal/customer_ticket_view_screen.h"
#include "modules/customers/customer_view_screen.h"
#include "modules/deliveries/deliveries_screens.h"
#include "modules/employee_team/teams_view_screen.h"
#include "modules/employees/employees_view_screen.h"
#include "modules/employees/new_availablity_request_screen.h"
#include "modules/employees/timesheet_view_screen.h"
#include "modules/fax_sms/fax_view_screen.h"
#include "modules/fax_sms/smschat_view_screen.h"
#include "modules/home/home_screen.h"
#include "modules/leads/leads_view_screen.h"
#include "modules/marketplace/marketplace_screens.h"
#include "modules/quotes/quote_view_screen.h"
#include "modules/services/service_contact_view_screen.h"
#include "modules/services/service_view_screen.h"
#include "modules/settings/language_sheet.h"
#include "modules/settings/settings_screen.h"
#include "modules/tasks/task_view_screen.h"
#include "modules/tickets/ticket_view_screen.h"
#include "modules/vendors/vendor_view_screen.h"

namespace {

// Each call of the returned function makes a new screen and passes it no parent, so whoever calls
// it has to take charge of the widget. The screen type must be constructible without arguments.
template <typename Screen> std::function<QWidget *()> screen()
{
    return [] { return new Screen; };
}

// The label is translated here and stored as finished text, so a menu built before a change of
// language keeps its old labels until it is built again. The icon and route are taken over
// unchanged. Pass false for isSvg when the icon is a bitmap, as with the PNG files below.
SideMenuEntry entry(const char *labelKey, const char *icon, const char *route, std::function<QWidget *()> make,
                    bool isSvg = true)
{
    return SideMenuEntry{AppTranslations::tr(QString::fromLatin1(labelKey)),
                         QString::fromLatin1(icon),
                         QString::fromLatin1(route),
                         std::move(make),
                         isSvg,
                         true};
}

// A section without entries is dropped, so no title stands alone when the user may open nothing
// under it. Callers can therefore collect entries by permission and pass the list on without
// checking it.
void addSection(QList<SideMenuSection> &sections, const char *titleKey, QList<SideMenuEntry> entries)
{
    if (!entries.isEmpty())
        sections.append(SideMenuSection{AppTranslations::tr(QString::fromLatin1(titleKey)), std::move(entries)});
}

} // namespace

// Pairs the flag names that buildSideMenu asks for with numeric permission codes. Codes are not
// unique: smsViewAny and faxViewAny both have 32010, so a search by code must not stop at the
// first match. A flag renamed here has to be renamed in the builder as well, since the compiler
// can't notice a mismatch between strings.
const QList<QPair<QString, qint64>> &sideMenuPermissionCodes()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QList<QPair<QString, qint64>> codes{
        {QStringLiteral("smsViewAny"), 32010},           {QStringLiteral("faxViewAny"), 32010},
        {QStringLiteral("employeeViewAny"), 2010},       {QStringLiteral("timeOffViewAny"), 35010},
        {QStringLiteral("teamViewAny"), 6010},           {QStringLiteral("actualTimesheetViewAny"), 5010},
        {QStringLiteral("taskViewAny"), 28010},          {QStringLiteral("customerViewAny"), 1010},
        {QStringLiteral("serviceViewAny"), 3010},        {QStringLiteral("leadsViewAny"), 21010},
        {QStringLiteral("quoteViewAny"), 22010},         {QStringLiteral("ticketViewAny"), 8010},
        {QStringLiteral("vendorFormViewAny"), 10010},    {QStringLiteral("servicesContactsViewAny"), 4010},
        {QStringLiteral("custvuTicketsViewAny"), 27010}, {QStringLiteral("deliveryControlViewAny"), 69010},
        {QStringLiteral("deliveryViewAny"), 67010},
    };
    return codes;
}

// Works from the given facts alone and returns a fresh list, so changed permissions or delivery
// types show up only after another call. The order of the appends is the order of the menu.
QList<SideMenuSection> buildSideMenu(const SideMenuFacts &facts)
{
    // The lookup uses value(), which gives a default for an unknown flag and adds nothing to the
    // facts.
    const auto has = [&facts](const char *flag) { return facts.permissions.value(QString::fromLatin1(flag)); };
    // Administration opens an entry without its permission flag. Entries tested with has() instead
    // need the flag itself, even for an administrator.
    const auto staff = [&](const char *flag) { return facts.isAdministration || has(flag); };
    QList<SideMenuSection> sections;

    // The dashboard depends on no permission, so even a user without any gets a menu with this
    // entry and the settings. Its section has an empty title, which is why it is appended directly
    // and not through addSection.
    SideMenuEntry dashboard = entry("Resources.NavigationGroups.dashboard", "assets/icons/duotone-icons/home/home.svg",
                                    "home", screen<HomeScreen>());
    dashboard.showArrow = false;
    sections.append(SideMenuSection{QString(), {dashboard}});

    // Being a customer takes precedence: the staff sections are then skipped even if
    // isAdministration is set, and this branch never looks at that fact.
    if (facts.isCustomer) {
        QList<SideMenuEntry> entries;
        // Invoices and the market place depend on facts of their own, while tickets and deliveries
        // below depend on permission flags.
        if (facts.invoices)
            entries.append(entry("Resources.NavigationLabels.invoices",
                                 "assets/icons/duotone-icons/shopping/wallet.svg", "InvoiceCustomer",
                                 screen<CustomerInvoiceViewScreen>()));
        if (has("custvuTicketsViewAny"))
            entries.append(entry("Resources.NavigationLabels.ticket",
                                 "assets/icons/duotone-icons/communication/clipboard-list.svg", "TicketCustomer",
                                 screen<CustomerTicketViewScreen>()));
        // One fact governs both entries: the market place and the customer's orders appear or
        // vanish together.
        if (facts.marketPlace) {
            entries.append(entry("Models.Service.market_place", "assets/icons/Marketplace.png", "MarketPlace",
                                 screen<MarketPlaceView>(), false));
            entries.append(entry("Resources.NavigationLabels.my_orders", "assets/icons/Marketplace.png", "Bookings",
                                 screen<MarketPlaceBookingsScreen>(), false));
        }
        if (has("deliveryViewAny"))
            entries.append(entry("Resources.NavigationLabels.my_deliveries",
                                 "assets/icons/duotone-icons/code/settings-4.svg", "MyDelivery",
                                 screen<CustomerDeliveryViewScreen>()));
        // This section has no title to translate, so it bypasses addSection and has to make the
        // check for an empty list itself.
        if (!entries.isEmpty())
            sections.append(SideMenuSection{QString(), entries});
    } else {
        // Each staff group follows the same pattern: collect the permitted entries in a local
        // list, then let addSection add it or drop it. With the SMS flag alone, the group appears
        // with just one entry.
        QList<SideMenuEntry> chats;
        if (staff("smsViewAny"))
            chats.append(entry("Resources.Labels.smss", "assets/icons/duotone-icons/communication/chat-5.svg", "sms",
                               screen<SmschatViewScreen>()));
        if (staff("faxViewAny"))
            chats.append(
                entry("Resources.Labels.faxes", "assets/icons/fax/fax.png", "fax", screen<FaxViewScreen>(), false));
        addSection(sections, "Resources.NavigationGroups.chats_and_sms", chats);

        QList<SideMenuEntry> deliveries;
        // Deliveries need both the presence of delivery types and the permission flag. The test is
        // has(), so administration by itself doesn't open them, unlike the other staff groups.
        if (facts.hasDeliveryTypes && has("deliveryControlViewAny"))
            deliveries.append(entry("Resources.Labels.scheduled_deliveries", "assets/icons/delivery-control.svg",
                                    "deliveryControl", screen<DeliveryControlViewScreen>()));
        // One entry per delivery type, in the order of the facts. If the list of types is empty,
        // the loop adds nothing, and the section remains only if the scheduled deliveries are in
        // it.
        if (facts.hasDeliveryTypes && has("deliveryViewAny")) {
            for (const auto &type : facts.deliveryTypes) {
                // Copies, because the function stored in the entry runs long after this loop and
                // must not refer to its variables.
                const QString key = type.first;
                const QString label = type.second;
                // Built without entry() because the label is data, not a translation key. A type
                // with the key "oxygen" and the label "Oxygen" gets the route "OXYGENDelivery" and
                // a screen opened with "oxygen" and "OXYGEN". Keys that differ only in case would
                // share a route.
                deliveries.append(SideMenuEntry{label, QStringLiteral("assets/icons/delivery-control.svg"),
                                                key.toUpper() + QStringLiteral("Delivery"),
                                                [key, label] { return new DeliveryViewScreen(key, label.toUpper()); },
                                                true, true});
            }
        }
        addSection(sections, "Resources.NavigationGroups.deliveries", deliveries);

        QList<SideMenuEntry> customers;
        if (staff("customerViewAny"))
            customers.append(entry("Resources.Labels.customers", "assets/icons/duotone-icons/general/user.svg",
                                   "customer", screen<CustomerViewScreen>()));
        if (staff("serviceViewAny"))
            customers.append(entry("Resources.Labels.services",
                                   "assets/icons/duotone-icons/communication/chat-smile.svg", "service",
                                   screen<ServiceViewScreen>()));
        if (staff("leadsViewAny"))
            customers.append(entry("Resources.Labels.leads", "assets/icons/duotone-icons/general/star.svg", "leads",
                                   screen<LeadsViewScreen>()));
        if (staff("quoteViewAny"))
            customers.append(entry("Resources.Labels.quotes", "assets/icons/duotone-icons/shopping/price-1.svg",
                                   "quotes", screen<QuoteViewScreen>()));
        addSection(sections, "Resources.NavigationGroups.customerAndService", customers);

        QList<SideMenuEntry> vendors;
        if (staff("vendorFormViewAny"))
            vendors.append(entry("Resources.Labels.vendors", "assets/icons/duotone-icons/shopping/cart-2.svg", "vendor",
                                 screen<VendorViewScreen>()));
        if (staff("servicesContactsViewAny"))
            vendors.append(entry("Resources.Labels.service_contacts",
                                 "assets/icons/duotone-icons/files/user-folder.svg", "serviceContact",
                                 screen<ServiceContactViewScreen>()));
        addSection(sections, "Resources.NavigationGroups.vendors", vendors);

        QList<SideMenuEntry> employees;
        if (staff("employeeViewAny"))
            employees.append(entry("Resources.Labels.employees", "assets/icons/employees_teams/employees.svg",
                                   "employees", screen<EmployeesViewScreen>()));
        if (staff("teamViewAny"))
            employees.append(entry("Resources.Labels.teams", "assets/icons/employees_teams/teams.svg", "teams",
                                   screen<TeamsViewScreen>()));
        if (staff("timeOffViewAny"))
            employees.append(entry("Resources.Labels.time_off_request",
                                   "assets/icons/employees_teams/availability_request.svg", "availabilityRequest",
                                   screen<NewAvailabilityRequestScreen>()));
        if (staff("actualTimesheetViewAny"))
            employees.append(entry("Resources.NavigationLabels.actual_timesheet",
                                   "assets/icons/employees_teams/timesheets.svg", "actualTimesheet",
                                   screen<TimesheetViewScreen>()));
        addSection(sections, "Resources.NavigationGroups.employeesAndTeams", employees);

        // Tasks and tickets are sections with a single entry that use the same key for title and
        // entry. The permission test stands outside the call, so the list passed on is never
        // empty.
        if (staff("taskViewAny"))
            addSection(sections, "Resources.NavigationGroups.tasks",
                       {entry("Resources.NavigationGroups.tasks",
                              "assets/icons/duotone-icons/communication/clipboard-check.svg", "Task",
                              screen<TaskViewScreen>())});
        if (staff("ticketViewAny"))
            addSection(sections, "Resources.NavigationGroups.tickets",
                       {entry("Resources.NavigationGroups.tickets",
                              "assets/icons/duotone-icons/communication/clipboard-list.svg", "Ticket",
                              screen<TicketViewScreen>())});
    }

    // Added after both branches and without a condition, so customers and staff alike find the
    // settings at the end.
    addSection(sections, "Resources.NavigationGroups.settings",
               {entry("Resources.NavigationGroups.settings", "assets/icons/duotone-icons/code/settings-4.svg",
                      "setting", screen<SettingsScreen>())});
    return sections;
}
