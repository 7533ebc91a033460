/*
 * Holds the run's shared values in one object, made on first use. strings() loads the locale's
 * strings only when none are loaded yet.
 */
#include "platform/app_session.h"

AppSession &AppSession::instance()
{
    static AppSession session;
    return session;
}

S AppSession::strings()
{
    if (std::optional<S> loaded = S::maybeOf())
        return *loaded;
    return S::load(QLocale(instance().locale()));
}

void AppSession::end()
{
    emit sessionEnded();
}

void AppSession::resetForTesting()
{
    _token.reset();
    _locale = QStringLiteral("en");
    _currentPage.clear();
    _notifications = {};
    _notificationCount = 0;
}
