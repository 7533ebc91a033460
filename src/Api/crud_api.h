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
    // A reload the person asked for: the page fetch of index, then the page as
    // getData answers it. A failed fetch gives getData's answer, the stored
    // page when there is one. A key already registered is not registered again.
    static QCoro::Task<Json::Object> reloadPage(QString key, Json::Object query, QString token);

    // How a create or edit ended, for callers that must tell an accepted
    // request from one the server rejected (the outbox).
    struct WriteOutcome {
        enum class Kind {
            Accepted,     // status 200
            Rejected,     // a JSON answer with another status
            RateLimited,  // the rate-limit refusal
            Queued,       // an edit that failed without an answer the outbox now holds
            NotDelivered, // failed before the server took it: sending it again makes nothing twice
            Uncertain,    // a create that may have reached the server (a time-out or a drop after
                          // the whole body went out, a server error other than 502 to 504)
        };
        Kind kind = Kind::NotDelivered;
        QString body;
        bool answered = false; // the server answered with JSON: body is its text

        // The answer body text of every JSON answer but the rate-limit refusal.
        std::optional<QString> answerText() const;
        // The answer's "message" when it is a text that is not empty, else the answer text.
        QString serverMessage() const;
    };

    // What becomes of an edit that fails without an answer: queued in the
    // outbox, or only reported, when it is sent from the outbox already.
    enum class FailedEdit { Queue, Report };
    // Whether an accepted write shows the green bar, or leaves it to a screen
    // that has told the person already.
    enum class SuccessBar { Show, Leave };

    // The answer body text for every answer but a rate-limit refusal; nothing
    // on a refusal or a failure.
    static QCoro::Task<std::optional<QString>> create(QPointer<Messenger> screen, QString token, QString model,
                                                      Json::Object record);
    static QCoro::Task<std::optional<QString>> edit(QPointer<Messenger> screen, QString token, QString model,
                                                    QString id, Json::Object loaded, Json::Object changes);
    static QCoro::Task<WriteOutcome> createWithOutcome(QPointer<Messenger> screen, QString token, QString model,
                                                       Json::Object record, SuccessBar success = SuccessBar::Show);
    static QCoro::Task<WriteOutcome> editWithOutcome(QPointer<Messenger> screen, QString token, QString model,
                                                     QString id, Json::Object loaded, Json::Object changes,
                                                     FailedEdit failed = FailedEdit::Queue,
                                                     SuccessBar success = SuccessBar::Show);

    // Page registry refresh: asks which registered pages changed and stores them.
    // Fails only on an item of the page data answer that cannot be stored.
    static QCoro::Task<Status> loadModulesData(Json::Array entries);
    static QCoro::Task<Json::Array> getChangedModules(Json::Array entries);
    static QCoro::Task<Json::Array> getDataModules(Json::Array changedEntries);

    // ---- Schedule, fax and booking calls (crud_api_fax_booking.cpp) ----

    // POST "getSchedule": the decoded answer object; {"data": []} on an error
    // status or a bad answer, {"statusCode": 400, "data": []} on a time-out or
    // a lost connection.
    static QCoro::Task<Json::Object> getSchedule(Json::Object query, QString token);
    // GET "getPhones": the fax number options, with the fallbacks of getSchedule.
    static QCoro::Task<Json::Object> getFaxOptions(QString token);
    // Uploads a document: the path the server stored it under, or the empty text.
    static QCoro::Task<QString> uploadFaxFile(QString path, QString token);
    // Uploads a photo that the server turns into a document: its address, or an
    // empty list when the file is missing or the server refused it. A failure
    // while sending, reading or decoding reaches the caller as an error.
    static QCoro::Task<Result<QStringList>> convertImagesToPdf(QString imagePath, QString token);
    // Start a fax conversation / add a fax to one: true when the server accepted (status 200).
    static QCoro::Task<bool> newFax(Json::Object fax, QString token);
    static QCoro::Task<bool> newFaxMessage(Json::Object message, QString token);
    struct BookingAnswer {
        int status = 0;
        Json::Value answer; // decoded
    };
    // POST "storeBooking": the status with the decoded answer (also for a
    // refusal), or nothing when the call failed or the answer is not JSON.
    static QCoro::Task<std::optional<BookingAnswer>> storeBooking(QPointer<Messenger> screen, QString token,
                                                                  Json::Object booking);

    // ---- end of schedule, fax and booking calls ----

    // {"statusCode": code, "data": []}
    static Json::Object fallback(int statusCode);
};
