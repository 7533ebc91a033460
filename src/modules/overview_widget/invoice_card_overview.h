#pragma once

#include "shared/utilities/json.h"

#include <QWidget>

// A customer's invoice balance: the total due, the current invoice with its
// due date and what is left from earlier invoices; "No Invoices" for an empty map.
class InvoiceCardOverview : public QWidget {
    Q_OBJECT
public:
    explicit InvoiceCardOverview(const Json::Object &invoiceOverview, QWidget *parent = nullptr);

    // "$" and the value as its text; empty when missing or null.
    static QString amount(const Json::Object &overview, std::string_view key);

private:
    QWidget *_buildInfoColumn(const QString &label, const QString &value);
};
