// A SIP agent driven by the test: it records every operation and delivers
// the reports the test scripts, queued on the event loop like a real agent.
#pragma once

#include "platform/sip/sip_agent.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>

class FakeSipAgent final : public SipAgent {
public:
    void addListener(SipAgentListener *listener) override
    {
        if (!listeners.contains(listener))
            listeners.append(listener);
    }
    void removeListener(SipAgentListener *listener) override { listeners.removeAll(listener); }

    QCoro::Task<Status> start(SipAgentSettings settings) override
    {
        operations.append(QStringLiteral("start"));
        starts.append(settings);
        ++_run;
        _registered = false;
        if (startFailure)
            co_return Error{*startFailure};
        for (SipRegistrationState state : reportsOnStart)
            reportRegistration(state);
        co_return Status();
    }
    void stop() override
    {
        operations.append(QStringLiteral("stop"));
        ++_run;
        _registered = false;
    }
    bool isRegistered() const override { return _registered; }

    QCoro::Task<bool> call(QString target, SipCallOptions options) override
    {
        operations.append(QStringLiteral("call ") + target);
        callOptions.append(options);
        co_return !refuseCalls;
    }
    void answer(const SipCall &call, SipCallOptions options) override
    {
        operations.append(QStringLiteral("answer ") + call.id);
        callOptions.append(options);
    }
    void hangup(const SipCall &call) override { operations.append(QStringLiteral("hangup ") + call.id); }
    QCoro::Task<Status> mute(SipCall call) override
    {
        operations.append(QStringLiteral("mute ") + call.id);
        if (muteFailure)
            co_return Error{*muteFailure};
        co_return Status();
    }
    QCoro::Task<Status> unmute(SipCall call) override
    {
        operations.append(QStringLiteral("unmute ") + call.id);
        if (muteFailure)
            co_return Error{*muteFailure};
        co_return Status();
    }
    void sendDtmf(const SipCall &call, QString tone) override
    {
        operations.append(QStringLiteral("dtmf ") + call.id + QLatin1Char(' ') + tone);
    }

    // Reports reach the listeners on a later turn of the event loop. The
    // fake drops none, also after stop: guarding against a stopped run's
    // reports is the listener's to show. isRegistered() follows a
    // registration report only while the run that sent it goes on.
    void reportRegistration(SipRegistrationState state)
    {
        _post([this, state, run = _run] {
            if (run == _run)
                _registered = state == SipRegistrationState::Registered;
            for (SipAgentListener *listener : QList(listeners))
                listener->registrationStateChanged(state);
        });
    }
    void reportCall(const SipCall &call, SipCallState state)
    {
        _post([this, call, state] {
            for (SipAgentListener *listener : QList(listeners))
                listener->callStateChanged(call, state);
        });
    }
    void reportTransport(SipTransportState state)
    {
        _post([this, state] {
            for (SipAgentListener *listener : QList(listeners))
                listener->transportStateChanged(state);
        });
    }
    void reportMessage(const SipIncomingMessage &message)
    {
        _post([this, message] {
            for (SipAgentListener *listener : QList(listeners))
                listener->messageReceived(message);
        });
    }
    // Delivers what is queued.
    static void deliver() { QCoreApplication::sendPostedEvents(); }

    // The operations in call order: "start", "stop", "call <address>",
    // "answer <id>", "hangup <id>", "mute <id>", "unmute <id>", "dtmf <id> <tone>".
    QStringList operations;
    QList<SipAgentSettings> starts;
    // Of each call and answer, in order.
    QList<SipCallOptions> callOptions;
    QList<SipAgentListener *> listeners;

    // When set, start fails with this text.
    std::optional<QString> startFailure;
    // Reports each successful start sends.
    QList<SipRegistrationState> reportsOnStart;
    // When set, call starts nothing and gives false.
    bool refuseCalls = false;
    // When set, mute and unmute fail with this text.
    std::optional<QString> muteFailure;

    int count(const QString &operation) const
    {
        return int(std::count_if(operations.cbegin(), operations.cend(),
                                 [&operation](const QString &entry) { return entry == operation; }));
    }

private:
    void _post(std::function<void()> report)
    {
        QMetaObject::invokeMethod(&_context, std::move(report), Qt::QueuedConnection);
    }

    QObject _context;
    int _run = 0;
    bool _registered = false;
};
