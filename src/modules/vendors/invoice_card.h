#pragma once

#include "modules/vendors/vendor_invoice_form_frame.h"
#include "shared/utilities/json.h"

#include <QFrame>
#include <QString>

class QVBoxLayout;

// One vendor invoice in the vendor details screen: number, date, amounts,
// whether files are attached, created and updated. Its texts are worked out
// once; a press opens the invoice's edit form from the bottom, which runs
// `onSaved` after a saved change.
class InvoiceCard : public QFrame {
    Q_OBJECT
public:
    enum class Kind { subtotal, tax, shipping, total, none };

    explicit InvoiceCard(Json::Object record, VendorInvoiceFormFrame::OnSaved onSaved = {}, QWidget *parent = nullptr);

    // Empty for an absent or empty value; a text that is not a date stays as it is.
    static QString _formatDate(const Json::Value *value);
    static QString _formatTimestamp(const Json::Value *value);
    // Empty for an absent value; a number counts in hundredths, anything
    // else as 0; the kind's label and a blank in front.
    static QString _formatCurrency(const Json::Value *value, Kind kind);

    const Json::Object &record() const { return _record; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *_buildHeader();
    void _buildAmountSection(QVBoxLayout *column);
    QWidget *_buildAmountRow(const QString &text, const QString &name, bool isTotal = false);
    QWidget *_buildFilesStatus();
    void _buildFooter(QVBoxLayout *column);
    QWidget *_buildTimestampRow(const QString &label, const QString &text, const QString &name);
    void _handleTap();

    Json::Object _record;
    VendorInvoiceFormFrame::OnSaved _onSaved;
    QString _formattedInvoiceNumber;
    QString _formattedInvoiceDate;
    QString _formattedSubtotal;
    QString _formattedTax;
    QString _formattedShipping;
    QString _formattedTotal;
    QString _formattedCreatedAt;
    QString _formattedUpdatedAt;
    bool _hasFiles = false;
};
