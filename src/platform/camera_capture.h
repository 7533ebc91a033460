#pragma once

#include "shared/utilities/result.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

// Takes a photo or records a video with the device's camera. On the desktop
// this is Qt Multimedia's viewfinder dialog from the orvane_audio module,
// loaded with the first capture; without a camera, or without the module,
// every capture fails.
class CameraCapture {
public:
    enum class Mode { Photo, Video };

    virtual ~CameraCapture() = default;

    // The captured file's path; nothing when the user took none; an error
    // when the capture could not be made.
    virtual QCoro::Task<Result<std::optional<QString>>> capture(Mode mode, QPointer<QObject> context);

    // Why a capture cannot be made on this device.
    static QString unavailable(Mode mode);

    // The camera of the run; tests install their own (null: the desktop one).
    static CameraCapture &instance();
    static void setInstance(CameraCapture *camera);
};
