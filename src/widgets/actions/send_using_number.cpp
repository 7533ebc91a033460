/*
 * Builds the action's button and opens a screen when it is clicked. The permission is read once,
 * in the constructor, and decides whether a button exists at all. Each click calls the screen
 * factory anew with the stored number and recipient type and passes the result to the navigation.
 */
#include "widgets/actions/send_using_number.h"

#include "modules/login/cubit/permission_manager.h"
#include "platform/picture_label_button.h"
#include "shared/components/navigation.h"
#include "shared/network/color_manager.h"

#include <QHBoxLayout>

SendUsingNumberAction::SendUsingNumberAction(QString number, QString recipientType, const QPixmap &picture,
                                             const QString &label, bool wide, Screen screen, QWidget *parent)
    : QWidget(parent), _number(std::move(number)), _recipientType(std::move(recipientType))
{
    // There is no fax permission of its own: SMS view-any gates both.
    if (!PermissionChat::hasSmsViewAnyPermission()) {
        setFixedSize(0, 0);
        // _button stays null from here on, while number() and recipientType() still answer.
        return;
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    _button = pictureLabelButton(picture, label, 13, QMargins(12, 6, 12, 6), this);
    _button->setObjectName(QStringLiteral("sendAction"));
    _button->setCursor(Qt::PointingHandCursor);
    _button->setSizePolicy(wide ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
    _button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 8px; }")
                               .arg(ColorManager::mainColor.name()));
    row->addWidget(_button);
    setSizePolicy(wide ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
    // With this as the context object, the connection ends with the widget, so the handler cannot
    // run on a destroyed one.
    connect(_button, &QPushButton::clicked, this,
            [this, screen = std::move(screen)] { navigateTo(this, screen(_number, _recipientType)); });
}
