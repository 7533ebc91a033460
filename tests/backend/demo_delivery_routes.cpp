// The demo's deliveries: the board's "DeliveryControl" page (every state, a
// weekly plan running and a monthly one stopped, occurrences of the weekly
// plan, "repeat_info" as an object and as JSON text) and the "Delivery" rows
// of the types "parcel" and "equipment", dated around today in UTC; their
// photos served from storage under "deliveries/", drawn at start.
#include "demo_delivery_routes.h"

#include "demo_backend.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>

namespace {

// A photo-like picture: a wall and floor in two tones with a box on them.
QByteArray deliveryPhoto(QColor wall, QColor floor, QColor box, int boxes)
{
    // The canvas is fixed at 480 by 360, and the coordinates below are pixels on it.
    QImage image(480, 360, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, 360);
    ground.setColorAt(0, wall.lighter(115));
    // The two stops lie only a hundredth apart, so the blend from wall to floor looks like an
    // edge. On 360 pixels it runs from about y 223 to y 227.
    ground.setColorAt(0.62, wall);
    ground.setColorAt(0.63, floor);
    ground.setColorAt(1, floor.darker(120));
    painter.fillRect(image.rect(), ground);
    // A door behind the parcels.
    painter.setPen(Qt::NoPen);
    painter.setBrush(wall.darker(135));
    // Reaches down to y 230, just past the edge of the wall, so the door seems to stand on the
    // floor.
    painter.drawRect(QRectF(300, 40, 120, 190));
    painter.setBrush(QColor(0xF5, 0xD0, 0x6B));
    // The handle, centred 15 pixels in from the door's right side at x 420.
    painter.drawEllipse(QPointF(405, 140), 5, 5);
    for (int index = 0; index < boxes; ++index) {
        // Each further box moves 60 right and 55 up: the first starts at (90, 170), the third at
        // (210, 60). Later boxes are painted over earlier ones, and at three the pile still fits
        // on the canvas.
        const QRectF front(90 + index * 60, 170 - index * 55, 150, 110);
        // Each box is a little darker than the one before, with factors 110, 118 and 126, so that
        // overlapping fronts can be told apart.
        painter.setBrush(box.darker(110 + index * 8));
        painter.drawRect(front);
        painter.setBrush(box.lighter(112));
        // The lid is a parallelogram on the front's upper edge, pushed 30 right and 22 up to
        // suggest depth.
        painter.drawPolygon(QPolygonF{front.topLeft(), front.topLeft() + QPointF(30, -22),
                                      front.topRight() + QPointF(30, -22), front.topRight()});
        painter.setBrush(QColor(0xC8, 0xA4, 0x6E));
        // A strip of tape 20 wide down the middle of the front; on the first box it covers x 155
        // to 175.
        painter.drawRect(QRectF(front.center().x() - 10, front.top(), 20, front.height()));
    }
    // The painter has to let go of the image before it is encoded, so that all drawing is finished
    // and nothing still paints on it.
    painter.end();
    return pngBytes(image);
}

// A moment near now in UTC, as the server writes it.
Json::Value utcAround(int days, int hour, int minute)
{
    // Negative days lie in the past, and addDays carries over the ends of months and years. With
    // days -1, hour 16 and minute 30, the result is yesterday at 16:30, marked as UTC.
    const QDateTime at(QDate::currentDate().addDays(days), QTime(hour, minute), Qt::UTC);
    // The six zeros and the "Z" are written as fixed text, since the times used here have no
    // fraction of a second.
    return Json::fromQString(at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.000000Z")));
}

// One row in compact form. The date is kept as an offset from today, so the demo data does not
// age, and rowsOf() turns it into a real row.
struct DemoDelivery {
    int id;
    const char *fields; // the rest of the row as JSON
    // Days from today: negative for the past, 0 for today.
    int days;
    // Hour of the day from 0 to 23; rowsOf() adds a fixed 30 minutes, so 15 becomes 15:30.
    int hour;
};

// Builds full rows by joining the id, the parsed fields and a computed delivered_date. The dates
// are fixed at the time of the call and do not move on while the demo runs.
Json::Array rowsOf(const QList<DemoDelivery> &deliveries)
{
    Json::Array rows;
    for (const DemoDelivery &delivery : deliveries) {
        // The result is used without a check, so the text of every entry must be valid JSON with
        // an object at the top.
        Json::Object row = Json::parse(std::string_view(delivery.fields))->as_object();
        // Objects keep the order in which keys are added, so starting with the id puts it at the
        // front of the row.
        Json::Object ordered{{"id", delivery.id}};
        for (const auto &entry : row)
            ordered[entry.key()] = entry.value();
        // Set after the copy, so it would replace a delivered_date given in the fields.
        ordered["delivered_date"] = utcAround(delivery.days, delivery.hour, 30);
        rows.push_back(std::move(ordered));
    }
    return rows;
}

// Master deliveries and plans of the board, and two occurrences of the weekly
// plan.
const QList<DemoDelivery> controlRows = {
    {5101,
     R"({"receiver_name":"Harbor Dental Group","receiver_phone":"4165550100","receiver_address":"55 Bay St, Suite 200, Toronto ON",
      "state_delivery":"Ready","type_delivery":"Express","delivery_code":"DLV-5101","is_recurring":0,"recurring_state":0,
      "images":[],"employees":["12"],"teams":[]})",
     0, 15},
    {5102,
     R"({"receiver_name":"Northwind Clinic","receiver_phone":"+1 514 555 0142","receiver_address":"1000 Rue Sherbrooke O, Montreal QC",
      "state_delivery":"In Transit","type_delivery":"Standard","delivery_code":"DLV-5102","is_recurring":0,"recurring_state":0,
      "employees":["17"],"teams":["3"]})",
     0, 18},
    {5103,
     R"({"receiver_name":"Rapid Courier Toronto","receiver_phone":"4165550180","receiver_address":"88 Queens Quay W, Toronto ON",
      "state_delivery":"Scheduled","type_delivery":"Express","delivery_code":"PLAN-5103","is_recurring":1,"recurring_state":10,
      "repeat_info":{"frequency":"WEEKLY","interval":1,"by_day":"MO,TH","ends":"after","count":8},"employees":["12","17"],"teams":["3"]})",
     2, 13},
    {5104,
     R"({"receiver_name":"Office Supply Depot","receiver_phone":"4165550131","receiver_address":"250 King St W, Toronto ON",
      "state_delivery":"Scheduled","type_delivery":"Scheduled","delivery_code":"PLAN-5104","is_recurring":1,"recurring_state":0,
      "repeat_info":"{\"frequency\":\"MONTHLY\",\"interval\":1,\"ends\":\"never\"}","employees":[],"teams":[]})",
     5, 14},
    {5105,
     R"({"receiver_name":"Lakeshore Print & Sign","receiver_phone":"4165550171","receiver_address":"2200 Lake Shore Blvd W, Toronto ON",
      "state_delivery":"Delivered","type_delivery":"Standard","delivery_code":"DLV-5105","is_recurring":0,"recurring_state":0,
      "images":["deliveries/door-drop.png","deliveries/reception.png","deliveries/pallet.png"]})",
     -1, 16},
    {5106,
     R"({"receiver_name":"Presse Mont-Royal","receiver_phone":"5145550160","receiver_address":"5605 Av. de Gaspé, Montreal QC",
      "state_delivery":"Canceled","type_delivery":"Express","delivery_code":"DLV-5106","is_recurring":0,"recurring_state":0})",
     -2, 17},
    {5107,
     R"({"receiver_name":"Niagara Frontier Couriers","receiver_phone":"7165550140","receiver_address":"300 Pearl St, Buffalo NY",
      "state_delivery":"New","type_delivery":"Standard","delivery_code":"DLV-5107","is_recurring":0,"recurring_state":0})",
     1, 19},
    {5108,
     R"({"receiver_name":"Rapid Courier Toronto","receiver_phone":"4165550180","receiver_address":"88 Queens Quay W, Toronto ON",
      "state_delivery":"Delivered","type_delivery":"Express","delivery_code":"PLAN-5103-1","parent_delivery_id":5103,
      "is_recurring":0,"recurring_state":0,"images":["deliveries/loading-dock.png"]})",
     -3, 13},
    {5109,
     R"({"receiver_name":"Rapid Courier Toronto","receiver_phone":"4165550180","receiver_address":"88 Queens Quay W, Toronto ON",
      "state_delivery":"Scheduled","type_delivery":"Express","delivery_code":"PLAN-5103-2","parent_delivery_id":5103,
      "is_recurring":0,"recurring_state":0})",
     2, 13},
    {5110,
     R"({"receiver_name":"Coursier Express Montréal","receiver_phone":"5145550190","receiver_address":"1000 Rue Sherbrooke O, Montreal QC",
      "state_delivery":"Ready","type_delivery":"Scheduled","delivery_code":"DLV-5110","is_recurring":0,"recurring_state":0})",
     -1, 20},
};

