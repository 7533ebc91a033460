#pragma once

#include "platform/audio_playback.h"
#include "shared/utilities/result.h"

#include <QCoroTask>
#include <QFrame>
#include <QString>

#include <memory>
#include <optional>

class QLabel;
class QSlider;
class QStackedLayout;
class QToolButton;

// A card that plays one voice note: a slider, the position, a play/pause
// button and the length. A chat address is a stored file, fetched without
// any application header; a lead note's address answers with the audio as
// Base64 text and needs the bearer token, and the audio is played from a
// temporary file. Loading starts when the card is first shown.
class WindowsAudioPlayerWidget : public QFrame {
    Q_OBJECT
public:
    explicit WindowsAudioPlayerWidget(QString address, bool leadNote = false, QWidget *parent = nullptr);
    ~WindowsAudioPlayerWidget() override;

    // "m:ss" of the whole seconds: 0:00, 1:05, 12:30.
    static QString _formatDuration(qint64 milliseconds);

    // GET of a lead note's audio text; nothing when there is none to be had.
    QCoro::Task<std::optional<QString>> fetchLeadNoteVoice();

    // The address the card plays from.
    QString address() const { return _address; }
    bool isLoading() const { return _isLoading; }
    std::optional<QString> errorText() const { return _errorText; }
    AudioPlayback::State playerState() const { return _playerState; }
    // In whole seconds.
    int sliderMaximum() const;
    int sliderValue() const;
    QString positionText() const;
    QString lengthText() const;
    // The button's look: pause while playing, play otherwise.
    bool showsPause() const { return _playerState == AudioPlayback::State::Playing; }

    QSize sizeHint() const override { return {350, 100}; }

    void _togglePlayPause();

signals:
    // The card redrew after a change of its state.
    void changed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> _initAudio();
    void _loadVoiceNoteFromData(const QString &data);
    // The bytes in a new owner-only file of the temporary folder; its path.
    static Result<QString> _writeTempFile(const QByteArray &bytes);
    void _makePlayer();
    void _fail(const QString &text);
    void _redraw();

    QString _address;
    bool _leadNote;
    bool _started = false;
    bool _settingSlider = false;

    std::unique_ptr<AudioPlayback> _player;
    std::optional<qint64> _duration;
    qint64 _position = 0;
    AudioPlayback::State _playerState = AudioPlayback::State::Stopped;
    bool _isLoading = false;
    std::optional<QString> _errorText;

    QStackedLayout *_pages;
    QLabel *_error;
    QSlider *_slider;
    QLabel *_positionLabel;
    QToolButton *_playPause;
    QLabel *_lengthLabel;
};
