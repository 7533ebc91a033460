// The screens the harness renders. Add each new screen here.
#include "screenshot_registry.h"

#include "Api/api_client.h"
#include "app_bars_gallery.h"
#include "calls_gallery.h"
#include "chat_list_gallery.h"
#include "chat_widgets_gallery.h"
#include "customer_details_gallery.h"
#include "customer_forms_gallery.h"
#include "customer_portal_gallery.h"
#include "customer_service_gallery.h"
#include "customer_tickets_gallery.h"
#include "customers_gallery.h"
#include "dashboard_gallery.h"
#include "date_dialogs_gallery.h"
#include "deliveries_gallery.h"
#include "delivery_cards_gallery.h"
#include "delivery_lists_gallery.h"
#include "demo_backend.h"
#include "employee_form_gallery.h"
#include "employees_gallery.h"
#include "fax_gallery.h"
#include "feedback_gallery.h"
#include "form_pieces_gallery.h"
#include "lead_forms_gallery.h"
#include "leads_gallery.h"
#include "list_components_gallery.h"
#include "list_options_gallery.h"
#include "marketplace_gallery.h"
#include "modules/filters/Ticket/ticket_create_filter_screen.h"
#include "modules/filters/leads/leads_create_filter_screen.h"
#include "modules/filters/smsChat/sms_chat_create_filter_screen.h"
#include "modules/filters/task/task_create_filter_screen.h"
#include "modules/home/home_screen.h"
#include "modules/login/cubit/login_cubit.h"
#include "modules/login/cubit/role_manager.h"
#include "modules/login/login_form.h"
#include "modules/login/login_screen.h"
#include "modules/logs/log_screen.h"
#include "modules/logs/logs_configurations_screen.h"
#include "modules/notification/notification_drawer.h"
#include "modules/profile/profile_screen.h"
#include "modules/queue_control_panel/queue_control_panel_screen.h"
#include "modules/reports/faq_screen.h"
#include "modules/reports/refund_policy_screen.h"
#include "modules/settings/language_sheet.h"
#include "modules/settings/settings_screen.h"
#include "pictures_gallery.h"
#include "platform/account_screens.h"
#include "platform/image_editor_page.h"
#include "platform/main_window.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "platform/reachability_monitor.h"
#include "platform/snack_bar_host.h"
#include "platform/titled_page.h"
#include "quotes_gallery.h"
#include "schedule_gallery.h"
#include "services_gallery.h"
#include "shared/components/default_button.h"
#include "shared/components/default_form_field.h"
#include "shared/components/dialogs.h"
#include "shared/components/my_divider.h"
#include "shared/components/queue_alert_dialog.h"
#include "shared/components/single_dropdown.h"
#include "shared/components/slide_menu_drawer.h"
#include "shared/local/app_logger.h"
#include "shared/local/box_database.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/local/manager_queue.h"
#include "shared/network/color_manager.h"
#include "sms_create_gallery.h"
#include "task_forms_gallery.h"
#include "task_list_gallery.h"
#include "teams_gallery.h"
#include "ticket_create_gallery.h"
#include "ticket_details_gallery.h"
#include "tickets_gallery.h"
#include "time_off_gallery.h"
#include "timesheets_gallery.h"
#include "vendor_forms_gallery.h"
#include "vendor_invoices_gallery.h"
#include "vendors_gallery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QUuid>

namespace {

// A computer without any network.
class OfflineMonitor : public ReachabilityMonitor {
public:
    // Answers with the single entry "none" and awaits nothing on the way, so the result is ready
    // at once and does not depend on the network of the computer that runs the harness. It is what
    // makes the connectivity bar entries look the same online and offline.
    QCoro::Task<QStringList> checkConnectivity() override { co_return QStringList{QStringLiteral("none")}; }
};

// The application's root with the screen as its first route, as start-up builds it.
std::unique_ptr<MyApp> root(QWidget *first, ReachabilityMonitor *monitor = nullptr)
{
    // Fields left unset here keep the defaults of MyAppPlatform. The main_window entry fills in
    // the window field instead of the monitor, because it is the entry here that places the root
    // inside a real main window.
    MyAppPlatform platform;
    // Stays null for the callers that pass no monitor, which is nearly every entry. The pointer
    // has to be in the struct before MyApp is constructed, since the struct is handed over in that
    // call.
    platform.monitor = monitor;
    auto app = std::make_unique<MyApp>(first, platform);
    // Ownership moves to the root here: the caller passes a bare new OfflineMonitor, and as a
    // child of the app it is deleted together with it. This can only happen after the app exists,
    // because the app is the parent. Qt deletes children in the base class destructor, so the
    // monitor outlives MyApp's own members. A caller must not delete the monitor or keep it on the
    // stack.
    if (monitor)
        monitor->setParent(app.get());
    // Returned as MyApp, not as QWidget, because callers still need navigator(), messenger() or
    // connectivityBar() to bring the screen into the state they want to picture.
    return app;
}

// The root with a page pushed over the home screen.
std::unique_ptr<QWidget> pushed(QWidget *page)
{
    // The concrete type is kept in a local variable for the navigator() call below; the function's
    // own result type no longer offers it. Callers that need the navigator after opening a page
    // call root() themselves.
    std::unique_ptr<MyApp> app = root(new HomeScreen);
    // The home screen remains the first route and the page becomes the top one, so the page is
    // shown as a user would reach it, with something to go back to.
    app->navigator()->open(page);
    // The local unique_ptr is converted to the base type by a move. Deleting the app through a
    // QWidget pointer works because QWidget's destructor is virtual.
    return app;
}

// The demo customers as choice items.
QList<Json::Object> customerChoices(ScreenshotContext &context)
{
    // Items keep the order of the demo rows, so the lists in the pictures change only when the
    // demo data does. With no demo customers the result is an empty list, and the dialog and
    // drop-downs are then built from that.
    QList<Json::Object> items;
    for (const Json::Value &row : context.demo.rows(QStringLiteral("Customer"))) {
        // Rows that are not JSON objects are passed over, as get_object() below requires an
        // object. The list can therefore be shorter than the demo table.
        if (!row.is_object())
            continue;
        const Json::Object &customer = row.get_object();
        // The id ends up as text whichever way the demo data stores it: the integer's digits are
        // handed to Json::text as the fallback, so a numeric 58 becomes "58". The preselected
        // values used further down, "57" and "58", are written as strings to match this form. The
        // name is read with at(), so each customer row must have that key.
        items.append(Json::Object{
            {"id", Json::fromQString(Json::text(customer, "id", QString::number(Json::integer(customer, "id"))))},
            {"name", customer.at("name")}});
    }
    return items;
}

// Shows the single-choice dialog over the home screen with customer 58 preselected. An empty
// search leaves the dialog as it opens; any other text is typed into its search field, so one
// function serves both the plain and the filtered picture.
std::unique_ptr<QWidget> selectionDialog(ScreenshotContext &context, const QString &search)
{
    // The root is kept as MyApp because its navigator is asked twice: first for the route the
    // dialog opens over, then for the dialog itself.
    std::unique_ptr<MyApp> app = root(new HomeScreen);
    // Has to come before the search step. At this call top() is the home screen; afterwards it is
    // the dialog, and the search field is looked up inside that new top route.
    showSingleSelectionDialog(app->navigator()->top(), customerChoices(context), Json::Value("58"),
                              QStringLiteral("Customer"));
    // The field is found by its object name, so "search" here must stay equal to the name the
    // dialog gives it. setText() emits textChanged but not textEdited, so filtering shows in the
    // picture through the former signal. For "gr" the list is filtered as if those two letters had
    // been entered.
    if (!search.isEmpty())
        app->navigator()->top()->findChild<QLineEdit *>(QStringLiteral("search"))->setText(search);
    return app;
}

// Every small component in its main variants.
QWidget *componentGallery(ScreenshotContext &context)
{
    // A bare pointer, because the page is handed straight to pushed() by the "components" entry.
    // Until then nothing owns it, so any new way out of this function has to pass the page on as
    // well.
    auto *page = new TitledPage(QStringLiteral("Components"));
    // Made without a parent and filled first; adding it to the page body below gives the layout
    // and the buttons in it their parent. The two rows further down follow the same pattern.
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    // Buttons in this gallery get an empty first argument, since nobody presses them. This first
    // one also leaves out the options, so it shows the default look next to the customised one.
    buttons->addWidget(defaultButton({}, QStringLiteral("Save")));
    DefaultButtonOptions outlined;
    // An alpha of 26 out of 255 is about 10 percent, so this grey is a faint tint over the page
    // background and not a solid fill. The border and text colours below are what make the button
    // readable on it.
    outlined.color = QColor(158, 158, 158, 26);
    outlined.borderColor = ColorManager::mainColor;
    outlined.textColor = ColorManager::black;
    outlined.fontSize = 15;
    // The size is fixed here so that the variant differs from the default button in shape as well
    // as in colour; a change in how the options are applied becomes visible in either respect.
    outlined.height = 40;
    outlined.weight = 160;
    buttons->addWidget(defaultButton({}, QStringLiteral("Cancel"), outlined));
    // From here the body owns the row. Spacing between sections is added as separate items, 24
    // each time, so that sections can be reordered without touching the rows themselves.
    page->body()->addLayout(buttons);
    page->body()->addSpacing(24);

    // Three fields side by side show the three states that matter: nothing entered, a valid value,
    // and a value that has been checked and refused.
    auto *fields = new QHBoxLayout;
    fields->setSpacing(24);
    // The page is the parent of all three controllers, so they live as long as the fields that use
    // them and go away with the page. A controller on the stack would be gone before the picture
    // is taken.
    auto *empty = new TextEditingController(QString(), page);
    auto *filled = new TextEditingController(QStringLiteral("dana@northwind.example"), page);
    // The content does not decide the outcome, because the validator below refuses whatever it is
    // given; three characters simply fit the message about a minimum of eight.
    auto *wrong = new TextEditingController(QStringLiteral("abc"), page);
    fields->addWidget(defaultFormField(empty, QStringLiteral("User name"), {}, KeyboardType::text, {}));
    fields->addWidget(defaultFormField(filled, QStringLiteral("E-mail"), {}, KeyboardType::emailAddress, {}));
    // Combines a hidden text with a suffix icon in its own colour, so that this one field covers
    // the password options and the error state together. The two fields before it use the default
    // options.
    DefaultFormFieldOptions password;
    password.isPassword = true;
    password.suffix = MaterialIcon::check;
    password.suffixIconColor = ColorManager::mainColor;
    // Kept in a variable, unlike the other two fields, because validate() has to be called on it.
    // The validator ignores its argument and returns the message each time, so the error state
    // does not depend on any real password rule.
    DefaultFormField *invalid = defaultFormField(
        wrong, QStringLiteral("Password"), {}, KeyboardType::visiblePassword,
        [](const QString &) { return std::optional<QString>(QStringLiteral("At least 8 characters")); }, password);
    // There is no form here that would be submitted, so the check is started by hand. Without this
    // call the error text would have no reason to appear, and the field would look like an
    // ordinary filled one.
    invalid->validate();
    fields->addWidget(invalid);
    page->body()->addLayout(fields);
    page->body()->addSpacing(24);
    // The divider gets the same space of 24 above and below, which shows it apart from the fields
    // and from the drop-downs.
    page->body()->addWidget(myDivider());
    page->body()->addSpacing(24);

    // The last row holds a drop-down without a choice, one with a choice, and the progress circle,
    // so that the pieces can be compared at the same height.
    auto *choices = new QHBoxLayout;
    choices->setSpacing(24);
    // Built once and used for both drop-downs, so that they differ only in their selected value
    // and not in what they offer.
    const QList<Json::Object> items = customerChoices(context);
    // A default Json::Value is null, which stands for no selection, so this drop-down shows its
    // hint text. The next one is given "57" as text, matching the string ids that
    // customerChoices() produces; a number 57 would be a different JSON value.
    choices->addWidget(buildSingleDropdown(page, items, QStringLiteral("Select a customer"), {}, Json::Value()));
    choices->addWidget(buildSingleDropdown(page, items, QStringLiteral("Select a customer"), {}, Json::Value("57")));
    choices->addWidget(new ProgressCircle);
    page->body()->addLayout(choices);
    // The stretch takes the height that is left over, which keeps the rows together at the top.
    // Otherwise the layout would spread the spare height of an 800 high picture among them.
    page->body()->addStretch();
    return page;
}

// The signed-in demo user's stored record, as the sign-in writes it.
void storeDemoUser()
{
    // waitFor() runs an event loop until the write is finished, so the record is stored when this
    // function returns. Screens built afterwards can rely on it. The same "authUser" key is
    // written by signInDemoUser(), so whichever of the two ran last decides who the stored user
    // is.
    QCoro::waitFor(HiveService::writeData(QStringLiteral("authUser"), Json::Object{{"id", 1},
                                                                                   {"name", "Dana Whitfield"},
                                                                                   {"email", "dana@northwind.example"},
                                                                                   {"phone", "+1 416 555 0142"},
                                                                                   {"username", "dana"}}));
}

// Builds the profile screen on one of its tabs. Index 0 is shown as it is; index 1 also has its
// password button pressed, so that the picture shows what that button opens.
std::unique_ptr<QWidget> profile(int tab)
{
    // Comes before the constructor below, so that the screen finds the user record from its first
    // moment. With the order reversed, the picture could show an empty profile or the user of an
    // earlier entry.
    storeDemoUser();
    auto *screen = new ProfileScreen;
    // The tab is chosen before the screen is pushed, so it is the selected one from the first time
    // the screen is drawn and no change of tab is visible.
    screen->tabs()->setCurrentIndex(tab);
    // click() acts on an enabled button even while it is not visible, so this works although the
    // window has not been shown yet. The object name "changePassword" ties this line to the
    // profile screen: renaming the button there means changing it here. This entry also has a
    // longer settle time than the first tab, 600 against 400.
    if (tab == 1)
        screen->findChild<QPushButton *>(QStringLiteral("changePassword"))->click();
    return pushed(screen);
}

// One function for both settings pictures: false gives the plain screen, true also presses the
// language row so that its sheet is open.
std::unique_ptr<QWidget> settings(bool sheet)
{
    // ORVANE_VERSION must be defined by the build as a string literal, because QStringLiteral
    // works at compile time. The version is set before the screen is constructed, so it is
    // available when the rows are built. It is a property of the whole application and stays set
    // for the entries rendered afterwards.
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));
    auto *screen = new SettingsScreen;
    // The screen is placed in the navigator before any row is pressed, so the sheet opens with the
    // settings page already in place beneath it. The bare screen pointer stays usable afterwards
    // for finding the rows.
    std::unique_ptr<QWidget> app = pushed(screen);
    if (sheet) {
        // The rows share one object name, so the search returns a list of them and the name alone
        // does not tell which is the language row.
        for (QPushButton *row : screen->findChildren<QPushButton *>(QStringLiteral("settingItem"))) {
            // The row is recognised by a dynamic property and not by its label, which keeps this
            // working in each display language. A row that was never given the property returns an
            // invalid QVariant, whose toBool() is false, so it is left alone.
            if (row->property("languageRow").toBool())
                row->click();
        }
    }
    return app;
}

