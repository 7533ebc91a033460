// A SIP message as libosip2 reads it: a reader independent of the client's
// codec, for the stand-in SIP server and the codec tests.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

using OsipParams = QList<QPair<QByteArray, QByteArray>>;

struct OsipNameAddr {
    QString displayName; // unquoted
    QByteArray uri;
    OsipParams params;

    QByteArray param(const QByteArray &name) const;
};

struct OsipVia {
    QByteArray transport;
    QByteArray host;
    QByteArray port;
    OsipParams params;

    QByteArray param(const QByteArray &name) const;
};

// The fields of one Authorization or Proxy-Authorization, unquoted.
struct OsipCredentials {
    QByteArray scheme;
    QByteArray username;
    QByteArray realm;
    QByteArray nonce;
    QByteArray uri;
    QByteArray response;
    QByteArray algorithm;
    QByteArray cnonce;
    QByteArray nonceCount;
    QByteArray qop;
    QByteArray opaque;
};

struct OsipMessage {
    bool isRequest = false;
    QByteArray method;
    QByteArray requestUri;
    int status = 0;
    QByteArray reason;

    QByteArray callId;
    QByteArray cseqNumber;
    QByteArray cseqMethod;
    OsipNameAddr from;
    OsipNameAddr to;
    QList<OsipNameAddr> contacts;
    QList<OsipVia> vias;
    QList<OsipNameAddr> routes;       // in the order written
    QList<OsipNameAddr> recordRoutes; // in the order written
    QList<OsipCredentials> authorizations;
    QList<OsipCredentials> proxyAuthorizations;
    QList<QByteArray> wwwAuthenticates;
    QByteArray contentType;
    std::optional<int> contentLength;
    QByteArray body;
    // Headers libosip2 has no field for, names in lower case.
    QList<QPair<QByteArray, QByteArray>> otherHeaders;

    // libosip2's own writing of the headers a response copies.
    QList<QByteArray> viaTexts;
    QByteArray fromText;
    QByteArray toText;
    QByteArray cseqText;

    // Any header libosip2 keeps as text, by its lower-case name; empty when absent.
    QByteArray header(const QByteArray &lowerName) const;

    // None when libosip2 refuses the text.
    static std::optional<OsipMessage> parse(const QByteArray &text);
};
