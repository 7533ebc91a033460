/*
 * Decodes Base64 into bytes, and converts text to and from the URL-safe alphabet. Both
 * Base64::decode() forms first size the output from the text's length and padding, then let
 * decodeTo() fill it through a lookup table. The text functions build on this: decoding maps the
 * URL-safe letters to the standard ones and requires the bytes to be UTF-8.
 */
#include "shared/utilities/base64.h"

#include <QStringDecoder>

#include <array>
#include <cstdint>

namespace {

// Letter values reach at most 63, so the top bit of this marker cannot occur in a valid one.
constexpr std::uint8_t invalid = 0xFF;

constexpr std::array<std::uint8_t, 256> makeTable()
{
    std::array<std::uint8_t, 256> table{};
    table.fill(invalid);
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    return table;
}

constexpr std::array<std::uint8_t, 256> table = makeTable();

std::uint8_t valueOf(char c)
{
    return table[static_cast<unsigned char>(c)];
}

// The decoded length of `text`; nothing when its padding is malformed.
std::optional<std::size_t> decodedSize(std::string_view text)
{
    std::size_t data = text.size();
    while (data > 0 && text[data - 1] == '=')
        --data;
    const std::size_t padding = text.size() - data;
    if (padding > 0 && (padding > 2 || text.size() % 4 != 0))
        return std::nullopt;
    // Padding may be left out: "QUI=" and "QUI" both have 3 data letters and give 2 bytes.
    const std::size_t rest = data % 4;
    return data / 4 * 3 + (rest > 1 ? rest - 1 : 0);
}

// Writes the bytes of `text` (its padding stripped) to `out`, which holds
// their decoded size; false on a letter outside the alphabet.
bool decodeTo(std::string_view text, std::uint8_t *o)
{
    std::size_t data = text.size();
    while (data > 0 && text[data - 1] == '=')
        --data;
    const std::size_t groups = data / 4;
    const std::size_t rest = data % 4;
    const char *in = text.data();
    // Invalid letters all carry the top bit; checked once at the end.
    std::uint8_t seen = 0;
    for (std::size_t g = 0; g < groups; ++g, in += 4, o += 3) {
        const std::uint8_t a = valueOf(in[0]), b = valueOf(in[1]), c = valueOf(in[2]), d = valueOf(in[3]);
        seen |= a | b | c | d;
        // Four 6-bit values make 24 bits: "TWFu" is 19, 22, 5, 46, or 0x4D616E, the bytes of
        // "Man".
        const std::uint32_t bits = std::uint32_t(a) << 18 | std::uint32_t(b) << 12 | std::uint32_t(c) << 6 | d;
        o[0] = std::uint8_t(bits >> 16);
        o[1] = std::uint8_t(bits >> 8);
        o[2] = std::uint8_t(bits);
    }
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < rest; ++i) {
        const std::uint8_t v = valueOf(in[i]);
        seen |= v;
        bits = bits << 6 | (v & 0x3F);
    }
    // Two letters hold 12 bits and three hold 18, so the lowest 4 or 2 are dropped: "QQ" gives
    // 1040 >> 4 = 65, the letter A.
    if (rest == 2) {
        o[0] = std::uint8_t(bits >> 4);
    } else if (rest == 3) {
        o[0] = std::uint8_t(bits >> 10);
        o[1] = std::uint8_t(bits >> 2);
    }
    return !(seen & 0x80);
}

} // namespace

std::optional<QByteArray> Base64::decode(std::string_view text)
{
    const std::optional<std::size_t> size = decodedSize(text);
    if (!size)
        return std::nullopt;
    QByteArray out(qsizetype(*size), Qt::Uninitialized);
    if (!decodeTo(text, reinterpret_cast<std::uint8_t *>(out.data())))
        return std::nullopt;
    return out;
}

bool Base64::decode(std::string_view text, std::string &out)
{
    const std::optional<std::size_t> size = decodedSize(text);
    if (!size)
        return false;
    // From here on the caller's string is overwritten, even when the result is false.
    out.resize(*size);
    return decodeTo(text, reinterpret_cast<std::uint8_t *>(out.data()));
}

QString stringToBase64Url::encode(QStringView text)
{
    return QString::fromLatin1(text.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

std::optional<QString> stringToBase64Url::decode(QStringView text)
{
    std::string standard;
    standard.reserve(std::size_t(text.size()));
    for (const QChar c : text) {
        // Checked before narrowing to char, which would turn U+0141 into an A.
        if (c.unicode() > 0x7F)
            return std::nullopt;
        const char letter = char(c.unicode());
        standard.push_back(letter == '-' ? '+' : letter == '_' ? '/' : letter);
    }
    std::string bytes;
    if (!Base64::decode(standard, bytes))
        return std::nullopt;
    // Stateless makes a sequence cut off at the end count as an error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (utf8.hasError())
        return std::nullopt;
    return decoded;
}

QString stringToBase64Url::decodeOrAsIs(QStringView text)
{
    // "TWFu" comes back as "Man", but "hi!" unchanged, as the exclamation mark is outside the
    // alphabet.
    return decode(text).value_or(text.toString());
}
