/*
 * Shows a list of images one at a time, with buttons, keys and sideways wheel movement to turn the
 * pages. The viewer builds one page per address up front, so loading starts for the whole list,
 * not just for the visible image. A page starts in its loading view and leaves it through
 * _setState, for the zoomable picture or the failure view. Page turns go through showPage, which
 * changes only the pager; the counter catches up from a timer.
 */
#include "modules/deliveries/widgets/delivery_image_viewer.h"

#include "modules/deliveries/widgets/delivery_card.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/network_image_loader.h"
#include "platform/progress_circle.h"
#include "widgets/image_viewer/zoomable_image_view.h"
#include "widgets/text/plain_label.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

constexpr int closeSize = 40;
constexpr int circle = 40;

// The radius is half the fixed size, 40 / 2 = 20, which turns the square button into a circle.
QToolButton *roundButton(MaterialIcon::Glyph glyph, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(closeSize, closeSize);
    button->setIcon(MaterialIcon::icon(glyph, 24, Qt::white));
    button->setIconSize(QSize(24, 24));
    button->setStyleSheet(
        QStringLiteral("QToolButton { border: none; border-radius: %1px; background: #8A000000; }").arg(closeSize / 2));
    return button;
}

} // namespace

// Members initialise in declaration order, so _loading must be declared before _spinner, which
// takes it as parent.
DeliveryImagePage::DeliveryImagePage(const QUrl &address, QWidget *parent)
    : QWidget(parent), _address(address), _stack(new QStackedLayout(this)), _loading(new QWidget(this)),
      _spinner(new ProgressCircle(circle, 4, Qt::white, _loading)),
      _view(new ZoomableImageView({1.0, 3.0, QColor(0x12, 0x12, 0x12), Qt::white}, this)), _failed(new QWidget(this))
{
    setObjectName(QStringLiteral("deliveryImagePage"));
    auto *loading = new QVBoxLayout(_loading);
    loading->addStretch(1);
    loading->addWidget(_spinner, 0, Qt::AlignCenter);
    loading->addStretch(1);

    _failed->setObjectName(QStringLiteral("imageFailed"));
    _failed->setAttribute(Qt::WA_StyledBackground);
    _failed->setStyleSheet(QStringLiteral("#imageFailed { background: #9E9E9E; }"));
    auto *failed = new QVBoxLayout(_failed);
    failed->addStretch(1);
    failed->addWidget(MaterialIcon::label(MaterialIcon::brokenImage, 64, Qt::white, _failed), 0, Qt::AlignCenter);
    auto *text = new PlainLabel(QStringLiteral("Failed to load image"), _failed);
    text->setObjectName(QStringLiteral("failedText"));
    text->setStyleSheet(QStringLiteral("color: white; font-size: 16px;"));
    failed->addWidget(text, 0, Qt::AlignCenter);
    failed->addStretch(1);

    // The first widget added becomes the current one, so the loading view has to go in first.
    _stack->addWidget(_loading);
    _stack->addWidget(_view);
    _stack->addWidget(_failed);

    _wait = NetworkImageLoader::instance().load(address, this);
    connect(_wait, &ImageWait::progress, this, [this](qint64 received, qint64 total) {
        // A total of 0 or less gives -1, which keeps the spinner; 512 of 2048 bytes gives 0.25 and
        // hands over to the ring in paintEvent.
        _progress = total > 0 ? double(received) / double(total) : -1;
        // A known size shows the share as an arc in place of the turning one.
        _spinner->setVisible(_progress < 0);
        update();
    });
    connect(_wait, &ImageWait::loaded, this, [this](const QImage &image) {
        _view->setImage(image);
        _setState(State::Shown);
    });
    connect(_wait, &ImageWait::failed, this, [this](const QString &reason) {
        qCDebug(lcDeliveryCard).noquote() << "Error loading image: " << reason;
        qCDebug(lcDeliveryCard).noquote() << "Image URL: " << _address.toString();
        _setState(State::Failed);
    });
}

// Call this only with Shown or Failed, since any value but Shown brings up the failure view.
void DeliveryImagePage::_setState(State state)
{
    _state = state;
    if (_wait) {
        // Dropping the connections first keeps a late signal from changing a settled page.
        // Deletion is deferred because this runs inside a signal of that same object.
        _wait->disconnect(this);
        _wait->deleteLater();
    }
    _stack->setCurrentWidget(state == State::Shown ? static_cast<QWidget *>(_view) : _failed);
    update();
}

