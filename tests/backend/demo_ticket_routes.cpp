// The demo's tickets: the seed's rows, their times moved so that they fall
// on the last few days whenever the demo runs. The list itself is the
// generic "fetchData" of the model "Ticket".
#include "demo_backend.h"
#include "shared/utilities/date_text.h"

namespace {

// The day the seed's ticket times were written for.
const QDate seedToday(2026, 12, 16);

} // namespace

void DemoBackend::_installTicketRoutes()
{
    const qint64 shift = seedToday.daysTo(QDateTime::currentDateTimeUtc().date());
    for (Json::Value &row : rows(QStringLiteral("Ticket"))) {
        Json::Object *ticket = row.if_object();
        if (!ticket)
            continue;
        for (const char *key : {"created_at", "updated_at"}) {
            std::optional<DateTimeValue> at = DateText::parse(Json::text(*ticket, key));
            if (!at)
                continue;
            at->dateTime = at->dateTime.addDays(shift);
            (*ticket)[key] = Json::fromQString(DateText::format(*at, u"yyyy-MM-dd'T'HH:mm:ss.SSSSSS'Z'"));
        }
    }
}
