/*
 * Turns /proc/meminfo into memory and swap figures in bytes, with a used percentage for each. Both
 * queries read the file afresh through one parser, which hands back a map from field name to
 * bytes, so nothing is kept between calls. A field the map lacks reads as zero, and every
 * subtraction is guarded by a cap or a comparison so that the unsigned figures cannot wrap.
 */
#include "platform/linux/linux_system_stats.h"

#include "platform/linux/sysfs_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>

namespace quiva {

namespace {

// /proc/meminfo fields in bytes.
Outcome<std::map<std::string, std::uint64_t>> read_meminfo(const std::string& file) {
    auto text = sysfs::read_text(file);
    if (!text) return Failure{"cannot read " + file};
    std::map<std::string, std::uint64_t> fields;
    for (const auto& line : sysfs::split_lines(*text)) {
        std::string key, value;
        if (!sysfs::split_key_value(line, ':', key, value)) continue;
        // Unsigned digits only: a sign or a figure past 64 bits is no size, and is left out.
        std::uint64_t number = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (ec != std::errc() || end == value.data()) continue;
        // What follows the digits is the unit: "16384 kB" becomes 16777216 bytes, while a bare
        // count is stored as it stands.
        const std::string unit = sysfs::trim(value.substr(static_cast<std::size_t>(end - value.data())));
        if (unit == "kB") {
            // Tested before multiplying, because an unsigned product would wrap silently to a
            // small size.
            if (number > std::numeric_limits<std::uint64_t>::max() / 1024) continue;
            number *= 1024;
        }
        fields[key] = number;
    }
    if (!fields.count("MemTotal")) return Failure{"no MemTotal in " + file};
    return fields;
}

// Absent and zero look alike to callers; virtual_memory relies on this when it takes a
// MemAvailable of 0 as missing.
std::uint64_t field(const std::map<std::string, std::uint64_t>& fields, const char* key) {
    auto it = fields.find(key);
    return it == fields.end() ? 0 : it->second;
}

std::uint64_t saturating_sum(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Rounds to one decimal: 1 of 3 gives 333.33, then 333, then 33.3. A whole of zero, as on a
// machine without swap, gives 0.
double percent_of(std::uint64_t part, std::uint64_t whole) {
    if (whole == 0) return 0.0;
    return std::round(static_cast<double>(part) / static_cast<double>(whole) * 1000.0) / 10.0;
}

}  // namespace

Outcome<VirtualMemory> LinuxSystemStats::virtual_memory() {
    const auto meminfo = read_meminfo(path("/proc/meminfo"));
    if (!meminfo) return Failure{meminfo.error()};
    const std::map<std::string, std::uint64_t>& fields = *meminfo;
    VirtualMemory vm;
    vm.total = field(fields, "MemTotal");
    vm.free = std::min(field(fields, "MemFree"), vm.total);
    std::uint64_t available = field(fields, "MemAvailable");
    if (available == 0) {
        // Kernels before 3.14 lack MemAvailable: estimate it from the caches.
        std::uint64_t estimate = vm.free;
        for (const char* cache : {"Buffers", "Cached", "SReclaimable"})
            estimate = saturating_sum(estimate, field(fields, cache));
        std::uint64_t shmem = field(fields, "Shmem");
        // Shared memory is counted within Cached but cannot simply be dropped, so it comes off the
        // estimate.
        available = estimate > shmem ? estimate - shmem : 0;
    }
    // Containers can report more available than total.
    if (available > vm.total) available = vm.free;
    vm.available = available;
    // Cannot wrap: available is at most total here, as is the capped free figure that may have
    // replaced it.
    vm.used = vm.total - vm.available;
    vm.percent = percent_of(vm.used, vm.total);
    return vm;
}

Outcome<SwapMemory> LinuxSystemStats::swap_memory() {
    const auto meminfo = read_meminfo(path("/proc/meminfo"));
    if (!meminfo) return Failure{meminfo.error()};
    const std::map<std::string, std::uint64_t>& fields = *meminfo;
    SwapMemory swap;
    swap.total = field(fields, "SwapTotal");
    swap.free = std::min(field(fields, "SwapFree"), swap.total);
    swap.used = swap.total - swap.free;
    swap.percent = percent_of(swap.used, swap.total);
    return swap;
}

}  // namespace quiva
