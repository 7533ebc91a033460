/*
 * Keeps an account registered over the transport and removes the registration on request. An
 * exchange runs from _beginExchange through _send to _completed, which sends again after a
 * challenge or a too brief expiry, or else settles the result. One timer starts the next exchange,
 * either as a refresh or after a failure. The exchange number is raised whenever earlier answers
 * stop mattering, and _completed is not reached by an answer with an old number. Call-ID and From
 * tag stay the same for the object's life, while CSeq rises with each request.
 */
#include "platform/sip/sip_registration.h"

#include "platform/sip/sip_logging.h"
#include "platform/sip/sip_transactions.h"
#include "platform/sip/sip_web_socket_transport.h"

#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>

// Doubles from 2 s: 0 failures give 2, 1 gives 4, 4 give 32, and 5 or more give 64, cut to 60. The
// clamp also keeps the shift small however high the count goes.
std::chrono::seconds SipRegistration::retryWait(int failures)
{
    const int exponent = std::clamp(failures, 0, 5) + 1;
    return std::min(std::chrono::seconds(1 << exponent), std::chrono::seconds(60));
}

// The expiry is read from the member, as the parameter has been moved from by then; this needs
// _account to be declared before _expires.
SipRegistration::SipRegistration(SipAccount account, SipWebSocketTransport &transport, SipTransactions &transactions,
                                 TimerSource &timers, QObject *parent)
    : QObject(parent), _account(std::move(account)), _transport(transport), _transactions(transactions),
      _timers(timers), _callId(SipTransactions::randomToken(24)), _fromTag(SipTransactions::randomToken(10)),
      _expires(_account.registerExpires)
{
    connect(&_transport, &SipWebSocketTransport::stateChanged, this, &SipRegistration::_transportChanged);
}

SipRegistration::~SipRegistration() = default;

// Without a connection this only records the wish, and _transportChanged begins the exchange once
// connected.
void SipRegistration::start()
{
    _wanted = true;
    if (_transport.state() == SipTransportState::Connected)
        _beginExchange(_expires);
}

void SipRegistration::unregister()
{
    _wanted = false;
    _refreshTimer.reset();
    // A second call changes nothing more, so unregistered is not emitted twice.
    if (_phase == Phase::Unregistering || _phase == Phase::Done)
        return;
    if (_transport.state() == SipTransportState::Connected && _sentOnConnection) {
        // Set before _beginExchange, which would otherwise put the phase to Registering and have
        // the answer taken for a registration.
        _phase = Phase::Unregistering;
        _beginExchange(0);
        return;
    }
    _phase = Phase::Done;
    ++_exchange;
    // Queued, so the signal comes after this method has returned, as it does when an answer has to
    // be awaited.
    QMetaObject::invokeMethod(
        this, [this] { emit unregistered(); }, Qt::QueuedConnection);
}

// A new connection registers again unless the credentials were refused. A lost one cancels the
// timer and the pending answer, and completes an unregistration that was under way.
void SipRegistration::_transportChanged(SipTransportState state)
{
    if (state == SipTransportState::Connected) {
        if (_wanted && _phase != Phase::Refused)
            _beginExchange(_expires);
        return;
    }
    if (state != SipTransportState::Disconnected)
        return;
    _sentOnConnection = false;
    _refreshTimer.reset();
    ++_exchange;
    if (_phase == Phase::Unregistering) {
        _finishUnregistering();
        return;
    }
    if (!_wanted || _phase == Phase::Done)
        return;
    if (_phase != Phase::Failed && _phase != Phase::Refused)
        _phase = Phase::Idle;
    // A loss before any result counts as a failure; after a reported failure there is nothing new
    // to tell.
    if (_reported == SipRegistrationState::Registered)
        _report(SipRegistrationState::Unregistered);
    else if (_reported == SipRegistrationState::None)
        _report(SipRegistrationState::RegistrationFailed);
}

