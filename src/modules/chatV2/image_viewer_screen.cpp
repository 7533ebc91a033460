/*
 * Shows a list of pictures as a row of full-size pages under a top bar, with a thumbnail strip
 * when there is more than one. One fractional number, _position, places the gallery: the page
 * animation and sideways drags both feed it through _setPosition, which lays out the pages and,
 * when the nearest page changes, emits changed so that _refresh updates the title, buttons and
 * strip. Key and mouse events of the page views pass through eventFilter first, which decides
 * whether the gallery or the picture gets them. The download runs as a coroutine beside this and
 * reports through _isDownloading and the same changed signal.
 */
#include "modules/chatV2/image_viewer_screen.h"

#include "Api/api_client.h"
#include "modules/chatV2/chat_logging.h"
#include "modules/chatV2/chat_protocol.h"
#include "platform/device_feedback.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/network_image_loader.h"
#include "platform/progress_circle.h"
#include "shared/utilities/document_download.h"
#include "shared/utilities/messenger.h"
#include "widgets/image_viewer/zoomable_image_view.h"
#include "widgets/text/plain_label.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QToolButton>
#include <QVariantAnimation>

#include <algorithm>

#include <cmath>

namespace {

constexpr int topBarHeight = 60;
// A thumbnail with its margins takes 10 + 60 + 10 = 80 pixels across, and the strip is as high as
// that sum, so these values belong together.
constexpr int stripHeight = 80;
constexpr int thumbnailSize = 60;
constexpr int thumbnailMargin = 10;
// A drag this share of the width turns the page; beyond the ends it moves at this share of the pointer.
constexpr double turnShare = 0.15;
constexpr double edgeResistance = 0.3;
// Pixels a pressed pointer must move sideways before the press counts as a drag of the gallery.
constexpr int dragSlop = 10;

const QColor barGround = QColor(0, 0, 0, 138);
const QColor darkGrey = QColor::fromRgba(0xFF424242);

// One picture of the strip: cropped to fill, its corners rounded, framed in
// white while it is the page shown.
class Thumbnail : public QAbstractButton {
public:
    // The picture arrives later through one of two signals; until then paintEvent draws the grey
    // ground. Either outcome releases the wait object with deleteLater, because it is still
    // emitting when the handler runs.
    Thumbnail(const QUrl &address, QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("thumbnail"));
        setFixedSize(thumbnailSize, thumbnailSize);
        setCursor(Qt::PointingHandCursor);
        setCheckable(true);
        ImageWait *wait = NetworkImageLoader::instance().load(address, this);
        connect(wait, &ImageWait::loaded, this, [this, wait](const QImage &image) {
            _image = image;
            // A load can also succeed with a null image; that counts as broken, just like a failed
            // load.
            _broken = image.isNull();
            setProperty("broken", _broken);
            wait->deleteLater();
            update();
        });
        connect(wait, &ImageWait::failed, this, [this, wait] {
            _broken = true;
            setProperty("broken", true);
            wait->deleteLater();
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF outer = QRectF(rect());
        const QRectF inner = outer.adjusted(2, 2, -2, -2);
        QPainterPath clip;
        clip.addRoundedRect(inner, 6, 6);
        painter.save();
        painter.setClipPath(clip);
        if (_image.isNull()) {
            painter.fillRect(inner, darkGrey);
            if (_broken) {
                const QPixmap sign = MaterialIcon::pixmap(MaterialIcon::brokenImage, 20, Qt::white);
                // The size in logical pixels is what the painter's coordinates use; on a dense
                // screen the raw pixel size would be larger and push the sign off centre.
                const QSizeF size = sign.deviceIndependentSize();
                painter.drawPixmap(inner.center() - QPointF(size.width() / 2, size.height() / 2), sign);
            }
        } else {
            // Cropped to fill the square.
            const QSizeF source = _image.size();
            // The largest centred square of the source is used: a 400 x 300 picture has side 300
            // and is cropped from x = 50, y = 0.
            const double side = std::min(source.width(), source.height());
            const QRectF crop((source.width() - side) / 2, (source.height() - side) / 2, side, side);
            painter.drawImage(inner, _image, crop);
        }
        painter.restore();
        if (isChecked()) {
            painter.setPen(QPen(Qt::white, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(outer.adjusted(1, 1, -1, -1), 8, 8);
        }
    }

private:
    QImage _image;
    bool _broken = false;
};

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// "image_<ms>.jpg" in the documents folder; a later stamp while that name is taken.
Result<QString> saveImage(const QByteArray &bytes)
{
    const QString folder = documentsFolder();
    // Qt returns an empty path when it cannot determine the folder. The folder is created when it
    // does not exist yet.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return Error{QStringLiteral("no documents folder")};
    qint64 stamp = QDateTime::currentMSecsSinceEpoch();
    QString path;
    do {
        // The stamp goes up by one per try, so a taken image_1000.jpg leads to image_1001.jpg. The
        // separate link test is needed because exists() follows links and reports false for one
        // whose target is gone.
        path = folder + QStringLiteral("/image_") + QString::number(stamp++) + QStringLiteral(".jpg");
    } while (QFileInfo::exists(path) || QFileInfo(path).isSymLink());
    return DocumentDownload::writeNewFile(path, bytes);
}

} // namespace

// The initialisers depend on the order of the members in the class: _lastIndex() reads _images,
// and _position starts from _currentIndex. The start page is clamped, so index 7 of 3 images opens
// page 2 and an empty list gives 0, while initialIndex() still returns the number passed in.
ImageViewerScreen::ImageViewerScreen(Json::Array images, int initialIndex, QString baseUrl, QWidget *parent)
    : QWidget(parent), _images(std::move(images)), _initialIndex(initialIndex), _baseUrl(std::move(baseUrl)),
      _currentIndex(std::clamp(initialIndex, 0, _lastIndex())), _position(_currentIndex),
      _pageController(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("ImageViewerScreen"));
    setAutoFillBackground(true);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, Qt::black);
    setPalette(shade);
    setFocusPolicy(Qt::StrongFocus);
    _pageController->setDuration(300);
    QEasingCurve easeInOut(QEasingCurve::BezierSpline);
    easeInOut.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    _pageController->setEasingCurve(easeInOut);
    // While it runs, the animation drives the same _setPosition as a drag does, so title, strip
    // and focus follow in both cases.
    connect(_pageController, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { _setPosition(value.toDouble()); });
    // The page rests exactly where it was sent.
    connect(_pageController, &QVariantAnimation::finished, this,
            [this] { _setPosition(_pageController->endValue().toDouble()); });
    // The widgets must exist before the first _refresh, which writes to the title and the buttons
    // without a null check. That first call is also what gives the back button its icon.
    _build();
    connect(this, &ImageViewerScreen::changed, this, &ImageViewerScreen::_refresh);
    _refresh();
}

ImageViewerScreen::~ImageViewerScreen()
{
    // Ends a running page turn while the members its handlers use still exist; the animation
    // itself is a child and is deleted later, by the base class.
    _pageController->stop();
}

// Takes a text as it is, or the "imageUrl" of a map; a map without that key and other kinds of
// value are turned into text whole. The base is put directly before an address that does not begin
// with lower-case "http", and no slash is added between the two.
QString ImageViewerScreen::_getImageUrl(const Json::Value &entry) const
{
    QString address;
    if (entry.is_string()) {
        address = Json::toQString(entry.get_string());
    } else if (const Json::Object *map = entry.if_object()) {
        const Json::Value *url = map->if_contains("imageUrl");
        address =
            url ? (url->is_string() ? Json::toQString(url->get_string()) : QString::fromStdString(Json::mapText(*url)))
                : QString::fromStdString(Json::mapText(entry));
    } else {
        address = QString::fromStdString(Json::mapText(entry));
    }
    return address.startsWith(QLatin1String("http")) ? address : _baseUrl + address;
}

// Creates a page view per image and starts its loading at once, not when the page is first
// reached. Pages and thumbnails keep the order of _images, so one index serves all three.
void ImageViewerScreen::_build()
{
    _gallery = new QWidget(this);
    _gallery->setObjectName(QStringLiteral("gallery"));
    for (std::size_t i = 0; i < _images.size(); ++i) {
        auto *view = new ZoomableImageView({1.0, 3.0, Qt::black, Qt::white}, _gallery);
        view->setProperty("heroTag", QStringLiteral("image_") + QString::number(i));
        // Lets eventFilter see the view's keys and mouse events before the view does.
        view->installEventFilter(this);
        view->load(QUrl(_getImageUrl(_images[i])));
        _pages.append(view);
    }
    _topBar = _buildTopBar();
    if (_images.size() > 1)
        _strip = _buildStrip();
}

QWidget *ImageViewerScreen::_buildTopBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("viewerBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    // The colour is written with its alpha, as #8a000000 (138 is 0x8a); the plain colour name
    // would drop it and make the bar opaque. The #viewerBar selector keeps the ground off the
    // buttons inside.
    bar->setStyleSheet(QStringLiteral("#viewerBar { background: %1; }").arg(barGround.name(QColor::HexArgb)));
    bar->setFixedHeight(topBarHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 4, 0);
    _back = new QToolButton(bar);
    _back->setObjectName(QStringLiteral("back"));
    _back->setAutoRaise(true);
    _back->setIconSize(QSize(24, 24));
    _back->setFixedSize(48, 48);
    _back->setCursor(Qt::PointingHandCursor);
    _back->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"));
    connect(_back, &QToolButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->close(this);
    });
    row->addWidget(_back);
    _title = new PlainLabel(bar);
    _title->setObjectName(QStringLiteral("viewerTitle"));
    _title->setAlignment(Qt::AlignCenter);
    QFont font = _title->font();
    font.setPixelSize(16);
    _title->setFont(font);
    _title->setStyleSheet(QStringLiteral("color: white;"));
    row->addWidget(_title, 1);
    // Button and progress circle share this box of fixed size. It is as wide as the back button,
    // which keeps the title centred, and the title does not move when one of the two is hidden.
    auto *end = new QWidget(bar);
    end->setFixedSize(48, 48);
    _download = new QToolButton(end);
    _download->setObjectName(QStringLiteral("download"));
    _download->setAutoRaise(true);
    _download->setFixedSize(48, 48);
    _download->setIconSize(QSize(24, 24));
    _download->setIcon(MaterialIcon::icon(MaterialIcon::download, 24, Qt::white));
    _download->setCursor(Qt::PointingHandCursor);
    _download->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"));
    _download->setToolTip(QStringLiteral("Download"));
    connect(_download, &QToolButton::clicked, this, [this] { _downloadImage(); });
    _downloadSpinner = new ProgressCircle(20, 2, Qt::white, end);
    // Centres the 20 pixel circle in the 48 pixel box: (48 - 20) / 2 = 14.
    _downloadSpinner->move(14, 14);
    _downloadSpinner->hide();
    row->addWidget(end);
    return bar;
}

