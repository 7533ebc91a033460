// The demo's workforce records: the employees beyond the seed's first four
// and the employees' notes, one with a picture from the demo's own storage
// and one with a relative picture address.
#include "demo_backend.h"

#include <QPainter>

namespace {

Json::Value parsedText(std::string_view text)
{
    return Json::parse(text).value_or(Json::Value());
}

constexpr std::string_view moreEmployees = R"([
  {"id": 21, "name": "Lina Sato", "personal_phone": "+1 905 555 0164", "personal_email": "lina.sato@example.com", "address": "5 Lakeshore Rd", "city": "Oakville", "postal": "L6J 1H4", "active": "1", "Works_no_more": 0, "start_date": "2023-05-15", "end_date": null, "days_off": ["Mon", "Tue"], "remote_access": 1, "email_two_factor_enabled": 1, "username": "lsato", "manager": "12", "supervisor": "17", "email": "lina.sato@northwind.example", "phone": "+1 416 555 0107", "roles": ["3", "2"], "language": "en", "created_at": "2023-05-01 09:00:00", "updated_at": "2026-12-10T10:20:00.000000Z"},
  {"id": 25, "name": "Priya Nair", "personal_phone": "+1 416 555 0190", "personal_email": "priya.nair@example.net", "address": "310 Front St W", "city": "Toronto", "postal": "M5V 3B5", "active": 1, "Works_no_more": 0, "start_date": "2024-01-08", "end_date": null, "days_off": ["Sat"], "remote_access": 0, "email_two_factor_enabled": 0, "username": null, "manager": 14, "supervisor": 14, "email": "priya.nair@northwind.example", "phone": "+1 416 555 0112", "roles": [3], "language": "en", "created_at": "2024-01-02 08:00:00", "updated_at": "2026-11-20T14:00:00.000000Z"},
  {"id": 28, "name": "Marc Gagnon", "personal_phone": "+1 514 555 0133", "personal_email": "", "address": "88 Rue Sherbrooke", "city": "Montreal", "postal": "H2X 1X5", "active": 1, "Works_no_more": 0, "start_date": "2018-03-19", "end_date": null, "days_off": ["Sun", "Mon"], "remote_access": 1, "email_two_factor_enabled": 0, "username": "mgagnon", "manager": null, "supervisor": 12, "email": "marc.gagnon@northwind.example", "phone": "+1 416 555 0115", "roles": [2, "1"], "language": "fr", "created_at": "2018-03-01 08:00:00", "updated_at": "2026-10-02T09:30:00.000000Z"},
  {"id": 30, "name": "Noor Aziz", "personal_phone": "+1 647 555 0188", "personal_email": "noor.aziz@example.org", "address": "12 Dundas St", "city": "London", "postal": "N6A 1E6", "active": 1, "Works_no_more": 0, "start_date": "2025-09-01", "end_date": null, "days_off": [], "remote_access": 1, "email_two_factor_enabled": 1, "username": "naziz", "manager": 12, "supervisor": 21, "email": "noor.aziz@northwind.example", "phone": "+1 416 555 0118", "roles": [3], "language": "ar", "created_at": "2025-08-20 10:00:00", "updated_at": "2026-12-12T11:45:00.000000Z"}
])";

// "{storage}" stands for the demo's own storage address.
constexpr std::string_view employeeNotes = R"([
  {"id": 701, "employee_id": 12, "notes": "<p>Whiteboard from the <b>Monday</b> planning, for the on-call rota:</p><p><img src=\"{storage}notes/whiteboard.png\"></p>", "created_at": "2026-12-14T09:20:00.000000Z"},
  {"id": 702, "employee_id": 12, "notes": "<p>Floor plan of the new suite, from the shared folder: <img src=\"img/floor-plan.png\"></p>", "created_at": "2026-12-11T15:05:00.000000Z"},
  {"id": 703, "employee_id": 12, "notes": "<p>Finished the <i>PBX</i> training; can take the second-line calls from January.</p>", "created_at": "2026-12-02T11:40:00.000000Z"},
  {"id": 704, "employee_id": 14, "notes": "<p>Asked for the Friday afternoons off until March.</p>", "created_at": "2026-11-28T08:15:00.000000Z"}
])";

} // namespace

QByteArray whiteboardPicture()
{
    QImage image(480, 320, QImage::Format_RGB32);
    image.fill(QColor(0xFA, 0xFA, 0xF7));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x9E, 0x9E, 0x9E), 10));
    painter.drawRect(image.rect().adjusted(5, 5, -5, -5));
    const QList<QColor> inks = {QColor(0x1E, 0x88, 0xE5), QColor(0xE5, 0x39, 0x35), QColor(0x43, 0xA0, 0x47)};
    for (int row = 0; row < 3; ++row) {
        painter.setPen(QPen(inks[row], 6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(50, 80 + row * 80, 200 + row * 60, 80 + row * 80);
        painter.drawEllipse(QPointF(380, 80 + row * 80), 22, 22);
    }
    painter.end();
    return pngBytes(image);
}

void DemoBackend::_installWorkforceRoutes()
{
    Json::Array &employees = rows(QStringLiteral("Employee"));
    const Json::Value added = parsedText(moreEmployees);
    for (const Json::Value &row : added.as_array())
        employees.push_back(row);
    std::stable_sort(employees.begin(), employees.end(), [](const Json::Value &a, const Json::Value &b) {
        return Json::integer(a.get_object(), "id") < Json::integer(b.get_object(), "id");
    });
    Json::Array &notes = rows(QStringLiteral("EmployeeNote"));
    const Json::Value written = parsedText(employeeNotes);
    for (const Json::Value &row : written.as_array())
        notes.push_back(row);
    // The storage address is the server's own, known once it listens.
    setListedRow(QStringLiteral("EmployeeNote"), [this](const Json::Object &row) {
        Json::Object listed = row;
        QString text = Json::text(row, "notes");
        text.replace(QStringLiteral("{storage}"), _server.baseUrl().toString() + QStringLiteral("storage/"));
        listed["notes"] = Json::fromQString(text);
        return listed;
    });
}
