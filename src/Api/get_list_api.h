#pragma once

#include "shared/utilities/json.h"
#include "shared/utilities/messenger.h"

#include <QPointer>
#include <QString>

#include <QCoroTask>

// The short choice lists of the forms and pickers. Items are maps
// {"id", "name"} made from the entries of the answer's object in its order,
// the values as texts. No call fails towards its caller: each ends in its
// fallback (the stored copy for employees, teams and countries, else empty).
// Bars go to the calling screen; "link" and "token" are read from the store.
class GetListApi {
public:
    static QCoro::Task<Json::Array> getEmployees(QPointer<Messenger> screen);
    static QCoro::Task<Json::Array> getTeams(QPointer<Messenger> screen);
    // No rate-limit test: a refusal falls back to the stored copy without a bar.
    static QCoro::Task<Json::Array> fetchCountries();
    static QCoro::Task<Json::Array> fetchProvinces(QPointer<Messenger> screen, QString country);
    // Items {"code", "name"}.
    static QCoro::Task<Json::Array> fetchLanguages(QPointer<Messenger> screen);
    static QCoro::Task<Json::Array> getRoles(QPointer<Messenger> screen);
    static QCoro::Task<Json::Array> getTypesTask(QPointer<Messenger> screen);
    static QCoro::Task<Json::Array> getStatusTask(QPointer<Messenger> screen);
    static QCoro::Task<Json::Array> getParentsTask(QPointer<Messenger> screen);
    static QCoro::Task<Json::Array> getPrioritiesTask(QPointer<Messenger> screen);
    // The delivery form's "data" object as sent, or emptyDeliveryFormLists().
    static QCoro::Task<Json::Object> getAllListDeliveryForm(QPointer<Messenger> screen);
    // Items {"id", "name", "username", "image"}.
    static QCoro::Task<Json::Array> getChatClients(QPointer<Messenger> screen);

    // A screen's own choice list: GET the endpoint with "Accept" and read the
    // answer's object (its "data" when inData); no stored copy, no bar, and
    // empty on any failure. A failure's line goes to the debug console after
    // errorLine unless that is empty.
    static QCoro::Task<Json::Array> getChoices(QString endpoint, bool inData, QString errorLine);

    // {"types": [], "states": [], "customers": [], "leads": [], "vendors": [],
    //  "service_contacts": [], "others": []}
    static Json::Object emptyDeliveryFormLists();
    // The box key of the roles' copy.
    static inline const QString rolesKey = QStringLiteral("roles");
};
