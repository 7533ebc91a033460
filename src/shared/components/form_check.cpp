/*
 * Supplies the validator for required values and the step after a check that finds the first
 * marked field of a form, scrolls to it and focuses its input.
 */
#include "shared/components/form_check.h"

#include "widgets/formFields/enclosing_scroll_area.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QWidget>

namespace {

constexpr int revealMargin = 24;

} // namespace

namespace FormCheck {

FieldValidator required()
{
    return [](const QString &value) -> std::optional<QString> {
        if (value.isEmpty())
            return requiredText;
        return std::nullopt;
    };
}

bool revealFirstMarked(QWidget *form)
{
    // The marks just shown move the fields below them; lay the form out first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const bool rightToLeft = form->layoutDirection() == Qt::RightToLeft;
    QWidget *first = nullptr;
    QPoint firstAt;
    const QList<QWidget *> widgets = form->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        const auto *field = dynamic_cast<const CheckedField *>(widget);
        if (!field || !field->isMarked() || !widget->isVisibleTo(form))
            continue;
        // Takes the corner where reading starts, in the form's coordinates, so fields in different
        // containers can be compared. Right to left, a field 100 wide at x 20 counts as x 120.
        const QPoint at = widget->mapTo(form, QPoint(rightToLeft ? widget->width() : 0, 0));
        // The comparisons are strict, so of two fields at the same point the one found first
        // stays.
        const bool earlier = !first || at.y() < firstAt.y() ||
                             (at.y() == firstAt.y() && (rightToLeft ? at.x() > firstAt.x() : at.x() < firstAt.x()));
        if (earlier) {
            first = widget;
            firstAt = at;
        }
    }
    if (!first)
        return false;
    if (auto *area = qobject_cast<QScrollArea *>(enclosingScrollArea(first)))
        area->ensureWidgetVisible(first, revealMargin, revealMargin);
    // A field may have no input to focus; it is still scrolled to and the result is still true.
    if (QWidget *input = dynamic_cast<const CheckedField *>(first)->focusTarget())
        input->setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace FormCheck
