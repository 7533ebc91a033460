#pragma once

#include "platform/sip/call_media.h"

#include <QStringList>

// Finds and loads the audio engine module (orvane_media) once per process.
// Loading it brings GStreamer in, so it happens on the telephony thread when
// the agent first starts, never before the first screen.
class CallMediaModule {
public:
    // The folders looked in: the executable's, its ../lib and the build's.
    static QStringList defaultFolders();
    // The engine's factory; without the module, or when it cannot start,
    // the media that fails every call with UnavailableCallMedia::reason().
    static CallMediaFactory load(const QStringList &folders = defaultFolders());
};
