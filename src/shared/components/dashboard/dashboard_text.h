#pragma once

#include "widgets/text/plain_label.h"

#include <QColor>
#include <QLabel>

// The colour at that opacity (0 to 1).
inline QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

// A centred label of the dashboard cards in the given family, colour and size.
inline QLabel *dashboardLabel(const QString &text, const QString &family, const QColor &color, int pixelSize,
                              bool bold = false)
{
    auto *label = new PlainLabel(text);
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
