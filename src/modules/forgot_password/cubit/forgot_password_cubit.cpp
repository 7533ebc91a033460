/*
 * Names the cubit and its initial state for the base class.
 */
#include "modules/forgot_password/cubit/forgot_password_cubit.h"

ForgotPasswordCubit::ForgotPasswordCubit(QObject *parent)
    : Cubit(QStringLiteral("ForgotPasswordCubit"), QString::fromLatin1(ForgotPasswordInitialState::name), parent)
{
}
