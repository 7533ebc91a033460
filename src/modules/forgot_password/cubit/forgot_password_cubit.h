#pragma once

#include "platform/cubit.h"

#include <variant>

struct ForgotPasswordInitialState {
    static constexpr const char *name = "ForgotPasswordInitialState";
};

using ForgotPasswordStates = std::variant<ForgotPasswordInitialState>;

// The forgot-password state holder that the application root provides to
// every screen. It offers no operation: it stays in its initial state.
class ForgotPasswordCubit : public Cubit {
    Q_OBJECT
public:
    explicit ForgotPasswordCubit(QObject *parent = nullptr);

    const ForgotPasswordStates &state() const { return _state; }

private:
    ForgotPasswordStates _state;
};
