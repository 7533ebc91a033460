#include "support/fake_audio_playback.h"

void FakeAudioPlayback::openFile(const QString &path)
{
    calls.append(QStringLiteral("openFile ") + path);
    openedFile = path;
    _opened();
}

void FakeAudioPlayback::openData(const QByteArray &bytes, const QUrl &)
{
    calls.append(QStringLiteral("openData %1 bytes").arg(bytes.size()));
    openedData = bytes;
    _opened();
}

void FakeAudioPlayback::_opened()
{
    if (!lengthOnOpen)
        return;
    QMetaObject::invokeMethod(
        this, [this, length = *lengthOnOpen] { emit durationChanged(length); }, Qt::QueuedConnection);
}

FakeAudioPlayers::FakeAudioPlayers(std::optional<qint64> lengthOnOpen)
{
    AudioPlayback::setFactory([this, lengthOnOpen] {
        auto player = std::make_unique<FakeAudioPlayback>();
        player->lengthOnOpen = lengthOnOpen;
        made.append(player.get());
        return std::unique_ptr<AudioPlayback>(std::move(player));
    });
}

FakeAudioPlayers::~FakeAudioPlayers()
{
    AudioPlayback::setFactory({});
}
