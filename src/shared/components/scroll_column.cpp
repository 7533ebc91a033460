/*
 * Creates the scroll area as a child of the parent, so Qt's ownership deletes the area, its
 * content and the column together with it.
 */
#include "shared/components/scroll_column.h"

ScrollColumn scrollColumn(QWidget *parent, int margin, int spacing)
{
    auto *area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(area);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(spacing);
    area->setWidget(content);
    return {area, content, column};
}
