#pragma once

#include "platform/system_stats.h"

namespace quiva {

// Asks the Windows API. Implemented across files by topic: cpu and memory,
// drives, network and processes.
class WindowsSystemStats : public SystemStats {
public:
    Outcome<int> cpu_count(bool logical) override;
    Outcome<double> cpu_percent(double interval_seconds) override;
    std::optional<CpuFreq> cpu_freq() override;
    Outcome<VirtualMemory> virtual_memory() override;
    Outcome<SwapMemory> swap_memory() override;
    Outcome<std::vector<Partition>> disk_partitions() override;
    Outcome<DiskUsage> disk_usage(const std::string& path) override;
    Outcome<NetIoCounters> net_io_counters() override;
    Outcome<std::vector<Connection>> net_connections() override;
    Outcome<std::map<std::string, std::vector<InterfaceAddress>>> net_if_addrs() override;
    Outcome<std::vector<int>> pids() override;
    Outcome<std::string> process_name(int pid) override;
    Outcome<double> boot_time() override;
};

// used / whole in percent with one decimal; 0 for an empty whole.
double percent_of(std::uint64_t part, std::uint64_t whole);

}  // namespace quiva
