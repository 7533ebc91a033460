#pragma once

#include "shared/local/manager_queue.h"
#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class DefaultButton;
class LabelledDropdown;
class OutlinedTextField;
class ProgressCircle;
class QLabel;
class QToolButton;
class QVBoxLayout;
class ServicesWidget;
class TextEditingController;
class ThreeDotWave;

// The body of the quote create and edit forms: the status and date row, the
// box that says whom the quote is for with the fields of that choice, the
// service lines and the add and submit buttons. The mode holds what the two
// forms do differently; each form hands its request to the outbox itself.
class QuoteForm : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Create, Edit };

    static inline const QString model = QStringLiteral("Quote");
    // The four choices of whom a quote is for, as sent.
    static const QStringList &choices();
    static const QStringList &statuses();

    Mode mode() const { return _mode; }

    // The three look-ups both forms make; none fails towards its caller.
    QCoro::Task<> fetchLeads();
    QCoro::Task<> fetchCustomers();
    QCoro::Task<> fetchServices();

    // The fields of the current choice, made anew.
    QWidget *_buildDynamicFields();
    // Appends an empty line.
    void addService();
    // Opens the date picker; a picked day becomes the quote's date.
    QCoro::Task<> _selectDate();
    // "New Leads" gives "newLeads".
    static QString toCamelCase(const QString &text);
    // The day as the request carries it: "2025-03-05".
    static QString formatDate(const QDateTime &date);
    // Runs every check of the page and marks what fails; true when all pass.
    bool validateAll();

    QString quoteFor = QStringLiteral("Leads");
    QString quoteStatus = QStringLiteral("new");
    QDateTime quoteDate = QDateTime::currentDateTime();
    QString chosenLeadId;
    QString chosenCustomerId;
    TextEditingController *const name;
    TextEditingController *const email;
    TextEditingController *const phone;
    TextEditingController *const unit;
    TextEditingController *const branch;
    TextEditingController *const department;
    TextEditingController *const city;
    TextEditingController *const postal;
    TextEditingController *const prov;
    QString country = QStringLiteral("Canada");
    Json::Array leadOptions;
    Json::Array customerOptions;
    Json::Array serviceOptions;
    QStringList lineKeys;
    QList<ServicesWidget *> lineRows;
    bool isSubmitting = false;
    bool isLoading = false;

    LabelledDropdown *statusField() const { return _statusField; }
    QWidget *dateField() const { return _dateField; }
    QLabel *dateText() const { return _dateText; }
    LabelledDropdown *choiceField() const { return _choiceField; }
    // Null unless the choice shows it.
    LabelledDropdown *leadField() const { return _leadField; }
    LabelledDropdown *customerField() const { return _customerField; }
    QList<OutlinedTextField *> recipientFields() const { return _recipientFields; }
    // The shown recipient field of that name ("name", "email", …); null when not shown.
    OutlinedTextField *recipientField(const QString &name) const;
    QToolButton *addServiceButton() const { return _addService; }
    ThreeDotWave *addServiceWave() const { return _wave; }
    DefaultButton *submitButton() const { return _submit; }
    ProgressCircle *submitProgress() const { return _progress; }
    QWidget *loadingSign() const { return _loading; }

protected:
    QuoteForm(Mode mode, const QString &title, QWidget *parent = nullptr);

    // What the submit button starts once every check passed.
    virtual QCoro::Task<> _submitRequest() = 0;
    // Runs after a choice of whom the quote is for, before the redraw.
    virtual void _choiceChanged() {}
    // Runs once the outbox has stored the request, before the form closes.
    virtual void _afterStored() {}
    // Hands the request to the outbox; stored, the form closes, else the
    // failure goes to the console after the line and the form stays.
    QCoro::Task<> _handOff(QueueRequest request, QString failureLine);
    // A key no line of the form has had.
    QString _freshKey();
    // Rebuilds the fields of the choice and shows the state.
    void _redraw();
    // Puts a stored line after the others.
    void _appendLine(ServicesWidget *line);
    void _removeLine(const QString &key);
    void _removeLines();
    Json::Array _lineBodies() const;
    // Marks the lead list as failed, without a message.
    void _markLeadList();

private:
    // One look-up of the {"id", "name"} entries of a choice list.
    QCoro::Task<> _fetchChoices(QString endpoint, QString errorLine, Json::Array QuoteForm::*options,
                                QString QuoteForm::*chosen);
    QWidget *_buildStatusAndDate();
    QWidget *_buildChoiceBox();
    OutlinedTextField *_recipientField(TextEditingController *text, const char *labelKey, const char *name,
                                       bool required);
    void _onChoice(const QString &choice);
    void _pressSubmit();

    const Mode _mode;
    int _nextKey = 0;
    QWidget *_form = nullptr;
    QWidget *_loading = nullptr;
    LabelledDropdown *_statusField = nullptr;
    QWidget *_dateField = nullptr;
    QLabel *_dateText = nullptr;
    LabelledDropdown *_choiceField = nullptr;
    QVBoxLayout *_choiceColumn = nullptr;
    QWidget *_dynamicFields = nullptr;
    LabelledDropdown *_leadField = nullptr;
    LabelledDropdown *_customerField = nullptr;
    QList<OutlinedTextField *> _recipientFields;
    QVBoxLayout *_lineColumn = nullptr;
    QToolButton *_addService = nullptr;
    ThreeDotWave *_wave = nullptr;
    DefaultButton *_submit = nullptr;
    ProgressCircle *_progress = nullptr;
};

// The new-quote form, opened with no arguments: five look-ups when it opens,
// then a create of "Quote" handed to the outbox, and it closes.
class QuoteCreateScreen : public QuoteForm {
    Q_OBJECT
public:
    explicit QuoteCreateScreen(QWidget *parent = nullptr);

    QCoro::Task<> getQuoteNumber();
    QCoro::Task<> getFinalLeadsId();
    // Empties the recipient texts; country back to "Canada".
    void _clearFields();
    QCoro::Task<> _submitForm();
    Json::Object _requestBody(qint64 leadId) const;

    qint64 newQuoteNumber = 4000;
    qint64 nextLeadId = 1;

protected:
    QCoro::Task<> _submitRequest() override { return _submitForm(); }
    void _choiceChanged() override { _clearFields(); }
    void _afterStored() override { _clearFields(); }
};

// The edit form of one quote: loading until the service look-up has ended,
// then the record in the form; the save hands an edit of "Quote" with the
// record as received to the outbox, and it closes.
class QuoteEditScreen : public QuoteForm {
    Q_OBJECT
public:
    // reload: the quote list's page read, which this form does not call.
    QuoteEditScreen(Json::Object quote, const std::function<void()> &reload, QWidget *parent = nullptr);

    const Json::Object &quote() const { return _quote; }
    // Waits for the service look-up, then puts the record into the form.
    QCoro::Task<> _populateFields(Json::Object quote);
    QCoro::Task<> _updateQuote();
    Json::Object _requestBody() const;

    qint64 storedQuoteNumber = 4000;
    qint64 recordLeadId = 1;

protected:
    QCoro::Task<> _submitRequest() override { return _updateQuote(); }

private:
    const Json::Object _quote;
};
