#pragma once

#include "platform/camera_capture.h"
#include "shared/local/box_await.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QCamera>
#include <QCameraDevice>
#include <QDialog>
#include <QList>
#include <QMediaCaptureSession>
#include <QMediaRecorder>
#include <QVideoFrame>

#include <memory>

class QComboBox;
class QPushButton;
class QVideoSink;
class QVideoWidget;

// The modal viewfinder of one capture: the camera's picture, a chooser of
// the camera when there are several, "Take photo" or "Record" / "Stop", and
// "Cancel". A photo is the frame shown when the button is pressed, written
// as JPEG; a video is recorded while the camera runs. Both go into the
// client's owner-only temporary folder. It ends once, with the file's path,
// nothing (cancelled or closed) or the error that stopped it.
class CameraViewfinder : public QDialog {
    Q_OBJECT
public:
    using Outcome = Result<std::optional<QString>>;

    // Without cameras no picture comes but the one fed into the video sink.
    CameraViewfinder(const QList<QCameraDevice> &cameras, CameraCapture::Mode mode, QWidget *parent = nullptr);
    ~CameraViewfinder() override;

    // Set when the viewfinder ends, or is destroyed before that.
    BoxAwait::Shared<Outcome> outcome() const { return _outcome; }

    // Where the preview's frames arrive.
    QVideoSink *videoSink() const;
    QPushButton *captureButton() const { return _captureButton; }

    void reject() override;

private:
    void _useCamera(const QCameraDevice &camera);
    void _takePhoto();
    void _toggleRecording();
    void _recordingStopped();
    void _end(Outcome outcome);

    CameraCapture::Mode _mode;
    QList<QCameraDevice> _cameras;
    QMediaCaptureSession _session;
    std::unique_ptr<QCamera> _camera;
    std::unique_ptr<QAudioInput> _microphone;
    QMediaRecorder _recorder;
    // The frame on show, as the video sink handed it on.
    QVideoFrame _shown;
    bool _cancelled = false;
    bool _ended = false;
    BoxAwait::Shared<Outcome> _outcome;

    QComboBox *_cameraChooser = nullptr;
    QVideoWidget *_preview;
    QPushButton *_captureButton;
};
