#include "platform/uninstall_launcher.h"

#include "platform/windows/windows_text.h"

#include <windows.h>

namespace quiva {

namespace {

using win::widen;

// Quoting by the rules CommandLineToArgvW reads back. Paths cannot hold a
// double quote, so cmd's own reading of "/c" "<script>" sees one quoted word.
std::wstring quote_argument(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    for (auto it = arg.begin();; ++it) {
        std::size_t backslashes = 0;
        while (it != arg.end() && *it == L'\\') {
            ++it;
            ++backslashes;
        }
        if (it == arg.end()) {
            out.append(backslashes * 2, L'\\');
            break;
        }
        out.append(*it == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        out.push_back(*it);
    }
    out.push_back(L'"');
    return out;
}

std::string last_error_text() {
    const DWORD code = GetLastError();
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring wide = n != 0 ? std::wstring(buffer, n) : L"error " + std::to_wstring(code);
    if (buffer != nullptr) LocalFree(buffer);
    while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n')) wide.pop_back();
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

// The script ends with "pause", so it gets a console of its own that the user
// can answer; the uninstaller is a window program and opens none.
class WindowsUninstallLauncher : public UninstallLauncher {
public:
    std::optional<std::string> start_detached(const std::string& program,
                                              const std::vector<std::string>& arguments) override {
        const std::wstring application = widen(program);
        std::wstring command_line = quote_argument(application);
        for (const auto& argument : arguments) command_line += L" " + quote_argument(widen(argument));

        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                            CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup,
                            &process)) {
            return last_error_text();
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return std::nullopt;
    }
};

}  // namespace

std::shared_ptr<UninstallLauncher> default_uninstall_launcher() {
    return std::make_shared<WindowsUninstallLauncher>();
}

}  // namespace quiva
