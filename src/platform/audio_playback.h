#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

// One audio player. Opening is asynchronous: the length, the position, the
// state and a failure arrive as signals on the event loop. The application's
// is Qt Multimedia's, from the orvane_audio module loaded with the first
// player; tests install a scripted one.
class AudioPlayback : public QObject {
    Q_OBJECT
public:
    enum class State { Stopped, Playing, Paused, Completed };
    Q_ENUM(State)

    using Factory = std::function<std::unique_ptr<AudioPlayback>()>;

    // A new player from the installed factory, else Qt Multimedia's; without
    // the module, one that fails to open any source.
    static std::unique_ptr<AudioPlayback> create();
    // Tests: the factory every following create() uses; empty restores Qt's.
    static void setFactory(Factory factory);

    // A file on this machine.
    virtual void openFile(const QString &path) = 0;
    // Bytes held in memory; origin is where they came from (it names the format).
    virtual void openData(const QByteArray &bytes, const QUrl &origin) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(qint64 positionMs) = 0;

signals:
    void durationChanged(qint64 durationMs);
    void positionChanged(qint64 positionMs);
    void stateChanged(AudioPlayback::State state);
    // The source cannot be played.
    void failed(const QString &description);
};
