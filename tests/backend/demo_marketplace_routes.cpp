// The demo's marketplace: bookable "Service" rows (products in stock, out of
// stock and on backorder, discounted ones, services with weekly time slots
// and HTML descriptions), their pictures in storage, one
// "MarketPlaceConfiguration" with a "Premium" and a "Standard" entry, and
// "storeBooking", which prices the booking from the stored item itself. The
// catalogue holds about 45 bookable rows, served 20 to a page, and a few
// rows that are not offered for booking and are never listed. The portal
// customer (57) has bookings in every state, beside another customer's; a
// booking's status edit answers "success" and refuses to change a
// cancelled one.
#include "demo_backend.h"

#include <QPainter>
#include <QTimeZone>

#include <cmath>
#include <cstring>

namespace {

// The rows mix the shapes a client may meet. sale_amount is the text "249.99", the number 129 or
// the text "$1,250.50"; stock_quantity is 12 or "5.0"; weekdays come in three letter cases;
// is_active is true or 1; and 205 has no is_product at all. Tidying them into one shape would drop
// those cases from the demo. Ids stop at 206 because the generated rows start at 207, so a row
// added here needs that start moved too.
constexpr std::string_view items = R"([
  {"id": 201, "booking_title": "Ergonomic Office Chair", "name": "Chair EX-200", "category": "Furniture",
   "is_product": 1, "sale_amount": "249.99", "discount_amount": "50", "stock_status": "in_stock", "stock_quantity": 12,
   "main_image": "marketplace/chair.png",
   "additional_images": ["marketplace/chair-side.png", "marketplace/chair-back.png"],
   "booking_description": "<p>Mesh back, <b>adjustable lumbar support</b> and 4D armrests.</p><ul><li>5-year warranty</li><li>Assembly included</li></ul>",
   "available_for_booking": true, "service_configuration": "Premium", "created_at": "2026-11-02T10:00:00.000000Z"},
  {"id": 202, "booking_title": "Wireless Barcode Scanner", "category": "Hardware", "is_product": 1,
   "sale_amount": 129, "discount_amount": 0, "stock_status": "out_of_stock", "stock_quantity": 0,
   "main_image": "marketplace/scanner.png", "additional_images": [],
   "booking_description": "<p>Reads 1D and 2D codes up to 10 m from its cradle.</p>",
   "available_for_booking": true, "service_configuration": "Standard", "created_at": "2026-11-05T09:30:00.000000Z"},
  {"id": 203, "booking_title": "Label Printer Roll Pack", "category": "Supplies", "is_product": 1,
   "sale_amount": "$1,250.50", "stock_status": "on_backorder", "stock_quantity": "5.0",
   "main_image": "marketplace/labels.png", "available_for_booking": true, "service_configuration": "Standard",
   "created_at": "2026-11-20T15:45:00.000000Z"},
  {"id": 204, "booking_title": "On-site Network Health Check", "category": "IT services", "is_product": 0,
   "sale_amount": "180", "discount_amount": "30", "stock_status": "in_stock", "duration_minutes": 90,
   "main_image": "marketplace/network.png", "additional_images": ["marketplace/network-rack.png"],
   "booking_description": "<p>A technician visits, <b>tests every switch and access point</b> and leaves a written report.</p><ol><li>Cabling check</li><li>Wi-Fi survey</li><li>Firewall review</li></ol>",
   "time_slots": [
     {"day": "monday", "start_time": "09:00", "end_time": "12:00", "is_active": true, "capacity": 2},
     {"day": "Wednesday", "start_time": "13:00", "end_time": "17:00", "is_active": true, "notes": "Downtown only"},
     {"day": "FRIDAY", "start_time": "09:00", "end_time": "11:00", "is_active": false}],
   "available_for_booking": true, "service_configuration": "Premium", "created_at": "2026-12-01T08:00:00.000000Z"},
  {"id": 205, "booking_title": "Printer Maintenance Visit", "category": "Support", "sale_amount": 95,
   "stock_status": "out_of_stock", "duration_minutes": 60, "main_image": "marketplace/printer.png",
   "booking_description": "<p>Cleaning, calibration and a test page on every floor.</p>",
   "time_slots": [{"day": "tuesday", "start_time": "10:00", "end_time": "15:00", "is_active": true},
                  {"day": "thursday", "start_time": "10:00", "end_time": "15:00", "is_active": 1}],
   "available_for_booking": true, "created_at": "2026-12-08T11:20:00.000000Z"},
  {"id": 206, "booking_title": "Remote Help Desk Hour", "category": "Support", "is_product": 0, "sale_amount": "75",
   "stock_status": "in_stock", "main_image": "marketplace/helpdesk.png",
   "time_slots": [{"day": "monday", "start_time": "08:00", "end_time": "18:00", "is_active": true},
                  {"day": "tuesday", "start_time": "08:00", "end_time": "18:00", "is_active": true},
                  {"day": "wednesday", "start_time": "08:00", "end_time": "18:00", "is_active": true},
                  {"day": "thursday", "start_time": "08:00", "end_time": "18:00", "is_active": true},
                  {"day": "friday", "start_time": "08:00", "end_time": "16:00", "is_active": true}],
   "available_for_booking": true, "service_configuration": "Standard", "created_at": "2026-12-10T13:05:00.000000Z"}
])";

