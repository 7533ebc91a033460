// Time-off requests around the current date: this week and its edges, this
// month and earlier, one date in Arabic-Indic digits; reasons as text, as
// lists and missing; every status and an unknown type. The generic fetchData
// answers them, all at once since the list asks without a page.
#include "demo_backend.h"

namespace {

Json::Value dayText(QDate day, const char *time = nullptr)
{
    QString text = day.toString(Qt::ISODate);
    if (time)
        text += QStringLiteral(" ") + QLatin1String(time);
    return Json::fromQString(text);
}

QString arabicDigits(const QString &text)
{
    QString written = text;
    for (QChar &c : written) {
        if (c >= u'0' && c <= u'9')
            c = QChar(0x0660 + (c.unicode() - u'0'));
    }
    return written;
}

} // namespace

void DemoBackend::_installTimeOffRoutes()
{
    const QDate today = QDate::currentDate();
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const QDate sunday = monday.addDays(6);
    auto entry = [](const char *reason, bool fullDay) {
        return Json::Object{{"reason", reason}, {"full_day", fullDay}};
    };
    Json::Array requests{
        Json::Object{{"id", 301},
                     {"date", dayText(today, "09:00:00")},
                     {"type", "medical_appointments"},
                     {"status", "pending"},
                     {"employee_id", 17},
                     {"availability", "Dentist visit in the morning"}},
        Json::Object{{"id", 302},
                     {"date", dayText(monday)},
                     {"type", "annual_leave"},
                     {"status", "approved"},
                     {"employee_id", 12},
                     {"availability", Json::Object{{"morning", Json::Array{entry("Family trip", true)}},
                                                   {"afternoon", Json::Array{entry("Packing for the trip", false)}}}}},
        Json::Object{{"id", 303},
                     {"date", dayText(sunday, "23:00:00")},
                     {"type", "training_workshops"},
                     {"status", "declined"},
                     {"employee_id", 14},
                     {"availability", "Safety training in Ottawa"}},
        Json::Object{{"id", 304},
                     {"date", dayText(monday.addDays(-1), "12:00:00")},
                     {"type", "business_travel_meetings"},
                     {"status", "pending"},
                     {"employee_id", 21},
                     {"availability", Json::Object{{"day", Json::Array{Json::Object{{"full_day", true}}}}}}},
        Json::Object{{"id", 305},
                     {"date", dayText(monday.addDays(7))},
                     {"type", "jury_duty"},
                     {"status", "pending"},
                     {"employee_id", 23},
                     {"availability", "Called for jury duty"}},
        Json::Object{{"id", 306},
                     {"date", dayText(QDate(today.year(), today.month(), 1))},
                     {"type", "unpaid_leave"},
                     {"status", "cancelled"},
                     {"employee_id", 17},
                     {"availability", "Moving to a new flat"}},
        Json::Object{{"id", 307},
                     {"date", dayText(today.addMonths(-2))},
                     {"type", "public_holiday"},
                     {"status", "approved"},
                     {"employee_id", 12},
                     {"availability", "Civic holiday"}},
        Json::Object{{"id", 308},
                     {"date", Json::fromQString(arabicDigits(today.addDays(-3).toString(Qt::ISODate)))},
                     {"type", "emergency_leave"},
                     {"status", "pending"},
                     {"employee_id", 17},
                     {"availability", R"({"day":[{"reason":"Family emergency","full_day":true}]})"}},
        Json::Object{{"id", 309},
                     {"date", dayText(today.addDays(-40))},
                     {"type", "maternity_paternity_leave"},
                     {"status", "approved"},
                     {"employee_id", 14}},
        Json::Object{{"id", 310},
                     {"date", dayText(today.addDays(-1), "08:30:00")},
                     {"type", "annual_leave"},
                     {"status", "pending"},
                     {"employee_id", 12},
                     {"availability", "Long weekend with family"}},
    };
    rows(QStringLiteral("EmployeeAvailabilityForm")) = std::move(requests);
}
