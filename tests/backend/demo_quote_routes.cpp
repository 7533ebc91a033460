// The demo's quotes and their documents.
#include "demo_backend.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

namespace {

// Two pages of ten: every state, some open-ended, one the server cannot
// produce a document for (no "quote_template_id").
constexpr std::string_view quotes = R"([
  {"id": "101", "quote_number": 1042, "date": "2026-11-03", "valid_until": "2026-12-03", "state": "new",
   "select_leads_or_add": "Customer", "leads_id": null, "customer_id": 57, "name": "Harbor Dental Group",
   "email": "office@harbordental.example", "phone": "+1 416 555 0142", "unit": "210", "branch": "Main",
   "leads_department": null, "city": "Toronto", "postal": "M5V 2T6", "prov": "ON", "country": "Canada",
   "total_cost": 1850.0, "quote_template_id": 1,
   "list_services": [
     {"name": "Managed backup", "service_id": "12", "category": "IT services",
      "description": "<p>Nightly <b>encrypted</b> backup of both chair-side workstations and the front desk.</p><ul><li>30 days kept</li><li>Monthly restore test</li></ul>",
      "amount": "350", "quantity": "3"},
     {"name": "On-site setup", "service_id": "14", "category": "Installation",
      "description": "<p>One visit to install the agents and check the network. See <a href=\"https://northwind.example/setup\">what we do</a>.</p>",
      "amount": "800", "quantity": "1"}]},
  {"id": "102", "quote_number": 1043, "date": "2026-11-05", "valid_until": null, "state": "send",
   "select_leads_or_add": "Leads", "leads_id": 31, "customer_id": null, "name": "Lakeshore Veterinary",
   "email": "hello@lakeshorevet.example", "phone": "+1 647 555 0117", "unit": null, "branch": null,
   "leads_department": "Front office", "city": "Etobicoke", "postal": "M8V 1A1", "prov": "ON", "country": "Canada",
   "total_cost": 640.5, "quote_template_id": 1,
   "list_services": [
     {"name": "Phone system licence", "service_id": "21", "category": "Telephony",
      "description": "<p>Five <i>extensions</i> with voicemail to e-mail.</p>", "amount": "128.1", "quantity": "5"}]},
  {"id": "103", "quote_number": 1044, "date": "2026-11-08T09:30:00.000000Z", "valid_until": "2026-12-08T09:30:00.000000Z",
   "state": "accepted", "select_leads_or_add": "Customer", "leads_id": null, "customer_id": 58,
   "name": "Maple Leaf Logistics", "email": "ops@mapleleaflogistics.example", "phone": "+1 905 555 0199",
   "unit": null, "branch": "Warehouse 2", "leads_department": null, "city": "Mississauga", "postal": "L5T 2N7",
   "prov": "ON", "country": "Canada", "total_cost": 4200, "quote_template_id": 2,
   "list_services": [
     {"name": "Barcode scanners", "service_id": "33", "category": "Hardware",
      "description": "<p>Rugged scanners with charging cradles.</p>", "amount": "350", "quantity": "12"}]},
  {"id": "104", "quote_number": 1045, "date": "2026-11-10", "valid_until": "2026-11-24", "state": "rejected",
   "select_leads_or_add": "New Leads", "leads_id": 35, "customer_id": null, "name": "Greenfield Bakery",
   "email": "orders@greenfieldbakery.example", "phone": "+1 416 555 0188", "unit": null, "branch": null,
   "leads_department": null, "city": "Toronto", "postal": "M4M 1H4", "prov": "ON", "country": "Canada",
   "total_cost": 299.99, "quote_template_id": 1,
   "list_services": [
     {"name": "Point-of-sale support", "service_id": "40", "category": "Support",
      "description": "<p>Business-hours support for <b>two</b> tills.</p>", "amount": "299.99", "quantity": "1"}]},
  {"id": "105", "quote_number": 1046, "date": "2026-11-12", "valid_until": "2026-12-12", "state": "closed",
   "select_leads_or_add": "Custom", "leads_id": null, "customer_id": null, "name": "Dr. Amal Haddad",
   "email": "amal.haddad@clinic.example", "phone": "+1 289 555 0163", "unit": "4", "branch": null,
   "leads_department": null, "city": "Oakville", "postal": "L6J 3K1", "prov": "ON", "country": "Canada",
   "total_cost": 975, "quote_template_id": 1,
   "list_services": [
     {"name": "Wi-Fi survey", "service_id": "51", "category": "Networking",
      "description": "<p>Coverage map of the clinic with a <u>written</u> report.</p>", "amount": "975", "quantity": "1"}]},
  {"id": "106", "quote_number": 1047, "date": "2026-11-14", "state": "new",
   "select_leads_or_add": "Customer", "leads_id": null, "customer_id": 59, "name": "Northgate Property Management",
   "email": "facilities@northgate.example", "phone": "+1 905 555 0124", "unit": null, "branch": "Head office",
   "leads_department": null, "city": "Vaughan", "postal": "L4K 0B3", "prov": "ON", "country": "Canada",
   "total_cost": 12480, "quote_template_id": 2,
   "list_services": [
     {"name": "Door access control", "service_id": "60", "category": "Security",
      "description": "<p>Card readers on <b>eight</b> doors.</p><p><img src=\"https://northwind.example/reader.png\"></p>",
      "amount": "1560", "quantity": "8"}]},
  {"id": "107", "quote_number": 1048, "date": "2026-11-17", "valid_until": "2026-12-17", "state": "send",
   "select_leads_or_add": "Leads", "leads_id": 38, "customer_id": null, "name": "Riverbend Yoga Studio",
   "email": "studio@riverbendyoga.example", "phone": "+1 416 555 0139", "unit": null, "branch": null,
   "leads_department": null, "city": "Toronto", "postal": "M6J 1E6", "prov": "ON", "country": "Canada",
   "total_cost": 180, "list_services": [
     {"name": "Booking website", "service_id": "70", "category": "Web",
      "description": "<p>A one-page site with class times.</p>", "amount": "180", "quantity": "1"}]},
  {"id": "108", "quote_number": 1049, "date": "2026-11-19", "valid_until": "2026-12-19", "state": "accepted",
   "select_leads_or_add": "Customer", "leads_id": null, "customer_id": 57, "name": "Harbor Dental Group",
   "email": "office@harbordental.example", "phone": "+1 416 555 0142", "unit": "210", "branch": "Main",
   "leads_department": null, "city": "Toronto", "postal": "M5V 2T6", "prov": "ON", "country": "Canada",
   "total_cost": 560, "quote_template_id": 1,
   "list_services": [
     {"name": "Extra workstation", "service_id": "80", "category": "Hardware",
      "description": "<p>Set up and joined to the practice network.</p>", "amount": "560", "quantity": "1"}]},
  {"id": "109", "quote_number": 1050, "date": "2026-11-21", "state": "new",
   "select_leads_or_add": "New Leads", "leads_id": 41, "customer_id": null, "name": "Bluewater Marina",
   "email": "office@bluewatermarina.example", "phone": "+1 705 555 0150", "unit": null, "branch": null,
   "leads_department": "Harbour master", "city": "Barrie", "postal": "L4M 1A1", "prov": "ON", "country": "Canada",
   "total_cost": 2300, "quote_template_id": 1,
   "list_services": [
     {"name": "Outdoor cameras", "service_id": "90", "category": "Security",
      "description": "<p>Four weatherproof cameras on the docks.</p>", "amount": "575", "quantity": "4"}]},
  {"id": "110", "quote_number": 1051, "date": "2026-11-24", "valid_until": "2027-01-24", "state": "rejected",
   "select_leads_or_add": "Custom", "leads_id": null, "customer_id": null, "name": "Sam Ortega",
   "email": "sam.ortega@mail.example", "phone": "+1 416 555 0101", "unit": null, "branch": null,
   "leads_department": null, "city": "Toronto", "postal": "M5T 1R9", "prov": "ON", "country": "Canada",
   "total_cost": 90, "quote_template_id": 1,
   "list_services": [
     {"name": "Home Wi-Fi tune-up", "service_id": "95", "category": "Networking",
      "description": "<p>One visit.</p>", "amount": "90", "quantity": "1"}]},
  {"id": "111", "quote_number": 1052, "date": "2026-11-26", "valid_until": "2026-12-26", "state": "closed",
   "select_leads_or_add": "Customer", "leads_id": null, "customer_id": 58, "name": "Maple Leaf Logistics",
   "email": "ops@mapleleaflogistics.example", "phone": "+1 905 555 0199", "unit": null, "branch": "Warehouse 2",
   "leads_department": null, "city": "Mississauga", "postal": "L5T 2N7", "prov": "ON", "country": "Canada",
   "total_cost": 1500, "quote_template_id": 2,
   "list_services": [
     {"name": "Label printers", "service_id": "34", "category": "Hardware",
      "description": "<p>Three thermal printers.</p>", "amount": "500", "quantity": "3"}]},
  {"id": "112", "quote_number": 1053, "date": "2026-11-28", "valid_until": "2026-12-28", "state": "send",
   "select_leads_or_add": "Leads", "leads_id": 44, "customer_id": null, "name": "Cedar Hill Law",
   "email": "reception@cedarhilllaw.example", "phone": "+1 416 555 0172", "unit": "1800", "branch": null,
   "leads_department": "Administration", "city": "Toronto", "postal": "M5H 2N2", "prov": "ON", "country": "Canada",
   "total_cost": 3120, "quote_template_id": 1,
   "list_services": [
     {"name": "Document management", "service_id": "99", "category": "Software",
      "description": "<p>Twelve seats with <b>secure</b> client portal.</p>", "amount": "260", "quantity": "12"}]}
])";

