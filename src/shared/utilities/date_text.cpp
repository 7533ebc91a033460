/*
 * Reads ISO-style texts into DateTimeValue and writes moments back, either through a letter
 * pattern or in one of two fixed forms. parse() checks the shape with a regular expression and
 * leaves the ranges to QDate and QTime. The format() overloads move the moment to the wanted zone
 * and hand its date and time to formatted(), which walks the pattern and asks field() for each run
 * of an ASCII letter. An unreadable text or an invalid date gives an empty result rather than an
 * error.
 */
#include "shared/utilities/date_text.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

const QLocale &english()
{
    // Built once with a fixed language, so month and day names do not follow the application's
    // default locale.
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QString padded(int value, qsizetype width)
{
    // The width is a minimum: 7 at width 2 gives "07", while 2025 at width 1 stays "2025".
    return QStringLiteral("%1").arg(value, int(width), 10, QLatin1Char('0'));
}

QDateTime inZone(const QDateTime &dateTime, DateZone zone)
{
    switch (zone) {
    case DateZone::AsWritten: return dateTime;
    case DateZone::Utc: return dateTime.toUTC();
    case DateZone::Local: return dateTime.toLocalTime();
    // Local time is what parse() sets when the text names no zone, so only such moments stay as
    // they are.
    case DateZone::UtcWhenZoned: return dateTime.timeSpec() == Qt::LocalTime ? dateTime : dateTime.toUTC();
    }
    return dateTime;
}

// One run of a pattern letter, written for the moment.
QString field(QChar letter, qsizetype count, QDate date, QTime time, int microseconds)
{
    switch (letter.unicode()) {
    // Two letters give the last two digits, 2025 as "25"; other counts only set the least width.
    case 'y': return count == 2 ? padded(date.year() % 100, 2) : padded(date.year(), count);
    case 'M':
    case 'L':
        if (count >= 4)
            return english().standaloneMonthName(date.month(), QLocale::LongFormat);
        if (count == 3)
            return english().standaloneMonthName(date.month(), QLocale::ShortFormat);
        return padded(date.month(), count);
    case 'd': return padded(date.day(), count);
    case 'E':
        return english().standaloneDayName(date.dayOfWeek(), count >= 4 ? QLocale::LongFormat : QLocale::ShortFormat);
    case 'a': return time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    // Midnight and noon both leave 0 after the division and are shown as 12; 13 becomes 1.
    case 'h': return padded(time.hour() % 12 == 0 ? 12 : time.hour() % 12, count);
    case 'H': return padded(time.hour(), count);
    case 'm': return padded(time.minute(), count);
    case 's': return padded(time.second(), count);
    case 'S': {
        // Six digits are built and cut from the right: 7 ms and 45 µs give "007045", so "SSS"
        // shows "007". Runs longer than six are filled up with zeros.
        const QString digits = padded(time.msec(), 3) + padded(microseconds, 3);
        return count <= 6 ? digits.left(count) : digits + QString(count - 6, QLatin1Char('0'));
    }
    default: return QString(count, letter);
    }
}

QString formatted(QDate date, QTime time, int microseconds, QStringView pattern)
{
    QString out;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            if (i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('\'')) {
                out += c;
                i += 2;
                continue;
            }
            // Quoted text up to the closing quote; '' inside it is a quote.
            for (++i; i < pattern.size(); ++i) {
                if (pattern.at(i) != QLatin1Char('\'')) {
                    out += pattern.at(i);
                } else if (i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('\'')) {
                    out += pattern.at(i);
                    ++i;
                } else {
                    break;
                }
            }
            // Steps over the closing quote. Without one, the quoted text runs to the end of the
            // pattern and the outer loop stops here.
            ++i;
            continue;
        }
        // Equal neighbours form one run, so "yyyy-MM" is handled as "yyyy", "-" and "MM".
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run) == c)
            ++run;
        if (c.isLetter() && c.unicode() < 128)
            out += field(c, run, date, time, microseconds);
        else
            out += pattern.mid(i, run);
        i += run;
    }
    return out;
}