// The demo outbox: requests queued over the last two days, pending, done and failed.
QList<QueueItem> seedDemoOutbox()
{
    // A compact form of a queue entry, which keeps the table below readable. The loop turns each
    // Seed into a full QueueItem and works out the id, the action text, the times and the
    // fingerprint.
    struct Seed {
        const char *model;
        // Decides two fields of the queue item, the action text and the isCreate flag, and the
        // ending of the fingerprint, so these cannot disagree with each other.
        bool isCreate;
        // Null for a create, as there is no record on the server yet; an edit carries the id of
        // the record it changes.
        Json::Value recordId;
        // JSON text that must parse to an object, since the loop takes as_object() of the result
        // straight away. An array or a bare value here would make the seeding fail.
        const char *body;
        // One of the QueueStates constants. It is compared with QueueStates::done later to decide
        // whether the item gets an execution time, and again by the connection alert entry to
        // leave finished items out.
        QString state;
        // Age relative to the moment of seeding, so the pictures show the same ages whenever they
        // are made. For example 1500 minutes are 25 hours, and 2900 minutes are 48 hours and 20
        // minutes.
        qint64 minutesAgo;
        qint64 retries;
    };
    // Ordered from the newest request to the oldest: three pending, two done and one failed. The
    // queue_connection_alert entry depends on this order, as it takes the first three that are not
    // done and thereby gets exactly the pending ones. A new row placed near the top changes that
    // picture.
    const QList<Seed> seeds = {
        {"Customer", true, nullptr,
         R"({"name":"Northwind Traders","email":"orders@northwind.example","phone":"+1 555 0100"})",
         QueueStates::pending, 3, 1},
        {"TicketNote", true, nullptr, R"({"ticket_id":58,"note":"Toner replaced, printer tested."})",
         QueueStates::pending, 42, 0},
        {"Ticket", false, 57, R"({"status":"closed","priority":"low"})", QueueStates::pending, 130, 2},
        {"Task", false, 12, R"({"title":"Call back Dana","due_date":"2026-12-18"})", QueueStates::done, 200, 0},
        {"Leads", true, nullptr, R"({"name":"Acme Corp","source":"Website"})", QueueStates::done, 1500, 1},
        {"Employee", false, 7, R"({"phone":"+1 555 0199"})", QueueStates::failed, 2900, 6},
    };
    // Read once before the loop, so that the distances between the items are exact and do not
    // include the time the loop takes.
    const QueueTime now = QueueTime::now();
    QList<QueueItem> items;
    for (const Seed &seed : seeds) {
        QueueItem item;
        // A fresh random id for each item on each call. It also serves as the key under which the
        // item is put in the box, so two items never replace one another, and a second seeding
        // does not overwrite the first.
        item.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        item.model = QString::fromLatin1(seed.model);
        // Text and flag both come from seed.isCreate: Customer becomes "create" with isCreate
        // true, while Task becomes "edit" with isCreate false.
        item.action = seed.isCreate ? QStringLiteral("create") : QStringLiteral("edit");
        item.recordId = seed.recordId;
        // The parse result is dereferenced without a check, which is acceptable only because the
        // bodies are fixed literals in the table above. Whoever adds a row has to make sure its
        // body is valid JSON with an object at the top.
        item.requestBody = Json::parse(std::string_view(seed.body))->as_object();
        item.state = seed.state;
        item.isCreate = seed.isCreate;
        // The subtraction is done in microseconds, 60'000'000 for each minute. An age of 3 minutes
        // takes 180'000'000 from the current time. minutesAgo is a 64-bit integer, so the product
        // does not overflow for ages of this size.
        item.createdAt = QueueTime::fromMicroseconds(now.toMicroseconds() - seed.minutesAgo * 60'000'000);
        // Only finished items get an execution time, placed 90 seconds after their creation. The
        // Task seed, created 200 minutes ago, counts as executed 198.5 minutes ago. Pending and
        // failed items keep the field as QueueItem initialises it.
        if (seed.state == QueueStates::done)
            item.executedAt = QueueTime::fromMicroseconds(item.createdAt.toMicroseconds() + 90'000'000);
        item.retryCount = seed.retries;
        // The body's text with "true" or "false" appended. A create and an edit with the same body
        // therefore have different fingerprints, while two equal requests of the same kind have
        // the same one. It is built after requestBody has been set, because it reads it.
        item.fingerprint = QString::fromStdString(Json::mapText(item.requestBody)) +
                           (seed.isCreate ? QStringLiteral("true") : QStringLiteral("false"));
        items.append(item);
    }
    // The list is a parameter and not a capture: parameters are copied into the coroutine's own
    // frame, while captures live in the lambda object and are only valid as long as that object
    // is. The copy also leaves the outer list intact for the return below. waitFor() blocks until
    // everything is written.
    QCoro::waitFor([](QList<QueueItem> items) -> QCoro::Task<> {
        // The queue is emptied first, because the ids are new on each call and put() would add to
        // earlier items instead of replacing them. Several entries seed the outbox in one run;
        // without this step the second would show twelve requests, not six.
        co_await QueueSystem::clearAll();
        // "queue_system" must be the name of the box the queue screens read from; under another
        // name the items would be stored where those screens do not look.
        Result<Box> box = co_await BoxDatabase::shared().openBox(QStringLiteral("queue_system"));
        // If the box cannot be opened, the coroutine ends without an error and the outbox stays
        // empty. The function still returns its list, so a caller that works on the returned items
        // is not affected, while one that reads the box shows no requests.
        if (!box)
            co_return;
        // Written one after another, each under its own id. The next write starts when the
        // previous one has finished.
        for (const QueueItem &item : items)
            co_await box.value().put(item.id, BoxValue::fromJson(item.toJson()));
        // The box is closed before the function returns, so the screen built next does not meet a
        // handle still held by the seeding.
        co_await box.value().close();
    }(items));
    // These are the items as built above, in table order, and not read back from the box. The
    // connection alert uses them directly, while the details sheet and the control panel ignore
    // the result and call this function for what it stores.
    return items;
}

// A few days of log files, today's written by the log writer.
void writeSampleLogs()
{
    // The folder lies under the Documents location of the user who runs the harness, because that
    // is what QStandardPaths returns. It has to be the same folder the log screen lists.
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/logs");
    // mkpath() creates missing parent folders too and also succeeds when the folder is already
    // there, so repeated runs need no extra check.
    QDir().mkpath(folder);
    // Yesterday and the day before are written by hand, because the log writer is only used for
    // lines of the current day. Their names are the ISO date followed by "_1.txt".
    for (int daysBack : {1, 2}) {
        QFile file(folder + QLatin1Char('/') + QDate::currentDate().addDays(-daysBack).toString(Qt::ISODate) +
                   QStringLiteral("_1.txt"));
        // WriteOnly empties an existing file, so the sizes are the same after each run: 2048 bytes
        // for yesterday and 4096 for the day before. The different sizes make it visible that each
        // row shows its own file. A file that cannot be opened is left out and the others are
        // still written.
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(2048 * daysBack, 'x'));
    }
    // The lines go through AppLogger, so today's file gets its name and line format from the
    // application itself. Each call is waited for before the next one starts, which keeps the
    // three lines in this order and has them written before the log screen is built.
    for (const char *line :
         {"AppInit: User token exists, loading home screen", "Box myBox opened", "Sync finished: 3 models changed"})
        QCoro::waitFor(AppLogger::instance().log(QString::fromLatin1(line)));
}

// A filter editor with its look-ups loaded and, if asked, the employee tick dialog open.
std::unique_ptr<QWidget> filterEditor(FilterEditorFrame *editor, bool tickDialog)
{
    // The editor is pushed before it is filled, so it is already part of the application's window
    // when its fields change. The bare pointer remains usable because the app returned below keeps
    // the editor alive.
    std::unique_ptr<QWidget> app = pushed(editor);
    // The same name is used for the ticket, task, leads and SMS editors. It only shows a filled
    // name field and has no effect on the look-ups.
    editor->nameField()->setText(QStringLiteral("Open hardware tickets"));
    if (tickDialog) {
        // Found by the object name "Employees", which has to match the name the editor gives that
        // field. Only the ticket editor is opened with tickDialog set, so the other editors need
        // no field of this name.
        auto *employees = editor->findChild<MultiChoiceField *>(QStringLiteral("Employees"));
        // The ids are text, and they are set before the dialog opens so that it starts with two
        // ticks. The timer below has the field as its context object, so Qt drops the call if the
        // field is destroyed within those 300 milliseconds. The entry with the dialog has a settle
        // time of 700 and the one without it 500, which leaves room for this delay.
        employees->setSelectedIds({QStringLiteral("14"), QStringLiteral("12")});
        // Opened once the employees have loaded.
        QTimer::singleShot(300, employees, [employees] { employees->choose(); });
    }
    return app;
}

// Supplies the picture for the image editor entry. It is one of the application's own assets, so
// the harness needs no extra test file.
QImage samplePicture()
{
    // ORVANE_ASSETS must be a string literal from the build, as it is joined with the rest of the
    // path at compile time. QImage reports a missing or unreadable file by being null, not by an
    // exception, so a wrong path shows up as an editor without a picture.
    return QImage(QStringLiteral(ORVANE_ASSETS "/images/Logo.png"));
}

