/*
 * Lets tests run code that picks files or takes pictures without a dialog or a device: each call
 * is logged with its arguments and gets the preset answer at once. Set the answer before the code
 * under test makes its call. The destructors clear the installed instance and do not restore an
 * earlier one, so two fakes of the same kind must not overlap.
 */
#pragma once

// Recording stand-ins for the file picker and the camera; each installs
// itself as the run's one while it lives.
#include "platform/camera_capture.h"
#include "platform/file_picker.h"

#include <QList>

class RecordingFilePicker : public FilePicker {
public:
    RecordingFilePicker() { FilePicker::setInstance(this); }
    ~RecordingFilePicker() override { FilePicker::setInstance(nullptr); }
    RecordingFilePicker(const RecordingFilePicker &) = delete;
    RecordingFilePicker &operator=(const RecordingFilePicker &) = delete;

    QCoro::Task<std::optional<QStringList>> pick(Request request, QPointer<QObject> context) override
    {
        requests.append(request);
        contexts.append(context);
        co_return std::optional<QStringList>(answer);
    }

    // What every pick answers.
    std::optional<QStringList> answer;
    QList<Request> requests;
    // Has the same order as requests; an entry turns null when its object is destroyed.
    QList<QPointer<QObject>> contexts;
};

class RecordingCamera : public CameraCapture {
public:
    RecordingCamera() { CameraCapture::setInstance(this); }
    ~RecordingCamera() override { CameraCapture::setInstance(nullptr); }
    RecordingCamera(const RecordingCamera &) = delete;
    RecordingCamera &operator=(const RecordingCamera &) = delete;

    QCoro::Task<Result<std::optional<QString>>> capture(Mode mode, QPointer<QObject>) override
    {
        modes.append(mode);
        co_return Result<std::optional<QString>>(answer);
    }

    // What every capture answers.
    Result<std::optional<QString>> answer = std::optional<QString>();
    QList<Mode> modes;
};
