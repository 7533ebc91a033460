#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// Pieces of SIP header values: grammar checks, quoted strings, parameter
// lists, URIs, name-addr values and Via entries. Parsing never throws: a
// malformed value gives no value.
namespace SipGrammar {

// RFC 3261 token characters, at least one.
bool isToken(QByteArrayView text);
// The user part of a SIP URI: unreserved, user-unreserved and %XX escapes.
bool isUser(QByteArrayView text);
// A host name, an IPv4 address or a bracketed IPv6 reference.
bool isHost(QByteArrayView text);
bool hasLineBreakOrNul(QStringView text);
// The text as the user part of a SIP URI: UTF-8, every character but the
// unreserved ones and "&=+$,;/" escaped as %XX.
QByteArray escapedUser(QStringView text);
// Decimal digits only, at most limit.
std::optional<quint32> readNumber(QByteArrayView digits, quint32 limit);

// The text as a quoted string: '"' and '\' escaped, as are other control
// characters but CR and LF, which a quoted string cannot hold.
QByteArray quoted(QByteArrayView utf8);
// Reads the quoted string starting at pos (which holds '"'), unescaped;
// pos then stands after the closing quote.
std::optional<QByteArray> readQuoted(QByteArrayView text, qsizetype &pos);
// A parameter value without its quotes when it is quoted.
QByteArray unquotedValue(QByteArrayView value);

// Splits at commas outside quoted strings and angle brackets; each part trimmed.
QList<QByteArrayView> splitList(QByteArrayView value);

} // namespace SipGrammar

// ";name=value;flag" parameters in the order written; names compare without case.
class SipParams {
public:
    using Entry = QPair<QByteArray, std::optional<QByteArray>>;

    // The text after a value: empty, or starting with ';'.
    static std::optional<SipParams> parse(QByteArrayView text);

    bool contains(QByteArrayView name) const;
    // Empty for a flag parameter; none when absent.
    std::optional<QByteArray> value(QByteArrayView name) const;
    void set(const QByteArray &name, std::optional<QByteArray> value = std::nullopt);
    void remove(QByteArrayView name);
    QByteArray toBytes() const;
    const QList<Entry> &entries() const { return _entries; }

    friend bool operator==(const SipParams &, const SipParams &) = default;

private:
    QList<Entry> _entries;
};

// A sip: or sips: URI. The user part keeps its escapes as written.
struct SipUri {
    QByteArray scheme = "sip";
    QByteArray user;
    QByteArray host;
    std::optional<quint16> port;
    SipParams params;
    QByteArray headers; // after '?', as written

    static std::optional<SipUri> parse(QByteArrayView text);
    QByteArray toBytes() const;
    // Same user and host (hosts without case), whatever the parameters.
    bool sameAddress(const SipUri &other) const;

    friend bool operator==(const SipUri &, const SipUri &) = default;
};

// A From, To or Contact value: optional display name, URI, header parameters.
struct SipNameAddr {
    QString displayName; // unquoted and unescaped; empty when none
    SipUri uri;
    SipParams params; // tag, expires, …

    static std::optional<SipNameAddr> parse(QByteArrayView text);
    // Always in angle brackets; a display name is always quoted.
    QByteArray toBytes() const;

    friend bool operator==(const SipNameAddr &, const SipNameAddr &) = default;
};

// One Via entry: "SIP/2.0/<transport> host[:port];params".
struct SipVia {
    QByteArray transport;
    QByteArray host;
    std::optional<quint16> port;
    SipParams params;

    static std::optional<SipVia> parse(QByteArrayView text);
    QByteArray toBytes() const;
    QByteArray branch() const { return params.value("branch").value_or(QByteArray()); }

    friend bool operator==(const SipVia &, const SipVia &) = default;
};
