#pragma once

#include "models/login_model.h"
#include "modules/AppCubit/app_states.h"

#include <variant>

// The states of the sign-in state holder; only the success carries data.
struct LoginInitialState {
    static constexpr const char *name = "LoginInitialState";
};
struct LoginLoadingState {
    static constexpr const char *name = "LoginLoadingState";
};
// A server accepted the request; the answer as that server sent it.
struct LoginSuccessState {
    static constexpr const char *name = "LoginSuccessState";
    LoginModel loginModel;
};
struct LoginErrorState {
    static constexpr const char *name = "LoginErrorState";
};
struct changeRememberMeState {
    static constexpr const char *name = "changeRememberMeState";
};
// changePasswordVisibilityState is the account holder's state of the same name.

using LoginStates = std::variant<LoginInitialState, LoginLoadingState, LoginSuccessState, LoginErrorState,
                                 changeRememberMeState, changePasswordVisibilityState>;

inline const char *loginStateName(const LoginStates &state)
{
    return std::visit([](const auto &current) { return current.name; }, state);
}
