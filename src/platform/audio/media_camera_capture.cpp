// The camera half of the orvane_audio module: Qt Multimedia's cameras and
// the viewfinder dialog, loaded with the first capture.
#include "platform/audio/camera_viewfinder.h"

#include <QMediaDevices>

namespace {

class MediaCameraCapture final : public CameraCapture {
public:
    // The context is the window the viewfinder opens over.
    QCoro::Task<Result<std::optional<QString>>> capture(Mode mode, QPointer<QObject> context) override
    {
        const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
        if (cameras.isEmpty())
            co_return Error{unavailable(mode)};
        auto *viewfinder = new CameraViewfinder(cameras, mode, qobject_cast<QWidget *>(context.data()));
        const BoxAwait::Shared<CameraViewfinder::Outcome> outcome = viewfinder->outcome();
        viewfinder->open();
        co_return co_await outcome;
    }
};

} // namespace

extern "C" Q_DECL_EXPORT CameraCapture *orvane_camera_capture()
{
    static MediaCameraCapture camera;
    return &camera;
}
