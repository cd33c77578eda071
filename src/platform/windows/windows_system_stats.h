#pragma once

#include "platform/system_stats.h"

namespace quiva {

// Asks the Windows API. Implemented across files by topic: cpu and memory,
// drives, network and processes.
class WindowsSystemStats : public SystemStats {
public:
    int cpu_count(bool logical) override;
    double cpu_percent(double interval_seconds) override;
    std::optional<CpuFreq> cpu_freq() override;
    VirtualMemory virtual_memory() override;
    SwapMemory swap_memory() override;
    std::vector<Partition> disk_partitions() override;
    DiskUsage disk_usage(const std::string& path) override;
    NetIoCounters net_io_counters() override;
    std::vector<Connection> net_connections() override;
    std::map<std::string, std::vector<InterfaceAddress>> net_if_addrs() override;
    std::vector<int> pids() override;
    std::string process_name(int pid) override;
    double boot_time() override;
};

// used / whole in percent with one decimal; 0 for an empty whole.
double percent_of(std::uint64_t part, std::uint64_t whole);

}  // namespace quiva
