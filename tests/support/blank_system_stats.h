/*
 * Implements each query as a constant that ignores its arguments and keeps no state, so a derived
 * fake stays predictable in the queries it does not override. Empty answers are successful
 * outcomes, not errors; a test of a failure path must override the query and return the error
 * itself.
 */
#pragma once

#include "platform/system_stats.h"

// Statistics that answer every query with nothing: zero, empty or absent.
// Test fakes derive from it and script only the queries they care about.
class BlankSystemStats : public quiva::SystemStats {
public:
    template <class T>
    using Outcome = quiva::Outcome<T>;

    // One rather than zero, whichever kind of count is asked for: a running machine has a
    // processor, and a caller may divide by the count.
    Outcome<int> cpu_count(bool) override { return 1; }
    Outcome<double> cpu_percent(double) override { return 0.0; }
    // A plain optional, so absence is the only way to report no frequency.
    std::optional<quiva::CpuFreq> cpu_freq() override { return std::nullopt; }
    Outcome<quiva::VirtualMemory> virtual_memory() override { return quiva::VirtualMemory{}; }
    Outcome<quiva::SwapMemory> swap_memory() override { return quiva::SwapMemory{}; }
    Outcome<std::vector<quiva::Partition>> disk_partitions() override { return std::vector<quiva::Partition>{}; }
    Outcome<quiva::DiskUsage> disk_usage(const std::string&) override { return quiva::DiskUsage{}; }
    Outcome<quiva::NetIoCounters> net_io_counters() override { return quiva::NetIoCounters{}; }
    Outcome<std::vector<quiva::Connection>> net_connections() override { return std::vector<quiva::Connection>{}; }
    Outcome<std::map<std::string, std::vector<quiva::InterfaceAddress>>> net_if_addrs() override {
        return std::map<std::string, std::vector<quiva::InterfaceAddress>>{};
    }
    Outcome<std::vector<int>> pids() override { return std::vector<int>{}; }
    Outcome<std::string> process_name(int) override { return std::string{}; }
    Outcome<double> boot_time() override { return 0.0; }
};
