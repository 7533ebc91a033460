#pragma once

#include "modules/fax_sms/sms_phone_lists.h"
#include "shared/utilities/json.h"
#include "shared/utilities/messenger.h"

#include <QCoroTask>
#include <QList>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <array>
#include <optional>

class LabelledDropdown;
class PhoneNumberField;
class ProgressCircle;
class QPixmap;
class QVBoxLayout;

// Starts an SMS conversation: one of the organisation's numbers, the kind of
// client and its phone (picked, or typed under "manual"), and the message.
// Opened from the SMS list without arguments, or from a record's send-SMS
// action with its phone and client type. The five phone lists show their
// stored copy at once and are fetched again on every opening; a data update
// of a client model fetches its list again.
class SmschatCreateScreen : public QWidget {
    Q_OBJECT
public:
    using List = SmsPhoneLists::List;

    // The client types in their order: {"id", "name"}.
    static Json::Array clientTypes();
    static SnackBar failedBar();

    explicit SmschatCreateScreen(std::optional<QString> clientPhone = std::nullopt,
                                 std::optional<QString> clientType = std::nullopt, QWidget *parent = nullptr);

    QCoro::Task<> fetchCustomers() { return _fetch(List::Customers); }
    QCoro::Task<> fetchLeads() { return _fetch(List::Leads); }
    QCoro::Task<> fetchVendors() { return _fetch(List::Vendors); }
    QCoro::Task<> fetchContacts() { return _fetch(List::Contacts); }
    QCoro::Task<> fetchOrgPhones() { return _fetch(List::Organisation); }
    // Posts the message; closes the screen once the server took it.
    QCoro::Task<> sendMessage();

    const QList<Json::Object> &phones(List list) const { return _phones[std::size_t(list)]; }
    const std::optional<QString> &clientType() const { return _clientType; }
    const std::optional<QString> &clientPhone() const { return _clientPhone; }
    const std::optional<QString> &orgPhone() const { return _orgPhone; }
    bool sending() const { return _sending; }
    // The enabling rule of the send button.
    bool canSend() const;

    LabelledDropdown *orgPhoneDropdown() const { return _orgDropdown; }
    LabelledDropdown *clientTypeDropdown() const { return _typeDropdown; }
    // The shown client drop-down; null under "manual" and without a known type.
    LabelledDropdown *clientDropdown() const;
    // Null unless the type is "manual".
    PhoneNumberField *phoneField() const { return _phoneField; }
    QPlainTextEdit *messageField() const { return _message; }
    QPushButton *sendButton() const { return _send; }
    QToolButton *closeButton() const { return _close; }

private:
    QCoro::Task<> _loadCachedList(List list);
    void _listenForPhoneUpdates();
    QCoro::Task<> _fetch(List list);
    // Takes an answer of the list unless one of a later start is shown.
    bool _take(List list, int ticket, QList<Json::Object> rows);

    LabelledDropdown *_buildDropdownField(const QPixmap &icon, const QString &label,
                                          std::function<void(const QString &)> onChanged);
    QPlainTextEdit *_buildMessageInputField();
    void _chooseType(const QString &type);
    // Redraws the drop-downs, the client field and the send button from the state.
    void _showChoices();
    void _showSendButton();
    void _setEntries(LabelledDropdown *dropdown, const QList<Json::Object> &entries,
                     const std::optional<QString> &value);
    void _fitMessage();

    std::array<QList<Json::Object>, 5> _phones;
    std::array<SmsPhoneLists::NewestAnswer, 5> _answers;
    std::optional<QString> _clientType;
    std::optional<QString> _clientPhone;
    std::optional<QString> _orgPhone;
    bool _messageEmpty = true;
    bool _sending = false;

    QToolButton *_close;
    LabelledDropdown *_orgDropdown;
    LabelledDropdown *_typeDropdown;
    // By client type: customer, lead, vendor, contact.
    std::array<LabelledDropdown *, 4> _clientDropdowns{};
    QVBoxLayout *_clientSlot;
    PhoneNumberField *_phoneField = nullptr;
    QPlainTextEdit *_message;
    QPushButton *_send;
    ProgressCircle *_progress;
};
