/*
 * Remembers the focused widget as an index into the list that keyboardWidgets collects, so it
 * finds its counterpart only when the rebuilt part creates its tab-focusable widgets in the same
 * order.
 */
#include "platform/focus_place.h"

#include <QApplication>

namespace {

// The part's widgets that take the keyboard, in the order they were made.
QList<QWidget *> keyboardWidgets(const QWidget *part)
{
    QList<QWidget *> widgets;
    for (QWidget *widget : part->findChildren<QWidget *>()) {
        if (widget->focusPolicy() & Qt::TabFocus)
            widgets.append(widget);
    }
    return widgets;
}

} // namespace

FocusPlace FocusPlace::of(const QWidget *part)
{
    FocusPlace place;
    QWidget *focused = QApplication::focusWidget();
    // A focused widget without TabFocus is missing from the list, and indexOf then gives -1, which
    // means no place.
    if (part && focused && part->isAncestorOf(focused))
        place._index = keyboardWidgets(part).indexOf(focused);
    return place;
}

void FocusPlace::restoreIn(QWidget *part) const
{
    if (_index < 0 || !part)
        return;
    const QList<QWidget *> widgets = keyboardWidgets(part);
    if (_index < widgets.size())
        widgets[_index]->setFocus(Qt::OtherFocusReason);
}
