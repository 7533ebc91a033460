// The entry point of the orvane_audio module: Qt Multimedia's player, the
// only code that links Qt Multimedia, loaded with the first audio player.
#include "platform/audio_playback.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QMediaPlayer>

namespace {

// Qt Multimedia's player with its own audio output.
class MediaAudioPlayback final : public AudioPlayback {
public:
    // Translates the player's signals into those of AudioPlayback. Durations and positions pass
    // through unchanged, in milliseconds.
    MediaAudioPlayback()
    {
        _player.setAudioOutput(&_output);
        connect(&_player, &QMediaPlayer::durationChanged, this, &AudioPlayback::durationChanged);
        connect(&_player, &QMediaPlayer::positionChanged, this, &AudioPlayback::positionChanged);
        connect(&_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
            switch (state) {
            case QMediaPlayer::PlayingState: emit stateChanged(State::Playing); break;
            case QMediaPlayer::PausedState: emit stateChanged(State::Paused); break;
            case QMediaPlayer::StoppedState:
                // The player reports StoppedState both at the end of the audio and after a stop,
                // so the media status tells the two apart.
                emit stateChanged(_player.mediaStatus() == QMediaPlayer::EndOfMedia ? State::Completed
                                                                                    : State::Stopped);
                break;
            }
        });
        connect(&_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            // Covers a stop reported before the status changes: Stopped goes out first, then
            // Completed from here. In the other order both handlers send Completed, so a listener
            // must accept it twice.
            if (status == QMediaPlayer::EndOfMedia)
                emit stateChanged(State::Completed);
        });
        connect(&_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
            emit failed(text.isEmpty() ? QStringLiteral("the audio cannot be played") : text);
        });
    }

    ~MediaAudioPlayback() override
    {
        // The player reads the buffer until it stops.
        _player.stop();
        _player.setSource(QUrl());
    }

    void openFile(const QString &path) override
    {
        if (!_available())
            return;
        _player.setSource(QUrl::fromLocalFile(path));
    }

    void openData(const QByteArray &bytes, const QUrl &origin) override
    {
        if (!_available())
            return;
        // The order matters: the player lets go of the old data first, and QBuffer refuses setData
        // while it is open.
        _player.stop();
        _buffer.close();
        _buffer.setData(bytes);
        _buffer.open(QIODevice::ReadOnly);
        // The audio is read from the buffer; the origin only helps the player tell what kind of
        // media it is.
        _player.setSourceDevice(&_buffer, origin);
    }

    void play() override { _player.play(); }
    void pause() override { _player.pause(); }
    void seek(qint64 positionMs) override { _player.setPosition(positionMs); }

private:
    bool _available()
    {
        if (_player.isAvailable())
            return true;
        // Queued, so the failure arrives after openFile or openData has returned, and is dropped
        // if this object is gone by then.
        QMetaObject::invokeMethod(
            this, [this] { emit failed(QStringLiteral("no audio playback on this machine")); }, Qt::QueuedConnection);
        return false;
    }

    // Members are destroyed in reverse order, so the player goes before the output and the buffer
    // it uses. Keep it declared last.
    QBuffer _buffer;
    QAudioOutput _output;
    QMediaPlayer _player;
};

} // namespace

// C linkage keeps the exported name unmangled, so it can be looked up by that name in the loaded
// module. The object has no parent and belongs to the caller.
extern "C" Q_DECL_EXPORT AudioPlayback *orvane_audio_playback()
{
    return new MediaAudioPlayback;
}
