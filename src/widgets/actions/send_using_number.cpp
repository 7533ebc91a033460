#include "widgets/actions/send_using_number.h"

#include "core/translations/app_translations.h"
#include "modules/fax_sms/fax_create_screen.h"
#include "modules/fax_sms/smschat_create_screen.h"
#include "modules/login/cubit/permission_manager.h"
#include "shared/components/navigation.h"
#include "shared/network/color_manager.h"

#include <QHBoxLayout>

SendUsingNumberAction::SendUsingNumberAction(QString number, QString recipientType, const QString &label,
                                             std::function<QWidget *(const QString &, const QString &)> screen,
                                             QWidget *parent)
    : QWidget(parent), _number(std::move(number)), _recipientType(std::move(recipientType))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    if (!PermissionChat::hasSmsViewAnyPermission()) {
        setFixedSize(0, 0);
        return;
    }
    _button = new QPushButton(label, this);
    _button->setObjectName(QStringLiteral("sendAction"));
    _button->setCursor(Qt::PointingHandCursor);
    _button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                       " padding: 4px 10px; font-size: 12px; }")
            .arg(ColorManager::mainColor.name()));
    row->addWidget(_button);
    connect(_button, &QPushButton::clicked, this,
            [this, screen = std::move(screen)] { navigateTo(this, screen(_number, _recipientType)); });
}

SendSmsUsingNumberWidget::SendSmsUsingNumberWidget(QString phoneNumber, QString recipientType, QWidget *parent)
    : SendUsingNumberAction(
          std::move(phoneNumber), std::move(recipientType),
          AppTranslations::tr(QStringLiteral("Resources.Actions.send_sms")),
          [](const QString &number, const QString &type) { return new SmschatCreateScreen(number, type); }, parent)
{
}

SendFaxUsingNumberWidget::SendFaxUsingNumberWidget(QString faxNumber, QString recipientType, QWidget *parent)
    : SendUsingNumberAction(
          std::move(faxNumber), std::move(recipientType),
          AppTranslations::tr(QStringLiteral("Resources.Actions.send_fax")),
          [](const QString &number, const QString &type) { return new FaxCreateScreen(number, type); }, parent)
{
}
