/*
 * Records playback requests as text and hands out recording players through the process-wide
 * factory.
 */
#include "support/fake_audio_playback.h"

void FakeAudioPlayback::openFile(const QString &path)
{
    calls.append(QStringLiteral("openFile ") + path);
}

void FakeAudioPlayback::openData(const QByteArray &bytes, const QUrl &)
{
    calls.append(QStringLiteral("openData %1 bytes").arg(bytes.size()));
    openedData = bytes;
}

FakeAudioPlayers::FakeAudioPlayers()
{
    // The factory captures this object, so the destructor has to replace it. The list keeps
    // guarded pointers only; the caller owns the player.
    AudioPlayback::setFactory([this] {
        auto player = std::make_unique<FakeAudioPlayback>();
        made.append(player.get());
        return std::unique_ptr<AudioPlayback>(std::move(player));
    });
}

FakeAudioPlayers::~FakeAudioPlayers()
{
    AudioPlayback::setFactory({});
}
