#pragma once

#include "shared/utilities/json.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

// The vendor invoice record as the invoice forms read and write it.
namespace VendorInvoiceBody {

inline const QString model = QStringLiteral("VendorInvoices");

// The amount rule: a whole number of 0 or more, digits only.
bool isAmount(const QString &text);

// The date field's text: dd-MM-yyyy.
QString fieldText(QDate day);
// The day of a dd-MM-yyyy text; invalid when it is not one.
QDate fieldDay(const QString &text);
// Local midnight of the day without a zone: 2024-05-17T00:00:00.000.
QString sentDate(QDate day);
// The day a stored "invoice_date" names, as written (no zone conversion);
// nothing when it is not an ISO-8601 text.
std::optional<QDate> storedDay(const Json::Value &value);

// A stored member as a field shows it: a text as it is, a number in its
// decimal form, nothing for an absent or null one.
QString storedText(const Json::Object &record, std::string_view key);
QString valueText(const Json::Value *value);

// The stored path an "upload-file" answer names: the answer when it is a
// JSON text, else an object's "file" text.
std::optional<QString> uploadedPath(const QByteArray &body);

// Shown as a picture: ends with ".jpg", ".jpeg" or ".png", compared exactly.
bool isPicture(const QString &entry);
// The text after the last "/", the whole entry without one.
QString fileName(const QString &entry);

struct Values {
    QString invoiceNumber;
    Json::Value invoiceDate;
    QString tax;
    QString subtotal;
    QString shipping;
    QString total;
    Json::Array files;
};

// "addNote": model, vendor_id, the values, files.
Json::Object create(const QString &vendorId, const Values &values);
// "editNote": model, id, the values, files; no vendor_id.
Json::Object edit(const QString &invoiceId, const Values &values);

} // namespace VendorInvoiceBody
