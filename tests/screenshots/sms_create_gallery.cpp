/*
 * Builds the SMS screens and the send buttons for the screenshot run, each entry returning the
 * root widget to be grabbed. Screens are pushed through the navigator over the home screen or over
 * the conversation list, with the layout direction taken from the context's language. Steps that
 * need loaded data or a shown field run later from single-shot timers, so the event loop has to
 * turn before the grab. Each timer uses its screen as context object and is dropped if the screen
 * is destroyed first. The send buttons stand on a plain page instead and depend on stored
 * permissions that are swapped in while they are built.
 */
#include "sms_create_gallery.h"

#include "demo_backend.h"

#include "modules/fax_sms/smschat_create_screen.h"
#include "modules/fax_sms/smschat_details_screen.h"
#include "modules/fax_sms/smschat_view_screen.h"
#include "modules/home/home_screen.h"
#include "modules/login/cubit/role_manager.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "shared/local/cache_helper.h"
#include "widgets/actions/send_fax_using_number_widget.h"
#include "widgets/actions/send_sms_using_number_widget.h"
#include "widgets/formFields/labelled_dropdown.h"
#include "widgets/formFields/phone_number_field.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The screen pushed over the home screen, mirrored for Arabic.
std::unique_ptr<MyApp> over(ScreenshotContext &context, QWidget *screen)
{
    auto root = std::make_unique<MyApp>(new HomeScreen, MyAppPlatform{});
    // Set on the root before the screen is opened; child widgets without a direction of their own
    // inherit it.
    root->setLayoutDirection(context.language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    root->navigator()->open(screen);
    return root;
}

// Under "manual", once shown; the number typed or the country list opened.
std::unique_ptr<QWidget> manual(ScreenshotContext &context, bool searchCountry)
{
    auto *screen = new SmschatCreateScreen;
    std::unique_ptr<MyApp> root = over(context, screen);
    // The manual entry is taken to be the last client type, so its index is the count less one:
    // four types would give 3. A type added after it would be chosen here instead.
    const int manualIndex = int(SmschatCreateScreen::clientTypes().size()) - 1;
    // QComboBox sends activated only for a user's choice, not for an index set from code, so the
    // signal is emitted by hand. This runs the connected handlers but leaves the combo's own
    // current index as it was.
    emit screen->clientTypeDropdown()->combo()->activated(manualIndex);
    // The field is fetched inside the timer, after the choice of client type has had 50 ms to take
    // effect. Both captures are copies because manual() has returned by then.
    QTimer::singleShot(50, screen, [screen, searchCountry] {
        PhoneNumberField *field = screen->phoneField();
        QTest::keyClicks(field->lineEdit(), QStringLiteral("123"));
        if (!searchCountry)
            return;
        field->countryButton()->click();
        // The search box is asked for only after the click that opens the country list, and typing
        // is skipped when there is none.
        if (field->countrySearch())
            QTest::keyClicks(field->countrySearch(), QStringLiteral("king"));
    });
    return root;
}

// The conversation list as the first screen, mirrored for Arabic, with the page on top.
std::unique_ptr<QWidget> overTheList(ScreenshotContext &context, QWidget *page)
{
    auto root = std::make_unique<MyApp>(new SmschatViewScreen, MyAppPlatform{});
    root->setLayoutDirection(context.language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    // smsList passes null to show the list with nothing over it.
    if (page)
        root->navigator()->open(page);
    return root;
}

// The demo's second conversation: an owner and messages from both sides.
SmschatDetailsScreen *conversation(ScreenshotContext &context)
{
    // Stays empty when no row has id 2, and the screen is then built from an empty record. The
    // loop does not stop at a match, so the last of several rows with that id would win.
    Json::Object record;
    for (const Json::Value &row : context.demo.rows(QStringLiteral("Chatgroup"))) {
        if (row.is_object() && Json::integer(row.get_object(), "id") == 2)
            record = row.get_object();
    }
    return new SmschatDetailsScreen(record, [] {});
}

} // namespace

std::unique_ptr<QWidget> smsList(ScreenshotContext &context)
{
    return overTheList(context, nullptr);
}

std::unique_ptr<QWidget> smsConversation(ScreenshotContext &context)
{
    return overTheList(context, conversation(context));
}

std::unique_ptr<QWidget> smsConversationDrawer(ScreenshotContext &context)
{
    SmschatDetailsScreen *screen = conversation(context);
    std::unique_ptr<QWidget> root = overTheList(context, screen);
    // The drawer opens 300 ms after the screen was pushed rather than during construction.
    QTimer::singleShot(300, screen, [screen] { screen->openDrawer(); });
    return root;
}

std::unique_ptr<QWidget> smsCreateEmpty(ScreenshotContext &context)
{
    return over(context, new SmschatCreateScreen);
}

std::unique_ptr<QWidget> smsCreateForCustomer(ScreenshotContext &context)
{
    auto *screen = new SmschatCreateScreen(QStringLiteral("+1 416 555 0142"), QStringLiteral("customer"));
    std::unique_ptr<MyApp> root = over(context, screen);
    // Once the organisation's numbers have come.
    QTimer::singleShot(300, screen, [screen] {
        // Index 0 is the first organisation number. As in manual(), the signal is emitted by hand
        // so that the handlers run as for a user's choice.
        emit screen->orgPhoneDropdown()->combo()->activated(0);
        screen->messageField()->setPlainText(QStringLiteral("Hi Grace, your appointment is confirmed for "
                                                            "Thursday at 10:00. Reply here with any questions."));
    });
    return root;
}

std::unique_ptr<QWidget> smsCreateInvalidNumber(ScreenshotContext &context)
{
    // Stops after typing 123, with the country list closed.
    return manual(context, false);
}

std::unique_ptr<QWidget> smsCreateCountrySearch(ScreenshotContext &context)
{
    // The number 123 is typed here too, before the country list is opened and filtered by "king".
    return manual(context, true);
}

std::unique_ptr<QWidget> sendActionsGallery(ScreenshotContext &context)
{
    // The buttons are drawn for a user who may see SMS and faxes.
    const QString permissionsKey = QStringLiteral("permissions");
    const Json::Value permissions = CacheHelper::getData(permissionsKey);
    // waitFor blocks until the save is done, so the permissions are in the store before the first
    // button is built. The old value has to be read before this line.
    QCoro::waitFor(StoredList::save(permissionsKey, Json::Array{1010, 32010}));
    auto page = std::make_unique<QWidget>();
    page->setLayoutDirection(context.language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    page->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(page.get());
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    struct Record {
        // The text pointers refer to string literals and stay valid for the whole loop. The two
        // kinds are separate because the buttons name the same record differently: the lead is
        // "10" for SMS and "leads" for fax.
        const char *title, *phone, *fax, *smsType, *faxKind;
    };
    for (const Record &record : {Record{"Customer", "+1 416 555 0142", "+1 416 555 0143", "customer", "customers"},
                                 Record{"Lead", "4165550188", "", "10", "leads"},
                                 Record{"Service contact", "+1 647 555 0163", "+1 647 555 0164", "contact", "contacts"},
                                 Record{"Vendor", "4165550131", "4165550199", "vendor", "vendors"}}) {
        auto *title = new QLabel(QLatin1String(record.title));
        title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
        column->addWidget(title);
        auto *phone = new QHBoxLayout;
        // Only the label has a stretch factor, so it takes the spare width; in the fax row below,
        // label and button share it equally.
        phone->addWidget(new QLabel(QString::fromUtf8(record.phone)), 1);
        phone->addWidget(new SendSmsUsingNumberWidget(QString::fromUtf8(record.phone), QLatin1String(record.smsType)));
        column->addLayout(phone);
        auto *fax = new QHBoxLayout;
        // Tests the first character, so an empty number counts as absent: the lead's "" is
        // labelled N/A, while its button still receives the empty text.
        fax->addWidget(new QLabel(QString::fromUtf8(*record.fax ? record.fax : "N/A")), 1);
        fax->addWidget(new SendFaxUsingNumberWidget(QString::fromUtf8(record.fax), QLatin1String(record.faxKind)), 1);
        column->addLayout(fax);
    }
    column->addStretch();
    // Drawn: the stored permissions are the run's again.
    if (permissions.is_null())
        QCoro::waitFor(CacheHelper::removeData(permissionsKey));
    else
        QCoro::waitFor(CacheHelper::saveData(permissionsKey, permissions));
    return page;
}
