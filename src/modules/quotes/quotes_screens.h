// Screens of this area that are not built yet: each shows its name only.
#pragma once

#include "platform/plain_screen.h"

class QuoteViewScreen : public PlainScreen {
    Q_OBJECT
public:
    explicit QuoteViewScreen(QWidget *parent = nullptr);
};
