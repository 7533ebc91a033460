// What the SIP agent tests share: settings pointing at a stand-in server and
// a recorder of an agent's reports.
#pragma once

#include "platform/sip/sip_agent.h"

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QThread>

// Gives agent tests one account to register with, a scoped way to trust a test CA, and a listener
// that turns reports into comparable texts. sipSettings() falls back to this password, so a test
// that adds the account to its server with the same constant gets matching credentials without
// naming them twice. ReportRecorder funnels its four callbacks through _add(), which notes the
// text and the delivering thread together.
inline const QString sipPassword = QStringLiteral("sip-secret-5511");

inline SipAgentSettings sipSettings(const QString &url, const QString &password = sipPassword)
{
    SipAgentSettings settings;
    settings.webSocketUrl = url;
    settings.uri = QStringLiteral("sip:201@pbx.test");
    settings.authorizationUser = QStringLiteral("201");
    settings.password = password;
    // The inner quotes make the From header's quoted name need escaping.
    settings.displayName = QStringLiteral("Dana \"D\" Whitfield");
    settings.userAgent = QStringLiteral("Orvane App");
    settings.registrarServer = QStringLiteral("pbx.test");
    settings.host = QStringLiteral("pbx.test");
    return settings;
}

// Trusts a CA while it lives, as the application's default TLS configuration.
class TrustedCa {
public:
    // The configuration is saved before the CA is added. Qt applies the default to connections
    // made afterwards, so construct this before the socket.
    explicit TrustedCa(const QSslCertificate &ca) : _saved(QSslConfiguration::defaultConfiguration())
    {
        QSslConfiguration configuration = _saved;
        configuration.addCaCertificate(ca);
        QSslConfiguration::setDefaultConfiguration(configuration);
    }
    // Puts back the whole saved configuration, so nested instances must end in reverse order.
    ~TrustedCa() { QSslConfiguration::setDefaultConfiguration(_saved); }
    TrustedCa(const TrustedCa &) = delete;
    TrustedCa &operator=(const TrustedCa &) = delete;

private:
    QSslConfiguration _saved;
};

// Keeps an agent's reports as texts: "registration REGISTERED",
// "transport CONNECTED", "message <from> <body>"; and the thread of each.
class ReportRecorder : public SipAgentListener {
public:
    void registrationStateChanged(SipRegistrationState state) override
    {
        _add(QStringLiteral("registration ") + identifierText(state));
    }
    void transportStateChanged(SipTransportState state) override
    {
        _add(QStringLiteral("transport ") + identifierText(state));
    }
    void callStateChanged(const SipCall &call, SipCallState state) override
    {
        _add(QStringLiteral("call ") + call.id + QLatin1Char(' ') + identifierText(state));
    }
    void messageReceived(const SipIncomingMessage &message) override
    {
        _add(QStringLiteral("message ") + message.from + QLatin1Char(' ') + message.body);
    }

    QStringList registrations() const { return reports.filter(QStringLiteral("registration ")); }
    // A null string until a registration report has come.
    QString lastRegistration() const
    {
        const QStringList all = registrations();
        return all.isEmpty() ? QString() : all.last();
    }

    QStringList reports;
    QList<QThread *> threads;

private:
    void _add(const QString &report)
    {
        // Both lists grow together: threads.at(i) delivered reports.at(i).
        reports.append(report);
        threads.append(QThread::currentThread());
    }
};
