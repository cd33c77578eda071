#include "platform/uninstall_launcher.h"

#include "platform/windows/windows_text.h"

#include <windows.h>

namespace quiva {

namespace {

using win::quote_argument;
using win::widen;

std::string last_error_text() { return win::error_text(GetLastError()); }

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
