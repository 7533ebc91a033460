#include "shared/network/network_access.h"

#include <QNetworkAccessManager>

QNetworkAccessManager &networkAccess()
{
    static QNetworkAccessManager *manager = new QNetworkAccessManager;
    return *manager;
}
