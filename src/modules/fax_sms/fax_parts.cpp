/*
 * Makes the labels, boxes, buttons and page layout that the fax screens share, and the frame that
 * acts on a tap. The label makers take their font from dmSans and align to the leading edge. The
 * buttons keep the action they are given and run it on each click. detailsPage sets up the whole
 * screen and hands back the scrolling column for the caller to fill.
 */
#include "modules/fax_sms/fax_parts.h"

#include "platform/leading_edge.h"
#include "platform/material_icon.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/network/color_manager.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/formFields/text_custom_field.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace FaxParts {

QFont dmSans(int size, int weight)
{
    QFont font(QStringLiteral("DMSans"));
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    return font;
}

QLabel *label(const QString &text, int size, int weight, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(dmSans(size, weight));
    // Keeps text from a record from being drawn as markup: "<b>" in a note shows as these three
    // characters.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    alignToLeadingEdge(label);
    return label;
}

QLabel *elided(const QString &text, int size, int weight, const QString &name, QWidget *parent)
{
    auto *label = new ElidedLabel(text, parent);
    label->setObjectName(name);
    label->setFont(dmSans(size, weight));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    alignToLeadingEdge(label);
    return label;
}

QWidget *box(const QString &title, QWidget *value, QWidget *parent)
{
    auto *border =
        new CustomContainerBorder(ColorManager::gray, CrossAxisAlignment::stretch, title, value, std::nullopt, parent);
    border->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    alignToLeadingEdge(border->title());
    return border;
}

QToolButton *eyeButton(std::function<void()> onPress, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("preview"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(24, 24));
    button->setIcon(MaterialIcon::icon(MaterialIcon::visibility, 24, ColorManager::mainColor));
    button->setToolTip(QStringLiteral("Preview"));
    // The button is also the connection's context, so the action is released with it. The action
    // is called without a check and must not be empty.
    QObject::connect(button, &QToolButton::clicked, button, [onPress = std::move(onPress)] { onPress(); });
    return button;
}

QToolButton *addButton(const QString &name, std::function<void()> onPress, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(32, 32);
    button->setIconSize(QSize(20, 20));
    button->setIcon(MaterialIcon::icon(MaterialIcon::add, 20, Qt::white));
    // The radius is half the fixed size of 32, which makes the button a circle; change both
    // together.
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 16px; }")
                              .arg(ColorManager::mainColor.name()));
    QObject::connect(button, &QToolButton::clicked, button, [onPress = std::move(onPress)] { onPress(); });
    return button;
}

ScrollColumn detailsPage(QWidget *screen, const QString &title)
{
    screen->setAutoFillBackground(true);
    // Installs the screen's layout, so the screen must not have one yet: Qt refuses a second.
    auto *page = new QVBoxLayout(screen);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new EditAppBar(title, screen));
    const ScrollColumn scroll = scrollColumn(screen, 16, 16);
    // The stretch of 1 gives the column all the height the bar leaves.
    page->addWidget(scroll.area, 1);
    return scroll;
}

TapFrame::TapFrame(std::function<void()> onTap, QWidget *parent) : QFrame(parent), _onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
}

void TapFrame::mouseReleaseEvent(QMouseEvent *event)
{
    // The base handler comes first because QWidget's ignores the event; run later, it would undo
    // the accept below and the release would reach the outer frame too.
    QFrame::mouseReleaseEvent(event);
    // A press that is dragged out and released outside the frame does not count as a tap.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // A frame inside another takes the tap alone.
    event->accept();
    // An empty action is allowed here: the frame still takes the click but does nothing.
    if (_onTap)
        _onTap();
}

} // namespace FaxParts
