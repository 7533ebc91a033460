/*
 * Pairs SIP requests with their answers. send() writes a request and files its callbacks and timer
 * in _pending; _received() looks the entry up again for a response and hands incoming requests to
 * _answer(). An entry leaves _pending before its completion runs, whether through a final response
 * or a time-out, so a completion can send the next request or abandon the rest. A request that
 * cannot be written is never filed.
 */
#include "platform/sip/sip_transactions.h"

#include "platform/sip/sip_logging.h"
#include "platform/sip/sip_web_socket_transport.h"

#include <QRandomGenerator>

namespace {

// RFC 3261's magic cookie.
constexpr char branchPrefix[] = "z9hG4bK";
// The method is part of the key because a CANCEL carries the branch of the INVITE it cancels:
// "z9hG4bKx INVITE" and "z9hG4bKx CANCEL" are separate entries.
QByteArray pendingKey(const QByteArray &branch, const QByteArray &method)
{
    return branch + ' ' + method;
}

} // namespace

const char SipTransactions::allowedMethods[] = "INVITE, ACK, CANCEL, BYE, UPDATE, REFER, OPTIONS, MESSAGE";

SipTransactions::SipTransactions(SipWebSocketTransport &transport, TimerSource &timers, QByteArray userAgent,
                                 QObject *parent)
    : QObject(parent), _transport(transport), _timers(timers), _userAgent(std::move(userAgent))
{
    connect(&_transport, &SipWebSocketTransport::messageReceived, this, &SipTransactions::_received);
    connect(&_transport, &SipWebSocketTransport::stateChanged, this, [this](SipTransportState state) {
        if (state == SipTransportState::Disconnected)
            abandonAll();
    });
}

SipTransactions::~SipTransactions() = default;

