#pragma once

#include <QHash>
#include <QPixmap>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>

class QVBoxLayout;

// A stored picture fetched through the shared network pictures, cropped to
// fill its square; a broken-image sign when it cannot be loaded.
class TicketThumbnail : public QWidget {
    Q_OBJECT
public:
    enum class State { Loading, Shown, Broken };

    static constexpr int side = 100;

    explicit TicketThumbnail(QUrl address, QWidget *parent = nullptr);

    const QUrl &address() const { return _address; }
    State state() const { return _state; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QUrl _address;
    State _state = State::Loading;
    QPixmap _shown;
};

// The attachment section of the ticket edit form: under its heading the
// framed box with the tile that opens the attachment sheet, then one row per
// kept image (from storage), new image (its file), kept file and new
// document (by display name), each with a red remove button.
class TicketEditAttachmentBox : public QWidget {
    Q_OBJECT
public:
    enum class List { KeptImages, NewImages, KeptFiles, NewDocuments };
    using RemoveHandler = std::function<void(List list, qsizetype index)>;

    static constexpr QSize previewSize{TicketThumbnail::side, TicketThumbnail::side};

    // storageBase: the base address followed by "storage/".
    TicketEditAttachmentBox(QString storageBase, std::function<void()> onOpenSheet, RemoveHandler onRemove,
                            QWidget *parent = nullptr);

    // Draws the rows anew; kept files by their stored paths.
    void show(const QStringList &keptImages, const QStringList &newImages, const QStringList &keptFiles,
              const QStringList &newDocuments);

    // Where a stored image is fetched: the storage address and the path, read
    // as a web address, characters it may not hold percent-encoded.
    static QUrl storedImageAddress(const QString &storageBase, const QString &path);

private:
    QString _storageBase;
    RemoveHandler _onRemove;
    QVBoxLayout *_rows;
    // The previews of the listed new images, by path.
    QHash<QString, QPixmap> _previews;
};
