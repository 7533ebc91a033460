#pragma once

#include "shared/utilities/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <string_view>

// How the task screens write a task map and its notes. Every reader
// takes the map as the server sent it; a missing member gives the empty text.
class TaskDisplay {
public:
    // A member as text: a text as it is, another value in its text form;
    // empty when missing or null.
    static QString text(const Json::Object &record, std::string_view key);
    // The first character in upper case, the rest unchanged ("in_progress": "In_progress").
    static QString capitalized(const QString &text);
    // "1. Ann", "2. " for the "employees" entries, names capitalised.
    static QStringList ownerLines(const Json::Object &task);
    // The owners as the list writes them: "1. Ann", "2. " for a missing name
    // (missingName in its place), one line each; "N/A" without "employees".
    static QString ownersText(const Json::Object &task, const QString &missingName = {});
    // The text up to its first line break.
    static QString firstLine(const QString &text);
    // "task_type" is the number 100; the text "100" is an ordinary task.
    static bool isProject(const Json::Object &task);
    // Whole days from "updated_at" to now, rounded toward zero; 0 when it is
    // missing or cannot be read.
    static qint64 daysSinceUpdate(const Json::Object &task, const QDateTime &now);
    // "updated_at" as "yyyy-MM-dd hh:mm a"; now in that form when it is
    // missing, the text as sent when it cannot be read.
    static QString updatedOrNow(const Json::Object &task, const QDateTime &now);
    // The translated task or project for the "task_type" 10 or 100; else empty.
    static QString typeText(const Json::Object &task);
    // "updated_at" as "yyyy-MM-dd hh:mm a", at the clock time written; empty when it cannot be read.
    static QString lastUpdated(const Json::Object &task);
    // The time of day "hh:mm a" at the clock time written; empty when the text cannot be read.
    static QString _formatTime(const QString &dateTime);
    // The text before the first "T"; the whole text when it has none.
    static QString datePart(const QString &dateTime);
};
