/*
 * Answers questions about countries and phone numbers through two functions taken from a module
 * that is loaded at run time. The first use of library() resolves both entries, and countries()
 * builds its sorted list from one of them; both results are kept in function statics for the rest
 * of the run. country() and search() walk that list, while isValid() reduces the input with
 * digitsOf() and hands it to the other entry.
 */
#include "platform/phone_numbers.h"

#include "platform/module_folders.h"

#include <QLocale>
#include <QLoggingCategory>

#include <algorithm>
#include <utility>

Q_LOGGING_CATEGORY(lcPhoneNumbers, "orvane.phonenumbers")

namespace {

using RegionsEntry = void (*)(QList<std::pair<QString, int>> *regions);
using ValidEntry = bool (*)(const QString *region, const QString *digits);

// The library's module, loaded with the first look-up; without it no country
// is known and no number is valid.
struct Library {
    RegionsEntry regions = nullptr;
    ValidEntry valid = nullptr;
};

const Library &library()
{
    // Runs once, so a failed load is not tried again and the warning is logged a single time.
    static const Library loaded = [] {
        const QStringList folders = runtimeModuleFolders();
        const QString name = QStringLiteral("orvane_phonenumbers");
        Library made{reinterpret_cast<RegionsEntry>(runtimeModuleEntry(folders, name, "orvane_phone_regions")),
                     reinterpret_cast<ValidEntry>(runtimeModuleEntry(folders, name, "orvane_phone_valid"))};
        // Both entries are kept or neither, so a half-resolved module counts as missing.
        if (!made.regions || !made.valid) {
            qCWarning(lcPhoneNumbers) << "Phone numbers cannot be checked";
            made = {};
        }
        return made;
    }();
    return loaded;
}

QString englishName(const QString &region)
{
    const QLocale::Territory territory = QLocale::codeToTerritory(region);
    // A region QLocale does not know keeps its code as its name, so no entry is left nameless.
    return territory == QLocale::AnyTerritory ? region : QLocale::territoryToString(territory);
}

} // namespace

namespace PhoneNumbers {

const QList<Country> &countries()
{
    static const QList<Country> all = [] {
        QList<std::pair<QString, int>> regions;
        if (library().regions)
            library().regions(&regions);
        QList<Country> made;
        made.reserve(int(regions.size()));
        for (const auto &[code, callingCode] : regions)
            made.append(Country{code, englishName(code), callingCode});
        std::sort(made.begin(), made.end(),
                  [](const Country &a, const Country &b) { return QString::localeAwareCompare(a.name, b.name) < 0; });
        return made;
    }();
    return all;
}

std::optional<Country> country(const QString &region)
{
    // The comparison is exact: "us" does not find "US".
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
        // Every string contains the empty one, so an empty text matches all names. The same rule
        // makes the digits check necessary: without it a text with no digits, such as "uni", would
        // match every calling code. "+44" is found through its digits 44.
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
        // digitValue() turns a digit of another script into 0 to 9, which is then written in
        // ASCII; "(201) 555-0123" becomes "2015550123".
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
    const QString digits = digitsOf(national);
    // The order matters: the entry may be null, and it is called only with at least one digit.
    return library().valid && !digits.isEmpty() && library().valid(&region, &digits);
}

} // namespace PhoneNumbers
