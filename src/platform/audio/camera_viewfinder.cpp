/*
 * Shows a camera's frames in a modal dialog and turns them into one photo or one video file. The
 * constructor ties preview, recorder and button together, then queues _useCamera for the first
 * camera. A photo is finished within the click, but a video only when the recorder reports
 * StoppedState and _recordingStopped has looked at the file. Both lead to _end, where _ended lets
 * the first outcome through and drops later ones.
 */
#include "platform/audio/camera_viewfinder.h"

#include "shared/utilities/document_download.h"

#include <QBuffer>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QMediaDevices>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoSink>
#include <QVideoWidget>

namespace {

// A new name in the capture folder: the time keeps captures apart and in order.
QString capturePath(const QString &folder, const QString &kind)
{
    // The fields have a fixed width, largest unit first, so names of one kind sort by time. At
    // 14:05:09.007 the stamp ends in 140509-007.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    return QDir(folder).filePath(kind + QLatin1Char('-') + stamp);
}

// The camera's own words when it has any.
Error cameraFailure(const QString &text)
{
    return Error{text.isEmpty() ? QStringLiteral("the camera cannot be used") : text};
}

} // namespace

CameraViewfinder::CameraViewfinder(const QList<QCameraDevice> &cameras, CameraCapture::Mode mode, QWidget *parent)
    : QDialog(parent), _mode(mode), _cameras(cameras), _preview(new QVideoWidget), _captureButton(new QPushButton)
{
    setObjectName(QStringLiteral("cameraViewfinder"));
    // done() deletes the dialog because of this, so whoever waits for the result must hold the
    // shared outcome and not rely on the dialog.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    if (_cameras.size() > 1) {
        _cameraChooser = new QComboBox;
        _cameraChooser->setObjectName(QStringLiteral("cameraChooser"));
        for (const QCameraDevice &camera : _cameras)
            _cameraChooser->addItem(camera.description());
        layout->addWidget(_cameraChooser);
        // Connected after the items are added: the first addItem moves the index from -1 to 0 and
        // would start a camera too early.
        connect(_cameraChooser, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (index >= 0)
                _useCamera(_cameras.at(index));
        });
    }
    _preview->setMinimumSize(480, 360);
    layout->addWidget(_preview, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    buttons->addWidget(cancel);
    _captureButton->setObjectName(QStringLiteral("capture"));
    _captureButton->setDefault(true);
    buttons->addWidget(_captureButton);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &CameraViewfinder::reject);

    // Must come before videoSink() is used below, as the session hands out the sink of the output
    // set here.
    _session.setVideoOutput(_preview);
    // Nothing to capture until the camera shows a picture.
    _captureButton->setEnabled(false);
    connect(videoSink(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        _shown = frame;
        // While a recording runs, the button means "Stop" and frames leave it alone.
        if (_recorder.recorderState() == QMediaRecorder::StoppedState)
            _captureButton->setEnabled(frame.isValid());
    });

    // In photo mode the recorder is never attached or started. It stays in StoppedState, so the
    // state checks shared by both modes still hold.
    if (_mode == CameraCapture::Mode::Photo) {
        _captureButton->setText(QStringLiteral("Take photo"));
        connect(_captureButton, &QPushButton::clicked, this, &CameraViewfinder::_takePhoto);
    } else {
        _captureButton->setText(QStringLiteral("Record"));
        connect(_captureButton, &QPushButton::clicked, this, &CameraViewfinder::_toggleRecording);
        // With no audio input the session gets no microphone and the video has no sound.
        if (!QMediaDevices::audioInputs().isEmpty()) {
            _microphone = std::make_unique<QAudioInput>();
            _session.setAudioInput(_microphone.get());
        }
        _session.setRecorder(&_recorder);
        connect(&_recorder, &QMediaRecorder::recorderStateChanged, this, [this](QMediaRecorder::RecorderState state) {
            if (state == QMediaRecorder::RecordingState) {
                _captureButton->setText(QStringLiteral("Stop"));
                _captureButton->setEnabled(true);
                // One recording, one camera.
                if (_cameraChooser)
                    _cameraChooser->setEnabled(false);
            } else if (state == QMediaRecorder::StoppedState) {
                _recordingStopped();
            }
        });
        // An error and a stop can both arrive for one recording; whichever reaches _end first
        // settles the outcome.
        connect(&_recorder, &QMediaRecorder::errorOccurred, this, [this](QMediaRecorder::Error, const QString &text) {
            _end(Error{text.isEmpty() ? QStringLiteral("the video could not be recorded") : text});
        });
    }

    if (!_cameras.isEmpty()) {
        // indexOf gives -1 when the system's default camera is not in the list, and the first one
        // is taken: -1 becomes 0, while 2 stays 2.
        const qsizetype preferred = _cameras.indexOf(QMediaDevices::defaultVideoInput());
        const qsizetype first = preferred < 0 ? 0 : preferred;
        if (_cameraChooser) {
            // Without the blocker, moving the index would start the camera here and the queued
            // call would start it again.
            const QSignalBlocker quiet(_cameraChooser);
            _cameraChooser->setCurrentIndex(int(first));
        }
        // Started once the dialog is open, so a camera that fails at once closes an open dialog.
        QMetaObject::invokeMethod(
            this, [this, first] { _useCamera(_cameras.at(first)); }, Qt::QueuedConnection);
    }
}