// Reads a member as text whatever its JSON type, so that an id kept as the number 57 and one kept
// as "57" compare equal. A missing member and a null both give an empty text, and callers cannot
// tell the two apart.
QString textOf(const Json::Object &quote, std::string_view key)
{
    const Json::Value *value = quote.if_contains(key);
    if (!value || value->is_null())
        return {};
    return value->is_string() ? Json::toQString(value->get_string()) : QString::fromStdString(Json::mapText(*value));
}

// A one-page document of the quote: a heading band and a row per service
// line, with the texts where the process can draw text.
QByteArray quotePdf(const Json::Object &quote)
{
    QBuffer out;
    // The inner block below ends the painter first and the PDF writer after it, which completes
    // the document in the buffer. Reading the buffer before the block closes would give an
    // unfinished file.
    out.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&out);
        pdf.setTitle(QStringLiteral("Quote #") + textOf(quote, "quote_number"));
        pdf.setCreator(QStringLiteral("Orvane demo"));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        // At 72 dots per inch one painter unit is one point. A4 is 595 points wide, which is where
        // the width of the heading band comes from.
        pdf.setResolution(72);
        QPainter painter(&pdf);
        // Fonts need a QGuiApplication. In a process with only a QCoreApplication, or with none,
        // the cast gives null and the page is drawn with its shapes alone.
        const bool text = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
        painter.fillRect(QRect(0, 0, 595, 90), QColor(0x1B, 0x16, 0x42));
        if (text) {
            painter.setPen(Qt::white);
            painter.drawText(
                QRect(40, 25, 515, 40), Qt::AlignVCenter,
                QStringLiteral("Quote #%1 for %2").arg(textOf(quote, "quote_number"), textOf(quote, "name")));
        }
        // The rows start 40 points below the band, which ends at 90. Each box is 36 high and the
        // step is 48, leaving gaps of 12. Two service lines sit at 130 and 178, y ends at 226, the
        // closing line is drawn at 236 and the total starts at 246.
        int y = 130;
        const Json::Array *lines = Json::array(quote, "list_services");
        // A quote without the list gives an empty array, so the page has only its heading and
        // total. The expression yields a value, so the loop runs over a copy that lives until the
        // loop ends.
        for (const Json::Value &line : lines ? *lines : Json::Array()) {
            painter.setPen(QColor(0xF0, 0xB2, 0x61));
            painter.drawRect(QRect(40, y, 515, 36));
            // An entry that is not an object still gets its box and its step down the page, just
            // no text.
            if (text && line.is_object()) {
                painter.setPen(Qt::black);
                painter.drawText(QRect(50, y, 495, 36), Qt::AlignVCenter,
                                 QStringLiteral("%1   %2 x $%3")
                                     .arg(textOf(line.get_object(), "name"), textOf(line.get_object(), "quantity"),
                                          textOf(line.get_object(), "amount")));
            }
            y += 48;
        }
        // This pen colours the total below as well as the line.
        painter.setPen(QColor(0x67, 0x58, 0xEA));
        painter.drawLine(40, y + 10, 555, y + 10);
        if (text)
            painter.drawText(QRect(40, y + 20, 515, 30), Qt::AlignRight | Qt::AlignVCenter,
                             QStringLiteral("Total $") + textOf(quote, "total_cost"));
    }
    return out.data();
}

