#pragma once

#include <QUrl>
#include <QWidget>

class QToolButton;
class ZoomableImageView;

// One attached picture of a ticket over a page darkened with black at 80 %:
// the picture on white, zoomable from 0.8 of the scale at which it fits to
// twice the scale at which it covers, and a cross near the top right corner
// that closes the page, as Escape does.
class TicketImagePage : public QWidget {
    Q_OBJECT
public:
    explicit TicketImagePage(const QUrl &address, QWidget *parent = nullptr);

    ZoomableImageView *viewer() const { return _viewer; }
    QToolButton *closeButton() const { return _close; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _closePage();

    ZoomableImageView *_viewer;
    QToolButton *_close;
};
