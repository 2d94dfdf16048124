#pragma once

#include <QString>
#include <utility>
#include <variant>

// How the core reports a failure. A function that can fail returns Status (when it has
// nothing to give back) or Result<T>; a failure carries the system's own description of
// what went wrong, ready to be shown or compared. Nothing in the core throws, with one
// exception: the catalogue store throws StoreError, so that a command's reads and its one
// write sit in a single handler (see storage/CatalogueStore.h).

struct Failure {
    QString description;
};

class [[nodiscard]] Status
{
public:
    Status() = default;
    Status(Failure failure)
        : error_(std::move(failure.description))
        , failed_(true)
    {
    }
    static Status Ok() { return {}; }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    // Empty on success.
    const QString& error() const { return error_; }

private:
    QString error_;
    bool failed_ = false;
};

template <typename T> class [[nodiscard]] Result
{
public:
    Result(T value)
        : value_(std::move(value))
    {
    }
    Result(Failure failure)
        : value_(std::move(failure))
    {
    }

    bool ok() const { return std::holds_alternative<T>(value_); }
    explicit operator bool() const { return ok(); }

    // Only on success.
    const T& value() const& { return std::get<T>(value_); }
    T& value() & { return std::get<T>(value_); }
    T&& value() && { return std::get<T>(std::move(value_)); }
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

    // Empty on success.
    QString error() const { return ok() ? QString() : std::get<Failure>(value_).description; }
    Status status() const { return ok() ? Status() : Status(std::get<Failure>(value_)); }

private:
    std::variant<T, Failure> value_;
};
