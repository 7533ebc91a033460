/*
 * Sets the label's alignment at once and again whenever its layout direction changes, through an
 * event filter object that the label owns. A property on the label keeps a second call from adding
 * another filter.
 */
#include "platform/leading_edge.h"

#include <QEvent>
#include <QLabel>

namespace {

constexpr const char *keptProperty = "alignedToLeadingEdge";

class LeadingEdgeKeeper : public QObject {
public:
    explicit LeadingEdgeKeeper(QLabel *label) : QObject(label)
    {
        label->installEventFilter(this);
        apply(label);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange)
            apply(static_cast<QLabel *>(watched));
        return false;
    }

private:
    void apply(QLabel *label)
    {
        const Qt::Alignment current = label->alignment();
        // Only the leading alignment, as the label has it by default or as set here.
        if ((current & Qt::AlignHorizontal_Mask) != Qt::AlignLeft && current != _applied)
            return;
        const Qt::Alignment side = label->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        // Without AlignAbsolute Qt would itself swap left and right in a right-to-left layout, and
        // AlignRight would end up at the left.
        _applied = (current & Qt::AlignVertical_Mask) | side | Qt::AlignAbsolute;
        label->setAlignment(_applied);
    }

    Qt::Alignment _applied;
};

} // namespace

void alignToLeadingEdge(QLabel *label)
{
    if (label->property(keptProperty).toBool())
        return;
    label->setProperty(keptProperty, true);
    new LeadingEdgeKeeper(label);
}
