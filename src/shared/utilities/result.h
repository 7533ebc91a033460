#pragma once

#include <QString>

#include <utility>
#include <variant>

// A failure carried as a value: nothing in the core throws across a call.
struct Error {
    QString message;
};

template <typename T>
class Result {
public:
    Result(T value) : _state(std::move(value)) {}
    Result(Error error) : _state(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(_state); }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return std::get<T>(_state); }
    T &value() & { return std::get<T>(_state); }
    T &&value() && { return std::get<T>(std::move(_state)); }

    // Empty when the result is a success.
    QString error() const { return ok() ? QString() : std::get<Error>(_state).message; }

private:
    std::variant<T, Error> _state;
};
