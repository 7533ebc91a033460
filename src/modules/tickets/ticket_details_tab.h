#pragma once

#include "modules/tickets/ticket_attachment_views.h"
#include "shared/utilities/json.h"

#include <QList>
#include <QScrollArea>
#include <QString>

#include <optional>

class HtmlView;
class QLabel;
class QVBoxLayout;
class TextCustomfield;

// The details tab of a ticket: subject, content, attachments, status,
// priority, type and dates and, for staff, who created, owns and last
// changed the ticket. The look-up names come in later and are redrawn alone.
// Widths are shares of the window's width: the files 1.7 thirds, the
// status side one third, its chips 0.7 of a third.
class TicketDetailsTab : public QScrollArea {
    Q_OBJECT
public:
    // The texts that depend on the look-ups.
    struct Names {
        QString priority;
        std::optional<QString> employee; // none: the ticket names no employee
        std::optional<QString> team;     // none: the ticket names no team
        QString updater;
    };

    TicketDetailsTab(const Json::Object &ticket, const QString &storageBase, bool staff,
                     TicketAttachmentsPanel::Handlers handlers, QWidget *parent = nullptr);

    void showNames(const Names &names);

    QLabel *subject() const { return _subject; }
    HtmlView *content() const { return _content; }
    TicketAttachmentsPanel *attachments() const { return _attachments; }
    QLabel *statusChip() const { return _status; }
    QLabel *priorityChip() const { return _priority; }
    QList<TextCustomfield *> fields() const { return _fields; }
    // Null for a customer.
    QWidget *staffPanel() const { return _staff; }
    QLabel *creator() const { return _creator; }
    // The names under the owners' label, as shown.
    QStringList ownerNames() const;
    TextCustomfield *updater() const { return _updater; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_buildSide(const Json::Object &ticket);
    QWidget *_buildStaffPanel(const Json::Object &ticket);
    void _fitWidths();

    QLabel *_subject;
    HtmlView *_content = nullptr;
    QWidget *_files;
    TicketAttachmentsPanel *_attachments;
    QWidget *_side;
    QLabel *_status;
    QLabel *_priority;
    QList<TextCustomfield *> _fields;
    QWidget *_staff = nullptr;
    QLabel *_creator = nullptr;
    QLabel *_employee = nullptr;
    QLabel *_team = nullptr;
    TextCustomfield *_updater = nullptr;
};
