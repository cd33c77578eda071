/*
 * Turns the path texts callers pass in into absolute paths and into the extended form for wide
 * Windows calls. absolute_path strips any extended prefix, picks the folder a relative path starts
 * from and leaves the joining to the shared path rules. extended_path builds on that result and
 * puts the prefix back, and extended_pattern adds the wildcard to it.
 */
#include "platform/windows/windows_paths.h"

#include "platform/path_rules.h"
#include "platform/windows/windows_text.h"

#include <windows.h>

#include <algorithm>

namespace quiva::win {

namespace {

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool is_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "\\?\C:\x" as "C:\x" and "\\?\UNC\s\x" as "\\s\x", so the text rules apply.
std::string without_extended_prefix(const std::string& path) {
    // The UNC form must be tested first, since it also begins with the shorter prefix. Its prefix
    // is 8 characters long, so "\\?\UNC\s\x" leaves "s\x", which gets its two backslashes back.
    if (starts_with(path, "\\\\?\\UNC\\")) return "\\\\" + path.substr(8);
    if (starts_with(path, "\\\\?\\")) return path.substr(4);
    return path;
}

std::string current_folder() {
    // With no buffer the call returns the size including the terminator; the second call returns
    // the length without it. A result not below n means the folder grew in between, and the text
    // becomes empty.
    const DWORD n = GetCurrentDirectoryW(0, nullptr);
    std::wstring cwd(n, L'\0');
    const DWORD written = n ? GetCurrentDirectoryW(n, cwd.data()) : 0;
    cwd.resize(written < n ? written : 0);
    return without_extended_prefix(narrow(cwd));
}

// The current folder of one drive; the drive's root when it has none.
std::string drive_current_folder(char drive) {
    const wchar_t name[] = {static_cast<wchar_t>(drive), L':', L'\0'};
    const DWORD n = GetFullPathNameW(name, 0, nullptr, nullptr);
    std::wstring folder(n, L'\0');
    const DWORD written = n ? GetFullPathNameW(name, n, folder.data(), nullptr) : 0;
    if (written == 0 || written >= n) return std::string{drive, ':', '\\'};
    folder.resize(written);
    return without_extended_prefix(narrow(folder));
}

}  // namespace

std::string absolute_path(const std::string& path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '/', '\\');
    // Device paths ("\\.\PhysicalDrive0") are no files to resolve.
    if (starts_with(p, "\\\\.\\")) return p;
    const bool was_exact = starts_with(p, "\\\\?\\");
    p = without_extended_prefix(p);
    const bool drive = p.size() >= 2 && p[1] == ':' && is_drive_letter(p[0]);
    // An exact path other than a drive or share ("\\?\Volume{...}\") is taken as it is.
    if (was_exact && !(drive && p.size() > 2) && !starts_with(p, "\\\\")) return path;
    // "Q:" and "Q:foo" count as drive-relative, while "Q:\foo" doesn't.
    const bool drive_relative = drive && (p.size() == 2 || p[2] != '\\');
    return quiva::absolute_path(p, drive_relative ? drive_current_folder(p[0]) : current_folder(), windows_path_rules());
}

std::wstring extended_path(const std::string& path) {
    const std::string absolute = absolute_path(path);
    if (starts_with(absolute, "\\\\.\\") || starts_with(absolute, "\\\\?\\")) return widen(absolute);
    if (starts_with(absolute, "\\\\")) return L"\\\\?\\UNC\\" + widen(absolute.substr(2));
    return L"\\\\?\\" + widen(absolute);
}

std::wstring extended_pattern(const std::string& folder) {
    std::wstring pattern = extended_path(folder);
    if (pattern.empty() || pattern.back() != L'\\') pattern.push_back(L'\\');
    pattern.push_back(L'*');
    return pattern;
}

}  // namespace quiva::win