// Signs the demo user in on the demo server and stores what a sign-in stores
// for the home screen and the side menu.
void signInDemoUser(const QString &username)
{
    // Taken from the list of demo users, so the credentials are kept in one place and callers only
    // name the user. For a name that is not in the list it stays empty, and the request is sent
    // with an empty password.
    QString password;
    // The loop runs to its end without a break, so with two users of the same name the later one
    // would count. User names are compared exactly, including upper and lower case.
    for (const DemoUser &user : DemoBackend::demoUsers()) {
        if (user.username == username)
            password = user.password;
    }
    // Both strings are passed as parameters for the same reason as in seedDemoOutbox(): the
    // coroutine gets its own copies and does not depend on the lambda object. waitFor() makes the
    // sign-in look like an ordinary blocking call, so the stored values are complete on return.
    QCoro::waitFor([](QString username, QString password) -> QCoro::Task<> {
        // Name and value pairs in one line of text, encoded as UTF-8. The content type in the
        // headers below describes exactly this form, so the two have to be changed together.
        const QByteArray form = "username=" + username.toUtf8() + "&password=" + password.toUtf8();
        const HttpHeaders headers{{"Content-Type", "application/x-www-form-urlencoded"}, ApiHeaders::acceptJson};
        // A real request to the demo server, not a faked result. The demo server therefore has to
        // be running before the first entry that signs in, and the roles and permissions in the
        // pictures are the ones it answers with.
        const ApiResponse response =
            co_await ApiClient::post(ApiClient::endpoint(QStringLiteral("login")), headers, form);
        // Empty if the body is not JSON, for instance after a failed connection. The checks that
        // follow leave the coroutine before anything is stored, so a failed sign-in does not half
        // replace the values of an earlier one.
        std::optional<Json::Value> answer = response.json();
        if (!answer || !answer->is_object())
            co_return;
        // The user's record is expected under "data". The pointer refers into answer, so answer
        // has to stay alive until the last write below; as a local of the coroutine it does so
        // across each co_await.
        const Json::Object *user = Json::object(answer->get_object(), "data");
        if (!user)
            co_return;
        // Single values are stored under the same key they have in the answer. Keys that are
        // absent are skipped, and are not written as null.
        for (const char *key : {"token", "name", "organizationName"}) {
            if (const Json::Value *value = user->if_contains(key))
                co_await CacheHelper::saveData(QString::fromLatin1(key), *value);
        }
        // Lists are stored through StoredList and not with the single values above, so they have
        // to be read back through it too. The side menu depends on these roles and permissions,
        // which is why the menus of dana, omar and harbor can differ.
        for (const char *key : {"roles_name", "roles", "permissions"}) {
            if (const Json::Array *list = Json::array(*user, key))
                co_await StoredList::save(QString::fromLatin1(key), *list);
        }
        // A logo stored by something that ran earlier would otherwise appear in this user's
        // picture. Removing the key gives each signed-in picture the same starting point.
        co_await CacheHelper::removeData(QStringLiteral("organizationLogo"));
        // The complete record is stored as received, under the key storeDemoUser() also uses.
        // After this call, the five fields written there are replaced by whatever the demo server
        // sent for this user.
        co_await HiveService::writeData(QStringLiteral("authUser"), Json::Value(*user));
    }(username, password));
}

// The shared base for the home and side menu pictures. Each pair of entries passes the same user
// once with the menu closed and once with it open.
std::unique_ptr<QWidget> signedInHome(const QString &username, bool menuOpen)
{
    // Must be finished before the home screen is constructed, so that the screen finds this user's
    // name, roles and permissions and not those of the entry rendered before. It blocks until the
    // values are stored.
    signInDemoUser(username);
    // A separate variable, as the timer below needs the concrete type to call openDrawer().
    // Deleting it is not this function's task, because the screen goes to the root as its first
    // route.
    auto *home = new HomeScreen;
    std::unique_ptr<MyApp> app = root(home);
    // Opened once the window is shown, as a tap on the menu button would.
    if (menuOpen)
        QTimer::singleShot(0, home, &HomeScreen::openDrawer);
    // At this point the menu is not open yet. The timer of 0 fires when the event loop runs again,
    // which happens after the caller has received the widget, and the settle time of 600 gives the
    // menu time to open.
    return app;
}

} // namespace

