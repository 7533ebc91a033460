/*
 * Keeps members a form could not read from being overwritten by an edit. RecordFill reads the
 * record and gathers the keys of unfit members; UnreadMembers takes those keys through add, a
 * snapshot of the body through filled, and at saving compares the two in leaveOut.
 */
#include "shared/utilities/record_fill.h"

#include <algorithm>

std::optional<QString> RecordFill::text(std::string_view key)
{
    const Json::Value *value = _record.if_contains(key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string()) {
        markUnread(key, "a text");
        return std::nullopt;
    }
    return Json::toQString(value->get_string());
}

Json::Value RecordFill::integer(std::string_view key)
{
    const Json::Value *value = _record.if_contains(key);
    if (!value || value->is_null())
        return nullptr;
    if (!value->is_int64() && !value->is_uint64()) {
        markUnread(key, "an integer");
        return nullptr;
    }
    // Handed on as stored, so an unsigned value beyond the signed range survives.
    return *value;
}

void RecordFill::markUnread(std::string_view key, const char *expected)
{
    qCWarning(_category).noquote() << QStringLiteral(
                                          "Error preparing fields: \"%1\" is not %2, its field is left empty")
                                          .arg(QString::fromUtf8(key.data(), qsizetype(key.size())),
                                               QLatin1String(expected));
    // Each failed read is logged, but its key is remembered once.
    if (std::find(_unread.begin(), _unread.end(), key) == _unread.end())
        _unread.emplace_back(key);
}

void UnreadMembers::add(const std::vector<std::string> &keys)
{
    for (const std::string &key : keys) {
        if (std::find(_keys.begin(), _keys.end(), key) == _keys.end())
            _keys.push_back(key);
    }
}

void UnreadMembers::filled(const Json::Object &body)
{
    _filled = body;
}

void UnreadMembers::leaveOut(Json::Object &body) const
{
    for (const std::string &key : _keys) {
        const Json::Value *now = body.if_contains(key);
        if (!now)
            continue;
        // Saved before the filling ended: nothing can have been touched yet.
        const Json::Value *then = _filled ? _filled->if_contains(key) : nullptr;
        // If the body held null at filling and still does, the key is erased; if it now holds 5,
        // it stays, as does a key absent from the snapshot. stable_erase keeps the order, where a
        // plain erase would move the last member into the gap.
        if (!_filled || (then && *then == *now))
            body.stable_erase(key);
    }
}
