#include "platform/sip/sip_user_agent.h"

SipUserAgent::SipUserAgent(SipAccount account, TimerSource &timers, QObject *parent)
    : QObject(parent), _account(std::move(account)), _transport(_account.webSocketUrl, timers, this),
      _transactions(_transport, timers, _account.userAgent, this),
      _registration(_account, _transport, _transactions, timers, this)
{
    connect(&_transport, &SipWebSocketTransport::stateChanged, this, [this](SipTransportState state) {
        if (!_stopped)
            emit transportStateChanged(state);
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
    if (_account.registerOnStart)
        _registration.start();
    _transport.open();
}

void SipUserAgent::stop()
{
    if (_stopped)
        return;
    _stopped = true;
    _registration.unregister();
}
