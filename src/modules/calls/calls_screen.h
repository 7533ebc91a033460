#pragma once

#include "platform/titled_page.h"

// The calls screen. Not built yet: the page shows only its title.
class CallsScreen : public TitledPage {
    Q_OBJECT
public:
    explicit CallsScreen(QWidget *parent = nullptr);
};
