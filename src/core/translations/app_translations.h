#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>

// The organisation's translation table, loaded from the server in the user's
// language, and the look-up of dotted keys against it.
class AppTranslations {
public:
    // Replaces the table with the server's one for this language; any failure
    // leaves it empty.
    static QCoro::Task<> load(QString language);
    // The text for a dotted key: the longest leading part that is a top-level
    // key of the table, then the rest walked through nested maps; a key the
    // table lacks gives the readable form of its last segment.
    static QString tr(const QString &key);
    // "select_assignee" -> "Select Assignee".
    static QString _formatFallback(const QString &segment);

    // How long a load may take before it counts as failed.
    static std::chrono::milliseconds timeout();
    static void setTimeout(std::chrono::milliseconds timeout);
};