// One record holds the storefront-wide look, and service_configurations nests two named looks
// inside it. Catalogue rows refer to a nested look by its name in service_configuration, so
// renaming "Premium" or "Standard" means changing the rows in items and moreItems as well. Sizes
// are mixed on purpose of coverage: image_width is the number 100 while image_height is the text
// "320px", and font weights appear as "bold" and as "w700". "Standard" sets fewer keys than
// "Premium".
constexpr std::string_view configuration = R"({
  "id": 1, "name": "Harbor storefront",
  "show_image": true, "image_fit": "cover", "image_width": 100, "image_height": "320px", "image_border_radius": 12,
  "image_border_width": 1, "image_border_color": "#e5e7eb", "image_border_style": "solid",
  "general_padding": "16px", "general_border_radius": 12, "general_border_color": "#e5e7eb",
  "general_border_width": 1, "general_border_style": "solid", "general_background_color": "#f9fafb",
  "general_box_shadow": "md", "general_title_font_size": 24, "general_title_font_color": "#1b1642",
  "general_title_font_weight": "w700", "general_title_text_align": "left",
  "show_price": true, "price_color": "#1b1642", "price_font_size": 22, "price_font_weight": "bold",
  "price_background_color": "#ffffff", "price_margin": 0, "price_padding": 12, "price_border_radius": 10,
  "price_border_color": "#e5e7eb", "price_border_width": 1,
  "product_badge_color": "#16a34a", "service_badge_color": "#6758ea", "discount_badge_color": "#dc2626",
  "discount_badge_font_size": 12, "info_badge_background": "#f3f4f6", "info_badge_text_color": "#374151",
  "click_through_action_label": "Book Now", "click_through_action_color": "#ffffff",
  "click_through_action_width": 100, "click_through_action_height": 48, "click_through_action_font_size": 16,
  "click_through_action_font_weight": "w600", "click_through_action_text_align": "center",
  "click_through_action_background_color": "#6758ea", "click_through_action_border_radius": 8,
  "service_configurations": [
    {"name": "Premium", "show_image": true, "image_fit": "cover", "general_background_color": "#ffffff",
     "general_border_width": 1, "general_border_color": "#c7c2ff", "general_box_shadow": "lg",
     "general_title_font_color": "#1b1642", "general_title_font_weight": "bold", "show_price": true,
     "price_color": "#6758ea", "price_font_weight": "bold", "discount_badge_color": "#dc2626",
     "click_through_action_label": "Book Premium", "click_through_action_background_color": "#6758ea",
     "click_through_action_color": "#ffffff", "click_through_action_height": 36},
    {"name": "Standard", "show_image": true, "image_fit": "contain", "general_box_shadow": "sm", "show_price": true,
     "price_color": "#111827", "click_through_action_label": "View", "click_through_action_background_color": "#ffae00"}
  ]
})";

