#include "demo_front_desk.h"
#include "platform/media/webrtc_call_media.h"
#include "stand_in_sip_server.h"

#include <QCoroTask>
#include <QPointer>

namespace {

// "1002" of "sip:1002@pbx.northwind.example;transport=ws".
QByteArray userOf(const QByteArray &uri)
{
    // "sips:" is five characters long and "sip:" four; an address without a scheme is taken as it
    // is. Without an "@" there is no user part, and the result is empty.
    QByteArray rest = uri.startsWith("sips:") ? uri.mid(5) : uri.startsWith("sip:") ? uri.mid(4) : uri;
    const qsizetype at = rest.indexOf('@');
    return at < 0 ? QByteArray() : rest.left(at);
}

} // namespace

// One call's state. While "answering" is true the coroutine still uses the media, so nothing else
// may close or free it; "ended" tells the coroutine to do so.
struct DemoFrontDesk::Call {
    std::unique_ptr<WebRtcCallMedia> media;
    bool answering = true;
    bool ended = false;
};

DemoFrontDesk::DemoFrontDesk(StandInSipServer &server, QObject *parent) : QObject(parent)
{
    server.setInviteHandler([this](const OsipMessage &invite, std::function<void(SipServerAnswer)> reply) {
        _invited(invite, std::move(reply));
    });
    connect(&server, &StandInSipServer::callEnded, this, &DemoFrontDesk::_ended);
}

DemoFrontDesk::~DemoFrontDesk()
{
    for (auto &[callId, call] : _calls) {
        if (!call->answering)
            call->media->close();
    }
    // An answer still being made finishes on its own and finds the desk gone.
    for (auto &[callId, call] : _calls) {
        // Releasing hands ownership to the coroutine, which deletes the call once it sees that the
        // desk is gone.
        if (call->answering)
            call.release()->ended = true;
    }
}

void DemoFrontDesk::_invited(const OsipMessage &invite, std::function<void(SipServerAnswer)> reply)
{
    if (userOf(invite.requestUri) != extension().toUtf8()) {
        reply(SipServerAnswer::respond(404, "Not Found"));
        return;
    }
    if (const Status ready = WebRtcCallMedia::initialize(); !ready) {
        qWarning().noquote() << "front desk:" << ready.error();
        reply(SipServerAnswer::respond(503, "Service Unavailable"));
        return;
    }
    reply(SipServerAnswer::respond(180, "Ringing"));
    WebRtcMediaOptions options;
    options.localAddresses = {QStringLiteral("127.0.0.1")};
    options.capture = [] {
        GstElement *source = gst_element_factory_make("audiotestsrc", nullptr);
        // The arguments are variadic and not converted, so the frequency and volume must be
        // doubles.
        g_object_set(source, "freq", tone, "volume", 0.4, "is-live", TRUE, nullptr);
        return source;
    };
    options.playback = [] { return gst_element_factory_make("fakesink", nullptr); };
    auto call = std::make_unique<Call>();
    call->media = std::make_unique<WebRtcCallMedia>(std::move(options));
    Call *made = call.get();
    // Stored before the coroutine starts, as it may finish at once and erase the entry.
    _calls[invite.callId] = std::move(call);
    // Everything is passed as a parameter: parameters live as long as the coroutine, captures only
    // as long as this temporary lambda.
    [](QPointer<DemoFrontDesk> self, Call *call, QByteArray callId, QByteArray offer,
       std::function<void(SipServerAnswer)> reply) -> QCoro::Task<> {
        const Result<QByteArray> answer = co_await call->media->createAnswer(offer);
        call->answering = false;
        if (call->ended || !self) {
            // Cancelled, or the desk went away, while the answer was made.
            call->media->close();
            if (!self)
                delete call;
            else
                self->_calls.erase(callId);
            co_return;
        }
        if (!answer) {
            qWarning().noquote() << "front desk:" << answer.error();
            reply(SipServerAnswer::respond(488, "Not Acceptable Here"));
            call->media->close();
            self->_calls.erase(callId);
            co_return;
        }
        reply(SipServerAnswer::respond(200, "OK")
                  .with("Contact", "<sip:frontdesk@127.0.0.1;transport=ws>")
                  .withBody(answer.value()));
    }(this, made, invite.callId, invite.body, std::move(reply));
}

void DemoFrontDesk::_ended(const QByteArray &callId)
{
    const auto found = _calls.find(callId);
    if (found == _calls.end())
        return;
    if (found->second->answering) {
        // The coroutine closes and erases the call when it resumes.
        found->second->ended = true;
        return;
    }
    found->second->media->close();
    _calls.erase(found);
}
