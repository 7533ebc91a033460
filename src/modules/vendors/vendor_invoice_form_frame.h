#pragma once

#include "Api/api_client.h"
#include "modules/vendors/vendor_invoice_body.h"
#include "shared/components/default_form_field.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QLoggingCategory>
#include <QWidget>

#include <functional>
#include <optional>

class DefaultButton;
class OutlinedTextField;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class TextEditingController;

Q_DECLARE_LOGGING_CATEGORY(lcVendorInvoice)

// The form of one vendor invoice: number, date, the four amounts, the
// attachments, and Save, which uploads the files picked here one at a time
// and writes the invoice straight to the server. The create and edit screens
// give its differences and what happens once the write is answered.
class VendorInvoiceFormFrame : public QWidget {
    Q_OBJECT
public:
    // What the opener reloads once an invoice is saved; awaited before the form closes.
    using OnSaved = std::function<QCoro::Task<>()>;

    // One entry of the attachment list: a file picked in this form, or a
    // stored path the invoice came with, which is never read from disk.
    struct Attachment {
        QString path;
        bool picked = false;
        // The stored path this entry's upload gave, kept for a later save.
        std::optional<QString> uploaded;
    };

    const QList<Attachment> &attachments() const { return _attachments; }
    QString dateText() const;
    bool isSaving() const { return _saving; }

    // Save's action; a press while a save runs does nothing.
    QCoro::Task<> save();
    // The attachment sheet's choices: picked files and a taken photo go to the end of the list.
    QCoro::Task<> _pickFiles();
    QCoro::Task<> _takePhoto();

protected:
    struct Differences {
        QString title;
        QString dateHint;
        QString boxTitle;
        QString boxText;
        // The invoice number's message when it is empty.
        QString numberRequired;
    };

    VendorInvoiceFormFrame(Differences differences, QWidget *parent);

    // The work after a valid press, while Save is disabled.
    virtual QCoro::Task<> _save() = 0;
    // What an invalid press shows beyond the marked fields.
    virtual void _invalid() {}

    // What the uploads of one save gave: the "files" to send, the names of
    // the files left out, and why the save stopped when it did.
    struct Uploads {
        Json::Array files;
        QStringList leftOut;
        std::optional<QString> error;
    };
    // Uploads the picked entries that are not up yet, in list order; stored
    // entries stay as they are (kept: whether they go into "files").
    QCoro::Task<Uploads> _upload(bool keepStored);
    // The values of the fields with the files and the date to send.
    VendorInvoiceBody::Values _values(Json::Array files, Json::Value date) const;
    // The field's day as the server gets it.
    Json::Value _fieldDate() const;
    // POSTs the body to the endpoint with the token and prints the answer.
    QCoro::Task<ApiResponse> _write(QString endpoint, Json::Object body);
    void _setAttachments(QList<Attachment> attachments);
    void _setDateText(const QString &text);
    bool _datePicked() const { return _picked; }
    void _showFailure(const QString &text);
    void _close();

    TextEditingController *_invoiceNumber;
    TextEditingController *_tax;
    TextEditingController *_subtotal;
    TextEditingController *_shipping;
    TextEditingController *_total;
    QString _token;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    OutlinedTextField *_field(TextEditingController *controller, const char *labelKey, const QString &name,
                              FieldValidator validator);
    bool _validate();
    QCoro::Task<> _pickDate();
    void _openAttachmentSheet();
    QWidget *_tile(int index);
    void _showAttachments();
    void _setSaving(bool saving);

    Differences _differences;
    QList<OutlinedTextField *> _fields;
    QLineEdit *_date;
    bool _picked = false;
    QToolButton *_attachmentBox;
    QScrollArea *_strip;
    QWidget *_tiles;
    QHBoxLayout *_tileRow;
    QLabel *_empty;
    DefaultButton *_saveButton;
    QList<Attachment> _attachments;
    bool _saving = false;
};
