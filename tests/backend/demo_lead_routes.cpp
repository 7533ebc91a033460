// The demo's leads: businesses and persons in Canada and the United States,
// with the demo's lead statuses, employees and teams as owners, further
// addresses, contact persons, stored documents (served as small PDFs at the
// address the client asks) and a few notes. A lead written through the
// generic create and edit gets the time of the change.
#include "demo_backend.h"
#include "wave_file.h"

namespace {

// Ids in "assign_to" are texts, and "assign_type" says what they point at: "0" goes with ids from
// the employee list, "10" with ids from the team list. Lead 31 with "10" and "4" thus belongs to
// the Help Desk team, lead 9 to employees 12 and 17. The rows cover the edge cases on purpose of
// variety: lead 54 has no owner, persons have an empty "organization_name", and several leads have
// no files, addresses or contacts. The raw string ends at the first closing bracket followed by a
// quote, so no text inside may contain that pair.
constexpr std::string_view leads = R"([
  {"id": 9, "is_business": 1, "assign_type": "0", "assign_to": ["12", "17"], "status": "qualified",
   "organization_name": "Lakeside Pharmacy", "department": "Dispensary", "name": "Grace Holm",
   "email": "grace@lakeside-pharmacy.example", "phone": "4165550188", "fax_number": "4165550189",
   "website": "lakeside-pharmacy.example", "leads_department": "Front", "unit": "4", "branch": "Main",
   "city": "Toronto", "prov": "ON", "country": "CA", "postal": "M5V 2T6",
   "description": "Two counters and the back office want a hosted phone system before the spring.",
   "file": ["leads/lakeside-floor-plan.pdf", "leads/lakeside-current-bill.xlsx"],
   "others_address": [
     {"prov": "ON", "city": "Mississauga", "country": "CA", "unit": "12", "department": "Warehouse", "branch": "West", "postal": "L5B 3C2"}],
   "contact_person": [
     {"name": "Victor Chen", "email": "victor@lakeside-pharmacy.example", "title": "Store manager", "phone": "4165550190"}],
   "created_at": "2026-11-02T14:10:00.000000Z", "updated_at": "2026-12-14T09:30:00.000000Z"},
  {"id": 31, "is_business": 1, "assign_type": "10", "assign_to": ["4"], "status": "contacted",
   "organization_name": "Lakeshore Veterinary", "department": "Reception", "name": "Dr. Amira Saleh",
   "email": "amira@lakeshore-vet.example", "phone": "9055550134", "fax_number": "",
   "website": "lakeshore-vet.example", "leads_department": "Clinic", "unit": "210", "branch": "Oakville",
   "city": "Oakville", "prov": "ON", "country": "CA", "postal": "L6J 1H8",
   "description": "Asked for after-hours call forwarding to the on-call vet.",
   "file": ["leads/lakeshore-requirements.docx"], "others_address": [], "contact_person": [],
   "created_at": "2026-11-20T10:00:00.000000Z", "updated_at": "2026-12-10T16:45:00.000000Z"},
  {"id": 35, "is_business": 1, "assign_type": "0", "assign_to": ["14"], "status": "new",
   "organization_name": "Greenfield Bakery", "department": "Office", "name": "Tom Greenfield",
   "email": "tom@greenfield-bakery.example", "phone": "6135550177", "fax_number": "",
   "website": "greenfield-bakery.example", "leads_department": "Office", "unit": "1", "branch": "Glebe",
   "city": "Ottawa", "prov": "ON", "country": "CA", "postal": "K1S 2C9",
   "description": "", "file": [], "others_address": [],
   "contact_person": [
     {"name": "Nadia Roy", "email": "nadia@greenfield-bakery.example", "title": "Bookkeeper", "phone": "6135550178"},
     {"name": "Luc Roy", "email": "luc@greenfield-bakery.example", "title": "Head baker", "phone": "6135550179"}],
   "created_at": "2026-12-01T08:15:00.000000Z", "updated_at": "2026-12-01T08:15:00.000000Z"},
  {"id": 38, "is_business": 1, "assign_type": "10", "assign_to": ["3", "6"], "status": "proposal",
   "organization_name": "Riverbend Yoga Studio", "department": "Front desk", "name": "Maya Lindqvist",
   "email": "maya@riverbend-yoga.example", "phone": "6045550121", "fax_number": "",
   "website": "riverbend-yoga.example", "leads_department": "Studio", "unit": "3B", "branch": "Kitsilano",
   "city": "Vancouver", "prov": "BC", "country": "CA", "postal": "V6K 1P3",
   "description": "Quote sent for three handsets and a door intercom.",
   "file": ["leads/riverbend-quote-draft.pdf"],
   "others_address": [
     {"prov": "BC", "city": "North Vancouver", "country": "CA", "unit": "7", "department": "Studio", "branch": "Lonsdale", "postal": "V7M 2G3"},
     {"prov": "BC", "city": "Burnaby", "country": "CA", "unit": "", "department": "Storage", "branch": "Metrotown", "postal": "V5H 4M1"}],
   "contact_person": [],
   "created_at": "2026-10-18T12:00:00.000000Z", "updated_at": "2026-12-12T11:20:00.000000Z"},
  {"id": 41, "is_business": 1, "assign_type": "0", "assign_to": ["21"], "status": "lost",
   "organization_name": "Bluewater Marina", "department": "Harbour office", "name": "Ian MacLeod",
   "email": "ian@bluewater-marina.example", "phone": "9025550166", "fax_number": "9025550167",
   "website": "bluewater-marina.example", "leads_department": "Office", "unit": "", "branch": "Dock A",
   "city": "Halifax", "prov": "NS", "country": "CA", "postal": "B3H 4R2",
   "description": "Chose to stay with their carrier for another season.",
   "file": [], "others_address": [], "contact_person": [],
   "created_at": "2026-09-05T09:00:00.000000Z", "updated_at": "2026-11-28T15:05:00.000000Z"},
  {"id": 44, "is_business": 1, "assign_type": "0", "assign_to": ["12"], "status": "qualified",
   "organization_name": "Cedar Hill Law", "department": "Administration", "name": "Rachel Cedar",
   "email": "rcedar@cedarhill-law.example", "phone": "4035550144", "fax_number": "4035550145",
   "website": "cedarhill-law.example", "leads_department": "Reception", "unit": "1800", "branch": "Downtown",
   "city": "Calgary", "prov": "AB", "country": "CA", "postal": "T2P 3H9",
   "description": "Needs fax to e-mail for the court filings desk.",
   "file": ["leads/cedar-hill-fax-volumes.xlsx", "leads/cedar-hill-office-map.pptx"], "others_address": [],
   "contact_person": [
     {"name": "Owen Park", "email": "opark@cedarhill-law.example", "title": "Office manager", "phone": "4035550146"}],
   "created_at": "2026-11-11T13:30:00.000000Z", "updated_at": "2026-12-15T10:10:00.000000Z"},
  {"id": 46, "is_business": 1, "assign_type": "10", "assign_to": ["6"], "status": "contacted",
   "organization_name": "Northwind Courier", "department": "Dispatch", "name": "Carla Mendes",
   "email": "carla@northwind-courier.example", "phone": "2125550102", "fax_number": "",
   "website": "northwind-courier.example", "leads_department": "Dispatch", "unit": "5", "branch": "Queens",
   "city": "New York", "prov": "NY", "country": "US", "postal": "11101",
   "description": "Twenty drivers on mobile extensions, dispatch on a ring group.",
   "file": ["leads/northwind-driver-list.xls"],
   "others_address": [
     {"prov": "NY", "city": "Yonkers", "country": "US", "unit": "", "department": "Depot", "branch": "North", "postal": "10701"}],
   "contact_person": [
     {"name": "Dev Patel", "email": "dev@northwind-courier.example", "title": "Fleet lead", "phone": "2125550103"}],
   "created_at": "2026-12-03T17:40:00.000000Z", "updated_at": "2026-12-16T08:00:00.000000Z"},
  {"id": 47, "is_business": 0, "assign_type": "0", "assign_to": ["17"], "status": "new",
   "organization_name": "", "department": "", "name": "Priya Natarajan",
   "email": "priya.natarajan@mail.example", "phone": "6475550155", "fax_number": "",
   "website": "priya-designs.example", "leads_department": "Home office", "unit": "908", "branch": "Liberty Village",
   "city": "Toronto", "prov": "ON", "country": "CA", "postal": "M6K 3E3",
   "description": "Freelancer asking about a single virtual number.",
   "file": [], "others_address": [], "contact_person": [],
   "created_at": "2026-12-14T19:25:00.000000Z", "updated_at": "2026-12-14T19:25:00.000000Z"},
  {"id": 49, "is_business": 0, "assign_type": "0", "assign_to": ["23"], "status": "contacted",
   "organization_name": "", "department": "", "name": "Marc Gagnon",
   "email": "marc.gagnon@mail.example", "phone": "5145550111", "fax_number": "",
   "website": "gagnon-photo.example", "leads_department": "Studio", "unit": "2", "branch": "Plateau",
   "city": "Montreal", "prov": "QC", "country": "CA", "postal": "H2T 1S6",
   "description": "Photographer, wants calls forwarded while on shoots.",
   "file": ["leads/gagnon-call-log.pdf"], "others_address": [], "contact_person": [],
   "created_at": "2026-11-25T11:00:00.000000Z", "updated_at": "2026-12-09T14:35:00.000000Z"},
  {"id": 52, "is_business": 1, "assign_type": "10", "assign_to": ["3"], "status": "proposal",
   "organization_name": "Summit Ridge Dental", "department": "Front office", "name": "Dr. Helen Brooks",
   "email": "hbrooks@summitridge-dental.example", "phone": "2065550193", "fax_number": "2065550194",
   "website": "summitridge-dental.example", "leads_department": "Front office", "unit": "300", "branch": "Capitol Hill",
   "city": "Seattle", "prov": "WA", "country": "US", "postal": "98102",
   "description": "Two locations, appointment reminders by SMS.",
   "file": ["leads/summit-ridge-proposal.pdf"],
   "others_address": [
     {"prov": "WA", "city": "Bellevue", "country": "US", "unit": "110", "department": "Clinic", "branch": "Eastside", "postal": "98004"}],
   "contact_person": [
     {"name": "Jorge Alvarez", "email": "jalvarez@summitridge-dental.example", "title": "Practice manager", "phone": "2065550195"}],
   "created_at": "2026-10-29T16:00:00.000000Z", "updated_at": "2026-12-13T12:50:00.000000Z"},
  {"id": 54, "is_business": 0, "assign_type": "0", "assign_to": [], "status": "new",
   "organization_name": "", "department": "", "name": "Elena Rossi",
   "email": "elena.rossi@mail.example", "phone": "7185550127", "fax_number": "",
   "website": "rossi-tutoring.example", "leads_department": "Home", "unit": "4F", "branch": "Astoria",
   "city": "New York", "prov": "NY", "country": "US", "postal": "11102",
   "description": "", "file": [], "others_address": [], "contact_person": [],
   "created_at": "2026-12-16T07:45:00.000000Z", "updated_at": "2026-12-16T07:45:00.000000Z"},
  {"id": 56, "is_business": 1, "assign_type": "0", "assign_to": ["14", "21"], "status": "qualified",
   "organization_name": "Lone Star Auto Glass", "department": "Service desk", "name": "Wade Turner",
   "email": "wade@lonestar-glass.example", "phone": "5125550162", "fax_number": "",
   "website": "lonestar-glass.example", "leads_department": "Service", "unit": "", "branch": "South",
   "city": "Austin", "prov": "TX", "country": "US", "postal": "78745",
   "description": "Call recording for the service desk, three bays.",
   "file": ["leads/lonestar-site-survey.docx", "leads/lonestar-bay-layout.pdf"],
   "others_address": [
     {"prov": "TX", "city": "San Antonio", "country": "US", "unit": "9", "department": "Service", "branch": "Alamo", "postal": "78205"},
     {"prov": "TX", "city": "Houston", "country": "US", "unit": "", "department": "Warehouse", "branch": "Port", "postal": "77002"}],
   "contact_person": [
     {"name": "Becky Turner", "email": "becky@lonestar-glass.example", "title": "Owner", "phone": "5125550163"}],
   "created_at": "2026-11-07T10:20:00.000000Z", "updated_at": "2026-12-11T09:05:00.000000Z"}
])";