// Further catalogue rows: products and services across categories, in every
// stock state, some discounted, a few dressed by "Premium".
struct CatalogueRow {
    const char *title;
    const char *category;
    // Stored as is_product 1 or 0. When false, the row also gets a duration, and storeBooking
    // skips its stock check.
    bool product;
    double sale;
    // An amount of money taken off the sale price, not a percentage: 389 with a discount of 40 is
    // booked at 349.
    double discount;
    // Copied unchanged into stock_status and compared as exact text, so the spelling must be
    // in_stock, out_of_stock or on_backorder.
    const char *stock;
    // Null means the row names no look of its own, and the service_configuration key is then left
    // out instead of being stored as null.
    const char *configuration;
    // The bare picture name. "chair" becomes "marketplace/chair.png", which must have an entry in
    // the pictures table that registers the storage routes.
    const char *picture;
    // False keeps the row in the stored data but makes storeBooking refuse it as an invalid
    // service id.
    bool bookable;
};

// Ids come from the position in this table: the first row is 207 and the last is 249. Bookings 506
// and 507 refer to 237 and 240, so a row inserted above those would make them point at a different
// service; add new rows at the end. The 39 bookable rows here and the six in items make 45, enough
// for two full pages of 20 and a third of 5. The last four rows are the ones not offered.
constexpr CatalogueRow moreItems[] = {
    {"Standing Desk Frame", "Furniture", true, 389, 40, "in_stock", "Premium", "chair", true},
    {"Monitor Arm, Dual", "Furniture", true, 119, 0, "in_stock", "Standard", "chair-side", true},
    {"Filing Cabinet, 3 Drawers", "Furniture", true, 210, 0, "out_of_stock", "Standard", "chair-back", true},
    {"Meeting Room Chairs (4)", "Furniture", true, 560, 80, "on_backorder", "Standard", "chair", true},
    {"Footrest, Adjustable", "Furniture", true, 45, 0, "in_stock", nullptr, "chair-side", true},
    {"USB-C Docking Station", "Hardware", true, 229, 30, "in_stock", "Standard", "scanner", true},
    {"Receipt Printer", "Hardware", true, 179, 0, "on_backorder", "Standard", "labels", true},
    {"Cash Drawer", "Hardware", true, 99, 10, "in_stock", nullptr, "scanner", true},
    {"Card Terminal Stand", "Hardware", true, 35, 0, "out_of_stock", "Standard", "scanner", true},
    {"Wireless Keyboard and Mouse", "Hardware", true, 69, 0, "in_stock", "Standard", "helpdesk", true},
    {"Noise-cancelling Headset", "Hardware", true, 149, 25, "in_stock", "Premium", "helpdesk", true},
    {"Label Tape, 12 mm (5)", "Supplies", true, 39, 0, "in_stock", "Standard", "labels", true},
    {"Thermal Paper Rolls (50)", "Supplies", true, 55, 5, "in_stock", nullptr, "labels", true},
    {"Toner Cartridge, Black", "Supplies", true, 89, 0, "on_backorder", "Standard", "printer", true},
    {"Cleaning Kit for Scanners", "Supplies", true, 19, 0, "out_of_stock", "Standard", "scanner", true},
    {"Cable Organiser Set", "Supplies", true, 24, 0, "in_stock", nullptr, "network-rack", true},
    {"Wi-Fi Access Point", "Networking", true, 199, 20, "in_stock", "Standard", "network", true},
    {"8-port Switch", "Networking", true, 129, 0, "in_stock", "Standard", "network-rack", true},
    {"Patch Cables (10)", "Networking", true, 29, 0, "on_backorder", nullptr, "network-rack", true},
    {"Firewall Appliance", "Networking", true, 649, 100, "out_of_stock", "Premium", "network", true},
    {"Server Room Audit", "IT services", false, 450, 0, "in_stock", "Premium", "network-rack", true},
    {"Laptop Setup and Migration", "IT services", false, 120, 20, "in_stock", "Standard", "helpdesk", true},
    {"Backup Health Check", "IT services", false, 95, 0, "in_stock", "Standard", "network", true},
    {"Password Manager Rollout", "IT services", false, 300, 50, "in_stock", "Standard", "helpdesk", true},
    {"Email Migration", "IT services", false, 250, 0, "out_of_stock", "Standard", "network", true},
    {"Printer Driver Update", "Support", false, 40, 0, "in_stock", nullptr, "printer", true},
    {"Scanner Calibration", "Support", false, 60, 10, "in_stock", "Standard", "scanner", true},
    {"After-hours Support Call", "Support", false, 110, 0, "on_backorder", "Standard", "helpdesk", true},
    {"Phone System Check-up", "Support", false, 85, 0, "in_stock", "Standard", "helpdesk", true},
    {"Staff Security Training", "Training", false, 350, 35, "in_stock", "Premium", "helpdesk", true},
    {"Point-of-sale Training", "Training", false, 180, 0, "in_stock", "Standard", "scanner", true},
    {"Spreadsheet Basics Workshop", "Training", false, 140, 0, "in_stock", nullptr, "labels", true},
    {"Ergonomics Assessment", "Consulting", false, 160, 0, "in_stock", "Standard", "chair", true},
    {"Office Move Planning", "Consulting", false, 520, 70, "in_stock", "Standard", "chair-back", true},
    {"Network Design Review", "Consulting", false, 390, 0, "on_backorder", "Standard", "network", true},
    {"Deep Clean of Workstations", "Facilities", false, 130, 0, "in_stock", "Standard", "chair-side", true},
    {"Air Filter Replacement", "Facilities", false, 75, 0, "out_of_stock", nullptr, "printer", true},
    {"Signage Installation", "Facilities", false, 210, 30, "in_stock", "Standard", "labels", true},
    {"Projector Rental, Weekend", "Equipment hire", true, 150, 0, "in_stock", "Standard", "printer", true},
    {"Discontinued Phone Handset", "Hardware", true, 49, 0, "out_of_stock", "Standard", "helpdesk", false},
    {"Internal Inventory Count", "Facilities", false, 0, 0, "in_stock", nullptr, "labels", false},
    {"Retired Label Printer", "Hardware", true, 89, 0, "on_backorder", "Standard", "labels", false},
    {"Archived Training Pack", "Training", false, 120, 0, "in_stock", "Standard", "scanner", false},
};

