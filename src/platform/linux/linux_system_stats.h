#pragma once

#include "platform/system_stats.h"

#include <string>

namespace quiva {

// Reads /proc and /sys below `root` ("/" on a live system; a fixture tree in tests).
// Implemented across files by topic: cpu and memory, disks, network and processes.
class LinuxSystemStats : public SystemStats {
public:
    explicit LinuxSystemStats(std::string root = "/");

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

    const std::string& root() const { return _root; }
    // Path of a /proc or /sys file below the root.
    std::string path(const std::string& absolute) const;

private:
    std::string _root;
};

}  // namespace quiva