// A few notes on the first leads, newest last; "created_at" is the age in
// seconds, turned into a time before now when the demo starts.
constexpr std::string_view notes = R"([
  {"id": 701, "leads_id": 9, "notes": "<p>Called Grace: two counters and the back office, <strong>eight handsets</strong>.</p>",
   "voice_note": null, "notify": ["12"], "created_at": 1814400},
  {"id": 702, "leads_id": 9, "notes": "<p>Sent the floor plan to the installations team.</p>",
   "voice_note": null, "notify": ["12", "17", "21"], "created_at": 432000},
  {"id": 703, "leads_id": 9, "notes": "<p>Moved on after the site visit.</p>", "change_attribute": "status",
   "old_value": "contacted", "new_value": "qualified", "voice_note": null, "notify": [], "created_at": 18000},
  {"id": 705, "leads_id": 9, "notes": "<p>Voice memo from the walk-through.</p>", "voice_note": "voices/walkthrough.m4a",
   "notify": ["12", "14", "17", "21", "23"], "created_at": 1500},
  {"id": 706, "leads_id": 9, "notes": "<p>Budget confirmed.</p>", "change_attribute": "priority",
   "new_value": "high", "voice_note": "", "notify": ["14"], "created_at": 60},
  {"id": 704, "leads_id": 38, "notes": "<p>Quote draft shared; waiting on the intercom model.</p>",
   "voice_note": null, "notify": ["17"], "created_at": 172800}
])";

