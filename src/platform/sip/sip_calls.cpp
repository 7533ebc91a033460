/*
 * Runs at most one SIP call at a time, from the first INVITE to the closing message, and reports
 * each change through callStateChanged. What a message or a user action does depends on the phase
 * held in _call. Media work is awaited in coroutines, which take the call's serial and look again
 * after each wait whether that call is still the present one. Endings send the message the phase
 * asks for, close the media and drop the Call before the final signal goes out.
 */
#include "platform/sip/sip_calls.h"

#include "platform/sip/sip_logging.h"
#include "platform/sip/sip_transactions.h"
#include "platform/sip/sip_web_socket_transport.h"

#include <QPointer>

namespace {

constexpr char sdpType[] = "application/sdp";

// The audio direction an SDP offer asks for; sendrecv when it names none.
QByteArray audioDirection(const QByteArray &sdp)
{
    // A direction before the first m= line holds for the whole session and counts only when no
    // audio section names its own. With a=sendonly at the top and a bare m=audio the result is
    // sendonly; an a=inactive below that m=audio would win.
    QByteArray session = "sendrecv";
    QByteArray audio;
    bool inAudio = false;
    bool inMedia = false;
    for (QByteArray line : sdp.split('\n')) {
        // Lines are split at the newline alone, so trimming takes off the carriage return that
        // would spoil the exact comparison below.
        line = line.trimmed();
        if (line.startsWith("m=")) {
            inMedia = true;
            inAudio = line.startsWith("m=audio");
            continue;
        }
        for (const char *direction : {"sendrecv", "sendonly", "recvonly", "inactive"}) {
            if (line == QByteArray("a=") + direction) {
                // At session level the last direction counts, within audio sections the first.
                // Directions of video or other media are passed over.
                if (!inMedia)
                    session = direction;
                else if (inAudio && audio.isEmpty())
                    audio = direction;
            }
        }
    }
    return audio.isEmpty() ? session : audio;
}

QString identityOf(const SipUri &uri)
{
    // The user part is escaped in the URI: %2B49 is shown as +49.
    return QString::fromUtf8(QByteArray::fromPercentEncoding(uri.user));
}

SipNameAddr withoutTag(SipNameAddr address)
{
    address.params.remove("tag");
    return address;
}

SipNameAddr withTag(SipNameAddr address, const QByteArray &tag)
{
    // An empty tag adds no parameter at all, so an address whose tag is not known yet goes out
    // without one.
    if (!tag.isEmpty())
        address.params.set("tag", tag);
    return address;
}

} // namespace

// All state of one call. _call owns it, so resetting _call also destroys the media and the timers;
// references into it must not be used after a wait or after an ending.
struct SipCalls::Call {
    // Its id is the Call-ID as text, which hangup, answer, setMuted and sendDtmf compare with the
    // id they are given.
    quint64 serial = 0;
    SipCall handle;
    // Offering suits an outgoing call, which starts by waiting for its local offer. An incoming
    // call is set to Ringing at once.
    Phase phase = Phase::Offering;
    QByteArray callId;
    QByteArray localTag;
    QByteArray remoteTag;
    SipNameAddr local;  // without tag
    SipNameAddr remote; // without tag
    SipUri remoteTarget;
    QList<QByteArray> routeSet;
    // The number of our last request in this call, raised before use. An outgoing call whose
    // INVITE was challenged once uses 1 and 2 for the INVITEs, 2 again for the ACK and 3 for the
    // BYE.
    quint32 localCSeq = 0;
    // Null while an incoming call rings: it is made when the call is answered. Code that can run
    // before then must test it.
    std::unique_ptr<CallMedia> media;
    // The description last sent or agreed, sent again unchanged when the far end only refreshes
    // the session.
    QByteArray localSdp;
    // The far end's description last taken over. An offer with the same bytes counts as a refresh.
    QByteArray remoteSdp;
    // Whether the far end has put us on hold, as last reported, so that a change is reported once.
    bool held = false;
    // May be set before there is any media; _answerIncoming then applies it.
    bool muted = false;
    // The CSeq of the far end's re-INVITE without an offer: our 200 offered, its ACK answers.
    std::optional<quint32> offeredIn;

    // Outgoing: the INVITE as last sent, without Via, and its branch.
    SipMessage invite;
    QByteArray inviteBranch;
    // Allows one retry with credentials. A second challenge is treated as a refusal.
    bool challenged = false;
    bool provisionalSeen = false; // CANCEL waits for one
    bool progressReported = false;
    // Our ACK of the 2xx, sent again when the 2xx comes again.
    SipMessage ack;
    // Empty until a 2xx has been acknowledged; handleLateAnswer relies on that.
    QByteArray ackBranch;

    // Incoming: the INVITE, our 180, and our 200 until it is acknowledged.
    SipMessage incomingInvite;
    SipMessage ringing;
    SipMessage ok;
    std::chrono::milliseconds resendInterval{0};
    std::unique_ptr<SingleShotTimer> resendTimer;
    std::unique_ptr<SingleShotTimer> deadline; // the ACK's, or the CANCEL's
};

