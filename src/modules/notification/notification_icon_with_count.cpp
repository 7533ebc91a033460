/*
 * Places a bell and its badge by fixed coordinates in a widget of fixed size, 32 + 6 = 38 wide and
 * 32 + 4 = 36 high. The count is applied only in the constructor, so a new count needs a new
 * widget.
 */
#include "modules/notification/notification_icon_with_count.h"

#include "platform/material_icon.h"
#include "widgets/text/plain_label.h"

namespace {

constexpr int bellSize = 32;
constexpr int badgeMinimum = 16;
constexpr int above = 4;
constexpr int past = 6;

} // namespace

NotificationIconWithCount::NotificationIconWithCount(int count, QWidget *parent)
    : QWidget(parent), _count(count), _badge(new PlainLabel(this))
{
    auto *bell = new PlainLabel(this);
    bell->setObjectName(QStringLiteral("bell"));
    bell->setPixmap(MaterialIcon::pixmap(MaterialIcon::notifications, bellSize, Qt::white));
    bell->setGeometry(0, above, bellSize, bellSize);

    _badge->setObjectName(QStringLiteral("badge"));
    _badge->setText(badgeText(count));
    _badge->setAlignment(Qt::AlignCenter);
    _badge->setStyleSheet(QStringLiteral("QLabel { background: #F44336; color: white; font-weight: bold;"
                                         " font-size: 10px; border-radius: 8px; padding: 0 4px; }"));
    // Measured after the text and style are set, since font and padding decide the width. The
    // right edge stays at 38 and the badge grows to the left: 16 wide starts at 22, 26 wide at 12.
    const int width = std::max(badgeMinimum, _badge->sizeHint().width());
    _badge->setGeometry(bellSize + past - width, 0, width, badgeMinimum);
    _badge->setVisible(count != 0);
    setFixedSize(bellSize + past, bellSize + above);
}

QString NotificationIconWithCount::badgeText(int count)
{
    if (count == 0)
        return QString();
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}
