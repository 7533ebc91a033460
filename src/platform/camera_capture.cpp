/*
 * Sends a capture to the installed camera or to the one the audio module exports. instance() makes
 * that choice on each call, and its default object is the base class, whose capture() loads the
 * module when first needed. The installed pointer is not owned here, so the camera must outlive
 * its use.
 */
#include "platform/camera_capture.h"

#include "platform/module_folders.h"
#include "platform/navigator.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCamera, "orvane.camera")

namespace {

CameraCapture *&installed()
{
    static CameraCapture *camera = nullptr;
    return camera;
}

using CameraEntry = CameraCapture *(*)();

// Qt Multimedia's camera from the audio module, loaded with the first capture; null without it.
CameraCapture *moduleCamera()
{
    static CameraCapture *const camera = [] {
        const auto entry = reinterpret_cast<CameraEntry>(
            runtimeModuleEntry(runtimeModuleFolders(), QStringLiteral("orvane_audio"), "orvane_camera_capture"));
        if (!entry)
            qCWarning(lcCamera) << "Camera capture is not available";
        return entry ? entry() : nullptr;
    }();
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

QString CameraCapture::unavailable(Mode mode)
{
    return mode == Mode::Photo ? QStringLiteral("camera capture is not available on this device")
                               : QStringLiteral("video recording is not available on this device");
}

QCoro::Task<Result<std::optional<QString>>> CameraCapture::capture(Mode mode, QPointer<QObject> context)
{
    // A context that is already gone counts as a capture the user did not take, and the module is
    // not loaded for it.
    if (!context)
        co_return std::optional<QString>();
    CameraCapture *camera = moduleCamera();
    if (!camera)
        co_return Error{unavailable(mode)};
    // The module's viewfinder opens over the context's window.
    const QPointer<QObject> window(Navigator::windowOf(context));
    // The module's camera overrides capture(), so this call does not come back here.
    co_return co_await camera->capture(mode, window);
}