// Seven bookings belong to customer 57 and two to customer 61, so a list that fails to filter by
// customer shows it at once. The shapes vary here too: 505 has the status "Pending" with a
// capital, quantity is 1 or the text "2", start times come with and without seconds, and some rows
// have no start time, email or phone. customer_id is text here, while storeBooking stores the
// number 57, so a comparison has to cope with both.
constexpr std::string_view demoBookings = R"([
  {"id": 501, "service_id": 204, "customer_id": "57", "status": "pending", "booking_date": "2026-12-21",
   "start_time": "09:00:00", "duration_minutes": 90, "created_at": "2026-12-14T10:12:00.000000Z",
   "meta": {"client_name": "Harbor Dental Group", "client_email": "desk@harbordental.ca",
            "client_phone": "+1 416 555 0142", "price": "150.00", "quantity": 1}},
  {"id": 502, "service_id": 201, "customer_id": "57", "status": "confirmed", "booking_date": "2026-12-18",
   "created_at": "2026-12-10T15:40:00.000000Z",
   "meta": {"client_name": "Harbor Dental Group", "client_email": "desk@harbordental.ca",
            "client_phone": "+1 416 555 0142", "price": "199.99", "quantity": "2"}},
  {"id": 503, "service_id": 206, "customer_id": "57", "status": "cancelled", "booking_date": "2026-12-05",
   "start_time": "14:00", "created_at": "2026-11-28T09:05:00.000000Z",
   "meta": {"client_name": "Harbor Dental Group", "client_email": "desk@harbordental.ca", "price": 75, "quantity": 1}},
  {"id": 504, "service_id": 205, "customer_id": "57", "status": "completed", "booking_date": "2026-11-20",
   "start_time": "10:30:00", "created_at": "2026-11-12T08:30:00.000000Z",
   "meta": {"client_name": "Harbor Dental Group", "price": "95", "quantity": 1}},
  {"id": 505, "service_id": 202, "customer_id": "57", "status": "Pending", "booking_date": "2026-12-28",
   "start_time": "11:00:00", "created_at": "2026-12-15T11:00:00.000000Z",
   "meta": {"client_name": "Grace Liu", "client_email": "grace@harbordental.example", "price": "129", "quantity": 3}},
  {"id": 506, "service_id": 237, "customer_id": "57", "status": "pending", "booking_date": "2027-01-08",
   "created_at": "2026-12-16T16:20:00.000000Z",
   "meta": {"client_name": "Grace Liu", "client_email": "grace@harbordental.example", "price": "350.00",
            "quantity": 1}},
  {"id": 507, "service_id": 240, "customer_id": "57", "status": "confirmed", "booking_date": "2027-01-12",
   "start_time": "13:30:00", "created_at": "2026-12-16T17:45:00.000000Z",
   "meta": {"client_name": "Grace Liu", "price": "150", "quantity": 1}},
  {"id": 601, "service_id": 204, "customer_id": "61", "status": "pending", "booking_date": "2026-12-22",
   "start_time": "09:00:00", "created_at": "2026-12-15T09:00:00.000000Z",
   "meta": {"client_name": "Maple Leaf Logistics", "price": "150.00", "quantity": 1}},
  {"id": 602, "service_id": 201, "customer_id": "61", "status": "confirmed", "booking_date": "2026-12-19",
   "created_at": "2026-12-11T09:00:00.000000Z", "meta": {"client_name": "Maple Leaf Logistics", "price": "199.99",
   "quantity": 1}}
])";

