// Screens of this area that are not built yet: each shows its name only.
#pragma once

#include "platform/plain_screen.h"

class DeliveryControlViewScreen : public PlainScreen {
    Q_OBJECT
public:
    explicit DeliveryControlViewScreen(QWidget *parent = nullptr);
};

// One delivery type's list; takes the type key and its label in upper case.
class DeliveryViewScreen : public PlainScreen {
    Q_OBJECT
public:
    DeliveryViewScreen(QString typeKey, QString label, QWidget *parent = nullptr);

    QString typeKey() const { return _typeKey; }

private:
    QString _typeKey;
};
