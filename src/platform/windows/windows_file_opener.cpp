/*
 * Hands a path to the Windows shell's open verb and turns the shell's numeric answer into an
 * outcome, with error text on failure.
 */
#include "platform/file_opener.h"
#include "platform/windows/windows_text.h"

#include <shellapi.h>
#include <windows.h>

namespace quiva {

namespace {

// ShellExecuteW answers above 32 when the file was handed to its application.
class WindowsFileOpener : public FileOpener {
public:
    OpenOutcome open(const std::string& path) override {
        const std::wstring wide = win::widen(path);
        const auto code = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        if (code > 32) return {true, {}};
        // The answer itself is the error number: 2, for example, is file not found.
        return {false, win::error_text(static_cast<DWORD>(code))};
    }
};

}  // namespace

std::shared_ptr<FileOpener> default_file_opener() { return std::make_shared<WindowsFileOpener>(); }

}  // namespace quiva
