#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// One row of the settings screen.
struct SettingsModel {
    QString icon;  // asset path
    QString label; // already in the current language
    // Makes the screen the row leads to; none for the language row.
    std::function<QWidget *()> target;
};

// One language the user can choose.
struct LangModel {
    QString label;
    QString code;
};
