#pragma once

#include <QWidget>

// The dark bar of the schedule, teams-information and log screens: back
// arrow, title as given, the chat icon and a bell without a number.
class ScheduleAppBar : public QWidget {
    Q_OBJECT
public:
    explicit ScheduleAppBar(const QString &title, QWidget *parent = nullptr);

signals:
    void endDrawerRequested();
};

// The light bar of the settings screen: the menu icon and the upper-cased title.
class SettingAppBar : public QWidget {
    Q_OBJECT
public:
    explicit SettingAppBar(const QString &title, QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);

signals:
    void drawerRequested();
};
