#include "platform/windows/windows_handle.h"
#include "platform/windows/windows_system_stats.h"
#include "platform/windows/windows_text.h"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace quiva {

namespace {

// Visits every running process of one snapshot until the visitor says stop;
// the failure when no snapshot can be taken.
std::optional<Failure> each_process(const std::function<bool(const PROCESSENTRY32W&)>& visit) {
    const win::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return Failure{"CreateToolhelp32Snapshot: " + win::error_text(GetLastError())};
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry))
        if (!visit(entry)) break;
    return std::nullopt;
}

}  // namespace

Outcome<std::vector<int>> WindowsSystemStats::pids() {
    std::vector<int> result;
    const std::optional<Failure> failure = each_process([&](const PROCESSENTRY32W& e) {
        result.push_back(static_cast<int>(e.th32ProcessID));
        return true;
    });
    if (failure) return *failure;
    std::sort(result.begin(), result.end());
    return result;
}

// The executable's file name ("svchost.exe"), as the task manager shows it.
Outcome<std::string> WindowsSystemStats::process_name(int pid) {
    std::string name;
    bool found = false;
    const std::optional<Failure> failure = each_process([&](const PROCESSENTRY32W& e) {
        if (static_cast<int>(e.th32ProcessID) != pid) return true;
        name = win::narrow(e.szExeFile);
        found = true;
        return false;
    });
    if (failure) return *failure;
    if (!found) return Failure{"no such process: " + std::to_string(pid)};
    return name;
}

}  // namespace quiva
