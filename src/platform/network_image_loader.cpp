/*
 * Fetches pictures over HTTP, with a memory cache and one shared request for an address that
 * several callers want at the same time. The first wait that load hands out for an address starts
 * the download, later ones join it, and _finished stores the picture and signals them. Destroying
 * a wait withdraws it through _release, and the last one to go aborts the download.
 */
#include "platform/network_image_loader.h"

#include "shared/network/network_access.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>

Q_LOGGING_CATEGORY(lcImages, "orvane.images")

namespace {

NetworkImageLoader *&installed()
{
    static NetworkImageLoader *loader = nullptr;
    return loader;
}

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && !url.isRelative() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

ImageWait::ImageWait(NetworkImageLoader *loader, QUrl url, QObject *owner)
    : QObject(owner), _loader(loader), _url(std::move(url))
{
}

ImageWait::~ImageWait()
{
    if (_loader)
        _loader->_release(this);
}

NetworkImageLoader::NetworkImageLoader(QNetworkAccessManager &network, qsizetype memoryBytes, QObject *parent)
    : QObject(parent), _network(network), _memory(memoryBytes)
{
}

NetworkImageLoader::~NetworkImageLoader()
{
    for (Fetch &fetch : _fetches) {
        // Disconnected first because abort emits finished, which would run _finished and change
        // _fetches during this loop.
        fetch.reply->disconnect(this);
        fetch.reply->abort();
        fetch.reply->deleteLater();
    }
}

NetworkImageLoader &NetworkImageLoader::instance()
{
    // Lives as long as the shared client it uses.
    static NetworkImageLoader *shared = new NetworkImageLoader(networkAccess());
    return installed() ? *installed() : *shared;
}

void NetworkImageLoader::setInstance(NetworkImageLoader *loader)
{
    installed() = loader;
}

ImageWait *NetworkImageLoader::load(const QUrl &url, QObject *owner)
{
    auto *wait = new ImageWait(this, url, owner);
    if (!isWebAddress(url)) {
        // Queued so that the caller can connect to the wait after load returns. With the wait as
        // context, the call is dropped if the wait is destroyed first.
        QMetaObject::invokeMethod(
            wait, [wait] { emit wait->failed(QStringLiteral("not a web address: ") + wait->url().toString()); },
            Qt::QueuedConnection);
        return wait;
    }
    if (const QImage *held = _memory.object(url)) {
        // The picture is captured by value, as the cache may have let go of its entry by the time
        // the call runs.
        QMetaObject::invokeMethod(
            wait, [wait, image = *held] { emit wait->loaded(image); }, Qt::QueuedConnection);
        return wait;
    }
    if (!_fetches.contains(url))
        _start(url);
    _fetches[url].waits.append(wait);
    return wait;
}

void NetworkImageLoader::_start(const QUrl &url)
{
    QNetworkReply *reply = _network.get(QNetworkRequest(url));
    _fetches.insert(url, Fetch{reply, {}});
    connect(reply, &QNetworkReply::downloadProgress, this, [this, url](qint64 received, qint64 total) {
        // Walks a copy, since a handler may destroy its wait and so change the stored list through
        // _release.
        for (const QPointer<ImageWait> &wait : QList(_fetches.value(url).waits)) {
            if (wait)
                emit wait->progress(received, total);
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, url] { _finished(url); });
}

void NetworkImageLoader::_finished(const QUrl &url)
{
    // Taken out before any signal: a handler that destroys its wait then finds no entry to abort,
    // and one that loads the address again does not join a finished fetch.
    const Fetch fetch = _fetches.take(url);
    fetch.reply->deleteLater();
    QImage image;
    QString reason;
    if (fetch.reply->error() != QNetworkReply::NoError) {
        reason = fetch.reply->errorString();
    } else {
        image = QImage::fromData(fetch.reply->readAll());
        if (image.isNull())
            reason = QStringLiteral("not a picture");
    }
    qCDebug(lcImages).noquote() << "GET" << url.toString(QUrl::RemoveQuery) << "->"
                                << (image.isNull() ? reason : QStringLiteral("ok"));
    // The cost is the size of the decoded picture, not of the download.
    if (!image.isNull())
        _memory.insert(url, new QImage(image), image.sizeInBytes());
    for (const QPointer<ImageWait> &wait : fetch.waits) {
        if (!wait)
            continue;
        if (image.isNull())
            emit wait->failed(reason);
        else
            emit wait->loaded(image);
    }
}

void NetworkImageLoader::_release(ImageWait *wait)
{
    const auto found = _fetches.find(wait->url());
    if (found == _fetches.end())
        return;
    // A wait calls this from its destructor, when its QPointer is not yet null, so it is removed
    // by address. Entries already null go too, or they would keep an unwanted download running.
    found->waits.removeAll(wait);
    found->waits.removeAll(nullptr);
    if (!found->waits.isEmpty())
        return;
    QNetworkReply *reply = found->reply;
    // The entry and the connections go before abort, whose finished signal would otherwise reach
    // _finished with no entry left to take.
    _fetches.erase(found);
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}
