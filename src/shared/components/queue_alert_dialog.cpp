/*
 * Builds the dialog that reports a lost connection with the queued actions still unfinished, and
 * opens it on the application's navigator. showConnectionAlert checks that there is a route to lie
 * over, has buildConnectionAlert put header, content and buttons together, and remembers dialog
 * and navigator, from which isConnectionAlertOpen later answers. The wording, icons and ages come
 * from QueueAlertService and QueueViews. One button closes the dialog; the other closes it and
 * opens the details sheet in its place.
 */
#include "shared/components/queue_alert_dialog.h"

#include "platform/alert_dialog.h"
#include "platform/navigator.h"
#include "shared/components/queue_details_bottom_sheet.h"
#include "shared/components/queue_views.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using QueueViews::textLabel;

const QColor darkRed = QColor::fromRgba(0xFFC62828);
const QColor paleRed = QColor::fromRgba(0xFFFFEBEE);

QWidget *header(int count)
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(MaterialIcon::label(MaterialIcon::wifiOff, 32, QueueViews::red, header));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *title = textLabel(QStringLiteral("Connection Interrupted"), 20, QFont::Bold, darkRed, header);
    title->setObjectName(QStringLiteral("title"));
    QLabel *counted = textLabel(QueueAlertService::countText(count), 13, QFont::Normal, QueueViews::red, header);
    counted->setObjectName(QStringLiteral("count"));
    texts->addWidget(title);
    texts->addWidget(counted);
    row->addLayout(texts, 1);
    return header;
}

QWidget *itemRow(const QueueItem &item, QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("itemRow"));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(
        MaterialIcon::label(QueueViews::actionGlyph(QueueAlertService::_getActionIcon(item)), 18, darkRed, line));
    // Created empty, because the text is shortened with the metrics of the label's own font.
    QLabel *description = textLabel(QString(), 13, QFont::Normal, Qt::black, line);
    description->setObjectName(QStringLiteral("description"));
    const QString text = QueueAlertService::_getActionDescription(item);
    // Cut to 300 px with an ellipsis; the tooltip keeps the whole text.
    description->setText(description->fontMetrics().elidedText(text, Qt::ElideRight, 300));
    description->setToolTip(text);
    row->addWidget(description, 1);
    QLabel *age = textLabel(QueueAlertService::_formatTime(item), 12, QFont::Normal, QueueViews::grey, line);
    age->setObjectName(QStringLiteral("age"));
    row->addWidget(age);
    return line;
}

QWidget *content(int count, const QList<QueueItem> &unfinished)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel *heading = textLabel(QStringLiteral("⚠️ Server Connection Lost"), 16, QFont::DemiBold, darkRed, content);
    heading->setObjectName(QStringLiteral("heading"));
    column->addWidget(heading);
    // Parked items are counted from the list, while the total is the caller's count; the message
    // is worded from both.
    const auto parked =
        std::count_if(unfinished.begin(), unfinished.end(), [](const QueueItem &item) { return item.isParked(); });
    QLabel *message =
        textLabel(QueueAlertService::messageText(count, int(parked)), 14, QFont::Normal, Qt::black, content);
    message->setObjectName(QStringLiteral("message"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    column->addWidget(message);
    // Three items or fewer get a row each, so an empty list adds nothing below the message. From
    // four on a single line stands for them all, which keeps the dialog small.
    if (unfinished.size() <= 3) {
        for (const QueueItem &item : unfinished)
            column->addWidget(itemRow(item, content));
    } else {
        // The number is the caller's count, not the size of the list, so it agrees with the
        // header.
        QLabel *more =
            textLabel(QStringLiteral("%1 actions pending...").arg(count), 13, QFont::Normal, QueueViews::grey, content);
        more->setObjectName(QStringLiteral("more"));
        QFont font = more->font();
        font.setItalic(true);
        more->setFont(font);
        column->addWidget(more);
    }
    return content;
}

QPushButton *button(const QString &text, MaterialIcon::Glyph glyph, bool filled, const QString &name)
{
    auto *button = new QPushButton(MaterialIcon::icon(glyph, 18, filled ? QColor(Qt::white) : darkRed), text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    // One arg() call replaces every %1, so the outlined look gets the same red for its text and
    // its border.
    button->setStyleSheet(filled ? QStringLiteral("QPushButton { background-color: %1; color: white; border: none; "
                                                  "border-radius: 10px; padding: 10px 16px; }")
                                       .arg(QueueViews::red.name())
                                 : QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid "
                                                  "%1; border-radius: 10px; padding: 10px 16px; }")
                                       .arg(darkRed.name()));
    return button;
}

} // namespace

// Returns the dialog without opening it; the caller has to hand it to a navigator. Both buttons
// look the navigator up only when clicked, so the dialog can be built before it has one.
QWidget *buildConnectionAlert(int count, const QList<QueueItem> &unfinished)
{
    QPushButton *details =
        button(QStringLiteral("View Details"), MaterialIcon::list, false, QStringLiteral("viewDetails"));
    QPushButton *proceed = button(QStringLiteral("Continue"), MaterialIcon::check, true, QStringLiteral("continue"));
    AlertDialog::Style style;
    style.background = paleRed;
    style.radius = 20;
    auto *dialog = new AlertDialog(header(count), content(count, unfinished), {details, proceed}, style);
    dialog->setObjectName(QStringLiteral("connectionAlert"));
    dialog->setMinimumWidth(420);

    QObject::connect(details, &QPushButton::clicked, dialog, [dialog] {
        // Looked up before the dialog closes, while it is still on its navigator. The guarded
        // pointer turns null if the navigator goes away during the close, and showQueueDetails
        // then does nothing.
        const QPointer<Navigator> navigator(Navigator::of(dialog));
        if (!navigator)
            return;
        navigator->close(dialog);
        showQueueDetails(navigator);
    });
    QObject::connect(proceed, &QPushButton::clicked, dialog, [dialog] {
        if (Navigator *navigator = Navigator::of(dialog))
            navigator->close(dialog);
    });
    return dialog;
}

void showQueueDetails(Navigator *navigator)
{
    if (!navigator)
        return;
    RouteOptions options;
    options.kind = RouteKind::BottomSheet;
    options.scrollControlled = true;
    navigator->open(new QueueDetailsBottomSheet, options);
}

void NavigatorQueueAlerts::showConnectionAlert(int count, const QList<QueueItem> &unfinished)
{
    Navigator *navigator = Navigator::navigatorKey();
    // With no navigator, or one without a route, no alert is built and the remembered one stays
    // unchanged.
    if (!navigator || navigator->depth() == 0)
        return;
    QWidget *dialog = buildConnectionAlert(count, unfinished);
    RouteOptions options;
    options.kind = RouteKind::Dialog;
    // Marked as not dismissible, so the alert is meant to be left through its two buttons.
    options.dismissible = false;
    // Black at alpha 178 of 255, about 70 % opaque, dims the screen behind the dialog.
    options.barrierColor = QColor(0, 0, 0, 178);
    navigator->open(dialog, options);
    // Remembered together, since isConnectionAlertOpen looks for this dialog among the routes of
    // this very navigator.
    _navigator = navigator;
    _open = dialog;
}

bool NavigatorQueueAlerts::isConnectionAlertOpen() const
{
    // A closed route's widget lingers until its deferred deletion.
    return _open && _navigator && _navigator->routes().contains(_open.data());
}
