#pragma once

#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

class GenericDataFetcher;
class HtmlView;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

// One entry of the details tab, in its order.
struct EmployeeDetailItem {
    enum class Kind { Heading, Box, Check };
    enum class Place { Full, Left, Right };
    Kind kind = Kind::Box;
    Place place = Place::Full;
    QString labelKey;
    QString value;       // a box's value
    bool ticked = false; // a check box's state
};

// One note of an employee: its HTML with the pictures 200 wide, and the day
// it was written.
class EmployeeNoteCard : public QWidget {
    Q_OBJECT
public:
    explicit EmployeeNoteCard(const Json::Object &note, QWidget *parent = nullptr);

    HtmlView *text() const { return _text; }
    QLabel *dateLabel() const { return _date; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HtmlView *_text;
    QLabel *_date;
};

// One employee as the list held it, in two tabs: the details, read from the
// record and the role and employee look-ups, and the employee's notes with
// the way to add one. A note's picture opens on its own page.
class EmployeeDetailsScreen : public QWidget {
    Q_OBJECT
public:
    explicit EmployeeDetailsScreen(Json::Object employee, QWidget *parent = nullptr);
    ~EmployeeDetailsScreen() override;

    // The roles, then the employees, stored together once both have answered.
    QCoro::Task<> prepareList();
    // The employees list's name for the id, compared in text form; "N/A" when none.
    QString getEmployeeName(const Json::Value &id) const;
    // Per role id the roles list's name, "N/A" for an unknown one.
    QStringList getRoleNames(const Json::Value *ids) const;
    // "N/A" for a missing or null value, else its text form (lists as "[a, b]").
    static QString returnSafe(const Json::Value *value);
    // The details tab's entries for the record and the two lists.
    static QList<EmployeeDetailItem> detailItems(const Json::Object &employee, const Json::Array &roles,
                                                 const Json::Array &employees);

    const Json::Object &employee() const { return _employee; }
    const Json::Array &roles() const { return _roles; }
    const Json::Array &employees() const { return _employees; }
    GenericDataFetcher &dataFetcher() const { return *_dataFetcher; }
    QTabWidget *tabs() const { return _tabs; }
    QWidget *detailsTab() const { return _detailsTab; }
    QToolButton *addNoteButton() const { return _add; }
    QList<EmployeeNoteCard *> noteCards() const { return _cards; }
    // The notes tab's view: 0 spinner, 1 server busy, 2 notes, 3 empty.
    int notesView() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _buildDetailsTab();
    void _sizeHalfColumns();
    void _buildNotesTab();
    void _showNotes();
    void _openNoteForm();
    void _openImage(const QString &address);

    const Json::Object _employee;
    Json::Array _roles;
    Json::Array _employees;
    GenericDataFetcher *_dataFetcher;

    QTabWidget *_tabs;
    QScrollArea *_detailsScroll = nullptr;
    QWidget *_detailsTab = nullptr;
    QList<QWidget *> _halfColumns; // of the shown details page
    QToolButton *_add = nullptr;
    QStackedWidget *_notesStack = nullptr;
    QWidget *_notesList = nullptr;
    QVBoxLayout *_notesColumn = nullptr;
    QList<EmployeeNoteCard *> _cards;
};
