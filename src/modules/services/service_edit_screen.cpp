/*
 * Edits one stored service on top of the shared form and hands the change to the outbox. Saving
 * starts a coroutine that validates, builds a trimmed body, waits for the queue and closes the
 * page only when the request was stored. The texts remembered at construction decide which fields
 * the body leaves out.
 */
#include "modules/services/service_edit_screen.h"

#include "core/translations/app_translations.h"
#include "modules/services/service_record.h"
#include "platform/navigator.h"
#include "platform/text_editing_controller.h"
#include "shared/local/manager_queue.h"
#include "shared/utilities/html_text.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

using namespace std::chrono_literals;

namespace {

QString plainText(const Json::Object &service, std::string_view key)
{
    return HtmlText::_removeHtmlTags(ServiceRecord::text(service, key));
}

// The type is set even when the record has none: it becomes an empty string, which the form counts
// as the empty choice, so validation does not stop on it.
ServiceForm::Start startOf(const Json::Object &service)
{
    ServiceForm::Start start;
    start.name = ServiceRecord::text(service, "name");
    start.amount = ServiceRecord::text(service, "amount");
    start.category = ServiceRecord::text(service, "category");
    start.description = plainText(service, "description");
    start.invoiceFooter = plainText(service, "invoice_footer_text");
    start.active = Json::isOn(service, "active");
    start.type = ServiceRecord::text(service, "type");
    return start;
}

} // namespace

// The base is built before _service takes the record, so startOf still reads it whole. The start
// texts come from the controllers, the same source editBody compares with later.
ServiceEditScreen::ServiceEditScreen(Json::Object service, QWidget *parent)
    : ServiceForm(AppTranslations::tr(QStringLiteral("Resources.Actions.edit")), startOf(service), parent),
      _service(std::move(service)), _startDescription(_descriptionController->text()),
      _startInvoiceFooter(_invoiceFooterController->text())
{
    setObjectName(QStringLiteral("ServiceEditScreen"));
}

void ServiceEditScreen::_save()
{
    editService();
}

Json::Object ServiceEditScreen::editBody() const
{
    Json::Object sent = body();
    // The fields hold the stored HTML as plain text: untouched, they say
    // nothing about the record and are left out.
    if (_service.contains("description") && _descriptionController->text() == _startDescription)
        sent.stable_erase("description");
    // A stored null also counts as present: it starts as empty text and, left empty, is not sent.
    if (_service.contains("invoice_footer_text") && _invoiceFooterController->text() == _startInvoiceFooter)
        sent.stable_erase("invoice_footer_text");
    return sent;
}

QCoro::Task<> ServiceEditScreen::editService()
{
    // A second save during the wait ends here, so one press queues one request.
    if (isSaving() || !validate())
        co_return;
    // The page can be destroyed during the wait. Up to the check of self, the code after it uses
    // no member of this object.
    const QPointer<ServiceEditScreen> self(this);
    _setSaving(true);
    const Json::Value *id = _service.if_contains("id");
    // "Update added to queue successfully" is the outcome the person sees.
    QueueRequest request{model, editBody(), false, id ? *id : Json::Value(nullptr), _service, true};
    const Status stored = co_await QueueSystem::add(std::move(request));
    if (stored) {
        Messenger::show(nullptr,
                        SnackBar{QStringLiteral("Update added to queue successfully"), ServiceRecord::green, 4s});
    } else {
        qCWarning(lcServiceForm).noquote() << QStringLiteral("Error: ") + stored.error();
        // The change stays in the form for another try.
        _showFailure(QStringLiteral("Failed to queue update: ") + stored.error());
    }
    if (!self)
        co_return;
    // Save has to come back before the failure return, or the form could not be tried again.
    _setSaving(false);
    if (!stored)
        co_return;
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this);
}

// Accepting the event keeps the key from also reaching the parent widget.
void ServiceEditScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        event->accept();
        if (Navigator *navigator = Navigator::of(this))
            navigator->close(this);
        return;
    }
    ServiceForm::keyPressEvent(event);
}

void ServiceEditScreen::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::BackButton) {
        event->accept();
        if (Navigator *navigator = Navigator::of(this))
            navigator->close(this);
        return;
    }
    ServiceForm::mouseReleaseEvent(event);
}