QWidget *ImageViewerScreen::_buildStrip()
{
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("thumbnailStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral("#thumbnailStrip { background: %1; }").arg(barGround.name(QColor::HexArgb)));
    strip->setFixedHeight(stripHeight);
    auto *outer = new QHBoxLayout(strip);
    outer->setContentsMargins(0, 0, 0, 0);
    _stripScroll = new QScrollArea(strip);
    _stripScroll->setFrameShape(QFrame::NoFrame);
    _stripScroll->setWidgetResizable(true);
    _stripScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip has no visible scroll bar: the bar exists when needed but has a height of zero, so
    // the scroll area can still be moved.
    _stripScroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
                       "QScrollBar:horizontal { height: 0px; }"));
    auto *row = new QWidget(_stripScroll);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    for (std::size_t i = 0; i < _images.size(); ++i) {
        auto *thumbnail = new Thumbnail(QUrl(_getImageUrl(_images[i])), row);
        thumbnail->setProperty("index", int(i));
        connect(thumbnail, &QAbstractButton::clicked, this, [this, i] { animateToPage(int(i)); });
        // The margin goes on both sides, so neighbouring thumbnails stand 20 pixels apart while
        // the first stands 10 from the edge.
        line->addSpacing(thumbnailMargin);
        line->addWidget(thumbnail);
        line->addSpacing(thumbnailMargin);
        _thumbnails.append(thumbnail);
    }
    line->addStretch();
    _stripScroll->setWidget(row);
    outer->addWidget(_stripScroll);
    return strip;
}

