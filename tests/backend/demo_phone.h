// The demo organisation's telephony: SIP accounts and where the stand-in
// SIP server listens, shared by the demo routes and the SIP server.
#pragma once

#include <QList>
#include <QString>

class StandInSipServer;

struct DemoSipAccount {
    QString username; // also the extension
    QString password;
    QString displayName;
};

// Dana's 201 and Omar's 202.
const QList<DemoSipAccount> &demoSipAccounts();

// The port of the demo SIP server on 127.0.0.1; 8767 unless set.
quint16 demoSipPort();
void setDemoSipPort(quint16 port);

// The demo's SIP server: the organisation's realm and the accounts above;
// calls get 404 unless a DemoFrontDesk answers them.
void configureDemoSipServer(StandInSipServer &server);
