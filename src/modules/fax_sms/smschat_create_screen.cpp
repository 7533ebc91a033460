#include "modules/fax_sms/smschat_create_screen.h"

SmschatCreateScreen::SmschatCreateScreen(QString phoneNumber, QString recipientType, QWidget *parent)
    : PlainScreen(QStringLiteral("New SMS"), QStringLiteral("SmschatCreateScreen"), parent),
      _phoneNumber(std::move(phoneNumber)), _recipientType(std::move(recipientType))
{
}
