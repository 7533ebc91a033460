#include "platform/sip/sip_transactions.h"

#include "platform/sip/sip_logging.h"
#include "platform/sip/sip_web_socket_transport.h"

#include <QRandomGenerator>

namespace {

// RFC 3261's magic cookie.
constexpr char branchPrefix[] = "z9hG4bK";
constexpr char allowed[] = "OPTIONS, MESSAGE";

} // namespace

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
    for (int i = 0; i < length; ++i)
        token.append(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    return token;
}

void SipTransactions::send(SipMessage request, Completion completion)
{
    const QByteArray branch = branchPrefix + randomToken(16);
    SipVia via;
    via.transport = _transport.viaTransport();
    via.host = _transport.viaHost();
    via.params.set("branch", branch);
    request.removeHeader("Via");
    SipMessage sent = SipMessage::request(request.method(), request.uri());
    sent.addHeader("Via", via.toBytes());
    for (const SipHeader &header : request.headers())
        sent.addHeader(header.name, header.value);
    sent.setBody(request.body(), request.header("Content-Type"));

    const Status written = _transport.send(sent);
    if (!written) {
        completion(Error{written.error()});
        return;
    }
    auto pending = std::make_shared<Pending>();
    pending->method = sent.method();
    pending->completion = std::move(completion);
    pending->timer = _timers.startSingleShot(timeout, [this, branch] {
        const std::shared_ptr<Pending> timedOut = _pending.take(branch);
        if (timedOut)
            timedOut->completion(Error{QStringLiteral("No answer within 32 s")});
    });
    _pending.insert(branch, pending);
}

void SipTransactions::abandonAll()
{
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
    const auto found = via ? _pending.constFind(via->branch()) : _pending.constEnd();
    if (found == _pending.constEnd() || !cseq || cseq.value().method != found.value()->method) {
        qCDebug(lcSip) << "SIP response without its request dropped";
        return;
    }
    if (message.status() < 200)
        return;
    const std::shared_ptr<Pending> done = _pending.take(via->branch());
    done->completion(message);
}

void SipTransactions::_answer(const SipMessage &request)
{
    const QByteArray &method = request.method();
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
    response.addHeader("Allow", allowed);
    if (!_userAgent.isEmpty())
        response.addHeader("Server", _userAgent);
    if (const Status sent = _transport.send(response); !sent)
        qCWarning(lcSip).noquote() << "SIP response not sent:" << sent.error();
}
