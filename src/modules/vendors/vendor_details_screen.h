#pragma once

#include "modules/vendors/vendor_invoice_form_frame.h"
#include "shared/utilities/json.h"
#include "widgets/address/province_named_address.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

class GenericDataFetcher;
class InvoiceCard;
class ListPageModel;
class ProvinceLookup;
class QToolButton;
class QVBoxLayout;

// The read-only blocks of the vendor details; the vendor form's editable
// contact rows and address blocks are other classes.
namespace VendorDetailsView {

// One entry of "other_contacts": name, e-mail and phone.
class ContactPersonWidget : public QWidget {
    Q_OBJECT
public:
    explicit ContactPersonWidget(const Json::Object &contact, QWidget *parent = nullptr);

    // The shown values by label key, in their order.
    const QList<QPair<QString, QString>> &values() const { return _values; }

private:
    QList<QPair<QString, QString>> _values;
};

// One entry of "other_addresses", the province in bold.
class AddressWidget : public ProvinceNamedAddress {
    Q_OBJECT
public:
    AddressWidget(Json::Object address, ProvinceLookup *lookup, QWidget *parent = nullptr);

protected:
    void _draw(QVBoxLayout *column, const QList<QPair<QString, QString>> &values) override;
};

} // namespace VendorDetailsView

// One vendor as the list holds it: its contact data with the send-SMS and
// send-fax actions, its other contacts, its address and other addresses, and
// the first page of its invoices as cards, with "+" for a new invoice. The
// record is never read again; only the invoices reload.
class VendorDetailsScreen : public QWidget {
    Q_OBJECT
public:
    explicit VendorDetailsScreen(Json::Object vendor, QWidget *parent = nullptr);
    ~VendorDetailsScreen() override;

    const Json::Object &vendor() const { return _vendor; }
    // The vendor's "id" as text.
    QString vendorId() const;

    GenericDataFetcher &dataFetcher() const;
    ListPageModel *invoices() const { return _invoices; }
    ProvinceLookup *provinceLookup() const { return _provinceLookup; }
    QToolButton *addInvoiceButton() const { return _addInvoice; }
    QList<InvoiceCard *> invoiceCards() const;
    // The empty box under the invoices heading, and the server-busy block.
    bool showsInvoicesEmpty() const;
    bool showsInvoicesBusy() const;

    // Pushes the new-invoice form from the bottom; its save reloads the invoices.
    void openInvoiceCreate();

private:
    QWidget *_buildContact();
    QWidget *_buildOtherContacts();
    QWidget *_buildAddress();
    QWidget *_buildOtherAddresses();
    QWidget *_buildInvoicesHeading();
    void _showInvoices();
    // What an invoice form runs once it saved: the invoices from the server.
    VendorInvoiceFormFrame::OnSaved _invoicesReload();

    const Json::Object _vendor;
    ListPageModel *_invoices;
    ProvinceLookup *_provinceLookup;
    QToolButton *_addInvoice = nullptr;
    QVBoxLayout *_invoicesSlot = nullptr;
    QPointer<QWidget> _invoicesContent;
};
