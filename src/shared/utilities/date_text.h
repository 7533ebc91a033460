#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

// A moment read from an ISO-8601 text. The QDateTime holds it to the
// millisecond in the zone the text gave: UTC for "Z", a fixed offset, or
// local time when the text names none; the digits past the milliseconds
// are kept beside it.
struct DateTimeValue {
    QDateTime dateTime;
    int microseconds = 0;  // 0 to 999, past the milliseconds
    bool dateOnly = false; // the text was a date alone (local midnight)
};

// In which zone a moment is shown.
enum class DateZone {
    AsWritten, // the zone it was read or built in
    Utc,
    Local,
    // UTC for a moment read with a zone or offset, else as written.
    UtcWhenZoned,
};

// Date and time texts as the screens show and the forms send them, in English
// with Western digits whatever the application's language.
class DateText {
public:
    // "2025-01-31", "2025-01-31T14:07", "2025-01-31 14:07:00.123456",
    // "…Z", "…+02:00", "…-0530", "…+02". Nothing for any other text.
    static std::optional<DateTimeValue> parse(QStringView text);

    // Pattern letters: y, M (MMM, MMMM names), d, E (EEE, EEEE names), a (AM/PM),
    // h (1-12), H (0-23), m, s, S (fraction digits); text in single quotes and
    // every other character stand as written, '' is a quote.
    static QString format(const DateTimeValue &value, QStringView pattern, DateZone zone = DateZone::AsWritten);
    static QString format(const QDateTime &dateTime, QStringView pattern, DateZone zone = DateZone::AsWritten);
    static QString format(QDate date, QStringView pattern);
    // The text read and formatted; empty when it cannot be read.
    static QString reformat(QStringView text, QStringView pattern, DateZone zone = DateZone::AsWritten);

    // "2025-01-31 14:07:00.123" and "2025-01-31T14:07:00.123": three more
    // digits when the microseconds are not zero, "Z" for a UTC moment. A moment
    // at a fixed offset is written in UTC.
    static QString toText(const DateTimeValue &value);
    static QString toIsoText(const DateTimeValue &value);
    static QString toText(const QDateTime &dateTime) { return toText(DateTimeValue{dateTime}); }
    static QString toIsoText(const QDateTime &dateTime) { return toIsoText(DateTimeValue{dateTime}); }
};
