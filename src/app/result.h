#pragma once
// The one error convention of the program: an operation either succeeds or says,
// in the user's words, what went wrong and which control the window should focus.

#include <QString>
#include <optional>
#include <utility>

namespace qv {

struct Status {
    bool ok = true;
    QString message;  // shown to the operator as it stands
    QString control;  // objectName of the control to focus, may be empty

    static Status success() { return {}; }
    static Status failure(QString message, QString control = {}) {
        return {false, std::move(message), std::move(control)};
    }
    explicit operator bool() const { return ok; }
};

template <typename T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Status failure) : status_(std::move(failure)) {}

    bool ok() const { return status_.ok; }
    explicit operator bool() const { return ok(); }
    const Status &status() const { return status_; }
    const QString &message() const { return status_.message; }
    const T &value() const { return *value_; }
    T &value() { return *value_; }
    const T &operator*() const { return *value_; }
    T &operator*() { return *value_; }
    const T *operator->() const { return &*value_; }
    T *operator->() { return &*value_; }

private:
    std::optional<T> value_;
    Status status_;
};

}  // namespace qv
