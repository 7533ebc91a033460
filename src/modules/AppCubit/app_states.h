/*
 * Defines the states that AppCubit emits, as empty types joined in one variant. A listener learns
 * from the type what happened, and appStateName turns the current alternative into its text for
 * the cubit base. Details travel elsewhere: failure reasons go to the log, and values are read
 * from the holder.
 */
#pragma once

#include <QString>

#include <variant>

// The states of the account state holder; none carries data.
struct AppInitialState {
    static constexpr const char *name = "AppInitialState";
};
struct AppLoadingDeleteUserState {
    static constexpr const char *name = "AppLoadingDeleteUserState";
};
struct AppSuccessDeleteUserState {
    static constexpr const char *name = "AppSuccessDeleteUserState";
};
struct AppErrorDeleteUserState {
    static constexpr const char *name = "AppErrorDeleteUserState";
};
// Updating has no loading state; a caller that needs the outcome can also await the bool of
// updateUserData.
struct AppSuccessUpdateUserState {
    static constexpr const char *name = "AppSuccessUpdateUserState";
};
struct AppErrorUpdateUserState {
    static constexpr const char *name = "AppErrorUpdateUserState";
};
struct AppLoadingLogoutUserState {
    static constexpr const char *name = "AppLoadingLogoutUserState";
};
struct AppSuccessLogoutUserState {
    static constexpr const char *name = "AppSuccessLogoutUserState";
};
// Does not mean that the user stays signed in: logout still clears the local data afterwards and
// asks for the sign-out.
struct AppErrorLogoutUserState {
    static constexpr const char *name = "AppErrorLogoutUserState";
};
struct AppLoadingChangeLanguageServerState {
    static constexpr const char *name = "AppLoadingChangeLanguageServerState";
};
struct AppSuccessChangeLanguageServerState {
    static constexpr const char *name = "AppSuccessChangeLanguageServerState";
};
struct AppErrorChangeLanguageServerState {
    static constexpr const char *name = "AppErrorChangeLanguageServerState";
};
struct changePasswordVisibilityState {
    static constexpr const char *name = "changePasswordVisibilityState";
};

using AppStates =
    std::variant<AppInitialState, AppLoadingDeleteUserState, AppSuccessDeleteUserState, AppErrorDeleteUserState,
                 AppSuccessUpdateUserState, AppErrorUpdateUserState, AppLoadingLogoutUserState,
                 AppSuccessLogoutUserState, AppErrorLogoutUserState, AppLoadingChangeLanguageServerState,
                 AppSuccessChangeLanguageServerState, AppErrorChangeLanguageServerState, changePasswordVisibilityState>;

inline QString appStateName(const AppStates &state)
{
    // The lambda is compiled for each alternative, so a state added to AppStates without a static
    // name fails to build.
    return std::visit([](const auto &current) { return QString::fromLatin1(current.name); }, state);
}
