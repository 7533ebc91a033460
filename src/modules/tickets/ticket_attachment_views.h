#pragma once

#include "shared/utilities/json.h"

#include <QFrame>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>

class ChewieVideoWidget;
class ProgressCircle;

// One attached picture, fetched through the shared network pictures and
// shown whole and centred in its box; a spinner while it loads, a
// broken-image sign when it cannot be loaded.
class TicketPicture : public QWidget {
    Q_OBJECT
public:
    enum class State { Loading, Shown, Broken };

    explicit TicketPicture(QString address, QWidget *parent = nullptr);

    const QString &address() const { return _address; }
    State state() const { return _state; }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void _settle(const QImage &image);

    QString _address;
    State _state = State::Loading;
    QImage _image;
    QPixmap _shown; // the picture at the box's size
    ProgressCircle *_spinner;
};

// One attached document: a paper clip, the file's name, its size in
// kilobytes and its media type.
class TicketDocumentEntry : public QWidget {
    Q_OBJECT
public:
    explicit TicketDocumentEntry(Json::Object file, QWidget *parent = nullptr);

    const Json::Object &file() const { return _file; }
    QString name() const;
    QString sizeLine() const;
    QString typeLine() const;

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Json::Object _file;
};

// The attachment panel of the ticket details: the pictures, the video tiles
// and the documents, each kind in the order of the ticket's list. A tap on
// an entry runs its handler; the video tiles themselves take no taps.
class TicketAttachmentsPanel : public QFrame {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void(const QString &address)> openImage;
        std::function<void(const QString &address)> openVideo;
        std::function<void(const Json::Object &file)> openDocument;
    };

    TicketAttachmentsPanel(const Json::Object &ticket, const QString &storageBase, Handlers handlers,
                           QWidget *parent = nullptr);

    QList<TicketPicture *> pictures() const { return _pictures; }
    QList<ChewieVideoWidget *> videos() const { return _videos; }
    QList<TicketDocumentEntry *> documents() const { return _documents; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Handlers _handlers;
    QList<TicketPicture *> _pictures;
    QList<ChewieVideoWidget *> _videos;
    QList<TicketDocumentEntry *> _documents;
};
