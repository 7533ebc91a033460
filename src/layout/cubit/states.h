#pragma once

// The states of the notes holder (CubitApp). They carry no data; the
// namespace keeps them apart from the account holder's states of the same names.
namespace LayoutCubit {

class AppStates {
public:
    virtual ~AppStates() = default;
    virtual const char *name() const = 0;
};

class AppInitialState final : public AppStates {
public:
    const char *name() const override { return "AppInitialState"; }
};

class AppNotesLoadingState final : public AppStates {
public:
    const char *name() const override { return "AppNotesLoadingState"; }
};

class AppNotesLoadedState final : public AppStates {
public:
    const char *name() const override { return "AppNotesLoadedState"; }
};

class AppNotesErrorState final : public AppStates {
public:
    const char *name() const override { return "AppNotesErrorState"; }
};

} // namespace LayoutCubit
