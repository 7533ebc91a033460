#pragma once

#include "platform/titled_page.h"

// The signed-in employee's own teams. Not built yet: the page shows only its title.
class TeamsInformationScreen : public TitledPage {
    Q_OBJECT
public:
    explicit TeamsInformationScreen(QWidget *parent = nullptr);
};
