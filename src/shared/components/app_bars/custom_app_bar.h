#pragma once

#include <QCoroTask>
#include <QLabel>
#include <QWidget>

#include <optional>

// The home screen's bar: the menu (and the bell for customers), then by role
// the group icon, nothing, or the "Manage my shift" chip, and at the end the
// organisation's logo or its name.
class CustomAppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 120;

    CustomAppBar(std::optional<QString> organizationLogo, int notificationCount, QWidget *parent = nullptr);

    // The stored "link" followed by "storage/", as read at construction.
    QString storageBase() const { return _storageBase; }

    // Opens the shift-actions sheet over the context's navigator and returns at once.
    static void showShiftActionsModal(QWidget *context);

signals:
    void drawerRequested();
    void endDrawerRequested();
    // The logo arrived or could not be had.
    void logoSettled();

private:
    QWidget *_buildTitle();
    QWidget *_buildAction(const std::optional<QString> &logo);
    QCoro::Task<> _loadLogo(QString url, QLabel *label);

    QString _storageBase;
};
