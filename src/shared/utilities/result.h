#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

// A failure carried as a value: nothing in the core throws across a call.
struct Error {
    QString message;
};

template <typename T> class Result {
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

// A success, or a failure with its message, for operations that give no value.
class Status {
public:
    Status() = default;
    Status(Error error) : _error(std::move(error)) {}

    bool ok() const { return !_error; }
    explicit operator bool() const { return ok(); }
    QString error() const { return _error ? _error->message : QString(); }

private:
    std::optional<Error> _error;
};
