#pragma once

#include "platform/sip/sip_address.h"
#include "shared/utilities/result.h"

#include <QByteArray>
#include <QList>

#include <optional>

struct SipHeader {
    QByteArray name; // the full name, in its usual case when known
    QByteArray value;

    friend bool operator==(const SipHeader &, const SipHeader &) = default;
};

struct SipCSeq {
    quint32 number = 0;
    QByteArray method;
};

// One SIP request or response, as carried in one WebSocket text frame.
// Header names compare without case; compact names are read as their full
// names. The writer always gives Content-Length from the body.
class SipMessage {
public:
    static SipMessage request(const QByteArray &method, const QByteArray &uri);
    static SipMessage response(int status, const QByteArray &reason);
    // The response to a request: its Via entries, From, To, Call-ID and CSeq;
    // a To without tag gets toTag.
    static SipMessage responseTo(const SipMessage &request, int status, const QByteArray &reason,
                                 const QByteArray &toTag);

    // The whole frame must be one message; malformed input is an error.
    static Result<SipMessage> parse(const QByteArray &frame);
    // None when a header name is not a token or a value holds CR, LF or NUL.
    std::optional<QByteArray> toBytes() const;
    // For the console: the message with credentials replaced by "[redacted]".
    QByteArray traceText() const;

    bool isRequest() const { return _status == 0; }
    const QByteArray &method() const { return _method; }
    const QByteArray &uri() const { return _uri; }
    int status() const { return _status; }
    const QByteArray &reason() const { return _reason; }

    const QList<SipHeader> &headers() const { return _headers; }
    bool hasHeader(QByteArrayView name) const;
    // The first entry's whole value; empty when absent.
    QByteArray header(QByteArrayView name) const;
    // Every entry's values, those of list headers split at commas.
    QList<QByteArray> values(QByteArrayView name) const;
    void addHeader(QByteArrayView name, const QByteArray &value);
    // Replaces every entry of the name with one, where the first stood.
    void setHeader(QByteArrayView name, const QByteArray &value);
    void removeHeader(QByteArrayView name);

    const QByteArray &body() const { return _body; }
    void setBody(const QByteArray &body, const QByteArray &contentType);

    // Read from the headers; none when absent or malformed.
    QByteArray callId() const { return header("Call-ID"); }
    std::optional<SipCSeq> cseq() const;
    std::optional<SipVia> topVia() const;
    std::optional<SipNameAddr> from() const;
    std::optional<SipNameAddr> to() const;
    QList<SipNameAddr> contacts() const;

    // The full name of a header name, compact or in any case.
    static QByteArray canonicalName(QByteArrayView name);

private:
    QByteArray _method;
    QByteArray _uri;
    int _status = 0;
    QByteArray _reason;
    QList<SipHeader> _headers;
    QByteArray _body;
};