// Brings the bar and the strip in line with _currentIndex and _isDownloading. It runs on every
// changed signal, so code that alters either value must emit that signal for the screen to follow.
void ImageViewerScreen::_refresh()
{
    _title->setText(QString::number(_currentIndex + 1) + QStringLiteral(" of ") + QString::number(_images.size()));
    const MaterialIcon::Glyph arrow =
        layoutDirection() == Qt::RightToLeft ? MaterialIcon::arrowForward : MaterialIcon::arrowBack;
    _back->setIcon(MaterialIcon::icon(arrow, 24, Qt::white));
    _download->setVisible(!_isDownloading);
    _download->setEnabled(!_isDownloading);
    _downloadSpinner->setVisible(_isDownloading);
    for (qsizetype i = 0; i < _thumbnails.size(); ++i)
        _thumbnails[i]->setChecked(i == _currentIndex);
    // There is no scroll area with a single image, and value() gives null for an index outside the
    // list. The margin keeps the gap beside the thumbnail in view as well.
    if (_stripScroll && _thumbnails.value(_currentIndex))
        _stripScroll->ensureWidgetVisible(_thumbnails[_currentIndex], thumbnailMargin, 0);
}

// Starts from wherever the gallery stands, even between two pages, so a drag let go at 1.3 glides
// from there. An index beyond the ends is clamped, which turns a step past the last page into a
// return to it.
void ImageViewerScreen::animateToPage(int index)
{
    index = std::clamp(index, 0, _lastIndex());
    // Stopping in mid-run does not emit finished, so the gallery is not thrown to the end of the
    // old turn first.
    _pageController->stop();
    _pageController->setStartValue(_position);
    _pageController->setEndValue(double(index));
    _pageController->start();
}