QByteArray SipTransactions::randomToken(int length)
{
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray token;
    // sizeof counts the terminating NUL, so 37 - 1 gives indexes 0 to 35.
    for (int i = 0; i < length; ++i)
        token.append(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    return token;
}

SipMessage SipTransactions::_withVia(const SipMessage &request, const QByteArray &branch) const
{
    SipVia via;
    via.transport = _transport.viaTransport();
    via.host = _transport.viaHost();
    via.params.set("branch", branch);
    // The request is rebuilt so that the new Via comes first and replaces one the caller left in.
    SipMessage sent = SipMessage::request(request.method(), request.uri());
    sent.addHeader("Via", via.toBytes());
    for (const SipHeader &header : request.headers()) {
        if (header.name != "Via")
            sent.addHeader(header.name, header.value);
    }
    sent.setBody(request.body(), request.header("Content-Type"));
    return sent;
}

QByteArray SipTransactions::newBranch()
{
    return branchPrefix + randomToken(16);
}

QByteArray SipTransactions::send(SipMessage request, Completion completion, Provisional provisional, QByteArray branch)
{
    if (branch.isEmpty())
        branch = newBranch();
    const SipMessage sent = _withVia(request, branch);
    const Status written = _transport.send(sent);
    if (!written) {
        // Here the completion runs before send() returns, so a caller cannot count on having the
        // branch by then.
        completion(Error{written.error()});
        return branch;
    }
    const QByteArray key = pendingKey(branch, sent.method());
    auto pending = std::make_shared<Pending>();
    pending->method = sent.method();
    // Only _acknowledge() reads the stored request, and it is called for an INVITE alone.
    if (sent.method() == "INVITE")
        pending->request = sent;
    pending->completion = std::move(completion);
    pending->provisional = std::move(provisional);
    // The timer holds the key and not the entry: the entry owns the timer, and a shared pointer
    // back would let each keep the other alive.
    pending->timer = _timers.startSingleShot(timeout, [this, key] {
        const std::shared_ptr<Pending> timedOut = _pending.take(key);
        if (timedOut)
            timedOut->completion(Error{QStringLiteral("No answer within 32 s")});
    });
    _pending.insert(key, pending);
    return branch;
}

Status SipTransactions::sendAlone(SipMessage request, const QByteArray &branch)
{
    return _transport.send(_withVia(request, branch));
}

Status SipTransactions::sendResponse(SipMessage response)
{
    if (!_userAgent.isEmpty())
        response.setHeader("Server", _userAgent);
    return _transport.send(response);
}

void SipTransactions::_acknowledge(const SipMessage &invite, const SipMessage &response)
{
    // The ACK of a refusal belongs to the INVITE's transaction: its branch,
    // Request-URI and Route, the answer's To.
    SipMessage ack = SipMessage::request("ACK", invite.uri());
    for (const SipHeader &header : invite.headers()) {
        if (header.name == "Via" || header.name == "From" || header.name == "Call-ID" || header.name == "Route" ||
            header.name == "Max-Forwards")
            ack.addHeader(header.name, header.value);
    }
    ack.addHeader("To", response.header("To"));
    // The ACK repeats the INVITE's number under its own method: "7 INVITE" is acknowledged with "7
    // ACK".
    if (const std::optional<SipCSeq> cseq = invite.cseq())
        ack.addHeader("CSeq", QByteArray::number(cseq->number) + " ACK");
    if (const Status sent = _transport.send(ack); !sent)
        qCWarning(lcSip).noquote() << "SIP ACK not sent:" << sent.error();
}

void SipTransactions::abandonAll()
{
    // The completions do not run, so the owners of these requests must learn of a lost connection
    // from the transport's state.
    _pending.clear();
}

void SipTransactions::_received(const SipMessage &message)
{
    if (message.isRequest()) {
        _answer(message);
        return;
    }
    const std::optional<SipVia> via = message.topVia();
    const std::optional<SipCSeq> cseq = message.cseq();
    // A response without a Via or CSeq gets an empty key and is treated as unmatched.
    const QByteArray key = via && cseq ? pendingKey(via->branch(), cseq->method) : QByteArray();
    const auto found = _pending.constFind(key);
    if (key.isEmpty() || found == _pending.constEnd()) {
        const int status = message.status();
        if (cseq && cseq->method == "INVITE" && status >= 200 && status < 300 && _lateAnswerHandler)
            _lateAnswerHandler(message);
        else
            qCDebug(lcSip) << "SIP response without its request dropped";
        return;
    }
    if (message.status() < 200) {
        // This copy of the pointer keeps the entry alive if the provisional callback clears
        // _pending.
        const std::shared_ptr<Pending> pending = found.value();
        // Ringing may last longer than 32 s, so the first provisional answer lifts the limit for
        // an INVITE; a provisional answer to another method leaves it running.
        if (pending->method == "INVITE")
            pending->timer.reset();
        if (pending->provisional)
            pending->provisional(message);
        return;
    }
    const std::shared_ptr<Pending> done = _pending.take(key);
    // Acknowledged before the completion runs, so the ACK goes out ahead of anything the
    // completion sends. The ACK of a 2xx is not made here; sendAlone() exists for it.
    if (done->method == "INVITE" && message.status() >= 300)
        _acknowledge(done->request, message);
    done->completion(message);
}

void SipTransactions::_answer(const SipMessage &request)
{
    if (_requestHandler && _requestHandler(request))
        return;
    const QByteArray &method = request.method();
    // SIP never answers an ACK, so one the handler left is dropped.
    if (method == "ACK")
        return;
    if (method == "OPTIONS") {
        _respond(request, 200, "OK");
    } else if (method == "MESSAGE") {
        _respond(request, 200, "OK");
        const std::optional<SipNameAddr> from = request.from();
        emit messageReceived(SipIncomingMessage{from ? QString::fromUtf8(from->uri.toBytes()) : QString(),
                                                QString::fromUtf8(request.header("Content-Type")),
                                                QString::fromUtf8(request.body())});
    } else {
        _respond(request, 405, "Method Not Allowed");
    }
}

void SipTransactions::_respond(const SipMessage &request, int status, const QByteArray &reason)
{
    SipMessage response = SipMessage::responseTo(request, status, reason, randomToken(10));
    response.addHeader("Allow", allowedMethods);
    if (const Status sent = sendResponse(response); !sent)
        qCWarning(lcSip).noquote() << "SIP response not sent:" << sent.error();
}
