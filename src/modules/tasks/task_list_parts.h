#pragma once

#include "shared/components/generic_table_widget.h"
#include "shared/utilities/json.h"

#include <QDateTime>
#include <QFrame>
#include <QStringList>
#include <QVariantList>

#include <functional>

// What one task looks like in the task list: its table row and its card.
namespace TaskListParts {

using TaskAction = std::function<void(const Json::Object &task)>;

inline constexpr int cardHeight = 250;
inline constexpr int cardGap = 8;
inline constexpr int shimmerHeight = 110;
inline constexpr int pillWidth = 130;

// The seven headers: days, title, type, state, priority, due date, owners.
QStringList columns();
// Type, state and priority as purple, green and blue badges.
GenericTableOptions tableOptions();
// One row's cells in the order of the columns.
QVariantList tableCells(const Json::Object &task, const QDateTime &now);

// The card of the task at that index of the shown rows: even ones light
// violet without a border, odd ones near-white with a thin border. A tap
// anywhere on it runs onTap.
class TaskCard : public QFrame {
    Q_OBJECT
public:
    TaskCard(const Json::Object &task, int index, const QDateTime &now, TaskAction onTap, QWidget *parent = nullptr);

    const Json::Object &task() const { return _task; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Json::Object _task;
    TaskAction _onTap;
};

} // namespace TaskListParts
