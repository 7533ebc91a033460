/*
 * Keeps loaded rows, filters and widgets as separate state, so that a change of filter can be
 * redrawn from memory. Loads replace _allRows, and _shownRows is derived from it through _filters.
 * The filter setters go through _applyFilters, which keeps the getters and the page in agreement.
 * Methods returning a task may finish long after the call, so their results show up in the members
 * later.
 */
#pragma once

#include "models/timeoff/time_off_rows.h"
#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class CustomScreenBar;
class DefaultButton;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QToolButton;

// The staff's time-off requests, the own ones or the team's: one server answer
// turned into a card per reason, filtered by date, status and text in memory,
// with pending ones approved or declined by holders of the list permission,
// and new ones filed through the request form.
class NewAvailabilityRequestScreen : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    static inline const QString routeName = QStringLiteral("availabilityRequest");
    static inline const QString icon = QStringLiteral("assets/icons/employees_teams/availability_request.svg");
    // Names the record type in the list query and on both sides of an edit.
    static inline const QString model = QStringLiteral("EmployeeAvailabilityForm");
    static inline const QString dataKey = QStringLiteral("EmployeeAvailabilityFormAllData");
    // One fixed height for all cards keeps the grid rows even; long values are shortened to fit.
    static constexpr int cardHeight = 250;

    explicit NewAvailabilityRequestScreen(QWidget *parent = nullptr);
    // "now" of the date filters, the form's start date and unreadable dates.
    explicit NewAvailabilityRequestScreen(Clock now, QWidget *parent = nullptr);

    QCoro::Task<> fetchEmployees();
    QCoro::Task<> _loadTimeSheetData();
    QDateTime _parseDateSafely(const QString &text) const;
    static QString _convertToWesternNumerals(const QString &text);
    void _applyFilters();
    void _resetFilters();
    QString getLeaveLabel(const QString &type) const;
    QString getEmployeeName(qint64 employeeId) const;
    static QString capitalizeEachWord(const QString &text);
    static QString _parseReason(const Json::Value &reason);
    // Approves or declines the request, then reloads.
    QCoro::Task<> _decide(Json::Value id, QString status);
    QCoro::Task<> _openAvailabilityBottomSheet();

    bool isLoading() const { return _isLoading; }
    bool canListTeam() const { return _canListTeam; }
    bool isMe() const { return _isMe; }
    // This reference and the next show the live vectors. Loads and filtering replace the contents,
    // so do not hold on to a row across a return to the event loop.
    const std::vector<TimeOffRow> &allRows() const { return _allRows; }
    const std::vector<TimeOffRow> &shownRows() const { return _shownRows; }
    const Json::Array &employees() const { return _employees; }
    QLineEdit *searchField() const { return _search; }
    // Expects one of _dateOptions, spelled exactly so. With other text no date chip is marked as
    // selected.
    void setDateFilter(const QString &option);
    void setStatusFilter(const QString &option);
    QString dateFilter() const { return _filters.date; }
    QString statusFilter() const { return _filters.status; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _selectTab(bool me);
    QWidget *_buildTabs();
    QWidget *_buildSearch();
    QWidget *_buildFilterChip(const QString &title, std::function<void(const QString &)> onSelected,
                              const QStringList &options, const QString *current, QList<QPushButton *> *chips);
    QWidget *_buildFilterPanel();
    QWidget *_buildEmptyPanel();
    QWidget *getCardInfo(const TimeOffRow &row);
    QWidget *getInfoDetails(const QString &label, const QString &value, QWidget *parent);
    void _redraw();
    void _showCards();
    int _columns() const;

    Clock _now;
    std::vector<TimeOffRow> _allRows;
    std::vector<TimeOffRow> _shownRows;
    // Starts true so that the first draw shows the spinner and not the empty panel.
    bool _isLoading = true;
    Json::Array _employees;
    bool _canListTeam = false;
    // Kept opposite to _isMe; the load itself looks only at _isMe.
    bool _isMyTeam = true;
    bool _isMe = false;
    // The chips hold pointers to its date and status, so it has to stay a plain member that lives
    // as long as they do.
    TimeOffRows::Filters _filters;
    TimeOffRows _rows;
    // These are the untranslated values that filters compare and chips are named after. "All" is
    // also what reset and a second click return to.
    const QStringList _statusOptions{QStringLiteral("All"), QStringLiteral("pending"), QStringLiteral("approved"),
                                     QStringLiteral("declined")};
    const QStringList _dateOptions{QStringLiteral("All"), QStringLiteral("Today"), QStringLiteral("This Week"),
                                   QStringLiteral("This Month")};
    // Only the latest load's answer is taken.
    quint64 _loadSerial = 0;
    // Which view the shown rows were loaded for.
    bool _rowsAreMine = false;
    // Tells a loaded but empty list from no list. _rowsAreMine means something only while this is
    // true.
    bool _hasRows = false;
    // The side the tab buttons were last drawn for, unset before the first draw.
    std::optional<bool> _tabsShowMe;

    CustomScreenBar *_appBar = nullptr;
    // Both tabs stay null without the list permission.
    DefaultButton *_teamTab = nullptr;
    DefaultButton *_meTab = nullptr;
    QLineEdit *_search = nullptr;
    QList<QPushButton *> _dateChips;
    QList<QPushButton *> _statusChips;
    QLabel *_heading = nullptr;
    QStackedLayout *_content = nullptr;
    QWidget *_grid = nullptr;
    QGridLayout *_gridLayout = nullptr;
    // Zero is a count _columns cannot return, so the first resize lays out the cards unless
    // _showCards has already run.
    int _shownColumns = 0;
    QToolButton *_addButton = nullptr;
};
