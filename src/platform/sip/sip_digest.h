#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// A Digest challenge of a 401 or 407 that the agent can answer: MD5, with
// qop "auth" or without qop.
struct SipDigestChallenge {
    QByteArray realm;
    QByteArray nonce;
    QByteArray opaque; // empty when none
    bool hasOpaque = false;
    bool qopAuth = false;
    bool stale = false;

    // One WWW-Authenticate or Proxy-Authenticate value; none when it is not
    // a Digest challenge the agent can answer.
    static std::optional<SipDigestChallenge> parse(QByteArrayView value);
    // The first of the values that parses.
    static std::optional<SipDigestChallenge> parseFirst(const QList<QByteArray> &values);
};

namespace SipDigest {

// The Authorization (or Proxy-Authorization) value answering the challenge
// for one request. The password is used for the hash only.
QByteArray authorization(const SipDigestChallenge &challenge, QByteArrayView method, QByteArrayView uri,
                         const QString &user, const QString &password, quint32 nonceCount, QByteArrayView cnonce);

} // namespace SipDigest
