#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QNetworkReply;

// A picture of the home screen: a built-in asset or a server file. A picture
// that is missing shows a neutral placeholder; one that fails to load, a
// broken-image icon.
class HomePicture : public QObject {
    Q_OBJECT
public:
    // Paths starting with "assets/" name bundled pictures; other relative
    // paths are fetched from the storage address over http or https. A path
    // that is absolute or climbs with ".." is never opened.
    HomePicture(const QString &path, const QString &storageUrl, QObject *parent = nullptr);

    // The resource of a bundled picture of that name; empty when there is none.
    static QString bundledPicture(const QString &path);

    enum class State { Loading, Loaded, Placeholder, Broken };
    State state() const { return _state; }
    const QPixmap &pixmap() const { return _pixmap; }

    // Paints the picture cropped to fill the rectangle, or its stand-in.
    void paint(QPainter &painter, const QRectF &area) const;

signals:
    void changed();

private:
    State _state = State::Loading;
    QPixmap _pixmap;
    QPointer<QNetworkReply> _reply;
};

// One carousel page: the front page full size on a gradient of the main
// colour with its position badge; the others at 90 % on grey.
class CarouselImagePage : public QWidget {
    Q_OBJECT
public:
    CarouselImagePage(const QString &path, const QString &storageUrl, int position, int count,
                      QWidget *parent = nullptr);

    void setFront(bool front);
    bool isFront() const { return _front; }
    int position() const { return _position; }
    // "2/3": the position counted from 1 and the number of pictures.
    QString badgeText() const;
    HomePicture *picture() const { return _picture; }

    QSize sizeHint() const override { return QSize(560, 260); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HomePicture *_picture;
    int _position;
    int _count;
    bool _front = false;
};

// The panel of a single server picture: the picture over a faint copy of
// itself, and under it "Featured Service".
class SingleImageView : public QWidget {
    Q_OBJECT
public:
    SingleImageView(const QString &path, const QString &storageUrl, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(600, 300); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HomePicture *_picture;
};
