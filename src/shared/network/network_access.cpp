/*
 * Hands out one shared QNetworkAccessManager, and guards credentials by limiting redirects and
 * judging addresses.
 */
#include "shared/network/network_access.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

QNetworkAccessManager &networkAccess()
{
    static QNetworkAccessManager *manager = new QNetworkAccessManager;
    return *manager;
}

void keepCredentialsOnOrigin(QNetworkRequest &request)
{
    if (request.hasRawHeader("Authorization"))
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
}

bool carriesCredentialsSafely(const QUrl &url)
{
    if (url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QString host = url.host();
    // A host name other than localhost parses to a null QHostAddress, which is not loopback, so
    // only literal loopback addresses pass here.
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}
