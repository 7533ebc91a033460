#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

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

// Text as Base64 of its UTF-8 bytes, in the URL-safe alphabet.
namespace stringToBase64Url {

// Padded, "-" and "_" in place of "+" and "/".
QString encode(QStringView text);
// Reads either alphabet, padded or not; nothing when the text is not Base64
// or its bytes are not UTF-8.
std::optional<QString> decode(QStringView text);
// The decoded text, or the text itself when it cannot be decoded.
QString decodeOrAsIs(QStringView text);

} // namespace stringToBase64Url
