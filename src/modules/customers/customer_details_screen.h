#pragma once

#include "platform/material_icon.h"
#include "shared/utilities/json.h"

#include <QColor>
#include <QCoroTask>
#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <optional>

class GenericDataFetcher;
class ListPageModel;
class ProvinceLookup;
class QPushButton;

// The icon of a details tab with a round count badge at its upper end
// corner; the badge slides in when the count rises from 0.
class CustomerTabIcon : public QWidget {
    Q_OBJECT
public:
    CustomerTabIcon(MaterialIcon::Glyph glyph, int count, QWidget *parent = nullptr);

    void setCount(int count);
    int count() const { return _count; }
    // Null while the count is below 1.
    QLabel *badge() const { return _badge->isVisibleTo(this) ? _badge : nullptr; }

private:
    int _count = 0;
    QLabel *_badge;
};

// One customer, given as the record map the list holds, in six tabs:
// details, notes, account summary, tickets, services and invoices. It never
// reads the record again; it loads the look-ups, the invoice totals and,
// through four loaders bound to the customer, its notes, invoices, services
// and tickets.
class CustomerDetailsScreen : public QWidget {
    Q_OBJECT
public:
    explicit CustomerDetailsScreen(Json::Object customer, QWidget *parent = nullptr);
    ~CustomerDetailsScreen() override;

    const Json::Object &customer() const { return _customer; }

    QCoro::Task<> getServices();
    QCoro::Task<> fetchCountries();
    QCoro::Task<> fetchProvinces(QString country);
    QCoro::Task<> _fetchInvoiceTotalDue();

    // The loaded name for the id; "Unknown" when none matches.
    QString getCountryName(const QString &id) const;
    QString getProvName(const QString &id) const;

    // "organization_name", else "name", else the translated details label.
    static QString titleOf(const Json::Object &record);
    // The organisation and " - " when it has one, then " " and the account id.
    static QString headerOf(const Json::Object &record);

    // The due-date badge of an invoice at that moment; none without a readable due date.
    struct DueBadge {
        QString key; // the translation key of its text
        QColor color;
    };
    static std::optional<DueBadge> dueBadge(const Json::Object &invoice, const QDateTime &now);
    // "$" and "invoice_total_summary"."total_due_this_invoice" with two decimals.
    static QString invoiceAmount(const Json::Object &invoice);
    // "updated_at" as "MMM d, yyyy"; empty when it cannot be read.
    static QString lastUpdated(const Json::Object &invoice);

    QLabel *_buildBillingFrequency(const QString &value);
    CustomerTabIcon *_buildBadgeIcon(int count, MaterialIcon::Glyph icon);
    // Null when the invoice has no badge.
    QWidget *_buildStatusBadge(const Json::Object &invoice);
    QWidget *_buildDetailItem(MaterialIcon::Glyph icon, const QString &label, const QString &value,
                              bool highlighted = false);
    QCoro::Task<> _viewInvoice(QString id);

    // A ticket card's height and the gap between cards.
    static constexpr int ticketCardHeight = 250;
    static constexpr int ticketCardGap = 4;
    // A note's day: "created_at" before its first "T".
    static QString noteDate(const Json::Object &note);
    // Whole days since "created_at", a blank and the days word; empty without a readable time.
    static QString ticketAge(const Json::Object &ticket, const QDateTime &now);
    // The catalogue's "name" for the row's "service_id"; "Service <id> Not Found" without one.
    static QString serviceName(const Json::Array &catalogue, const Json::Object &service);
    // "Once" to "Yearly" for the codes 0 to 4, else "Unknown".
    static QString repeatText(const Json::Object &service);
    // "$" and "amount" as sent; "$N/A" without one.
    static QString amountText(const Json::Object &service);
    QLabel *_buildTypeText(const QString &type);
    QWidget *_infoColumn(const QString &label, const QString &value);
    // Columns of the ticket grid now laid out; 0 without one.
    int ticketColumns() const;
    void _showError(const QString &message);

    GenericDataFetcher &dataFetcherNotes() const;
    GenericDataFetcher &dataFetcherInvoices() const;
    GenericDataFetcher &dataFetcherServices() const;
    GenericDataFetcher &dataFetcherTickets() const;

    const Json::Object &invoiceTotals() const { return _invoiceTotals; }
    bool totalsLoading() const { return _totalsLoading; }
    const Json::Array &countries() const { return _countries; }
    const Json::Array &provinces() const { return _provinces; }
    const Json::Array &serviceRows() const { return _serviceRows; }

    QTabWidget *tabs() const { return _tabs; }
    CustomerTabIcon *tabIcon(int tab) const { return _tabIcons.value(tab); }
    QWidget *detailsTab() const { return _detailsTab; }
    QWidget *summaryTab() const { return _summaryTab; }
    QWidget *invoicesTab() const { return _invoicesTab; }
    QWidget *notesTab() const { return _notesTab; }
    QWidget *ticketsTab() const { return _ticketsTab; }
    QWidget *servicesTab() const { return _servicesTab; }
    QLabel *countryValue() const { return _countryValue; }
    QLabel *provinceValue() const { return _provinceValue; }
    // The invoice cards' download buttons, in row order.
    QList<QPushButton *> downloadButtons() const;

private:
    void _buildDetails(QVBoxLayout *column);
    // The empty text, or one block per map of the record's list.
    QWidget *_buildEntries(const char *name, std::string_view key,
                           const std::function<QWidget *(const Json::Object &)> &block);
    QWidget *_buildBilling();
    QWidget *_buildOnlineAccess();
    QWidget *_buildInvoiceCard(const Json::Object &invoice);
    void _showBadges();
    void _showPlaces();
    void _showSummary();
    void _showInvoices();
    QWidget *_buildRecordTab(const char *name, QVBoxLayout **slot);
    QWidget *_buildNoteRow(const Json::Object &note);
    QWidget *_buildTicketCard(const Json::Object &ticket, const QDateTime &now);
    QWidget *_buildServiceCard(const Json::Object &service, int index);
    void _showNotes();
    void _showTickets();
    void _showServices();
    void _openNoteForm();
    void _openTicket(const Json::Object &ticket);
    void _openServiceCreate();
    void _openServiceEdit(const Json::Object &service);

    const Json::Object _customer;
    const QString _token;
    Json::Object _invoiceTotals;
    bool _totalsLoading = true;
    Json::Array _countries;
    Json::Array _provinces;
    Json::Array _serviceRows;

    ListPageModel *_notes;
    ListPageModel *_invoices;
    ListPageModel *_services;
    ListPageModel *_tickets;
    ProvinceLookup *_provinceLookup;

    QTabWidget *_tabs;
    QList<CustomerTabIcon *> _tabIcons;
    QWidget *_detailsTab = nullptr;
    QWidget *_summaryTab = nullptr;
    QWidget *_invoicesTab = nullptr;
    QVBoxLayout *_summarySlot = nullptr;
    QVBoxLayout *_invoicesSlot = nullptr;
    QWidget *_notesTab = nullptr;
    QWidget *_ticketsTab = nullptr;
    QWidget *_servicesTab = nullptr;
    QVBoxLayout *_notesSlot = nullptr;
    QVBoxLayout *_ticketsSlot = nullptr;
    QVBoxLayout *_servicesSlot = nullptr;
    QPointer<QWidget> _summaryContent;
    QPointer<QWidget> _invoicesContent;
    QLabel *_countryValue = nullptr;
    QLabel *_provinceValue = nullptr;
};
