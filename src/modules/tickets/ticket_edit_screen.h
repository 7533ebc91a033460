#pragma once

#include "modules/tickets/ticket_attachments.h"
#include "modules/tickets/ticket_edit_attachment_box.h"
#include "modules/tickets/ticket_lookups.h"
#include "shared/utilities/json.h"
#include "shared/utilities/record_fill.h"
#include "shared/utilities/result.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <QWidget>

#include <functional>
#include <optional>

class LabelledDropdown;
class OutlinedTextField;
class ProgressCircle;
class QLabel;
class TextEditingController;

Q_DECLARE_LOGGING_CATEGORY(lcTicketEdit)

// One selection field of the edit form as its look-up stands: a spinner
// while it runs, the error's text when it failed, nothing for an empty list,
// else the drop-down.
class TicketLookupField : public QWidget {
    Q_OBJECT
public:
    enum class State { Loading, Failed, Empty, Shown };

    TicketLookupField(const QString &name, LabelledDropdown *dropdown, QWidget *parent = nullptr);

    void showFailed(const QString &text);
    void showItems(const Json::Array &items, const std::optional<QString> &value);

    State state() const { return _state; }
    LabelledDropdown *dropdown() const { return _dropdown; }
    QString errorText() const;

private:
    State _state = State::Loading;
    ProgressCircle *_spinner;
    QLabel *_error;
    LabelledDropdown *_dropdown;
};

// The page on which a user changes one ticket. Save uploads the new images,
// then the new documents, one at a time, hands the changed fields to the
// outbox ("Ticket", or "CustomerTicket" for a customer) with the record as
// it was opened, awaits onSaved and closes. A failed upload or queueing
// keeps the page with every change and shows the error; what went up is
// kept, so the next Save sends only the rest.
class TicketEditScreen : public QWidget {
    Q_OBJECT
public:
    TicketEditScreen(Json::Object ticket, std::function<QCoro::Task<>()> onSaved, QWidget *parent = nullptr);

    const Json::Object &ticket() const { return _ticket; }
    const std::function<QCoro::Task<>()> &onSaved() const { return _onSaved; }

    // The look-ups, each the items {"id", "name"} or the message it failed with.
    QCoro::Task<Result<Json::Array>> fetchEmployees();
    QCoro::Task<Result<Json::Array>> fetchTeamNames();
    QCoro::Task<Result<Json::Array>> fetchStatusTicket();
    QCoro::Task<Result<Json::Array>> fetchTypesTicket();
    QCoro::Task<Result<Json::Array>> fetchPriorityTicket();

    // A type key that is one word once trimmed loses its outer blanks; any other stays as it is.
    static QString cleanId(const QString &key);

    // Save's action; a second one while a save runs does nothing.
    QCoro::Task<> updateTicket();

    void _showAttachmentDialog();
    QCoro::Task<> _pickImages();
    QCoro::Task<> _pickDocuments();
    QCoro::Task<> _pickVideos();
    QCoro::Task<> _takePhoto();
    QCoro::Task<> _takeVideo();

    // Look-ups started and not yet answered.
    int loadsRunning() const { return _loadsRunning; }
    bool saving() const { return _saving; }
    const QStringList &keptImages() const { return _keptImages; }
    const QStringList &newImages() const { return _newImages; }
    // The kept files' stored paths.
    QStringList keptFiles() const;
    const QStringList &newDocuments() const { return _newDocuments; }
    TextEditingController *subjectController() const { return _subjectController; }
    TextEditingController *contentController() const { return _contentController; }
    TicketLookupField *lookupField(const QString &name) const;

private:
    using Selection = std::optional<QString> TicketEditScreen::*;

    // Fills the state from the record step by step; stops at the first entry it cannot read.
    // Each member on its own; a list of another form is shown empty and not sent while untouched.
    void _readRecord();
    QCoro::Task<> _load(TicketLookupField *field, Selection selection, const char *appendedFrom,
                        QCoro::Task<Result<Json::Array>> lookup);
    TicketLookupField *_buildField(const char *labelKey, const QString &name, Selection selection);
    void _buildForm();
    void _redrawAttachments();
    void _remove(TicketEditAttachmentBox::List list, qsizetype index);
    QCoro::Task<> _pick(bool images);
    // Uploads the new images, then the new documents; each one that went up
    // moves to the kept ones. Fails on the first that does not.
    QCoro::Task<Status> _uploadImages(QString token);
    QCoro::Task<Status> _uploadFiles(QString token);
    QCoro::Task<Status> _upload(QString token, AttachmentKind kind);
    Json::Object _body() const;
    QCoro::Task<Status> _queue();

    Json::Object _ticket;
    std::function<QCoro::Task<>()> _onSaved;
    QString _apiBase;
    QString _storageBase;
    // The content as it opened: saved untouched, the record's HTML goes back as it was.
    QString _openedContent;
    TextEditingController *_subjectController;
    TextEditingController *_contentController;
    std::optional<QString> _employeeId;
    std::optional<QString> _teamId;
    std::optional<QString> _status;
    std::optional<QString> _type;
    std::optional<QString> _priority;
    QStringList _keptImages;
    QStringList _newImages;
    // What the body's "files" carries for each kept file: {"file": path} for
    // the record's, the whole answer for one uploaded by a failed save.
    Json::Array _keptFiles;
    UnreadMembers _unread;
    QStringList _newDocuments;
    int _loadsRunning = 0;
    bool _saving = false;

    OutlinedTextField *_subjectField;
    TicketEditAttachmentBox *_box;
    QList<TicketLookupField *> _fields;
};
