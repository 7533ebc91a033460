/*
 * Builds the failed-login toast, the busy message in two sizes and the account deletion dialog out
 * of plain widgets. The toast and the deletion dialog put themselves on screen, while the two busy
 * builders only return a widget for the caller to place. Those two share their strings and the
 * label helper, so a change there shows in both. The deletion dialog's buttons are wired only once
 * the dialog exists, because each click has to close it.
 */
#include "shared/components/dialogs.h"

#include "generated/l10n.h"
#include "modules/AppCubit/app_cubit.h"
#include "modules/login/cubit/role_manager.h"
#include "platform/alert_dialog.h"
#include "platform/app_session.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/toast.h"
#include "shared/components/default_button.h"
#include "shared/network/color_manager.h"
#include "widgets/text/plain_label.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

const QColor orange = QColor::fromRgba(0xFFFF9800);
const QColor blueAccent = QColor::fromRgba(0xFF448AFF);
const QString busyTitle = QStringLiteral("Sorry, The server is busy");
const QString busyText = QStringLiteral("Please try again later few minutes.");

// Wrapping is on by default, so a caller that needs a single line turns it off afterwards. The
// weight is cast straight to QFont::Weight, so it has to be on that scale, for example 400 or 700.
QLabel *text(const QString &content, const QString &family, int size, int weight, QWidget *parent = nullptr)
{
    auto *label = new PlainLabel(content, parent);
    QFont font(family);
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

const QString serif = QStringLiteral("DMSerifDisplay");

} // namespace

void displayToast()
{
    Navigator *navigator = Navigator::navigatorKey();
    // Without a navigator the toast falls back to the active window, which is null when the
    // application has none in focus.
    QWidget *window = navigator ? navigator->window() : QApplication::activeWindow();
    showToast(window, QStringLiteral("Login failed. Please check your credentials and try again."),
              ToastStyle{QColor::fromRgba(0xFFF44336), QColor::fromRgba(0xFF1B1642), 16, 5s});
}

QWidget *rateLimitDialog(QObject *context)
{
    auto *title = new QWidget;
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(8);
    titleRow->addWidget(MaterialIcon::label(MaterialIcon::warningAmber, 24, orange, title));
    // The stretch of 1 gives the title all the width the icon leaves, so long text wraps inside
    // the row.
    titleRow->addWidget(text(busyTitle, serif, 18, QFont::Bold, title), 1);

    auto *back = new QPushButton(MaterialIcon::icon(MaterialIcon::home, 20, ColorManager::white),
                                 QStringLiteral("Back to Dashboard"));
    back->setObjectName(QStringLiteral("backToDashboard"));
    QFont font(serif);
    font.setPixelSize(14);
    back->setFont(font);
    back->setCursor(Qt::PointingHandCursor);
    back->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border-radius: 10px; "
                                       "padding: 10px 16px; min-height: 20px; font-family: \"DMSerifDisplay\"; }")
                            .arg(blueAccent.name(), ColorManager::white.name()));
    // The screen that gave the context may be gone by the time of the click, so it is held in a
    // QPointer and the button itself then serves for finding the navigator. With the button as
    // receiver, the connection ends with it.
    QObject::connect(back, &QPushButton::clicked, back, [context = QPointer<QObject>(context), back] {
        if (Navigator *navigator = Navigator::of(context ? context.data() : back))
            navigator->popUntilFirst();
    });

    AlertDialog::Style style;
    style.radius = 16;
    auto *dialog = new AlertDialog(title, text(busyText, serif, 16, QFont::Normal), {back}, style);
    dialog->setObjectName(QStringLiteral("rateLimitDialog"));
    return centered(dialog);
}

QWidget *rateLimitDialogForCustomerDetails()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("rateLimitDialogForCustomerDetails"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(16);
    line->addStretch();
    line->addWidget(MaterialIcon::label(MaterialIcon::warningAmber, 24, orange, row));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    QLabel *title = text(busyTitle, serif, 10, QFont::DemiBold, row);
    // The label helper turned wrapping on; here each line must stay whole, since the stretches on
    // both sides would otherwise let the labels be squeezed into narrow columns.
    title->setWordWrap(false);
    QLabel *subtitle = text(busyText, serif, 8, QFont::Normal, row);
    subtitle->setWordWrap(false);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    line->addLayout(texts);
    line->addStretch();
    return row;
}

void showDeleteConfirmationDialog(QObject *context)
{
    Navigator *navigator = Navigator::of(context);
    // Leaves before any widget is made, so there is nothing to free when no navigator is found.
    if (!navigator)
        return;
    const bool customer = RoleManager::hasRole(QStringLiteral("Customer"));
    const S strings = AppSession::strings();
    const QColor border = QColor::fromRgba(customer ? 0xFF6758EA : 0xFF5F3884);

    auto *actions = new QWidget;
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    DefaultButtonOptions cancelLook;
    cancelLook.borderColor = border;
    cancelLook.color = QColor(158, 158, 158, 26);
    cancelLook.fontSize = 15;
    cancelLook.height = 40;
    cancelLook.textColor = QColor::fromRgba(0xFF0F172A);
    // Copied after the cancel look is complete, so both buttons share border, size and height and
    // differ only in fill and text colour.
    DefaultButtonOptions deleteLook = cancelLook;
    deleteLook.color = QColor(244, 67, 54, 26);
    deleteLook.textColor = QColor::fromRgba(0xFFDC2626);
    // Both callbacks stay empty because the clicks act on the dialog, which is built further down
    // from these very buttons.
    DefaultButton *cancel = defaultButton({}, strings.cancel(), cancelLook);
    DefaultButton *confirm = defaultButton({}, strings.c_delete(), deleteLook);
    cancel->setObjectName(QStringLiteral("cancel"));
    confirm->setObjectName(QStringLiteral("confirmDelete"));
    row->addWidget(cancel, 1);
    row->addWidget(confirm, 1);

    AlertDialog::Style style;
    style.background = QColor::fromRgba(0xFFEEEEEE);
    style.radius = 40;
    auto *dialog =
        new AlertDialog(text(strings.c_delete(), QStringLiteral("DMSans"), 24, QFont::Normal),
                        text(strings.sure_delete(), QStringLiteral("DMSans"), 14, QFont::Normal), {actions}, style);
    dialog->setObjectName(QStringLiteral("deleteConfirmationDialog"));
    actions->setMinimumWidth(300);

    // The navigator may be destroyed while the dialog is open, so each click checks it first. The
    // dialog can be captured as a plain pointer because it is also the receiver, and the
    // connections end with it.
    const QPointer<Navigator> owner(navigator);
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [owner, dialog] {
        if (owner)
            owner->close(dialog);
    });
    QObject::connect(confirm, &QAbstractButton::clicked, dialog, [owner, dialog] {
        // The request goes out before the close, while the dialog can still serve as the context
        // for the lookup. If no account holder is found, the dialog just closes.
        if (AppCubit *account = AppCubit::get(dialog))
            account->deleteUser(dialog);
        if (owner)
            owner->close(dialog);
    });
    RouteOptions options;
    options.kind = RouteKind::Dialog;
    navigator->open(dialog, options);
}
