#pragma once

#include "Api/api_client.h"
#include "shared/utilities/json.h"
#include "shared/utilities/messenger.h"

#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <optional>
#include <string_view>

// The short choice lists of the forms and pickers. Items are maps
// {"id", "name"} made from the entries of the answer's object in its order,
// the values as texts. No call fails towards its caller: each ends in its
// fallback (the stored copy for employees, teams and countries, else empty).
// Bars go to the calling screen; "link" and "token" are read from the store.
class GetListApi {
public:
    // One look-up as a form asks it itself: a GET, or a POST of the JSON body
    // when one is given, with "Authorization" and "Accept" (or "Content-Type"
    // instead). No stored copy, no bar.
    struct LookupRequest {
        QString endpoint;
        std::optional<Json::Object> body{};
        bool sendsContentType = false;
        bool inData = false; // the items are the answer's "data" object
        std::chrono::milliseconds timeout = ApiClient::defaultTimeout;
        // A 200 answer that is a list is read too: one item per element,
        // its "id" and "name" as texts; an element that is no map is the wrong shape.
        bool takesList = false;
    };
    struct LookupOutcome {
        enum class Kind {
            Read,        // a 200 answer of the expected shape
            Refused,     // another status
            RateLimited, // status 429, or a "message" with "Too Many Attempts"
            Failed,      // no answer: no connection, the time-out, no server address
            WrongShape,  // a 200 answer that is not JSON or not an object where one is read
        };
        Kind kind = Kind::Failed;
        int status = 0;
        Json::Array items;   // {"id", "name"} in answer order (Read)
        Json::Object answer; // the whole decoded answer (Read), empty for a list
        QString error;       // why it failed, for the console
    };
    static QCoro::Task<LookupOutcome> lookup(LookupRequest request);

    // Items {keyName, "name"} made from the object's entries in its order.
    static Json::Array itemsOf(const Json::Object &object, std::string_view keyName = "id");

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
