#pragma once

#include "platform/titled_page.h"

// A screen whose content is not built yet: its name in the app bar and a
// line saying that it is not available in this version.
class PlainScreen : public TitledPage {
    Q_OBJECT
public:
    PlainScreen(const QString &title, const QString &className, QWidget *parent = nullptr);
};
