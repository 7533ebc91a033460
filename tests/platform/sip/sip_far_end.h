// The far end of calls in the SIP tests: the stand-in SIP server's scripts
// and callers.
#pragma once

#include "stand_in_sip_server.h"
#include "support/scripted_call_media.h"

#include <chrono>

// A far end that rings and answers: 180, then 200 with its SDP, a Contact
// and two Record-Route entries.
inline SipServerAnswer farEndAnswer()
{
    using namespace std::chrono_literals;
    return SipServerAnswer::respond(180, "Ringing")
        .then(SipServerAnswer::respond(200, "OK")
                  .with("Contact", "<sip:1001@10.0.0.5:5060;transport=ws>")
                  .with("Record-Route", "<sip:edge.pbx.test;lr>")
                  .with("Record-Route", "<sip:core.pbx.test;lr>")
                  .withBody(ScriptedCallMedia::answerSdp)
                  .after(20ms));
}

inline const QByteArray harborDental = "\"Harbor Dental\" <sip:+14165550142@pbx.test>";
