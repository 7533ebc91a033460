// What the demo's customer details show: invoices of a few customers with
// due dates before and after the day the demo runs, their totals and their
// documents, the service catalogue and notes; the tickets of Harbor Dental's
// portal user are the portal's (user 3).
#include "demo_backend.h"

#include <QUrlQuery>

namespace {

// Gives the value under a key as text, so a numeric Customer_id can be compared with the text of a
// form field. A missing key and a JSON null both come back as an empty string, so callers can't
// tell them apart.
QString textOf(const Json::Object &object, std::string_view key)
{
    const Json::Value *value = object.if_contains(key);
    return value && !value->is_null() ? QString::fromStdString(Json::mapText(*value)) : QString();
}

// Gives the local date some days from today as ISO text, negative for the past. Year, month and
// day have fixed widths, so comparing two such texts as strings also compares the dates; both
// invoice routes below rely on that.
QString day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(Qt::ISODate);
}

// Gives a timestamp at a full hour some days from today. The quoted T, the six zeros and the Z are
// fixed text in the format; only the date and hour vary.
QString moment(int offsetDays, int hour)
{
    return QDateTime(QDate::currentDate().addDays(offsetDays), QTime(hour, 0), Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.000000'Z'"));
}

// One seeded invoice, with its dates kept as offsets so the mix of overdue and open invoices stays
// the same whichever day the demo starts.
struct SeedInvoice {
    int id;
    int customer;
    int number;
    int issuedDaysAgo;
    int dueInDays; // from today; below 0 is overdue
    // Kept as text and with uneven decimals, such as "480" and "386.5"; the totals route parses it
    // and writes two decimals.
    const char *amount;
};

// Customer 57 has two overdue invoices (2038 and 2041) and two still to come due; customers 58 and
// 63 have one open invoice each.
constexpr SeedInvoice seedInvoices[] = {
    {901, 57, 2038, 75, -45, "420.00"}, {902, 57, 2041, 40, -10, "1250.00"}, {903, 57, 2044, 9, 5, "386.5"},
    {904, 57, 2047, 2, 28, "299.99"},   {905, 58, 2042, 20, 10, "480"},      {906, 63, 2043, 12, 2, "89.99"},
};

Json::Array invoiceRows()
{
    Json::Array rows;
    for (const SeedInvoice &seed : seedInvoices) {
        // The id goes out as text while Customer_id and invoice_id stay numbers, so readers go
        // through textOf instead of assuming a type.
        rows.push_back(Json::Object{{"id", Json::fromQString(QString::number(seed.id))},
                                    {"Customer_id", seed.customer},
                                    {"invoice_id", seed.number},
                                    {"invoice_date", Json::fromQString(day(-seed.issuedDaysAgo))},
                                    {"invoice_due_date", Json::fromQString(day(seed.dueInDays))},
                                    {"invoice_total_summary", Json::Object{{"total_due_this_invoice", seed.amount}}},
                                    {"updated_at", Json::fromQString(moment(-seed.issuedDaysAgo + 1, 14))},
                                    {"created_at", Json::fromQString(moment(-seed.issuedDaysAgo, 9))}});
    }
    return rows;
}

// More than one page of the catalogue: the details load only its first.
Json::Array serviceRows()
{
    // Amounts as the server keeps them: some texts, some numbers; descriptions in HTML.
    constexpr std::string_view rows = R"([
      {"id": 12, "name": "Managed backup", "category": "IT services", "amount": "350",
       "description": "<p>Nightly <b>encrypted</b> backup of every workstation.</p><ul><li>30 days kept</li></ul>"},
      {"id": 14, "name": "On-site setup", "category": "Installation", "amount": 800,
       "description": "<p>One visit to install the agents &amp; check the network.</p>"},
      {"id": 21, "name": "Phone system licence", "category": "Telephony", "amount": 128.1,
       "description": "<p>One <i>extension</i> with voicemail to e-mail.</p>"},
      {"id": 33, "name": "Barcode scanners", "category": "Hardware", "amount": "350",
       "description": "<p>Rugged scanners with charging cradles.</p>"},
      {"id": 34, "name": "Label printers", "category": "Hardware", "amount": "220"},
      {"id": 36, "name": "Firewall care", "category": "Network", "amount": "95"},
      {"id": 37, "name": "E-mail hosting", "category": "IT services", "amount": "12.5"},
      {"id": 38, "name": "Help desk hours", "category": "Support", "amount": "75"},
      {"id": 39, "name": "Printer lease", "category": "Hardware", "amount": "60"},
      {"id": 51, "name": "Wi-Fi survey", "category": "Networking", "amount": 975,
       "description": "<p>Coverage map with a <u>written</u> report.</p>"},
      {"id": 60, "name": "Fax line", "category": "Telephony", "amount": "18"},
      {"id": 70, "name": "Booking website", "category": "Web", "amount": "180",
       "description": "<p>A one-page site with class times.</p>"}
    ])";
    // The literal has to stay a valid JSON array, because nothing here handles a parse error or
    // another top-level type.
    return Json::parse(rows).value().get_array();
}

