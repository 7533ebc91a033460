/*
 * Finds the values under password keys in a JSON body and replaces them with a sealed, hashed or
 * opened form. Two recursions do the walking: a read-only one that stops at the first match, and a
 * changing one that visits every match. Both take the value under a password key as a whole and do
 * not look inside it. Sealing, hashing and opening share one path and differ only in the callback
 * they hand to it. The sealing key must hold 32 bytes, because libsodium reads that many through a
 * bare pointer.
 */
#include "shared/local/outbox_secrets.h"

#include <QByteArray>
#include <QString>

#include <sodium.h>

#include <string>

namespace OutboxSecrets {
namespace {

constexpr std::string_view sealKey = "secretbox";

// The bounds come from eight letters of one to four UTF-8 bytes each. They spare most other keys
// the conversion to QString.
bool isPasswordKey(std::string_view key)
{
    // Cheap first: "password" in UTF-8, in any letter case, is 8 to 32 bytes.
    if (key.size() < 8 || key.size() > 32)
        return false;
    return QString::fromUtf8(key.data(), qsizetype(key.size())).compare(u"password", Qt::CaseInsensitive) == 0;
}

// Looks at the shape only: a map with a second member beside the text counts as plain. Whether the
// text decodes and opens is found out in open().
bool isSealed(const Json::Value &value)
{
    const Json::Object *map = value.if_object();
    if (!map || map->size() != 1)
        return false;
    const Json::Value *text = map->if_contains(sealKey);
    return text && text->is_string();
}

const unsigned char *bytes(const QByteArray &array)
{
    return reinterpret_cast<const unsigned char *>(array.constData());
}

// The non-const data() detaches a shared array first, so writing through this pointer cannot alter
// another copy.
unsigned char *bytes(QByteArray &array)
{
    return reinterpret_cast<unsigned char *>(array.data());
}

using Test = bool (*)(const Json::Value &);

// Declared ahead because the two overloads call each other: maps hand their values to this one,
// which hands nested maps back.
bool anyPassword(const Json::Value &value, Test test);

// Whether any password value of the map, at any depth, passes the test.
bool anyPassword(const Json::Object &map, Test test)
{
    for (const auto &entry : map) {
        if (isPasswordKey(entry.key()) ? test(entry.value()) : anyPassword(entry.value(), test))
            return true;
    }
    return false;
}

bool anyPassword(const Json::Value &value, Test test)
{
    if (const Json::Array *list = value.if_array()) {
        for (const Json::Value &element : *list) {
            if (anyPassword(element, test))
                return true;
        }
        return false;
    }
    const Json::Object *map = value.if_object();
    return map && anyPassword(*map, test);
}

// The body is wrapped in a Value because the walk starts from one. Only entries below the top are
// ever replaced, so the top is still a map when as_object() takes it out again.
Json::Object changed(Json::Object body, const std::function<void(Json::Value &)> &change)
{
    Json::Value value(std::move(body));
    forEachPassword(value, change);
    return std::move(value.as_object());
}

// Lays out nonce, MAC and ciphertext in one buffer. The text "abc" is 5 bytes as JSON with its
// quotes, so the box has 24 + 16 + 5 = 45 bytes, or 60 Base64 characters. The fresh nonce makes
// equal values seal differently, so sealed bodies cannot be compared for equality.
Json::Value seal(const Json::Value &value, const OutboxKeyPair &keys)
{
    const std::string plain = Json::write(value);
    QByteArray box(qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size()),
                   Qt::Uninitialized);
    unsigned char *nonce = bytes(box);
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(plain.data()),
                          plain.size(), nonce, bytes(keys.sealing));
    return Json::Object{{sealKey, box.toBase64().toStdString()}};
}

// Call it only on a value that passed isSealed(), since at() and as_string() throw on other
// shapes.
std::optional<Json::Value> open(const Json::Value &value, const OutboxKeyPair &keys)
{
    const boost::json::string &text = value.as_object().at(sealKey).as_string();
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        QByteArray(text.data(), qsizetype(text.size())), QByteArray::AbortOnBase64DecodingErrors);
    constexpr qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // A box below 40 bytes has no room for nonce and MAC, and the size of the plain text below
    // would turn negative.
    if (!decoded || decoded.decoded.size() < overhead)
        return std::nullopt;
    const unsigned char *nonce = bytes(decoded.decoded);
    QByteArray plain(decoded.decoded.size() - overhead, Qt::Uninitialized);
    // A result other than 0 means the MAC does not match: another key, or altered bytes.
    if (crypto_secretbox_open_easy(bytes(plain), nonce + crypto_secretbox_NONCEBYTES,
                                   std::size_t(decoded.decoded.size()) - crypto_secretbox_NONCEBYTES, nonce,
                                   bytes(keys.sealing)) != 0)
        return std::nullopt;
    return Json::parse(plain);
}

// Equal values give equal text under the same key, which a fingerprint needs and seal() cannot
// offer. The hash covers the JSON text, so the number 1 and the text "1" differ. The result is
// "keyed:" and 64 hex digits.
std::string keyedHash(const Json::Value &value, const OutboxKeyPair &keys)
{
    const std::string plain = Json::write(value);
    QByteArray hash(crypto_generichash_BYTES, Qt::Uninitialized);
    crypto_generichash(bytes(hash), std::size_t(hash.size()), reinterpret_cast<const unsigned char *>(plain.data()),
                       plain.size(), bytes(keys.hashing), std::size_t(keys.hashing.size()));
    return "keyed:" + hash.toHex().toStdString();
}

} // namespace

// The callback may replace the value it gets, even by a map, because the walk does not descend
// into it afterwards. Values that are neither list nor map are left alone.
void forEachPassword(Json::Value &value, const std::function<void(Json::Value &)> &change)
{
    if (Json::Array *list = value.if_array()) {
        for (Json::Value &element : *list)
            forEachPassword(element, change);
        return;
    }
    Json::Object *map = value.if_object();
    if (!map)
        return;
    for (auto &entry : *map) {
        if (isPasswordKey(entry.key()))
            change(entry.value());
        else
            forEachPassword(entry.value(), change);
    }
}

bool carriesPassword(const Json::Object &body)
{
    return anyPassword(body, [](const Json::Value &) { return true; });
}

bool carriesSealed(const Json::Object &body)
{
    return anyPassword(body, &isSealed);
}

// Expects plain values: one already sealed would get a second layer, and opened() takes off one
// layer only.
Json::Object sealed(Json::Object body, const OutboxKeyPair &keys)
{
    return changed(std::move(body), [&keys](Json::Value &value) { value = seal(value, keys); });
}

Json::Object hashed(Json::Object body, const OutboxKeyPair &keys)
{
    return changed(std::move(body),
                   [&keys](Json::Value &value) { value = boost::json::string(keyedHash(value, keys)); });
}

std::optional<Json::Object> opened(Json::Object body, const OutboxKeyPair &keys)
{
    // The walk cannot be stopped from the callback, so after the first failure this flag turns the
    // remaining calls into no-ops. The whole body is then dropped, and no half-opened one gets
    // out.
    bool failed = false;
    Json::Object result = changed(std::move(body), [&keys, &failed](Json::Value &value) {
        if (failed || !isSealed(value))
            return;
        if (std::optional<Json::Value> plain = open(value, keys))
            value = std::move(*plain);
        else
            failed = true;
    });
    if (failed)
        return std::nullopt;
    return result;
}

} // namespace OutboxSecrets
