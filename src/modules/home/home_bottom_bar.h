#pragma once

#include "modules/home/home_controller.h"

#include <QColor>
#include <QWidget>

#include <functional>

class CrystalBadge;
class PhoneNavIcon;
class QHBoxLayout;

// What the phone item shows: the phone service's state and the ring value.
struct PhoneNavState {
    bool isIncomingCall = false;
    bool isReadyForIncomingCalls = false;
    bool hasCurrentCall = false;
    double ringValue = 1.0; // the ring animation, 0.35 to 1.0
};

// The staff home screen's floating bottom bar. A tap emits the tapped item's
// name; the screen performs the action.
class HomeBottomBar : public QWidget {
    Q_OBJECT
public:
    // Builds the notification item's icon for the count.
    using NotificationIconBuilder = std::function<QWidget *(int notificationCount)>;

    HomeBottomBar(const HomeController &controller, NotificationIconBuilder notificationIcon,
                  QWidget *parent = nullptr);

    // The names of the items present under the controller's flags, in order.
    static QStringList itemNames(const HomeController &controller);
    // The name at that position; "home" outside the list.
    static QString nameAt(const HomeController &controller, int index);

    // Redraws the items from the controller and the counts.
    void refresh();
    void setUnseenCount(int count);
    void setNotificationCount(int count);
    void setPhoneState(const PhoneNavState &state);

    void onItemTapped(int index);

    PhoneNavIcon *phoneIcon() const { return _phoneIcon; }
    CrystalBadge *unseenBadge() const { return _badge; }

signals:
    void itemTapped(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *_buildCrystalNavBarItem(QWidget *icon, int index, const QString &tooltip);
    QWidget *_buildCrystalBadge(int count);

    const HomeController &_controller;
    NotificationIconBuilder _notificationIcon;
    QHBoxLayout *_row;
    PhoneNavIcon *_phoneIcon = nullptr;
    CrystalBadge *_badge = nullptr;
    int _unseenCount = 0;
    int _notificationCount = 0;
    PhoneNavState _phoneState;
};
