// The demo's workforce records: the employees beyond the seed's first four,
// the employees' notes, one with a picture from the demo's own storage and
// one with a relative picture address, and five actual timesheets around
// today with their daily assignments and the employees' colours.
#include "demo_backend.h"

#include <QLocale>
#include <QPainter>

namespace {

// Text that does not parse yields a default Json::Value instead of an error. The callers that take
// as_array() of the result therefore rely on the literals below being valid JSON arrays.
Json::Value parsedText(std::string_view text)
{
    return Json::parse(text).value_or(Json::Value());
}

// The rows mix types on purpose of variety: "active" is "1" in one row and 1 in the others,
// managers are strings, numbers or null, and one roles list holds both 2 and "1". Tidying them to
// one type would take those cases out of the demo. Employee 21 is also named in the shifts made by
// assignments(), so its id has to stay in step with them.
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

// Every demo employee but Sam Ortega (23) has a colour; Bob's second entry wins.
constexpr std::string_view employeeColours = R"([
  {"employee_id": "12", "color": "#1e88e5"}, {"employee_id": "14", "color": "#8e24aa"},
  {"employee_id": "17", "color": "#43a047"}, {"employee_id": "21", "color": "#fb8c00"},
  {"employee_id": "14", "color": "#e53935"}
])";

// The US English locale is fixed, so the keys do not follow the language of the machine. 7
// December 2026 becomes "Mon Dec 07 2026" with the default pattern and "Mon Dec 7 2026" with a
// single d.
QString dayKey(QDate day, const char *pattern = "ddd MMM dd yyyy")
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(day, QLatin1String(pattern));
}

// An ordinary shift has no isOverload key at all, not one set to false. The employee id is written
// as a number here.
Json::Object shift(std::int64_t employee, const char *start, const char *end, bool overload = false)
{
    Json::Object entry{{"employee_id", employee}, {"start_time", start}, {"end_time", end}};
    if (overload)
        entry["isOverload"] = true;
    return entry;
}

// Returns the start day itself when it already fits. Qt numbers Monday 1 to Sunday 7, so anything
// above 5 is a weekend. With oneDigitDay the search may run into the next month: from 14 December
// 2026 it gives Friday, 1 January 2027. It always ends, because the first nine days of a month
// contain a weekday.
QDate firstWeekday(QDate from, bool oneDigitDay)
{
    QDate day = from;
    while (day.dayOfWeek() > 5 || (oneDigitDay && day.day() > 9))
        day = day.addDays(1);
    return day;
}

// The weekdays of [first, last] with two to four employees each. With
// quirks: the first weekday from today holds an overload, the first one-digit
// weekday of the range is written a second time without its leading zero
// (with an entry that has no end time), and one key is no day at all.
std::string assignments(QDate first, QDate last, bool quirks)
{
    // Starting from the later of first and today keeps the overload out of the past for a sheet
    // that has already begun. A result after last simply matches no day in the loop.
    const QDate overloaded = firstWeekday(std::max(first, QDate::currentDate()), false);
    Json::Object days;
    // Counts calendar days, weekends included, because the loop header raises it even when the
    // body skips a day. Day 0 gets employees 12, 14, 17 and 23, day 1 gets 12, 14 and 21, and day
    // 7 only 12 and 14. Employees 17 and 21 never share a day, since one needs an even count and
    // the other an odd one.
    int n = 0;
    for (QDate day = first; day <= last; day = day.addDays(1), ++n) {
        if (day.dayOfWeek() > 5)
            continue;
        Json::Array entries{shift(12, "08:00", "16:00", quirks && day == overloaded), shift(14, "09:00", "17:00")};
        if (n % 2 == 0)
            entries.push_back(shift(17, "12:00", "20:00"));
        if (n % 3 == 0)
            entries.push_back(shift(23, "07:00", "15:00"));
        if (n % 4 == 1)
            entries.push_back(shift(21, "10:00", "18:00"));
        days[Json::toJsonString(dayKey(day))] = std::move(entries);
    }
    if (quirks) {
        // The search is not bounded by the range, hence the check against last. The shorter key
        // differs from the one the loop wrote, so both entries stay in the map and name the same
        // day.
        const QDate doubled = firstWeekday(first, true);
        if (doubled <= last)
            days[Json::toJsonString(dayKey(doubled, "ddd MMM d yyyy"))] =
                Json::Array{Json::Object{{"employee_id", "21"}, {"start_time", "18:00"}}};
        days["Dec 5th"] = Json::Array{shift(12, "08:00", "12:00")};
    }
    return Json::write(days);
}

