#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <optional>

class ImageWait;
class ProgressCircle;

// One picture that zooms by wheel, pinch, double-click and keys and pans by
// dragging, between a share of the scale at which it fits the view and a
// multiple of the scale at which it covers it. While the picture loads a
// spinner turns; a picture that cannot be loaded shows a broken-image sign.
class ZoomableImageView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        double minOfFit = 1.0;   // smallest scale, times the fit scale
        double maxOfCover = 3.0; // largest scale, times the cover scale
        QColor background = Qt::black;
        QColor spinner = Qt::white;
    };
    enum class State { Empty, Loading, Shown, Broken };

    explicit ZoomableImageView(Options options, QWidget *parent = nullptr);

    // Fetches the picture through the shared network pictures.
    void load(const QUrl &address);
    void setImage(const QImage &image);

    State state() const { return _state; }
    QSize imageSize() const { return _image.size(); }
    double scale() const { return _scale; }
    double fitScale() const;
    double coverScale() const;
    double minScale() const { return _options.minOfFit * fitScale(); }
    double maxScale() const { return _options.maxOfCover * coverScale(); }
    // Where the scaled picture lies in the view.
    QRectF pictureRect() const;

    // Scales to the value (held within the bounds), keeping the picture's
    // point under the anchor where it is.
    void zoomTo(double scale, QPointF anchor);
    void zoomBy(double factor, QPointF anchor) { zoomTo(_scale * factor, anchor); }
    // Back to the whole picture in view.
    void fit();

signals:
    void stateChanged(ZoomableImageView::State state);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _dropWait();
    void _setState(State state);
    void _moveTo(QPointF offset);
    void _panBy(QPointF delta) { _moveTo(_offset + delta); }
    // Keeps the picture centred along a side it does not fill and its edges
    // outside the view along a side it overfills.
    QPointF _bounded(QPointF offset) const;
    void _updateCursor();
    void _paintPicture(QPainter &painter, const QRect &area);

    Options _options;
    State _state = State::Empty;
    QImage _image;
    double _scale = 1;
    bool _fitted = true; // follows the view's size until the user zooms
    QPointF _offset;     // the picture's top left in the view
    std::optional<QPointF> _dragFrom;
    QPointF _dragOffset;
    QPointer<ImageWait> _wait;
    ProgressCircle *_spinner;
    // The picture at the shown scale, drawn as it is once the zoom rests;
    // while it changes, frames scale the visible part on the fly.
    QImage _scaled;
    double _scaledFor = 0;
    QTimer _rest;
};
