// The entry points of the orvane_phonenumbers module: the only code that
// links libphonenumber (and through it protobuf and Abseil), loaded with the
// first look-up of a country or a number.
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <phonenumbers/logger.h>
#include <phonenumbers/phonenumberutil.h>

#include <set>
#include <string>
#include <utility>

Q_LOGGING_CATEGORY(lcPhoneNumberLibrary, "orvane.phonenumbers")

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

// The library's messages go to the debug console, not to standard output.
class ConsoleLogger : public i18n::phonenumbers::Logger {
public:
    void WriteMessage(const std::string &message) override
    {
        qCDebug(lcPhoneNumberLibrary).noquote() << QString::fromStdString(message);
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

} // namespace

// Every supported region with its calling code.
extern "C" Q_DECL_EXPORT void orvane_phone_regions(QList<std::pair<QString, int>> *regions)
{
    std::set<std::string> supported;
    util().GetSupportedRegions(&supported);
    for (const std::string &region : supported)
        regions->append({QString::fromStdString(region), util().GetCountryCodeForRegion(region)});
}

// Whether the national number's ASCII digits are a valid number of the region.
extern "C" Q_DECL_EXPORT bool orvane_phone_valid(const QString *region, const QString *digits)
{
    const std::string national = digits->toStdString();
    const std::string code = region->toStdString();
    PhoneNumber number;
    if (national.empty() || util().Parse(national, code, &number) != PhoneNumberUtil::NO_PARSING_ERROR)
        return false;
    return util().IsValidNumberForRegion(number, code);
}