Json::Array customerNoteRows()
{
    Json::Array rows;
    const struct {
        int id, customer, daysAgo;
        const char *html;
    } seeds[] = {{401, 57, 12, "<p>Asked for the invoices to go to <b>billing@harbordental.example</b>.</p>"},
                 {402, 57, 3,
                  "<p>For the January visit:</p><ul><li>second chair-side workstation</li>"
                  "<li>new label printer</li></ul>"},
                 {404, 57, 1,
                  "<p>Booking page: <a href=\"https://harbordental.example/book\">harbordental.example/book</a></p>"},
                 {403, 58, 6, "<p>Dock 4 closes at 17:00; deliveries before then.</p>"}};
    for (const auto &seed : seeds) {
        // The key here is customer_id in lower case, whereas invoices use Customer_id; lookups are
        // case-sensitive, so the two can't be swapped.
        rows.push_back(Json::Object{{"id", seed.id},
                                    {"customer_id", seed.customer},
                                    {"notes", seed.html},
                                    {"created_at", Json::fromQString(moment(-seed.daysAgo, 10))}});
    }
    return rows;
}

} // namespace

// The seeded dates become fixed texts when this runs, while the routes read the rows and today's
// date anew on each request. A demo left running past midnight therefore keeps its invoice dates
// as today moves on.
void DemoBackend::_installCustomerDetailRoutes()
{
    _models.insert(QStringLiteral("CustomerInvoice"), invoiceRows());
    _models.insert(QStringLiteral("Service"), serviceRows());
    _models.insert(QStringLiteral("CustomerNote"), customerNoteRows());

    // The newest invoice is "this" one; what the older ones still ask for is "previous".
    _server.route("POST", QStringLiteral("/api/getTotalDueInvoices"), [this](const RecordedRequest &request) {
        // The body is read as form fields, not as JSON. Without a customer_id the text is empty,
        // matches no seeded invoice and leads to the empty answer below.
        const QString customer = QUrlQuery(QString::fromUtf8(request.body))
                                     .queryItemValue(QStringLiteral("customer_id"), QUrl::FullyDecoded);
        double total = 0;
        double latest = 0;
        QString latestDue;
        QString latestDate;
        for (const Json::Value &row : rows(QStringLiteral("CustomerInvoice"))) {
            const Json::Object &invoice = row.get_object();
            if (textOf(invoice, "Customer_id") != customer)
                continue;
            const double amount =
                textOf(invoice.at("invoice_total_summary").as_object(), "total_due_this_invoice").toDouble();
            total += amount;
            // An empty latestDate sorts before any date, so the first matching invoice is always
            // taken. On equal dates the later row wins because of >=.
            if (textOf(invoice, "invoice_date") >= latestDate) {
                latestDate = textOf(invoice, "invoice_date");
                latestDue = textOf(invoice, "invoice_due_date");
                latest = amount;
            }
        }
        // No date found means no invoice matched, and data is an empty object instead of zero
        // totals. An invoice without a date would not count as found either, though its amount is
        // in the total.
        if (latestDate.isEmpty())
            return ScriptedAnswer::jsonText(200, R"({"data":{}})");
        const auto money = [](double value) { return Json::fromQString(QString::number(value, 'f', 2)); };
        // For customer 57 the seeds add up to 2356.49. Invoice 2047, issued two days ago, is the
        // newest with 299.99, which leaves 2056.50 as previous, and the due date is the one 28
        // days ahead. With a single invoice, as for customer 58, previous is 0.00.
        return ScriptedAnswer::json(
            200, Json::Object{{"data", Json::Object{{"total_due", money(total)},
                                                    {"total_due_this_invoice", money(latest)},
                                                    {"total_due_from_previous_invoice", money(total - latest)},
                                                    {"invoice_due_date", Json::fromQString(latestDue)}}}});
    });

    _server.route("GET", QStringLiteral("/api/downloadCustomerInvoice"), [this](const RecordedRequest &request) {
        // This is the row's id, not the printed invoice number: id 901 yields INV-2038.pdf.
        const QString id = request.query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
        for (const Json::Value &row : rows(QStringLiteral("CustomerInvoice"))) {
            const Json::Object &invoice = row.get_object();
            if (textOf(invoice, "id") != id)
                continue;
            // An invoice dated ahead has no document yet.
            if (textOf(invoice, "invoice_date") > day(0))
                return ScriptedAnswer::json(403, Json::Object{{"error", "This invoice is not available yet"}});
            // Base64 lets the PDF bytes travel inside a JSON string. The result needs its own
            // variable, since the string_view below points into it while the answer is built.
            const QByteArray file =
                documentPdf(QStringLiteral("Invoice #") + textOf(invoice, "invoice_id"),
                            {QStringLiteral("Due ") + textOf(invoice, "invoice_due_date"),
                             QStringLiteral("Amount $") +
                                 textOf(invoice.at("invoice_total_summary").as_object(), "total_due_this_invoice")})
                    .toBase64();
            return ScriptedAnswer::json(
                200, Json::Object{{"file", std::string_view(file.constData(), std::size_t(file.size()))},
                                  {"file_name", Json::fromQString(
                                                    QStringLiteral("INV-%1.pdf").arg(textOf(invoice, "invoice_id")))}});
        }
        // Reached only when no row has the id; an invoice dated ahead has already been answered
        // with 403.
        return ScriptedAnswer::json(404, Json::Object{{"message", "Invoice not found"}});
    });
}
