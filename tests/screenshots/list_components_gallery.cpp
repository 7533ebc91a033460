/*
 * Lays out list and form components with sample data, one page per builder, and opens each page
 * over a fresh home screen. The customer rows come from the demo data, either directly or through
 * a list model that loads them, while tickets, form values and avatars are written here. A page is
 * filled completely before it is opened, and a list model starts loading once its frame exists.
 * One card builder serves both the list frame and the single card on the form page.
 */
#include "list_components_gallery.h"

#include "demo_backend.h"
#include "modules/home/home_screen.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "platform/titled_page.h"
#include "shared/components/generic_table_widget.h"
#include "shared/components/list_frame.h"
#include "shared/components/search_field_with_filter.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/list_page_model.h"
#include "widgets/avatars/animated_avatar.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/text_custom_field.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>

namespace {

// The page pushed over the home screen, mirrored for Arabic.
std::unique_ptr<QWidget> shown(ScreenshotContext &context, QWidget *page)
{
    // The app is made here, after the page has been built, so the builders above all need no root
    // of their own while they fill a page.
    auto app = std::make_unique<MyApp>(new HomeScreen, MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        app->setLayoutDirection(Qt::RightToLeft);
    app->navigator()->open(page);
    return app;
}

QPushButton *actionButton(const QString &text)
{
    auto *button = new QPushButton(text);
    // A dynamic property that a Qt style sheet can select on. It is set before the button is first
    // shown, so the style is worked out with it and no second polish is needed.
    button->setProperty("variant", QStringLiteral("text"));
    return button;
}

// Returns a copy, so the demo rows stay as they are whatever a page does with the result.
Json::Array customers(ScreenshotContext &context)
{
    return context.demo.rows(QStringLiteral("Customer"));
}

QWidget *customerCard(const Json::Object &customer)
{
    // The card is made without a child, and the row of values is added to its layout afterwards,
    // below the title.
    auto *card = new CustomContainerBorder(ColorManager::primaryBTNColorYellow, CrossAxisAlignment::stretch,
                                           Json::text(customer, "name"), nullptr);
    auto *values = new QWidget;
    auto *row = new QHBoxLayout(values);
    row->setContentsMargins(0, 8, 0, 0);
    row->addWidget(new TextCustomfield(QStringLiteral("Phone"), Json::text(customer, "phone")));
    row->addWidget(new TextCustomfield(QStringLiteral("City"), Json::text(customer, "city")));
    row->addWidget(new TextCustomfield(QStringLiteral("Status"), Json::text(customer, "status")));
    card->layout()->addWidget(values);
    return card;
}

} // namespace

std::unique_ptr<QWidget> listComponentsTable(ScreenshotContext &context)
{
    auto *page = new TitledPage(QStringLiteral("Tickets"));
    // Eight subjects; the long one is split over two literals that join into one text, which tests
    // how a cell copes with more text than its column can hold.
    const QStringList subjects = {"Printer jam on floor 2", "VPN drops every hour",   "New laptop for Sam",
                                  "Password reset",         "Email bounces from the shared inbox, and replies "
                                                            "arrive a day late",
                                  "Phone line noise",       "Backup job failed",      "Projector in room B"};
    const QStringList states = {"Open", "Pending", "Closed"};
    QList<QVariantList> rows;
    for (int i = 0; i < subjects.size(); ++i) {
        // The states repeat every three rows: row 3 is "Open" again, and row 7 gets 7 % 3 = 1,
        // "Pending", with the number T-1047. The button is stored explicitly as a QWidget pointer,
        // since QVariant records the exact type and a lookup for QWidget * should find that one.
        rows.append({QStringLiteral("T-%1").arg(1040 + i), subjects[i], states[i % states.size()],
                     QStringLiteral("2026-12-%1").arg(10 + i), QVariant::fromValue<QWidget *>(actionButton("View"))});
    }
    GenericTableOptions options;
    // The last column holds buttons and not text, so widgets have to be allowed in cells.
    options.allowWidgets = true;
    options.badgeColumns = {2};
    // The key 2 is the State column, counted from 0, the same one that is marked for badges.
    // fromRgba() reads the alpha from the top byte, here FF for opaque.
    options.badgeColors = {{2, QColor::fromRgba(0xFF16A34A)}};
    auto *table = new GenericTableWidget({"Ticket Number", "Subject", "State", "Created", " Actions "}, std::nullopt,
                                         rows, options);
    // The preset field is named by its key, "ticket_number", and not by the label shown to the
    // user.
    auto *search = new SearchFieldWithFilter(customers(context),
                                             {{"subject", "Subject"}, {"ticket_number", "Ticket Number"}},
                                             QStringLiteral("ticket_number"), {});
    search->searchButton()->click();
    // This text begins all eight ticket numbers, T-1040 to T-1047. The field and the table are not
    // connected on this page, so the rows stay as built.
    search->searchField()->setText(QStringLiteral("T-104"));
    page->body()->addWidget(search);
    page->body()->addWidget(table, 1);
    return shown(context, page);
}

std::unique_ptr<QWidget> listComponentsFrame(ScreenshotContext &context)
{
    auto *page = new TitledPage(QStringLiteral("Customers"));
    auto *model = new ListPageModel(page, QStringLiteral("Customer"));
    ListFrameLayout layout;
    layout.columns = {"Name", "Email", "Phone", "City", "Status"};
    // The values must come in the order of the column titles above. Status is the fifth, which is
    // why the badge column is 4.
    layout.cells = [](const Json::Object &customer) {
        return QVariantList{Json::text(customer, "name"), Json::text(customer, "email"),
                            Json::text(customer, "phone"), Json::text(customer, "city"),
                            Json::text(customer, "status")};
    };
    layout.card = customerCard;
    layout.tableOptions.badgeColumns = {4};
    page->body()->addWidget(new ListFrame(model, layout), 1);
    // Loading starts after the frame has been built on the model, so the frame is there from the
    // beginning of the load.
    model->loader().initialize();
    return shown(context, page);
}

std::unique_ptr<QWidget> listComponentsForms(ScreenshotContext &context)
{
    auto *page = new TitledPage(QStringLiteral("Components"));
    auto *scroll = new QScrollArea;
    // Lets the content follow the width of the viewport, so the two grid columns share the page
    // and do not stay at their size hint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(24, 16, 24, 16);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(12);
    // The controllers are given the page as owner, since each is made before the field it is
    // passed to.
    auto controller = [page](const QString &text) { return new TextEditingController(text, page); };
    // CustomTextFormField is a separate class in each of four namespaces, so the qualifier decides
    // which field is shown. This pair differs in the last argument, to show both settings side by
    // side.
    grid->addWidget(new GeneralField::CustomTextFormField(controller("Harbor Dental Group"), "Company", {}, true), 0, 0);
    grid->addWidget(new GeneralField::CustomTextFormField(controller("ACC-1001"), "Account", {}, false), 0, 1);
    grid->addWidget(new EmployeeField::CustomTextFormField(controller("Sam Ortega"), "Full name", {}), 1, 0);
    // This validator returns a message for any input. The validate() call below runs it at once,
    // so the error is visible without anyone typing.
    auto *required = new LeadEditField::CustomTextFormField(controller(""), "Email", [](const QString &) {
        return std::optional<QString>(QStringLiteral("Enter an e-mail address"));
    });
    required->validate();
    grid->addWidget(required, 1, 1);
    FullField::Options quantity;
    quantity.isRequired = true;
    quantity.keyboardType = FullField::Keyboard::number;
    grid->addWidget(new FullField::CustomTextFormField(controller("3"), true, "Quantity", {}, quantity), 2, 0);
    FullField::Options amount;
    amount.isRequired = true;
    amount.prefixText = QStringLiteral("$ ");
    grid->addWidget(new FullField::CustomTextFormField(controller("120.50"), true, "Amount", {}, amount), 2, 1);
    grid->addWidget(new FullField::CustomTextFormField(controller("Repairs"), false, "Category", {}), 3, 0);
    FullField::Options area;
    // Same class as the three fields before it, switched to a text area for a longer text.
    area.isTextArea = true;
    grid->addWidget(new FullField::CustomTextFormField(controller("Replace the fuser unit and clean the rollers."),
                                                       true, "Description", {}, area),
                    3, 1);

    // The avatars cover the different inputs: a name with an image, a name with stray spaces and
    // no image, a single lower-case word, and neither name nor image.
    auto *people = new QWidget;
    auto *row = new QHBoxLayout(people);
    row->addWidget(new AnimatedAvatar(QStringLiteral("Dana Whitfield"), QStringLiteral("avatars/dana.png")));
    row->addWidget(new AnimatedAvatar(QStringLiteral("Sam Ortega"), QStringLiteral("avatars/sam.png")));
    row->addWidget(new AnimatedAvatar(QStringLiteral("  mary   ann "), std::nullopt));
    row->addWidget(new AnimatedAvatar(QStringLiteral("ada"), std::nullopt));
    row->addWidget(new AnimatedAvatar(std::nullopt, std::nullopt));
    row->addStretch();
    grid->addWidget(new CustomContainerBorder(ColorManager::primaryBTNColorYellow, CrossAxisAlignment::start,
                                              QStringLiteral("Assigned"), people),
                    4, 0);
    // Needs at least one customer in the demo data, and the first row must be an object.
    grid->addWidget(customerCard(customers(context).at(0).as_object()), 4, 1);
    // Row 5 holds no widget and takes the spare height, so the rows above keep their natural size.
    grid->setRowStretch(5, 1);
    // The content has its layout and its fields by now. QScrollArea needs the layout to be set
    // before this call, and it takes ownership of the widget.
    scroll->setWidget(content);
    page->body()->addWidget(scroll, 1);
    return shown(context, page);
}

std::unique_ptr<QWidget> listComponentsPanels(ScreenshotContext &context)
{
    auto *page = new TitledPage(QStringLiteral("Faxes"));
    auto *row = new QHBoxLayout;
    // The stretch of 1 here and on the side column gives both halves of the page an equal share of
    // the width.
    row->addWidget(new MessageNoDataScreen(QStringLiteral("assets/icons/fax/fax.svg"), [] { return new QWidget; },
                                           QStringLiteral("FAX"), true),
                   1);
    auto *side = new QVBoxLayout;
    side->addWidget(new NotFoundDataScreen);
    side->addWidget(new UploadingMessage);
    row->addLayout(side, 1);
    page->body()->addLayout(row, 1);
    return shown(context, page);
}
