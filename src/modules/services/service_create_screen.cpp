/*
 * Queues a new service and leaves the form once the request is stored. createService() validates,
 * stores the request, awaits the callback and then closes, while requestBack() is the way out
 * without saving, shared by the keyboard and the mouse back button.
 */
#include "modules/services/service_create_screen.h"

#include "core/translations/app_translations.h"
#include "platform/navigator.h"
#include "shared/local/manager_queue.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

ServiceCreateScreen::ServiceCreateScreen(OnCreated onCreated, QWidget *parent)
    : ServiceForm(AppTranslations::tr(QStringLiteral("Resources.Selects.new")), Start{}, parent),
      _onCreated(std::move(onCreated))
{
    setObjectName(QStringLiteral("ServiceCreateScreen"));
}

void ServiceCreateScreen::_save()
{
    createService();
}

QCoro::Task<> ServiceCreateScreen::createService()
{
    if (isSaving() || !validate())
        co_return;
    const QPointer<ServiceCreateScreen> self(this);
    _setSaving(true);
    // The true flag marks a create; no id or earlier record goes with it.
    QueueRequest request{model, body(), true};
    const Status stored = co_await QueueSystem::add(std::move(request));
    if (!stored) {
        qCWarning(lcServiceForm).noquote() << QStringLiteral("Error: ") + stored.error();
        _showFailure(QStringLiteral("Error: ") + stored.error());
    }
    if (!self)
        co_return;
    _setSaving(false);
    // The action may outlive the form.
    const OnCreated onCreated = _onCreated;
    if (onCreated)
        co_await onCreated();
    // The form can also disappear while the callback runs, so it is checked again. A request that
    // was not stored leaves the form open.
    if (!self || !stored)
        co_return;
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this);
}

void ServiceCreateScreen::requestBack()
{
    // The returned task is dropped, so closing does not wait for the callback's result.
    if (_onCreated)
        _onCreated();
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this);
}

void ServiceCreateScreen::keyPressEvent(QKeyEvent *event)
{
    // Other keys go on to the base form.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        event->accept();
        requestBack();
        return;
    }
    ServiceForm::keyPressEvent(event);
}

void ServiceCreateScreen::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::BackButton) {
        event->accept();
        requestBack();
        return;
    }
    ServiceForm::mouseReleaseEvent(event);
}
