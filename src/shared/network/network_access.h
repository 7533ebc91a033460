#pragma once

class QNetworkAccessManager;
class QNetworkRequest;
class QUrl;

// The process-wide HTTP client, created on first use on the event-loop thread.
QNetworkAccessManager &networkAccess();

// A request that carries an "Authorization" header follows a redirect only
// to its own scheme, host and port: the credentials never reach another host.
void keepCredentialsOnOrigin(QNetworkRequest &request);

// Whether credentials (a password, a bearer token) may go to the address:
// only over https, or over http to this computer (the local demo and tests).
bool carriesCredentialsSafely(const QUrl &url);
