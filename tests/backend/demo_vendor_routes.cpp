// The demo's vendors: office supplies, printing, courier and IT hardware
// vendors in Toronto, Montreal and Buffalo. The list, create and edit are the
// generic routes of the model "VendorForm". Their invoices ("VendorInvoices",
// amounts in hundredths) are written through "addNote" and "editNote", their
// files served from storage.
#include "demo_backend.h"

#include <QColor>
#include <QDateTime>
#include <QPainter>
#include <QRegularExpression>

namespace {

constexpr std::string_view vendors = R"([
  {"id": 31, "is_business": 1, "name": "Office Supply Depot", "email": "orders@officesupplydepot.example",
   "phone": "4165550131", "fax_number": "4165550199", "unit": "12", "address": "250 King St W", "city": "Toronto",
   "prov": "ON", "country": "CA", "postal": "M5V 1J2",
   "other_addresses": [{"prov": "ON", "city": "Mississauga", "country": "CA", "unit": "B", "address": "6550 Mill Creek Dr", "postal": "L5N 0B2"}],
   "other_contacts": [{"name": "Priya Natarajan", "email": "priya@officesupplydepot.example", "phone": "+14165550132"},
                      {"name": "Marc Dubois", "email": "marc@officesupplydepot.example", "phone": "+14165550133"}],
   "created_at": "2026-09-02T14:05:11.000000Z", "updated_at": "2026-11-20T09:41:03.000000Z"},
  {"id": 32, "is_business": 1, "name": "Northern Paper Co.", "email": "sales@northernpaper.example",
   "phone": "4165550123", "fax_number": "4165550124", "unit": "4", "address": "120 Front St", "city": "Toronto",
   "prov": "ON", "country": "CA", "postal": "M5J 2L7",
   "other_addresses": [], "other_contacts": [{"name": "Helen Park", "email": "helen@northernpaper.example", "phone": "4165550125"}],
   "created_at": "2026-09-10T10:00:00.000000Z", "updated_at": "2026-10-01T16:22:45.000000Z"},
  {"id": 33, "is_business": 0, "name": "Leah Fischer Stationery", "email": "leah@fischerstationery.example",
   "phone": "5145550147", "unit": "", "address": "3470 Rue Saint-Denis", "city": "Montreal", "prov": "QC",
   "country": "CA", "postal": "H2X 3L3", "other_addresses": [], "other_contacts": [],
   "created_at": "2026-09-15T13:30:27.000000Z", "updated_at": "2026-09-15T13:30:27.000000Z"},
  {"id": 34, "is_business": 1, "name": "Presse Mont-Royal Printing", "email": "atelier@pressemontroyal.example",
   "phone": "5145550160", "fax_number": "5145550161", "unit": "200", "address": "5605 Av. de Gaspé", "city": "Montreal",
   "prov": "QC", "country": "CA", "postal": "H2T 2A4",
   "other_addresses": [{"prov": "QC", "city": "Laval", "country": "CA", "unit": "", "address": "1600 Boul. Le Corbusier", "postal": "H7S 1Y9"}],
   "other_contacts": [{"name": "Julien Roy", "email": "julien@pressemontroyal.example", "phone": "+15145550162"},
                      {"name": "Amélie Gagnon", "email": "amelie@pressemontroyal.example", "phone": "+15145550163"}],
   "created_at": "2026-09-21T08:12:00.000000Z", "updated_at": "2026-12-02T11:05:19.000000Z"},
  {"id": 35, "is_business": 1, "name": "Lakeshore Print & Sign", "email": "hello@lakeshoreprint.example",
   "phone": "4165550171", "unit": "3", "address": "2200 Lake Shore Blvd W", "city": "Toronto", "prov": "ON",
   "country": "CA", "postal": "M8V 1A4", "other_addresses": [], "other_contacts": [],
   "created_at": "2026-10-03T15:45:10.000000Z", "updated_at": "2026-10-03T15:45:10.000000Z"},
  {"id": 36, "is_business": 0, "name": "Daniel Okafor Printing", "email": "daniel@okaforprinting.example",
   "phone": "7165550118", "unit": "", "address": "45 Elmwood Ave", "city": "Buffalo", "prov": "NY", "country": "US",
   "postal": "14201", "other_addresses": [], "other_contacts": [{"name": "Grace Okafor", "email": "grace@okaforprinting.example", "phone": "7165550119"}],
   "created_at": "2026-10-08T19:02:33.000000Z", "updated_at": "2026-11-11T12:00:00.000000Z"},
  {"id": 37, "is_business": 1, "name": "Rapid Courier Toronto", "email": "dispatch@rapidcourier.example",
   "phone": "4165550180", "fax_number": "4165550181", "unit": "Suite 5", "address": "88 Queens Quay W", "city": "Toronto",
   "prov": "ON", "country": "CA", "postal": "M5J 0B8",
   "other_addresses": [{"prov": "ON", "city": "Toronto", "country": "CA", "unit": "Dock 2", "address": "1 Commissioners St", "postal": "M5A 1A1"}],
   "other_contacts": [{"name": "Sam Whitaker", "email": "sam@rapidcourier.example", "phone": "+14165550182"},
                      {"name": "Nadia Rahman", "email": "nadia@rapidcourier.example", "phone": "+14165550183"}],
   "created_at": "2026-10-12T07:30:00.000000Z", "updated_at": "2026-12-10T17:48:02.000000Z"},
  {"id": 38, "is_business": 1, "name": "Coursier Express Montréal", "email": "envois@coursierexpress.example",
   "phone": "5145550190", "unit": "", "address": "1000 Rue Sherbrooke O", "city": "Montreal", "prov": "QC",
   "country": "CA", "postal": "H3A 3G4", "other_addresses": [], "other_contacts": [],
   "created_at": "2026-10-19T09:09:09.000000Z", "updated_at": "2026-10-19T09:09:09.000000Z"},
  {"id": 39, "is_business": 1, "name": "Niagara Frontier Couriers", "email": "ops@niagarafrontier.example",
   "phone": "7165550140", "fax_number": "7165550141", "unit": "", "address": "300 Pearl St", "city": "Buffalo",
   "prov": "NY", "country": "US", "postal": "14202",
   "other_addresses": [{"prov": "ON", "city": "Fort Erie", "country": "CA", "unit": "", "address": "1 Peace Bridge Plaza", "postal": "L2A 5N1"}],
   "other_contacts": [{"name": "Tom Kowalski", "email": "tom@niagarafrontier.example", "phone": "+17165550142"},
                      {"name": "Rosa Alvarez", "email": "rosa@niagarafrontier.example", "phone": "+17165550143"}],
   "created_at": "2026-10-25T21:14:50.000000Z", "updated_at": "2026-11-30T08:20:11.000000Z"},
  {"id": 40, "is_business": 1, "name": "ByteWorks IT Hardware", "email": "sales@byteworks.example",
   "phone": "4165550150", "fax_number": "4165550151", "unit": "710", "address": "1 Yonge St", "city": "Toronto",
   "prov": "ON", "country": "CA", "postal": "M5E 1E5",
   "other_addresses": [{"prov": "QC", "city": "Montreal", "country": "CA", "unit": "", "address": "400 Rue McGill", "postal": "H2Y 2G1"}],
   "other_contacts": [{"name": "Kevin Chu", "email": "kevin@byteworks.example", "phone": "+14165550152"},
                      {"name": "Olivia Brandt", "email": "olivia@byteworks.example", "phone": "+14165550153"}],
   "created_at": "2026-11-02T12:00:00.000000Z", "updated_at": "2026-12-14T10:31:27.000000Z"},
  {"id": 41, "is_business": 0, "name": "Martin Lefebvre Informatique", "email": "martin@lefebvreinfo.example",
   "phone": "5145550177", "unit": "", "address": "221 Rue Saint-Paul O", "city": "Montreal", "prov": "QC",
   "country": "CA", "postal": "H2Y 2A2", "other_addresses": [], "other_contacts": [],
   "created_at": "2026-11-09T16:40:00.000000Z", "updated_at": "2026-11-09T16:40:00.000000Z"},
  {"id": 42, "is_business": 1, "name": "Queen City Computer Supply", "email": "orders@queencitycomputer.example",
   "phone": "7165550166", "unit": "B", "address": "726 Exchange St", "city": "Buffalo", "prov": "NY", "country": "US",
   "postal": "14210", "other_addresses": [], "other_contacts": [{"name": "Ellen Moore", "email": "ellen@queencitycomputer.example", "phone": "7165550167"}],
   "created_at": "2026-11-18T14:25:36.000000Z", "updated_at": "2026-12-05T09:00:00.000000Z"}
])";

