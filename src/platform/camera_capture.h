#pragma once

#include "shared/utilities/result.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

// Takes a photo or records a video with the device's camera. The desktop
// build has no camera capture: every capture fails.
class CameraCapture {
public:
    enum class Mode { Photo, Video };

    virtual ~CameraCapture() = default;

    // The captured file's path; nothing when the user took none; an error
    // when the capture could not be made.
    virtual QCoro::Task<Result<std::optional<QString>>> capture(Mode mode, QPointer<QObject> context);

    // The camera of the run; tests install their own (null: the desktop one).
    static CameraCapture &instance();
    static void setInstance(CameraCapture *camera);
};
