#pragma once

#include <QList>
#include <QString>

#include <optional>

// International phone numbers over libphonenumber: the countries it knows,
// their calling codes, and whether a national number is valid in one. The
// library comes with the orvane_phonenumbers module on the first look-up.
namespace PhoneNumbers {

struct Country {
    QString region; // "US", "GB"
    QString name;   // "United States", in English
    int callingCode = 0;

    // "+1"
    QString dialCode() const { return QStringLiteral("+") + QString::number(callingCode); }
    bool operator==(const Country &) const = default;
};

// Every supported region, ordered by name.
const QList<Country> &countries();
// The country of a region code; none when it is not supported.
std::optional<Country> country(const QString &region);
// The countries whose name holds the text (case ignored) or whose calling
// code holds its digits; all for an empty text.
QList<Country> search(const QString &text);

// The decimal digits of the text in ASCII, whatever their script (Arabic-Indic
// digits too); everything else is dropped.
QString digitsOf(const QString &text);
// The calling code and the national number's digits: "+12015550123".
QString completeNumber(const Country &country, const QString &national);
// Whether the national number is a valid number of the region.
bool isValid(const QString &region, const QString &national);

} // namespace PhoneNumbers
