#pragma once

#include "platform/sip/sip_agent.h"
#include "shared/utilities/result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>

// The audio of one call, behind the SIP dialog: it makes and reads the SDP
// and carries the stream. Every operation runs on the telephony thread.
class CallMedia : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The offer of an outgoing call.
    virtual QCoro::Task<Result<QByteArray>> createOffer() = 0;
    // The answer to an incoming call's offer.
    virtual QCoro::Task<Result<QByteArray>> createAnswer(QByteArray offer) = 0;
    // The far end's answer to our offer.
    virtual QCoro::Task<Status> applyAnswer(QByteArray answer) = 0;
    // A new offer within the call (hold, resume, refresh); gives the answer.
    virtual QCoro::Task<Result<QByteArray>> renegotiate(QByteArray offer) = 0;
    virtual QCoro::Task<Status> setMuted(bool muted) = 0;
    // One key of "0"–"9", "*", "#", as an RFC 2833 telephone event.
    virtual QCoro::Task<Status> sendDtmf(QChar key) = 0;
    // Ends the stream; nothing is reported after it.
    virtual void close() = 0;
    // What made an operation or the stream fail: Other until something did.
    virtual SipCallFailure::Reason failureReason() const { return SipCallFailure::Reason::Other; }

signals:
    void audioStarted();
    // The microphone gave nothing since the audio started; the call goes on.
    void microphoneSilent();
    // The agent hangs the call up and reports it failed.
    void failed(const QString &reason);
};

// Makes the media of each call, on the telephony thread.
using CallMediaFactory = std::function<std::unique_ptr<CallMedia>(const SipCallOptions &options)>;

// The media of calls while the audio engine is not built: every operation
// fails with the text below.
class UnavailableCallMedia final : public CallMedia {
    Q_OBJECT
public:
    static QString reason();
    static CallMediaFactory factory();

    QCoro::Task<Result<QByteArray>> createOffer() override;
    QCoro::Task<Result<QByteArray>> createAnswer(QByteArray offer) override;
    QCoro::Task<Status> applyAnswer(QByteArray answer) override;
    QCoro::Task<Result<QByteArray>> renegotiate(QByteArray offer) override;
    QCoro::Task<Status> setMuted(bool muted) override;
    QCoro::Task<Status> sendDtmf(QChar key) override;
    void close() override {}
    SipCallFailure::Reason failureReason() const override { return SipCallFailure::Reason::NoAudioEngine; }
};
