#pragma once

#include "platform/material_icon.h"
#include "shared/local/queue_alert_service.h"
#include "shared/utilities/messenger.h"

#include <QCoroTask>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>

// Pieces shared by the outbox's connection dialog, details sheet and control panel.
namespace QueueViews {

inline const QColor red = QColor::fromRgba(0xFFF44336);
inline const QColor green = QColor::fromRgba(0xFF4CAF50);
inline const QColor orange = QColor::fromRgba(0xFFFF9800);
inline const QColor blue = QColor::fromRgba(0xFF2196F3);
inline const QColor grey = QColor::fromRgba(0xFF9E9E9E);

MaterialIcon::Glyph actionGlyph(QueueActionIcon icon);

// A label in that pixel size, weight and colour.
QLabel *textLabel(const QString &text, int size, int weight, const QColor &color, QWidget *parent = nullptr);

// A floating bar of that colour on the application's messenger.
void showBar(const QString &text, const QColor &background);

// Sends the item by hand, as the control panel's Execute does, and, while
// the owner lives, says how it went: a green bar, or a red one carrying the
// server's message when it refused the item. True when delivered.
QCoro::Task<bool> executeItem(QueueItem item, QPointer<QObject> owner);

// A dialog with the title, the text (none when empty), a cancel button and a
// red confirm button; true when confirmed, false when cancelled or dismissed.
QCoro::Task<bool> askToConfirm(QObject *context, QString title, QString text, QString cancelText, QString confirmText);

} // namespace QueueViews
