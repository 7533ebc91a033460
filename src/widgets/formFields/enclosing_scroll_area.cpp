/*
 * Climbs the parent chain, starting above the widget itself, so a scrolling area passed in never
 * finds itself.
 */
#include "widgets/formFields/enclosing_scroll_area.h"

#include <QAbstractScrollArea>

QAbstractScrollArea *enclosingScrollArea(const QWidget *widget)
{
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(parent))
            return area;
    }
    return nullptr;
}