SipCalls::SipCalls(const SipAccount &account, SipWebSocketTransport &transport, SipTransactions &transactions,
                   TimerSource &timers, CallMediaFactory media, QObject *parent)
    : QObject(parent), _account(account), _transport(transport), _transactions(transactions), _timers(timers),
      _mediaFactory(std::move(media))
{
}

// Closes the media only: no message is sent and no signal emitted. endQuietly is the one that also
// tells the far end.
SipCalls::~SipCalls()
{
    if (_call && _call->media)
        _call->media->close();
}

// True means only that the call was started; how it goes on is told by callStateChanged. False
// leaves everything as it was: a call exists already, or the target is no usable URI.
bool SipCalls::call(const QString &target, const SipCallOptions &options)
{
    if (_call || SipGrammar::hasLineBreakOrNul(target))
        return false;
    const std::optional<SipUri> uri = SipUri::parse(target.toUtf8());
    // Blanks and tabs are refused here even when the parser accepted the target.
    if (!uri || target.contains(QLatin1Char(' ')) || target.contains(QLatin1Char('\t')))
        return false;

    _call = std::make_unique<Call>();
    Call &call = *_call;
    call.serial = ++_serials;
    call.callId = SipTransactions::randomToken(24);
    call.localTag = SipTransactions::randomToken(10);
    call.local = _account.addressOfRecord();
    call.remote = SipNameAddr{QString(), *uri, {}};
    call.remoteTarget = *uri;
    call.handle = SipCall{QString::fromLatin1(call.callId), SipCallDirection::Outgoing, QString(), identityOf(*uri)};
    _attachMedia(options);
    const quint64 serial = call.serial;
    _report(SipCallState::New);
    _placeCall(serial);
    return true;
}

// Waits for the local offer before anything is sent, so a hangup in this phase needs no message to
// the far end.
QCoro::Task<> SipCalls::_placeCall(quint64 serial)
{
    const QPointer<SipCalls> self(this);
    Result<QByteArray> offer = co_await _call->media->createOffer();
    // During the wait this object may have been destroyed, or the call ended and another one
    // begun. The QPointer is tested first, since the other two tests read members.
    if (!self || !_current(serial) || _call->phase != Phase::Offering)
        co_return;
    if (!offer) {
        _mediaFailed(serial, offer.error());
        co_return;
    }
    _call->localSdp = std::move(offer).value();
    _call->phase = Phase::Inviting;
    _sendInvite(std::nullopt, {});
    // Sending may already have led to the end of the call, so it is looked up again before the
    // report.
    if (_current(serial))
        _report(SipCallState::Connecting);
}

// Used for the first INVITE and for the retry with credentials. Each takes a new CSeq and replaces
// the stored invite and branch, so a CANCEL refers to the one sent last. The To carries no tag, as
// the far end has not given one yet.
void SipCalls::_sendInvite(const std::optional<QByteArray> &credentialsHeader, const QByteArray &credentials)
{
    Call &call = *_call;
    SipMessage request = SipMessage::request("INVITE", call.remoteTarget.toBytes());
    request.addHeader("Max-Forwards", "70");
    request.addHeader("To", call.remote.toBytes());
    request.addHeader("From", withTag(call.local, call.localTag).toBytes());
    request.addHeader("Call-ID", call.callId);
    request.addHeader("CSeq", QByteArray::number(++call.localCSeq) + " INVITE");
    request.addHeader("Contact", SipNameAddr{QString(), _transport.contactUri(_account.address.user), {}}.toBytes());
    request.addHeader("Allow", SipTransactions::allowedMethods);
    if (!_account.userAgent.isEmpty())
        request.addHeader("User-Agent", _account.userAgent);
    if (credentialsHeader)
        request.addHeader(*credentialsHeader, credentials);
    request.setBody(call.localSdp, sdpType);
    // Copied before the request is moved away: _sendCancel repeats its URI, addresses and CSeq
    // number.
    call.invite = request;
    const QPointer<SipCalls> self(this);
    const quint64 serial = call.serial;
    call.inviteBranch = _transactions.send(
        std::move(request),
        [self, serial](Result<SipMessage> result) {
            if (self)
                self->_inviteAnswered(serial, result);
        },
        [self, serial](const SipMessage &response) {
            if (self)
                self->_inviteProgress(serial, response);
        });
}

void SipCalls::_inviteProgress(quint64 serial, const SipMessage &response)
{
    if (!_current(serial))
        return;
    Call &call = *_call;
    // A 100 counts here as well. It is enough to release a CANCEL that hangup had to hold back.
    if (!call.provisionalSeen) {
        call.provisionalSeen = true;
        if (call.phase == Phase::Cancelling)
            _sendCancel();
    }
    // Only the first answer above 100 is reported: 100, 180, 183 give a single Progress, at the
    // 180.
    if (response.status() <= 100 || call.progressReported || call.phase != Phase::Inviting)
        return;
    call.progressReported = true;
    _report(SipCallState::Progress);
}

