/*
 * Mirrors layout margins and back arrows for right-to-left layouts. A keeper object, a child of
 * the layout or button it serves and so destroyed with it, watches for a change of layout
 * direction and applies the stored, direction-free value again. Setting margins or an arrow a
 * second time updates that value instead of adding another keeper.
 */
#include "platform/start_edge.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMargins>
#include <QVariant>
#include <QWidget>

namespace {

// Holds the margins with left meaning start and right meaning end. Its presence also tells
// setStartEndMargins that a keeper exists.
constexpr const char *startEndProperty = "startEndMargins";

class StartEndMarginKeeper : public QObject {
public:
    StartEndMarginKeeper(QLayout *layout, QWidget *owner) : QObject(layout), _layout(layout)
    {
        if (owner)
            owner->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange)
            apply(_layout);
        // Only observes: the widget still has to handle the event itself.
        return false;
    }

    static void apply(QLayout *layout)
    {
        const QMargins logical = layout->property(startEndProperty).value<QMargins>();
        const QWidget *owner = layout->parentWidget();
        const bool mirrored =
            (owner ? owner->layoutDirection() : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
        // Start 8 and end 16 give left 8 and right 16 left to right, but left 16 and right 8 right
        // to left.
        layout->setContentsMargins(mirrored ? logical.right() : logical.left(), logical.top(),
                                   mirrored ? logical.left() : logical.right(), logical.bottom());
    }

private:
    QLayout *_layout;
};

class BackArrowKeeper : public QObject {
public:
    BackArrowKeeper(QAbstractButton *button, const QPixmap &leftPointing)
        : QObject(button), _button(button), _leftPointing(leftPointing)
    {
        // backArrowKeeperOf finds the keeper by this name, so the two strings must stay the same.
        setObjectName(QStringLiteral("backArrowKeeper"));
        button->installEventFilter(this);
        apply();
    }

    void setPicture(const QPixmap &leftPointing)
    {
        // Keeps the unturned picture, so each direction change starts from the original and not
        // from one already flipped.
        _leftPointing = leftPointing;
        apply();
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange)
            apply();
        return false;
    }

private:
    void apply() { _button->setIcon(QIcon(backArrowPicture(_leftPointing, _button->layoutDirection()))); }

    QAbstractButton *_button;
    QPixmap _leftPointing;
};

} // namespace

void setStartEndMargins(QLayout *layout, int start, int top, int end, int bottom)
{
    const bool kept = layout->property(startEndProperty).isValid();
    layout->setProperty(startEndProperty, QVariant::fromValue(QMargins(start, top, end, bottom)));
    if (!kept)
        new StartEndMarginKeeper(layout, layout->parentWidget());
    StartEndMarginKeeper::apply(layout);
}

QPixmap backArrowPicture(const QPixmap &leftPointing, Qt::LayoutDirection direction)
{
    if (direction != Qt::RightToLeft || leftPointing.isNull())
        return leftPointing;
    QPixmap turned = QPixmap::fromImage(leftPointing.toImage().mirrored(true, false));
    // Keeps the scale of the source: 48 pixels at a ratio of 2 still show 24 wide.
    turned.setDevicePixelRatio(leftPointing.devicePixelRatio());
    return turned;
}

namespace {

QObject *backArrowKeeperOf(const QAbstractButton *button)
{
    return button->findChild<QObject *>(QStringLiteral("backArrowKeeper"), Qt::FindDirectChildrenOnly);
}

} // namespace

void keepBackArrow(QAbstractButton *button, const QPixmap &leftPointing)
{
    if (QObject *keeper = backArrowKeeperOf(button)) {
        static_cast<BackArrowKeeper *>(keeper)->setPicture(leftPointing);
        return;
    }
    button->setProperty("backArrow", true);
    new BackArrowKeeper(button, leftPointing);
}

void releaseBackArrow(QAbstractButton *button)
{
    // Deleting the keeper also ends its event filter; with no keeper this does nothing. The icon
    // last set stays until the caller replaces it.
    delete backArrowKeeperOf(button);
    button->setProperty("backArrow", false);
}
