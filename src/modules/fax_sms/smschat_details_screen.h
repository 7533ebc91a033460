#pragma once

#include "modules/fax_sms/sms_phone_lists.h"
#include "shared/utilities/json.h"

#include <QComboBox>
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class SmsMessageList;
class QToolButton;
class QVariantAnimation;
class QVBoxLayout;

// One SMS conversation as a chat: its messages with their delivery states,
// a reply field, and the "Chat Information" drawer that sets the
// conversation's status and owner. Opening it marks the conversation read;
// the employees come from "SmsChatEmployees" and "getEmployees", again on
// every data update of "Employee".
class SmschatDetailsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int drawerWidth = 280;
    static constexpr int enlargedLines = 10;

    SmschatDetailsScreen(Json::Object record, std::function<void()> refreshCb, QWidget *parent = nullptr);
    ~SmschatDetailsScreen() override;

    // The translated label of a message's "msg_status".
    static QString getStatusText(const Json::Object &message);

    QCoro::Task<> fetchEmployees();
    // Sends the reply; an accepted one refreshes the list and closes the
    // screen, anything else keeps the text and tells it in a red bar.
    QCoro::Task<> sendMessage();
    QCoro::Task<> edit(std::optional<QString> selectedAssignTo, std::optional<QString> status);
    // A back request: refreshes the list and closes the screen, once.
    void requestBack();
    void openDrawer();

    const QList<Json::Object> &employees() const { return _employees; }
    bool loadingEmployees() const { return _loading; }
    const std::optional<QString> &selectedStatus() const { return _status; }
    const std::optional<QString> &selectedAssignTo() const { return _selectedAssignTo; }
    int lineCount() const { return _lines; }

    QToolButton *closeButton() const { return _close; }
    QToolButton *moreButton() const { return _more; }
    QPlainTextEdit *replyField() const { return _reply; }
    QToolButton *sizeButton() const { return _size; }
    QToolButton *sendButton() const { return _send; }
    SmsMessageList *messageList() const { return _messages; }
    // The open drawer and its two drop-downs; null while it is closed.
    QWidget *drawer() const { return _drawer; }
    QComboBox *statusDropdown() const { return _statusBox; }
    QComboBox *ownerDropdown() const { return _ownerBox; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> _loadEmployeesFromCache();
    void _listenForEmployeeUpdates();
    bool _take(int ticket, QList<Json::Object> rows);
    void _scrollToEnd();
    QWidget *_buildMessageInputField();
    void _toggleLines();
    QWidget *getChatDrawer();
    QWidget *_buildInfoCard(QWidget *child, const QString &title = {});
    QWidget *_buildAssignToSection();
    QComboBox *_buildDropdownField(const QString &label, const QList<Json::Object> &entries,
                                   const std::optional<QString> &current, QVBoxLayout *column);
    void _showAssignment();
    // Closes the screen's route.
    void _leave();

    Json::Object _record;
    std::function<void()> _refreshCb;
    QString _id;
    QList<Json::Object> _employees;
    SmsPhoneLists::NewestAnswer _answers;
    int _newestFetch = 0;
    bool _loading = true;
    std::optional<QString> _selectedAssignTo;
    std::optional<QString> _status;
    int _lines = 1;
    bool _closing = false;
    bool _sending = false;

    QToolButton *_close;
    QToolButton *_more;
    SmsMessageList *_messages;
    QPlainTextEdit *_reply;
    QToolButton *_size;
    QToolButton *_send;
    QVariantAnimation *_resize;
    QPointer<QWidget> _drawer;
    QPointer<QWidget> _assignSlot;
    QPointer<QComboBox> _statusBox;
    QPointer<QComboBox> _ownerBox;
};
