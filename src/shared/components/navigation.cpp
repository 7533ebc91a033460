/*
 * Moves between screens through the navigator found for a context, and signs the user out.
 * Sign-out first removes the stored keys, then ends the session, then opens the login screen; if
 * the removal fails, the session and the screen stay as they are.
 */
#include "shared/components/navigation.h"

#include "modules/login/login_screen.h"
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "shared/local/cache_helper.h"

#include <QPointer>
#include <QPropertyAnimation>

#include <algorithm>

namespace {

QCoro::Task<> signOutAndLeave(QPointer<QObject> context)
{
    const QStringList keys{QStringLiteral("id"),    QStringLiteral("name"),  QStringLiteral("token"),
                           QStringLiteral("email"), QStringLiteral("image"), QStringLiteral("phone")};
    const bool removed = co_await CacheHelper::removeArrayData(keys);
    if (!removed)
        co_return;
    AppSession::instance().end();
    // A context that is gone by now (a closed dialog) leaves through the application's navigator.
    navigateAndFinish(context);
}

} // namespace

QCoro::Task<QVariant> navigateTo(QObject *context, QWidget *screen)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator) {
        // This call owns the screen, so without a navigator to take it the screen is deleted here.
        delete screen;
        co_return QVariant();
    }
    co_return co_await navigator->push(screen);
}

QCoro::Task<QVariant> navigateAndFinish(QObject *context)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator)
        co_return QVariant();
    co_return co_await navigator->pushAndRemoveAll(new LoginScreen);
}

void signOut(QObject *context)
{
    // The task is not kept: a QCoro task starts at once and runs on without its handle.
    signOutAndLeave(QPointer<QObject>(context));
}

void slideInFromBottom(QWidget *page)
{
    const QPoint place = page->pos();
    auto *slide = new QPropertyAnimation(page, "pos", page);
    slide->setDuration(300);
    // A page 600 px high starts 600 px below its place; one without height still starts 1 px
    // below.
    slide->setStartValue(place + QPoint(0, std::max(1, page->height())));
    slide->setEndValue(place);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}
