#include "platform/camera_capture.h"

namespace {

CameraCapture *&installed()
{
    static CameraCapture *camera = nullptr;
    return camera;
}

} // namespace

CameraCapture &CameraCapture::instance()
{
    static CameraCapture desktop;
    return installed() ? *installed() : desktop;
}

void CameraCapture::setInstance(CameraCapture *camera)
{
    installed() = camera;
}

QCoro::Task<Result<std::optional<QString>>> CameraCapture::capture(Mode mode, QPointer<QObject>)
{
    co_return Error{mode == Mode::Photo ? QStringLiteral("camera capture is not available on this device")
                                        : QStringLiteral("video recording is not available on this device")};
}