// Returns the one table the harness works through. It is built on the first call and kept until
// the program ends, so the reference stays valid. Building it creates no widget: each entry holds
// a function that is called when its picture is due. Entries that store a user, an organisation
// name or an outbox leave those values behind, so an entry that needs certain stored data has to
// write it itself.
const std::vector<ScreenshotEntry> &screenshotEntries()
{
    // Each row gives a name, a window size, the function that builds the widget and, where needed,
    // a settle time before the picture is taken. Rows without the last value use the default of
    // ScreenshotEntry. One function often serves several rows: the size alone then selects the
    // wide or narrow layout, so a factory should not assume a width. Functions that need further
    // arguments are wrapped in a lambda. Names have to be unique to tell the pictures apart.
    static const std::vector<ScreenshotEntry> entries = {
        {QStringLiteral("main_window"), QSize(1280, 800),
         [](ScreenshotContext &) {
             // The window exists before the root, because the platform struct needs its address.
             // The other entries render a MyApp directly; this one shows it inside the window it
             // has in normal use.
             auto window = std::make_unique<MainWindow>();
             MyAppPlatform platform;
             // A plain pointer without ownership. It stays valid for the root, since the root
             // becomes a child of this window and is destroyed as part of it.
             platform.window = window.get();
             // setCentralWidget() takes ownership, which is why the root is made with new here and
             // not through root(), whose unique_ptr would claim it as well.
             window->setCentralWidget(new MyApp(new LoginScreen, platform));
             // Returning the window returns everything in it. The unique_ptr to MainWindow
             // converts to the pointer type the entry expects, and so do the MyApp pointers
             // returned by the other lambdas.
             return window;
         }},
        // The sign-in screen in its three layouts (settled past the fade-in); run with --lang ar for Arabic.
        {QStringLiteral("login_screen_desktop"), QSize(1280, 800),
         [](ScreenshotContext &) { return root(new LoginScreen); }, 1300},
        {QStringLiteral("login_screen_tablet"), QSize(900, 800),
         [](ScreenshotContext &) { return root(new LoginScreen); }, 1300},
        {QStringLiteral("login_screen_mobile"), QSize(420, 800),
         [](ScreenshotContext &) { return root(new LoginScreen); }, 1300},
        {QStringLiteral("login_screen_errors"), QSize(420, 800),
         [](ScreenshotContext &) {
             // Differs from the other sign-in entries in that it has to act on the form, and the
             // form does not exist right after construction. The next lines therefore bring the
             // screen to its final width early; the size set there repeats the 420 by 800 of this
             // entry and must follow it if it changes.
             std::unique_ptr<MyApp> app = root(new LoginScreen);
             // The form is built once the screen has its width.
             app->resize(420, 800);
             // Qt holds back the resize event of a hidden widget until the widget is shown, so
             // setting the size alone would not reach the screen.
             app->show();
             // Handles the events that showing has caused, so the form is in place for the search
             // on the next line. Without it findChild() could come back empty and the picture
             // would show an untouched form.
             QCoreApplication::processEvents();
             // When no form is found, the entry still returns the screen instead of failing. The
             // picture then lacks the error texts, which is the sign that the form was not ready.
             if (auto *form = app->findChild<LoginForm *>()) {
                 // Only the password gets a value, five characters long, and the user name stays
                 // blank. One submit can thus bring up the messages for a missing entry and for an
                 // unsuitable one. The text has to be set before the submit, because the check
                 // reads it then.
                 form->passwordField()->edit()->setText(QStringLiteral("12345"));
                 form->submit();
             }
             // The window is already visible when it is handed over, unlike in the other sign-in
             // entries. The settle time of 1300 still applies, so the fade-in is over here as
             // well.
             return app;
         },
         1300},
        {QStringLiteral("login_screen_failed_sign_in"), QSize(1280, 800),
         [](ScreenshotContext &) {
             // The sign-in screen in its wide form serves as the background. Nothing is entered
             // and no request is sent; only the message is needed.
             std::unique_ptr<MyApp> app = root(new LoginScreen);
             // The bar comes from LoginCubit itself, so the picture shows the text and colours
             // used after a real failed sign-in without having to cause one. It is shown through
             // the root's messenger, hence the MyApp variable.
             app->messenger()->showSnackBar(LoginCubit::failureBar());
             return app;
         },
         1300},
        {QStringLiteral("home_screen"), QSize(1280, 800), [](ScreenshotContext &) { return root(new HomeScreen); }},
        // The home screen and its open side menu for each demo user.
        {QStringLiteral("home_screen_dana"), QSize(1280, 800),
         [](ScreenshotContext &) { return signedInHome(QStringLiteral("dana"), false); }, 600},
        {QStringLiteral("home_screen_dana_narrow"), QSize(420, 800),
         [](ScreenshotContext &) { return signedInHome(QStringLiteral("dana"), false); }, 600},
        {QStringLiteral("side_menu_dana"), QSize(1280, 800),
         [](ScreenshotContext &) { return signedInHome(QStringLiteral("dana"), true); }, 600},
        {QStringLiteral("home_screen_omar"), QSize(1280, 800),
         [](ScreenshotContext &) { return signedInHome(QStringLiteral("omar"), false); }, 600},
        {QStringLiteral("side_menu_omar"), QSize(1280, 800),
         [](ScreenshotContext &) { return signedInHome(QStringLiteral("omar"), true); }, 600},
        {QStringLiteral("home_screen_harbor"), QSize(1280, 800),
         [](ScreenshotContext &) { return signedInHome(QStringLiteral("harbor"), false); }, 600},
        {QStringLiteral("side_menu_harbor"), QSize(1280, 800),
         [](ScreenshotContext &) { return signedInHome(QStringLiteral("harbor"), true); }, 600},
        // The demo notifications (unread, read, one linking to a ticket) in the end drawer over the home screen.
        {QStringLiteral("notification_drawer"), QSize(1280, 800),
         [](ScreenshotContext &) {
             // No sign-in takes place here. The entry opens the drawer over whatever user data is
             // stored at that moment, so its background can depend on the entries rendered earlier
             // in the run.
             std::unique_ptr<MyApp> app = root(new HomeScreen);
             // The drawer opens over the top route, which is the home screen at this point. The
             // settle time of 800 allows for the drawer to slide in and for its list to load.
             openNotificationDrawer(app->navigator()->top());
             return app;
         },
         800},
        // Dana's rooms: the direct room, the group with photos, an empty room and one while disconnected.
        {QStringLiteral("chat_room_direct"), QSize(1280, 800), chatRoomDirect, 2500},
        {QStringLiteral("chat_room_direct_narrow"), QSize(420, 800), chatRoomDirect, 2500},
        {QStringLiteral("chat_room_direct_earlier"), QSize(1280, 800), chatRoomDirectEarlier, 2600},
        {QStringLiteral("chat_room_direct_earlier_narrow"), QSize(420, 800), chatRoomDirectEarlier, 2600},
        {QStringLiteral("chat_room_group"), QSize(1280, 800), chatRoomGroup, 2500},
        {QStringLiteral("chat_room_group_narrow"), QSize(420, 800), chatRoomGroup, 2500},
        {QStringLiteral("chat_room_empty"), QSize(1280, 800), chatRoomEmpty, 1500},
        {QStringLiteral("chat_room_empty_narrow"), QSize(420, 800), chatRoomEmpty, 1500},
        {QStringLiteral("chat_room_disconnected"), QSize(1280, 800), chatRoomDisconnected, 800},
        {QStringLiteral("chat_room_disconnected_narrow"), QSize(420, 800), chatRoomDisconnected, 800},
        {QStringLiteral("chat_composer_reply_files"), QSize(1280, 800), chatComposerReplyAndFiles, 2500},
        {QStringLiteral("chat_composer_reply_files_narrow"), QSize(420, 800), chatComposerReplyAndFiles, 2500},
        {QStringLiteral("chat_composer_emoji"), QSize(1280, 800), chatComposerEmojiSheet, 2500},
        {QStringLiteral("chat_composer_emoji_narrow"), QSize(420, 800), chatComposerEmojiSheet, 2500},
        {QStringLiteral("chat_message_actions"), QSize(1280, 800), chatMessageActions, 2600},
        {QStringLiteral("chat_message_actions_narrow"), QSize(420, 800), chatMessageActions, 2600},
        {QStringLiteral("chat_delete_dialog"), QSize(1280, 800), chatDeleteDialog, 2600},
        {QStringLiteral("chat_delete_dialog_narrow"), QSize(420, 800), chatDeleteDialog, 2600},
        // Dana's rooms on the demo chat server, her lists' chips, the empty state, a failed sign-on and the new-list
        // sheet.
        {QStringLiteral("chat_list_screen"), QSize(1280, 800), chatList, 2500},
        {QStringLiteral("chat_list_screen_narrow"), QSize(420, 800), chatList, 2500},
        {QStringLiteral("chat_list_empty"), QSize(1280, 800), chatListEmpty, 2000},
        {QStringLiteral("chat_list_empty_narrow"), QSize(420, 800), chatListEmpty, 2000},
        {QStringLiteral("chat_list_error"), QSize(1280, 800), chatListError, 800},
        {QStringLiteral("chat_list_error_narrow"), QSize(420, 800), chatListError, 800},
        {QStringLiteral("chat_list_create_sheet"), QSize(1280, 800), chatListCreateSheet, 2600},
        {QStringLiteral("chat_list_create_sheet_narrow"), QSize(420, 800), chatListCreateSheet, 2600},
        {QStringLiteral("chat_contacts"), QSize(1280, 800), chatContacts, 2600},
        {QStringLiteral("chat_contacts_narrow"), QSize(420, 800), chatContacts, 2600},
        {QStringLiteral("chat_contacts_search"), QSize(1280, 800), chatContactsSearch, 2600},
        {QStringLiteral("chat_contacts_search_narrow"), QSize(420, 800), chatContactsSearch, 2600},
        {QStringLiteral("chat_contacts_busy"), QSize(1280, 800), chatContactsBusy, 2400},
        {QStringLiteral("chat_contacts_busy_narrow"), QSize(420, 800), chatContactsBusy, 2400},
        {QStringLiteral("chat_new_channel"), QSize(1280, 800), chatNewChannel, 2600},
        {QStringLiteral("chat_new_channel_narrow"), QSize(420, 800), chatNewChannel, 2600},
        {QStringLiteral("chat_new_channel_picked"), QSize(1280, 800), chatNewChannelPicked, 2300},
        {QStringLiteral("chat_new_channel_picked_narrow"), QSize(420, 800), chatNewChannelPicked, 2300},
        // A room's profile as owner and as member, its add sheet, the remove and leave questions, and the gallery.
        {QStringLiteral("chat_profile_owner"), QSize(1280, 800), chatProfileOwner, 1200},
        {QStringLiteral("chat_profile_owner_narrow"), QSize(420, 800), chatProfileOwner, 1200},
        {QStringLiteral("chat_profile_member"), QSize(1280, 800), chatProfileMember, 1200},
        {QStringLiteral("chat_profile_member_narrow"), QSize(420, 800), chatProfileMember, 1200},
        {QStringLiteral("chat_profile_add_sheet"), QSize(1280, 800), chatProfileAddSheet, 1500},
        {QStringLiteral("chat_profile_add_sheet_narrow"), QSize(420, 800), chatProfileAddSheet, 1500},
        {QStringLiteral("chat_profile_remove_dialog"), QSize(1280, 800), chatProfileRemoveDialog, 1200},
        {QStringLiteral("chat_profile_remove_dialog_narrow"), QSize(420, 800), chatProfileRemoveDialog, 1200},
        {QStringLiteral("chat_profile_leave_dialog"), QSize(1280, 800), chatProfileLeaveDialog, 1200},
        {QStringLiteral("chat_profile_leave_dialog_narrow"), QSize(420, 800), chatProfileLeaveDialog, 1200},
        {QStringLiteral("chat_image_gallery"), QSize(1280, 800), chatImageGallery, 1200},
        {QStringLiteral("chat_image_gallery_narrow"), QSize(420, 800), chatImageGallery, 1200},
        // The calls page: dana with the live demo PBX, wide and narrow, in a muted call, while a call rings; omar
        // without the PBX status access.
        {QStringLiteral("calls_screen"), QSize(1280, 800), callsScreen, 600},
        {QStringLiteral("calls_screen_narrow"), QSize(480, 900), callsScreen, 600},
        {QStringLiteral("calls_screen_in_call"), QSize(1280, 800), callsScreenInCall, 600},
        {QStringLiteral("calls_screen_incoming"), QSize(1280, 800), callsScreenIncoming, 600},
        {QStringLiteral("calls_screen_no_pbx"), QSize(1280, 800), callsScreenNoPbx, 600},
        {QStringLiteral("connectivity_bar"), QSize(1280, 800),
         [](ScreenshotContext &) { return root(new LoginScreen, new OfflineMonitor); }},
        {QStringLiteral("connectivity_bar_retrying"), QSize(1280, 800),
         [](ScreenshotContext &) {
             // Uses the offline monitor like the entry before it, because the bar is there only
             // while the root believes there is no connection. The monitor belongs to the root
             // from here on.
             std::unique_ptr<MyApp> app = root(new LoginScreen, new OfflineMonitor);
             // Sets the retrying look directly. A real retry would end as soon as the offline
             // monitor had answered, which is immediately, so the state could not be caught in a
             // picture.
             app->connectivityBar()->setRetrying(true);
             return app;
         }},
        {QStringLiteral("delete_confirmation_dialog"), QSize(1280, 800),
         [](ScreenshotContext &) {
             std::unique_ptr<MyApp> app = root(new HomeScreen);
             // This helper opens its dialog by itself and only needs the route to open over. Its
             // result is not used, as no one answers the question in the picture.
             showDeleteConfirmationDialog(app->navigator()->top());
             return app;
         }},
        {QStringLiteral("rate_limit_dialog"), QSize(1280, 800),
         [](ScreenshotContext &) {
             std::unique_ptr<MyApp> app = root(new HomeScreen);
             // Here the dialog is returned as a widget and has to be opened by the caller, unlike
             // the delete confirmation above. The call asks for top() before open() runs, so the
             // dialog is built for the home screen and then placed over it.
             app->navigator()->open(rateLimitDialog(app->navigator()->top()));
             return app;
         }},
        {QStringLiteral("rate_limit_row_customer_details"), QSize(640, 200),
         [](ScreenshotContext &) {
             // The row is a part of a page and not a route of its own, so it gets a small titled
             // page around it. The entry's size of 640 by 200 leaves just the title and the row in
             // view.
             auto *page = new TitledPage(QStringLiteral("Customer"));
             page->body()->addWidget(rateLimitDialogForCustomerDetails());
             return pushed(page);
         }},
        {QStringLiteral("single_selection_dialog"), QSize(1280, 800),
         [](ScreenshotContext &context) { return selectionDialog(context, QString()); }},
        {QStringLiteral("single_selection_dialog_search"), QSize(1280, 800),
         [](ScreenshotContext &context) { return selectionDialog(context, QStringLiteral("gr")); }},
        {QStringLiteral("components"), QSize(1280, 800),
         [](ScreenshotContext &context) { return pushed(componentGallery(context)); }},
        {QStringLiteral("snack_bar"), QSize(1280, 800),
         [](ScreenshotContext &) {
             std::unique_ptr<MyApp> app = root(new HomeScreen);
             // The bar is taken from the shared Bars collection, so the picture follows changes to
             // the wording or colours made there. Showing it needs the root's messenger, not the
             // navigator.
             app->messenger()->showSnackBar(Bars::updated());
             return app;
         }},
        {QStringLiteral("snack_bar_rate_limited"), QSize(1280, 800),
         [](ScreenshotContext &) {
             std::unique_ptr<MyApp> app = root(new HomeScreen);
             // Same set-up as the entry above with another bar from the same collection; the two
             // pictures side by side show how the variants differ.
             app->messenger()->showSnackBar(Bars::rateLimited());
             return app;
         }},
        {QStringLiteral("snack_bar_action"), QSize(1280, 800), actionSnackBar},
        {QStringLiteral("snack_bar_sticky"), QSize(1280, 800), stickySnackBar},
        {QStringLiteral("failed_login_toast"), QSize(1280, 800),
         [](ScreenshotContext &) {
             std::unique_ptr<MyApp> app = root(new LoginScreen);
             // The toast is given no window or route, so the root is built first for it to appear
             // on.
             displayToast();
             return app;
         }},
        {QStringLiteral("processing_dialog"), QSize(1280, 800),
         [](ScreenshotContext &) {
             // Static so that the object still exists after the lambda has returned. The dialog is
             // pictured later, and a local object would be destroyed before that. It is created on
             // the first use of this entry and then kept until the program ends.
             static AccountScreens screens;
             std::unique_ptr<MyApp> app = root(new HomeScreen);
             // The dialog is left open on purpose: nothing closes it, so the picture shows the
             // waiting state however long the entry takes to settle.
             screens.showProcessing(app->navigator()->top());
             return app;
         }},
        {QStringLiteral("queue_connection_alert"), QSize(1280, 800),
         [](ScreenshotContext &) {
             // Works on the returned list and not on the stored box, because
             // buildConnectionAlert() takes the items as an argument.
             QList<QueueItem> unfinished = seedDemoOutbox();
             // Drops the two finished requests, which leaves four of the six: three pending and
             // one failed. The alert is about work still to be sent, so finished items have no
             // place in it.
             unfinished.removeIf([](const QueueItem &item) { return item.state == QueueStates::done; });
             // At most three are kept, taken from the front. As the seeds run from new to old,
             // these are the pending Customer, TicketNote and Ticket requests, and the failed one
             // falls away. mid() copes with a shorter list by returning what is there.
             unfinished = unfinished.mid(0, 3);
             std::unique_ptr<MyApp> app = root(new HomeScreen);
             // Spelled out here because the alert arrives as a bare widget. Without options it
             // would be opened like an ordinary page and not as a dialog.
             RouteOptions options;
             options.kind = RouteKind::Dialog;
             // The alert has to be answered, so pressing beside it must not close it.
             options.dismissible = false;
             // Black with an alpha of 178 out of 255, about 70 percent, so the home screen stays
             // faintly visible behind the alert.
             options.barrierColor = QColor(0, 0, 0, 178);
             // The count is taken from the shortened list, so it reads 3 and agrees with the
             // number of requests listed below it. The cast is needed because QList sizes are
             // wider than int.
             app->navigator()->open(buildConnectionAlert(int(unfinished.size()), unfinished), options);
             return app;
         }},
        {QStringLiteral("queue_details_bottom_sheet"), QSize(1280, 800),
         [](ScreenshotContext &) {
             // The result is ignored; what counts is that the box is filled before the sheet is
             // opened, since the sheet gets only the navigator and has to read the requests
             // itself.
             seedDemoOutbox();
             std::unique_ptr<MyApp> app = root(new HomeScreen);
             // Takes the navigator and not the top route, so the sheet is opened by the helper.
             // The settle time of 400 covers its reading of the box and its way onto the screen.
             showQueueDetails(app->navigator());
             return app;
         },
         400},
        {QStringLiteral("queue_control_panel"), QSize(1280, 800),
         [](ScreenshotContext &) {
             // The seeding is complete before the panel is constructed, so the panel meets all six
             // requests however early it starts to load.
             seedDemoOutbox();
             return pushed(new QueueControlPanelScreen);
         },
         400},
        {QStringLiteral("queue_control_panel_filter_sheet"), QSize(1280, 800),
         [](ScreenshotContext &) {
             seedDemoOutbox();
             // Kept as the concrete type, because the loading and the filter sheet are started on
             // the panel itself further down.
             auto *panel = new QueueControlPanelScreen;
             std::unique_ptr<QWidget> app = pushed(panel);
             // The queue is loaded and waited for before the sheet is built, so the sheet is made
             // from a filled panel. The panel may load by itself too, but nothing here would say
             // when that is done.
             QCoro::waitFor(panel->_loadQueue());
             // Called after the panel is in the navigator, so the sheet opens over it. This is the
             // only difference from the entry before, which shows the same panel without the
             // sheet.
             panel->_buildFilterSheet();
             return app;
         },
         400},
        {QStringLiteral("image_editor"), QSize(1280, 800),
         [](ScreenshotContext &) { return pushed(new ImageEditorPage(samplePicture())); }},
        // Profile, settings and language choice.
        {QStringLiteral("profile_screen"), QSize(1280, 800), [](ScreenshotContext &) { return profile(0); }, 400},
        {QStringLiteral("profile_screen_security"), QSize(1280, 800), [](ScreenshotContext &) { return profile(1); },
         600},
        {QStringLiteral("settings_screen"), QSize(1280, 800), [](ScreenshotContext &) { return settings(false); }},
        {QStringLiteral("language_sheet"), QSize(1280, 800), [](ScreenshotContext &) { return settings(true); }},
        // List screen components, wide and narrow (run with --lang ar for the Arabic ones).
        {QStringLiteral("list_table"), QSize(1280, 800), listComponentsTable, 500},
        {QStringLiteral("list_table_narrow"), QSize(900, 800), listComponentsTable, 500},
        {QStringLiteral("list_frame_wide"), QSize(1280, 800), listComponentsFrame, 800},
        {QStringLiteral("list_frame_narrow"), QSize(760, 800), listComponentsFrame, 800},
        {QStringLiteral("list_form_fields"), QSize(1280, 800), listComponentsForms, 600},
        {QStringLiteral("list_form_fields_narrow"), QSize(600, 900), listComponentsForms, 600},
        {QStringLiteral("list_panels"), QSize(1280, 800), listComponentsPanels},
        {QStringLiteral("list_panels_narrow"), QSize(600, 900), listComponentsPanels},
        // log, FAQ and terms pages
        {QStringLiteral("log_screen"), QSize(1280, 800),
         [](ScreenshotContext &) {
             // The files are complete before the log screen is constructed, so its list holds
             // three days: today from the log writer and two older ones of different sizes.
             writeSampleLogs();
             return pushed(new LogScreen);
         },
         400},
        {QStringLiteral("logs_configurations_screen"), QSize(1280, 800),
         [](ScreenshotContext &) { return pushed(new LogsConfigurationsScreen); }, 400},
        {QStringLiteral("faq_screen"), QSize(1280, 800), [](ScreenshotContext &) { return pushed(new FAQScreen); },
         800},
        // home dashboard: staff cards in a row (scrolling sideways at 1280) and in the carousel (also at
        // 420), the customer panel's three forms, the gauge
        {QStringLiteral("dashboard_staff_wide"), QSize(1400, 900), [](ScreenshotContext &) { return staffDashboard(); },
         1800},
        {QStringLiteral("dashboard_staff_row_scrolling"), QSize(1280, 900),
         [](ScreenshotContext &) { return staffDashboard(); }, 1800},
        {QStringLiteral("dashboard_staff_carousel"), QSize(1000, 900),
         [](ScreenshotContext &) { return staffDashboard(); }, 1800},
        {QStringLiteral("dashboard_staff_carousel_narrow"), QSize(420, 900),
         [](ScreenshotContext &) { return staffDashboard(); }, 1800},
        {QStringLiteral("dashboard_customer_default_images"), QSize(1000, 900),
         [](ScreenshotContext &) { return customerDashboard({}); }, 800},
        {QStringLiteral("dashboard_customer_single_image"), QSize(1000, 900),
         [](ScreenshotContext &) { return customerDashboard({QStringLiteral("carousel/featured.jpg")}); }, 800},
        {QStringLiteral("dashboard_customer_carousel"), QSize(1000, 900),
         [](ScreenshotContext &) {
             // Two pictures, the smallest number that makes a carousel. Together with the empty
             // list and the single picture in the entries above, this covers the three forms of
             // the customer panel.
             return customerDashboard({QStringLiteral("carousel/one.jpg"), QStringLiteral("carousel/two.jpg")});
         },
         800},
        {QStringLiteral("dashboard_gauge"), QSize(800, 300), [](ScreenshotContext &) { return gaugeGallery(); }},
        // date, date-range and time dialogs
        {QStringLiteral("date_dialog"), QSize(1280, 800), dateDialogShown},
        {QStringLiteral("date_dialog_selectable_days"), QSize(1280, 800), dateDialogWithRule},
        {QStringLiteral("date_range_dialog"), QSize(1280, 800), dateRangeDialogShown},
        {QStringLiteral("time_dialog"), QSize(1280, 800), timeDialogShown},
        {QStringLiteral("refund_policy_screen"), QSize(1280, 800),
         [](ScreenshotContext &context) {
             // The page shows the name of the organisation, so it is stored before the page is
             // built. It is taken from the demo seed, which keeps it in step with the other
             // pictures. The value replaces a name stored by an earlier sign-in. Both at() calls
             // require their keys, so the seed must contain an organisation with a name.
             QCoro::waitFor(CacheHelper::saveData(QStringLiteral("organizationName"),
                                                  context.demo.seed().at("organization").as_object().at("name")));
             // Built after the name has been stored. The entry needs no settle time, because the
             // value is already there when the page is constructed.
             return pushed(new RefundPolicyScreen);
         }},
        // saved-filter editors
        {QStringLiteral("ticket_filter_editor"), QSize(1280, 900),
         [](ScreenshotContext &) { return filterEditor(new TicketCreateFilterScreen, false); }, 500},
        {QStringLiteral("ticket_filter_editor_tick_dialog"), QSize(1280, 900),
         [](ScreenshotContext &) { return filterEditor(new TicketCreateFilterScreen, true); }, 700},
        {QStringLiteral("task_filter_editor"), QSize(1280, 800),
         [](ScreenshotContext &) { return filterEditor(new TaskCreateFilterScreen, false); }, 500},
        {QStringLiteral("leads_filter_editor"), QSize(1280, 800),
         [](ScreenshotContext &) { return filterEditor(new LeadsCreateFilterScreen, false); }, 500},
        {QStringLiteral("sms_filter_editor"), QSize(1280, 800),
         [](ScreenshotContext &) { return filterEditor(new SmsChatCreateFilterScreen, false); }, 500},
        // App bars, shift sheet, address blocks and invoice card
        {QStringLiteral("app_bars"), QSize(1280, 800), appBarsGallery, 500},
        {QStringLiteral("home_bar_staff"), QSize(1280, 400),
         [](ScreenshotContext &context) { return homeBarFor(context, QStringLiteral("Staff"), true); }, 600},
        {QStringLiteral("home_bar_administrator"), QSize(1280, 400),
         [](ScreenshotContext &context) { return homeBarFor(context, QStringLiteral("Administrator"), false); }},
        {QStringLiteral("home_bar_customer"), QSize(1280, 400),
         [](ScreenshotContext &context) { return homeBarFor(context, QStringLiteral("Customer"), true); }, 600},
        {QStringLiteral("shift_actions_sheet"), QSize(1280, 800), shiftActionsSheet, 600},
        {QStringLiteral("address_blocks"), QSize(1280, 900), addressBlocks, 800},
        {QStringLiteral("address_blocks_narrow"), QSize(700, 1000), addressBlocks, 800},
        {QStringLiteral("invoice_card_overview"), QSize(800, 600), invoiceCards},
        {QStringLiteral("bundled_pictures"), QSize(1280, 800), picturesGallery},
        // Labelled drop-downs, text field limits and the tick dialog's variants
        {QStringLiteral("form_pieces_fields"), QSize(1000, 800), formPiecesFields, 400},
        {QStringLiteral("form_pieces_roles_dialog"), QSize(1000, 800), formPiecesRolesDialog, 400},
        {QStringLiteral("form_pieces_notify_dialog"), QSize(1000, 800), formPiecesNotifyDialog, 400},
        {QStringLiteral("form_pieces_owners_dialog"), QSize(1000, 800), formPiecesOwnersDialog, 400},
        // shimmer cards, list frame options, the footer alone, a draggable sheet
        {QStringLiteral("shimmer_cards"), QSize(1000, 600), shimmerCardsGallery},
        {QStringLiteral("list_frame_options_wide"), QSize(1280, 800), listFrameOptionsGallery, 800},
        {QStringLiteral("list_frame_options_narrow"), QSize(760, 800), listFrameOptionsGallery, 800},
        {QStringLiteral("list_frame_options_loading"), QSize(760, 800), listFrameOptionsLoading},
        {QStringLiteral("list_frame_options_empty"), QSize(1280, 800), listFrameOptionsEmpty, 800},
        {QStringLiteral("list_footer_alone"), QSize(900, 600), listFooterAlone, 800},
        {QStringLiteral("bottom_sheet_draggable"), QSize(1000, 800), draggableSheetGallery, 400},
        // voice recorder, voice-note cards and initials avatars
        {QStringLiteral("chat_widgets"), QSize(1280, 800), chatWidgetsGallery, 600},
        {QStringLiteral("chat_widgets_narrow"), QSize(420, 1300), chatWidgetsGallery, 600},
        // new fax and further fax
        {QStringLiteral("fax_create_empty"), QSize(1280, 800), faxCreateEmpty, 400},
        {QStringLiteral("fax_create_empty_narrow"), QSize(600, 1000), faxCreateEmpty, 400},
        {QStringLiteral("fax_create_document"), QSize(1280, 800), faxCreateWithDocument, 400},
        {QStringLiteral("fax_create_document_narrow"), QSize(600, 1000), faxCreateWithDocument, 400},
        {QStringLiteral("fax_create_sheet"), QSize(1280, 800), faxCreateSheet, 400},
        {QStringLiteral("fax_create_sheet_narrow"), QSize(600, 1000), faxCreateSheet, 400},
        {QStringLiteral("fax_message_create_empty"), QSize(1280, 800), faxMessageCreateEmpty},
        {QStringLiteral("fax_message_create_empty_narrow"), QSize(600, 1000), faxMessageCreateEmpty},
        {QStringLiteral("fax_message_create_document"), QSize(1280, 800), faxMessageCreateWithDocument},
        {QStringLiteral("fax_message_create_document_narrow"), QSize(600, 1000), faxMessageCreateWithDocument},
        {QStringLiteral("fax_message_create_sheet"), QSize(1280, 800), faxMessageCreateSheet},
        {QStringLiteral("fax_message_create_sheet_narrow"), QSize(600, 1000), faxMessageCreateSheet},
        // new SMS conversation and the send-fax and send-SMS buttons
        // the SMS list wide and narrow, a conversation with and without its drawer
        {QStringLiteral("sms_list_table"), QSize(1280, 800), smsList, 1000},
        {QStringLiteral("sms_list_cards"), QSize(600, 1000), smsList, 1000},
        {QStringLiteral("sms_conversation"), QSize(1280, 800), smsConversation, 1500},
        {QStringLiteral("sms_conversation_drawer"), QSize(1280, 800), smsConversationDrawer, 1500},
        {QStringLiteral("sms_create_empty"), QSize(1280, 800), smsCreateEmpty},
        {QStringLiteral("sms_create_empty_narrow"), QSize(600, 1000), smsCreateEmpty},
        {QStringLiteral("sms_create_customer"), QSize(1280, 800), smsCreateForCustomer, 400},
        {QStringLiteral("sms_create_customer_narrow"), QSize(600, 1000), smsCreateForCustomer, 400},
        {QStringLiteral("sms_create_invalid_number"), QSize(1280, 800), smsCreateInvalidNumber},
        {QStringLiteral("sms_create_invalid_number_narrow"), QSize(600, 1000), smsCreateInvalidNumber},
        {QStringLiteral("sms_create_country_search"), QSize(1280, 800), smsCreateCountrySearch},
        {QStringLiteral("sms_create_country_search_narrow"), QSize(600, 1000), smsCreateCountrySearch},
        {QStringLiteral("send_actions"), QSize(1280, 800), sendActionsGallery},
        {QStringLiteral("send_actions_narrow"), QSize(600, 1000), sendActionsGallery},
        // fax conversations: the list, a conversation, one fax, its note and the preview
        {QStringLiteral("fax_list_table"), QSize(1280, 800), faxList, 1000},
        {QStringLiteral("fax_list_cards"), QSize(600, 1000), faxList, 1000},
        {QStringLiteral("fax_details_wide"), QSize(1280, 900), faxDetails, 600},
        {QStringLiteral("fax_details_narrow"), QSize(600, 1000), faxDetails, 600},
        {QStringLiteral("fax_message_details_wide"), QSize(1280, 800), faxMessageDetails, 600},
        {QStringLiteral("fax_message_details_narrow"), QSize(600, 1000), faxMessageDetails, 600},
        {QStringLiteral("fax_note_warning_wide"), QSize(1280, 800), faxNoteWarning, 600},
        {QStringLiteral("fax_note_warning_narrow"), QSize(600, 1000), faxNoteWarning, 600},
        {QStringLiteral("fax_preview_wide"), QSize(1280, 800), faxPreview, 600},
        {QStringLiteral("fax_preview_narrow"), QSize(600, 1000), faxPreview, 600},
        // quote list, quote details and the document page with its "Open" bar
        {QStringLiteral("quote_list_wide"), QSize(1280, 800), quoteListGallery, 800},
        {QStringLiteral("quote_list_narrow"), QSize(760, 900), quoteListGallery, 800},
        {QStringLiteral("quote_details_wide"), QSize(1280, 900), quoteDetailsGallery, 600},
        {QStringLiteral("quote_details_narrow"), QSize(760, 900), quoteDetailsGallery, 600},
        {QStringLiteral("document_page_wide"), QSize(1280, 800), documentPageGallery, 400},
        {QStringLiteral("document_page_narrow"), QSize(760, 800), documentPageGallery, 400},
        // the quote create form empty and under "New Leads" with two lines, the edit form of a demo quote
        {QStringLiteral("quote_create_form"), QSize(1280, 900), quoteCreateEmpty, 600},
        {QStringLiteral("quote_create_form_narrow"), QSize(560, 1000), quoteCreateEmpty, 600},
        {QStringLiteral("quote_create_form_new_leads"), QSize(1280, 2900), quoteCreateNewLeads, 600},
        {QStringLiteral("quote_create_form_new_leads_narrow"), QSize(560, 3000), quoteCreateNewLeads, 600},
        {QStringLiteral("quote_edit_form"), QSize(1280, 2150), quoteEditForm, 800},
        {QStringLiteral("quote_edit_form_narrow"), QSize(560, 2300), quoteEditForm, 800},
        // task create and edit forms, the owners dialog; wide and narrow
        {QStringLiteral("task_create_form"), QSize(1280, 1000), taskCreateForm, 600},
        {QStringLiteral("task_create_form_narrow"), QSize(560, 1000), taskCreateForm, 600},
        {QStringLiteral("task_create_form_project"), QSize(1280, 1000), taskCreateFormFromProject, 600},
        {QStringLiteral("task_create_form_project_narrow"), QSize(560, 1000), taskCreateFormFromProject, 600},
        {QStringLiteral("task_edit_form"), QSize(1280, 1000), taskEditForm, 600},
        {QStringLiteral("task_edit_form_narrow"), QSize(560, 1000), taskEditForm, 600},
        {QStringLiteral("task_owners_dialog"), QSize(1280, 1000), taskOwnersDialog, 900},
        {QStringLiteral("task_owners_dialog_narrow"), QSize(560, 1000), taskOwnersDialog, 900},
        // a demo task's details in both tabs and the note form; wide and narrow
        {QStringLiteral("task_details_wide"), QSize(1280, 900), taskDetailsTab, 800},
        {QStringLiteral("task_details_narrow"), QSize(560, 1000), taskDetailsTab, 800},
        {QStringLiteral("task_details_notes_wide"), QSize(1280, 900), taskNotesTab, 800},
        {QStringLiteral("task_details_notes_narrow"), QSize(560, 1000), taskNotesTab, 800},
        {QStringLiteral("task_note_form_wide"), QSize(1280, 800), taskNoteForm, 300},
        {QStringLiteral("task_note_form_narrow"), QSize(560, 900), taskNoteForm, 300},
        // the lead create form empty and filled, the edit form of a demo lead, the attachment sheet
        {QStringLiteral("lead_create_form"), QSize(1280, 2000), leadCreateForm, 600},
        {QStringLiteral("lead_create_form_narrow"), QSize(560, 2200), leadCreateForm, 600},
        {QStringLiteral("lead_create_form_filled"), QSize(1280, 3500), leadCreateFormFilled, 600},
        {QStringLiteral("lead_create_form_filled_narrow"), QSize(560, 3900), leadCreateFormFilled, 600},
        {QStringLiteral("lead_edit_form"), QSize(1280, 3700), leadEditForm, 900},
        {QStringLiteral("lead_edit_form_narrow"), QSize(560, 4100), leadEditForm, 900},
        {QStringLiteral("lead_attachment_sheet"), QSize(1280, 1000), leadAttachmentSheet, 600},
        {QStringLiteral("lead_attachment_sheet_narrow"), QSize(560, 1000), leadAttachmentSheet, 600},
        // the lead list with its search open, the details of a business and of a person
        {QStringLiteral("lead_list_wide"), QSize(1280, 800), leadListSearching, 1200},
        {QStringLiteral("lead_list_narrow"), QSize(760, 1000), leadListSearching, 1200},
        {QStringLiteral("lead_details_business"), QSize(1280, 2400), leadDetailsBusiness, 1200},
        {QStringLiteral("lead_details_business_narrow"), QSize(560, 2600), leadDetailsBusiness, 1200},
        {QStringLiteral("lead_details_person"), QSize(1280, 2000), leadDetailsPerson, 1200},
        // the lead notes tab with notes, empty and in error, a note's sheet, and the note form
        {QStringLiteral("lead_notes_notes"), QSize(1280, 1000),
         [](ScreenshotContext &context) { return leadNotesGallery(context, LeadNotesShot::notes); }, 1500},
        {QStringLiteral("lead_notes_notes_narrow"), QSize(420, 1000),
         [](ScreenshotContext &context) { return leadNotesGallery(context, LeadNotesShot::notes); }, 1500},
        {QStringLiteral("lead_notes_empty"), QSize(1280, 1000),
         [](ScreenshotContext &context) { return leadNotesGallery(context, LeadNotesShot::empty); }, 1500},
        {QStringLiteral("lead_notes_empty_narrow"), QSize(420, 1000),
         [](ScreenshotContext &context) { return leadNotesGallery(context, LeadNotesShot::empty); }, 1500},
        {QStringLiteral("lead_notes_error"), QSize(1280, 1000),
         [](ScreenshotContext &context) { return leadNotesGallery(context, LeadNotesShot::error); }, 1500},
        {QStringLiteral("lead_notes_error_narrow"), QSize(420, 1000),
         [](ScreenshotContext &context) { return leadNotesGallery(context, LeadNotesShot::error); }, 1500},
        {QStringLiteral("lead_notes_sheet"), QSize(1280, 1000),
         [](ScreenshotContext &context) { return leadNotesGallery(context, LeadNotesShot::sheet); }, 1500},
        {QStringLiteral("lead_notes_sheet_narrow"), QSize(420, 1000),
         [](ScreenshotContext &context) { return leadNotesGallery(context, LeadNotesShot::sheet); }, 1500},
        {QStringLiteral("lead_note_form_chips"), QSize(1280, 900),
         [](ScreenshotContext &context) { return leadNoteFormGallery(context, false); }, 1000},
        {QStringLiteral("lead_note_form_chips_narrow"), QSize(420, 900),
         [](ScreenshotContext &context) { return leadNoteFormGallery(context, false); }, 1000},
        {QStringLiteral("lead_note_form_dialog"), QSize(1280, 900),
         [](ScreenshotContext &context) { return leadNoteFormGallery(context, true); }, 1000},
        {QStringLiteral("lead_note_form_dialog_narrow"), QSize(420, 900),
         [](ScreenshotContext &context) { return leadNoteFormGallery(context, true); }, 1000},
        // the task list: table, cards, loading, empty and busy; a project with sub-tasks and notes
        {QStringLiteral("task_list_wide"), QSize(1280, 800), taskList, 1000},
        {QStringLiteral("task_list_narrow"), QSize(760, 900), taskList, 1000},
        {QStringLiteral("task_list_loading"), QSize(1280, 800), taskListLoading, 600},
        {QStringLiteral("task_list_empty"), QSize(1280, 800), taskListEmpty, 1000},
        {QStringLiteral("task_list_busy"), QSize(1280, 800), taskListBusy, 1000},
        {QStringLiteral("task_project_details_wide"), QSize(1280, 1600), taskProjectDetails, 800},
        {QStringLiteral("task_project_details_narrow"), QSize(560, 1900), taskProjectDetails, 800},
        // the customer list: table, cards, no customer, the add-payment sheet
        {QStringLiteral("customer_list_table"), QSize(1280, 800), customerListGallery, 800},
        {QStringLiteral("customer_list_cards"), QSize(700, 900), customerListGallery, 800},
        {QStringLiteral("customer_add_payment_sheet"), QSize(700, 900), addPaymentSheetGallery, 800},
        {QStringLiteral("customer_list_empty"), QSize(1280, 800), customerListEmptyGallery, 800},
        // the customer create form, opened up, its progress dialog and the edit form; tall to show the groups
        {QStringLiteral("customer_create_form"), QSize(1280, 1000), customerCreateForm, 800},
        {QStringLiteral("customer_create_form_narrow"), QSize(420, 1000), customerCreateForm, 800},
        {QStringLiteral("customer_create_form_opened"), QSize(1280, 4200), customerCreateFormOpened, 800},
        {QStringLiteral("customer_create_form_opened_narrow"), QSize(420, 4300), customerCreateFormOpened, 800},
        {QStringLiteral("customer_create_progress"), QSize(1280, 800), customerCreateProgress, 800},
        {QStringLiteral("customer_create_progress_narrow"), QSize(420, 800), customerCreateProgress, 800},
        {QStringLiteral("customer_edit_form"), QSize(1280, 3400), customerEditForm, 800},
        {QStringLiteral("customer_edit_form_narrow"), QSize(420, 3800), customerEditForm, 800},
        // the employee form: create, edit, the marks after an empty save, the roles dialog; tall to show it whole
        {QStringLiteral("employee_create_form"), QSize(1280, 2350), employeeCreateForm, 800},
        {QStringLiteral("employee_create_form_narrow"), QSize(600, 2550), employeeCreateForm, 800},
        {QStringLiteral("employee_edit_form"), QSize(1280, 2250), employeeEditForm, 800},
        {QStringLiteral("employee_edit_form_narrow"), QSize(600, 2450), employeeEditForm, 800},
        {QStringLiteral("employee_form_marked"), QSize(1280, 2350), employeeFormMarked, 900},
        {QStringLiteral("employee_form_marked_narrow"), QSize(600, 2550), employeeFormMarked, 900},
        {QStringLiteral("employee_roles_dialog"), QSize(1280, 900), employeeRolesDialog, 900},
        {QStringLiteral("employee_roles_dialog_narrow"), QSize(600, 900), employeeRolesDialog, 900},
        // the employee list, both details tabs, a note's picture and the note form
        {QStringLiteral("employee_list_table"), QSize(1280, 800), employeeList, 1000},
        {QStringLiteral("employee_list_cards"), QSize(600, 1000), employeeList, 1000},
        {QStringLiteral("employee_details"), QSize(1280, 1100), employeeDetails, 800},
        {QStringLiteral("employee_details_narrow"), QSize(600, 1300), employeeDetails, 800},
        {QStringLiteral("employee_details_notes"), QSize(1280, 900), employeeDetailsNotes, 1000},
        {QStringLiteral("employee_details_notes_narrow"), QSize(600, 1000), employeeDetailsNotes, 1000},
        {QStringLiteral("employee_note_image"), QSize(1280, 800), employeeNoteImage, 800},
        {QStringLiteral("employee_note_image_narrow"), QSize(600, 900), employeeNoteImage, 800},
        {QStringLiteral("employee_note_form"), QSize(1280, 800), employeeNoteForm},
        {QStringLiteral("employee_note_form_narrow"), QSize(600, 900), employeeNoteForm},
        // the teams: the list, details, the form in both modes with its members dialog; the user's own teams
        {QStringLiteral("team_list_wide"), QSize(1280, 800), teamList, 1000},
        {QStringLiteral("team_list_narrow"), QSize(600, 1000), teamList, 1000},
        {QStringLiteral("team_details"), QSize(1280, 800), teamDetails, 800},
        {QStringLiteral("team_details_narrow"), QSize(600, 1000), teamDetails, 800},
        {QStringLiteral("team_create_form"), QSize(1280, 800), teamCreateForm, 800},
        {QStringLiteral("team_create_form_narrow"), QSize(600, 1000), teamCreateForm, 800},
        {QStringLiteral("team_edit_form"), QSize(1280, 800), teamEditForm, 800},
        {QStringLiteral("team_edit_form_narrow"), QSize(600, 1000), teamEditForm, 800},
        {QStringLiteral("team_members_dialog"), QSize(1280, 900), teamMembersDialog, 900},
        {QStringLiteral("team_members_dialog_narrow"), QSize(600, 900), teamMembersDialog, 900},
        {QStringLiteral("teams_information_screen"), QSize(1280, 1000), myTeams, 1000},
        {QStringLiteral("teams_information_screen_narrow"), QSize(600, 1200), myTeams, 1000},
        {QStringLiteral("teams_information_empty"), QSize(1280, 800), myTeamsEmpty, 800},
        {QStringLiteral("teams_information_busy"), QSize(1280, 800), myTeamsBusy, 800},
        // the actual timesheets: the list, a timesheet's calendar with a chosen day, a day without assignments
        {QStringLiteral("timesheet_list_table"), QSize(1280, 800), timesheetList, 1000},
        {QStringLiteral("timesheet_list_cards"), QSize(600, 1000), timesheetList, 1000},
        {QStringLiteral("timesheet_calendar"), QSize(1280, 1200), timesheetCalendar, 1000},
        {QStringLiteral("timesheet_calendar_narrow"), QSize(600, 1300), timesheetCalendar, 1000},
        {QStringLiteral("timesheet_calendar_empty_day"), QSize(1280, 1000), timesheetEmptyDay, 1000},
        // the schedule: the month with its markers, the day details with every card and with none, a reminder's link
        {QStringLiteral("schedule_month"), QSize(1280, 1000), scheduleMonth, 1000},
        {QStringLiteral("schedule_month_narrow"), QSize(600, 1000), scheduleMonth, 1000},
        {QStringLiteral("day_details"), QSize(1280, 1600), dayDetails, 600},
        {QStringLiteral("day_details_narrow"), QSize(600, 1800), dayDetails, 600},
        {QStringLiteral("day_details_empty"), QSize(1280, 600), dayDetailsEmpty, 400},
        {QStringLiteral("day_details_empty_narrow"), QSize(600, 600), dayDetailsEmpty, 400},
        {QStringLiteral("open_link_page"), QSize(1280, 600), openLinkPage, 400},
        {QStringLiteral("open_link_page_narrow"), QSize(600, 600), openLinkPage, 400},
        // time-off requests: both tabs, an own view without requests, the form's marks
        {QStringLiteral("time_off_list_team"), QSize(1280, 1400), timeOffListTeam, 1000},
        {QStringLiteral("time_off_list_team_narrow"), QSize(600, 1800), timeOffListTeam, 1000},
        {QStringLiteral("time_off_list_mine"), QSize(1280, 1000), timeOffListMine, 1200},
        {QStringLiteral("time_off_list_mine_narrow"), QSize(600, 1400), timeOffListMine, 1200},
        {QStringLiteral("time_off_list_empty"), QSize(1280, 900), timeOffListEmpty, 1200},
        {QStringLiteral("time_off_list_empty_narrow"), QSize(600, 1000), timeOffListEmpty, 1200},
        {QStringLiteral("time_off_form_marked"), QSize(1280, 900), timeOffFormMarked, 900},
        {QStringLiteral("time_off_form_marked_narrow"), QSize(600, 1000), timeOffFormMarked, 900},
        // the delivery control form: new, a weekly recurring plan, its tick dialog and its time dialog
        {QStringLiteral("delivery_form_new"), QSize(1280, 1400), deliveryFormNew, 1200},
        {QStringLiteral("delivery_form_new_narrow"), QSize(480, 1500), deliveryFormNew, 1200},
        {QStringLiteral("delivery_form_edit_recurring"), QSize(1280, 2800), deliveryFormEditRecurring, 1200},
        {QStringLiteral("delivery_form_edit_recurring_narrow"), QSize(480, 3000), deliveryFormEditRecurring, 1200},
        {QStringLiteral("delivery_form_multi_select"), QSize(1280, 1000), deliveryFormMultiSelect, 1500},
        {QStringLiteral("delivery_form_multi_select_narrow"), QSize(480, 1000), deliveryFormMultiSelect, 1500},
        {QStringLiteral("delivery_form_time_dialog"), QSize(1280, 1000), deliveryFormTimeDialog, 1500},
        {QStringLiteral("delivery_form_time_dialog_narrow"), QSize(480, 1000), deliveryFormTimeDialog, 1500},
        // delivery cards of every kind, their sheets, the photo viewer and the board's sheets
        {QStringLiteral("delivery_cards"), QSize(1280, 1500), deliveryCards, 1200},
        {QStringLiteral("delivery_cards_narrow"), QSize(480, 3400), deliveryCardsNarrow, 1200},
        {QStringLiteral("delivery_card_details"), QSize(1280, 1000), deliveryCardDetails, 1500},
        {QStringLiteral("delivery_card_details_narrow"), QSize(480, 1000), deliveryCardDetails, 1500},
        {QStringLiteral("delivery_card_plan_details"), QSize(1280, 1000), deliveryCardPlanDetails, 1200},
        {QStringLiteral("delivery_card_plan_details_narrow"), QSize(480, 1000), deliveryCardPlanDetails, 1200},
        {QStringLiteral("delivery_photo_sheet"), QSize(1280, 800), deliveryPhotoSheet, 1200},
        {QStringLiteral("delivery_photo_sheet_narrow"), QSize(480, 800), deliveryPhotoSheet, 1200},
        {QStringLiteral("delivery_image_viewer"), QSize(1280, 800), deliveryImageViewer, 1500},
        {QStringLiteral("delivery_image_viewer_narrow"), QSize(480, 800), deliveryImageViewer, 1500},
        {QStringLiteral("delivery_board_details"), QSize(1280, 900), deliveryBoardDetails, 1200},
        {QStringLiteral("delivery_board_details_narrow"), QSize(480, 900), deliveryBoardDetails, 1200},
        {QStringLiteral("delivery_quick_actions"), QSize(1280, 800), deliveryQuickActions, 1200},
        {QStringLiteral("delivery_quick_actions_narrow"), QSize(480, 800), deliveryQuickActions, 1200},
        // the delivery control board, its sheet and empty state; a type's list with chips, its sheet and no match
        {QStringLiteral("delivery_board"), QSize(1280, 1300), deliveryBoard, 1500},
        {QStringLiteral("delivery_board_narrow"), QSize(480, 1300), deliveryBoard, 1500},
        {QStringLiteral("delivery_board_filter_sheet"), QSize(1280, 900), deliveryBoardFilterSheet, 1500},
        {QStringLiteral("delivery_board_filter_sheet_narrow"), QSize(480, 900), deliveryBoardFilterSheet, 1500},
        {QStringLiteral("delivery_board_empty"), QSize(1280, 800), deliveryBoardEmpty, 1500},
        {QStringLiteral("delivery_type_list"), QSize(1280, 1300), deliveryTypeList, 1500},
        {QStringLiteral("delivery_type_list_narrow"), QSize(480, 1300), deliveryTypeList, 1500},
        {QStringLiteral("delivery_type_filter_sheet"), QSize(1280, 900), deliveryTypeFilterSheet, 1500},
        {QStringLiteral("delivery_type_filter_sheet_narrow"), QSize(480, 900), deliveryTypeFilterSheet, 1500},
        {QStringLiteral("delivery_type_no_match"), QSize(1280, 800), deliveryTypeNoMatch, 1500},
        // the vendor forms, empty and with a demo vendor, and the billing placeholder
        {QStringLiteral("vendor_create_form"), QSize(1280, 1600), vendorCreateForm, 800},
        {QStringLiteral("vendor_create_form_narrow"), QSize(480, 1700), vendorCreateForm, 800},
        {QStringLiteral("vendor_edit_form"), QSize(1280, 3000), vendorEditForm, 800},
        {QStringLiteral("vendor_edit_form_narrow"), QSize(480, 3200), vendorEditForm, 800},
        // the vendor invoice forms, with attachments and with a demo invoice, and the invoice cards
        {QStringLiteral("vendor_invoice_create_form"), QSize(1280, 1300), vendorInvoiceCreateForm, 800},
        {QStringLiteral("vendor_invoice_create_form_narrow"), QSize(480, 1300), vendorInvoiceCreateForm, 800},
        {QStringLiteral("vendor_invoice_edit_form"), QSize(1280, 1300), vendorInvoiceEditForm, 1000},
        {QStringLiteral("vendor_invoice_edit_form_narrow"), QSize(480, 1300), vendorInvoiceEditForm, 1000},
        {QStringLiteral("vendor_invoice_cards"), QSize(1280, 760), vendorInvoiceCards, 400},
        {QStringLiteral("vendor_invoice_cards_narrow"), QSize(480, 1500), vendorInvoiceCardsNarrow, 400},
        // the vendor list as a table and as cards, with no vendor, and a vendor's details with and without lists
        {QStringLiteral("vendor_list_table"), QSize(1280, 800), vendorList, 1000},
        {QStringLiteral("vendor_list_cards"), QSize(700, 1000), vendorList, 1000},
        {QStringLiteral("vendor_list_empty"), QSize(1280, 800), vendorListEmpty, 1000},
        {QStringLiteral("vendor_details_complete"), QSize(1280, 2900), vendorDetailsComplete, 1200},
        {QStringLiteral("vendor_details_complete_narrow"), QSize(480, 3100), vendorDetailsComplete, 1200},
        {QStringLiteral("vendor_details_bare"), QSize(1280, 1500), vendorDetailsBare, 1000},
        // a discounted product with a gallery and a service with time slots, each with its booking form
        {QStringLiteral("marketplace_details_product"), QSize(1280, 1300), marketPlaceProduct, 1200},
        {QStringLiteral("marketplace_details_product_narrow"), QSize(480, 1400), marketPlaceProduct, 1200},
        {QStringLiteral("marketplace_details_service"), QSize(1280, 1700), marketPlaceService, 1200},
        {QStringLiteral("marketplace_details_service_narrow"), QSize(480, 1900), marketPlaceService, 1200},
        {QStringLiteral("marketplace_booking_product"), QSize(1280, 1000), marketPlaceProductBooking, 1200},
        {QStringLiteral("marketplace_booking_product_narrow"), QSize(480, 1000), marketPlaceProductBooking, 1200},
        {QStringLiteral("marketplace_booking_service"), QSize(1280, 1000), marketPlaceServiceBooking, 1200},
        {QStringLiteral("marketplace_booking_service_narrow"), QSize(480, 1000), marketPlaceServiceBooking, 1200},
        // the catalogue in 5 columns and in 1, its sort sheet, the disabled and empty panels, and the cards' looks
        {QStringLiteral("marketplace_catalogue"), QSize(1400, 1000), marketPlaceCatalogue, 1500},
        {QStringLiteral("marketplace_catalogue_narrow"), QSize(480, 1000), marketPlaceCatalogue, 1500},
        {QStringLiteral("marketplace_sort_sheet"), QSize(1280, 900), marketPlaceSortSheet, 1500},
        {QStringLiteral("marketplace_disabled"), QSize(1280, 800), marketPlaceDisabled, 800},
        {QStringLiteral("marketplace_empty"), QSize(1280, 800), marketPlaceEmpty, 1200},
        {QStringLiteral("marketplace_product_cards"), QSize(1360, 1100), productCards, 1200},
        // the customer's bookings with a filter and an open card, the filter sheet, no bookings and the error panel
        {QStringLiteral("marketplace_bookings"), QSize(1280, 1100), marketPlaceBookings, 1800},
        {QStringLiteral("marketplace_bookings_narrow"), QSize(480, 1300), marketPlaceBookings, 1800},
        {QStringLiteral("marketplace_bookings_sheet"), QSize(1280, 900), marketPlaceBookingsSheet, 1500},
        {QStringLiteral("marketplace_bookings_sheet_narrow"), QSize(480, 900), marketPlaceBookingsSheet, 1500},
        {QStringLiteral("marketplace_bookings_empty"), QSize(1280, 800), marketPlaceBookingsEmpty, 1200},
        {QStringLiteral("marketplace_bookings_empty_narrow"), QSize(480, 800), marketPlaceBookingsEmpty, 1200},
        {QStringLiteral("marketplace_bookings_error"), QSize(1280, 800), marketPlaceBookingsError, 1000},
        {QStringLiteral("marketplace_bookings_error_narrow"), QSize(480, 800), marketPlaceBookingsError, 1000},
        {QStringLiteral("billing_screen"), QSize(1280, 600), billingScreen, 400},
        {QStringLiteral("billing_screen_narrow"), QSize(480, 600), billingScreen, 400},
        // every tab of a business customer's details (57) and a private one's without invoices (62)
        {QStringLiteral("customer_details_business_details"), QSize(1280, 2000),
         [](ScreenshotContext &context) { return customerDetailsGallery(context, 57, 0); }, 1000},
        {QStringLiteral("customer_details_business_details_narrow"), QSize(420, 2000),
         [](ScreenshotContext &context) { return customerDetailsGallery(context, 57, 0); }, 1000},
        {QStringLiteral("customer_details_business_notes"), QSize(1280, 900),
         [](ScreenshotContext &context) { return customerDetailsGallery(context, 57, 1); }, 1000},
        {QStringLiteral("customer_details_business_notes_narrow"), QSize(420, 900),
         [](ScreenshotContext &context) { return customerDetailsGallery(context, 57, 1); }, 1000},
        {QStringLiteral("customer_details_business_summary"), QSize(1280, 900),
         [](ScreenshotContext &context) { return customerDetailsGallery(context, 57, 2); }, 1000},
        {QStringLiteral("customer_details_business_summary_narrow"), QSize(420, 900),
         [](ScreenshotContext &context) { return customerDetailsGallery(context, 57, 2); }, 1000},
        {QStringLiteral("customer_details_business_tickets"), QSize(1280, 900),
         [](ScreenshotContext &context) { return customerDetailsGallery(context, 57, 3); }, 1000},
        {QStringLiteral("customer_details_business_tickets_narrow"), QSize(420, 900),
         [](ScreenshotContext &context) { return customerDetailsGallery(context, 57, 3); }, 1000},
        {QStringLiteral("customer_details_business_services"), QSize(1280, 900),
         [](ScreenshotContext &context) { return customerDetailsGallery(context, 57, 4); }, 1000},
        {QStringLiteral("customer_details_business_services_narrow"), QSize(420, 900),
         [](ScreenshotContext &context) { return customerDetailsGallery(context, 57, 4); }, 1000},
        {QStringLiteral("customer_details_business_invoices"), QSize(1280, 900),
         [](ScreenshotContext &context) { return customerDetailsGallery(context, 57, 5); }, 1000},
        {QStringLiteral("customer_details_business_invoices_narrow"), QSize(420, 900),
         [](ScreenshotContext &context) { return customerDetailsGallery(context, 57, 5); }, 1000},
        // the customer service create form filled in, its uploading panel, and the edit form on service 301
        {QStringLiteral("customer_service_create_form"), QSize(1280, 1000),
         [](ScreenshotContext &context) { return customerServiceFormGallery(context, ServiceFormShot::create); }, 1000},
        {QStringLiteral("customer_service_create_form_narrow"), QSize(420, 1100),
         [](ScreenshotContext &context) { return customerServiceFormGallery(context, ServiceFormShot::create); }, 1000},
        {QStringLiteral("customer_service_busy_form"), QSize(1280, 1000),
         [](ScreenshotContext &context) { return customerServiceFormGallery(context, ServiceFormShot::busy); }, 1000},
        {QStringLiteral("customer_service_busy_form_narrow"), QSize(420, 1100),
         [](ScreenshotContext &context) { return customerServiceFormGallery(context, ServiceFormShot::busy); }, 1000},
        {QStringLiteral("customer_service_edit_form"), QSize(1280, 1000),
         [](ScreenshotContext &context) { return customerServiceFormGallery(context, ServiceFormShot::edit); }, 1000},
        {QStringLiteral("customer_service_edit_form_narrow"), QSize(420, 1100),
         [](ScreenshotContext &context) { return customerServiceFormGallery(context, ServiceFormShot::edit); }, 1000},
        // the customer note form empty, with two employees to notify, and its dialog searching
        {QStringLiteral("customer_note_form_empty"), QSize(1280, 800),
         [](ScreenshotContext &context) { return customerNoteFormGallery(context, NoteFormShot::empty); }, 600},
        {QStringLiteral("customer_note_form_empty_narrow"), QSize(420, 800),
         [](ScreenshotContext &context) { return customerNoteFormGallery(context, NoteFormShot::empty); }, 600},
        {QStringLiteral("customer_note_form_chips"), QSize(1280, 800),
         [](ScreenshotContext &context) { return customerNoteFormGallery(context, NoteFormShot::twoChips); }, 800},
        {QStringLiteral("customer_note_form_chips_narrow"), QSize(420, 800),
         [](ScreenshotContext &context) { return customerNoteFormGallery(context, NoteFormShot::twoChips); }, 800},
        {QStringLiteral("customer_note_form_dialog_filtered"), QSize(1280, 800),
         [](ScreenshotContext &context) { return customerNoteFormGallery(context, NoteFormShot::filteredDialog); },
         800},
        {QStringLiteral("customer_note_form_dialog_filtered_narrow"), QSize(420, 800),
         [](ScreenshotContext &context) { return customerNoteFormGallery(context, NoteFormShot::filteredDialog); },
         800},
        {QStringLiteral("customer_details_private_details"), QSize(1280, 2000),
         [](ScreenshotContext &context) { return customerDetailsGallery(context, 62, 0); }, 1000},
        {QStringLiteral("customer_details_private_details_narrow"), QSize(420, 2000),
         [](ScreenshotContext &context) { return customerDetailsGallery(context, 62, 0); }, 1000},
        {QStringLiteral("customer_details_private_notes"), QSize(1280, 900),
         [](ScreenshotContext &context) { return customerDetailsGallery(context, 62, 1); }, 1000},
        {QStringLiteral("customer_details_private_notes_narrow"), QSize(420, 900),
         [](ScreenshotContext &context) { return customerDetailsGallery(context, 62, 1); }, 1000},
        {QStringLiteral("customer_details_private_summary"), QSize(1280, 900),
         [](ScreenshotContext &context) { return customerDetailsGallery(context, 62, 2); }, 1000},
        {QStringLiteral("customer_details_private_summary_narrow"), QSize(420, 900),
         [](ScreenshotContext &context) { return customerDetailsGallery(context, 62, 2); }, 1000},
        {QStringLiteral("customer_details_private_tickets"), QSize(1280, 900),
         [](ScreenshotContext &context) { return customerDetailsGallery(context, 62, 3); }, 1000},
        {QStringLiteral("customer_details_private_tickets_narrow"), QSize(420, 900),
         [](ScreenshotContext &context) { return customerDetailsGallery(context, 62, 3); }, 1000},
        {QStringLiteral("customer_details_private_services"), QSize(1280, 900),
         [](ScreenshotContext &context) { return customerDetailsGallery(context, 62, 4); }, 1000},
        {QStringLiteral("customer_details_private_services_narrow"), QSize(420, 900),
         [](ScreenshotContext &context) { return customerDetailsGallery(context, 62, 4); }, 1000},
        {QStringLiteral("customer_details_private_invoices"), QSize(1280, 900),
         [](ScreenshotContext &context) { return customerDetailsGallery(context, 62, 5); }, 1000},
        {QStringLiteral("customer_details_private_invoices_narrow"), QSize(420, 900),
         [](ScreenshotContext &context) { return customerDetailsGallery(context, 62, 5); }, 1000},
        // the ticket list
        {QStringLiteral("ticket_list_wide"), QSize(1280, 800), ticketList, 1000},
        {QStringLiteral("ticket_list_narrow"), QSize(760, 900), ticketList, 1000},
        {QStringLiteral("ticket_list_empty"), QSize(1280, 800), ticketListEmpty, 1000},
        {QStringLiteral("ticket_list_busy"), QSize(1280, 800), ticketListBusy, 1200},
        {QStringLiteral("ticket_list_delete_dialog"), QSize(1280, 800), ticketListDeleteDialog, 1000},
        // the new-ticket form: staff with attachments and errors, customer, the sheet, the upload dialog
        {QStringLiteral("ticket_create_form"), QSize(1280, 1400), ticketCreateWithErrors, 900},
        {QStringLiteral("ticket_create_form_narrow"), QSize(600, 2000), ticketCreateWithErrors, 900},
        {QStringLiteral("ticket_create_customer"), QSize(1280, 1000), ticketCreateCustomer, 600},
        {QStringLiteral("ticket_create_customer_narrow"), QSize(600, 1000), ticketCreateCustomer, 600},
        {QStringLiteral("ticket_create_sheet"), QSize(1280, 1000), ticketCreateSheet, 600},
        {QStringLiteral("ticket_create_sheet_narrow"), QSize(600, 1000), ticketCreateSheet, 600},
        {QStringLiteral("ticket_create_uploading"), QSize(1280, 1000), ticketCreateUploading, 900},
        {QStringLiteral("ticket_create_uploading_narrow"), QSize(600, 1000), ticketCreateUploading, 900},
        // the ticket edit form: staff with kept and new attachments and a failed look-up, the customer's
        {QStringLiteral("ticket_edit_form"), QSize(1280, 1800), ticketEditStaff, 1200},
        {QStringLiteral("ticket_edit_form_narrow"), QSize(600, 2000), ticketEditStaff, 1200},
        {QStringLiteral("ticket_edit_customer"), QSize(1280, 1500), ticketEditCustomer, 1200},
        // the customer's own tickets and the customer's new-ticket form
        {QStringLiteral("customer_ticket_list_wide"), QSize(1280, 800), customerTicketList, 1000},
        {QStringLiteral("customer_ticket_list_narrow"), QSize(760, 900), customerTicketList, 1000},
        {QStringLiteral("customer_ticket_list_empty"), QSize(1280, 800), customerTicketListEmpty, 1000},
        {QStringLiteral("customer_ticket_form_images"), QSize(1280, 1100), customerTicketFormImages, 600},
        {QStringLiteral("customer_ticket_form_images_narrow"), QSize(600, 1300), customerTicketFormImages, 600},
        {QStringLiteral("customer_ticket_form_sheet"), QSize(1280, 1000), customerTicketFormSheet, 600},
        {QStringLiteral("customer_ticket_form_sheet_narrow"), QSize(600, 1000), customerTicketFormSheet, 600},
        // the customer's own invoices and deliveries, one delivery's details sheet
        {QStringLiteral("customer_invoice_list_wide"), QSize(1280, 800), customerInvoiceList, 1000},
        {QStringLiteral("customer_invoice_list_narrow"), QSize(760, 900), customerInvoiceList, 1000},
        {QStringLiteral("customer_invoice_list_empty"), QSize(1280, 800), customerInvoiceListEmpty, 1000},
        {QStringLiteral("customer_delivery_list_wide"), QSize(1280, 900), customerDeliveryList, 1000},
        {QStringLiteral("customer_delivery_list_narrow"), QSize(760, 900), customerDeliveryList, 1000},
        {QStringLiteral("customer_delivery_sheet"), QSize(1280, 900), customerDeliverySheet, 1200},
        {QStringLiteral("customer_delivery_sheet_narrow"), QSize(760, 900), customerDeliverySheet, 1200},
        // a ticket's details, its notes and what opens from them
        {QStringLiteral("ticket_details_staff_wide"), QSize(1280, 900), ticketDetailsStaff, 1200},
        {QStringLiteral("ticket_details_staff_narrow"), QSize(700, 900), ticketDetailsStaff, 1200},
        {QStringLiteral("ticket_details_customer_wide"), QSize(1280, 900), ticketDetailsCustomer, 1200},
        {QStringLiteral("ticket_details_customer_narrow"), QSize(700, 900), ticketDetailsCustomer, 1200},
        {QStringLiteral("ticket_details_notes_wide"), QSize(1280, 800), ticketDetailsNotes, 1000},
        {QStringLiteral("ticket_details_notes_narrow"), QSize(700, 900), ticketDetailsNotes, 1000},
        {QStringLiteral("ticket_details_notes_busy"), QSize(1280, 800), ticketDetailsNotesBusy, 1000},
        {QStringLiteral("ticket_image_page_wide"), QSize(1280, 800), ticketImagePage, 1200},
        {QStringLiteral("ticket_image_page_narrow"), QSize(700, 900), ticketImagePage, 1200},
        {QStringLiteral("ticket_video_page_wide"), QSize(1280, 800), ticketVideoPage, 800},
        {QStringLiteral("ticket_video_page_narrow"), QSize(700, 900), ticketVideoPage, 800},
        {QStringLiteral("ticket_note_form_wide"), QSize(1280, 800), ticketNoteForm, 800},
        {QStringLiteral("ticket_note_form_narrow"), QSize(700, 900), ticketNoteForm, 800},
        // the service catalogue as a table and as cards, a service's details and the two service forms
        {QStringLiteral("service_list_table"), QSize(1280, 800), serviceList, 1000},
        {QStringLiteral("service_list_cards"), QSize(760, 1000), serviceList, 1000},
        {QStringLiteral("service_details"), QSize(1280, 1100), serviceDetails, 800},
        {QStringLiteral("service_details_narrow"), QSize(760, 1200), serviceDetails, 800},
        {QStringLiteral("service_create_form"), QSize(1280, 1200), serviceCreateForm, 600},
        {QStringLiteral("service_create_form_narrow"), QSize(760, 1200), serviceCreateForm, 600},
        {QStringLiteral("service_edit_form"), QSize(1280, 1200), serviceEditForm, 600},
        {QStringLiteral("service_edit_form_narrow"), QSize(760, 1200), serviceEditForm, 600},
        // the service contacts as a table and as cards, with none, a contact's details and the two contact forms
        {QStringLiteral("service_contact_list_table"), QSize(1280, 800), serviceContactList, 1000},
        {QStringLiteral("service_contact_list_cards"), QSize(760, 1000), serviceContactList, 1000},
        {QStringLiteral("service_contact_list_empty"), QSize(1280, 800), serviceContactListEmpty, 1000},
        {QStringLiteral("service_contact_details"), QSize(1280, 900), serviceContactDetails, 800},
        {QStringLiteral("service_contact_details_narrow"), QSize(760, 1000), serviceContactDetails, 800},
        {QStringLiteral("service_contact_create_form"), QSize(1280, 1100), serviceContactCreateForm, 600},
        {QStringLiteral("service_contact_create_form_narrow"), QSize(760, 1200), serviceContactCreateForm, 600},
        {QStringLiteral("service_contact_edit_form"), QSize(1280, 1100), serviceContactEditForm, 600},
        {QStringLiteral("service_contact_edit_form_narrow"), QSize(760, 1200), serviceContactEditForm, 600},
    };
    // Hands out the table itself and not a copy, so repeated calls cost nothing and see the same
    // entries in the same order.
    return entries;
}
