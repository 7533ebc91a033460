/*
 * Keeps a process-wide map from locale names to message tables and one default locale name.
 * addLocale fills the map, and findTable tries up to three spellings of a name against it. Only
 * pointers are stored, so a table must outlive its registration.
 */
#include "generated/intl/message_lookup.h"

#include <QHash>

namespace Intl {
namespace {

struct State {
    QHash<QString, const MessageLookup *> available;
    std::optional<QString> defaultLocale;
};

State &state()
{
    static State current;
    return current;
}

QString shortLocale(const QString &name)
{
    return name.size() < 2 ? name : name.left(2).toLower();
}

} // namespace

std::optional<QString> MessageLookup::lookupMessage(std::string_view key) const
{
    // Binary search needs the keys sorted; it stops at the first key not below the one sought,
    // hence the equality test.
    const auto found = std::ranges::lower_bound(_messages, key, {}, &Message::key);
    if (found == _messages.end() || found->key != key)
        return std::nullopt;
    return QString::fromUtf8(found->text.data(), qsizetype(found->text.size()));
}

QString canonicalizedLocale(const QString &name)
{
    if (name.size() < 5 || (name.at(2) != QLatin1Char('-') && name.at(2) != QLatin1Char('_')))
        return name;
    QString region = name.mid(3);
    // Longer parts, such as the script in "zh-Hant", keep their case.
    if (region.size() <= 3)
        region = region.toUpper();
    return name.left(2) + QLatin1Char('_') + region;
}

std::optional<QString> verifiedLocale(const QString &name, const std::function<bool(const QString &)> &exists)
{
    // With only "ar" known, "ar-eg" is tried as "ar-eg", "ar_EG" and then "ar".
    for (const QString &candidate : {name, canonicalizedLocale(name), shortLocale(name)}) {
        if (exists(candidate))
            return candidate;
    }
    return std::nullopt;
}

void addLocale(const QString &localeName, TableFinder find)
{
    auto &available = state().available;
    if (available.contains(localeName))
        return;
    // A null table is not stored, so a later call may still register the name.
    if (const MessageLookup *table = find(localeName))
        available.insert(localeName, table);
}

const MessageLookup *findTable(const QString &localeName)
{
    const auto &available = state().available;
    const std::optional<QString> verified =
        verifiedLocale(localeName, [&](const QString &name) { return available.contains(name); });
    return verified ? available.value(*verified) : nullptr;
}

std::optional<QString> defaultLocale()
{
    return state().defaultLocale;
}

void setDefaultLocale(const QString &localeName)
{
    state().defaultLocale = localeName;
}

void reset()
{
    state() = State{};
}

} // namespace Intl
