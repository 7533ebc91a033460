#pragma once

#include <QByteArray>

#include <optional>
#include <string>
#include <string_view>

namespace Base64 {

// Strict decoding of the standard alphabet, as Qt's AbortOnBase64DecodingErrors
// reads it: any other character, or "=" anywhere but as the padding of the last
// group, refuses the whole text. Unpadded text is accepted, and a last lone
// character carries no byte. Several times faster than Qt's decoder on large
// documents.
std::optional<QByteArray> decode(std::string_view text);
// The same into `out`, whose storage is reused; false where the above gives nothing.
bool decode(std::string_view text, std::string &out);

} // namespace Base64
