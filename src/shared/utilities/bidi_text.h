#pragma once

#include <QChar>
#include <QString>

// Values laid out inside a right-to-left layout.
namespace BidiText {

inline constexpr QChar firstStrongIsolate{0x2068};
inline constexpr QChar popDirectionalIsolate{0x2069};

// The text as a run of its own: its first strong letter sets its direction, and
// a text with none (a phone number, a date, "+2", an amount) runs left to right.
// Around it the layout keeps its own direction.
inline QString isolated(const QString &text)
{
    if (text.isEmpty() || text.startsWith(firstStrongIsolate))
        return text;
    return firstStrongIsolate + text + popDirectionalIsolate;
}

// "Label: value" (or the label, the separator and the value), the value
// isolated so that a translated label before it does not turn it round.
inline QString labelled(const QString &label, const QString &value, const QString &separator = QStringLiteral(": "))
{
    return label + separator + isolated(value);
}

} // namespace BidiText