QString written(const DateTimeValue &value, QChar separator)
{
    if (!value.dateTime.isValid())
        return {};
    QDateTime dateTime = value.dateTime;
    // Offsets and named zones have no notation of their own here, so 14:07 at +02:00 is written as
    // 12:07 with "Z". Local time is left alone and gets no suffix, which lets parse() read it as
    // local again.
    if (dateTime.timeSpec() == Qt::OffsetFromUTC || dateTime.timeSpec() == Qt::TimeZone)
        dateTime = dateTime.toUTC();
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    QString text = padded(date.year(), 4) + QLatin1Char('-') + padded(date.month(), 2) + QLatin1Char('-') +
                   padded(date.day(), 2) + separator + padded(time.hour(), 2) + QLatin1Char(':') +
                   padded(time.minute(), 2) + QLatin1Char(':') + padded(time.second(), 2) + QLatin1Char('.') +
                   padded(time.msec(), 3);
    if (value.microseconds != 0)
        text += padded(value.microseconds, 3);
    if (dateTime.timeSpec() == Qt::UTC)
        text += QLatin1Char('Z');
    return text;
}

} // namespace

std::optional<DateTimeValue> DateText::parse(QStringView text)
{
    // Groups 1 to 3 are the date, 4 to 7 the time and its fraction, 8 the whole zone, and 9 to 11
    // its sign, hours and minutes. A zone is accepted only after a time.
    static const QRegularExpression iso(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})"
        "(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,6}))?)?(Z|([+-])(\\d{2})(?::?(\\d{2}))?)?)?$"));
    const QRegularExpressionMatch match = iso.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The expression only counts digits; a day such as 2025-02-30 is refused here.
    const QDate date(match.capturedView(1).toInt(), match.capturedView(2).toInt(), match.capturedView(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    if (!match.hasCaptured(4)) {
        const QDateTime midnight(date, QTime(0, 0));
        if (!midnight.isValid())
            return std::nullopt;
        return DateTimeValue{midnight, 0, true};
    }

    // Filled up on the right, since the digits are a fraction: ".5" becomes "500000", that is 500
    // ms and 0 µs, and ".123456" splits into 123 and 456.
    const QString fraction = (match.captured(7) + QStringLiteral("000000")).left(6);
    // Seconds left out are an empty capture, which reads as 0.
    const QTime time(match.capturedView(4).toInt(), match.capturedView(5).toInt(), match.capturedView(6).toInt(),
                     fraction.left(3).toInt());
    if (!time.isValid())
        return std::nullopt;
    QDateTime dateTime;
    if (!match.hasCaptured(8)) {
        dateTime = QDateTime(date, time);
    } else if (match.capturedView(8) == QLatin1String("Z")) {
        dateTime = QDateTime(date, time, Qt::UTC);
    } else {
        const int hours = match.capturedView(10).toInt();
        // Minutes left out read as 0: "+02" gives 7200 seconds and "-0530" gives -19800.
        const int minutes = match.capturedView(11).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        const int sign = match.capturedView(9) == QLatin1String("-") ? -1 : 1;
        dateTime = QDateTime(date, time, Qt::OffsetFromUTC, sign * (hours * 3600 + minutes * 60));
    }
    if (!dateTime.isValid())
        return std::nullopt;
    return DateTimeValue{dateTime, fraction.mid(3).toInt(), false};
}

QString DateText::format(const DateTimeValue &value, QStringView pattern, DateZone zone)
{
    if (!value.dateTime.isValid())
        return {};
    const QDateTime shown = inZone(value.dateTime, zone);
    // The microseconds come from the value, not from `shown`: a QDateTime holds milliseconds only,
    // and a change of zone leaves the fraction of the second as it is.
    return formatted(shown.date(), shown.time(), value.microseconds, pattern);
}

QString DateText::format(const QDateTime &dateTime, QStringView pattern, DateZone zone)
{
    return format(DateTimeValue{dateTime}, pattern, zone);
}

QString DateText::format(QDate date, QStringView pattern)
{
    if (!date.isValid())
        return {};
    // A date alone counts as midnight, so time letters in the pattern show zeros, or 12 AM on the
    // 12-hour clock.
    return formatted(date, QTime(0, 0), 0, pattern);
}

QString DateText::reformat(QStringView text, QStringView pattern, DateZone zone)
{
    const std::optional<DateTimeValue> value = parse(text);
    return value ? format(*value, pattern, zone) : QString();
}

QString DateText::toText(const DateTimeValue &value)
{
    return written(value, QLatin1Char(' '));
}

QString DateText::toIsoText(const DateTimeValue &value)
{
    return written(value, QLatin1Char('T'));
}
