/*
 * Chooses the player behind create(). An installed factory comes first, then the maker found in
 * the audio module, then a player that fails every open. The factory is checked on each call,
 * while the module lookup runs once and its result is kept.
 */
#include "platform/audio_playback.h"

#include "platform/module_folders.h"

#include <QLoggingCategory>
#include <QMetaObject>

Q_LOGGING_CATEGORY(lcAudio, "orvane.audio")

namespace {

AudioPlayback::Factory &installedFactory()
{
    static AudioPlayback::Factory factory;
    return factory;
}

using Entry = AudioPlayback *(*)();

// The audio module's player maker, loaded with the first player; null without it.
Entry moduleEntry()
{
    // A null result is kept too, so a missing module is searched for and logged once.
    static const Entry entry = [] {
        const auto found = reinterpret_cast<Entry>(
            runtimeModuleEntry(runtimeModuleFolders(), QStringLiteral("orvane_audio"), "orvane_audio_playback"));
        if (!found)
            qCWarning(lcAudio) << "Audio cannot be played";
        return found;
    }();
    return entry;
}

// Without the module every source fails to open.
class NoAudioPlayback final : public AudioPlayback {
public:
    void openFile(const QString &) override { _fail(); }
    void openData(const QByteArray &, const QUrl &) override { _fail(); }
    void play() override {}
    void pause() override {}
    void seek(qint64) override {}

private:
    void _fail()
    {
        // Queued so that failed() comes after openFile() or openData() has returned; it is dropped
        // if the player is deleted first.
        QMetaObject::invokeMethod(
            this, [this] { emit failed(QStringLiteral("no audio playback on this machine")); }, Qt::QueuedConnection);
    }
};

} // namespace

std::unique_ptr<AudioPlayback> AudioPlayback::create()
{
    if (installedFactory())
        return installedFactory()();
    if (const Entry entry = moduleEntry())
        return std::unique_ptr<AudioPlayback>(entry());
    return std::make_unique<NoAudioPlayback>();
}

void AudioPlayback::setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}
