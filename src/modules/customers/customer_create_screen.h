#pragma once

#include "modules/customers/customer_form_frame.h"

// The form of a new customer. It asks the server for the proposed account
// number, the default language and the option lists as it opens; Save hands
// a create request to the outbox under the dialog "Creating Customer..." and
// closes. A request the outbox refuses keeps the form open with its values.
class CustomerCreateScreen : public CustomerFormFrame {
    Q_OBJECT
public:
    // The account number taken when the server proposes none.
    static constexpr qint64 fallbackAccountNumber = 4000;

    explicit CustomerCreateScreen(QWidget *parent = nullptr);

    // The server's proposal, else the fallback; null until either has come.
    QCoro::Task<> getAccountNumber();
    // The answer's "data"."code", else "en".
    QCoro::Task<> getDefaultLanguage();
    QCoro::Task<> createCustomers();
    // The dialog with a spinner and "Creating Customer..." that only the form closes.
    QWidget *_showProgressDialog();

    const Json::Value &accountId() const { return _accountId; }

protected:
    bool _passwordRequired() const override { return true; }
    QCoro::Task<> _save() override;

private:
    // The default language first, then the options.
    QCoro::Task<> _loadLanguages();

    Json::Value _accountId = nullptr;
};
