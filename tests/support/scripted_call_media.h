// A call media for tests: fixed SDP, every operation recorded in a log the
// test reads from any thread, failures on request.
#pragma once

#include "platform/sip/call_media.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

#include <memory>
#include <optional>

class ScriptedCallMedia final : public CallMedia {
    Q_OBJECT
public:
    // Shared by the test and the media it makes, on any thread.
    class Log {
    public:
        void add(const QString &entry);
        QStringList entries() const;
        void clear();
        // What the next media's operations do.
        void setFailure(const QString &operation, const QString &reason);
        std::optional<QString> failure(const QString &operation) const;
        // What the media give as the reason of their failures.
        void setFailureReason(SipCallFailure::Reason reason);
        SipCallFailure::Reason failureReason() const;

    private:
        mutable QMutex _mutex;
        QStringList _entries;
        QHash<QString, QString> _failures;
        SipCallFailure::Reason _failureReason = SipCallFailure::Reason::Other;
    };

    static const QByteArray offerSdp;
    static const QByteArray answerSdp;
    // An offer with the audio direction given ("sendrecv", "sendonly", …).
    static QByteArray offer(const QByteArray &direction, int version = 1);
    // A factory whose media record into the log.
    static CallMediaFactory factory(std::shared_ptr<Log> log);

    explicit ScriptedCallMedia(std::shared_ptr<Log> log);

    // Entries: "offer", "answer <the offer's direction>",
    // "apply", "renegotiate <direction>", "mute", "unmute", "dtmf <key>", "close".
    QCoro::Task<Result<QByteArray>> createOffer() override;
    QCoro::Task<Result<QByteArray>> createAnswer(QByteArray offer) override;
    QCoro::Task<Status> applyAnswer(QByteArray answer) override;
    QCoro::Task<Result<QByteArray>> renegotiate(QByteArray offer) override;
    QCoro::Task<Status> setMuted(bool muted) override;
    QCoro::Task<Status> sendDtmf(QChar key) override;
    void close() override;
    SipCallFailure::Reason failureReason() const override { return _log->failureReason(); }

    // Raises failed(reason), as an engine whose stream broke.
    void fail(const QString &reason) { emit failed(reason); }
    // Raises audioStarted(), as an engine whose stream came up.
    void startAudio() { emit audioStarted(); }
    // Raises microphoneSilent(), as an engine whose capture gave nothing.
    void silenceMicrophone() { emit microphoneSilent(); }

private:
    std::optional<Error> _failure(const QString &operation, const QString &entry);

    std::shared_ptr<Log> _log;
};
