/*
 * Reads Digest challenges from header values and computes the credentials that answer them. parse
 * gives either a challenge that authorization can answer or nothing, so authorization does not
 * check the fields again. Nothing is kept between calls: the caller stores the challenge, counts
 * the uses of its nonce and supplies the cnonce.
 */
#include "platform/sip/sip_digest.h"

#include "platform/sip/sip_address.h"

#include <QCryptographicHash>

namespace {

QByteArray md5Hex(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

} // namespace

std::optional<SipDigestChallenge> SipDigestChallenge::parseFirst(const QList<QByteArray> &values)
{
    for (const QByteArray &value : values) {
        if (std::optional<SipDigestChallenge> challenge = parse(value))
            return challenge;
    }
    return std::nullopt;
}

std::optional<SipDigestChallenge> SipDigestChallenge::parse(QByteArrayView value)
{
    value = value.trimmed();
    const qsizetype blank = value.indexOf(' ');
    if (blank < 0 || value.first(blank).compare("Digest", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    SipDigestChallenge challenge;
    bool hasNonce = false;
    std::optional<QByteArray> qop;
    for (QByteArrayView part : SipGrammar::splitList(value.sliced(blank + 1))) {
        const qsizetype equals = part.indexOf('=');
        // One part without a name or an equals sign drops the whole challenge, while parameters
        // with other names than those below are skipped.
        if (equals <= 0)
            return std::nullopt;
        const QByteArray name = part.first(equals).trimmed().toByteArray().toLower();
        const QByteArray text = SipGrammar::unquotedValue(part.sliced(equals + 1).trimmed());
        if (name == "realm") {
            challenge.realm = text;
        } else if (name == "nonce") {
            challenge.nonce = text;
            hasNonce = true;
        } else if (name == "opaque") {
            challenge.opaque = text;
            challenge.hasOpaque = true;
        } else if (name == "stale") {
            challenge.stale = text.toLower() == "true";
        } else if (name == "algorithm") {
            // A challenge that names no algorithm passes as MD5; another one, such as SHA-256,
            // gives none, and parseFirst goes on to the next value.
            if (text.toUpper() != "MD5")
                return std::nullopt;
        } else if (name == "qop") {
            qop = text;
        }
    }
    if (!hasNonce)
        return std::nullopt;
    // The qop value is a list: "auth-int,auth" is accepted for its second entry, "auth-int" alone
    // is not. Without qop, qopAuth stays false and the shorter hash is used.
    if (qop) {
        for (const QByteArray &option : qop->split(',')) {
            if (option.trimmed().toLower() == "auth")
                challenge.qopAuth = true;
        }
        if (!challenge.qopAuth)
            return std::nullopt;
    }
    return challenge;
}

QByteArray SipDigest::authorization(const SipDigestChallenge &challenge, QByteArrayView method, QByteArrayView uri,
                                    const QString &user, const QString &password, quint32 nonceCount,
                                    QByteArrayView cnonce)
{
    const QByteArray userBytes = user.toUtf8();
    const QByteArray ha1 = md5Hex(userBytes + ':' + challenge.realm + ':' + password.toUtf8());
    const QByteArray ha2 = md5Hex(method.toByteArray() + ':' + uri.toByteArray());
    // Eight hexadecimal digits, so a count of 10 becomes "0000000a"; the same text goes into the
    // hash and the header, which must agree.
    const QByteArray nc = QByteArray::number(nonceCount, 16).rightJustified(8, '0');
    const QByteArray response =
        challenge.qopAuth ? md5Hex(ha1 + ':' + challenge.nonce + ':' + nc + ':' + cnonce.toByteArray() + ":auth:" + ha2)
                          : md5Hex(ha1 + ':' + challenge.nonce + ':' + ha2);
    QByteArray out =
        "Digest username=" + SipGrammar::quoted(userBytes) + ", realm=" + SipGrammar::quoted(challenge.realm) +
        ", nonce=" + SipGrammar::quoted(challenge.nonce) + ", uri=" + SipGrammar::quoted(uri.toByteArray()) +
        ", response=\"" + response + "\", algorithm=MD5";
    if (challenge.hasOpaque)
        out += ", opaque=" + SipGrammar::quoted(challenge.opaque);
    // The cnonce is written between quotes as it comes, so the caller must give one without quotes
    // or backslashes.
    if (challenge.qopAuth)
        out += ", qop=auth, nc=" + nc + ", cnonce=\"" + cnonce.toByteArray() + '"';
    return out;
}
