#pragma once

#include "shared/components/search_field_with_filter.h"
#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QLabel>
#include <QWidget>

#include <functional>

class CustomScreenBar;
class ElidedLabel;
class GenericDataFetcher;
class ListFrame;
class ListPageModel;
class QPushButton;
class QStackedLayout;

// One card of the employee grid: name, e-mail, phone, role names and the
// address box, on one of two tints by its position.
class EmployeeCard : public QWidget {
    Q_OBJECT
public:
    EmployeeCard(const Json::Object &employee, const QStringList &roleNames, int index, std::function<void()> onTap,
                 QWidget *parent = nullptr);

    ElidedLabel *nameLabel() const { return _name; }
    QLabel *rolesLabel() const { return _roles; }
    ElidedLabel *addressLabel() const { return _address; }
    QColor tint() const { return _tint; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor _tint;
    std::function<void()> _onTap;
    ElidedLabel *_name;
    QLabel *_roles;
    ElidedLabel *_address;
};

// The staff's employees, one page of "Employee" at a time, narrowed on the
// client to the active or the inactive ones and searched within the page;
// a table with the role names on wide space, cards otherwise. Rows and cards
// open the details, the add button the employee form.
class EmployeesViewScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString routeName = QStringLiteral("employees");
    static inline const QString icon = QStringLiteral("assets/icons/employees_teams/employees.svg");
    static inline const QString activeStatus = QStringLiteral("Active");
    static inline const QString inactiveStatus = QStringLiteral("Not Active");

    explicit EmployeesViewScreen(QWidget *parent = nullptr);
    ~EmployeesViewScreen() override;

    QCoro::Task<> initialFetch();
    // GET "getRoles": a 200 object becomes the role map; anything else keeps it.
    QCoro::Task<> fetchRoles();
    // The names of the ids found in the role map, in their order; ids are
    // compared in text form, so 3 and "3" name the same role.
    QStringList getRolesByIds(const Json::Value *ids) const;

    // The chip tap: the status and the rows of that status.
    void selectStatus(const QString &status);
    const QString &selectedStatus() const { return _selectedStatus; }
    bool chipsShown() const { return _chipsShown; }
    const Json::Object &roleMap() const { return _roleMap; }

    GenericDataFetcher &dataFetcher() const;
    ListPageModel *pages() const { return _pages; }
    ListFrame *frame() const { return _frame; }
    CustomScreenBar *appBar() const { return _appBar; }
    SearchFieldWithFilter *searchField() const { return _search; }
    QPushButton *activeChip() const { return _activeChip; }
    QPushButton *inactiveChip() const { return _inactiveChip; }
    bool showsServerBusy() const;

private:
    void _redraw();
    void _applyStatus();
    void _showRows(Json::Array rows);
    QPushButton *_buildFilterButton(const QString &label, const QString &status);
    QWidget *_buildEmployeeCard(const Json::Object &record, int index);
    QVariantList _cells(const Json::Object &record) const;
    void _openDetails(const Json::Object &record);

    QString _selectedStatus = activeStatus;
    bool _chipsShown = true;
    // The screen's own change of the shown rows, which is no loader update.
    bool _settingRows = false;
    Json::Object _roleMap;
    QList<SearchFilter> _searchAttributes;

    ListPageModel *_pages;
    QStackedLayout *_stack;
    QWidget *_content;
    QWidget *_busy;
    CustomScreenBar *_appBar;
    QWidget *_searchRow;
    SearchFieldWithFilter *_search;
    QPushButton *_activeChip;
    QPushButton *_inactiveChip;
    ListFrame *_frame;
};
