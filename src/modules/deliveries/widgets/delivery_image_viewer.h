#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

class QLabel;
class QStackedLayout;
class QStackedWidget;
class QToolButton;
class ImageWait;
class ProgressCircle;
class ZoomableImageView;

// One page of the viewer: a zoomable picture; while it loads a progress
// circle, determinate once the size is known; "Failed to load image" when
// it cannot be loaded.
class DeliveryImagePage : public QWidget {
    Q_OBJECT
public:
    enum class State { Loading, Shown, Failed };

    DeliveryImagePage(const QUrl &address, QWidget *parent = nullptr);

    State state() const { return _state; }
    // The share loaded; below 0 while the size is not known.
    double progress() const { return _progress; }
    ZoomableImageView *view() const { return _view; }
    QWidget *failedPanel() const { return _failed; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _setState(State state);

    QUrl _address;
    State _state = State::Loading;
    double _progress = -1;
    QPointer<ImageWait> _wait;
    QStackedLayout *_stack;
    QWidget *_loading;
    ProgressCircle *_spinner;
    ZoomableImageView *_view;
    QWidget *_failed;
};

// Every image of a delivery over the whole window: a pager starting at the
// tapped image, a close button, and below, with more than one image, the
// "i / n" counter that follows the page on view.
class DeliveryImageViewer : public QWidget {
    Q_OBJECT
public:
    DeliveryImageViewer(const QList<QUrl> &addresses, int index, QWidget *parent = nullptr);

    int currentIndex() const;
    int count() const;
    void showPage(int index);
    DeliveryImagePage *page(int index) const;
    QLabel *counter() const { return _counter; }
    QToolButton *closeButton() const { return _close; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return 1 << 20; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void _updateCounter();
    void _place();

    QStackedWidget *_pager;
    QToolButton *_close;
    QToolButton *_previous;
    QToolButton *_next;
    QWidget *_band;
    QLabel *_counter;
    QTimer _follow;
};