// The deliveries of the two demo types, masters and occurrences.
const QList<DemoDelivery> typeRows = {
    {6201,
     R"({"delivery_type":"parcel","receiver_name":"Harbor Dental Group","receiver_phone":"4165550100",
      "receiver_address":"55 Bay St, Suite 200, Toronto ON","state_delivery":"Ready","type_delivery":"Express","delivery_code":"PCL-6201"})",
     0, 15},
    {6202,
     R"({"delivery_type":"parcel","receiver_name":"Northwind Clinic","receiver_phone":"+1 514 555 0142",
      "receiver_address":"1000 Rue Sherbrooke O, Montreal QC","state_delivery":"In Transit","type_delivery":"Standard","delivery_code":"PCL-6202"})",
     1, 14},
    {6203,
     R"({"delivery_type":"parcel","receiver_name":"Rapid Courier Toronto","receiver_phone":"4165550180",
      "receiver_address":"88 Queens Quay W, Toronto ON","state_delivery":"Scheduled","type_delivery":"Express","delivery_code":"PCL-6203",
      "parent_delivery_id":5103})",
     3, 13},
    {6204,
     R"({"delivery_type":"parcel","receiver_name":"Lakeshore Print & Sign","receiver_phone":"4165550171",
      "receiver_address":"2200 Lake Shore Blvd W, Toronto ON","state_delivery":"Delivered","type_delivery":"Standard","delivery_code":"PCL-6204",
      "images":["deliveries/door-drop.png"]})",
     -2, 16},
    {6205,
     R"({"delivery_type":"parcel","receiver_name":"Presse Mont-Royal","receiver_phone":"5145550160",
      "receiver_address":"5605 Av. de Gaspé, Montreal QC","state_delivery":"Canceled","type_delivery":"Scheduled","delivery_code":"PCL-6205"})",
     6, 12},
    {6301,
     R"({"delivery_type":"equipment","receiver_name":"Office Supply Depot","receiver_phone":"4165550131",
      "receiver_address":"250 King St W, Toronto ON","state_delivery":"Scheduled","type_delivery":"Scheduled","delivery_code":"EQP-6301",
      "is_recurring":1,"recurring_state":10,"repeat_info":{"frequency":"MONTHLY","interval":1,"ends":"never"}})",
     4, 14},
    {6302,
     R"({"delivery_type":"equipment","receiver_name":"Niagara Frontier Couriers","receiver_phone":"7165550140",
      "receiver_address":"300 Pearl St, Buffalo NY","state_delivery":"New","type_delivery":"Standard","delivery_code":"EQP-6302"})",
     9, 10},
    {6303,
     R"({"delivery_type":"equipment","receiver_name":"Coursier Express Montréal","receiver_phone":"5145550190",
      "receiver_address":"1000 Rue Sherbrooke O, Montreal QC","state_delivery":"Delivered","type_delivery":"Express","delivery_code":"EQP-6303",
      "images":["deliveries/pallet.png","deliveries/loading-dock.png"]})",
     -4, 11},
};

} // namespace

