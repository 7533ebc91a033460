#pragma once

#include "shared/utilities/json.h"
#include "shared/utilities/messenger.h"
#include "shared/utilities/result.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

// The generic calls of the backend's JSON interface. Nothing here fails
// towards its caller: every failure ends in the call's fallback answer.
class CrudApi {
public:
    // POST "fetchData": the normalised page with "statusCode" 200, stored under
    // the key and registered; {"statusCode": 300|400, "data": []} on failure.
    static QCoro::Task<Json::Object> index(Json::Object query, QString key, QString token);
    // Cache-first page read: the flat page answer, or {"statusCode": 300|400, "data": []}.
    static QCoro::Task<Json::Object> getData(QString key, Json::Object query, QString token);
    static QCoro::Task<bool> useCache(QString key);

    // How a create or edit ended, for callers that must tell an accepted
    // request from one the server rejected (the outbox).
    struct WriteOutcome {
        enum class Kind {
            Accepted,     // status 200
            Rejected,     // a JSON answer with another status
            NotDelivered, // rate-limit refusal, no connection, an answer that is not JSON
        };
        Kind kind = Kind::NotDelivered;
        QString body;

        // The answer body text, except for a request that was not delivered.
        std::optional<QString> answerText() const;
    };

    // The answer body text for every answer but a rate-limit refusal; nothing
    // on a refusal or a failure.
    static QCoro::Task<std::optional<QString>> create(QPointer<Messenger> screen, QString token, QString model,
                                                      Json::Object record);
    static QCoro::Task<std::optional<QString>> edit(QPointer<Messenger> screen, QString token, QString model,
                                                    QString id, Json::Object loaded, Json::Object changes);
    static QCoro::Task<WriteOutcome> createWithOutcome(QPointer<Messenger> screen, QString token, QString model,
                                                       Json::Object record);
    static QCoro::Task<WriteOutcome> editWithOutcome(QPointer<Messenger> screen, QString token, QString model,
                                                     QString id, Json::Object loaded, Json::Object changes);

    // Page registry refresh: asks which registered pages changed and stores them.
    // Fails only on an item of the page data answer that cannot be stored.
    static QCoro::Task<Status> loadModulesData(Json::Array entries);
    static QCoro::Task<Json::Array> getChangedModules(Json::Array entries);
    static QCoro::Task<Json::Array> getDataModules(Json::Array changedEntries);

    // {"statusCode": code, "data": []}
    static Json::Object fallback(int statusCode);
};