// The highest whole number under the key among the rows, texts read too.
std::int64_t highest(const Json::Array &rows, std::string_view key)
{
    // Starting at zero fixes the result for an empty list. A text that is no whole number also
    // reads as 0, so it never raises the result. Callers add one, which makes 1 the first number
    // handed out.
    std::int64_t top = 0;
    for (const Json::Value &row : rows) {
        if (const Json::Object *record = row.if_object())
            top = std::max<std::int64_t>(top, textOf(*record, key).toLongLong());
    }
    return top;
}

// A business customer goes by its organisation's name, a private one by the person's.
QString displayName(const Json::Object &record)
{
    // A missing, null or empty organisation name all read as an empty text here and lead to the
    // person's name.
    const QString organization = textOf(record, "organization_name");
    return organization.isEmpty() ? textOf(record, "name") : organization;
}

// Id to name of the rows, by name: the order the server answers in, not the ids'.
Json::Object namesById(const Json::Array &rows)
{
    // Sorted as a list of pairs first, because the members of the object are then added in that
    // order.
    QList<std::pair<QString, QString>> named;
    for (const Json::Value &row : rows) {
        if (const Json::Object *record = row.if_object())
            named.append({displayName(*record), textOf(*record, "id")});
    }
    // The comparison goes by character code, so capitals come before small letters. The stable
    // sort keeps rows with equal names in the order they had in the store.
    std::stable_sort(named.begin(), named.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    Json::Object names;
    // The id is the key, so two rows with the same id end up as one member, with the name that was
    // added last.
    for (const auto &[name, id] : named)
        names[Json::toJsonString(id)] = Json::fromQString(name);
    return names;
}

// The sum of quantity times amount over the quote's lines.
double totalOf(const Json::Object &quote)
{
    // For quote 101 this is 3 x 350 + 1 x 800 = 1850, the total written in its seed. A quantity or
    // amount that is missing or not a number reads as 0, so its line adds nothing, and a quote
    // without lines totals 0.
    double total = 0;
    const Json::Array *lines = Json::array(quote, "list_services");
    for (const Json::Value &line : lines ? *lines : Json::Array()) {
        if (const Json::Object *service = line.if_object())
            total += textOf(*service, "quantity").toDouble() * textOf(*service, "amount").toDouble();
    }
    return total;
}

} // namespace

