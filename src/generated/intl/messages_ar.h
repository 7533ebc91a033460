#pragma once

#include "generated/intl/message_lookup.h"

// The built-in Arabic texts.
namespace MessagesAr {

extern const Intl::MessageLookup messages;

} // namespace MessagesAr
