#pragma once

#include <QMargins>
#include <QPixmap>
#include <QPushButton>
#include <QString>

// A styled push button whose picture and label sit side by side in its
// middle, in the reading order of its layout direction (a styled button with
// an icon places them out of order right to left). The label is the child
// "label" and the picture the child "picture".
// The label is white, in the application font at that pixel size, one line
// of that font high in every script; the button is never narrower than its
// content within the margins.
QPushButton *pictureLabelButton(const QPixmap &picture, const QString &label, int pixelSize, QMargins margins,
                                QWidget *parent = nullptr);
