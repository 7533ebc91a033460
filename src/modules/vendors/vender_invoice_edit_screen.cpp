/*
 * Fills the shared invoice form from a stored record and writes the changed invoice back. The
 * constructor puts the stored texts, day and file names into the fields. Saving then runs in a
 * fixed order: files are uploaded, the body is built from the fields, it is written with
 * `editNote`, and only a successful answer leads to the message, the callback and the closing. The
 * form may be destroyed during any of these waits, so its members are touched again only after a
 * check that it still exists.
 */
#include "modules/vendors/vender_invoice_edit_screen.h"

#include "core/translations/app_translations.h"
#include "platform/text_editing_controller.h"
#include "shared/utilities/messenger.h"

#include <QPointer>

using namespace std::chrono_literals;

namespace {

// The toolkit's own snack-bar colour.
const QColor plainBar = QColor::fromRgba(0xFF323232);

} // namespace

VendorInvoiceEditScreen::VendorInvoiceEditScreen(QString invoiceId, Json::Object record, OnSaved onSaved,
                                                 QWidget *parent)
    : VendorInvoiceFormFrame({AppTranslations::tr(QStringLiteral("Resources.Actions.edit")),
                              AppTranslations::tr(QStringLiteral("Models.VendorForm.invoice_date")),
                              AppTranslations::tr(QStringLiteral("Models.Leads.files")),
                              AppTranslations::tr(QStringLiteral("Models.SignDocument.click_here")), QString()},
                             parent),
      _invoiceId(std::move(invoiceId)), _onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("VendorInvoiceEditScreen"));
    _invoiceNumber->setText(VendorInvoiceBody::storedText(record, "invoice_number"));
    _subtotal->setText(VendorInvoiceBody::storedText(record, "total_before_tax"));
    _tax->setText(VendorInvoiceBody::storedText(record, "tax"));
    _shipping->setText(VendorInvoiceBody::storedText(record, "shipping"));
    _total->setText(VendorInvoiceBody::storedText(record, "total"));

    const auto date = record.find("invoice_date");
    const std::optional<QDate> day =
        date != record.end() ? VendorInvoiceBody::storedDay(date->value()) : std::optional<QDate>();
    // Keeps only a value that is present, not null and unreadable as a day. An absent or null date
    // is not kept, so today's date from the field is sent for it on saving.
    if (!day && date != record.end() && !date->value().is_null())
        _unreadDate = date->value();
    _setDateText(VendorInvoiceBody::fieldText(day.value_or(QDate::currentDate())));

    QList<Attachment> stored;
    // Entries that are not strings are skipped, so they do not reach the form's attachments.
    if (const Json::Array *files = Json::array(record, "files")) {
        for (const Json::Value &file : *files) {
            if (file.is_string())
                stored.append(Attachment{Json::toQString(file.get_string()), false, std::nullopt});
        }
    }
    _setAttachments(std::move(stored));
}

void VendorInvoiceEditScreen::_invalid()
{
    Messenger::show(nullptr, SnackBar{QStringLiteral("Not updated"), plainBar, 4s});
}

QCoro::Task<> VendorInvoiceEditScreen::_save()
{
    const QPointer<VendorInvoiceEditScreen> self(this);
    const Uploads uploads = co_await _upload(true);
    if (!self)
        co_return;
    // An upload error ends the save before anything is written, so the stored invoice stays as it
    // was.
    if (uploads.error) {
        _showFailure(*uploads.error);
        co_return;
    }
    // The field shows today when the stored date could not be read, so sending the field would
    // overwrite that value unasked. With an unreadable stored text and no day picked, that same
    // text goes back; once a day is picked, the field's day is sent.
    const Json::Value date = _unreadDate && !_datePicked() ? *_unreadDate : _fieldDate();
    const Json::Object body = VendorInvoiceBody::edit(_invoiceId, _values(uploads.files, date));
    // The callback outlives the form when it is closed meanwhile.
    const OnSaved onSaved = _onSaved;
    const ApiResponse response = co_await _write(QStringLiteral("editNote"), body);
    if (!self)
        co_return;
    if (!response.isSuccess()) {
        qCWarning(lcVendorInvoice).noquote() << QStringLiteral("Failed to update invoice");
        _showFailure(QStringLiteral("Failed to update invoice"));
        co_return;
    }
    Messenger::show(nullptr, SnackBar{QStringLiteral("Updated successfully"), plainBar, 4s});
    // Files left out do not undo the save: the invoice is already written, and their names follow
    // the success message.
    if (!uploads.leftOut.isEmpty())
        _showFailure(QStringLiteral("Failed to upload file: ") + uploads.leftOut.join(QStringLiteral(", ")));
    if (onSaved)
        co_await onSaved();
    // Waiting for the callback can outlast the form too, so it is checked once more before
    // closing.
    if (self)
        self->_close();
}