// A missing date leaves its key out of the row, while the assignments still need a range and fall
// back to today and the thirty days after it.
Json::Object timesheet(std::int64_t id, const char *name, const char *status, std::optional<QDate> first,
                       std::optional<QDate> last, bool quirks)
{
    const QDate today = QDate::currentDate();
    // The creation day follows the id: sheet 1 was created 44 days ago and sheet 5 was created 40
    // days ago, so a higher id is always newer.
    Json::Object row{{"id", id},
                     {"name", name},
                     {"status", status},
                     {"created_at", Json::fromQString(today.addDays(-45 + int(id)).toString(Qt::ISODate) +
                                                      QStringLiteral("T08:30:00.000000Z"))}};
    if (first)
        row["s_date"] = Json::fromQString(first->toString(Qt::ISODate));
    if (last)
        row["e_date"] = Json::fromQString(last->toString(Qt::ISODate));
    const std::string days = assignments(first.value_or(today), last.value_or(today.addDays(30)), quirks);
    // The assignments go in as JSON text inside a string field, not as a nested object, so a
    // reader has to parse this field a second time.
    row["assignment"] = std::string_view(days);
    return row;
}

} // namespace

QByteArray whiteboardPicture()
{
    QImage image(480, 320, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so the fill must come before any drawing.
    image.fill(QColor(0xFA, 0xFA, 0xF7));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x9E, 0x9E, 0x9E), 10));
    // The 10 pixel pen is centred on the rectangle's edge, so an inset of 5 keeps the whole frame
    // inside the picture.
    painter.drawRect(image.rect().adjusted(5, 5, -5, -5));
    const QList<QColor> inks = {QColor(0x1E, 0x88, 0xE5), QColor(0xE5, 0x39, 0x35), QColor(0x43, 0xA0, 0x47)};
    // The lines lie at heights 80, 160 and 240 and end at 200, 260 and 320, short of the circles,
    // whose left edge is at 358. The row count must not exceed the number of inks.
    for (int row = 0; row < 3; ++row) {
        painter.setPen(QPen(inks[row], 6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(50, 80 + row * 80, 200 + row * 60, 80 + row * 80);
        painter.drawEllipse(QPointF(380, 80 + row * 80), 22, 22);
    }
    // Painting has to be finished before the image is encoded, as the painter would otherwise stay
    // active on it until the function returns.
    painter.end();
    return pngBytes(image);
}

void DemoBackend::_installWorkforceRoutes()
{
    Json::Array &employees = rows(QStringLiteral("Employee"));
    const Json::Value added = parsedText(moreEmployees);
    for (const Json::Value &row : added.as_array())
        employees.push_back(row);
    // Sorts the whole table, not just the added rows, so that 21 comes before a 23 already there.
    // Rows with equal ids keep their order.
    std::stable_sort(employees.begin(), employees.end(), [](const Json::Value &a, const Json::Value &b) {
        return Json::integer(a.get_object(), "id") < Json::integer(b.get_object(), "id");
    });
    const QDate today = QDate::currentDate();
    Json::Array &sheets = rows(QStringLiteral("ActualTimeSheet"));
    // The sheets lie differently around today: 1 and 2 include it, 3 ended a week ago, 4 has no
    // dates and 5 starts in five days. Only the first carries the odd keys and the overload.
    sheets.push_back(timesheet(1, "Field Service rota", "new", today.addDays(-10), today.addDays(20), true));
    sheets.push_back(timesheet(2, "Help Desk weekdays", "in_edit", today.addDays(-3), today.addDays(11), false));
    sheets.push_back(timesheet(3, "Installations wrap-up", "confirmed", today.addDays(-40), today.addDays(-7), false));
    sheets.push_back(timesheet(4, "Night Shift cover", "canceled", std::nullopt, std::nullopt, false));
    sheets.push_back(timesheet(5, "Holiday stand-by", "archived", today.addDays(5), today.addDays(19), false));
    // The colours are not kept in a table: the handler parses the constant again for each request,
    // so the answer never changes.
    _server.route("GET", QStringLiteral("/api/getColorEmployees"),
                  [](const RecordedRequest &) { return ScriptedAnswer::json(200, parsedText(employeeColours)); });

    Json::Array &notes = rows(QStringLiteral("EmployeeNote"));
    const Json::Value written = parsedText(employeeNotes);
    for (const Json::Value &row : written.as_array())
        notes.push_back(row);
    // The storage address is the server's own, known once it listens.
    setListedRow(QStringLiteral("EmployeeNote"), [this](const Json::Object &row) {
        // The change is made on a copy, so the stored note keeps its "{storage}" mark and each
        // listing puts in the address of that moment.
        Json::Object listed = row;
        QString text = Json::text(row, "notes");
        // The base address ends in a slash, so the folder is appended without one. Notes without
        // the mark pass through unchanged.
        text.replace(QStringLiteral("{storage}"), _server.baseUrl().toString() + QStringLiteral("storage/"));
        listed["notes"] = Json::fromQString(text);
        return listed;
    });
}
