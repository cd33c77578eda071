/*
 * Gives a Win32 handle a single owner that closes it on destruction or replacement. Moving hands
 * the handle over and leaves the source empty.
 */
#pragma once

#include <windows.h>

#include <utility>

namespace quiva::win {

// Owns one kernel handle and closes it once; a null handle and
// INVALID_HANDLE_VALUE both mean none.
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : _handle(valid(handle) ? handle : nullptr) {}
    UniqueHandle(UniqueHandle&& other) noexcept : _handle(std::exchange(other._handle, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(std::exchange(other._handle, nullptr));
        return *this;
    }
    // A copy would close the same handle a second time.
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    HANDLE get() const { return _handle; }
    explicit operator bool() const { return _handle != nullptr; }
    void reset(HANDLE handle = nullptr) {
        if (_handle) CloseHandle(_handle);
        _handle = valid(handle) ? handle : nullptr;
    }

private:
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, other calls as null; storing both as
    // null lets the bool test cover either.
    static bool valid(HANDLE handle) { return handle && handle != INVALID_HANDLE_VALUE; }
    HANDLE _handle = nullptr;
};

}  // namespace quiva::win
