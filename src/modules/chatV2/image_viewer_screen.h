#pragma once

#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <optional>

class ProgressCircle;
class QAbstractButton;
class QLabel;
class QScrollArea;
class QToolButton;
class QVariantAnimation;
class ZoomableImageView;

// One chat message's images full screen on black: a page per image, turned
// by a drag or the arrow keys, each zoomable; a bar with the position and a
// download into the documents folder, and a strip of thumbnails when there
// is more than one image.
class ImageViewerScreen : public QWidget {
    Q_OBJECT
public:
    // images: texts (stored paths or full addresses) or maps with "imageUrl";
    // baseUrl goes before an entry that does not start with "http".
    ImageViewerScreen(Json::Array images, int initialIndex, QString baseUrl, QWidget *parent = nullptr);
    ~ImageViewerScreen() override;

    const Json::Array &images() const { return _images; }
    int initialIndex() const { return _initialIndex; }
    QString baseUrl() const { return _baseUrl; }
    int currentIndex() const { return _currentIndex; }
    bool isDownloading() const { return _isDownloading; }
    // The gallery's place in pages: a whole number while it rests.
    double pagePosition() const { return _position; }

    // The screen's parts.
    ZoomableImageView *page(int index) const { return _pages.value(index); }
    QLabel *titleLabel() const { return _title; }
    QToolButton *backButton() const { return _back; }
    QToolButton *downloadButton() const { return _download; }
    ProgressCircle *downloadSpinner() const { return _downloadSpinner; }
    // Null with a single image.
    QWidget *thumbnailStrip() const { return _strip; }
    QAbstractButton *thumbnail(int index) const { return _thumbnails.value(index); }

    // The address of an entry.
    QString _getImageUrl(const Json::Value &entry) const;
    QCoro::Task<> _downloadImage();
    void _showErrorSnackBar(const QString &text);
    void _showSuccessSnackBar(const QString &path);
    // Pages to the image in 300 ms.
    void animateToPage(int index);

signals:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _build();
    QWidget *_buildTopBar();
    QWidget *_buildStrip();
    void _refresh();
    void _setPosition(double position);
    void _layoutPages();
    // Pages by one in the direction of the arrow key; false when the key is not one.
    bool _pageByKey(int key);
    bool _pageFits(const ZoomableImageView *view) const;
    int _lastIndex() const { return std::max(0, int(_images.size()) - 1); }

    Json::Array _images;
    int _initialIndex;
    QString _baseUrl;
    int _currentIndex;
    bool _isDownloading = false;
    double _position;
    QVariantAnimation *_pageController;

    // A drag that may turn the page.
    struct Drag {
        QPoint from;
        double startPosition = 0;
        bool paging = false;
    };
    std::optional<Drag> _drag;

    QWidget *_gallery = nullptr;
    QList<ZoomableImageView *> _pages;
    QWidget *_topBar = nullptr;
    QToolButton *_back = nullptr;
    QLabel *_title = nullptr;
    QToolButton *_download = nullptr;
    ProgressCircle *_downloadSpinner = nullptr;
    QWidget *_strip = nullptr;
    QScrollArea *_stripScroll = nullptr;
    QList<QAbstractButton *> _thumbnails;
};
