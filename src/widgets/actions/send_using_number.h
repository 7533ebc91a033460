#pragma once

#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>

// A small button beside a record's number that opens a new SMS or fax to it.
// It is drawn only for users who may see SMS and faxes; for anyone else it
// is an empty widget.
class SendUsingNumberAction : public QWidget {
    Q_OBJECT
public:
    QString number() const { return _number; }
    QString recipientType() const { return _recipientType; }
    // Null when the user may not send.
    QPushButton *button() const { return _button; }

protected:
    SendUsingNumberAction(QString number, QString recipientType, const QString &label,
                          std::function<QWidget *(const QString &number, const QString &type)> screen, QWidget *parent);

private:
    QString _number;
    QString _recipientType;
    QPushButton *_button = nullptr;
};

// Opens the new-SMS screen with the phone number and the recipient type.
class SendSmsUsingNumberWidget : public SendUsingNumberAction {
    Q_OBJECT
public:
    SendSmsUsingNumberWidget(QString phoneNumber, QString recipientType, QWidget *parent = nullptr);
};

// Opens the new-fax screen with the fax number and the recipient type.
class SendFaxUsingNumberWidget : public SendUsingNumberAction {
    Q_OBJECT
public:
    SendFaxUsingNumberWidget(QString faxNumber, QString recipientType, QWidget *parent = nullptr);
};
