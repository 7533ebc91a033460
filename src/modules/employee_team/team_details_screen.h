#pragma once

#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;

// One team read-only, as the list handed it: name, description, the manager
// named from the employee look-up, and the members. The edit icon opens the
// form on the same record; the back arrow puts a new team list in place.
class TeamDetailsScreen : public QWidget {
    Q_OBJECT
public:
    explicit TeamDetailsScreen(Json::Object team, QWidget *parent = nullptr);

    // The employee look-up; a failure leaves the list empty.
    QCoro::Task<> prepareList();
    // "N/A" for an absent value, else its text form.
    static QString returnSafe(const Json::Value *value);
    // The name of the first employee whose id reads as the id; "N/A" when none.
    QString getEmployeeName(qint64 id) const;
    // The manager's id: "manager" read as an integer, 0 when absent; none when it does not read.
    std::optional<qint64> managerId() const;

    const Json::Object &team() const { return _team; }
    const Json::Array &employees() const { return _employees; }
    QLabel *managerValue() const { return _manager; }

private:
    void _showManager();

    Json::Object _team;
    Json::Array _employees;
    QLabel *_manager;
};
