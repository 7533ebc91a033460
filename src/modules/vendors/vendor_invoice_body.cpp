/*
 * Translates between stored invoice records, the texts of the form's fields and the bodies sent to
 * the server. The functions keep no state of their own. A date passes through them in steps: a
 * stored text is read to a day, the day is shown as field text, and that text is read back to a
 * day before it is sent. The two body builders share addValues, so they differ only in the member
 * that identifies the vendor or the invoice.
 */
#include "modules/vendors/vendor_invoice_body.h"

#include "shared/utilities/date_text.h"

#include <QRegularExpression>

namespace VendorInvoiceBody {

// "120" passes, while an empty text, "-3" and "12.50" fail.
bool isAmount(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

QString fieldText(QDate day)
{
    return DateText::format(day, u"dd-MM-yyyy");
}

// "17-05-2024" gives 17 May 2024. "31-02-2024" passes the number checks, but QDate makes an
// invalid date of it, as it does of "2024-05-17", whose first part would be day 2024.
QDate fieldDay(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return {};
    bool dayRead = false, monthRead = false, yearRead = false;
    const int day = parts.at(0).toInt(&dayRead);
    const int month = parts.at(1).toInt(&monthRead);
    const int year = parts.at(2).toInt(&yearRead);
    if (!dayRead || !monthRead || !yearRead)
        return {};
    return QDate(year, month, day);
}

QString sentDate(QDate day)
{
    return DateText::toIsoText(QDateTime(day, QTime(0, 0), Qt::LocalTime));
}

std::optional<QDate> storedDay(const Json::Value &value)
{
    if (!value.is_string())
        return std::nullopt;
    const std::optional<DateTimeValue> parsed = DateText::parse(Json::toQString(value.get_string()));
    if (!parsed)
        return std::nullopt;
    return parsed->dateTime.date();
}

QString storedText(const Json::Object &record, std::string_view key)
{
    const auto found = record.find(key);
    // An absent member becomes a null pointer, so absent and null end the same way in valueText.
    return valueText(found == record.end() ? nullptr : &found->value());
}

QString valueText(const Json::Value *value)
{
    if (!value || value->is_null())
        return {};
    return QString::fromStdString(Json::mapText(*value));
}

// Both "files/a.pdf" as a JSON text and {"file": "files/a.pdf"} give files/a.pdf. A body that is
// not JSON, an array, or a "file" that is not a text gives nothing.
std::optional<QString> uploadedPath(const QByteArray &body)
{
    const std::optional<Json::Value> answer = Json::parse(body);
    if (!answer)
        return std::nullopt;
    if (answer->is_string())
        return Json::toQString(answer->get_string());
    if (const auto *object = answer->if_object()) {
        const auto file = object->find("file");
        if (file != object->end() && file->value().is_string())
            return Json::toQString(file->value().get_string());
    }
    return std::nullopt;
}

bool isPicture(const QString &entry)
{
    return entry.endsWith(QLatin1String(".jpg")) || entry.endsWith(QLatin1String(".jpeg")) ||
           entry.endsWith(QLatin1String(".png"));
}

QString fileName(const QString &entry)
{
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and keeps the whole entry.
    return entry.mid(entry.lastIndexOf(QLatin1Char('/')) + 1);
}

namespace {

// Amounts go out as the texts of the fields, not as JSON numbers; the date is passed on as the
// caller made it.
void addValues(Json::Object &body, const Values &values)
{
    body["invoice_number"] = Json::fromQString(values.invoiceNumber);
    body["invoice_date"] = values.invoiceDate;
    body["tax"] = Json::fromQString(values.tax);
    body["total_before_tax"] = Json::fromQString(values.subtotal);
    body["shipping"] = Json::fromQString(values.shipping);
    body["total"] = Json::fromQString(values.total);
    body["files"] = values.files;
}

} // namespace

Json::Object create(const QString &vendorId, const Values &values)
{
    Json::Object body;
    body["model"] = Json::fromQString(model);
    body["vendor_id"] = Json::fromQString(vendorId);
    addValues(body, values);
    return body;
}

Json::Object edit(const QString &invoiceId, const Values &values)
{
    Json::Object body;
    body["model"] = Json::fromQString(model);
    body["id"] = Json::fromQString(invoiceId);
    addValues(body, values);
    return body;
}

} // namespace VendorInvoiceBody
