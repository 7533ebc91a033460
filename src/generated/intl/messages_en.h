#pragma once

#include "generated/intl/message_lookup.h"

// The built-in English texts.
namespace MessagesEn {

extern const Intl::MessageLookup messages;

} // namespace MessagesEn
