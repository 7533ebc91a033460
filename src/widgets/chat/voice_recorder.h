#pragma once

#include <QToolButton>

// The microphone button wherever a voice note could be recorded. Nothing is
// recorded on the desktop: a press only says so on the debug console.
class VoiceRecorder : public QToolButton {
    Q_OBJECT
public:
    explicit VoiceRecorder(QWidget *parent = nullptr);

    void _startRecording();
};
