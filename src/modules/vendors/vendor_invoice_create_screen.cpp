/*
 * Starts a new invoice with default values and saves it in fixed steps: upload the files, write
 * the invoice, synchronise, run the callback, close. The form may be closed during any wait, so
 * its members are used afterwards only when it still exists, while the steps that follow a
 * successful write run either way.
 */
#include "modules/vendors/vendor_invoice_create_screen.h"

#include "Api/sync_stream_manager.h"
#include "core/translations/app_translations.h"
#include "platform/text_editing_controller.h"

#include <QPointer>

VendorInvoiceCreateScreen::VendorInvoiceCreateScreen(QString vendorId, OnSaved onSaved, QWidget *parent)
    : VendorInvoiceFormFrame({AppTranslations::tr(QStringLiteral("Resources.Actions.generateInvoice")),
                              AppTranslations::tr(QStringLiteral("Resources.Sections.Date")),
                              AppTranslations::tr(QStringLiteral("Models.VendorForm.files")),
                              AppTranslations::tr(QStringLiteral("Resources.Actions.upload_file")),
                              QStringLiteral("This field is required")},
                             parent),
      _vendorId(std::move(vendorId)), _onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("VendorInvoiceCreateScreen"));
    // "0" meets both the amount rule and the required number, so an untouched form can be saved.
    for (TextEditingController *field : {_invoiceNumber, _tax, _subtotal, _shipping, _total})
        field->setText(QStringLiteral("0"));
    _setDateText(VendorInvoiceBody::fieldText(QDate::currentDate()));
}

QCoro::Task<> VendorInvoiceCreateScreen::_save()
{
    const QPointer<VendorInvoiceCreateScreen> self(this);
    const Uploads uploads = co_await _upload(false);
    if (!self)
        co_return;
    // Without an answer to an upload the invoice is not written. Files already uploaded keep their
    // paths for the next try.
    if (uploads.error) {
        _showFailure(*uploads.error);
        co_return;
    }
    const Json::Object body = VendorInvoiceBody::create(_vendorId, _values(uploads.files, _fieldDate()));
    // The callback outlives the form when it is closed meanwhile.
    const OnSaved onSaved = _onSaved;
    const ApiResponse response = co_await _write(QStringLiteral("addNote"), body);
    if (!response.isSuccess()) {
        qCWarning(lcVendorInvoice).noquote() << QStringLiteral("Failed to add note");
        if (self)
            _showFailure(QStringLiteral("Failed to add note"));
        co_return;
    }
    // Files left out do not stop the save: the invoice is written by now, and the user is told
    // which names are missing.
    if (self && !uploads.leftOut.isEmpty())
        _showFailure(QStringLiteral("Failed to upload file: ") + uploads.leftOut.join(QStringLiteral(", ")));
    // Awaited first, so the callback starts only after the synchronisation has ended.
    co_await SyncStreamManager::instance().triggerManualSync();
    if (onSaved)
        co_await onSaved();
    if (self)
        self->_close();
}
