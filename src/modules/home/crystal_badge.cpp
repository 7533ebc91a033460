/*
 * Draws a count in a red pill that pops in once when the widget is created.
 */
#include "modules/home/crystal_badge.h"

#include <QPainter>
#include <QVariantAnimation>

CrystalBadge::CrystalBadge(int count, QWidget *parent)
    : QWidget(parent), _count(count), _pop(new QVariantAnimation(this))
{
    QFont small = font();
    small.setPixelSize(10);
    small.setBold(true);
    // Set on the widget so that sizeHint() measures with the same font that the painter draws
    // with.
    setFont(small);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _pop->setDuration(400);
    _pop->setStartValue(0.0);
    _pop->setEndValue(1.0);
    // OutBack runs past 1.0 before settling, so the pill is briefly scaled beyond its final size.
    _pop->setEasingCurve(QEasingCurve::OutBack);
    connect(_pop, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    _pop->start();
}

QString CrystalBadge::badgeText(int count)
{
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

QSize CrystalBadge::sizeHint() const
{
    // Never narrower than its height, so a narrow digit sits in a circle; text 20 wide gives 30.
    return QSize(std::max(18, fontMetrics().horizontalAdvance(text()) + 10), 18);
}

void CrystalBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double k = _pop->currentValue().toDouble();
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(k, k);
    painter.translate(-width() / 2.0, -height() / 2.0);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(QColor(0xEF, 0x44, 0x44));
    const QRectF pill = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.setPen(Qt::white);
    painter.drawText(pill, Qt::AlignCenter, text());
}