// The retry allowances are per exchange, but the challenge is kept, so a refresh sends credentials
// at once. They count as not fresh, which lets a new nonce from the registrar be answered.
void SipRegistration::_beginExchange(int expires)
{
    ++_exchange;
    _refreshTimer.reset();
    _staleRetried = false;
    _briefRetried = false;
    _challengeFresh = false;
    if (_phase != Phase::Unregistering)
        _phase = Phase::Registering;
    _send(expires);
}

void SipRegistration::_send(int expires)
{
    const SipNameAddr to = _account.addressOfRecord();
    SipNameAddr from = to;
    from.params.set("tag", _fromTag);
    SipNameAddr contact{QString(), _transport.contactUri(_account.address.user), {}};

    SipMessage request = SipMessage::request("REGISTER", _account.registrarUri());
    request.addHeader("Max-Forwards", "70");
    request.addHeader("To", to.toBytes());
    request.addHeader("From", from.toBytes());
    request.addHeader("Call-ID", _callId);
    request.addHeader("CSeq", QByteArray::number(++_cseq) + " REGISTER");
    request.addHeader("Contact", contact.toBytes());
    request.addHeader("Expires", QByteArray::number(expires));
    request.addHeader("User-Agent", _account.userAgent);
    const bool withCredentials = _challenge.has_value();
    // Read before it is cleared: the flag describes this request alone and travels with it to
    // _completed.
    const bool fresh = _challengeFresh;
    _challengeFresh = false;
    if (_challenge) {
        // The count goes up before use, so the first request with a nonce carries 1 and a refresh
        // with the same nonce carries 2. The URI hashed is the one in the request line.
        request.addHeader(_proxyChallenge ? "Proxy-Authorization" : "Authorization",
                          SipDigest::authorization(*_challenge, "REGISTER", _account.registrarUri(),
                                                   _account.authorizationUser, _account.password, ++_nonceCount,
                                                   SipTransactions::randomToken(16)));
    }

    _sentOnConnection = true;
    // The answer may come after this object is gone or a newer exchange has begun; the pointer
    // covers the first case, the number the second.
    const QPointer<SipRegistration> self(this);
    const quint64 exchange = _exchange;
    _transactions.send(std::move(request),
                       [self, exchange, expires, withCredentials, fresh](Result<SipMessage> result) {
                           if (self && self->_exchange == exchange)
                               self->_completed(result, expires, withCredentials, fresh);
                       });
}

// The challenge is handled before the unregistering case, so a challenged unregistration is sent
// again with credentials and its expiry of 0. Any other result ends the unregistration, errors
// included.
void SipRegistration::_completed(const Result<SipMessage> &result, int expires, bool withCredentials,
                                 bool freshCredentials)
{
    const bool unregistering = _phase == Phase::Unregistering;
    if (!result) {
        if (unregistering)
            _finishUnregistering();
        else
            _fail(result.error());
        return;
    }
    const SipMessage &response = result.value();
    const int status = response.status();
    if ((status == 401 || status == 407) && _answerChallenge(response, withCredentials, freshCredentials)) {
        _send(expires);
        return;
    }
    if (unregistering) {
        _finishUnregistering();
        return;
    }
    if (status >= 200 && status < 300) {
        _registered(response, expires);
        return;
    }
    // Asked for 300 with a Min-Expires of 600, it sends 600 and keeps that for later refreshes.
    // This happens once per exchange.
    if (status == 423 && !_briefRetried) {
        if (const std::optional<int> minimum = _minimumExpiry(response, expires)) {
            _briefRetried = true;
            _expires = *minimum;
            _send(_expires);
            return;
        }
    }
    const QString reason =
        QStringLiteral("The registrar answered %1 %2").arg(status).arg(QString::fromUtf8(response.reason()));
    // Refused sets no timer and is not tried again on reconnecting; Failed is.
    _fail(reason, status == 401 || status == 407 ? Phase::Refused : Phase::Failed);
}

std::optional<int> SipRegistration::_minimumExpiry(const SipMessage &response, int asked)
{
    bool ok = false;
    const int minimum = response.header("Min-Expires").trimmed().toInt(&ok);
    // A minimum not above what was asked gives no reason to ask again.
    if (!ok || minimum <= asked)
        return std::nullopt;
    return minimum;
}