// Returns a copy that the caller may change freely. A body that is not JSON, or is JSON but not an
// object, gives an empty object, so the caller handles it as a request with no fields and needs no
// separate error path.
Json::Object bodyOf(const RecordedRequest &request)
{
    if (auto body = request.json(); body && body->is_object())
        return body->get_object();
    return {};
}

// A flat picture with a band and a circle in the item's colours.
QByteArray itemPicture(QColor ground, QColor mark)
{
    // The size is fixed, and the shapes below use absolute coordinates that fit it. The band fills
    // y 300 to 419, and the circle, centred at y 190 with radius 110, just reaches down to the
    // band's top edge. A new size means recomputing both.
    QImage image(640, 420, QImage::Format_RGB32);
    image.fill(ground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(0, 300, 640, 120), ground.darker(115));
    painter.setBrush(mark);
    // Without this the circle would get an outline in the painter's default pen.
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(320, 190), 110, 110);
    // Painting has to end before the image is encoded, because the painter is still active on it
    // until then.
    painter.end();
    return pngBytes(image);
}

// An amount as the server keeps it: a number, or a text with a currency sign and separators.
double amountOf(const Json::Object &row, std::string_view key)
{
    // A missing key counts as zero. Row 203 has no discount_amount, for example, and is priced at
    // its full 1250.50.
    const Json::Value *value = row.if_contains(key);
    if (!value)
        return 0;
    if (value->is_number())
        return value->to_number<double>();
    if (!value->is_string())
        return 0;
    QString kept;
    for (const QChar c : Json::toQString(value->get_string())) {
        if (c.isDigit() || c == u'.' || c == u'-')
            kept.append(c);
    }
    return kept.toDouble();
}

