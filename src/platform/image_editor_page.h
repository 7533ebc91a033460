#pragma once

#include "platform/titled_page.h"

#include <QImage>
#include <QLabel>
#include <QRect>
#include <QRubberBand>
#include <QToolButton>

// The picture editor: crops, turns and mirrors a picture. A drag over the
// picture marks the part to keep, the crop button keeps it. "Done" closes
// the page with the edited picture as JPEG bytes; going back closes it with
// nothing.
class ImageEditorPage : public TitledPage {
    Q_OBJECT
public:
    explicit ImageEditorPage(QImage image, QWidget *parent = nullptr);

    QImage image() const { return _image; }
    // The marked part, in picture pixels; empty when nothing is marked.
    QRect selection() const { return _selection; }
    void setSelection(const QRect &area);
    // Keeps only the marked part; nothing happens when nothing is marked.
    void crop();
    void rotate(int degrees);
    void flip();
    // The edited picture as JPEG; transparent parts become white.
    QByteArray jpegBytes() const;
    // Closes the page with the edited picture.
    void done();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _showImage();
    // Where the picture is drawn inside the view.
    QRect _shownArea() const;
    QPoint _toImage(const QPoint &viewPoint) const;
    QRect _toView(const QRect &imageArea) const;
    void _showSelection();

    QImage _image;
    QLabel *_view;
    QRubberBand *_band;
    QToolButton *_crop = nullptr;
    QRect _selection;
    QPoint _dragStart;
    bool _dragging = false;
};
