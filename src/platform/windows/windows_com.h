#pragma once

#include "platform/outcome.h"
#include "platform/windows/windows_text.h"

#include <objbase.h>
#include <windows.h>

#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace quiva::win {

// Owns one reference to a COM object and releases it once.
template <class T>
class ComRef {
public:
    ComRef() = default;
    explicit ComRef(T* taken) : _p(taken) {}
    ComRef(ComRef&& other) noexcept : _p(std::exchange(other._p, nullptr)) {}
    ComRef& operator=(ComRef&& other) noexcept {
        if (this != &other) reset(std::exchange(other._p, nullptr));
        return *this;
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() { reset(); }

    T* get() const { return _p; }
    T* operator->() const { return _p; }
    explicit operator bool() const { return _p != nullptr; }
    // For a call that hands out a new reference; any held one goes first.
    T** put() {
        reset();
        return &_p;
    }
    void** put_void() { return reinterpret_cast<void**>(put()); }
    void reset(T* p = nullptr) {
        if (_p) _p->Release();
        _p = p;
    }

private:
    T* _p = nullptr;
};

// This thread's membership of a COM apartment, given back when it ends: every
// CoInitializeEx that succeeded is paired with one CoUninitialize.
class ComApartment {
public:
    explicit ComApartment(DWORD model) : _result(CoInitializeEx(nullptr, model)) {}
    ~ComApartment() {
        if (SUCCEEDED(_result)) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    HRESULT result() const { return _result; }

private:
    HRESULT _result;
};

template <class T>
struct AsOutcome {
    using type = Outcome<T>;
};
template <class T>
struct AsOutcome<Outcome<T>> {
    using type = Outcome<T>;
};

// Runs `work` on a thread of its own, inside a COM apartment of `model`, and
// returns what it returns (an Outcome stays one); a failure when no thread
// could be started or the apartment could not be joined. The thread is joined
// before this returns, so no COM object outlives its apartment or leaves its
// thread.
template <class Work>
auto in_com_apartment(DWORD model, Work work) -> typename AsOutcome<decltype(work())>::type {
    using Result = typename AsOutcome<decltype(work())>::type;
    std::optional<Result> result;
    std::exception_ptr thrown;
    auto run = [&] {
        try {
            const ComApartment apartment(model);
            if (FAILED(apartment.result())) result.emplace(Failure{error_text(static_cast<DWORD>(apartment.result()))});
            else result.emplace(work());
        } catch (...) {  // nothing may leave a thread's entry: out of memory goes to the caller
            thrown = std::current_exception();
        }
    };
    try {
        std::thread(run).join();
    } catch (const std::system_error& e) {  // no thread to be had
        return Failure{e.what()};
    }
    if (thrown) std::rethrow_exception(thrown);
    return std::move(*result);
}

}  // namespace quiva::win
