#include "platform/phone_numbers.h"

#include <QLocale>
#include <QLoggingCategory>

#include <phonenumbers/logger.h>
#include <phonenumbers/phonenumberutil.h>

#include <algorithm>
#include <set>
#include <string>

Q_LOGGING_CATEGORY(lcPhoneNumbers, "orvane.phonenumbers")

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

// The library's messages go to the debug console, not to standard output.
class ConsoleLogger : public i18n::phonenumbers::Logger {
public:
    void WriteMessage(const std::string &message) override
    {
        qCDebug(lcPhoneNumbers).noquote() << QString::fromStdString(message);
    }
};

const PhoneNumberUtil &util()
{
    static PhoneNumberUtil *const instance = [] {
        PhoneNumberUtil *made = PhoneNumberUtil::GetInstance();
        made->SetLogger(new ConsoleLogger); // the library owns it
        return made;
    }();
    return *instance;
}

QString englishName(const QString &region)
{
    const QLocale::Territory territory = QLocale::codeToTerritory(region);
    return territory == QLocale::AnyTerritory ? region : QLocale::territoryToString(territory);
}

} // namespace

namespace PhoneNumbers {

const QList<Country> &countries()
{
    static const QList<Country> all = [] {
        std::set<std::string> regions;
        util().GetSupportedRegions(&regions);
        QList<Country> made;
        made.reserve(int(regions.size()));
        for (const std::string &region : regions) {
            const QString code = QString::fromStdString(region);
            made.append(Country{code, englishName(code), util().GetCountryCodeForRegion(region)});
        }
        std::sort(made.begin(), made.end(),
                  [](const Country &a, const Country &b) { return QString::localeAwareCompare(a.name, b.name) < 0; });
        return made;
    }();
    return all;
}

std::optional<Country> country(const QString &region)
{
    for (const Country &known : countries()) {
        if (known.region == region)
            return known;
    }
    return std::nullopt;
}

QList<Country> search(const QString &text)
{
    const QString wanted = text.trimmed();
    const QString digits = digitsOf(wanted);
    QList<Country> found;
    for (const Country &known : countries()) {
        if (known.name.contains(wanted, Qt::CaseInsensitive) ||
            (!digits.isEmpty() && QString::number(known.callingCode).contains(digits)))
            found.append(known);
    }
    return found;
}

QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits.append(QChar(u'0' + c.digitValue()));
    }
    return digits;
}

QString completeNumber(const Country &country, const QString &national)
{
    return country.dialCode() + digitsOf(national);
}

bool isValid(const QString &region, const QString &national)
{
    const std::string digits = digitsOf(national).toStdString();
    const std::string code = region.toStdString();
    PhoneNumber number;
    if (digits.empty() || util().Parse(digits, code, &number) != PhoneNumberUtil::NO_PARSING_ERROR)
        return false;
    return util().IsValidNumberForRegion(number, code);
}

} // namespace PhoneNumbers
