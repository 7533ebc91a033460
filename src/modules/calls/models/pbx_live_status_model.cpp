/*
 * Reduces free-form PBX state texts to a small set of state names, and builds the snapshot that
 * carries only a message. normalizeState cleans a text first and looks it up in stateAliases last.
 */
#include "modules/calls/models/pbx_live_status_model.h"

#include <QHash>

namespace {

// Keys must be in cleaned form, or no lookup reaches them. Each target is also a key for itself,
// so normalising twice changes nothing.
const QHash<QString, QString> &stateAliases()
{
    static const QHash<QString, QString> aliases{
        {QStringLiteral("available"), QStringLiteral("available")},
        {QStringLiteral("ready"), QStringLiteral("available")},
        {QStringLiteral("online"), QStringLiteral("available")},
        {QStringLiteral("registered"), QStringLiteral("available")},
        {QStringLiteral("idle"), QStringLiteral("idle")},
        {QStringLiteral("free"), QStringLiteral("idle")},
        {QStringLiteral("busy"), QStringLiteral("busy")},
        {QStringLiteral("busy_on_call"), QStringLiteral("busy_on_call")},
        {QStringLiteral("in_call"), QStringLiteral("in_call")},
        {QStringLiteral("incall"), QStringLiteral("in_call")},
        {QStringLiteral("on_call"), QStringLiteral("in_call")},
        {QStringLiteral("inuse"), QStringLiteral("in_call")},
        {QStringLiteral("ringing"), QStringLiteral("ringing")},
        {QStringLiteral("ring"), QStringLiteral("ringing")},
        {QStringLiteral("not_registered"), QStringLiteral("not_registered")},
        {QStringLiteral("unregistered"), QStringLiteral("not_registered")},
        {QStringLiteral("offline"), QStringLiteral("offline")},
        {QStringLiteral("disconnected"), QStringLiteral("offline")},
        {QStringLiteral("unknown"), QStringLiteral("unknown")},
    };
    return aliases;
}

} // namespace

QString PbxExtensionStatus::normalizeState(const QString &raw)
{
    // Trimming first keeps outer white space from becoming an underscore.
    const QString lower = raw.trimmed().toLower();
    QString normalized;
    normalized.reserve(lower.size());
    bool inSpace = false;
    for (const QChar c : lower) {
        if (c.isSpace()) {
            if (!inSpace)
                normalized.append(QLatin1Char('_'));
            inSpace = true;
            continue;
        }
        // A dropped character also ends the run: "a - b" gives "a__b", while "in-call" gives
        // "incall" and then "in_call".
        inSpace = false;
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
            c == QLatin1Char('_'))
            normalized.append(c);
    }
    // Input without usable characters comes back as an empty string, not as "unknown".
    return stateAliases().value(normalized, normalized);
}

// Sets only the message; the rest relies on the struct's own initialisers.
PbxLiveStatusModel PbxLiveStatusModel::empty(const QString &message)
{
    PbxLiveStatusModel model;
    model.message = message;
    return model;
}