// Takes the final outcome of the INVITE: none at all, a 2xx, a challenge or a refusal. A call the
// user was already cancelling is reported as Ended and not as Failed.
void SipCalls::_inviteAnswered(quint64 serial, const Result<SipMessage> &result)
{
    if (!_current(serial))
        return;
    Call &call = *_call;
    const bool cancelling = call.phase == Phase::Cancelling;
    if (!result) {
        qCWarning(lcSip).noquote() << "Call not answered:" << result.error();
        // Closed keeps _sendHangup, called by _finish, from sending anything: there is no INVITE
        // left to cancel.
        call.phase = Phase::Closed;
        _finish(cancelling ? SipCallState::Ended : SipCallState::Failed);
        return;
    }
    const SipMessage &response = result.value();
    const int status = response.status();
    if (status >= 200 && status < 300) {
        _confirmOutgoing(serial, response);
        return;
    }
    // The phase stays Inviting during the retry. Without a usable challenge the answer falls
    // through to the refusal below, and a call being cancelled is not tried again.
    if (!cancelling && !call.challenged) {
        if (const std::optional<SipHeader> credentials =
                _credentialsFor(response, "INVITE", call.remoteTarget.toBytes())) {
            call.challenged = true;
            _sendInvite(credentials->name, credentials->value);
            return;
        }
    }
    qCInfo(lcSip) << "Call refused:" << status;
    call.phase = Phase::Closed;
    if (cancelling) {
        _finish(SipCallState::Ended);
        return;
    }
    // Gives text such as "486 Busy Here"; trimming removes the blank left over when the reason is
    // empty.
    const QString refusal = QString::number(status) + QLatin1Char(' ') + QString::fromUtf8(response.reason());
    _finish(SipCallState::Failed, SipCallFailure{SipCallFailure::Reason::Refused, refusal.trimmed()});
}

// Completes the dialog from the 2xx, acknowledges it and hands the answer to the media. The
// response is taken by value because the coroutine can outlive the caller's copy.
QCoro::Task<> SipCalls::_confirmOutgoing(quint64 serial, SipMessage response)
{
    Call &call = *_call;
    if (const std::optional<SipNameAddr> to = response.to())
        call.remoteTag = to->params.value("tag").value_or(QByteArray());
    // Later requests, the ACK included, go to the far end's Contact and no longer to the address
    // that was called.
    if (const QList<SipNameAddr> contacts = response.contacts(); !contacts.isEmpty())
        call.remoteTarget = contacts.first().uri;
    QList<QByteArray> routes = response.values("Record-Route");
    // The caller uses Record-Route backwards: if it arrives as B, A, our requests pass A first and
    // then B. _incomingInvite keeps the order as it arrives.
    std::reverse(routes.begin(), routes.end());
    call.routeSet = routes;
    // The ACK repeats the CSeq number of the INVITE that was answered. It must be built after the
    // tag, target and routes above are set, since _inDialog reads them.
    call.ack = _inDialog("ACK", response.cseq() ? std::optional(response.cseq()->number) : std::nullopt);
    // The ACK of a 2xx is a transaction of its own and needs a new branch, kept so that a repeated
    // ACK has the same one.
    call.ackBranch = SipTransactions::newBranch();
    if (const Status sent = _transactions.sendAlone(call.ack, call.ackBranch); !sent)
        qCWarning(lcSip).noquote() << "SIP ACK not sent:" << sent.error();
    if (call.phase == Phase::Cancelling) {
        // Answered as our CANCEL crossed it: the call is ended with a BYE.
        call.phase = Phase::Confirmed;
        _finish(SipCallState::Ended);
        co_return;
    }
    call.phase = Phase::Confirmed;
    call.remoteSdp = response.body();
    _report(SipCallState::Accepted);
    const QPointer<SipCalls> self(this);
    // A copy, since the Call may be destroyed while the media works on it.
    const QByteArray answer = call.remoteSdp;
    const Status applied = co_await call.media->applyAnswer(answer);
    if (!self || !_current(serial))
        co_return;
    // The dialog stands by now, so the failure ends the call with a BYE.
    if (!applied) {
        _mediaFailed(serial, applied.error());
        co_return;
    }
    _report(SipCallState::Confirmed);
}

void SipCalls::answer(const QString &id, const SipCallOptions &options)
{
    if (!_call || _call->handle.id != id || _call->phase != Phase::Ringing)
        return;
    _answerIncoming(_call->serial, options);
}

QCoro::Task<> SipCalls::_answerIncoming(quint64 serial, SipCallOptions options)
{
    // Set before the first wait, so that a second answer() no longer finds the call Ringing and is
    // ignored.
    _call->phase = Phase::Answering;
    _attachMedia(options);
    const QPointer<SipCalls> self(this);
    if (_call->muted) {
        // Muted while it rang: the microphone opens muted.
        const bool muted = true;
        const Status kept = co_await _call->media->setMuted(muted);
        if (!self || !_current(serial) || _call->phase != Phase::Answering)
            co_return;
        if (!kept) {
            qCWarning(lcSip).noquote() << "The microphone could not be kept muted:" << kept.error();
            // The call goes on although muting failed. The flag and the report then tell the user
            // that the microphone is open.
            _call->muted = false;
            _report(SipCallState::Unmuted);
        }
    }
    const QByteArray offer = _call->remoteSdp;
    Result<QByteArray> answer = co_await _call->media->createAnswer(offer);
    // The caller may have cancelled meanwhile, which drops the call; no 200 may follow then.
    if (!self || !_current(serial) || _call->phase != Phase::Answering)
        co_return;
    if (!answer) {
        // Still in Answering, so ending the call here declines the INVITE with 603.
        _mediaFailed(serial, answer.error());
        co_return;
    }
    _call->localSdp = std::move(answer).value();
    _sendOk();
    _report(SipCallState::Accepted);
}

