#include "platform/file_shell.h"
#include "platform/windows/windows_text.h"

#include <shellapi.h>
#include <windows.h>

namespace quiva {

namespace {

// The recycle bin through SHFileOperationW, and the small shell icon.
class WindowsFileShell : public FileShell {
public:
    RecycleOutcome move_to_recycle_bin(const std::string& absolute_path) override {
        // The shell's list form: each entry NUL-ended, the list ended by an empty entry.
        std::wstring from = win::widen(absolute_path);
        from.push_back(L'\0');
        from.push_back(L'\0');
        SHFILEOPSTRUCTW op{};
        op.hwnd = nullptr;
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        op.pTo = nullptr;
        op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION;
        op.lpszProgressTitle = nullptr;
        RecycleOutcome outcome;
        outcome.kind = RecycleOutcome::Kind::shell_code;
        outcome.code = SHFileOperationW(&op);
        return outcome;
    }

    std::optional<ShellIcon> small_icon(const std::string& path) override {
        SHFILEINFOW info{};
        const DWORD_PTR result =
            SHGetFileInfoW(win::widen(path).c_str(), 0, &info, sizeof(info), SHGFI_ICON | SHGFI_SMALLICON);
        if (result == 0 || info.hIcon == nullptr) return std::nullopt;
        return reinterpret_cast<ShellIcon>(info.hIcon);
    }
};

}  // namespace

std::shared_ptr<FileShell> default_file_shell() { return std::make_shared<WindowsFileShell>(); }

}  // namespace quiva