// Fills the two delivery models and adds one storage route for each photo. The models are changed
// once, during this call, while the routes stay with the server and answer later requests.
void installDeliveryDemo(StandInBackend &server, QHash<QString, Json::Array> &models)
{
    // insert replaces a list already kept under this name, so rows put there earlier would be
    // lost. The same holds for "Delivery" below.
    models.insert(QStringLiteral("DeliveryControl"), rowsOf(controlRows));
    models.insert(QStringLiteral("Delivery"), rowsOf(typeRows));
    // The paths must match the names in the rows' "images" lists, because a name without an entry
    // here gets no route from this function. The last argument is the number of boxes, which helps
    // tell the pictures apart.
    const QList<QPair<QString, QByteArray>> photos = {
        {QStringLiteral("deliveries/door-drop.png"),
         deliveryPhoto(QColor(0x9E, 0xA7, 0xB3), QColor(0x6D, 0x5F, 0x52), QColor(0xC9, 0x96, 0x5A), 1)},
        {QStringLiteral("deliveries/reception.png"),
         deliveryPhoto(QColor(0xD8, 0xCF, 0xC4), QColor(0x8A, 0x8F, 0x96), QColor(0xB9, 0x84, 0x4E), 2)},
        {QStringLiteral("deliveries/pallet.png"),
         deliveryPhoto(QColor(0x7E, 0x8C, 0x7A), QColor(0x55, 0x55, 0x55), QColor(0xD0, 0xA0, 0x60), 3)},
        {QStringLiteral("deliveries/loading-dock.png"),
         deliveryPhoto(QColor(0x5C, 0x6B, 0x80), QColor(0x3E, 0x3E, 0x44), QColor(0xB0, 0x7A, 0x44), 2)},
    };
    // The pictures are drawn once, above, and each request then gets the same finished bytes.
    for (const auto &[path, bytes] : photos) {
        // The route holds its own copy of the bytes because the list of photos ends with this
        // function. "deliveries/pallet.png" is served as "/storage/deliveries/pallet.png".
        server.route("GET", QStringLiteral("/storage/") + path,
                     [data = bytes](const RecordedRequest &) { return ScriptedAnswer::text(200, data, "image/png"); });
    }
}
