#include "platform/linux/linux_system_stats.h"

#include "platform/linux/sysfs_text.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>

namespace quiva {

namespace {

// /proc/meminfo fields in bytes.
std::map<std::string, std::uint64_t> read_meminfo(const std::string& file) {
    auto text = sysfs::read_text(file);
    if (!text) throw std::runtime_error("cannot read " + file);
    std::map<std::string, std::uint64_t> fields;
    for (const auto& line : sysfs::split_lines(*text)) {
        std::string key, value;
        if (!sysfs::split_key_value(line, ':', key, value)) continue;
        std::istringstream in(value);
        std::uint64_t number = 0;
        std::string unit;
        if (!(in >> number)) continue;
        in >> unit;
        fields[key] = unit == "kB" ? number * 1024 : number;
    }
    if (!fields.count("MemTotal")) throw std::runtime_error("no MemTotal in " + file);
    return fields;
}

std::uint64_t field(const std::map<std::string, std::uint64_t>& fields, const char* key) {
    auto it = fields.find(key);
    return it == fields.end() ? 0 : it->second;
}

double percent_of(std::uint64_t part, std::uint64_t whole) {
    if (whole == 0) return 0.0;
    return std::round(static_cast<double>(part) / static_cast<double>(whole) * 1000.0) / 10.0;
}

}  // namespace

VirtualMemory LinuxSystemStats::virtual_memory() {
    auto fields = read_meminfo(path("/proc/meminfo"));
    VirtualMemory vm;
    vm.total = field(fields, "MemTotal");
    vm.free = field(fields, "MemFree");
    std::uint64_t available = field(fields, "MemAvailable");
    if (available == 0) {
        // Kernels before 3.14 lack MemAvailable: estimate it from the caches.
        std::uint64_t estimate = vm.free + field(fields, "Buffers") + field(fields, "Cached") +
                                 field(fields, "SReclaimable");
        std::uint64_t shmem = field(fields, "Shmem");
        available = estimate > shmem ? estimate - shmem : 0;
    }
    // Containers can report more available than total.
    if (available > vm.total) available = vm.free;
    vm.available = available;
    vm.used = vm.total - vm.available;
    vm.percent = percent_of(vm.used, vm.total);
    return vm;
}

SwapMemory LinuxSystemStats::swap_memory() {
    auto fields = read_meminfo(path("/proc/meminfo"));
    SwapMemory swap;
    swap.total = field(fields, "SwapTotal");
    swap.free = std::min(field(fields, "SwapFree"), swap.total);
    swap.used = swap.total - swap.free;
    swap.percent = percent_of(swap.used, swap.total);
    return swap;
}

}  // namespace quiva