// Takes one more than the highest id, not the row count, so gaps between ids do no harm: with the
// demo rows the highest is 602 and the next is 603. An empty list gives 1. Each row must be a JSON
// object. The result is only unique until a row is appended, so call it just before adding the
// booking.
std::int64_t nextId(const Json::Array &bookings)
{
    std::int64_t id = 1;
    for (const Json::Value &row : bookings)
        id = std::max<std::int64_t>(id, Json::integer(row.get_object(), "id") + 1);
    return id;
}

} // namespace

// Fills the stored Service, Booking and MarketPlaceConfiguration rows, sets the page size and the
// booking edit rule, and registers the picture and storeBooking routes. It appends without
// clearing what is there, so a second call on the same backend would add the same ids again.
void DemoBackend::_installMarketplaceRoutes()
{
    // A reference into the backend's own store, so the rows pushed below are what the routes later
    // read.
    Json::Array &services = rows(QStringLiteral("Service"));
    const Json::Value bookable = Json::parse(items).value();
    for (const Json::Value &row : bookable.get_array())
        services.push_back(row);
    // Continues after the six handwritten rows. The same counter sets the creation date below: 207
    // falls on 1 October 2026 and each later row one day after, up to 12 November for 249.
    std::int64_t id = 207;
    for (const CatalogueRow &more : moreItems) {
        // The price is stored as text with two decimals, 389 as "389.00", while the discount stays
        // a number; amountOf reads both. The stock state is a C string, so strcmp compares its
        // characters, where == would compare addresses. Only in_stock rows get a quantity, a flat
        // 8.
        Json::Object row{{"id", id},
                         {"booking_title", more.title},
                         {"category", more.category},
                         {"is_product", more.product ? 1 : 0},
                         {"sale_amount", Json::fromQString(QString::number(more.sale, 'f', 2))},
                         {"discount_amount", more.discount},
                         {"stock_status", more.stock},
                         {"stock_quantity", std::strcmp(more.stock, "in_stock") == 0 ? 8 : 0},
                         {"main_image", Json::fromQString(QStringLiteral("marketplace/%1.png").arg(more.picture))},
                         {"available_for_booking", more.bookable}};
        // Generated services all last an hour and have no time_slots; the handwritten rows cover
        // other durations and weekly slots.
        if (!more.product)
            row["duration_minutes"] = 60;
        if (more.configuration)
            row["service_configuration"] = more.configuration;
        // Spread over the weeks before the first rows, a day apart.
        row["created_at"] = Json::fromQString(QDateTime(QDate(2026, 10, 1), QTime(9, 0), QTimeZone::utc())
                                                  .addDays(id - 207)
                                                  .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.000000Z")));
        // The row is moved from here, so every key has to be set before this line.
        services.push_back(std::move(row));
        ++id;
    }
    Json::Array &bookings = rows(QStringLiteral("Booking"));
    const Json::Value demoRows = Json::parse(demoBookings).value();
    for (const Json::Value &row : demoRows.get_array())
        bookings.push_back(row);
    // The customer changes only the status, and a cancelled booking stays cancelled.
    setEditRule(QStringLiteral("Booking"),
                [this](Json::Object &record, const Json::Object &changes) -> std::optional<ScriptedAnswer> {
                    // This check comes first so that a refused edit leaves both the record and the
                    // change log untouched. The match is exact and in lower case.
                    if (Json::text(record, "status") == QLatin1String("cancelled"))
                        return ScriptedAnswer::jsonText(422, R"({"message":"This booking can no longer be changed."})");
                    // Other keys in the edit are ignored, so a client cannot alter the price, date
                    // or customer this way. An edit without a status changes nothing in the record
                    // but is still logged and answered with success.
                    if (const Json::Value *status = changes.if_contains("status"))
                        record["status"] = *status;
                    // Logged after the status is set, and before the answer copies the updated
                    // record into "data".
                    _recordChange(QStringLiteral("Booking"), record.at("id"), 10);
                    return ScriptedAnswer::json(
                        200, Json::Object{{"success", true}, {"message", "Booking status updated"}, {"data", record}});
                });
    // The catalogue counts a page of 20 as full; 10 would never ask for more.
    setPageSize(QStringLiteral("Service"), 20);
    rows(QStringLiteral("MarketPlaceConfiguration")).push_back(Json::parse(configuration).value());

    // Each path has to match a main_image or additional_images value, or the name built from a
    // CatalogueRow picture. A catalogue picture that is not in this table gets no route from the
    // loop below.
    const struct {
        const char *path;
        QColor ground, mark;
    } pictures[] = {
        {"marketplace/chair.png", QColor(0xE8, 0xE6, 0xFC), QColor(0x67, 0x58, 0xEA)},
        {"marketplace/chair-side.png", QColor(0xDB, 0xEA, 0xFE), QColor(0x1D, 0x4E, 0xD8)},
        {"marketplace/chair-back.png", QColor(0xFE, 0xF3, 0xC7), QColor(0xD9, 0x77, 0x06)},
        {"marketplace/scanner.png", QColor(0xF3, 0xF4, 0xF6), QColor(0x37, 0x41, 0x51)},
        {"marketplace/labels.png", QColor(0xFC, 0xE7, 0xF3), QColor(0xBE, 0x18, 0x5D)},
        {"marketplace/network.png", QColor(0xDC, 0xFC, 0xE7), QColor(0x16, 0xA3, 0x4A)},
        {"marketplace/network-rack.png", QColor(0xCC, 0xFB, 0xF1), QColor(0x0F, 0x76, 0x6E)},
        {"marketplace/printer.png", QColor(0xFF, 0xED, 0xD5), QColor(0xEA, 0x58, 0x0C)},
        {"marketplace/helpdesk.png", QColor(0xE0, 0xE7, 0xFF), QColor(0x43, 0x38, 0xCA)},
    };
    for (const auto &picture : pictures) {
        // Each picture is drawn once, here, and the handler captures the bytes by value. They must
        // outlive this loop, since requests arrive long after it ends; a captured reference would
        // dangle.
        const QByteArray bytes = itemPicture(picture.ground, picture.mark);
        _server.route("GET", QStringLiteral("/storage/") + QLatin1String(picture.path),
                      [bytes](const RecordedRequest &) { return ScriptedAnswer::text(200, bytes, "image/png"); });
    }

    // A booking of a stored bookable item, priced here: the client's
    // "total_price" is not trusted. The customer is the signed-in portal user.
    _server.route("POST", QStringLiteral("/api/storeBooking"), [this](const RecordedRequest &request) {
        // Starts as a copy of the client's body, so fields such as start_time pass through as
        // sent, while the keys the server decides are overwritten further down. The checks run in
        // the order date, service, quantity, stock, and the first that fails answers 422 before
        // anything is stored.
        Json::Object booking = bodyOf(request);
        if (Json::text(booking, "booking_date").isEmpty())
            return ScriptedAnswer::jsonText(
                422,
                R"({"message":"The booking date field is required.","errors":{"booking_date":["The booking date field is required."]}})");
        // Both ids are turned into text before they are compared, so the lookup does not depend on
        // the JSON type the client used for service_id.
        const QString serviceId = QString::fromStdString(
            booking.contains("service_id") ? Json::mapText(booking.at("service_id")) : std::string());
        // Points into the stored Service rows, so nothing may be added to or removed from that
        // array while the pointer is in use. The loop has no early exit: if two bookable rows
        // shared an id, the later one would win. An unbookable row such as 246 ends in the same
        // answer as an unknown id.
        const Json::Object *service = nullptr;
        for (const Json::Value &row : rows(QStringLiteral("Service"))) {
            const Json::Object &record = row.get_object();
            if (record.contains("id") && QString::fromStdString(Json::mapText(record.at("id"))) == serviceId &&
                Json::flag(record, "available_for_booking"))
                service = &record;
        }
        if (!service)
            return ScriptedAnswer::jsonText(
                422,
                R"({"message":"The selected service id is invalid.","errors":{"service_id":["The selected service id is invalid."]}})");
        // A missing quantity means 1, and the comma expression marks it as valid at the same time.
        // Text that is not a whole number, such as "2.5" or "two", leaves the flag false and is
        // refused below, as are 0 and negative numbers.
        bool whole = false;
        const qint64 quantity = booking.contains("quantity")
                                    ? QString::fromStdString(Json::mapText(booking.at("quantity"))).toLongLong(&whole)
                                    : (whole = true, 1);
        if (!whole || quantity < 1)
            return ScriptedAnswer::jsonText(
                422,
                R"({"message":"The quantity must be at least 1.","errors":{"quantity":["The quantity must be at least 1."]}})");
        // Only products can be out of stock. A service marked so, such as 231, can still be
        // booked, and so can a product on backorder, such as 203. The decision rests on
        // stock_status alone.
        const bool product = Json::integer(*service, "is_product") == 1;
        if (product && Json::text(*service, "stock_status") == u"out_of_stock")
            return ScriptedAnswer::jsonText(422, R"({"message":"This product is out of stock."})");

        // The unit price after discount, kept at zero or above if the discount exceeds the price.
        // The chair, 201, costs 249.99 less 50, so 199.99.
        const double price = std::max(0.0, amountOf(*service, "sale_amount") - amountOf(*service, "discount_amount"));
        // Rounds to whole cents, which removes the small binary error of the multiplication: three
        // chairs give 599.97.
        const double total = std::round(price * double(quantity) * 100) / 100;
        // Any other user still gets a booking, but with null for the customer and for the contact
        // details.
        const bool harbor = demoUserOf(request) == QLatin1String("harbor");
        Json::Object customer;
        for (const Json::Value &row : rows(QStringLiteral("Customer"))) {
            if (row.is_object() && Json::integer(row.get_object(), "id") == 57)
                customer = row.get_object();
        }
        Json::Array &bookings = rows(QStringLiteral("Booking"));
        // Has to be worked out before the booking is appended. Assigning it also replaces an id
        // sent by the client.
        booking["id"] = nextId(bookings);
        booking["customer_id"] = harbor ? Json::Value(57) : Json::Value(nullptr);
        booking["status"] = "pending";
        booking["quantity"] = Json::fromQString(QString::number(quantity));
        // Replaces the client's figure with the computed one, as text with two decimals like the
        // stored prices.
        booking["total_price"] = Json::fromQString(QString::number(total, 'f', 2));
        booking["created_at"] =
            Json::fromQString(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.000000Z")));
        // Replaces the whole meta object, including one the client sent. The price in it is for a
        // single unit, unlike total_price, and the quantity is a number here but text at the top
        // level.
        booking["meta"] = Json::Object{
            {"client_name",
             harbor ? Json::fromQString(Json::text(customer, "organization_name")) : Json::Value(nullptr)},
            {"client_email", harbor ? Json::fromQString(Json::text(customer, "email")) : Json::Value(nullptr)},
            {"client_phone", harbor ? Json::fromQString(Json::text(customer, "phone")) : Json::Value(nullptr)},
            {"price", Json::fromQString(QString::number(price, 'f', 2))},
            {"quantity", quantity}};
        // Stores a copy, because the change log and the answer below still read from booking.
        bookings.push_back(booking);
        _recordChange(QStringLiteral("Booking"), booking.at("id"), 10);
        return ScriptedAnswer::json(201, Json::Object{{"message", "Booking created successfully"}, {"data", booking}});
    });
}
