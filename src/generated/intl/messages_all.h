#pragma once

#include "generated/intl/message_lookup.h"

#include <QString>

// Registers the built-in tables ("en", "ar") with the message lookup.
class MessagesAll {
public:
    // True when a table was registered for the name, verified against the
    // table names (itself, its canonical form, its first two letters).
    static bool initializeMessages(const QString &localeName);

    // The Arabic table for exactly "ar", the English table for exactly "en".
    static const Intl::MessageLookup *_findExact(const QString &localeName);
    static bool _messagesExistFor(const QString &localeName);
    // The table of the name verified against _messagesExistFor.
    static const Intl::MessageLookup *_findGeneratedMessagesFor(const QString &localeName);
};
