#pragma once

#include "modules/tickets/ticket_attachments.h"
#include "modules/tickets/ticket_lookups.h"
#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <QWidget>

#include <functional>
#include <optional>

class LabelledDropdown;
class OutlinedTextField;
class QBoxLayout;
class TextEditingController;
class TicketAttachmentArea;

Q_DECLARE_LOGGING_CATEGORY(lcTicketCreate)

// The page on which a user writes a new ticket: subject, content and
// attachments, for staff the assignee, team and status, for everybody the
// type and priority. Create uploads the attachments one at a time and hands
// the ticket to the outbox as "Ticket", or "CustomerTicket" for a customer;
// once it is queued onTicketCreated runs and the page closes. A ticket the
// outbox refuses keeps the page and its input, and what went up is not sent
// again on the next Create.
class TicketCreateScreen : public QWidget {
    Q_OBJECT
public:
    // Below this width the drop-downs stand under the attachments.
    static constexpr int narrowWidth = 700;

    explicit TicketCreateScreen(std::function<void()> onTicketCreated, QWidget *parent = nullptr);

    const std::function<void()> &onTicketCreated() const { return _onTicketCreated; }

    // The five look-ups, started in this order when the page opens.
    QCoro::Task<> fetchEmployees();
    QCoro::Task<> fetchTeamNames();
    QCoro::Task<> fetchStatusTicket();
    QCoro::Task<> fetchTypesTicket();
    QCoro::Task<> fetchPriorityTicket();

    // Create's action.
    QCoro::Task<> createTicket();

    void _showAttachmentDialog();
    QCoro::Task<> _pickImages();
    QCoro::Task<> _takePhoto();
    QCoro::Task<> _pickDocuments();
    QCoro::Task<> _pickVideos();
    QCoro::Task<> _takeVideo();

    // Look-ups started and not yet answered.
    int loadsRunning() const { return _loadsRunning; }
    const QString &apiAddress() const { return _apiAddress; }
    const TicketAttachments &attachments() const { return _attachments; }
    QStringList imagePaths() const { return _attachments.paths(AttachmentKind::Image); }
    QStringList videoPaths() const { return _attachments.paths(AttachmentKind::Video); }
    QStringList documentPaths() const { return _attachments.paths(AttachmentKind::Document); }
    TextEditingController *subjectController() const { return _subjectController; }
    TextEditingController *contentController() const { return _contentController; }
    // Whether the drop-downs stand beside the attachments.
    bool showsColumnsSideBySide() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    using Selection = std::optional<QString> TicketCreateScreen::*;

    QCoro::Task<> _load(QString name, Json::Array TicketCreateScreen::*list, LabelledDropdown *field,
                        Selection selection, QCoro::Task<TicketLookups::Outcome> lookup);
    LabelledDropdown *_buildDropdownField(const QString &label, Selection selection, const QString &name);
    QWidget *_buildForm();
    void _redraw();
    void _remove(AttachmentKind kind, qsizetype index);
    QCoro::Task<> _pick(AttachmentKind kind, bool replaces);
    QCoro::Task<> _capture(AttachmentKind kind);
    // Marks every shown field that fails; true when all pass.
    bool _validate();
    Json::Object _body() const;
    void _close();

    std::function<void()> _onTicketCreated;
    QString _apiAddress;
    TextEditingController *_subjectController;
    TextEditingController *_contentController;
    std::optional<QString> _employeeId;
    std::optional<QString> _teamId;
    std::optional<QString> _statusId;
    std::optional<QString> _typeId;
    std::optional<QString> _priorityId;
    Json::Array _employees;
    Json::Array _teams;
    Json::Array _statuses;
    Json::Array _types;
    Json::Array _priorities;
    TicketAttachments _attachments;
    int _loadsRunning = 0;

    OutlinedTextField *_subjectField;
    TicketAttachmentArea *_area;
    LabelledDropdown *_employeeField;
    LabelledDropdown *_teamField;
    LabelledDropdown *_statusField;
    LabelledDropdown *_typeField;
    LabelledDropdown *_priorityField;
    QBoxLayout *_columns;
};