constexpr std::string_view invoices = R"([
  {"id": 501, "vendor_id": 31, "invoice_number": "INV-1001", "invoice_date": "2026-11-03T00:00:00.000000Z",
   "total_before_tax": 125000, "tax": 16250, "shipping": 2500, "total": 143750,
   "files": ["vendor_invoices/INV-1001.pdf", "vendor_invoices/INV-1001-receipt.png"],
   "created_at": "2026-11-03T14:12:05.000000Z", "updated_at": "2026-11-04T09:30:00.000000Z"},
  {"id": 502, "vendor_id": 31, "invoice_number": "INV-1017", "invoice_date": "2026-12-01T00:00:00.000000Z",
   "total_before_tax": 48000, "tax": 6240, "shipping": 0, "total": 54240, "files": [],
   "created_at": "2026-12-01T10:05:44.000000Z", "updated_at": "2026-12-01T10:05:44.000000Z"},
  {"id": 503, "vendor_id": 34, "invoice_number": "INV-2040", "invoice_date": "2026-10-20T00:00:00.000000Z",
   "total_before_tax": 310000, "tax": 46345, "shipping": 4500, "total": 360845,
   "files": ["vendor_invoices/INV-2040.pdf"],
   "created_at": "2026-10-20T16:40:00.000000Z", "updated_at": "2026-10-22T08:15:10.000000Z"},
  {"id": 504, "vendor_id": 37, "invoice_number": "INV-3302", "invoice_date": "2026-12-09T00:00:00.000000Z",
   "total_before_tax": 8950, "tax": 1164, "shipping": 0, "total": 10114,
   "files": ["vendor_invoices/INV-3302-receipt.png"],
   "created_at": "2026-12-09T18:22:31.000000Z", "updated_at": "2026-12-09T18:22:31.000000Z"},
  {"id": 505, "vendor_id": 40, "invoice_number": "INV-4410", "invoice_date": "2026-11-28T00:00:00.000000Z",
   "total_before_tax": 1249900, "tax": 162487, "shipping": 7500, "total": 1419887,
   "files": ["vendor_invoices/INV-4410.pdf"],
   "created_at": "2026-11-28T11:00:00.000000Z", "updated_at": "2026-12-02T13:45:00.000000Z"}
])";

