/*
 * Makes the widgets that app bars are put together from, and finds and closes the route a widget
 * sits in. The picture buttons build on each other: backArrow calls iconButton, which calls
 * assetIcon, which works out the size before tintedPicture draws. The buttons and labels come
 * without a parent, so the caller has to place them in a layout that takes them over.
 */
#include "shared/components/app_bars/app_bar_parts.h"

#include "modules/notification/notification_icon_with_count.h"
#include "platform/leading_edge.h"
#include "platform/navigator.h"
#include "platform/start_edge.h"
#include "platform/tinted_picture.h"

#include <QImageReader>
#include <QPainter>
#include <QStyle>
#include <QSvgRenderer>

namespace AppBarParts {

namespace {

// A positive height is used as given. Otherwise the height follows the natural proportions and is
// at least 1: a 48 by 30 picture at width 24 becomes 24 by 15. An empty natural size gives a
// square.
QSize scaledTo(QSizeF natural, int width, int height)
{
    if (height > 0 || natural.isEmpty())
        return {width, height > 0 ? height : width};
    return {width, qMax(1, qRound(width * natural.height() / natural.width()))};
}

// A one-line text cut with an ellipsis where it does not fit; text() stays whole.
class ElidedBarText : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // QLabel paints wrapped, empty and fitting texts itself; only a single line that is too
        // wide is drawn below.
        if (wordWrap() || text().isEmpty() || fontMetrics().horizontalAdvance(text()) <= contentsRect().width()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        // barText puts the text colour in this palette role.
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect area = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        // drawText takes left and right literally, so the alignment is first mirrored for
        // right-to-left layouts.
        painter.drawText(area, int(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::TextSingleLine,
                         shown);
    }
};

} // namespace

QPixmap assetIcon(const QString &asset, int width, int height, QColor tint)
{
    // The resource path serves only to read the natural size; tintedPicture gets the asset name
    // without the prefix.
    const QString path = QStringLiteral(":/") + asset;
    QSize natural;
    if (asset.endsWith(QLatin1String(".svg"))) {
        const QSvgRenderer renderer(path);
        if (!renderer.isValid())
            return {};
        natural = renderer.defaultSize();
    } else {
        natural = QImageReader(path).size();
        if (!natural.isValid())
            return {};
    }
    return tintedPicture(asset, scaledTo(natural, width, height), tint);
}

QToolButton *iconButton(const QString &name, const QString &asset, int iconWidth, QSize box, QColor tint)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(box);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
    const QPixmap icon = assetIcon(asset, iconWidth, 0, tint);
    button->setIcon(QIcon(icon));
    // Measured in device-independent pixels, so a pixmap for a high-density screen is not shown
    // enlarged. Without a picture the icon area is a square of the icon's width.
    button->setIconSize(icon.isNull() ? QSize(iconWidth, iconWidth) : icon.deviceIndependentSize().toSize());
    return button;
}

QToolButton *bellButton(int count)
{
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("bellButton"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    auto *bell = new NotificationIconWithCount(count, button);
    // The bell is a child widget and not the button's icon, so the button has to be given its size
    // explicitly.
    button->setFixedSize(bell->size());
    // Presses go to the button.
    bell->setAttribute(Qt::WA_TransparentForMouseEvents);
    return button;
}

// Turns the owner itself into the bar and hands its new layout back through row. The owner must
// not have a layout yet, and row must not be null.
QWidget *bar(QWidget *owner, QColor background, int height, QHBoxLayout **row)
{
    owner->setAttribute(Qt::WA_StyledBackground);
    owner->setAutoFillBackground(true);
    QPalette palette = owner->palette();
    palette.setColor(QPalette::Window, background);
    owner->setPalette(palette);
    owner->setFixedHeight(height);
    owner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    *row = new QHBoxLayout(owner);
    (*row)->setContentsMargins(0, 0, 0, 0);
    (*row)->setSpacing(0);
    return owner;
}

QLabel *barText(const QString &text, const QString &family, int pixelSize, QColor colour, const QString &name)
{
    auto *label = new ElidedBarText(text);
    label->setObjectName(name);
    alignToLeadingEdge(label);
    QFont font(family);
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QToolButton *addLeading(QHBoxLayout *row, int width, QMargins margins, QToolButton *button)
{
    auto *leading = new QWidget;
    leading->setFixedWidth(width);
    auto *leadingRow = new QHBoxLayout(leading);
    setStartEndMargins(leadingRow, margins.left(), margins.top(), margins.right(), margins.bottom());
    leadingRow->addWidget(button);
    // The stretch takes the rest of the fixed width, which keeps the button at the start side.
    leadingRow->addStretch();
    row->addWidget(leading);
    return button;
}

QToolButton *backArrow()
{
    const QString asset = QStringLiteral("assets/icons/duotone-icons/navigation/arrow-left.svg");
    QToolButton *button = iconButton(QStringLiteral("back"), asset, 24, {24, 30});
    keepBackArrow(button, assetIcon(asset, 24));
    return button;
}

QLabel *centredTitle(const QString &title)
{
    QLabel *label = barText(title.toUpper(), QStringLiteral("DMSerifDisplay"), 20, ColorManager::white);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(30);
    return label;
}

// Climbs from the widget through its parents until one of them is in the navigator's list. The
// widget can be the route itself.
QWidget *routeOf(QWidget *widget)
{
    Navigator *navigator = Navigator::of(widget);
    if (!navigator)
        return nullptr;
    const QList<QWidget *> routes = navigator->routes();
    for (QWidget *item = widget; item; item = item->parentWidget()) {
        if (routes.contains(item))
            return item;
    }
    return nullptr;
}

void closeRouteOf(QWidget *widget)
{
    // The first route is never popped.
    QWidget *route = routeOf(widget);
    Navigator *navigator = Navigator::of(widget);
    // A route that is not null means routeOf found a navigator whose list holds it, so the
    // navigator can be used and constFirst has an element. The null test must therefore stay
    // first.
    if (route && navigator->routes().constFirst() != route)
        navigator->close(route);
}

} // namespace AppBarParts
