#pragma once

#include "platform/system_stats.h"

// Statistics that answer every query with nothing: zero, empty or absent.
// Test fakes derive from it and script only the queries they care about.
class BlankSystemStats : public quiva::SystemStats {
public:
    int cpu_count(bool) override { return 1; }
    double cpu_percent(double) override { return 0; }
    std::optional<quiva::CpuFreq> cpu_freq() override { return std::nullopt; }
    quiva::VirtualMemory virtual_memory() override { return {}; }
    quiva::SwapMemory swap_memory() override { return {}; }
    std::vector<quiva::Partition> disk_partitions() override { return {}; }
    quiva::DiskUsage disk_usage(const std::string&) override { return {}; }
    quiva::NetIoCounters net_io_counters() override { return {}; }
    std::vector<quiva::Connection> net_connections() override { return {}; }
    std::map<std::string, std::vector<quiva::InterfaceAddress>> net_if_addrs() override { return {}; }
    std::vector<int> pids() override { return {}; }
    std::string process_name(int) override { return {}; }
    double boot_time() override { return 0; }
};
