#pragma once

#include "platform/sip/sip_agent.h"

// The agent of a build without SIP: it never starts, so it reports nothing
// and places no call.
class UnavailableSipAgent final : public SipAgent {
public:
    void addListener(SipAgentListener *) override {}
    void removeListener(SipAgentListener *) override {}
    QCoro::Task<Status> start(SipAgentSettings settings) override;
    void stop() override {}
    bool isRegistered() const override { return false; }
    QCoro::Task<bool> call(QString target, SipCallOptions options) override;
    void answer(const SipCall &, SipCallOptions) override {}
    void hangup(const SipCall &) override {}
    void mute(const SipCall &) override {}
    void unmute(const SipCall &) override {}
    void sendDtmf(const SipCall &, QString) override {}
};
