#include "modules/notification/notification_body.h"

#include <QTextBlock>
#include <QTextCursor>

NotificationBody::NotificationBody(const QString &html, QWidget *parent) : HtmlView(html, parent)
{
    QFont font = this->font();
    font.setPixelSize(13);
    document()->setDefaultFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::Text, QColor::fromRgba(0xFF616161));
    setPalette(colours);
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    spacing.setLineHeight(140, QTextBlockFormat::ProportionalHeight);
    spacing.setTopMargin(0);
    spacing.setBottomMargin(0);
    cursor.mergeBlockFormat(spacing);
}
