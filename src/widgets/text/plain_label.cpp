/*
 * Sets the plain-text format in the delegated constructor, before any text.
 */
#include "widgets/text/plain_label.h"

PlainLabel::PlainLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

PlainLabel::PlainLabel(const QString &text, QWidget *parent) : PlainLabel(parent)
{
    setText(text);
}
