#pragma once

#include "models/login_model.h"
#include "modules/login/cubit/login_states.h"

#include <QCoroTask>
#include <QWidget>

class CubitProvider;
class LoginCubit;
class ResponsiveLayout;
class TextEditingController;

// The sign-in screen: the first screen when no session is stored, and the
// one sign-out leads to. On a sign-in the server accepts, it stores the
// user's keys and puts the home screen in place of every route.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(QWidget *parent = nullptr);

    LoginCubit *cubit() const;
    ResponsiveLayout *responsiveLayout() const { return _layout; }

private:
    void _onState(const LoginStates &state);
    QCoro::Task<> _completeSignIn(LoginModel answer);

    TextEditingController *_userNameController;
    TextEditingController *_passwordController;
    QString _storageBase;
    CubitProvider *_provider;
    ResponsiveLayout *_layout;
};
