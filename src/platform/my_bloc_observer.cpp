/*
 * Turns each notice about a state holder into a debug line under a single logging category, so
 * switching that category off silences them together; noquote keeps quotation marks from being
 * added around the joined text.
 */
#include "platform/my_bloc_observer.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBloc, "orvane.bloc")

void MyBlocObserver::onCreate(const QString &type)
{
    qCDebug(lcBloc).noquote() << QStringLiteral("onCreate -- ") + type;
}

void MyBlocObserver::onChange(const QString &type, const QString &change)
{
    qCDebug(lcBloc).noquote() << QStringLiteral("onChange -- ") + type + QStringLiteral(", ") + change;
}

void MyBlocObserver::onError(const QString &type, const QString &error)
{
    qCDebug(lcBloc).noquote() << QStringLiteral("onError -- ") + type + QStringLiteral(", ") + error;
}

void MyBlocObserver::onClose(const QString &type)
{
    qCDebug(lcBloc).noquote() << QStringLiteral("onClose -- ") + type;
}
