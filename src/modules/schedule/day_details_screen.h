#pragma once

#include "platform/titled_page.h"
#include "shared/utilities/json.h"

#include <QAbstractButton>
#include <QDate>
#include <QList>
#include <QWidget>

// The signed-in user's schedule from the day tapped in the calendar on, one
// section per day in ascending order, one card per event: shifts, time off,
// reminders (whose button opens the task, the ticket or the link) and tasks.
class DayDetailsScreen : public QWidget {
    Q_OBJECT
public:
    DayDetailsScreen(QDate day, Json::Array events, QWidget *parent = nullptr);

    QDate day() const { return _day; }
    const Json::Array &events() const { return _events; }

    struct Section {
        QDate day;
        Json::Array events;
    };
    // The events grouped by the day of their "date", kept from the selected
    // day on, ascending; within a day in the order of the list.
    static QList<Section> sections(QDate day, const Json::Array &events);
    // "Wednesday, March 5" in English.
    static QString heading(QDate day);
    // The first entry's "reason" of the first list in the "availability" JSON
    // text; that text itself when it is no such JSON.
    static QString reasonFromTimeOff(const Json::Object &data);
    // "is_overload" as text through capitalizeEachWord ("Null" when missing),
    // and whether it is the overload 1.
    static QString overloadText(const Json::Object &data);
    static bool isOverload(const Json::Object &data);

    static QWidget *getTimeSheetCard(const Json::Object &data);
    static QWidget *getCardInfo(const QString &reason, const QString &status, const QString &type);
    static QWidget *getReminderCart(const Json::Object &data);
    static QWidget *getTaskCard(const Json::Object &data);
    // What a reminder's button pushes on the opener's navigator.
    static void openReminder(QWidget *opener, const Json::Object &data);

private:
    QDate _day;
    Json::Array _events;
};

// The page of a reminder without a record: one button that hands the
// reminder's address to the system.
class OpenLinkScreen : public TitledPage {
    Q_OBJECT
public:
    explicit OpenLinkScreen(QString url, QWidget *parent = nullptr);

    QString url() const { return _url; }
    QAbstractButton *openButton() const { return _open; }
    // Only an absolute http or https address that the launcher takes leaves
    // the client; anything else shows "Could not open the link".
    void openLink();

private:
    QString _url;
    QAbstractButton *_open;
};
