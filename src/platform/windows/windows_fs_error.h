#pragma once

#include "platform/file_system.h"
#include "platform/windows/windows_text.h"

#include <windows.h>

#include <string>

namespace quiva::win {

// The calling thread's last error as a file-system outcome, naming `path`
// when given.
inline FsError last_error(const std::string& path = {}) {
    const DWORD code = GetLastError();
    FsError e;
    e.failed = true;
    e.permission = code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION;
    e.message = error_text(code);
    if (!path.empty()) e.message += ": '" + path + "'";
    return e;
}

}  // namespace quiva::win
