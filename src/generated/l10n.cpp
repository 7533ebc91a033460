/*
 * Loads a locale for the built-in strings and resolves each text against it. load registers the
 * table before findTable asks for it, since findTable sees registered names only.
 */
#include "generated/l10n.h"

#include "generated/intl/messages_all.h"
#include "generated/intl/messages_en.h"

#include <QGuiApplication>

namespace {

// The language code, then "_" and the country code when there is one.
QString localeName(const QLocale &locale)
{
    QString name = QLocale::languageToCode(locale.language());
    const QString country = QLocale::territoryToCode(locale.territory());
    if (!country.isEmpty())
        name += QLatin1Char('_') + country;
    return name;
}

} // namespace

S S::load(const QLocale &locale)
{
    const QString name = Intl::canonicalizedLocale(localeName(locale));
    MessagesAll::initializeMessages(name);
    // Set even when no table matched: "fr_FR" then counts as loaded and shows the English texts.
    Intl::setDefaultLocale(name);

    const Intl::MessageLookup *table = Intl::findTable(name);
    // The table found decides the direction, not the locale asked for, so Urdu, shown in English,
    // stays left to right.
    QGuiApplication::setLayoutDirection(table ? QLocale(table->localeName()).textDirection() : Qt::LeftToRight);
    return S();
}

Result<S> S::of()
{
    if (std::optional<S> strings = maybeOf())
        return *strings;
    return Error{QStringLiteral("No strings loaded: the localisation delegate has not loaded a locale")};
}

std::optional<S> S::maybeOf()
{
    if (!Intl::defaultLocale())
        return std::nullopt;
    return S();
}

QString S::text(std::string_view key)
{
    if (const std::optional<QString> locale = Intl::defaultLocale()) {
        if (const Intl::MessageLookup *table = Intl::findTable(*locale)) {
            if (std::optional<QString> translated = table->lookupMessage(key))
                return *translated;
        }
    }
    // A key that the English table lacks too gives an empty string.
    return MessagesEn::messages.lookupMessage(key).value_or(QString());
}

QList<QLocale> AppLocalizationDelegate::supportedLocales()
{
    return {QLocale(QLocale::English), QLocale(QLocale::Arabic)};
}

bool AppLocalizationDelegate::_isSupported(const QLocale &locale) const
{
    for (const QLocale &supported : supportedLocales()) {
        // Only the language counts, so Arabic for any country matches.
        if (supported.language() == locale.language())
            return true;
    }
    return false;
}
