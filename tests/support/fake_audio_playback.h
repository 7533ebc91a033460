// A scripted audio player in place of Qt Multimedia's, for every screen that
// shows a voice-note card.
#pragma once

#include "platform/audio_playback.h"

#include <QList>
#include <QPointer>
#include <QStringList>

// Records what the card asks of it; the test reports length, position,
// state and failures in its place.
class FakeAudioPlayback : public AudioPlayback {
    Q_OBJECT
public:
    // The calls in order: "openFile <path>", "openData <n> bytes", "play", "pause", "seek <ms>".
    QStringList calls;
    QByteArray openedData;

    void openFile(const QString &path) override;
    void openData(const QByteArray &bytes, const QUrl &origin) override;
    void play() override { calls.append(QStringLiteral("play")); }
    void pause() override { calls.append(QStringLiteral("pause")); }
    void seek(qint64 positionMs) override { calls.append(QStringLiteral("seek %1").arg(positionMs)); }

    void reportDuration(qint64 ms) { emit durationChanged(ms); }
    void reportPosition(qint64 ms) { emit positionChanged(ms); }
    void reportState(State state) { emit stateChanged(state); }
    void reportFailure(const QString &description) { emit failed(description); }
};

// Installs fake players while it lives: every card that starts loading meanwhile gets one.
class FakeAudioPlayers {
public:
    FakeAudioPlayers();
    ~FakeAudioPlayers();
    FakeAudioPlayers(const FakeAudioPlayers &) = delete;
    FakeAudioPlayers &operator=(const FakeAudioPlayers &) = delete;

    // Every player made, in order; null once its card released it.
    QList<QPointer<FakeAudioPlayback>> made;
    FakeAudioPlayback *last() const { return made.isEmpty() ? nullptr : made.last().data(); }
};
