/*
 * Builds a push button out of a layout with two child labels instead of the button's own text and
 * icon. Since the button itself then knows nothing of its content, its accessible name and its
 * minimum size are set by hand.
 */
#include "platform/picture_label_button.h"
#include "widgets/text/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

QPushButton *pictureLabelButton(const QPixmap &picture, const QString &label, int pixelSize, QMargins margins,
                                QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setAccessibleName(label);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(margins);
    row->setSpacing(8);
    // This stretch and the one after the labels share the spare width equally, which keeps the
    // pair in the middle.
    row->addStretch();
    auto *icon = new PlainLabel(button);
    icon->setObjectName(QStringLiteral("picture"));
    icon->setPixmap(picture);
    auto *text = new PlainLabel(label, button);
    text->setObjectName(QStringLiteral("label"));
    QFont font = text->font();
    font.setPixelSize(pixelSize);
    text->setFont(font);
    text->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    for (QLabel *part : {icon, text}) {
        // Clicks and hovering pass through the labels to the button.
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        part->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(part, 0, Qt::AlignVCenter);
    }
    // One line of the font (or the picture): a label in a script that falls
    // back to a font with a taller line keeps the button's height.
    text->setFixedHeight(std::max(QFontMetrics(font).height(), qRound(picture.deviceIndependentSize().height())));
    row->addStretch();
    for (QLabel *part : {icon, text})
        part->ensurePolished();
    // Measured only after the labels are polished, so that the size hint already reflects their
    // style sheets.
    button->setMinimumSize(row->sizeHint());
    return button;
}