// Makes the media for the present call and ties its signals to the serial, so that a late signal
// is not taken for one of a later call.
void SipCalls::_attachMedia(const SipCallOptions &options)
{
    _call->media = _mediaFactory(options);
    const quint64 serial = _call->serial;
    connect(_call->media.get(), &CallMedia::audioStarted, this, [this, serial] {
        if (_current(serial))
            _report(SipCallState::Stream);
    });
    connect(_call->media.get(), &CallMedia::microphoneSilent, this, [this, serial] {
        if (_current(serial))
            _report(SipCallState::MicrophoneSilent);
    });
    connect(_call->media.get(), &CallMedia::failed, this,
            [this, serial](const QString &reason) { _mediaFailed(serial, reason); });
}

void SipCalls::_sendOk()
{
    Call &call = *_call;
    // From here a repeated INVITE gets this 200 again and no longer the 180, and a hangup sends a
    // BYE in place of a 603.
    call.phase = Phase::AwaitingAck;
    call.ok = SipMessage::responseTo(call.incomingInvite, 200, "OK", call.localTag);
    // The caller needs the proxies' Record-Route lines back to build its own route for the dialog.
    for (const QByteArray &route : call.incomingInvite.values("Record-Route"))
        call.ok.addHeader("Record-Route", route);
    call.ok.addHeader("Contact", SipNameAddr{QString(), _transport.contactUri(_account.address.user), {}}.toBytes());
    call.ok.addHeader("Allow", SipTransactions::allowedMethods);
    call.ok.setBody(call.localSdp, sdpType);
    _transactions.sendResponse(call.ok);
    // The 200 is repeated until the ACK arrives: after t1, then after 2 t1, 4 t1 and so on, with
    // t2 as the longest gap. The ACK stops it by resetting resendTimer.
    call.resendInterval = t1;
    call.resendTimer = _timers.startSingleShot(call.resendInterval, [this] { _retransmitOk(); });
    const quint64 serial = call.serial;
    call.deadline = _timers.startSingleShot(timeout, [this, serial] {
        if (!_current(serial))
            return;
        qCWarning(lcSip) << "No ACK for the answer within 32 s";
        // The phase is still AwaitingAck, so _finish sends a BYE.
        _finish(SipCallState::Ended);
    });
}

void SipCalls::_retransmitOk()
{
    Call &call = *_call;
    _transactions.sendResponse(call.ok);
    call.resendInterval = std::min(call.resendInterval * 2, t2);
    call.resendTimer = _timers.startSingleShot(call.resendInterval, [this] { _retransmitOk(); });
}

// Only a call in Inviting or Cancelling lives on after this, until its INVITE is settled. In the
// other phases _finish picks the closing message and drops the call at once.
void SipCalls::hangup(const QString &id)
{
    if (!_call || _call->handle.id != id)
        return;
    if (_call->phase == Phase::Inviting) {
        // Ended once the INVITE is answered 487, or after 32 s. The CANCEL
        // waits for a provisional answer when none came yet.
        if (_call->provisionalSeen)
            _sendCancel();
        _call->phase = Phase::Cancelling;
        const quint64 serial = _call->serial;
        _call->deadline = _timers.startSingleShot(timeout, [this, serial] {
            if (_current(serial))
                _finish(SipCallState::Ended);
        });
        return;
    }
    // A second hangup changes nothing; the deadline set by the first one keeps running.
    if (_call->phase == Phase::Cancelling)
        return;
    _finish(SipCallState::Ended);
}

QCoro::Task<Status> SipCalls::setMuted(QString id, bool muted)
{
    if (!_call || _call->handle.id != id)
        co_return Error{QStringLiteral("The call is not there")};
    // An incoming call that still rings has no media. The wish is kept for _answerIncoming and
    // counts as done, without a state report.
    if (!_call->media) {
        _call->muted = muted;
        co_return Status();
    }
    const QPointer<SipCalls> self(this);
    const quint64 serial = _call->serial;
    const Status done = co_await _call->media->setMuted(muted);
    if (!self || !_current(serial))
        co_return Error{QStringLiteral("The call ended")};
    if (!done) {
        qCWarning(lcSip).noquote() << "Mute not changed:" << done.error();
        co_return done;
    }
    // Changed and reported only after the media agreed, so a failure leaves the old state in
    // place.
    _call->muted = muted;
    _report(muted ? SipCallState::Muted : SipCallState::Unmuted);
    co_return Status();
}

// Accepts one character out of the digits, * and #. Anything else, an unknown id or a call without
// media is silently ignored.
void SipCalls::sendDtmf(const QString &id, const QString &tone)
{
    if (!_call || _call->handle.id != id || !_call->media || tone.size() != 1 ||
        !QStringLiteral("0123456789*#").contains(tone.front()))
        return;
    _dtmf(_call->serial, tone.front());
}

