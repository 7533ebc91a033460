#pragma once

#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>

class NotificationIconWithCount;

// The dark bar of the list screens: the menu, the page's icon or title, and
// the chat shortcut, bell and add button as the user's record allows.
class CustomScreenBar : public QWidget {
    Q_OBJECT
public:
    CustomScreenBar(std::optional<QString> iconPath, Json::Value title, std::function<QWidget *()> createScreen,
                    bool showAddButton, std::function<void()> onCreateClosed, int notificationCount,
                    QWidget *parent = nullptr);

    bool chatShortcutFlag() const { return _chatShortcut; }
    bool notificationFlag() const { return _notification; }

    // Reads the stored user record and redraws with its two flags.
    QCoro::Task<> loadingUserInfo();

signals:
    void drawerRequested();
    void endDrawerRequested();

private:
    QCoro::Task<> _openCreateScreen();
    void _refresh();

    std::function<QWidget *()> _createScreen;
    std::function<void()> _onCreateClosed;
    bool _chatShortcut = false;
    bool _notification = false;
    QToolButton *_chat;
    QWidget *_bellButton;
};
