#pragma once

#include "shared/utilities/json.h"

#include <QWidget>

class CustomScreenBar;
class GenericDataFetcher;
class ListFrame;
class ListPageModel;
class SearchFieldWithFilter;

// The organisation's actual timesheets, one page of "ActualTimeSheet" at a
// time, searched by name: a table on wide space and cards otherwise, each
// opening the timesheet's calendar. Nothing is created here. Without the
// permission 5010 the body stays empty; a failed page shows the empty panel.
class TimesheetViewScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString routeName = QStringLiteral("actualTimesheet");
    static inline const QString icon = QStringLiteral("assets/icons/employees_teams/timesheets.svg");

    explicit TimesheetViewScreen(QWidget *parent = nullptr);
    ~TimesheetViewScreen() override;

    // The translated label of the status; "Unknown" for any other.
    QString getStateName(const QString &status) const;

    GenericDataFetcher &dataFetcher() const;
    ListPageModel *pages() const { return _pages; }
    CustomScreenBar *appBar() const { return _appBar; }
    // Null without the permission.
    ListFrame *frame() const { return _frame; }
    SearchFieldWithFilter *searchField() const { return _search; }

private:
    void _redraw();
    QVariantList _cells(const Json::Object &record) const;
    QWidget *_buildTimesheetCard(const Json::Object &record);
    void _openDetails(const Json::Object &record);

    Json::Array _states;
    ListPageModel *_pages;
    CustomScreenBar *_appBar;
    QWidget *_searchRow = nullptr;
    SearchFieldWithFilter *_search = nullptr;
    ListFrame *_frame = nullptr;
};
