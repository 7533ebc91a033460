#pragma once

#include "platform/sip/sip_address.h"
#include "platform/sip/sip_agent.h"
#include "shared/utilities/result.h"

#include <QUrl>

// The agent settings of one run, checked before anything of them reaches
// the wire.
struct SipAccount {
    QUrl webSocketUrl;
    SipUri address; // the account's address of record
    QString displayName;
    QString authorizationUser;
    QString password;     // for the digest only
    QByteArray registrar; // host[:port]
    QByteArray userAgent;
    bool registerOnStart = true;
    int registerExpires = 600;

    // Fails, saying which setting and why, when a setting holds CR, LF or
    // NUL or does not fit the SIP grammar.
    static Result<SipAccount> fromSettings(const SipAgentSettings &settings);

    bool isSecure() const { return webSocketUrl.scheme() == QLatin1String("wss"); }
    QByteArray registrarUri() const { return "sip:" + registrar; }
    // The address with the display name, for From and To.
    SipNameAddr addressOfRecord() const;
};
