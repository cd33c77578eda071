#pragma once

#include "platform/system_stats.h"

#include <stdexcept>

// Processor facts for the worker count; everything else is never asked.
class FakeSystemStats : public quiva::SystemStats {
public:
    FakeSystemStats(int logical, double load, bool fail = false) : _logical(logical), _load(load), _fail(fail) {}

    int cpu_count(bool) override {
        if (_fail) throw std::runtime_error("no /proc");
        return _logical;
    }
    double cpu_percent(double interval) override {
        last_interval = interval;
        return _load;
    }
    std::optional<quiva::CpuFreq> cpu_freq() override { unused(); }
    quiva::VirtualMemory virtual_memory() override { unused(); }
    quiva::SwapMemory swap_memory() override { unused(); }
    std::vector<quiva::Partition> disk_partitions() override { unused(); }
    quiva::DiskUsage disk_usage(const std::string&) override { unused(); }
    quiva::NetIoCounters net_io_counters() override { unused(); }
    std::vector<quiva::Connection> net_connections() override { unused(); }
    std::map<std::string, std::vector<quiva::InterfaceAddress>> net_if_addrs() override { unused(); }
    std::vector<int> pids() override { unused(); }
    std::string process_name(int) override { unused(); }
    double boot_time() override { unused(); }

    double last_interval = 0;

private:
    [[noreturn]] static void unused() { throw std::logic_error("not part of the worker count"); }
    int _logical;
    double _load;
    bool _fail;
};
