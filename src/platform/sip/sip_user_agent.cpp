/*
 * Wires the transport, transactions, registration and calls of one run together and forwards their
 * signals until _stopped is set. Stopping runs down a chain of signals: unregistered() closes the
 * transport, and its closed() becomes finished(), which still goes out after the stop.
 */
#include "platform/sip/sip_user_agent.h"

SipUserAgent::SipUserAgent(SipAccount account, TimerSource &timers, CallMediaFactory media, QObject *parent)
    : QObject(parent), _account(std::move(account)), _transport(_account.webSocketUrl, timers, this),
      _transactions(_transport, timers, _account.userAgent, this),
      _registration(_account, _transport, _transactions, timers, this),
      _calls(_account, _transport, _transactions, timers, std::move(media), this)
{
    _transactions.setRequestHandler([this](const SipMessage &request) { return _calls.handleRequest(request); });
    _transactions.setLateAnswerHandler([this](const SipMessage &response) { _calls.handleLateAnswer(response); });
    connect(&_transport, &SipWebSocketTransport::stateChanged, this, [this](SipTransportState state) {
        // The transactions connected to this signal first, in their constructor, so their pending
        // requests are already gone when the calls hear of the loss.
        if (state == SipTransportState::Disconnected)
            _calls.connectionLost();
        if (!_stopped)
            emit transportStateChanged(state);
    });
    connect(&_calls, &SipCalls::callStateChanged, this, [this](const SipCall &call, SipCallState state) {
        if (!_stopped)
            emit callStateChanged(call, state);
    });
    connect(&_registration, &SipRegistration::stateChanged, this, [this](SipRegistrationState state) {
        if (!_stopped)
            emit registrationStateChanged(state);
    });
    connect(&_transactions, &SipTransactions::messageReceived, this, [this](const SipIncomingMessage &message) {
        if (!_stopped)
            emit messageReceived(message);
    });
    connect(&_registration, &SipRegistration::unregistered, &_transport, &SipWebSocketTransport::close);
    connect(&_transport, &SipWebSocketTransport::closed, this, &SipUserAgent::finished);
}

SipUserAgent::~SipUserAgent() = default;

void SipUserAgent::start()
{
    // There is no connection yet at this point, so the REGISTER follows once open() has succeeded.
    if (_account.registerOnStart)
        _registration.start();
    _transport.open();
}

void SipUserAgent::stop()
{
    if (_stopped)
        return;
    // Set first so that state changes caused by the next two calls are not passed on. The hang-up
    // comes before unregister(), which may signal unregistered() at once and so close the
    // connection.
    _stopped = true;
    _calls.endQuietly();
    _registration.unregister();
}

bool SipUserAgent::call(const QString &target, const SipCallOptions &options)
{
    if (_stopped || _transport.state() != SipTransportState::Connected ||
        _registration.state() != SipRegistrationState::Registered)
        return false;
    return _calls.call(target, options);
}
