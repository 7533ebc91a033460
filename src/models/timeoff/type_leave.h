#pragma once

#include <QList>
#include <QString>

// One kind of time off: the value the server knows, its translated label and its icon.
struct LeaveType {
    QString type;
    QString label;
    QString icon;

    // The eight kinds in their fixed order, labelled in the current language.
    static QList<LeaveType> all();
};
