#pragma once

#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

class QTabWidget;
class TicketDetailsTab;
class TicketNotesTab;

// One ticket, given as the map its opener holds, in two tabs: the details
// with the attachments and, for staff, who created, owns and changed it;
// and the first page of its notes with the way to add one. It reads the
// notes and three look-ups itself and never reloads the ticket.
class TicketDetailsScreen : public QWidget {
    Q_OBJECT
public:
    enum class PageRead {
        CacheFirst, // the stored page when there is one
        Server,     // the server's page first, after the person's own note
    };

    explicit TicketDetailsScreen(Json::Object ticket, QWidget *parent = nullptr);

    const Json::Object &ticket() const { return _ticket; }

    // The stored key and the query of the notes page held by the screen.
    QString notesKey() const;
    Json::Object notesQuery() const;

    // Reads the notes page; its answer decides the error flag.
    QCoro::Task<> fetchData(PageRead read = PageRead::CacheFirst);
    QCoro::Task<> fetchEmployees();
    // A refused look-up sets the error flag; one that gets no answer leaves it.
    QCoro::Task<> fetchPriorityTicket();
    QCoro::Task<> fetchTeamNames();
    // The edit form's callback: a redraw, of the map the screen was opened with.
    QCoro::Task<> getElement();

    // The priority map's name for the id; "N/A" when it has none.
    QString getNameById(const QString &id) const;
    // The employee look-up's name for the id; "Unknown" when none matches.
    QString getEmployeeName(const QString &id) const;
    // The same for the updater; the empty text when none matches.
    QString getUserNameById(qint64 id) const;
    static QString capitalize(const QString &text);
    // "hh:mm a" of a date-time text as written; empty when it cannot be read.
    static QString _formatTime(const QString &dateTime);

    bool loading() const { return _loading; }
    bool error() const { return _error; }
    const Json::Array &notes() const { return _notes; }
    const Json::Array &employees() const { return _employees; }
    const Json::Array &teams() const { return _teams; }
    const Json::Object &priorityMap() const { return _priorityMap; }

    QTabWidget *tabs() const { return _tabs; }
    TicketDetailsTab *detailsTab() const { return _details; }
    TicketNotesTab *notesTab() const { return _notesTab; }

    // Hands the document's address to the system; a red bar when it cannot.
    void _openDocument(const Json::Object &file);

private:
    void _buildDetailsTab();
    void _buildNotesTab();
    // Redraws what the notes read and the look-ups decide.
    void _showNotes();
    void _showNames();
    void _openImage(const QString &address);
    void _openVideo(const QString &address);
    void _openNoteForm();

    const Json::Object _ticket;
    QString _token;
    QString _storageAddress;
    const int _page = 1;
    bool _loading = true;
    bool _error = false;
    Json::Array _notes;
    Json::Array _employees;
    Json::Array _teams;
    Json::Object _priorityMap;

    QTabWidget *_tabs;
    TicketDetailsTab *_details = nullptr;
    TicketNotesTab *_notesTab = nullptr;
};
