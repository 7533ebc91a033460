#pragma once

#include "modules/home/home_bottom_bar.h"

#include <QWidget>

// The phone item's icon: red, green or a pulsing amber with the ring, with a
// status dot at its top right.
class PhoneNavIcon : public QWidget {
    Q_OBJECT
public:
    explicit PhoneNavIcon(const PhoneNavState &state, QWidget *parent = nullptr);

    void setState(const PhoneNavState &state);
    // The colour of the icon and its dot in that state.
    static QColor colorFor(const PhoneNavState &state);
    QColor color() const { return colorFor(_state); }
    bool showsRingDisc() const { return _state.isIncomingCall; }

    QSize sizeHint() const override { return QSize(36, 36); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PhoneNavState _state;
};
