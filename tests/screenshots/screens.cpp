// The screens the harness renders. Add each new screen here.
#include "screenshot_registry.h"

#include "demo_backend.h"
#include "modules/calls/calls_screen.h"
#include "modules/chatV2/chat_list_screen.h"
#include "modules/chatV2/chat_screen.h"
#include "modules/home/home_screen.h"
#include "modules/logs/log_screen.h"
#include "modules/logs/logs_configurations_screen.h"
#include "modules/reports/faq_screen.h"
#include "modules/reports/refund_policy_screen.h"
#include "modules/login/login_screen.h"
#include "modules/manager/teams_information_screen.h"
#include "platform/account_screens.h"
#include "platform/image_editor_page.h"
#include "platform/main_window.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "platform/reachability_monitor.h"
#include "platform/snack_bar_host.h"
#include "platform/titled_page.h"
#include "shared/components/default_button.h"
#include "shared/components/default_form_field.h"
#include "shared/components/dialogs.h"
#include "shared/components/my_divider.h"
#include "shared/components/single_dropdown.h"
#include "shared/local/app_logger.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QStandardPaths>
#include <QLineEdit>
#include <QScrollArea>

namespace {

// A computer without any network.
class OfflineMonitor : public ReachabilityMonitor {
public:
    QCoro::Task<QStringList> checkConnectivity() override { co_return QStringList{QStringLiteral("none")}; }
};

// The application's root with the screen as its first route, as start-up builds it.
std::unique_ptr<MyApp> root(QWidget *first, ReachabilityMonitor *monitor = nullptr)
{
    MyAppPlatform platform;
    platform.monitor = monitor;
    auto app = std::make_unique<MyApp>(first, platform);
    if (monitor)
        monitor->setParent(app.get());
    return app;
}

// The root with a page pushed over the home screen.
std::unique_ptr<QWidget> pushed(QWidget *page)
{
    std::unique_ptr<MyApp> app = root(new HomeScreen);
    app->navigator()->open(page);
    return app;
}

// The demo customers as choice items.
QList<Json::Object> customerChoices(ScreenshotContext &context)
{
    QList<Json::Object> items;
    for (const Json::Value &row : context.demo.rows(QStringLiteral("Customer"))) {
        if (!row.is_object())
            continue;
        const Json::Object &customer = row.get_object();
        items.append(Json::Object{{"id", Json::fromQString(Json::text(customer, "id", QString::number(
                                                                                      Json::integer(customer, "id"))))},
                                  {"name", customer.at("name")}});
    }
    return items;
}

std::unique_ptr<QWidget> selectionDialog(ScreenshotContext &context, const QString &search)
{
    std::unique_ptr<MyApp> app = root(new HomeScreen);
    showSingleSelectionDialog(app->navigator()->top(), customerChoices(context), Json::Value("58"),
                              QStringLiteral("Customer"));
    if (!search.isEmpty())
        app->navigator()->top()->findChild<QLineEdit *>(QStringLiteral("search"))->setText(search);
    return app;
}

// Every small component in its main variants.
QWidget *componentGallery(ScreenshotContext &context)
{
    auto *page = new TitledPage(QStringLiteral("Components"));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    buttons->addWidget(defaultButton({}, QStringLiteral("Save")));
    DefaultButtonOptions outlined;
    outlined.color = QColor(158, 158, 158, 26);
    outlined.borderColor = ColorManager::mainColor;
    outlined.textColor = ColorManager::black;
    outlined.fontSize = 15;
    outlined.height = 40;
    outlined.weight = 160;
    buttons->addWidget(defaultButton({}, QStringLiteral("Cancel"), outlined));
    page->body()->addLayout(buttons);
    page->body()->addSpacing(24);

    auto *fields = new QHBoxLayout;
    fields->setSpacing(24);
    auto *empty = new TextEditingController(QString(), page);
    auto *filled = new TextEditingController(QStringLiteral("dana@northwind.example"), page);
    auto *wrong = new TextEditingController(QStringLiteral("abc"), page);
    fields->addWidget(defaultFormField(empty, QStringLiteral("User name"), {}, KeyboardType::text, {}));
    fields->addWidget(defaultFormField(filled, QStringLiteral("E-mail"), {}, KeyboardType::emailAddress, {}));
    DefaultFormFieldOptions password;
    password.isPassword = true;
    password.suffix = MaterialIcon::check;
    password.suffixIconColor = ColorManager::mainColor;
    DefaultFormField *invalid =
        defaultFormField(wrong, QStringLiteral("Password"), {}, KeyboardType::visiblePassword,
                         [](const QString &) { return std::optional<QString>(QStringLiteral("At least 8 characters")); },
                         password);
    invalid->validate();
    fields->addWidget(invalid);
    page->body()->addLayout(fields);
    page->body()->addSpacing(24);
    page->body()->addWidget(myDivider());
    page->body()->addSpacing(24);

    auto *choices = new QHBoxLayout;
    choices->setSpacing(24);
    const QList<Json::Object> items = customerChoices(context);
    choices->addWidget(buildSingleDropdown(page, items, QStringLiteral("Select a customer"), {}, Json::Value()));
    choices->addWidget(buildSingleDropdown(page, items, QStringLiteral("Select a customer"), {}, Json::Value("57")));
    choices->addWidget(new ProgressCircle);
    page->body()->addLayout(choices);
    page->body()->addStretch();
    return page;
}

// A few days of log files, today's written by the log writer.
void writeSampleLogs()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/logs");
    QDir().mkpath(folder);
    for (int daysBack : {1, 2}) {
        QFile file(folder + QLatin1Char('/') + QDate::currentDate().addDays(-daysBack).toString(Qt::ISODate) +
                   QStringLiteral("_1.txt"));
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(2048 * daysBack, 'x'));
    }
    for (const char *line : {"AppInit: User token exists, loading home screen", "Box myBox opened",
                             "Sync finished: 3 models changed"})
        QCoro::waitFor(AppLogger::instance().log(QString::fromLatin1(line)));
}