// The notes with each age turned into a time that long before now.
Json::Array seededNotes()
{
    // Text that does not parse gives an empty list here, so a typing slip in the JSON above shows
    // up as missing notes and not as an error.
    Json::Array rows = Json::parse(notes).value_or(Json::Value(Json::Array())).as_array();
    // Read once before the loop, so all ages count back from the same instant and the gaps between
    // notes stay exactly as written above.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    for (Json::Value &row : rows) {
        Json::Object &note = row.as_object();
        // The age has to be read before the next statement, which overwrites the same key with the
        // finished time. Note 703 with 18000 ends up five hours before the start, note 706 with 60
        // one minute before it.
        const qint64 age = Json::integer(note, "created_at");
        // The six zeros are literal text: they give the notes the same microsecond form as the
        // lead rows and drop the fraction of the second. The "Z" is literal too, and right only
        // because the start is in UTC.
        note["created_at"] =
            Json::fromQString(start.addSecs(-age).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.000000Z")));
    }
    return rows;
}

// Gives the time of a change for the write hook below. It has three digits after the second where
// the seeded rows have six, so readers of these fields meet both lengths.
QString now()
{
    // "zzz" becomes the milliseconds, while the capital "Z" is copied as it stands. With local
    // time the text would still claim UTC and be off by the zone's offset.
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

} // namespace

