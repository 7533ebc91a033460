// Runs a task to its end on this thread and gives its value, for values
// that have no default (QCoro::waitFor needs one).
#pragma once

#include <QCoroTask>

#include <optional>

template <typename T> T finish(QCoro::Task<T> task)
{
    std::optional<T> out;
    QCoro::waitFor([](QCoro::Task<T> task, std::optional<T> &out) -> QCoro::Task<> {
        out.emplace(co_await std::move(task));
    }(std::move(task), out));
    return std::move(*out);
}
