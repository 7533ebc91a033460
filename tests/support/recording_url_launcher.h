#pragma once

#include "platform/url_launcher.h"

#include <QList>
#include <QStringList>
#include <QUrl>

// Installed while it lives: keeps every address and file it is asked about and
// answers as the desktop launcher would, or no to everything when refusing.
class RecordingUrlLauncher : public UrlLauncher {
public:
    RecordingUrlLauncher() { UrlLauncher::setInstance(this); }
    ~RecordingUrlLauncher() override { UrlLauncher::setInstance(nullptr); }
    RecordingUrlLauncher(const RecordingUrlLauncher &) = delete;
    RecordingUrlLauncher &operator=(const RecordingUrlLauncher &) = delete;

    bool canOpen(const QUrl &url) const override
    {
        asked.append(url);
        return !refusing && isOpenable(url);
    }
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return !refusing && isOpenable(url);
    }
    bool openFile(const QString &path) override
    {
        files.append(path);
        return !refusing && isOpenableFile(path);
    }

    bool refusing = false;
    mutable QList<QUrl> asked;
    QList<QUrl> opened;
    QStringList files;
};
