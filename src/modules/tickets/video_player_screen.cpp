/*
 * Shows a dark rounded tile with a fixed text in place of a video, and the page that centres it.
 * The tile asks for a size based on its window's width, so it watches that window and asks for a
 * new layout when the window is resized. The layout may still give it less width, and resizeEvent
 * then sets the height from the width it really got.
 */
#include "modules/tickets/video_player_screen.h"
#include "widgets/text/plain_label.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double widthOfWindow = 0.8;
constexpr double heightOfWidth = 0.6;

} // namespace

ChewieVideoWidget::ChewieVideoWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("videoTile"));
    // As wide as the layout allows up to the box's width; the height follows the width.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    _label = new PlainLabel(this);
    _label->setObjectName(QStringLiteral("notSupported"));
    _label->setAlignment(Qt::AlignCenter);
    _label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // Comes after the label is created, because it sets the label's text.
    _initializePlayer();
}

void ChewieVideoWidget::_initializePlayer()
{
    // Nothing to open: the tile is ready at once.
    _ready = true;
    _label->setText(QStringLiteral("Not Supported"));
    update();
}

QString ChewieVideoWidget::text() const
{
    return _label->text();
}

QSize ChewieVideoWidget::sizeHint() const
{
    // A window 1000 wide gives a hint of 800 by 480.
    const int width = int(std::lround(widthOfWindow * window()->width()));
    return {width, int(std::lround(heightOfWidth * width))};
}

void ChewieVideoWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The box follows the window's width.
    if (_window != window()) {
        if (_window)
            _window->removeEventFilter(this);
        _window = window();
        _window->installEventFilter(this);
        updateGeometry();
    }
}

bool ChewieVideoWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _window && event->type() == QEvent::Resize)
        updateGeometry();
    // The window's events are only observed; the result of the base class is passed on so the
    // window still handles them.
    return QWidget::eventFilter(watched, event);
}

void ChewieVideoWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(box, QColor::fromRgba(0xFF212121));
}

void ChewieVideoWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Uses the width actually given: 500 wide becomes 300 high. The height change can cause
    // another resize event, but the same width gives the same height, so it ends there.
    setFixedHeight(int(std::lround(heightOfWidth * width())));
    _label->setGeometry(rect());
}

VideoPlayerScreen::VideoPlayerScreen(QString address, QWidget *parent)
    : TitledPage(QStringLiteral("Video Player"), parent), _address(std::move(address)), _tile(new ChewieVideoWidget)
{
    setObjectName(QStringLiteral("VideoPlayerScreen"));
    // The equal stretches above and below keep the tile in the middle of the page's height.
    body()->addStretch();
    body()->addWidget(_tile, 0, Qt::AlignHCenter);
    body()->addStretch();
}
