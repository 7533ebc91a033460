#pragma once

#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>

// A small button beside a record's number that opens a new fax or SMS to it,
// filled with the main colour, its picture before a white label. For a user
// who may not see SMS and faxes it is an empty widget of no size.
class SendUsingNumberAction : public QWidget {
    Q_OBJECT
public:
    QString number() const { return _number; }
    QString recipientType() const { return _recipientType; }
    // Null when the user may not send.
    QPushButton *button() const { return _button; }

protected:
    using Screen = std::function<QWidget *(const QString &number, const QString &type)>;
    // wide: the button takes the width it is given, its content centred.
    SendUsingNumberAction(QString number, QString recipientType, const QPixmap &picture, const QString &label,
                          bool wide, Screen screen, QWidget *parent);

private:
    QString _number;
    QString _recipientType;
    QPushButton *_button = nullptr;
};
