#pragma once

#include "platform/titled_page.h"

// The home screen: the first screen when a session is stored. Its dashboard,
// tabs and background jobs are not built yet: the page shows only its title.
class HomeScreen : public TitledPage {
    Q_OBJECT
public:
    explicit HomeScreen(QWidget *parent = nullptr);
};
