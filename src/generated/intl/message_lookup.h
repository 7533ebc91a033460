#pragma once

#include <QString>

#include <algorithm>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

// Locale-keyed message tables and the process-wide lookup over them.
namespace Intl {

struct Message {
    std::string_view key;
    std::string_view text; // UTF-8
};

// One language's table; keys sorted by their bytes.
class MessageLookup {
public:
    constexpr MessageLookup(std::string_view localeName, std::span<const Message> messages)
        : _localeName(localeName), _messages(messages)
    {
    }

    QString localeName() const { return QString::fromUtf8(_localeName.data(), qsizetype(_localeName.size())); }
    std::span<const Message> messages() const { return _messages; }
    std::optional<QString> lookupMessage(std::string_view key) const;

    static constexpr bool isSorted(std::span<const Message> messages)
    {
        return std::ranges::adjacent_find(messages, std::ranges::greater_equal{}, &Message::key) == messages.end();
    }

private:
    std::string_view _localeName;
    std::span<const Message> _messages;
};

// "en-us" → "en_US": a "-" or "_" after a two-letter language becomes "_"
// and a region of up to three letters is put in upper case.
QString canonicalizedLocale(const QString &name);

// The first of the name, its canonical form and its first two letters in
// lower case that passes the test; none when none does.
std::optional<QString> verifiedLocale(const QString &name, const std::function<bool(const QString &)> &exists);

// Registers a table name with the rule that finds its table; a name
// registered before keeps its table.
using TableFinder = const MessageLookup *(*)(const QString &localeName);
void addLocale(const QString &localeName, TableFinder find);

// The registered table for the locale, verified against the registered names.
const MessageLookup *findTable(const QString &localeName);

// The locale that the built-in strings are shown in; none until one is loaded.
std::optional<QString> defaultLocale();
void setDefaultLocale(const QString &localeName);

// Forgets the registered tables and the default locale (tests).
void reset();

} // namespace Intl
