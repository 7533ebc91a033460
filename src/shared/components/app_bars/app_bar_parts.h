#pragma once

#include "shared/network/color_manager.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QToolButton>
#include <QWidget>

// The pieces the app bars are made of.
namespace AppBarParts {

inline constexpr int toolbarHeight = 80;

// The asset drawn width wide (height 0: the drawing's own proportions), in
// the tint when one is given. A vector image that cannot be loaded is read
// as a bitmap; null when neither loads.
QPixmap assetIcon(const QString &asset, int width, int height = 0, QColor tint = ColorManager::white);

// A flat button showing the asset inside a box of the given size.
QToolButton *iconButton(const QString &name, const QString &asset, int iconWidth, QSize box,
                        QColor tint = ColorManager::white);

// The bell with the count, as a flat button.
QToolButton *bellButton(int count);

// A bar of the given colour and height laid out as one row.
QWidget *bar(QWidget *owner, QColor background, int height, QHBoxLayout **row);

// A one-line text of the bars in the family, size and colour, cut with an
// ellipsis where it does not fit, named "title" unless given another name.
QLabel *barText(const QString &text, const QString &family, int pixelSize, QColor colour,
                const QString &name = QStringLiteral("title"));

// A box of that width at the start of the row holding the button, the
// margins' left side being the start side.
QToolButton *addLeading(QHBoxLayout *row, int width, QMargins margins, QToolButton *button);

// The back arrow of the dark bars, pointing toward the start edge.
QToolButton *backArrow();

// The upper-cased, centred title of the details and edit bars.
QLabel *centredTitle(const QString &title);

// The route of its navigator that holds the widget; null when none does.
QWidget *routeOf(QWidget *widget);

// Pops the route holding the widget.
void closeRouteOf(QWidget *widget);

} // namespace AppBarParts
