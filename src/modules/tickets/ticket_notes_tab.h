#pragma once

#include "shared/utilities/json.h"

#include <QList>
#include <QWidget>

class HtmlView;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// One note of a ticket: its text as HTML, and under it its day and time.
class TicketNoteCard : public QWidget {
    Q_OBJECT
public:
    explicit TicketNoteCard(const Json::Object &note, QWidget *parent = nullptr);

    HtmlView *text() const { return _text; }
    QString dateText() const;
    QString timeText() const;

protected:
    // Painted, not styled: a style sheet would also reach the HTML view.
    void paintEvent(QPaintEvent *event) override;

private:
    HtmlView *_text;
    QLabel *_date;
    QLabel *_time;
};

// The notes tab of the ticket details: the "Notes" header with the plus
// that asks for a new note, and below it a spinner, the server-busy block
// or one card per note.
class TicketNotesTab : public QWidget {
    Q_OBJECT
public:
    enum class View { Spinner, Busy, Notes };

    explicit TicketNotesTab(QWidget *parent = nullptr);

    void showSpinner();
    void showBusy();
    void showNotes(const Json::Array &notes);

    View view() const;
    QList<TicketNoteCard *> cards() const { return _cards; }
    QToolButton *addButton() const { return _add; }

signals:
    void addRequested();

private:
    QToolButton *_add;
    QStackedWidget *_stack;
    QWidget *_spinner;
    QWidget *_busy;
    QWidget *_list;
    QVBoxLayout *_column;
    QList<TicketNoteCard *> _cards;
};
