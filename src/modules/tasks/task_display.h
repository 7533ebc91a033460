#pragma once

#include "shared/utilities/json.h"

#include <QString>
#include <QStringList>

#include <string_view>

// How the task details screens write a task map and its notes. Every reader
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
    // The translated task or project for the "task_type" 10 or 100; else empty.
    static QString typeText(const Json::Object &task);
    // "updated_at" as "yyyy-MM-dd hh:mm a", at the clock time written; empty when it cannot be read.
    static QString lastUpdated(const Json::Object &task);
    // The time of day "hh:mm a" at the clock time written; empty when the text cannot be read.
    static QString _formatTime(const QString &dateTime);
    // The text before the first "T"; the whole text when it has none.
    static QString datePart(const QString &dateTime);
};
