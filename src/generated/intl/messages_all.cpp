/*
 * Picks one of the two built-in tables by locale name and registers it with Intl, which later
 * look-ups go through.
 */
#include "generated/intl/messages_all.h"

#include "generated/intl/messages_ar.h"
#include "generated/intl/messages_en.h"

const Intl::MessageLookup *MessagesAll::_findExact(const QString &localeName)
{
    if (localeName == QLatin1String("ar"))
        return &MessagesAr::messages;
    if (localeName == QLatin1String("en"))
        return &MessagesEn::messages;
    return nullptr;
}

bool MessagesAll::_messagesExistFor(const QString &localeName)
{
    return _findExact(localeName) != nullptr;
}

const Intl::MessageLookup *MessagesAll::_findGeneratedMessagesFor(const QString &localeName)
{
    const std::optional<QString> verified = Intl::verifiedLocale(localeName, &MessagesAll::_messagesExistFor);
    return verified ? _findExact(*verified) : nullptr;
}

bool MessagesAll::initializeMessages(const QString &localeName)
{
    // Both tables are part of the program: a name has a loader when it names a table.
    const std::optional<QString> verified = Intl::verifiedLocale(localeName, &MessagesAll::_messagesExistFor);
    if (!verified)
        return false;
    // The verified name is the key, so "ar_EG" and "ar_SA" share the entry "ar"; findTable reaches
    // it again through its own two-letter step.
    Intl::addLocale(*verified, &MessagesAll::_findGeneratedMessagesFor);
    return true;
}