// A waiter on the outcome gets an answer even when _end never ran: exchange returns the old flag,
// and only false sets the empty result.
CameraViewfinder::~CameraViewfinder()
{
    // Closed with its window: nothing was taken.
    if (!std::exchange(_ended, true))
        _outcome.set(std::optional<QString>());
}

QVideoSink *CameraViewfinder::videoSink() const
{
    return _session.videoSink();
}

// Cancel, Escape and the window's close button all come here. During a recording the dialog stays
// open: stop() leads to _recordingStopped, which sees _cancelled, removes the file and ends with
// nothing.
void CameraViewfinder::reject()
{
    // A recording stops first; its file goes once it is closed.
    if (_recorder.recorderState() != QMediaRecorder::StoppedState) {
        _cancelled = true;
        _recorder.stop();
        return;
    }
    _end(std::optional<QString>());
}

void CameraViewfinder::_useCamera(const QCameraDevice &device)
{
    auto camera = std::make_unique<QCamera>(device);
    connect(camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString &text) {
        if (error != QCamera::NoError)
            _end(cameraFailure(text));
    });
    // A failure while the camera was being constructed came before the connection above, so it has
    // to be asked for.
    if (camera->error() != QCamera::NoError) {
        _end(cameraFailure(camera->errorString()));
        return;
    }
    _session.setCamera(camera.get());
    // The one shown before goes once the session has left it.
    _camera = std::move(camera);
    _camera->start();
}

void CameraViewfinder::_takePhoto()
{
    const QImage picture = _shown.toImage();
    // A frame that gives no image is ignored, and the dialog stays open for another try.
    if (picture.isNull())
        return;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    // Encoded in memory first, so a failed encoding leaves no partial file in the folder.
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "JPG")) {
        _end(Error{QStringLiteral("the photo could not be encoded")});
        return;
    }
    const Result<QString> folder = DocumentDownload::folder();
    if (!folder) {
        _end(Error{folder.error()});
        return;
    }
    const Result<QString> written = DocumentDownload::writeNewFile(
        capturePath(folder.value(), QStringLiteral("photo")) + QStringLiteral(".jpg"), jpeg);
    if (!written) {
        _end(Error{written.error()});
        return;
    }
    // The path reported is the one writeNewFile returned, not the one asked for.
    _end(std::optional<QString>(written.value()));
}

// Only asks the recorder to start or stop. The "Stop" text and the outcome follow from
// recorderStateChanged.
void CameraViewfinder::_toggleRecording()
{
    if (_recorder.recorderState() != QMediaRecorder::StoppedState) {
        // One stop is enough: the click is finished by the StoppedState handler, once the recorder
        // is done.
        _captureButton->setEnabled(false);
        _recorder.stop();
        return;
    }
    const Result<QString> folder = DocumentDownload::folder();
    if (!folder) {
        _end(Error{folder.error()});
        return;
    }
    // The recorder adds the extension of the container it writes.
    _recorder.setOutputLocation(QUrl::fromLocalFile(capturePath(folder.value(), QStringLiteral("video"))));
    _captureButton->setEnabled(false);
    _recorder.record();
}

void CameraViewfinder::_recordingStopped()
{
    // The requested location has no extension, so the file must be looked up under the name the
    // recorder really used.
    const QString path = _recorder.actualLocation().toLocalFile();
    if (_cancelled) {
        if (!path.isEmpty())
            QFile::remove(path);
        _end(std::optional<QString>());
        return;
    }
    // The recorder can stop without having written anything, so a missing file counts as a failed
    // recording.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        _end(Error{QStringLiteral("the video could not be recorded")});
        return;
    }
    // The recorder made the file with the usual mode; like every capture it is the owner's alone.
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner)) {
        // A video whose access could not be narrowed is removed rather than handed on.
        QFile::remove(path);
        _end(Error{QStringLiteral("cannot make ") + path + QStringLiteral(" private")});
        return;
    }
    _end(std::optional<QString>(path));
}

void CameraViewfinder::_end(Outcome outcome)
{
    if (std::exchange(_ended, true))
        return;
    // Read before the outcome is moved away. Only a success that holds a path is Accepted; a
    // cancel and an error are both Rejected.
    const bool taken = outcome.ok() && outcome.value();
    // Set before done(), which starts the dialog's deletion. With _ended already true, the
    // destructor would not set it.
    _outcome.set(std::move(outcome));
    done(taken ? Accepted : Rejected);
}
