/*
 * Shows delivery cards built from sample records, either all together in a scroll area or one on a
 * page with a sheet or viewer opened on it. The records pass through makeCard, which gives the
 * card both the parsed delivery and the raw row. The single-card pictures go through withCard,
 * which picks a record by its place in the list and runs a callback from a timer once the page is
 * in the app. The event loop must keep running after the function returns, or the sheet never
 * opens.
 */
#include "delivery_cards_gallery.h"

#include "modules/deliveries/deliveries_screens.h"
#include "modules/deliveries/widgets/delivery_card.h"
#include "modules/deliveries/widgets/delivery_card_sheets.h"
#include "platform/file_picker.h"
#include "platform/navigator.h"
#include "shown_over_home.h"

#include <QDate>
#include <QDir>
#include <QGridLayout>
#include <QImage>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Joins a day counted from today and a clock time into ISO text: on 10 March, offset -2 with
// "10:30:00" gives the 8th at 10:30:00.
QString day(int offset, const char *time)
{
    return QDate::currentDate().addDays(offset).toString(Qt::ISODate) + QLatin1Char('T') + QString::fromLatin1(time);
}

// The text must hold a JSON object, as the result is used without a check. The date is added
// afterwards because it moves with the real day.
Json::Object record(const char *text, int dayOffset, const char *time = "10:30:00")
{
    Json::Object row = Json::parse(std::string_view(text))->as_object();
    row["delivered_date"] = Json::fromQString(day(dayOffset, time));
    return row;
}

// Every kind of card the lists show.
QList<Json::Object> galleryRows()
{
    // The order matters, since withCard picks by index: 0 has four photos, 1 has none, 4 is a
    // weekly plan and 5 a monthly one. Add new rows at the end. The state is spelled both
    // "Canceled" and "Cancelled", and repeat_info comes both as an object and, in row 5, as JSON
    // text inside a string.
    return {
        record(R"({"id":901,"receiver_name":"Harbor Dental Group","receiver_phone":"4165550100",
            "receiver_address":"55 Bay St, Suite 200, Toronto ON M5J 2T3","state_delivery":"Ready",
            "type_delivery":"Express","delivery_code":"DLV-0901","images":["deliveries/door-drop.png",
            "deliveries/reception.png","deliveries/pallet.png","deliveries/loading-dock.png"]})",
               0),
        record(R"({"id":902,"receiver_name":"Northwind Clinic","receiver_phone":"+1 514 555 0142",
            "receiver_address":"1000 Rue Sherbrooke O, Montreal QC","state_delivery":"In Transit",
            "type_delivery":"Standard","delivery_code":"DLV-0902"})",
               1),
        record(R"({"id":903,"receiver_name":"Lakeshore Print & Sign","receiver_phone":"4165550171",
            "receiver_address":"2200 Lake Shore Blvd W, Toronto","state_delivery":"Canceled",
            "type_delivery":"Scheduled","delivery_code":"DLV-0903"})",
               -2),
        record(R"({"id":904,"receiver_name":"Presse Mont-Royal","receiver_phone":"5145550160",
            "receiver_address":"5605 Av. de Gaspé, Montreal","state_delivery":"Cancelled",
            "type_delivery":"Overnight","delivery_code":"DLV-0904"})",
               3),
        record(R"({"id":905,"receiver_name":"Rapid Courier Toronto","receiver_phone":"4165550180",
            "receiver_address":"88 Queens Quay W, Toronto","state_delivery":"Scheduled","type_delivery":"Express",
            "delivery_code":"PLAN-0905","is_recurring":1,"recurring_state":10,
            "repeat_info":{"frequency":"WEEKLY","interval":1,"by_day":"MO,TH","ends":"after","count":8}})",
               2),
        record(R"({"id":906,"receiver_name":"Office Supply Depot","receiver_phone":"4165550131",
            "receiver_address":"250 King St W, Toronto","state_delivery":"Scheduled","type_delivery":"Standard",
            "delivery_code":"PLAN-0906","is_recurring":1,"recurring_state":0,
            "repeat_info":"{\"frequency\":\"MONTHLY\",\"interval\":1,\"ends\":\"never\"}"})",
               5),
        record(R"({"id":907,"receiver_name":"Rapid Courier Toronto","receiver_phone":"4165550180",
            "receiver_address":"88 Queens Quay W, Toronto","state_delivery":"Delivered","type_delivery":"Express",
            "delivery_code":"PLAN-0905-3","parent_delivery_id":905,"images":["deliveries/reception.png"]})",
               -1),
    };
}

// Hands the sheet the photos prepared for it.
class GalleryPicker : public FilePicker {
public:
    QCoro::Task<std::optional<QStringList>> pick(Request, QPointer<QObject>) override
    {
        // Ignores the request and has no suspension point, so the answer is ready as soon as the
        // coroutine has run.
        co_return std::optional<QStringList>(files);
    }
    QStringList files;
};

// value() needs a row that Delivery can parse. The callback does nothing, as no list stands behind
// the card.
DeliveryCard *makeCard(const Json::Object &row)
{
    return new DeliveryCard(Delivery::fromJson(row).value(), row, true, [] {});
}

