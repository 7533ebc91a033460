#pragma once

#include <QList>
#include <QString>

#include <optional>

// One extension's presence.
struct PbxExtensionStatus {
    QString extension; // never empty
    std::optional<QString> employeeName;
    QString state = QStringLiteral("unknown"); // normalised

    // The raw state trimmed and lower-cased, white-space runs as "_", other
    // characters than a-z, 0-9 and "_" removed, then taken through the alias
    // table ("On Call" and "INUSE" give "in_call"); a text the table lacks
    // stays as it is.
    static QString normalizeState(const QString &raw);

    friend bool operator==(const PbxExtensionStatus &, const PbxExtensionStatus &) = default;
};

struct PbxQueueCall {
    QString callerName = QStringLiteral("Unknown");
    QString callerNumber = QStringLiteral("-");
    qint64 waitSeconds = 0;

    friend bool operator==(const PbxQueueCall &, const PbxQueueCall &) = default;
};

// A ring group with its waiting callers.
struct PbxQueueStatus {
    QString name = QStringLiteral("Queue");
    std::optional<QString> ringNumber;
    QList<PbxQueueCall> calls;

    friend bool operator==(const PbxQueueStatus &, const PbxQueueStatus &) = default;
};

struct PbxParkedCall {
    QString slot = QStringLiteral("-");
    QString callerLabel = QStringLiteral("Unknown");
    QString parkedBy = QStringLiteral("-");
    QString duration = QStringLiteral("-");

    friend bool operator==(const PbxParkedCall &, const PbxParkedCall &) = default;
};

// One snapshot of the organisation's PBX.
struct PbxLiveStatusModel {
    bool isLive = false; // parsed from a successful answer
    QString message;     // "Live", or why there is no snapshot
    QList<PbxExtensionStatus> extensions;
    QList<PbxQueueStatus> queues;
    QList<PbxParkedCall> parkedCalls;

    // Not live, with the message and no entries.
    static PbxLiveStatusModel empty(const QString &message = QStringLiteral("Waiting"));

    friend bool operator==(const PbxLiveStatusModel &, const PbxLiveStatusModel &) = default;
};
