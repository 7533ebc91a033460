#pragma once

#include "platform/plain_screen.h"

// The new-SMS screen, not built yet: it shows its name and keeps the number
// and the recipient type it was opened with.
class SmschatCreateScreen : public PlainScreen {
    Q_OBJECT
public:
    SmschatCreateScreen(QString phoneNumber, QString recipientType, QWidget *parent = nullptr);

    QString phoneNumber() const { return _phoneNumber; }
    QString recipientType() const { return _recipientType; }

private:
    QString _phoneNumber;
    QString _recipientType;
};
