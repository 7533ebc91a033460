#pragma once

#include "shared/local/outbox_keys.h"
#include "shared/utilities/json.h"

#include <functional>
#include <optional>

// The "password" values of an outbox body (any depth, any letter case) as the
// outbox keeps them at rest. A sealed value is the map {"secretbox": text},
// the text being Base64 of a random nonce and the crypto_secretbox of the
// value's JSON text; in the fingerprint a value stands as its keyed
// crypto_generichash. Any other value of a "password" key reads as plain.
namespace OutboxSecrets {

// Calls change on every "password" value of the body, in place.
void forEachPassword(Json::Value &value, const std::function<void(Json::Value &)> &change);

bool carriesPassword(const Json::Object &body);
bool carriesSealed(const Json::Object &body);

// The body with each password value sealed.
Json::Object sealed(Json::Object body, const OutboxKeyPair &keys);
// The body with each password value as "keyed:" and the hex of its keyed hash.
Json::Object hashed(Json::Object body, const OutboxKeyPair &keys);
// The body with its sealed values opened, plain ones as they are; nothing
// when a sealed value does not open with these keys.
std::optional<Json::Object> opened(Json::Object body, const OutboxKeyPair &keys);

} // namespace OutboxSecrets
