#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace quiva {

// Why a platform call has no answer, in the system's own words.
struct Failure {
    std::string message;
};

// What a platform call answers when it can fail: its value, or the Failure
// that kept it from one. Platform calls return this rather than throw, so a
// caller decides at the call what a failure falls back to.
template <class T>
class Outcome {
public:
    template <class U = T, std::enable_if_t<std::is_convertible_v<U&&, T> &&
                                                 !std::is_same_v<std::remove_cvref_t<U>, Failure> &&
                                                 !std::is_same_v<std::remove_cvref_t<U>, Outcome>,
                                             int> = 0>
    Outcome(U&& value) : _value(std::forward<U>(value)) {}
    Outcome(Failure failure) : _error(std::move(failure.message)) {}

    bool ok() const { return _value.has_value(); }
    explicit operator bool() const { return ok(); }

    // Only on success. An Outcome about to go hands its value over, so
    // `for (x : *call())` holds what it walks.
    const T& operator*() const& { return *_value; }
    T& operator*() & { return *_value; }
    T operator*() && { return std::move(*_value); }
    const T* operator->() const { return &*_value; }
    T* operator->() { return &*_value; }

    template <class U>
    T value_or(U&& fallback) const& { return _value ? *_value : static_cast<T>(std::forward<U>(fallback)); }
    template <class U>
    T value_or(U&& fallback) && { return _value ? std::move(*_value) : static_cast<T>(std::forward<U>(fallback)); }

    // Empty on success.
    const std::string& error() const { return _error; }

private:
    std::optional<T> _value;
    std::string _error;
};

}  // namespace quiva