void ImageViewerScreen::_setPosition(double position)
{
    _position = position;
    _layoutPages();
    // The nearest page counts as shown: 1.4 is still page 1, 1.6 is page 2, so the title changes
    // halfway through a turn. The clamp is for drags, which can take the position below 0 or above
    // the last page.
    const int shown = std::clamp(int(std::lround(position)), 0, _lastIndex());
    if (shown == _currentIndex || _images.empty())
        return;
    _currentIndex = shown;
    emit changed();
    // Focus follows the page, because the arrow keys are read from the focused view. A hidden
    // screen leaves this to showEvent.
    if (ZoomableImageView *view = page(shown); view && isVisible())
        view->setFocus();
}

void ImageViewerScreen::_layoutPages()
{
    const int width = _gallery->width();
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    for (qsizetype i = 0; i < _pages.size(); ++i) {
        // Pages lie one gallery width apart. With a width of 800 and a position of 1.25, page 1 is
        // at x = -200 and page 2 at 600; right to left mirrors this to 200 and -600.
        const double offset = (double(i) - _position) * width;
        const int x = int(std::lround(rightToLeft ? -offset : offset));
        _pages[i]->setGeometry(x, 0, width, _gallery->height());
        // Only the pages in view or next to it.
        _pages[i]->setVisible(std::abs(double(i) - _position) < 1.5);
    }
}

void ImageViewerScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The gallery fills the whole screen and the bars lie over its edges, which is why they are
    // raised after it is laid out.
    _gallery->setGeometry(rect());
    _layoutPages();
    _topBar->setGeometry(0, 0, width(), topBarHeight);
    _topBar->raise();
    if (_strip) {
        _strip->setGeometry(0, height() - stripHeight, width(), stripHeight);
        _strip->raise();
    }
}

void ImageViewerScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (ZoomableImageView *view = page(_currentIndex))
        view->setFocus();
}

bool ImageViewerScreen::_pageFits(const ZoomableImageView *view) const
{
    // Half a pixel of tolerance keeps rounding in the picture's width from counting as zoomed.
    return view->pictureRect().width() <= view->width() + 0.5;
}

bool ImageViewerScreen::_pageByKey(int key)
{
    if (key != Qt::Key_Left && key != Qt::Key_Right)
        return false;
    // The step follows the direction on screen: Right means the next image, but the previous one
    // in a right-to-left layout. At either end the key still counts as handled, since
    // animateToPage clamps the index.
    int step = key == Qt::Key_Right ? 1 : -1;
    if (layoutDirection() == Qt::RightToLeft)
        step = -step;
    animateToPage(_currentIndex + step);
    return true;
}

