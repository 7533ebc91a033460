#pragma once

#include <QList>
#include <QString>

#include <functional>

class Navigator;
class QToolButton;
class QWidget;

// The attachment sheets of the forms: a white bottom sheet at most 200 high
// holding rows of tiles, each an asset picture above its label.
namespace AttachmentSheet {

inline constexpr int maxHeight = 200;

// A tile: the picture drawn in the main colour, 40 × 40, above the label.
QToolButton *tile(const QString &name, const QString &asset, const QString &label);

struct Choice {
    QToolButton *tile;
    std::function<void()> action;
};

// Opens the sheet ("attachmentSheet") with the rows of tiles spread evenly
// across it; a tile starts its action and closes the sheet without waiting for it.
QWidget *open(Navigator *navigator, const QList<QList<Choice>> &rows);

} // namespace AttachmentSheet
