#pragma once

#include "modules/login/cubit/login_states.h"
#include "platform/material_icon.h"
#include "platform/text_editing_controller.h"

#include <QCoroTask>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <optional>

class LoginCubit;
class ProgressCircle;
class QCheckBox;

// One field of the sign-in form: a rounded box with its front icon and the
// line edit, the error under it, and a soft shadow while it has the focus.
class LoginField : public QWidget {
    Q_OBJECT
public:
    using Validator = std::function<std::optional<QString>(const QString &)>;

    LoginField(TextEditingController *controller, const QString &key, const QString &placeholder,
               MaterialIcon::Glyph icon, Validator validator, QWidget *parent = nullptr);

    QLineEdit *edit() const { return _edit; }
    // A button at the end of the box, made once.
    QToolButton *suffixButton();
    bool validate();
    QString errorText() const { return _error->isHidden() ? QString() : _error->text(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _updateFocusLook();

    QFrame *_box;
    QLabel *_icon;
    MaterialIcon::Glyph _glyph;
    QLineEdit *_edit;
    QToolButton *_suffix = nullptr;
    QLabel *_error;
    Validator _validator;
};

// The sign-in form: user name, password, "Remember Me" and "Sign In".
// Validated only when it is submitted; Enter in the user name moves on to
// the password, Enter in the password submits.
class LoginForm : public QWidget {
    Q_OBJECT
public:
    LoginForm(bool compact, TextEditingController *userName, TextEditingController *password, LoginCubit *cubit,
              QWidget *parent = nullptr);

    LoginField *userNameField() const { return _userName; }
    LoginField *passwordField() const { return _password; }
    QPushButton *submitButton() const { return _submit; }

    // The button's press: validates, then signs in when both fields pass.
    void submit();

private:
    void _redraw();
    QCoro::Task<> _performLogin();

    bool _compact;
    TextEditingController *_userNameController;
    TextEditingController *_passwordController;
    QPointer<LoginCubit> _cubit;
    LoginField *_userName;
    LoginField *_password;
    QCheckBox *_rememberMe;
    QPushButton *_submit;
    ProgressCircle *_spinner;
    // Between the press and the holder's loading state.
    bool _starting = false;
};
