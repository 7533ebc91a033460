#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class NetworkImageLoader;

// One owner's wait for a network picture. It is a child of its owner:
// deleting either ends the wait. Every signal comes from the event loop.
class ImageWait : public QObject {
    Q_OBJECT
public:
    ~ImageWait() override;

    QUrl url() const { return _url; }

signals:
    // Bytes received so far; total is -1 while the size is not known.
    void progress(qint64 received, qint64 total);
    void loaded(const QImage &image);
    void failed(const QString &reason);

private:
    friend class NetworkImageLoader;
    ImageWait(NetworkImageLoader *loader, QUrl url, QObject *owner);

    QPointer<NetworkImageLoader> _loader;
    QUrl _url;
};

// Fetches pictures by their web address with a plain GET (no token, no
// application headers). Owners waiting for one address share one request;
// a request nobody waits for any more is aborted. Decoded pictures are kept
// in memory for the run, up to a total size.
class NetworkImageLoader : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype defaultMemoryBytes = qsizetype(64) << 20;

    explicit NetworkImageLoader(QNetworkAccessManager &network, qsizetype memoryBytes = defaultMemoryBytes,
                                QObject *parent = nullptr);
    ~NetworkImageLoader() override;

    // The loader of the run, over the shared HTTP client; tests install
    // their own (null: the shared one).
    static NetworkImageLoader &instance();
    static void setInstance(NetworkImageLoader *loader);

    // Starts or joins the fetch of the address for the owner. Only absolute
    // http and https addresses are fetched; any other fails without a request.
    ImageWait *load(const QUrl &url, QObject *owner);

private:
    friend class ImageWait;
    struct Fetch {
        QNetworkReply *reply = nullptr;
        QList<QPointer<ImageWait>> waits;
    };

    void _start(const QUrl &url);
    void _finished(const QUrl &url);
    void _release(ImageWait *wait);

    QNetworkAccessManager &_network;
    QHash<QUrl, Fetch> _fetches;
    QCache<QUrl, QImage> _memory;
};
