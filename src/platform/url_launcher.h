#pragma once

#include <QString>
#include <QUrl>

// Opens addresses and files outside the client, with the system's application
// for them. Only absolute http, https, mailto and tel addresses are opened.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;

    // Whether open() would hand the address on.
    virtual bool canOpen(const QUrl &url) const;
    // True when the system took the address.
    virtual bool open(const QUrl &url);
    // Opens a file the client wrote itself (an absolute path to an existing
    // file); true when the system took it.
    virtual bool openFile(const QString &path);

    // The launcher of the run; tests install their own (null: the desktop one).
    static UrlLauncher &instance();
    static void setInstance(UrlLauncher *launcher);

    // The rules the desktop launcher applies.
    static bool isOpenable(const QUrl &url);
    static bool isOpenableFile(const QString &path);
    // An absolute http or https address with a host.
    static bool isWebAddress(const QUrl &url);
};
