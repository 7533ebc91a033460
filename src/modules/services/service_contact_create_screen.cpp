/*
 * Runs the shared service contact form with empty texts; saving starts a coroutine that queues the
 * entered values.
 */
#include "modules/services/service_contact_create_screen.h"

#include "core/translations/app_translations.h"

ServiceContactCreateScreen::ServiceContactCreateScreen(QWidget *parent)
    : ServiceContactForm(AppTranslations::tr(QStringLiteral("Resources.Actions.create")), Texts{}, parent)
{
    setObjectName(QStringLiteral("ServiceContactCreateScreen"));
}

void ServiceContactCreateScreen::_save()
{
    createContactService();
}

QCoro::Task<> ServiceContactCreateScreen::createContactService()
{
    // A call made while isSaving() holds ends here without validating or queuing again.
    if (isSaving() || !validate())
        co_return;
    QueueRequest request{model, body(), true};
    co_await _queue(std::move(request), QStringLiteral("Error creating Services Contacts: "));
}
