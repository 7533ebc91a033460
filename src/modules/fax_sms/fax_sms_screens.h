// The SMS screen, not built yet: it shows its name only.
#pragma once

#include "platform/plain_screen.h"

class SmschatViewScreen : public PlainScreen {
    Q_OBJECT
public:
    explicit SmschatViewScreen(QWidget *parent = nullptr);
};