// True means that the challenge is stored and the caller must send again. Old credentials may be
// refused once and answered anew; a refusal of the fresh ones then ends it, unless the nonce is
// stale.
bool SipRegistration::_answerChallenge(const SipMessage &response, bool withCredentials, bool freshCredentials)
{
    const bool proxy = response.status() == 407;
    std::optional<SipDigestChallenge> challenge =
        SipDigestChallenge::parseFirst(response.values(proxy ? "Proxy-Authenticate" : "WWW-Authenticate"));
    if (!challenge)
        return false;
    if (withCredentials && freshCredentials) {
        // Credentials made for this very challenge were refused; only a
        // stale nonce earns one more try.
        if (!challenge->stale || _staleRetried)
            return false;
        _staleRetried = true;
    }
    _challenge = std::move(challenge);
    _proxyChallenge = proxy;
    // The count belongs to a nonce, so it starts over with the stored challenge.
    _nonceCount = 0;
    _challengeFresh = true;
    return true;
}

void SipRegistration::_registered(const SipMessage &response, int expires)
{
    _phase = Phase::Registered;
    _failures = 0;
    const std::chrono::milliseconds granted = _grantedExpiry(response, expires);
    qCInfo(lcSip) << "Registered for" << granted.count() / 1000 << "s";
    // Half the granted time: 600 s granted means a refresh after 300 s.
    _refreshTimer = _timers.startSingleShot(granted / 2, [this] { _beginExchange(_expires); });
    _report(SipRegistrationState::Registered);
}

void SipRegistration::_fail(const QString &reason, Phase phase)
{
    qCWarning(lcSip).noquote() << "Registration failed:" << reason;
    _phase = phase;
    _refreshTimer.reset();
    if (phase == Phase::Failed && _transport.state() == SipTransportState::Connected) {
        const std::chrono::milliseconds longest = retryWait(_failures++);
        // Takes off up to a quarter at random, so that clients do not all return together: a
        // longest wait of 2000 ms becomes 1501 to 2000.
        const std::chrono::milliseconds wait =
            longest - std::chrono::milliseconds(QRandomGenerator::global()->bounded(int(longest.count() / 4)));
        qCInfo(lcSip) << "Registering again in" << wait.count() << "ms";
        _refreshTimer = _timers.startSingleShot(wait, [this] { _beginExchange(_expires); });
    }
    // Reported last, so a slot that calls unregister finds the timer already set and can cancel
    // it.
    _report(SipRegistrationState::RegistrationFailed);
}

void SipRegistration::_finishUnregistering()
{
    _phase = Phase::Done;
    ++_exchange;
    emit unregistered();
}

// Reports changes only, so repeated failures give one signal, and stays silent once unregistering
// has begun.
void SipRegistration::_report(SipRegistrationState state)
{
    if (state == _reported || _phase == Phase::Unregistering || _phase == Phase::Done)
        return;
    _reported = state;
    emit stateChanged(state);
}

// The expiry on our own contact goes first, then the Expires header, then what was requested. With
// expires=120 on the contact and "Expires: 600" the result is 120 s. The floor of 1 s keeps an
// answer of 0 from setting a refresh with no wait.
std::chrono::milliseconds SipRegistration::_grantedExpiry(const SipMessage &response, int requested) const
{
    const SipUri ours = _transport.contactUri(_account.address.user);
    std::optional<int> seconds;
    for (const SipNameAddr &contact : response.contacts()) {
        // The answer may list contacts of other devices, whose expiry is not ours.
        if (!contact.uri.sameAddress(ours))
            continue;
        bool ok = false;
        const int value = contact.params.value("expires").value_or(QByteArray()).toInt(&ok);
        if (ok)
            seconds = value;
        break;
    }
    if (!seconds && response.hasHeader("Expires")) {
        bool ok = false;
        const int value = response.header("Expires").trimmed().toInt(&ok);
        if (ok)
            seconds = value;
    }
    return std::chrono::seconds(std::max(1, seconds.value_or(requested)));
}