QCoro::Task<> SipCalls::_dtmf(quint64 serial, QChar key)
{
    const QPointer<SipCalls> self(this);
    const Status sent = co_await _call->media->sendDtmf(key);
    if (self && _current(serial) && !sent)
        qCWarning(lcSip).noquote() << "DTMF not sent:" << sent.error();
}

// Ends the call towards the far end without emitting callStateChanged. It does not wait for an
// INVITE to be settled as hangup does.
void SipCalls::endQuietly()
{
    if (!_call)
        return;
    _sendHangup();
    if (_call->media)
        _call->media->close();
    _call.reset();
}

// No closing message is tried, as there is no connection to carry it. The signal comes after the
// reset, so a slot finds no call in the way.
void SipCalls::connectionLost()
{
    if (!_call)
        return;
    if (_call->media)
        _call->media->close();
    SipCall handle = _call->handle;
    _call.reset();
    // The registration went with the connection.
    handle.failure = SipCallFailure{SipCallFailure::Reason::NotRegistered, QString()};
    emit callStateChanged(handle, SipCallState::Failed);
}

// Returns whether the request was dealt with, which includes those answered with an error. False
// leaves other methods to the caller.
bool SipCalls::handleRequest(const SipMessage &request)
{
    const QByteArray &method = request.method();
    if (method == "INVITE") {
        const std::optional<SipNameAddr> to = request.to();
        // A tag in To marks an INVITE inside an existing dialog; a new call comes without one.
        if (to && to->params.contains("tag")) {
            Call *call = _dialogOf(request);
            // 481 when the dialog is unknown, 491 when it is ours but not yet answered and so
            // cannot be renegotiated.
            if (!call || (call->phase != Phase::Confirmed && call->phase != Phase::AwaitingAck))
                _respond(request, call ? 491 : 481, call ? "Request Pending" : "Call/Transaction Does Not Exist");
            else
                _renegotiate(call->serial, request);
        } else {
            _incomingInvite(request);
        }
        return true;
    }
    if (method == "ACK") {
        _incomingAck(request);
        return true;
    }
    if (method == "CANCEL") {
        _incomingCancel(request);
        return true;
    }
    if (method == "BYE" || method == "UPDATE" || method == "REFER") {
        Call *call = _dialogOf(request);
        if (!call) {
            _respond(request, 481, "Call/Transaction Does Not Exist");
        } else if (method == "BYE") {
            // Answered while the call still exists, because _respond takes the local tag from it.
            // _finish is not used here: it would send a BYE of our own.
            _respond(request, 200, "OK");
            if (call->media)
                call->media->close();
            const SipCall handle = call->handle;
            _call.reset();
            emit callStateChanged(handle, SipCallState::Ended);
        } else if (method == "REFER") {
            // No transfer of our own: the request is declined and reported.
            _respond(request, 603, "Decline");
            _report(SipCallState::Transfer);
        } else if (call->phase != Phase::Confirmed && call->phase != Phase::AwaitingAck) {
            _respond(request, 491, "Request Pending");
        } else {
            _renegotiate(call->serial, request);
        }
        return true;
    }
    return false;
}

// Starts a new call, or handles an INVITE that meets an existing one: another Call-ID is told
// busy, the same Call-ID is either a repetition or a loop.
void SipCalls::_incomingInvite(const SipMessage &request)
{
    if (_call) {
        if (_call->callId != request.callId()) {
            _respond(request, 486, "Busy Here");
            return;
        }
        const std::optional<SipCSeq> cseq = request.cseq();
        const std::optional<SipCSeq> first = _call->incomingInvite.cseq();
        // Only the same CSeq number on an incoming call is a repetition. It gets the last answer
        // again: the 180 until the call is answered, the 200 until the ACK. Once confirmed it gets
        // none.
        const bool repeated = _call->handle.isIncoming() && cseq && first && cseq->number == first->number;
        if (!repeated) {
            // Our own INVITE come back, or another one merged into this call.
            _respond(request, 482, "Loop Detected");
        } else if (_call->phase == Phase::AwaitingAck) {
            _transactions.sendResponse(_call->ok);
        } else if (_call->phase == Phase::Ringing || _call->phase == Phase::Answering) {
            _transactions.sendResponse(_call->ringing);
        }
        return;
    }
    const std::optional<SipNameAddr> from = request.from();
    const std::optional<SipNameAddr> to = request.to();
    const QList<SipNameAddr> contacts = request.contacts();
    // The Contact is required because it becomes the target of our later requests, such as the
    // BYE.
    if (!from || !to || contacts.isEmpty()) {
        _respond(request, 400, "Bad Request");
        return;
    }
    _call = std::make_unique<Call>();
    Call &call = *_call;
    call.serial = ++_serials;
    call.phase = Phase::Ringing;
    call.callId = request.callId();
    call.localTag = SipTransactions::randomToken(10);
    call.remoteTag = from->params.value("tag").value_or(QByteArray());
    // The roles are swapped against an outgoing call: To is our side, From the far end. Tags are
    // kept apart and added again by _inDialog.
    call.local = withoutTag(*to);
    call.remote = withoutTag(*from);
    call.remoteTarget = contacts.first().uri;
    call.routeSet = request.values("Record-Route");
    call.incomingInvite = request;
    call.remoteSdp = request.body();
    call.handle =
        SipCall{QString::fromUtf8(call.callId), SipCallDirection::Incoming, from->displayName, identityOf(from->uri)};
    // Comes after _call is filled, so that the 100 carries the same local tag as the later 180 and
    // 200.
    _respond(request, 100, "Trying");
    _report(SipCallState::New);
    call.ringing = SipMessage::responseTo(request, 180, "Ringing", call.localTag);
    for (const QByteArray &route : call.routeSet)
        call.ringing.addHeader("Record-Route", route);
    call.ringing.addHeader("Contact",
                           SipNameAddr{QString(), _transport.contactUri(_account.address.user), {}}.toBytes());
    _transactions.sendResponse(call.ringing);
    _report(SipCallState::Progress);
}

