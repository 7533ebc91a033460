#pragma once

#include "widgets/actions/send_using_number.h"

// Opens the new-fax screen with the fax number and the recipient kind
// ("customers", "leads", "contacts", "vendors").
class SendFaxUsingNumberWidget : public SendUsingNumberAction {
    Q_OBJECT
public:
    SendFaxUsingNumberWidget(QString faxNumber, QString recipientType, QWidget *parent = nullptr);
};