void DeliveryImagePage::paintEvent(QPaintEvent *)
{
    if (_state != State::Loading || _progress < 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of 2 per side leaves room for half of the 4 pixel pen, so the stroke's outer edge
    // matches the spinner's size of 40.
    const QRectF ring(width() / 2.0 - circle / 2.0 + 2, height() / 2.0 - circle / 2.0 + 2, circle - 4, circle - 4);
    painter.setPen(QPen(QColor(255, 255, 255, 60), 4));
    painter.drawEllipse(ring);
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock. Starting at
    // 90 * 16 begins at the top, and the minus sign runs clockwise: 0.25 gives -1440, a quarter
    // turn.
    painter.drawArc(ring, 90 * 16, -int(360 * 16 * std::clamp(_progress, 0.0, 1.0)));
}

DeliveryImageViewer::DeliveryImageViewer(const QList<QUrl> &addresses, int index, QWidget *parent)
    : QWidget(parent), _pager(new QStackedWidget(this)),
      _close(roundButton(MaterialIcon::close, QStringLiteral("closeViewer"), this)),
      _previous(roundButton(MaterialIcon::arrowBackIos, QStringLiteral("previousImage"), this)),
      _next(roundButton(MaterialIcon::arrowForwardIos, QStringLiteral("nextImage"), this)), _band(new QWidget(this)),
      _counter(new PlainLabel(_band))
{
    setObjectName(QStringLiteral("deliveryImageViewer"));
    setFocusPolicy(Qt::StrongFocus);
    for (const QUrl &address : addresses)
        _pager->addWidget(new DeliveryImagePage(address, _pager));
    // Index 7 with 3 addresses opens page 2. The inner max holds the upper bound at 0 for an empty
    // list, as std::clamp needs bounds in order.
    _pager->setCurrentIndex(std::clamp(index, 0, std::max(0, int(addresses.size()) - 1)));

    _band->setObjectName(QStringLiteral("counterBand"));
    _band->setAttribute(Qt::WA_StyledBackground);
    _band->setStyleSheet(QStringLiteral("#counterBand { background: #8A000000; }"));
    auto *band = new QVBoxLayout(_band);
    band->setContentsMargins(0, 8, 0, 8);
    _counter->setObjectName(QStringLiteral("imageCounter"));
    _counter->setStyleSheet(QStringLiteral("color: white; font-size: 16px; font-weight: 600;"));
    band->addWidget(_counter, 0, Qt::AlignCenter);
    const bool several = addresses.size() > 1;
    _band->setVisible(several);
    _previous->setVisible(several);
    _next->setVisible(several);

    const auto close = [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->close(this);
    };
    connect(_close, &QToolButton::clicked, this, close);
    connect(_previous, &QToolButton::clicked, this, [this] { showPage(currentIndex() - 1); });
    connect(_next, &QToolButton::clicked, this, [this] { showPage(currentIndex() + 1); });
    // Sets the first text at once; later changes show at the next timer tick, up to about 100 ms
    // after the page turns.
    _updateCounter();
    // The counter follows the page on view.
    _follow.setInterval(100);
    connect(&_follow, &QTimer::timeout, this, &DeliveryImageViewer::_updateCounter);
    _follow.start();
}

int DeliveryImageViewer::currentIndex() const
{
    return _pager->currentIndex();
}

int DeliveryImageViewer::count() const
{
    return _pager->count();
}

// Ignores an index outside the pages, so callers can pass the current index plus or minus one
// unchecked, and paging stops at both ends instead of wrapping.
void DeliveryImageViewer::showPage(int index)
{
    if (index < 0 || index >= count())
        return;
    _pager->setCurrentIndex(index);
}

DeliveryImagePage *DeliveryImageViewer::page(int index) const
{
    return qobject_cast<DeliveryImagePage *>(_pager->widget(index));
}

void DeliveryImageViewer::_updateCounter()
{
    _counter->setText(QStringLiteral("%1 / %2").arg(currentIndex() + 1).arg(count()));
}

void DeliveryImageViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _place();
}

void DeliveryImageViewer::_place()
{
    _pager->setGeometry(rect());
    // Right to left mirrors the controls: at width 400 the close button sits at x 340, or at 20
    // when mirrored, and the arrows swap sides.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    _close->move(rtl ? 20 : width() - 20 - closeSize, 40);
    const int middle = (height() - closeSize) / 2;
    _previous->move(rtl ? width() - 20 - closeSize : 20, middle);
    _next->move(rtl ? 20 : width() - 20 - closeSize, middle);
    const int bandHeight = _band->sizeHint().height();
    _band->setGeometry(0, height() - 40 - bandHeight, width(), bandHeight);
    // Raising the controls keeps them above the pager, which fills the whole viewer; the close
    // button goes last and so ends on top.
    _band->raise();
    _previous->raise();
    _next->raise();
    _close->raise();
}

void DeliveryImageViewer::keyPressEvent(QKeyEvent *event)
{
    // Arrow keys follow the layout direction: Right moves to the next page, or to the previous one
    // in right to left.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (event->key()) {
    case Qt::Key_Left: showPage(currentIndex() + (rtl ? 1 : -1)); return;
    case Qt::Key_Right: showPage(currentIndex() + (rtl ? -1 : 1)); return;
    case Qt::Key_Escape:
        if (Navigator *navigator = Navigator::of(this))
            navigator->close(this);
        return;
    default: QWidget::keyPressEvent(event);
    }
}

void DeliveryImageViewer::wheelEvent(QWheelEvent *event)
{
    // A sideways swipe on a touchpad turns the page.
    const int sideways = event->angleDelta().x();
    // Nothing is summed between events, so one event must reach 60 by itself: x -120 with y 0 goes
    // to the next page, while x 30 falls through to the base class.
    if (std::abs(sideways) > std::abs(event->angleDelta().y()) && std::abs(sideways) >= 60) {
        showPage(currentIndex() + (sideways < 0 ? 1 : -1));
        event->accept();
        return;
    }
    QWidget::wheelEvent(event);
}