// Serves two cases: the ACK of our first 200, which confirms the call, and the ACK that brings the
// answer to an offer we made in a 200 to a re-INVITE.
void SipCalls::_incomingAck(const SipMessage &request)
{
    Call *call = _dialogOf(request);
    if (!call)
        return;
    if (call->phase == Phase::Confirmed && call->offeredIn) {
        const std::optional<SipCSeq> cseq = request.cseq();
        // An ACK with another number, such as a repeated one from the first INVITE, does not
        // answer our offer.
        if (!cseq || cseq->number != *call->offeredIn)
            return;
        // Cleared first, so a repeated ACK does not apply the answer twice.
        call->offeredIn.reset();
        if (!request.body().isEmpty())
            _answerInAck(call->serial, request.body());
        return;
    }
    // Once confirmed, a further ACK is ignored and Confirmed is not reported again.
    if (call->phase != Phase::AwaitingAck)
        return;
    call->resendTimer.reset();
    call->deadline.reset();
    call->ok = SipMessage();
    call->phase = Phase::Confirmed;
    _report(SipCallState::Confirmed);
}

void SipCalls::_incomingCancel(const SipMessage &request)
{
    const std::optional<SipVia> via = request.topVia();
    // A CANCEL carries the branch of the INVITE it cancels. Comparing Call-ID and branch keeps a
    // CANCEL for another transaction from ending this call.
    const bool ours = _call && _call->handle.isIncoming() && _call->callId == request.callId() && via &&
                      _call->incomingInvite.topVia() && _call->incomingInvite.topVia()->branch() == via->branch();
    if (!ours) {
        _respond(request, 481, "Call/Transaction Does Not Exist");
        return;
    }
    _respond(request, 200, "OK");
    // After our 200 to the INVITE the CANCEL comes too late: it is acknowledged and the call goes
    // on.
    if (_call->phase != Phase::Ringing && _call->phase != Phase::Answering)
        return;
    // The INVITE needs its own final answer besides the 200 to the CANCEL. It must go out before
    // the reset, which destroys incomingInvite.
    _respond(_call->incomingInvite, 487, "Request Terminated");
    if (_call->media)
        _call->media->close();
    const SipCall handle = _call->handle;
    _call.reset();
    emit callStateChanged(handle, SipCallState::Ended);
}

// Handles a re-INVITE or UPDATE in an answered call. The media is touched only when the offer is
// new; the request is held by value so that it can be answered after the wait.
QCoro::Task<> SipCalls::_renegotiate(quint64 serial, SipMessage request)
{
    Call &call = *_call;
    const QByteArray offer = request.body();
    if (offer.isEmpty()) {
        // A session refresh. A 2xx to an UPDATE may carry no offer; a
        // re-INVITE without one asks for ours, answered in its ACK.
        if (request.method() == "INVITE") {
            call.offeredIn = request.cseq() ? std::optional(request.cseq()->number) : std::nullopt;
            _respond(request, 200, "OK", call.localSdp);
        } else {
            _respond(request, 200, "OK");
        }
        co_return;
    }
    if (offer == call.remoteSdp || !call.media) {
        // A refresh: the same answer again, nothing reported.
        _respond(request, 200, "OK", call.localSdp);
        co_return;
    }
    const QPointer<SipCalls> self(this);
    Result<QByteArray> answer = co_await _takeRemote(serial, offer);
    if (!self || !_current(serial))
        co_return;
    // A failed renegotiation costs the whole call: the 488 answers the request, then _mediaFailed
    // ends the dialog with a BYE.
    if (!answer) {
        _respond(request, 488, "Not Acceptable Here");
        _mediaFailed(serial, answer.error());
        co_return;
    }
    // _takeRemote has just replaced localSdp with the new answer, so this must be read after the
    // wait.
    _respond(request, 200, "OK", _call->localSdp);
    _reportHold();
}

