#include "platform/windows/windows_handle.h"
#include "platform/windows/windows_system_stats.h"
#include "platform/windows/windows_text.h"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace quiva {

namespace {

// Visits every running process of one snapshot until the visitor says stop.
void each_process(const std::function<bool(const PROCESSENTRY32W&)>& visit) {
    const win::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) throw std::runtime_error("CreateToolhelp32Snapshot: " + win::error_text(GetLastError()));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry))
        if (!visit(entry)) break;
}

}  // namespace

std::vector<int> WindowsSystemStats::pids() {
    std::vector<int> result;
    each_process([&](const PROCESSENTRY32W& e) {
        result.push_back(static_cast<int>(e.th32ProcessID));
        return true;
    });
    std::sort(result.begin(), result.end());
    return result;
}

// The executable's file name ("svchost.exe"), as the task manager shows it.
std::string WindowsSystemStats::process_name(int pid) {
    std::string name;
    bool found = false;
    each_process([&](const PROCESSENTRY32W& e) {
        if (static_cast<int>(e.th32ProcessID) != pid) return true;
        name = win::narrow(e.szExeFile);
        found = true;
        return false;
    });
    if (!found) throw std::runtime_error("no such process: " + std::to_string(pid));
    return name;
}

}  // namespace quiva
