/*
 * Styles a notification's HTML once, in the constructor. Line height and margins are block
 * formats, so they are merged over the whole document and reach only the blocks it holds at that
 * moment.
 */
#include "modules/notification/notification_body.h"

#include <QTextBlock>
#include <QTextCursor>

NotificationBody::NotificationBody(const QString &html, QWidget *parent) : HtmlView(html, parent)
{
    QFont font = this->font();
    font.setPixelSize(13);
    document()->setDefaultFont(font);
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; border: none; padding: 0; margin: 0; "
                                 "color: #757575; }"));
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    spacing.setLineHeight(140, QTextBlockFormat::ProportionalHeight);
    spacing.setTopMargin(0);
    spacing.setBottomMargin(0);
    cursor.mergeBlockFormat(spacing);
}