// The body is an answer here and not an offer, but takes the same way through _takeRemote. The
// resulting local description is stored and not sent, as an ACK gets no response.
QCoro::Task<> SipCalls::_answerInAck(quint64 serial, QByteArray answer)
{
    if (!_call->media)
        co_return;
    const QPointer<SipCalls> self(this);
    const Result<QByteArray> taken = co_await _takeRemote(serial, answer);
    if (!self || !_current(serial))
        co_return;
    if (!taken) {
        _mediaFailed(serial, taken.error());
        co_return;
    }
    _reportHold();
}

QCoro::Task<Result<QByteArray>> SipCalls::_takeRemote(quint64 serial, QByteArray description)
{
    const QPointer<SipCalls> self(this);
    Result<QByteArray> answer = co_await _call->media->renegotiate(description);
    if (!self || !_current(serial))
        co_return Error{QStringLiteral("The call ended")};
    // Both descriptions change together and only on success, so a refresh is compared with, and
    // answered by, what is really in use.
    if (answer) {
        _call->remoteSdp = description;
        _call->localSdp = answer.value();
    }
    co_return answer;
}

void SipCalls::_reportHold()
{
    const QByteArray direction = audioDirection(_call->remoteSdp);
    // Held means that the far end no longer wants our audio. recvonly is not a hold. Going from
    // sendonly to inactive reports nothing, as the call stays held; a later sendrecv reports
    // Resumed.
    const bool held = direction == "sendonly" || direction == "inactive";
    if (held == _call->held)
        return;
    _call->held = held;
    _report(held ? SipCallState::Held : SipCallState::Resumed);
}

// A repeated 2xx means that our ACK may have been lost, so the same ACK is sent again on the same
// branch.
void SipCalls::handleLateAnswer(const SipMessage &response)
{
    if (!_call || _call->handle.isIncoming() || _call->callId != response.callId() || _call->ackBranch.isEmpty())
        return;
    const std::optional<SipNameAddr> to = response.to();
    const std::optional<SipCSeq> cseq = response.cseq();
    const std::optional<SipCSeq> acknowledged = _call->ack.cseq();
    // The tag and CSeq must be those already acknowledged: a 2xx from another device that took the
    // same INVITE has a different To tag and is passed over.
    if (!to || to->params.value("tag") != std::optional(_call->remoteTag) || !cseq || !acknowledged ||
        cseq->number != acknowledged->number)
        return;
    if (const Status sent = _transactions.sendAlone(_call->ack, _call->ackBranch); !sent)
        qCWarning(lcSip).noquote() << "SIP ACK not sent again:" << sent.error();
}

// Sends what the phase calls for and leaves the call itself alone; the callers drop it afterwards.
// Offering has sent nothing yet, and in Closed the INVITE is already settled.
void SipCalls::_sendHangup()
{
    Call &call = *_call;
    switch (call.phase) {
    case Phase::Offering:
    case Phase::Closed: break;
    case Phase::Inviting:
        if (call.provisionalSeen)
            _sendCancel();
        break;
    // The CANCEL went out already, or no provisional answer came that would allow it.
    case Phase::Cancelling: break;
    case Phase::Ringing:
    case Phase::Answering: _respond(call.incomingInvite, 603, "Decline"); break;
    case Phase::AwaitingAck:
    case Phase::Confirmed: _sendBye(_inDialog("BYE"), false); break;
    }
}

// Must match the INVITE last sent in URI, addresses, CSeq number and branch, or the far end cannot
// find what to cancel. An INVITE with "2 INVITE" is cancelled by "2 CANCEL".
void SipCalls::_sendCancel()
{
    const Call &call = *_call;
    SipMessage cancel = SipMessage::request("CANCEL", call.invite.uri());
    for (const SipHeader &header : call.invite.headers()) {
        if (header.name == "From" || header.name == "To" || header.name == "Call-ID" || header.name == "Route" ||
            header.name == "Max-Forwards")
            cancel.addHeader(header.name, header.value);
    }
    if (const std::optional<SipCSeq> cseq = call.invite.cseq())
        cancel.addHeader("CSeq", QByteArray::number(cseq->number) + " CANCEL");
    if (!_account.userAgent.isEmpty())
        cancel.addHeader("User-Agent", _account.userAgent);
    // The answer to the CANCEL is ignored: the outcome arrives as the final answer to the INVITE.
    _transactions.send(
        std::move(cancel), [](const Result<SipMessage> &) {}, {}, call.inviteBranch);
}

// Builds a request within the dialog from the stored target, routes and tags. A given cseq is used
// as it is, for the ACK; otherwise the next number is taken, which changes the call.
SipMessage SipCalls::_inDialog(const QByteArray &method, std::optional<quint32> cseq)
{
    Call &call = *_call;
    SipMessage request = SipMessage::request(method, call.remoteTarget.toBytes());
    for (const QByteArray &route : call.routeSet)
        request.addHeader("Route", route);
    request.addHeader("Max-Forwards", "70");
    request.addHeader("To", withTag(call.remote, call.remoteTag).toBytes());
    request.addHeader("From", withTag(call.local, call.localTag).toBytes());
    request.addHeader("Call-ID", call.callId);
    request.addHeader("CSeq", QByteArray::number(cseq ? *cseq : ++call.localCSeq) + ' ' + method);
    if (!_account.userAgent.isEmpty())
        request.addHeader("User-Agent", _account.userAgent);
    return request;
}

