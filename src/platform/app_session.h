#pragma once

#include "generated/l10n.h"
#include "shared/utilities/json.h"

#include <QObject>
#include <QString>

#include <optional>

// The values the whole run shares, set at start, and the end of a signed-in
// session, on which the user's live connections close.
class AppSession : public QObject {
    Q_OBJECT
public:
    static AppSession &instance();

    // The token held in memory: the one read at start (none when absent),
    // replaced at each sign-in.
    const std::optional<QString> &token() const { return _token; }
    void setToken(std::optional<QString> token) { _token = std::move(token); }

    // The application's locale: "ar" or "en" at start, then the language
    // the server last accepted.
    QString locale() const { return _locale; }
    void setLocale(QString locale) { _locale = std::move(locale); }

    // The built-in strings: those loaded last, else those of the locale.
    static S strings();

    // The name of the page in front, handed to the side menu.
    QString currentPage() const { return _currentPage; }
    void setCurrentPage(QString page) { _currentPage = std::move(page); }

    // The application-wide list of notifications (maps) and the count that
    // the list-screen app bars show.
    Json::Array &notifications() { return _notifications; }
    int notificationCount() const { return _notificationCount; }
    void setNotificationCount(int count) { _notificationCount = count; }

    // Announces that the signed-in session is over (sign-out and logout).
    void end();

    // Tests: back to the values of a fresh start.
    void resetForTesting();

signals:
    void sessionEnded();

private:
    std::optional<QString> _token;
    QString _locale = QStringLiteral("en");
    QString _currentPage;
    Json::Array _notifications;
    int _notificationCount = 0;
};
