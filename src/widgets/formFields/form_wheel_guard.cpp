/*
 * Sees each event before its receiver does. When a guarded field is polished, its focus policy is
 * narrowed; when the wheel turns over one without focus, the event is sent on to the viewport of
 * the enclosing scrolling area instead.
 */
#include "widgets/formFields/form_wheel_guard.h"

#include "widgets/formFields/enclosing_scroll_area.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>

FormWheelGuard::FormWheelGuard(QObject *parent) : QObject(parent) {}

void FormWheelGuard::install()
{
    qApp->installEventFilter(new FormWheelGuard(qApp));
}

bool FormWheelGuard::isGuardedField(const QObject *object)
{
    return qobject_cast<const QComboBox *>(object) || qobject_cast<const QAbstractSpinBox *>(object);
}

bool FormWheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    // Polishing happens before a widget is first shown, so fields created later are covered
    // without registering anywhere.
    if (event->type() == QEvent::Polish && isGuardedField(watched)) {
        auto *field = static_cast<QWidget *>(watched);
        // StrongFocus keeps Tab and click but drops the wheel. Another policy, such as NoFocus, is
        // left as it was set.
        if (field->focusPolicy() == Qt::WheelFocus)
            field->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (event->type() != QEvent::Wheel || !isGuardedField(watched))
        return false;
    auto *field = static_cast<QWidget *>(watched);
    if (field->hasFocus())
        return false;
    QAbstractScrollArea *area = enclosingScrollArea(field);
    if (!area)
        return false;
    const auto *wheel = static_cast<QWheelEvent *>(event);
    QWidget *viewport = area->viewport();
    // The viewport expects its own coordinates; the field's local position would point elsewhere
    // in it.
    const QPointF position = viewport->mapFromGlobal(wheel->globalPosition());
    QWheelEvent forwarded(position, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                          wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(),
                          wheel->pointingDevice());
    QCoreApplication::sendEvent(viewport, &forwarded);
    // Stops the field from also taking the wheel and changing its value.
    return true;
}
