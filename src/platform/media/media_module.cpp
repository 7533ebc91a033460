// The entry point of the orvane_media module, which the telephony thread
// loads when the SIP agent first starts.
#include "platform/media/webrtc_call_media.h"

extern "C" Q_DECL_EXPORT bool orvane_call_media_factory(CallMediaFactory *factory, QString *failure)
{
    if (const Status ready = WebRtcCallMedia::initialize(); !ready) {
        *failure = ready.error();
        return false;
    }
    *factory = [](const SipCallOptions &options) -> std::unique_ptr<CallMedia> {
        WebRtcMediaOptions media;
        media.iceServers = options.iceServers;
        return std::make_unique<WebRtcCallMedia>(std::move(media));
    };
    return true;
}
