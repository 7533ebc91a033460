/*
 * Checks addresses and paths against fixed rules before handing them to the desktop services, and
 * keeps one replaceable launcher for the whole process.
 */
#include "platform/url_launcher.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace {

// A reference to the pointer, so that setInstance can assign it. The launcher is not owned: it
// must outlive its use or be replaced with null first.
UrlLauncher *&installed()
{
    static UrlLauncher *launcher = nullptr;
    return launcher;
}

} // namespace

UrlLauncher &UrlLauncher::instance()
{
    static UrlLauncher desktop;
    return installed() ? *installed() : desktop;
}

void UrlLauncher::setInstance(UrlLauncher *launcher)
{
    installed() = launcher;
}

bool UrlLauncher::isOpenable(const QUrl &url)
{
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return isWebAddress(url);
    // These have no host, so the path is what counts: tel:123 passes, a bare tel: does not.
    if (scheme == QLatin1String("mailto") || scheme == QLatin1String("tel"))
        return !url.path().isEmpty();
    // Other schemes are refused, file among them; local files go through openFile.
    return false;
}

bool UrlLauncher::isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.isRelative() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool UrlLauncher::isOpenableFile(const QString &path)
{
    const QFileInfo file(path);
    // isFile is false for folders and for paths that do not exist.
    return !path.isEmpty() && file.isAbsolute() && file.isFile();
}

bool UrlLauncher::canOpen(const QUrl &url) const
{
    return isOpenable(url);
}

bool UrlLauncher::open(const QUrl &url)
{
    return isOpenable(url) && QDesktopServices::openUrl(url);
}

bool UrlLauncher::openFile(const QString &path)
{
    return isOpenableFile(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
