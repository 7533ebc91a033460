/*
 * Lays out an icon, a message and a retry button in one row over a painted red background. A click
 * only emits retryPressed(); it does not change the bar. The busy look is switched by
 * setRetrying(), which swaps the button's text for the progress circle.
 */
#include "platform/connectivity_bar.h"

#include "platform/material_icon.h"
#include "platform/progress_circle.h"
#include "shared/utilities/app_theme.h"
#include "widgets/text/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

const QColor barRed = QColor::fromRgba(0xFFF44336);
const QString retryText = QStringLiteral("Retry");

} // namespace

ConnectivityBar::ConnectivityBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("connectivityBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(0);
    row->addWidget(MaterialIcon::label(MaterialIcon::wifiOff, 24, Qt::white, this));
    row->addSpacing(12);

    auto *text = new PlainLabel(QStringLiteral("No internet connection"), this);
    QFont font = AppTheme::textTheme().bodyMedium.font();
    font.setPixelSize(14);
    text->setFont(font);
    text->setStyleSheet(QStringLiteral("color: white;"));
    row->addWidget(text, 1);

    _retry = new QPushButton(retryText, this);
    _retry->setProperty("variant", "text");
    // The minimum size keeps the button from shrinking when setRetrying() empties its text.
    _retry->setStyleSheet(QStringLiteral("QPushButton { color: white; min-width: 64px; min-height: 24px; }"));
    _retry->setCursor(Qt::PointingHandCursor);
    row->addWidget(_retry);
    connect(_retry, &QPushButton::clicked, this, &ConnectivityBar::retryPressed);

    // The circle is a child of the button, centred by a layout of its own, so it takes the place
    // of the text.
    _progress = new ProgressCircle(16, 2, Qt::white, _retry);
    auto *inside = new QHBoxLayout(_retry);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(_progress, 0, Qt::AlignCenter);
    _progress->hide();
}

void ConnectivityBar::setRetrying(bool retrying)
{
    _retry->setText(retrying ? QString() : retryText);
    _progress->setVisible(retrying);
}

void ConnectivityBar::paintEvent(QPaintEvent *)
{
    // Children are painted after their parent, so the fill stays behind them.
    QPainter painter(this);
    painter.fillRect(rect(), barRed);
}
