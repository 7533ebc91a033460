/*
 * Supplies the outbox views with labels, notice bars, a confirmation dialog and the sending of one
 * item. executeItem and askToConfirm are coroutines: they take the item and the texts by value,
 * since these must outlive a suspension, and hold the owner and the navigator through QPointer.
 * Both reduce their outcome to a bool for the caller to await.
 */
#include "shared/components/queue_views.h"

#include "platform/alert_dialog.h"
#include "platform/navigator.h"
#include "shared/local/manager_queue.h"
#include "widgets/text/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>

using namespace std::chrono_literals;

Q_LOGGING_CATEGORY(lcQueueViews, "orvane.queue.views")

namespace QueueViews {

// sync leaves the switch for the shared return, so a value outside the enum gets the same glyph
// instead of running off the end.
MaterialIcon::Glyph actionGlyph(QueueActionIcon icon)
{
    switch (icon) {
    case QueueActionIcon::add: return MaterialIcon::addCircleOutline;
    case QueueActionIcon::edit: return MaterialIcon::edit;
    case QueueActionIcon::remove: return MaterialIcon::deleteIcon;
    case QueueActionIcon::sync: break;
    }
    return MaterialIcon::sync;
}

// color.name() yields #RRGGBB, so a transparent colour would come out opaque here.
QLabel *textLabel(const QString &text, int size, int weight, const QColor &color, QWidget *parent)
{
    auto *label = new PlainLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return label;
}

void showBar(const QString &text, const QColor &background)
{
    SnackBar bar{text, background};
    bar.duration = 4s;
    Messenger::show(nullptr, bar);
}

QCoro::Task<bool> executeItem(QueueItem item, QPointer<QObject> owner)
{
    const QPointer<Messenger> messenger; // the application's bars
    const QString id = item.id;
    const QueueSystem::Execution execution = co_await QueueSystem::execute(id, messenger);
    // With the owner gone the bar is skipped, yet the true outcome is still returned.
    if (!owner)
        co_return execution.delivered;
    if (execution.delivered) {
        qCDebug(lcQueueViews) << "Execution successful!";
        showBar(QStringLiteral("%1 %2 executed successfully!").arg(item.model, item.action), green);
        co_return true;
    }
    QString text = QStringLiteral("Failed to execute %1 %2").arg(item.model, item.action);
    // The bar cuts a long answer to a readable size and prints it whole.
    if (!execution.refusal.isEmpty())
        text += QStringLiteral(": ") + execution.refusal;
    showBar(text, red);
    co_return false;
}

// Pushes the dialog and suspends until the navigator closes it. Without a navigator for the
// context it answers false, just as for a refusal, so callers must not read false as a deliberate
// cancel.
QCoro::Task<bool> askToConfirm(QObject *context, QString title, QString text, QString cancelText, QString confirmText)
{
    const QPointer<Navigator> navigator(Navigator::of(context));
    if (!navigator)
        co_return false;

    auto *heading = new PlainLabel(title);
    QFont font = heading->font();
    font.setPixelSize(20);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    heading->setWordWrap(true);
    QLabel *body = nullptr;
    if (!text.isEmpty()) {
        body = new PlainLabel(text);
        body->setWordWrap(true);
    }
    auto *cancel = new QPushButton(cancelText);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setProperty("variant", "text");
    auto *confirm = new QPushButton(confirmText);
    confirm->setObjectName(QStringLiteral("confirm"));
    confirm->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border-radius: 8px; "
                                          "padding: 8px 16px; }")
                               .arg(red.name()));
    auto *dialog = new AlertDialog(heading, body, {cancel, confirm}, {});
    dialog->setObjectName(QStringLiteral("confirmationDialog"));
    // The dialog is the connection's context, so the handler goes when the dialog does; the
    // navigator is watched separately because it could go first.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [navigator, dialog] {
        if (navigator)
            navigator->close(dialog, false);
    });
    QObject::connect(confirm, &QPushButton::clicked, dialog, [navigator, dialog] {
        if (navigator)
            navigator->close(dialog, true);
    });
    RouteOptions options;
    options.kind = RouteKind::Dialog;
    const QVariant answer = co_await navigator->push(dialog, options);
    // An answer that carries no value converts to false, like a cancel.
    co_return answer.toBool();
}

} // namespace QueueViews
