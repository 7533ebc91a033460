#pragma once

#include <QObject>

class QWidget;

// Application-wide: a closed drop-down, spin box or date field inside a
// scrolling area takes the wheel only while it has keyboard focus; otherwise
// the wheel scrolls the area and the value stays. Nor does the wheel give
// such a field focus.
class FormWheelGuard : public QObject {
    Q_OBJECT
public:
    explicit FormWheelGuard(QObject *parent = nullptr);

    // A guard filtering every event of the running application.
    static void install();

    bool eventFilter(QObject *watched, QEvent *event) override;

    // A drop-down or a spin box (date and time fields are spin boxes).
    static bool isGuardedField(const QObject *object);
};
