#pragma once

#include "widgets/actions/send_using_number.h"

// Opens the new-SMS screen with the phone and the client type.
class SendSmsUsingNumberWidget : public SendUsingNumberAction {
    Q_OBJECT
public:
    SendSmsUsingNumberWidget(QString phoneNumber, QString recipientType, QWidget *parent = nullptr);
};
