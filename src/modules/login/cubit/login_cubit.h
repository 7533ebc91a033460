#pragma once

#include "modules/login/cubit/login_states.h"
#include "platform/cubit.h"
#include "shared/utilities/messenger.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <optional>

// The sign-in form's state holder: finds the first candidate server that
// accepts the user's name and password, stores the signed-in user and
// reports the outcome as a state. One per sign-in screen.
class LoginCubit : public Cubit {
    Q_OBJECT
public:
    // Where the candidates come from: the list file's address and the two
    // further addresses tried after the listed ones.
    struct Candidates {
        QUrl listUrl;
        QStringList further;
    };
    // Each request's total time.
    static constexpr std::chrono::milliseconds requestTimeout{60000};

    explicit LoginCubit(QObject *parent = nullptr);

    // The holder provided above the context; null when none is.
    static LoginCubit *get(const QObject *context);

    const LoginStates &state() const { return _state; }
    bool isPassword() const { return _isPassword; }
    bool rememberMe() const { return _rememberMe; }

    // One sign-in with the name and password as typed; the outcome is a
    // state, and a failure also shows a bar on the context's screen.
    QCoro::Task<> userLogin(QPointer<QObject> context, QString username, QString password);
    // The lines of the candidate list file; empty when it cannot be had.
    QCoro::Task<QStringList> getDomains();
    void changeRememberMe();
    void changePasswordVisibility();

    // The bar of every failed sign-in.
    static SnackBar failureBar();

    // The settings' candidates, unless tests chose others.
    static Candidates candidates();
    static void setCandidatesForTesting(std::optional<Candidates> candidates);

signals:
    void stateChanged(const LoginStates &state);

private:
    void _emit(LoginStates next);
    void _showErrorMessage(QPointer<QObject> context);
    // The decoded answer of the first candidate that accepts; nothing when none does.
    QCoro::Task<std::optional<Json::Object>> _tryCandidates(QStringList bases, QString username, QString password);
    QCoro::Task<> _storeUser(LoginModel answer);

    LoginStates _state;
    bool _isPassword = true;
    bool _rememberMe = true;
};
