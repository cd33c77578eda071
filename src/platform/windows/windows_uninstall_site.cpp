/*
 * Works out how this copy of the program can be removed and saves the batch script that does it.
 * The running executable's folder comes first, because the uninstaller lookup, the script text and
 * the refusal check are all built from it. Gathering these facts writes nothing to disk; the
 * script exists only after the separate write step is given a path and a text.
 */
#include "platform/path_rules.h"
#include "platform/uninstall_guard.h"
#include "platform/uninstall_scripts.h"
#include "platform/uninstall_site.h"

#include "platform/windows/windows_paths.h"
#include "platform/windows/windows_text.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace quiva {

namespace {

using win::narrow;
using win::widen;

std::optional<std::string> environment(const std::string& name) {
    const std::wstring wide_name = widen(name);
    // With no buffer the call returns the size including the terminating null, while the second
    // call returns the length without it, so a three-character value gives 4 and then 3, and the
    // resize drops the null.
    const DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
    value.resize(length);
    return narrow(value);
}

std::string executable_path() {
    std::wstring buffer(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    buffer.resize(length);
    return narrow(buffer);
}

bool is_file(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(win::extended_path(path).c_str());
    // A missing path and a directory both give false.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string error_text(DWORD code) { return "Windows error " + std::to_string(code); }

}  // namespace

UninstallSite current_uninstall_site() {
    UninstallSite site;
    site.install_dir = parent_path(executable_path(), windows_path_rules()).value_or("");
    if (const std::string uninstaller = site.install_dir + "\\unins000.exe"; is_file(uninstaller)) {
        site.uninstaller = uninstaller;
    }
    const std::string temp = environment("TEMP").value_or("C:\\temp");
    site.script_path = temp + "\\uninstall_quiva.bat";
    site.script_text = windows_uninstall_script(site.install_dir);
    const std::string system_root = environment("SystemRoot").value_or("C:\\Windows");
    // Program and arguments stay separate items; the system root matters only when ComSpec is
    // unset.
    site.script_command = {environment("ComSpec").value_or(system_root + "\\System32\\cmd.exe"), "/c",
                           site.script_path};
    site.refusal = direct_deletion_refusal(site.install_dir, windows_deletion_guard(environment));
    return site;
}

std::optional<std::string> write_uninstall_script(const std::string& path, const std::string& text) {
    const std::wstring target = win::extended_path(path);
    // The temporary file sits beside the target, so the final move is a rename within one folder
    // and a failed write leaves an existing script untouched.
    const std::wstring temporary = target + L".tmp";
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return error_text(GetLastError());
    DWORD written = 0;
    const BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    // The error code is read before CloseHandle, which may overwrite it.
    const DWORD write_error = GetLastError();
    // The handle was opened without sharing, so it must be closed before the file can be deleted
    // or moved.
    CloseHandle(file);
    if (!ok || written != text.size()) {
        DeleteFileW(temporary.c_str());
        return error_text(write_error);
    }
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        const DWORD move_error = GetLastError();
        DeleteFileW(temporary.c_str());
        return error_text(move_error);
    }
    return std::nullopt;
}

}  // namespace quiva
