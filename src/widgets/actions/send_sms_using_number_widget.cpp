/*
 * Supplies the SMS variant of the shared number action: a chat icon tinted white, a translated
 * label, a button no wider than its content needs, and a factory that the base class calls on a
 * click to build the chat screen.
 */
#include "widgets/actions/send_sms_using_number_widget.h"

#include "core/translations/app_translations.h"
#include "modules/fax_sms/smschat_create_screen.h"
#include "platform/tinted_picture.h"
#include "shared/network/color_manager.h"

SendSmsUsingNumberWidget::SendSmsUsingNumberWidget(QString phoneNumber, QString recipientType, QWidget *parent)
    : SendUsingNumberAction(
          std::move(phoneNumber), std::move(recipientType),
          tintedPicture(QStringLiteral("assets/icons/duotone-icons/communication/chat-5.svg"), QSize(24, 24),
                        ColorManager::white),
          AppTranslations::tr(QStringLiteral("Resources.Actions.send_sms")), false,
          [](const QString &number, const QString &type) { return new SmschatCreateScreen(number, type); }, parent)
{
}
