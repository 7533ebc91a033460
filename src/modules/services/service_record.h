#pragma once

#include "shared/utilities/json.h"

#include <QColor>
#include <QString>
#include <QStringList>

// Reading a catalogue service or a service contact as the list delivers it.
namespace ServiceRecord {

inline const QString notAvailable = QStringLiteral("N/A");
inline const QColor green = QColor::fromRgba(0xFF4CAF50);
inline const QColor red = QColor::fromRgba(0xFFF44336);

// The five billing periods, in the order the forms offer them.
const QStringList &periods();

// The value as text (a number or flag in its JSON form); the fallback when absent or null.
QString text(const Json::Object &record, std::string_view key, const QString &fallback = {});
// "updated_at" as "yyyy-MM-dd hh:mm a" in the zone the text states; "N/A" when absent or no date.
QString lastUpdated(const Json::Object &record);
// The part of the text before its first "T"; the fallback when absent or null.
QString datePart(const Json::Object &record, std::string_view key, const QString &fallback = {});

} // namespace ServiceRecord
