#pragma once

#include "shared/utilities/json.h"
#include "shared/utilities/result.h"

#include <QDateTime>
#include <QString>

#include <compare>
#include <optional>

// A local wall-clock time with microseconds, in the outbox's stored form:
// yyyy-MM-ddTHH:mm:ss.mmm, then three digits of microseconds when these are
// not zero, with no zone designator.
struct QueueTime {
    QDateTime dateTime;   // local time, milliseconds
    int microseconds = 0; // 0 to 999, below the milliseconds

    static QueueTime now();
    static QueueTime fromMicroseconds(qint64 microsecondsSinceEpoch);
    // Any ISO-8601 date and time; a zone designator is honoured and the
    // result turned into local time. Nothing when the text is not one.
    static std::optional<QueueTime> parse(const QString &text);

    qint64 toMicroseconds() const;
    QString toText() const;

    friend bool operator==(const QueueTime &a, const QueueTime &b) { return a.toMicroseconds() == b.toMicroseconds(); }
    friend std::strong_ordering operator<=>(const QueueTime &a, const QueueTime &b)
    {
        return a.toMicroseconds() <=> b.toMicroseconds();
    }
};

// One queued create or edit request, as stored in the outbox box.
struct QueueItem {
    QString id;
    QString model;
    QString action; // "create" or "edit"
    Json::Value recordId = nullptr;
    Json::Object requestBody;
    QString state; // "pending", "done" or "failed"
    bool isCreate = false;
    QueueTime createdAt;
    std::optional<QueueTime> executedAt;
    qint64 retryCount = 0;
    QString fingerprint;
    // Stored only when true: the last failed attempt never reached the server
    // (no connection, or 502 to 504), so sending it again makes nothing twice.
    bool notReceived = false;
    // Stored only when true: the screen that queued it showed its outcome, so
    // its delivery shows no success bar.
    bool resultShown = false;
    // Not stored: set when read by QueueSystem::getAllItems if the body holds
    // a protected password that the outbox keys no longer open. Such an item
    // is never sent.
    bool passwordLost = false;

    // The stored map: eleven keys, always in the same order, and
    // "not_received" and "result_shown" after them when they are true.
    Json::Object toJson() const;
    // Fails when a required key is missing or of the wrong kind.
    static Result<QueueItem> fromJson(const Json::Value &value);

    // The map text of the body as the outbox's screens show and search it:
    // every "password" value, at any depth and in any letter case, as "••••".
    QString shownBody() const;

    // A create that failed twice, the last time perhaps after the server took
    // it: it may exist there already, so it is no longer sent by itself.
    bool isParked() const;

    // The record id in its text form, as sent in the "id" query (a number in decimal).
    static QString recordIdText(const Json::Value &recordId);
};

namespace QueueStates {
inline const QString pending = QStringLiteral("pending");
inline const QString done = QStringLiteral("done");
inline const QString failed = QStringLiteral("failed");
} // namespace QueueStates
