#pragma once

#include <QString>
#include <QWidget>

class QToolButton;
class ZoomableImageView;

// One picture of an employee note on its own page: a bar with a close button
// over the picture on white, zoomable from 0.8 of the scale at which it fits
// to twice the scale at which it covers. Only picture addresses are fetched;
// any other shows the broken-image sign.
class ImageDetailScreen : public QWidget {
    Q_OBJECT
public:
    explicit ImageDetailScreen(QString address, QWidget *parent = nullptr);

    const QString &address() const { return _address; }
    ZoomableImageView *viewer() const { return _viewer; }
    QToolButton *closeButton() const { return _close; }

private:
    const QString _address;
    ZoomableImageView *_viewer;
    QToolButton *_close;
};
