/*
 * Reads processor, memory and uptime figures from Win32 calls, asking the system afresh on each
 * request and keeping nothing between requests. Processor load is worked out from two readings of
 * running totals, so the caller's thread sleeps for the interval between them. The logical
 * processor count also sizes the buffer for the clock query. Memory and swap come from the same
 * status structure, the swap figures by subtraction. Errors travel back as a Failure, except for
 * the clock frequency, where an empty optional stands for no answer.
 */
#include "platform/windows/windows_system_stats.h"
#include "platform/windows/windows_text.h"

#include <windows.h>
#include <powrprof.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace quiva {

namespace {

// What CallNtPowerInformation(ProcessorInformation) fills in, one per processor;
// the SDK documents it without declaring it.
struct ProcessorPowerInformation {
    // The system writes straight into an array of these, so the order and width of the six fields
    // must stay as they are.
    ULONG Number;
    ULONG MaxMhz;
    ULONG CurrentMhz;
    ULONG MhzLimit;
    ULONG MaxIdleState;
    ULONG CurrentIdleState;
};

// Joins the two 32-bit halves into one count of 100 ns units: high 1 and low 5 give 4294967301.
std::uint64_t ticks(const FILETIME& t) { return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; }

// Running totals summed over the processors; only the difference between two readings tells the
// load.
struct CpuTimes {
    std::uint64_t idle = 0, kernel = 0, user = 0;
};

Outcome<CpuTimes> read_cpu_times() {
    FILETIME idle, kernel, user;
    if (!GetSystemTimes(&idle, &kernel, &user)) return Failure{"GetSystemTimes: " + win::error_text(GetLastError())};
    return CpuTimes{ticks(idle), ticks(kernel), ticks(user)};
}

Failure last_error_of(const char* call) { return Failure{std::string(call) + ": " + win::error_text(GetLastError())}; }

int logical_processors() {
    int count = 0;
    // Beyond 64 processors Windows splits them into groups.
    const WORD groups = GetActiveProcessorGroupCount();
    for (WORD g = 0; g < groups; ++g) count += static_cast<int>(GetActiveProcessorCount(g));
    return count;
}

}  // namespace

Outcome<int> WindowsSystemStats::cpu_count(bool logical) {
    // Logical counts include every hardware thread; the path below counts cores, so 8 cores with
    // two threads each give 16 here and 8 there.
    if (logical) {
        const int n = logical_processors();
        if (n <= 0) return Failure{"cannot count logical processors"};
        return n;
    }
    DWORD bytes = 0;
    // This call is meant to fail: with no buffer it only reports the size needed, so its result is
    // ignored and bytes is checked instead.
    GetLogicalProcessorInformationEx(RelationProcessorCore, nullptr, &bytes);
    if (bytes == 0) return last_error_of("GetLogicalProcessorInformationEx");
    std::vector<char> buffer(bytes);
    auto* info = reinterpret_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buffer.data());
    if (!GetLogicalProcessorInformationEx(RelationProcessorCore, info, &bytes))
        return last_error_of("GetLogicalProcessorInformationEx");
    int cores = 0;
    for (DWORD at = 0; at < bytes;) {
        const auto* entry = reinterpret_cast<const SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buffer.data() + at);
        // Entries vary in length, so the walk advances by each entry's own Size; a zero would keep
        // it on the same entry forever.
        if (entry->Size == 0) break;
        if (entry->Relationship == RelationProcessorCore) ++cores;
        at += entry->Size;
    }
    if (cores == 0) return Failure{"no processor cores reported"};
    return cores;
}

Outcome<double> WindowsSystemStats::cpu_percent(double interval_seconds) {
    const Outcome<CpuTimes> first = read_cpu_times();
    if (!first) return Failure{first.error()};
    if (interval_seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(interval_seconds));
    const Outcome<CpuTimes> second = read_cpu_times();
    if (!second) return Failure{second.error()};
    const CpuTimes& before = *first;
    const CpuTimes& after = *second;
    // Kernel time includes the idle time.
    const double idle = static_cast<double>(after.idle - before.idle);
    const double total = static_cast<double>((after.kernel - before.kernel) + (after.user - before.user));
    // Two readings can be equal, above all without a sleep between them; this avoids dividing by
    // zero.
    if (total <= 0) return 0.0;
    // Rounds to one decimal: with 800 ticks in total and 533 idle, 267 / 800 * 1000 is 333.75,
    // which rounds to 334 and gives 33.4.
    return std::clamp(std::round((total - idle) / total * 1000.0) / 10.0, 0.0, 100.0);
}

std::optional<CpuFreq> WindowsSystemStats::cpu_freq() {
    const int count = logical_processors();
    if (count <= 0) return std::nullopt;
    std::vector<ProcessorPowerInformation> info(static_cast<std::size_t>(count));
    const auto bytes = static_cast<ULONG>(info.size() * sizeof(ProcessorPowerInformation));
    // The result is a status code where 0 means success, and the buffer must have room for one
    // entry per processor.
    if (CallNtPowerInformation(ProcessorInformation, nullptr, 0, info.data(), bytes) != 0) return std::nullopt;
    // The first processor speaks for all, as the firmware sets one clock.
    const auto& first = info.front();
    if (first.CurrentMhz == 0 && first.MaxMhz == 0) return std::nullopt;
    return CpuFreq{static_cast<double>(first.CurrentMhz), 0.0, static_cast<double>(first.MaxMhz)};
}

Outcome<VirtualMemory> WindowsSystemStats::virtual_memory() {
    MEMORYSTATUSEX status{};
    // The call fails unless the structure states its own size first.
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return last_error_of("GlobalMemoryStatusEx");
    VirtualMemory vm;
    vm.total = status.ullTotalPhys;
    // Capped at the total so that the unsigned subtraction for used cannot wrap around.
    vm.available = std::min<std::uint64_t>(status.ullAvailPhys, vm.total);
    vm.free = vm.available;  // Windows tells no free memory apart from the available
    vm.used = vm.total - vm.available;
    vm.percent = percent_of(vm.used, vm.total);
    return vm;
}

Outcome<SwapMemory> WindowsSystemStats::swap_memory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return last_error_of("GlobalMemoryStatusEx");
    // The commit limit is memory plus page files; the page files are the rest.
    SwapMemory swap;
    const std::uint64_t commit_total = status.ullTotalPageFile;
    const std::uint64_t commit_free = std::min(status.ullAvailPageFile, commit_total);
    // With 16 GB of memory, a commit limit of 20, 8 of it free and 6 of memory free, the total is
    // 4, committed use 12 and memory use 10, so swap used is 2 and free 2. The guards keep each
    // unsigned difference from wrapping below zero.
    swap.total = commit_total > status.ullTotalPhys ? commit_total - status.ullTotalPhys : 0;
    const std::uint64_t commit_used = commit_total - commit_free;
    const std::uint64_t memory_used = status.ullTotalPhys - std::min(status.ullAvailPhys, status.ullTotalPhys);
    swap.used = std::min(swap.total, commit_used > memory_used ? commit_used - memory_used : 0);
    swap.free = swap.total - swap.used;
    swap.percent = percent_of(swap.used, swap.total);
    return swap;
}

Outcome<double> WindowsSystemStats::boot_time() {
    // Boot time is the wall clock minus the milliseconds since start, in whole seconds; setting
    // the clock therefore shifts the result.
    const auto now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    return std::floor(now - static_cast<double>(GetTickCount64()) / 1000.0);
}

}  // namespace quiva
