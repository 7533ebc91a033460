/*
 * Queues a new service for a customer and closes the form once the queue has stored it. The base
 * form checks the entries and then calls _submitValid(), which starts the storing and the
 * synchronisation as two tasks that run on by themselves. While the queue is being written, the
 * busy flag swaps the fields for the uploading panel.
 */
#include "modules/customers/customer_service_create_screen.h"

#include "Api/sync_stream_manager.h"
#include "core/translations/app_translations.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "platform/navigator.h"
#include "shared/local/manager_queue.h"
#include "shared/utilities/messenger.h"

#include <QLayout>
#include <QPointer>

namespace {

const QColor failedRed = QColor::fromRgba(0xFFF44336);

// An empty std::function cannot be called, so having no clock means the system's time.
QDateTime nowBy(const CustomerServiceForm::Clock &now)
{
    return now ? now() : QDateTime::currentDateTime();
}

// Runs on after the form may have closed, so it holds no part of it.
QCoro::Task<> syncThenComplete(CustomerServiceCreateScreen::Completion completion)
{
    co_await SyncStreamManager::instance().triggerManualSync();
    if (completion)
        co_await completion();
}

} // namespace

CustomerServiceCreateScreen::CustomerServiceCreateScreen(QString customerId, Completion callback, QWidget *parent,
                                                         Clock now)
    : CustomerServiceCreateScreen(std::move(customerId), std::move(callback), parent, nowBy(now))
{
}

// The clock is read once: both dates come from the same moment.
CustomerServiceCreateScreen::CustomerServiceCreateScreen(QString customerId, Completion callback, QWidget *parent,
                                                         QDateTime start)
    : CustomerServiceForm(std::move(customerId),
                          {AppTranslations::tr(QStringLiteral("Resources.Actions.add_service")),
                           AppTranslations::tr(QStringLiteral("Resources.Actions.create")), true, false},
                          start, start.addSecs(86400), parent),
      _callback(std::move(callback))
{
    setObjectName(QStringLiteral("CustomerServiceCreateScreen"));
    _uploading = new UploadingMessage(this);
    _uploading->setObjectName(QStringLiteral("uploading"));
    // The layout exists already, as the base constructor has built the page.
    layout()->addWidget(_uploading);
    _showBusy();
    _redraw();
    fetchCustomerService();
}

void CustomerServiceCreateScreen::_showBusy()
{
    // One flag drives both, so exactly one of the two is meant to show.
    body()->setVisible(!busy);
    _uploading->setVisible(busy);
}

void CustomerServiceCreateScreen::_submitValid()
{
    createCustomerService();
    syncThenComplete(_callback);
}

QCoro::Task<> CustomerServiceCreateScreen::createCustomerService()
{
    // The form may be closed during the wait; its members are touched again only after this
    // pointer has been checked.
    const QPointer<CustomerServiceCreateScreen> self(this);
    QueueRequest request;
    request.model = model;
    request.body = requestFields();
    request.isCreate = true;
    busy = true;
    _showBusy();
    const Status stored = co_await QueueSystem::add(std::move(request));
    if (!stored) {
        // Up to the check of self only locals are used, so a failure is reported even when the
        // form is gone.
        qCDebug(lcCustomerService).noquote() << stored.error();
        // Nothing was kept: the entries stay for another try.
        Messenger::show(nullptr,
                        SnackBar{QStringLiteral("Failed to create customer service: ") + stored.error(), failedRed});
    }
    if (!self)
        co_return;
    // Reset on success and failure alike, so a form that stays open shows its fields again.
    busy = false;
    _showBusy();
    if (!stored)
        co_return;
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this);
}
