#pragma once

#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QLoggingCategory>
#include <QWidget>

#include <functional>
#include <optional>

class DefaultButton;
class LabelledDropdown;
class OutlinedTextField;
class QCheckBox;
class QVBoxLayout;
class TextEditingController;

Q_DECLARE_LOGGING_CATEGORY(lcCustomerService)

// The body of the customer service create and edit forms: the service and
// repeat drop-downs, the two date fields with their pickers, the four number
// fields, the two override boxes and the button. Each form gives its title,
// button, start values and save.
class CustomerServiceForm : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    static inline const QString model = QStringLiteral("CustomerService");
    // The five repeat codes as {"id", "name"} items, labels translated when called.
    static Json::Array repeatItems();
    // The local day of the moment: "2025-03-05".
    static QString formatDate(const QDateTime &date);

    // Loads the catalogue's services; a failure leaves the list as it was.
    QCoro::Task<> fetchCustomerService();
    QCoro::Task<> _selectStartDate();
    QCoro::Task<> _selectEndDate();
    // Runs every check and marks what fails; true when all pass.
    bool validateAll();
    // The request's keys from "customer_id" to "repeat", in order.
    Json::Object requestFields() const;

    const QString &customerId() const { return _customerId; }
    // {"id", "fullname", "amount"} in the answer's order.
    Json::Array serviceOptions;
    std::optional<QString> selectedServiceId;
    QString repeatCode = QStringLiteral("1");
    QDateTime startDate;
    QDateTime endDate;
    TextEditingController *const startDateText;
    TextEditingController *const endDateText;
    TextEditingController *const quantity;
    TextEditingController *const amount;
    TextEditingController *const total;
    TextEditingController *const tax;
    bool overrideAmount = false;
    bool overrideTax = false;

    LabelledDropdown *serviceField() const { return _serviceField; }
    LabelledDropdown *repeatField() const { return _repeatField; }
    OutlinedTextField *startDateField() const { return _startField; }
    OutlinedTextField *endDateField() const { return _endField; }
    OutlinedTextField *quantityField() const { return _quantityField; }
    OutlinedTextField *amountField() const { return _amountField; }
    OutlinedTextField *totalField() const { return _totalField; }
    OutlinedTextField *taxField() const { return _taxField; }
    QCheckBox *overrideAmountBox() const { return _overrideAmountBox; }
    QCheckBox *overrideTaxBox() const { return _overrideTaxBox; }
    DefaultButton *submitButton() const { return _submit; }
    // The scrolling column of controls.
    QWidget *body() const { return _body; }

protected:
    struct Differences {
        QString title;
        QString buttonLabel;
        // Service names cut to 0.6 of the window's width.
        bool clipsServiceNames = true;
        // A further gap between the second box row and the button.
        bool gapBeforeButton = false;
    };

    // The own dates seed and bound the pickers; the texts start from them
    // unless the form sets its own.
    CustomerServiceForm(QString customerId, const Differences &differences, QDateTime start, QDateTime end,
                        QWidget *parent = nullptr);

    // What the button starts once every check passed.
    virtual void _submitValid() = 0;
    // Shows the state in the controls.
    void _redraw();

    // A press on a date field opens its picker.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The repeat entries are at least 0.8 of the window's width wide.
    void resizeEvent(QResizeEvent *event) override;

private:
    OutlinedTextField *_numberField(TextEditingController *text, const QString &label, const char *name, bool whole,
                                    std::function<bool(const QString &)> valid);
    OutlinedTextField *_dateField(TextEditingController *text, const char *labelKey, const char *name,
                                  std::function<void()> pick);
    QCheckBox *_overrideRow(QVBoxLayout *column, const char *labelKey, const char *name,
                            bool CustomerServiceForm::*flag);
    void _chooseService(const QString &id);
    void _showServices();
    void _press();

    const QString _customerId;
    const bool _clipsServiceNames;
    QWidget *_body = nullptr;
    LabelledDropdown *_serviceField = nullptr;
    LabelledDropdown *_repeatField = nullptr;
    OutlinedTextField *_startField = nullptr;
    OutlinedTextField *_endField = nullptr;
    OutlinedTextField *_quantityField = nullptr;
    OutlinedTextField *_amountField = nullptr;
    OutlinedTextField *_totalField = nullptr;
    OutlinedTextField *_taxField = nullptr;
    QCheckBox *_overrideAmountBox = nullptr;
    QCheckBox *_overrideTaxBox = nullptr;
    DefaultButton *_submit = nullptr;
};
