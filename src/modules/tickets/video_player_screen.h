#pragma once

#include "platform/titled_page.h"

#include <QPointer>
#include <QWidget>

class QLabel;

// A ticket's video as a tile. Nothing plays video on the desktop: the tile
// says "Not Supported", in a box 0.8 of the window's width wide and 0.6 of
// that high, narrower where its place is narrower.
class ChewieVideoWidget : public QWidget {
    Q_OBJECT
public:
    explicit ChewieVideoWidget(QWidget *parent = nullptr);

    bool ready() const { return _ready; }
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, height()}; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _initializePlayer();

    bool _ready = false;
    QLabel *_label;
    QPointer<QWidget> _window;
};

// The page a video tile opens: "Video Player" over one tile. It keeps the
// video's address and shows nothing of it.
class VideoPlayerScreen : public TitledPage {
    Q_OBJECT
public:
    explicit VideoPlayerScreen(QString address, QWidget *parent = nullptr);

    const QString &address() const { return _address; }
    ChewieVideoWidget *tile() const { return _tile; }

private:
    QString _address;
    ChewieVideoWidget *_tile;
};
