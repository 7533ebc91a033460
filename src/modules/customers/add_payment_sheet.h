#pragma once

#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QDate>
#include <QPushButton>
#include <QWidget>

#include <functional>

class AddressDropdown;
class OutlinedTextField;
class ProgressCircle;
class TextEditingController;

// The add-payment sheet of a customer card: a payment account, the amount
// and the date, sent as one payment on "Submit Payment". One payment of a
// customer is under way at a time: Submit does nothing, here showing its
// progress, until that call has ended, also in a sheet opened again. The
// sheet can be closed meanwhile; the answer's bars still show.
class AddPaymentSheet : public QWidget {
    Q_OBJECT
public:
    // amount: the last transaction in currency units, the amount field's first text.
    AddPaymentSheet(Json::Array accounts, Json::Object customer, double amount, QString token,
                    QWidget *parent = nullptr);

    AddressDropdown *accountField() const { return _account; }
    OutlinedTextField *amountField() const { return _amountField; }
    OutlinedTextField *dateField() const { return _dateField; }
    QPushButton *submitButton() const { return _submit; }
    bool isPaying() const { return _paying; }

    // Validates, then sends the payment and shows how it ended.
    QCoro::Task<> submit();
    // The date picker from 1 January 2000 to 1 January 2100, opened on today.
    QCoro::Task<> pickDate();

    // Takes the sheet off its navigator.
    void close();

    // Called when a payment ended without an answer, even after the sheet closed.
    void setBalanceReader(std::function<void()> readBalance) { _readBalance = std::move(readBalance); }

    // The whole form; a shorter sheet scrolls it.
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _setPaying(bool paying);

    QWidget *_form = nullptr;
    Json::Object _customer;
    QString _token;
    std::optional<QString> _selectedAccount;
    TextEditingController *_amount;
    TextEditingController *_date;
    AddressDropdown *_account;
    OutlinedTextField *_amountField;
    OutlinedTextField *_dateField;
    QPushButton *_submit;
    ProgressCircle *_spinner;
    bool _paying = false;
    std::function<void()> _readBalance;
};
