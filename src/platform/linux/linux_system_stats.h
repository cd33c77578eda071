#pragma once

#include "platform/system_stats.h"

#include <string>

namespace quiva {

// Reads /proc and /sys below `root` ("/" on a live system; a fixture tree in tests).
// Implemented across files by topic: cpu and memory, disks, network and processes.
class LinuxSystemStats : public SystemStats {
public:
    explicit LinuxSystemStats(std::string root = "/");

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

    const std::string& root() const { return _root; }
    // Path of a /proc or /sys file below the root.
    std::string path(const std::string& absolute) const;

private:
    std::string _root;
};

}  // namespace quiva
