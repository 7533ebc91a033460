#pragma once

#include "platform/sip/call_media.h"
#include "platform/sip/sip_account.h"
#include "platform/sip/sip_agent.h"
#include "platform/sip/sip_digest.h"
#include "platform/sip/sip_message.h"
#include "shared/utilities/timer_source.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

class SipTransactions;
class SipWebSocketTransport;

// The calls of one run, one at a time: outgoing and incoming INVITE
// dialogs, CANCEL, BYE (sent again with credentials when challenged), the
// far end's re-INVITE or UPDATE (hold, resume and session refreshes) and
// REFER (declined, reported as a transfer). The SDP comes from the call's
// media. A second INVITE while a call is current is answered 486 and not
// reported; a repeated one gets its last answer again.
class SipCalls : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds t1{500};
    static constexpr std::chrono::milliseconds t2{4000};
    static constexpr std::chrono::milliseconds timeout{32000};

    SipCalls(const SipAccount &account, SipWebSocketTransport &transport, SipTransactions &transactions,
             TimerSource &timers, CallMediaFactory media, QObject *parent = nullptr);
    ~SipCalls() override;

    // Starts a call to the SIP address. False, with nothing sent, for a
    // target that is not a SIP address or holds CR, LF or NUL, or while a
    // call is current.
    bool call(const QString &target, const SipCallOptions &options);
    // Of the ringing incoming call only.
    void answer(const QString &id, const SipCallOptions &options);
    void hangup(const QString &id);
    // The microphone of the call. Before the call has media the wish is
    // kept and applied to the media it gets. Fails when the media refuses
    // or the call is not there; a change the media made is reported.
    QCoro::Task<Status> setMuted(QString id, bool muted);
    // One key of "0"–"9", "*", "#"; anything else is ignored.
    void sendDtmf(const QString &id, const QString &tone);
    bool hasCall() const { return _call != nullptr; }
    // Hangs up the current call, reporting nothing more.
    void endQuietly();
    // The transport is gone: the current call failed.
    void connectionLost();

    // Takes the requests that belong to calls and answers them.
    bool handleRequest(const SipMessage &request);
    // A 2xx to our INVITE that came again after its transaction ended: it is
    // acknowledged again.
    void handleLateAnswer(const SipMessage &response);

signals:
    void callStateChanged(const SipCall &call, SipCallState state);

private:
    // Closed: the INVITE has its final answer and there is no dialog to end.
    enum class Phase { Offering, Inviting, Cancelling, Ringing, Answering, AwaitingAck, Confirmed, Closed };
    struct Call;

    QCoro::Task<> _placeCall(quint64 serial);
    void _sendInvite(const std::optional<QByteArray> &credentialsHeader, const QByteArray &credentials);
    void _inviteProgress(quint64 serial, const SipMessage &response);
    void _inviteAnswered(quint64 serial, const Result<SipMessage> &result);
    QCoro::Task<> _confirmOutgoing(quint64 serial, SipMessage response);
    QCoro::Task<> _answerIncoming(quint64 serial, SipCallOptions options);
    QCoro::Task<> _renegotiate(quint64 serial, SipMessage request);
    QCoro::Task<> _answerInAck(quint64 serial, QByteArray answer);
    // Gives the media the far end's new description; our answer to it.
    QCoro::Task<Result<QByteArray>> _takeRemote(quint64 serial, QByteArray description);
    // Held or resumed, when the far end's description changed that.
    void _reportHold();
    QCoro::Task<> _dtmf(quint64 serial, QChar key);

    void _attachMedia(const SipCallOptions &options);
    void _incomingInvite(const SipMessage &request);
    void _incomingCancel(const SipMessage &request);
    void _incomingAck(const SipMessage &request);
    void _sendOk();
    void _retransmitOk();

    // Sends what ends the call in its phase: nothing, CANCEL, 603 or BYE.
    void _sendHangup();
    void _sendCancel();
    SipMessage _inDialog(const QByteArray &method, std::optional<quint32> cseq = std::nullopt);
    void _sendBye(SipMessage bye, bool withCredentials);
    // The header answering a 401 or 407 to the request; none without a
    // challenge the agent can answer.
    std::optional<SipHeader> _credentialsFor(const SipMessage &response, const QByteArray &method,
                                             const QByteArray &uri) const;
    void _respond(const SipMessage &request, int status, const QByteArray &reason, const QByteArray &sdp = {});
    // A Failed report carries the failure; Other when none is given.
    void _finish(SipCallState state, std::optional<SipCallFailure> failure = std::nullopt);
    void _mediaFailed(quint64 serial, const QString &reason);
    void _report(SipCallState state);
    bool _current(quint64 serial) const;
    Call *_dialogOf(const SipMessage &request) const;

    const SipAccount &_account;
    SipWebSocketTransport &_transport;
    SipTransactions &_transactions;
    TimerSource &_timers;
    CallMediaFactory _mediaFactory;
    std::unique_ptr<Call> _call;
    quint64 _serials = 0;
};
