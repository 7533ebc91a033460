/*
 * Holds one child widget in a layout without margins, which makes the prompt its parent.
 */
#include "platform/update_prompt.h"

#include <QVBoxLayout>

UpdatePrompt::UpdatePrompt(QWidget *child, QWidget *parent) : QWidget(parent), _child(child)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}
