/*
 * Turns rows of ready-made tiles into a white sheet and opens it on a navigator as a bottom-sheet
 * route. The tiles are created without a parent and pass to the sheet when they are laid out in
 * it, so a tile serves one sheet.
 */
#include "shared/components/attachment_sheet.h"

#include "platform/navigator.h"
#include "platform/tinted_picture.h"
#include "shared/network/color_manager.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace AttachmentSheet {

QToolButton *tile(const QString &name, const QString &asset, const QString &label)
{
    auto *tile = new QToolButton;
    tile->setObjectName(name);
    tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tile->setIcon(QIcon(tintedPicture(asset, QSize(40, 40), ColorManager::mainColor)));
    tile->setIconSize(QSize(40, 40));
    tile->setText(label);
    QFont font(QStringLiteral("DMSans"));
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    tile->setFont(font);
    tile->setAutoRaise(true);
    tile->setCursor(Qt::PointingHandCursor);
    return tile;
}

QWidget *open(Navigator *navigator, const QList<QList<Choice>> &rows)
{
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("attachmentSheet"));
    sheet->setMaximumHeight(maxHeight);
    // Without this a plain child widget would not paint the white window colour set below.
    sheet->setAutoFillBackground(true);
    QPalette palette = sheet->palette();
    palette.setColor(QPalette::Window, Qt::white);
    sheet->setPalette(palette);
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(4);
    // An action may outlast or remove the navigator, so a click checks this guard before closing
    // the sheet.
    const QPointer<Navigator> shownOn(navigator);
    for (const QList<Choice> &choices : rows) {
        auto *row = new QHBoxLayout;
        // One stretch before the first tile and one after each gives equal gaps: two tiles have
        // three.
        row->addStretch();
        for (const Choice &choice : choices) {
            QObject::connect(choice.tile, &QToolButton::clicked, sheet, [sheet, shownOn, action = choice.action] {
                action();
                if (shownOn)
                    shownOn->close(sheet);
            });
            row->addWidget(choice.tile);
            row->addStretch();
        }
        column->addLayout(row);
    }
    RouteOptions options;
    options.kind = RouteKind::BottomSheet;
    // The navigator must not be null here.
    navigator->open(sheet, options);
    return sheet;
}

} // namespace AttachmentSheet