// The cards in as many columns as the width gives, as the board lays them.
QWidget *cardGallery()
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("deliveryCardGallery"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inside = new QWidget;
    // Without the automatic fill the widget would not paint the window colour set in its palette
    // below.
    inside->setAutoFillBackground(true);
    QPalette ground = inside->palette();
    ground.setColor(QPalette::Window, QColor(0xF4, 0xF5, 0xF9));
    inside->setPalette(ground);
    auto *grid = new QGridLayout(inside);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setSpacing(16);
    const QList<Json::Object> rows = galleryRows();
    // Three fixed columns, filled row by row: index 4 goes to row 1, column 1. Top alignment keeps
    // a short card from stretching to the height of its neighbours.
    for (int index = 0; index < rows.size(); ++index)
        grid->addWidget(makeCard(rows[index]), index / 3, index % 3, Qt::AlignTop);
    // Gives spare height to the first unused row, so the cards stay packed at the top. Seven cards
    // fill rows 0 to 2, and (7 + 2) / 3 is 3.
    grid->setRowStretch(int(rows.size() + 2) / 3, 1);
    // Set after the layout is in place, as QScrollArea requires. The scroll area then owns the
    // widget.
    scroll->setWidget(inside);
    return scroll;
}

QWidget *cardColumn()
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inside = new QWidget;
    inside->setAutoFillBackground(true);
    QPalette ground = inside->palette();
    ground.setColor(QPalette::Window, QColor(0xF4, 0xF5, 0xF9));
    inside->setPalette(ground);
    auto *column = new QVBoxLayout(inside);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    for (const Json::Object &row : galleryRows())
        column->addWidget(makeCard(row));
    scroll->setWidget(inside);
    return scroll;
}

// A page holding one card whose sheet opens once the page shows.
std::unique_ptr<QWidget> withCard(ScreenshotContext &context, int rowIndex,
                                  const std::function<void(DeliveryCard *)> &after)
{
    // The index must lie between 0 and 6, as the list is not checked for its length.
    DeliveryCard *card = makeCard(galleryRows()[rowIndex]);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addWidget(card);
    column->addStretch(1);
    std::unique_ptr<MyApp> shown = shownOverHome(context, page);
    // The callback is captured by copy because it runs about 300 ms later, when the caller's
    // temporary is gone. With the card as context, nothing runs if the card is destroyed first.
    QTimer::singleShot(300, card, [card, after] { after(card); });
    return shown;
}

} // namespace

std::unique_ptr<QWidget> deliveryCards(ScreenshotContext &context)
{
    return shownOverHome(context, cardGallery());
}

std::unique_ptr<QWidget> deliveryCardsNarrow(ScreenshotContext &context)
{
    return shownOverHome(context, cardColumn());
}

std::unique_ptr<QWidget> deliveryCardDetails(ScreenshotContext &context)
{
    return withCard(context, 0, [](DeliveryCard *card) { card->_showDeliveryDetails(); });
}

std::unique_ptr<QWidget> deliveryCardPlanDetails(ScreenshotContext &context)
{
    // Row 4 is the weekly plan, so the sheet has a repeat rule to show.
    return withCard(context, 4, [](DeliveryCard *card) { card->_showDeliveryDetails(); });
}

std::unique_ptr<QWidget> deliveryPhotoSheet(ScreenshotContext &context)
{
    // Row 1 has no photos of its own, so the two picked below are the only ones.
    return withCard(context, 1, [](DeliveryCard *card) {
        card->_showImageUploadSheet();
        // Two photos picked, as the picker hands them.
        QTimer::singleShot(100, card, [card] {
            // The sheet is looked up as the navigator's top page, 100 ms after it was asked for.
            // If something else is on top, no photos are picked.
            auto *sheet = qobject_cast<DeliveryPhotoSheet *>(Navigator::of(card)->top());
            if (!sheet)
                return;
            // Static, so the picker outlives this callback. Its list is cleared first, since a
            // second run would otherwise append to the earlier paths and offer four photos.
            static GalleryPicker picker;
            picker.files.clear();
            const QList<QColor> tones{QColor(0xC9, 0x96, 0x5A), QColor(0x5C, 0x6B, 0x80)};
            for (int index = 0; index < tones.size(); ++index) {
                QImage image(640, 480, QImage::Format_RGB32);
                image.fill(tones[index]);
                // The picker hands out paths, so the plain-coloured images have to be real files.
                // The names are fixed, gallery-photo-1.png and gallery-photo-2.png, and a later
                // run overwrites them.
                const QString path = QDir::temp().filePath(QStringLiteral("gallery-photo-%1.png").arg(index + 1));
                image.save(path);
                picker.files.append(path);
            }
            // Installed just before the pick and taken out right after it, so later picks do not
            // get these files.
            FilePicker::setInstance(&picker);
            sheet->pickImagesFromGallery();
            FilePicker::setInstance(nullptr);
        });
    });
}

std::unique_ptr<QWidget> deliveryImageViewer(ScreenshotContext &context)
{
    // The index counts from zero: 2 is the third of row 0's four photos, the pallet.
    return withCard(context, 0, [](DeliveryCard *card) { card->_showImageFullScreen(2); });
}

std::unique_ptr<QWidget> deliveryBoardDetails(ScreenshotContext &context)
{
    // The board's sheet is opened by a static method from the card and its map, so no board is
    // built. Row 5 brings the repeat rule stored as text.
    return withCard(context, 5, [](DeliveryCard *card) {
        DeliveryControlViewScreen::_showDeliveryDetails(card, card->deliveryMap());
    });
}

std::unique_ptr<QWidget> deliveryQuickActions(ScreenshotContext &context)
{
    return withCard(context, 4, [](DeliveryCard *card) {
        DeliveryControlViewScreen::_showQuickActions(card, card->deliveryMap());
    });
}