// Works in three steps that build on each other: fill the lead and note tables, add routes for the
// documents and voice notes named in those rows, then register the hook that stamps later writes.
// The route loops read the tables once, so the tables have to be filled before them.
void DemoBackend::_installLeadRoutes()
{
    // The same name selects the table and registers the write hook, so the two cannot drift apart.
    const QString model = QStringLiteral("Leads");
    // Bound as a reference, because the assignment below has to fill the backend's own table; a
    // copy would leave the table empty.
    Json::Array &stored = rows(model);
    // Rows that are already present win: the built-in leads go in only when the table is empty,
    // and the routes below are then made from whatever the table holds.
    if (stored.empty())
        stored = Json::parse(leads).value_or(Json::Value(Json::Array())).as_array();
    // The notes follow the same rule on their own: a table with leads but no notes still gets the
    // seeded notes, whose lead ids 9 and 38 refer to the built-in leads.
    Json::Array &leadNotes = rows(QStringLiteral("LeadsNote"));
    if (leadNotes.empty())
        leadNotes = seededNotes();
    // The client asks for a stored document under "storage/", "/" and its path.
    for (const Json::Value &row : stored) {
        // Null stands for a row that is no object as well as for a row without a file list; both
        // simply add no routes.
        const Json::Array *files = row.is_object() ? Json::array(row.get_object(), "file") : nullptr;
        // With no list the loop runs over an empty temporary array. The range-for keeps that
        // temporary alive until the loop ends, so the references to its items stay valid.
        for (const Json::Value &file : files ? *files : Json::Array()) {
            if (!file.is_string())
                continue;
            // Path and owner are copied into the handler as strings, so it does not depend on the
            // row, which a later write may change. A lead renamed afterwards keeps its first name
            // in the PDF, and a file added afterwards gets no route from this loop.
            const QString path = Json::toQString(file.get_string());
            const QString owner = Json::text(row.get_object(), "name");
            // Drawn when asked, not for every demo backend made.
            _server.route("GET", QStringLiteral("/storage//") + path, [path, owner](const RecordedRequest &) {
                // The part after the last slash becomes the first argument, so
                // "leads/lakeside-floor-plan.pdf" passes "lakeside-floor-plan.pdf". The type is
                // PDF whatever the ending, so a path ending in ".xlsx" is answered with a PDF as
                // well.
                return ScriptedAnswer::text(200, documentPdf(path.section(u'/', -1), {owner}), "application/pdf");
            });
        }
    }
    // A note with a voice note answers with a short tone as a Base64 data URI.
    const QByteArray dataUri = "data:audio/wav;base64," + toneWave(std::chrono::milliseconds(1500)).toBase64();
    // The tone is encoded once above and shared by all the voice note routes; nothing of the file
    // named in the note is read, only whether a name is there.
    for (const Json::Value &row : leadNotes) {
        // Note 706 has an empty "voice_note" and is skipped, while note 705 with
        // "voices/walkthrough.m4a" goes on to get a route.
        if (!row.is_object() || Json::text(row.get_object(), "voice_note").isEmpty())
            continue;
        // The id is turned into text whatever its JSON type, as the path needs it: 705 gives
        // "/api/lead-notes/705/voice-note". A row without the key leaves that part of the path
        // empty.
        const Json::Value *key = row.get_object().if_contains("id");
        const QString id = key ? QString::fromStdString(Json::mapText(*key)) : QString();
        _server.route(
            "GET", QStringLiteral("/api/lead-notes/%1/voice-note").arg(id), [dataUri](const RecordedRequest &request) {
                // Unlike the document routes above, this one wants a sign-in header, so a client
                // that forgets to send its token here gets a 401.
                const QByteArray authorization = request.header("Authorization");
                // "Bearer " is seven characters long, so a size of seven or less means that no
                // token follows it. The token's text is not compared with those issued at login.
                if (!authorization.startsWith("Bearer ") || authorization.size() <= 7)
                    return ScriptedAnswer::jsonText(401, R"({"message":"Unauthenticated."})");
                // The view points into the handler's own copy of the data URI, which lives as long
                // as the handler, and it carries the length, so no closing zero is searched for.
                return ScriptedAnswer::json(
                    200, Json::Object{{"data", std::string_view(dataUri.constData(), size_t(dataUri.size()))}});
            });
    }
    // Runs on leads written through the generic create and edit. The two keys are assigned
    // outright, so a value the object already holds for them is replaced by the server's time.
    _onWrite(model, [](Json::Object &lead, const Write &write) {
        if (write.created)
            lead["created_at"] = Json::fromQString(now());
        // Set on a create as well as on an edit, so a new lead has both times, while an edit
        // leaves "created_at" as it was.
        lead["updated_at"] = Json::fromQString(now());
    });
}