void DemoBackend::_installQuoteRoutes()
{
    // If the seed text does not parse to an array, nothing is put in and the demo starts without
    // these quotes. The local name hides the member function rows() within this statement only.
    if (auto rows = Json::parse(quotes); rows && rows->is_array())
        _models.insert(QStringLiteral("Quote"), rows->get_array());
    // The handlers below keep their own copy of this name, since they run after the function has
    // returned.
    const QString model = QStringLiteral("Quote");

    // What the quote forms look up when they open.
    _server.route("GET", QStringLiteral("/api/getFinalQuoteNumber"), [this, model](const RecordedRequest &) {
        // Worked out from the stored rows at each request and not reserved: with the seeds alone
        // the highest number is 1053 and the answer 1054, and it stays 1054 until a quote with
        // that number is stored.
        return ScriptedAnswer::json(200, Json::Object{{"data", highest(rows(model), "quote_number") + 1}});
    });
    _server.route("GET", QStringLiteral("/api/getFinalLeadsId"), [this](const RecordedRequest &) {
        // The same rule as for the quote number, applied to the ids of the leads.
        return ScriptedAnswer::json(200, Json::Object{{"data", highest(rows(QStringLiteral("Leads")), "id") + 1}});
    });
    _server.route("GET", QStringLiteral("/api/getLeads"), [this](const RecordedRequest &) {
        // An object from id to name, and not a list of rows as the services route below returns.
        return ScriptedAnswer::json(200, namesById(rows(QStringLiteral("Leads"))));
    });
    _server.route("GET", QStringLiteral("/api/getCustomer"), [this](const RecordedRequest &) {
        return ScriptedAnswer::json(200, namesById(rows(QStringLiteral("Customer"))));
    });
    _server.route("GET", QStringLiteral("/api/getService"), [this](const RecordedRequest &) {
        return ScriptedAnswer::json(200, rows(QStringLiteral("Service")));
    });

    // A written quote as the server keeps it: a text id, the department under
    // "leads_department", a customer's name for its id, and the total of its lines.
    _onWrite(model, [this, model](Json::Object &quote, const Write &write) {
        // Only a new quote gets an id and a template; an edit keeps what it has. The floor of 100
        // makes 101 the first id in an empty list, and after the seeds, which end at 112, the next
        // one is 113. Without the template id the download route below would answer 404 for quotes
        // made in the demo.
        if (write.created) {
            quote["id"] =
                Json::fromQString(QString::number(std::max<std::int64_t>(highest(rows(model), "id"), 100) + 1));
            quote["quote_template_id"] = 1;
        }
        // The form sends "department" while the rows carry "leads_department". A write without the
        // member leaves the stored value alone.
        if (write.members.contains("department"))
            quote["leads_department"] = write.members.at("department");
        // For a customer the form sends the customer's id in "name". The check on the written
        // members matters on later edits: the stored name is by then a display name and no longer
        // an id to look up.
        if (textOf(quote, "select_leads_or_add") == QLatin1String("Customer") && write.members.contains("name")) {
            const QString customer = textOf(quote, "name");
            for (const Json::Value &row : rows(QStringLiteral("Customer"))) {
                const Json::Object *record = row.if_object();
                // Compared as text, so it does not matter whether the customer's id is stored as a
                // number or as a string. If no customer matches, the name stays as it was written.
                if (!record || textOf(*record, "id") != customer)
                    continue;
                // Copied as it stands in the customer's row, so it keeps that row's JSON type.
                quote["customer_id"] = record->at("id");
                quote["name"] = Json::fromQString(displayName(*record));
                break;
            }
        }
        // Comes last and runs on every write, so a total sent by the client is replaced by the sum
        // of the lines.
        quote["total_cost"] = totalOf(quote);
    });
    // The document as the list reads it: Base64 in JSON, with its name.
    _server.route("GET", QStringLiteral("/api/downloadQuote"), [this](const RecordedRequest &request) {
        // Escaped characters in the query are decoded first, so the id compares with the stored
        // one as plain text.
        const QString id = request.query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
        for (const Json::Value &row : rows(QStringLiteral("Quote"))) {
            const Json::Object *quote = row.if_object();
            if (!quote || textOf(*quote, "id") != id)
                continue;
            const Json::Value *templateId = quote->if_contains("quote_template_id");
            // Quote 107 is the seed that gets here. Its message differs from the one for an
            // unknown id, although both are 404.
            if (!templateId || templateId->is_null())
                return ScriptedAnswer::json(404, Json::Object{{"message", "This quote has no template"}});
            // The array needs a name of its own: the answer below takes only a view of its bytes,
            // and a view of a temporary would be left pointing at freed memory. The page is drawn
            // anew for each request, so it shows the quote as it is stored now.
            const QByteArray file = quotePdf(*quote).toBase64();
            return ScriptedAnswer::json(
                200,
                Json::Object{{"file", std::string_view(file.constData(), std::size_t(file.size()))},
                             {"file_name",
                              Json::fromQString(QStringLiteral("Quote-%1.pdf").arg(textOf(*quote, "quote_number")))}});
        }
        return ScriptedAnswer::json(404, Json::Object{{"message", "Quote not found"}});
    });
}
