/*
 * Runs the sign-in from the page to the home screen. The constructor sets up the controllers and
 * the cubit and hands them to the responsive layout. The cubit's states come back through
 * _onState, which shows a toast for a refused sign-in and passes an accepted one to
 * _completeSignIn. That coroutine writes the user's details to the cache, gives the token to the
 * session and replaces the routes.
 */
#include "modules/login/login_screen.h"

#include "modules/home/home_screen.h"
#include "modules/login/cubit/login_cubit.h"
#include "modules/login/login_layouts.h"
#include "platform/app_session.h"
#include "platform/cubit.h"
#include "platform/navigator.h"
#include "platform/text_editing_controller.h"
#include "shared/components/dialogs.h"
#include "shared/local/cache_helper.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {

QString storageBase()
{
    // Without a stored link the result is just "storage/", never an error.
    const Json::Value link = CacheHelper::getData(QStringLiteral("link"));
    return (link.is_string() ? Json::toQString(link.get_string()) : QString()) + QStringLiteral("storage/");
}

// The new screen slides in from the right.
void slideIn(QWidget *screen)
{
    auto *animation = new QPropertyAnimation(screen, "pos", screen);
    animation->setDuration(500);
    // The start is one screen width to the right, so the screen must have its size before this is
    // called.
    animation->setStartValue(QPoint(screen->width(), 0));
    animation->setEndValue(QPoint(0, 0));
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

LoginScreen::LoginScreen(QWidget *parent)
    : QWidget(parent), _userNameController(new TextEditingController(QString(), this)),
      _passwordController(new TextEditingController(QString(), this)), _storageBase(storageBase()),
      _provider(new CubitProvider(this))
{
    setObjectName(QStringLiteral("loginScreen"));
    setAutoFillBackground(true);
    QPalette page = palette();
    page.setColor(QPalette::Window, Qt::white);
    setPalette(page);

    // The cubit has to be provided before cubit() is first used, on the next line and for the
    // layout's inputs.
    _provider->provide<LoginCubit>([] { return std::make_unique<LoginCubit>(); });
    connect(cubit(), &LoginCubit::stateChanged, this, &LoginScreen::_onState);

    _layout = new ResponsiveLayout({_userNameController, _passwordController, cubit(), _storageBase});
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_layout);
}

LoginCubit *LoginScreen::cubit() const
{
    return LoginCubit::get(this);
}

// States other than success are ignored here. A success state may still carry a refusal, so its
// status is checked as well, and the data must be present because _completeSignIn dereferences it.
void LoginScreen::_onState(const LoginStates &state)
{
    const auto *success = std::get_if<LoginSuccessState>(&state);
    if (!success)
        return;
    if (!success->loginModel.status) {
        displayToast();
        return;
    }
    if (success->loginModel.data)
        _completeSignIn(success->loginModel);
}

// Takes the answer by value, so that user stays valid across the waits after the emitted state is
// gone.
QCoro::Task<> LoginScreen::_completeSignIn(LoginModel answer)
{
    const QPointer<LoginScreen> self(this);
    const LoginModel::UserData &user = *answer.data;
    co_await CacheHelper::saveData(QStringLiteral("id"), Json::Value(user.id));
    co_await CacheHelper::saveData(QStringLiteral("name"), Json::fromQString(user.name));
    co_await CacheHelper::saveData(QStringLiteral("email"), Json::fromQString(user.email));
    if (user.customer) {
        if (user.customer->phone)
            co_await CacheHelper::saveData(QStringLiteral("phone"), Json::fromQString(*user.customer->phone));
        if (user.image)
            co_await CacheHelper::saveData(QStringLiteral("image"), Json::fromQString(*user.image));
    } else {
        co_await CacheHelper::removeData(QStringLiteral("phone"));
        co_await CacheHelper::removeData(QStringLiteral("image"));
    }
    const QString roles = QString::fromStdString(Json::write(user.roles));
    co_await CacheHelper::saveData(QStringLiteral("roles"), Json::fromQString(roles));
    // The token is saved last, and without it stored the user stays on this screen. The saves
    // before it touch no member, so one check of self after them is enough.
    const bool stored = co_await CacheHelper::saveData(QStringLiteral("token"), Json::fromQString(user.token));
    if (!self || !stored)
        co_return;
    AppSession::instance().setToken(user.token);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto *home = new HomeScreen;
    navigator->pushAndRemoveAll(home);
    slideIn(home);
}
