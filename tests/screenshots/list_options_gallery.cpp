/*
 * Shows list frames in their loaded, loading and empty states, along with loading placeholders, a
 * list footer used without a frame and a bottom sheet. The three frame pictures share one layout
 * and differ only in the model name and in whether the loader is started. The page owns the model
 * and holds the frame, and the layout's refresh callback points back at that model, so they have
 * to live and go together. Loading starts after the widgets that watch it have been made.
 */
#include "list_options_gallery.h"

#include "demo_backend.h"
#include "modules/home/home_screen.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "platform/titled_page.h"
#include "shared/components/list_frame.h"
#include "shared/components/shimmer_card.h"
#include "shared/utilities/list_page_model.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The root with the page pushed over the home screen, mirrored for Arabic.
std::unique_ptr<MyApp> shown(ScreenshotContext &context, QWidget *page)
{
    // The result keeps its MyApp type, unlike a plain widget pointer, because the sheet builder
    // needs the navigator again after the page is open.
    auto app = std::make_unique<MyApp>(new HomeScreen, MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        app->setLayoutDirection(Qt::RightToLeft);
    app->navigator()->open(page);
    return app;
}

QLabel *text(const QString &value, int pixels, QFont::Weight weight = QFont::Normal)
{
    auto *label = new QLabel(value);
    // Starts from the label's own font, so the family and style stay and only size and weight
    // change. The font is a copy and has to be set back on the label.
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

// Even cards tinted with the main colour, odd ones near-white with a border.
QWidget *customerCard(const Json::Object &customer, int index)
{
    auto *card = new QFrame;
    // The style sheet selects by this name. Without the selector the border and background would
    // also reach the labels inside, as QLabel is a QFrame too.
    card->setObjectName(QStringLiteral("customerCard"));
    // The main colour at 20 % opacity.
    const QString tint = QStringLiteral("rgba(103, 88, 234, 51)");
    // The index counts from 0, so the card labelled "Card 1" is a tinted one. The same tint fills
    // the even cards and draws the border of the odd ones.
    card->setStyleSheet(index % 2 == 0
                            ? QStringLiteral("#customerCard { background: %1; border-radius: 12px; }").arg(tint)
                            : QStringLiteral("#customerCard { background: #FAFAFA; border: 1px solid %1; "
                                             "border-radius: 12px; }")
                                  .arg(tint));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->addWidget(text(Json::text(customer, "name"), 16, QFont::DemiBold));
    column->addWidget(text(Json::text(customer, "email"), 13));
    column->addWidget(text(Json::text(customer, "phone"), 13));
    // Takes the spare height of a card, so the number below stays at its bottom edge.
    column->addStretch();
    column->addWidget(text(QStringLiteral("Card %1").arg(index + 1), 12));
    return card;
}

// The callbacks are stored in the layout and run later. The refresh callback captures the raw
// model pointer, so the model must outlive any frame that uses the layout.
ListFrameLayout customerLayout(ListPageModel *model)
{
    ListFrameLayout layout;
    layout.columns = {"Name", "Email", "Phone", "City", "Status"};
    layout.cells = [](const Json::Object &customer) {
        return QVariantList{Json::text(customer, "name"), Json::text(customer, "email"), Json::text(customer, "phone"),
                            Json::text(customer, "city"), Json::text(customer, "status")};
    };
    // The card builder with an index is used here, since the look of a card depends on its
    // position.
    layout.cardAt = customerCard;
    layout.tableOptions.badgeColumns = {4};
    // A factory and not a finished widget: each call makes a new panel, so one layout can be used
    // more than once.
    layout.emptyPanel = [] {
        return new MessageNoDataScreen(
            QStringLiteral(":/assets/icons/duotone-icons/communication/group.svg"), [] { return new QWidget; },
            QStringLiteral("Customers"), true);
    };
    layout.footerAlways = true;
    layout.emptyFromLoader = true;
    layout.footerPageOfLast = true;
    layout.cardHeight = 180;
    layout.cardGap = 8;
    layout.cardColumnsFromWindow = true;
    layout.loadingPanel = [] {
        auto *shimmer = new ShimmerCard(1, 100);
        shimmer->setContentsMargins(16, 16, 16, 16);
        return shimmer;
    };
    layout.onRefresh = [model] { model->loader().refreshData(true); };
    return layout;
}

// The model name decides which rows are loaded. The frame is built on the model before
// initialize(), and with load false the loader is never started, so the frame stays as it is
// before any data.
std::unique_ptr<QWidget> customerFrame(ScreenshotContext &context, const QString &model, bool load)
{
    auto *page = new TitledPage(QStringLiteral("Customers"));
    auto *pages = new ListPageModel(page, model);
    page->body()->addWidget(new ListFrame(pages, customerLayout(pages)), 1);
    if (load)
        pages->loader().initialize();
    return shown(context, page);
}

} // namespace

std::unique_ptr<QWidget> shimmerCardsGallery(ScreenshotContext &context)
{
    auto *page = new TitledPage(QStringLiteral("Loading"));
    auto *row = new QHBoxLayout;
    auto *one = new ShimmerCard(1, 100);
    auto *two = new ShimmerCard(2, 110, 10);
    auto *five = new ShimmerCard(5, 60, 8, 20);
    // The three differ in their first argument, 1, 2 and 5. Equal stretch shares the width between
    // them, and the top alignment lets each keep its own height instead of being drawn out to the
    // tallest.
    for (ShimmerCard *shimmer : {one, two, five}) {
        shimmer->setContentsMargins(16, 16, 16, 16);
        row->addWidget(shimmer, 1, Qt::AlignTop);
    }
    page->body()->addLayout(row, 1);
    return shown(context, page);
}

std::unique_ptr<QWidget> listFrameOptionsGallery(ScreenshotContext &context)
{
    return customerFrame(context, QStringLiteral("Customer"), true);
}

std::unique_ptr<QWidget> listFrameOptionsLoading(ScreenshotContext &context)
{
    // A loader not yet started holds its loading state.
    return customerFrame(context, QStringLiteral("Customer"), false);
}

std::unique_ptr<QWidget> listFrameOptionsEmpty(ScreenshotContext &context)
{
    const QString model = QStringLiteral("GalleryEmptyList");
    // Emptied before the loader starts, so the load finds no rows. The separate model name leaves
    // the customers of the other pictures untouched.
    context.demo.rows(model).clear();
    return customerFrame(context, model, true);
}

std::unique_ptr<QWidget> listFooterAlone(ScreenshotContext &context)
{
    auto *page = new TitledPage(QStringLiteral("Notes"));
    // The footer takes its figures from this model and not from the three notes, which are fixed
    // labels.
    auto *pages = new ListPageModel(page, QStringLiteral("Ticket"));
    auto *notes = new QVBoxLayout;
    notes->setContentsMargins(16, 16, 16, 16);
    for (const QString &note :
         {QStringLiteral("Called back about the invoice."), QStringLiteral("Sent the quote for the new printers."),
          QStringLiteral("Meeting moved to Thursday.")}) {
        auto *card = new QFrame;
        card->setFrameShape(QFrame::StyledPanel);
        auto *inside = new QVBoxLayout(card);
        inside->addWidget(text(note, 14));
        notes->addWidget(card);
    }
    notes->addStretch();
    // The notes take all the spare height, which puts the footer at the bottom of the page.
    page->body()->addLayout(notes, 1);
    page->body()->addWidget(new ListFooter(pages, {QStringLiteral(" results"), true, {}}));
    pages->loader().initialize();
    return shown(context, page);
}

std::unique_ptr<QWidget> draggableSheetGallery(ScreenshotContext &context)
{
    auto *page = new TitledPage(QStringLiteral("Chat room"));
    // The page is opened first and left empty, so that the sheet opened below has a screen behind
    // it.
    std::unique_ptr<MyApp> app = shown(context, page);
    auto *sheet = new QWidget;
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 8, 20, 16);
    column->addWidget(text(QStringLiteral("Add Members"), 18, QFont::DemiBold));
    column->addWidget(text(QStringLiteral("2 selected"), 13));
    for (const QString &name : {QStringLiteral("Dana Whitfield"), QStringLiteral("Sam Ortega"),
                                QStringLiteral("Mary Ann Lee"), QStringLiteral("Ada Brook")})
        column->addWidget(text(name, 15));
    // Pushes the buttons to the bottom of the sheet, whatever height it is given.
    column->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QPushButton(QStringLiteral("Cancel")));
    buttons->addWidget(new QPushButton(QStringLiteral("Add Members")));
    column->addLayout(buttons);
    RouteOptions options;
    // With this kind the widget is opened as a sheet over the page; the open() call in shown()
    // passes no options.
    options.kind = RouteKind::BottomSheet;
    options.sheet = {0.8, 0.5, 0.95, true, true};
    app->navigator()->open(sheet, options);
    return app;
}