QImage samplePicture()
{
    return QImage(QStringLiteral(ORVANE_ASSETS "/images/Logo.png"));
}

} // namespace

const std::vector<ScreenshotEntry> &screenshotEntries()
{
    static const std::vector<ScreenshotEntry> entries = {
        {QStringLiteral("main_window"), QSize(1280, 800),
         [](ScreenshotContext &) {
             auto window = std::make_unique<MainWindow>();
             MyAppPlatform platform;
             platform.window = window.get();
             window->setCentralWidget(new MyApp(new LoginScreen, platform));
             return window;
         }},
        {QStringLiteral("login_screen"), QSize(1280, 800), [](ScreenshotContext &) { return root(new LoginScreen); }},
        {QStringLiteral("home_screen"), QSize(1280, 800), [](ScreenshotContext &) { return root(new HomeScreen); }},
        {QStringLiteral("chat_screen"), QSize(1280, 800),
         [](ScreenshotContext &) {
             return pushed(new ChatScreen(QStringLiteral("12"), QStringLiteral("Chat"), QStringLiteral("dana"),
                                          QString(), QStringLiteral("Chat notification")));
         }},
        {QStringLiteral("chat_list_screen"), QSize(1280, 800),
         [](ScreenshotContext &) { return pushed(new ChatListScreen); }},
        {QStringLiteral("calls_screen"), QSize(1280, 800), [](ScreenshotContext &) { return pushed(new CallsScreen); }},
        {QStringLiteral("teams_information_screen"), QSize(1280, 800),
         [](ScreenshotContext &) { return pushed(new TeamsInformationScreen); }},
        {QStringLiteral("connectivity_bar"), QSize(1280, 800),
         [](ScreenshotContext &) { return root(new LoginScreen, new OfflineMonitor); }},
        {QStringLiteral("connectivity_bar_retrying"), QSize(1280, 800),
         [](ScreenshotContext &) {
             std::unique_ptr<MyApp> app = root(new LoginScreen, new OfflineMonitor);
             app->connectivityBar()->setRetrying(true);
             return app;
         }},
        {QStringLiteral("delete_confirmation_dialog"), QSize(1280, 800),
         [](ScreenshotContext &) {
             std::unique_ptr<MyApp> app = root(new HomeScreen);
             showDeleteConfirmationDialog(app->navigator()->top());
             return app;
         }},
        {QStringLiteral("rate_limit_dialog"), QSize(1280, 800),
         [](ScreenshotContext &) {
             std::unique_ptr<MyApp> app = root(new HomeScreen);
             app->navigator()->open(rateLimitDialog(app->navigator()->top()));
             return app;
         }},
        {QStringLiteral("rate_limit_row_customer_details"), QSize(640, 200),
         [](ScreenshotContext &) {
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
             app->messenger()->showSnackBar(Bars::updated());
             return app;
         }},
        {QStringLiteral("snack_bar_rate_limited"), QSize(1280, 800),
         [](ScreenshotContext &) {
             std::unique_ptr<MyApp> app = root(new HomeScreen);
             app->messenger()->showSnackBar(Bars::rateLimited());
             return app;
         }},
        {QStringLiteral("failed_login_toast"), QSize(1280, 800),
         [](ScreenshotContext &) {
             std::unique_ptr<MyApp> app = root(new LoginScreen);
             displayToast();
             return app;
         }},
        {QStringLiteral("processing_dialog"), QSize(1280, 800),
         [](ScreenshotContext &) {
             static AccountScreens screens;
             std::unique_ptr<MyApp> app = root(new HomeScreen);
             screens.showProcessing(app->navigator()->top());
             return app;
         }},
        {QStringLiteral("image_editor"), QSize(1280, 800),
         [](ScreenshotContext &) { return pushed(new ImageEditorPage(samplePicture())); }},
        // log, FAQ and terms pages
        {QStringLiteral("log_screen"), QSize(1280, 800),
         [](ScreenshotContext &) {
             writeSampleLogs();
             return pushed(new LogScreen);
         },
         400},
        {QStringLiteral("logs_configurations_screen"), QSize(1280, 800),
         [](ScreenshotContext &) { return pushed(new LogsConfigurationsScreen); }, 400},
        {QStringLiteral("faq_screen"), QSize(1280, 800), [](ScreenshotContext &) { return pushed(new FAQScreen); },
         800},
        {QStringLiteral("refund_policy_screen"), QSize(1280, 800),
         [](ScreenshotContext &context) {
             QCoro::waitFor(CacheHelper::saveData(QStringLiteral("organizationName"),
                                                  context.demo.seed().at("organization").as_object().at("name")));
             return pushed(new RefundPolicyScreen);
         }},
    };
    return entries;
}