// A one-page PDF that names the invoice.
QByteArray invoicePdf(const QByteArray &number)
{
    const QByteArray stream = "BT /F1 18 Tf 72 720 Td (Invoice " + number + ") Tj ET";
    QByteArray pdf = "%PDF-1.4\n";
    QList<int> offsets;
    const QList<QByteArray> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
                                       " /Resources << /Font << /F1 5 0 R >> >> >>",
                                       "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream +
                                           "\nendstream",
                                       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    for (int i = 0; i < objects.size(); ++i) {
        offsets.append(int(pdf.size()));
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const int table = int(pdf.size());
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (int offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(table) + "\n%%EOF\n";
    return pdf;
}

// A receipt photo: a white slip with lines on a grey desk.
QByteArray receiptPng()
{
    QImage image(240, 320, QImage::Format_ARGB32);
    image.fill(QColor(0x9E, 0x9E, 0x9E));
    QPainter painter(&image);
    painter.fillRect(QRect(40, 20, 160, 280), Qt::white);
    painter.setPen(QPen(QColor(0x61, 0x61, 0x61), 3));
    for (int y = 50; y < 280; y += 24)
        painter.drawLine(56, y, y % 48 ? 184 : 140, y);
    painter.end();
    return pngBytes(image);
}

// A typed whole amount or vendor id is kept as a number; any other value as it came.
Json::Value storedValue(std::string_view key, const Json::Value &value)
{
    static const std::string_view numbers[] = {"vendor_id", "tax", "total_before_tax", "shipping", "total"};
    if (std::find(std::begin(numbers), std::end(numbers), key) == std::end(numbers))
        return value;
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
    if (value.is_string()) {
        const QString text = Json::toQString(value.get_string());
        if (digits.match(text).hasMatch())
            return std::int64_t(text.toLongLong());
    }
    return value;
}

QString idText(const Json::Value &value)
{
    return value.is_string() ? Json::toQString(value.get_string()) : QString::fromStdString(Json::mapText(value));
}

Json::Object requestBody(const RecordedRequest &request)
{
    if (auto body = request.json(); body && body->is_object())
        return body->get_object();
    return {};
}

const QString invoiceModel = QStringLiteral("VendorInvoices");

} // namespace

void DemoBackend::_installVendorRoutes()
{
    if (auto rows = Json::parse(vendors); rows && rows->is_array())
        _models.insert(QStringLiteral("VendorForm"), rows->get_array());
    if (auto rows = Json::parse(invoices); rows && rows->is_array())
        _models.insert(invoiceModel, rows->get_array());

    for (const char *number : {"INV-1001", "INV-2040", "INV-4410"}) {
        const QByteArray pdf = invoicePdf(number);
        _server.route("GET", QStringLiteral("/storage/vendor_invoices/%1.pdf").arg(QLatin1String(number)),
                      [pdf](const RecordedRequest &) { return ScriptedAnswer::text(200, pdf, "application/pdf"); });
    }
    const QByteArray receipt = receiptPng();
    for (const char *number : {"INV-1001", "INV-3302"}) {
        _server.route("GET", QStringLiteral("/storage/vendor_invoices/%1-receipt.png").arg(QLatin1String(number)),
                      [receipt](const RecordedRequest &) { return ScriptedAnswer::text(200, receipt, "image/png"); });
    }

    const auto now = [] {
        return Json::fromQString(
            QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz000Z")));
    };
    const auto unknownModel = [] { return ScriptedAnswer::jsonText(422, R"({"message":"Unknown model"})"); };

    _server.route("POST", QStringLiteral("/api/addNote"), [this, now, unknownModel](const RecordedRequest &request) {
        const Json::Object body = requestBody(request);
        if (Json::text(body, "model") != invoiceModel)
            return unknownModel();
        if (!body.contains("vendor_id"))
            return ScriptedAnswer::jsonText(422, R"({"message":"The vendor id field is required."})");
        Json::Array &rows = _models[invoiceModel];
        std::int64_t nextId = 1;
        for (const Json::Value &row : rows)
            nextId = std::max<std::int64_t>(nextId, Json::integer(row.get_object(), "id") + 1);
        Json::Object stored{{"id", nextId}};
        for (const auto &field : body) {
            if (field.key() != "model")
                stored[field.key()] = storedValue(field.key(), field.value());
        }
        stored["created_at"] = now();
        stored["updated_at"] = now();
        rows.push_back(stored);
        _recordChange(invoiceModel, nextId, 10);
        return ScriptedAnswer::json(
            200, Json::Object{{"status", true}, {"message", "Created successfully"}, {"data", stored}});
    });

    _server.route("POST", QStringLiteral("/api/editNote"), [this, now, unknownModel](const RecordedRequest &request) {
        const Json::Object body = requestBody(request);
        if (const QString model = Json::text(body, "model"); model != invoiceModel) {
            if (const RouteHandler edit = _noteEdits.value(model))
                return edit(request);
            return unknownModel();
        }
        const auto id = body.find("id");
        if (id == body.end())
            return ScriptedAnswer::jsonText(422, R"({"message":"The id field is required."})");
        for (Json::Value &row : _models[invoiceModel]) {
            Json::Object &record = row.as_object();
            if (!record.contains("id") || idText(record.at("id")) != idText(id->value()))
                continue;
            for (const auto &field : body) {
                if (field.key() != "model" && field.key() != "id")
                    record[field.key()] = storedValue(field.key(), field.value());
            }
            record["updated_at"] = now();
            _recordChange(invoiceModel, record.at("id"), 10);
            return ScriptedAnswer::json(
                200, Json::Object{{"status", true}, {"message", "Updated successfully"}, {"data", record}});
        }
        return ScriptedAnswer::jsonText(404, R"({"message":"Not found"})");
    });
}