void ImageViewerScreen::keyPressEvent(QKeyEvent *event)
{
    if (_pageByKey(event->key())) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        if (Navigator *navigator = Navigator::of(this))
            navigator->close(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

// A picture that fits across its page leaves the arrow keys and sideways
// drags to the gallery; a zoomed one pans with them.
bool ImageViewerScreen::eventFilter(QObject *watched, QEvent *event)
{
    auto *view = qobject_cast<ZoomableImageView *>(watched);
    if (!view)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Returning true keeps the key from the view, which would otherwise act on it too.
        if (_pageFits(view) && _pageByKey(key->key()))
            return true;
        break;
    }
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The press is noted and still goes on to the view, as it may turn out to be a click. A
        // zoomed picture starts no drag here, so its later moves stay with the view.
        if (mouse->button() == Qt::LeftButton && _pageFits(view))
            _drag = Drag{mouse->globalPosition().toPoint(), _position, false};
        break;
    }
    case QEvent::MouseMove: {
        if (!_drag)
            break;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint moved = mouse->globalPosition().toPoint() - _drag->from;
        // The drag belongs to the gallery once it is longer than the slop and more sideways than
        // upright: (12, 5) starts it, (12, 15) and (8, 0) do not. After that the test is not
        // repeated, so the pointer may wander up or down.
        if (!_drag->paging && std::abs(moved.x()) > dragSlop && std::abs(moved.x()) > std::abs(moved.y())) {
            _drag->paging = true;
            // A page turn still running would otherwise keep overwriting the dragged position.
            _pageController->stop();
        }
        if (!_drag->paging)
            break;
        // At least 1, so that a gallery without a width does not cause a division by zero.
        const double width = std::max(1, _gallery->width());
        // Pulling the page left moves on to the next one: 200 pixels to the left on a width of 800
        // add 0.25. Past an end the excess is cut to 0.3 of itself, so half a page beyond the last
        // page 2 shows as 2.15.
        const double shift = (layoutDirection() == Qt::RightToLeft ? moved.x() : -moved.x()) / width;
        double position = _drag->startPosition + shift;
        // Beyond the first and the last page the gallery gives way a little and springs back.
        if (position < 0)
            position *= edgeResistance;
        else if (position > _lastIndex())
            position = _lastIndex() + (position - _lastIndex()) * edgeResistance;
        _setPosition(position);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!_drag)
            break;
        // The drag is copied and cleared before the page turn starts, so later mouse moves are not
        // taken for part of it.
        const Drag drag = *_drag;
        _drag.reset();
        if (!drag.paging)
            break;
        const int from = int(std::lround(drag.startPosition));
        // Measured from the position at the press: a drag of 0.25 exceeds 0.15 and turns one page,
        // 0.1 glides back. One drag turns at most one page, however far it went.
        const double moved = _position - drag.startPosition;
        int target = from;
        if (moved > turnShare)
            target = from + 1;
        else if (moved < -turnShare)
            target = from - 1;
        animateToPage(target);
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> ImageViewerScreen::_downloadImage()
{
    // The flag is set before the first suspension, so a second click during a running download
    // ends here.
    if (_isDownloading)
        co_return;
    // The screen may be closed while the request runs; after the wait no member may be touched
    // until this pointer has been checked.
    const QPointer<ImageViewerScreen> self(this);
    _isDownloading = true;
    emit changed();
    // The address is fixed before the wait, so turning the page meanwhile does not change which
    // picture is saved.
    const QUrl url(_images.empty() ? QString() : _getImageUrl(_images[std::size_t(_currentIndex)]));
    // A plain request: the picture's address is the server's storage, or anywhere.
    const HttpHeaders headers;
    const ApiResponse response = co_await ApiClient::get(url, headers);
    if (!self)
        co_return;
    // Three failures are told apart: no answer, an answer other than 200, and a file that could
    // not be written. All of them reach the end of the function, where the button comes back.
    if (!response.answered()) {
        qCWarning(lcChat).noquote() << QStringLiteral("Image download error: ") + response.error;
        _showErrorSnackBar(QStringLiteral("Download error"));
    } else if (response.status != 200) {
        _showErrorSnackBar(QStringLiteral("Download failed"));
    } else if (const Result<QString> saved = saveImage(response.body); !saved) {
        qCWarning(lcChat).noquote() << QStringLiteral("Image download error: ") + saved.error();
        _showErrorSnackBar(QStringLiteral("Download error"));
    } else {
        _showSuccessSnackBar(saved.value());
        DeviceFeedback::lightImpact();
    }
    _isDownloading = false;
    emit changed();
}

void ImageViewerScreen::_showErrorSnackBar(const QString &text)
{
    SnackBar bar;
    bar.text = text;
    bar.background = darkGrey;
    bar.cornerRadius = 8;
    bar.errorIcon = true;
    // The message is shown without naming a widget of this screen.
    Messenger::show(nullptr, bar);
}

// "Image saved" over the file's path.
void ImageViewerScreen::_showSuccessSnackBar(const QString &path)
{
    SnackBar bar;
    bar.text = QStringLiteral("Image saved\n") + path;
    bar.background = darkGrey;
    bar.cornerRadius = 8;
    bar.checkIcon = true;
    bar.duration = std::chrono::seconds(4);
    Messenger::show(nullptr, bar);
}
