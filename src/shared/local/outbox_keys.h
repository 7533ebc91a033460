#pragma once

#include "shared/utilities/result.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <QCoroTask>

Q_DECLARE_LOGGING_CATEGORY(lcOutboxKeys)

// The two keys of the outbox's passwords: one seals the values, the other
// hashes them for the fingerprint.
struct OutboxKeyPair {
    static constexpr qsizetype size = 32;
    QByteArray sealing;
    QByteArray hashing;
};

// Where the keys live: the desktop's secret store (Secret Service, through
// QtKeychain). Where no secret service answers, a key file beside the
// settings file, readable by its owner only; one console line says so.
class OutboxKeys {
public:
    // The entry in the secret store.
    static inline const QString service = QStringLiteral("Orvane");
    static inline const QString entry = QStringLiteral("outbox_keys");

    // The keys, read once per process and made on first use. Fails only when
    // neither the secret store nor the key file can give or keep them.
    static QCoro::Task<Result<OutboxKeyPair>> get();

    // The fallback key file beside the settings file.
    static QString keyFilePath();

    // Tests: forgets the keys held in memory, as at a restart.
    static void resetForTesting();
};