void SipCalls::_sendBye(SipMessage bye, bool withCredentials)
{
    // The call is gone by the time the BYE is answered: the retry carries all it needs.
    const QPointer<SipCalls> self(this);
    const SipMessage sent = bye;
    _transactions.send(std::move(bye), [self, sent, withCredentials](const Result<SipMessage> &result) {
        // withCredentials marks the retry, so a second challenge ends the attempt.
        if (!self || !result || withCredentials)
            return;
        const std::optional<SipCSeq> cseq = sent.cseq();
        const std::optional<SipHeader> credentials = self->_credentialsFor(result.value(), "BYE", sent.uri());
        if (!cseq || !credentials)
            return;
        SipMessage again = sent;
        // The retry is a new request and needs a higher number: a BYE sent as 3 is repeated as 4.
        again.setHeader("CSeq", QByteArray::number(cseq->number + 1) + " BYE");
        again.addHeader(credentials->name, credentials->value);
        self->_sendBye(std::move(again), true);
    });
}

// Makes the header for a retry, or nothing when the answer is no challenge or has none that can be
// parsed. The uri must be that of the request being repeated, since the digest covers it.
std::optional<SipHeader> SipCalls::_credentialsFor(const SipMessage &response, const QByteArray &method,
                                                   const QByteArray &uri) const
{
    const int status = response.status();
    if (status != 401 && status != 407)
        return std::nullopt;
    // 401 pairs WWW-Authenticate with Authorization, 407 pairs Proxy-Authenticate with
    // Proxy-Authorization.
    const bool proxy = status == 407;
    const std::optional<SipDigestChallenge> challenge =
        SipDigestChallenge::parseFirst(response.values(proxy ? "Proxy-Authenticate" : "WWW-Authenticate"));
    if (!challenge)
        return std::nullopt;
    return SipHeader{proxy ? QByteArray("Proxy-Authorization") : QByteArray("Authorization"),
                     SipDigest::authorization(*challenge, method, uri, _account.authorizationUser, _account.password, 1,
                                              SipTransactions::randomToken(16))};
}

void SipCalls::_respond(const SipMessage &request, int status, const QByteArray &reason, const QByteArray &sdp)
{
    // All answers within the present call must show the same local tag, or the far end would see
    // different dialogs. A request from elsewhere gets a fresh one.
    const QByteArray tag =
        _call && _call->callId == request.callId() ? _call->localTag : SipTransactions::randomToken(10);
    SipMessage response = SipMessage::responseTo(request, status, reason, tag);
    if (status >= 200 && status < 300 && request.method() != "BYE" && request.method() != "CANCEL")
        response.addHeader("Contact",
                           SipNameAddr{QString(), _transport.contactUri(_account.address.user), {}}.toBytes());
    if (status == 405 || request.method() == "INVITE" || request.method() == "UPDATE")
        response.addHeader("Allow", SipTransactions::allowedMethods);
    if (!sdp.isEmpty())
        response.setBody(sdp, sdpType);
    if (const Status sent = _transactions.sendResponse(std::move(response)); !sent)
        qCWarning(lcSip).noquote() << "SIP response not sent:" << sent.error();
}

// Needs a call to be present. The closing message and the media come first because both read
// _call; the handle is copied out before the reset, and the signal comes last so that a slot finds
// no call left.
void SipCalls::_finish(SipCallState state, std::optional<SipCallFailure> failure)
{
    _sendHangup();
    if (_call->media)
        _call->media->close();
    SipCall handle = _call->handle;
    _call.reset();
    // A failed call always carries a failure, a default one if none was given; an ended call gets
    // none.
    if (state == SipCallState::Failed)
        handle.failure = failure.value_or(SipCallFailure());
    emit callStateChanged(handle, state);
}

void SipCalls::_mediaFailed(quint64 serial, const QString &reason)
{
    if (!_current(serial))
        return;
    qCWarning(lcSip).noquote() << "Call media failed:" << reason;
    // The reason is read from the media here, before _finish destroys it. The text is only logged.
    _finish(SipCallState::Failed, SipCallFailure{_call->media->failureReason(), QString()});
}

void SipCalls::_report(SipCallState state)
{
    emit callStateChanged(_call->handle, state);
}

bool SipCalls::_current(quint64 serial) const
{
    // Serials are counted up and not used twice: a continuation of call 1 that wakes while call 2
    // runs is turned away.
    return _call && _call->serial == serial;
}

// Finds the dialog from the far end's view: its To tag is our local tag, its From tag the remote
// one. The pointer is valid only until _call is reset.
SipCalls::Call *SipCalls::_dialogOf(const SipMessage &request) const
{
    if (!_call || _call->callId != request.callId())
        return nullptr;
    const std::optional<SipNameAddr> to = request.to();
    const std::optional<SipNameAddr> from = request.from();
    if (!to || !from || to->params.value("tag") != std::optional(_call->localTag))
        return nullptr;
    // While no remote tag is known, as before the 2xx to our INVITE, the From tag is not compared.
    if (!_call->remoteTag.isEmpty() && from->params.value("tag") != std::optional(_call->remoteTag))
        return nullptr;
    return _call.get();
}
