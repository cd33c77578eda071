#pragma once

#include "platform/process_runner.h"
#include "platform/system_stats.h"

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

// Answers the network queries from scripted values; everything else is unused here.
class FakeNetworkStats : public quiva::SystemStats {
public:
    std::function<quiva::NetIoCounters()> counters = [] { return quiva::NetIoCounters{}; };
    std::function<std::vector<quiva::Connection>()> connections = [] { return std::vector<quiva::Connection>{}; };
    std::map<int, std::string> names;  // pids without an entry are gone

    std::set<std::thread::id> counter_threads() {
        std::lock_guard lock(_mutex);
        return _counter_threads;
    }
    int counter_calls() {
        std::lock_guard lock(_mutex);
        return _counter_calls;
    }

    quiva::NetIoCounters net_io_counters() override {
        {
            std::lock_guard lock(_mutex);
            _counter_threads.insert(std::this_thread::get_id());
            ++_counter_calls;
        }
        return counters();
    }
    std::vector<quiva::Connection> net_connections() override { return connections(); }
    std::string process_name(int pid) override {
        const auto it = names.find(pid);
        if (it == names.end()) throw std::runtime_error("no such process");
        return it->second;
    }

    int cpu_count(bool) override { return 1; }
    double cpu_percent(double) override { return 0; }
    std::optional<quiva::CpuFreq> cpu_freq() override { return std::nullopt; }
    quiva::VirtualMemory virtual_memory() override { return {}; }
    quiva::SwapMemory swap_memory() override { return {}; }
    std::vector<quiva::Partition> disk_partitions() override { return {}; }
    quiva::DiskUsage disk_usage(const std::string&) override { return {}; }
    std::map<std::string, std::vector<quiva::InterfaceAddress>> net_if_addrs() override { return {}; }
    std::vector<int> pids() override { return {}; }
    double boot_time() override { return 0; }

private:
    std::mutex _mutex;
    std::set<std::thread::id> _counter_threads;
    int _counter_calls = 0;
};

// Returns a scripted result and remembers the commands it was asked to run.
class FakeRunner : public quiva::ProcessRunner {
public:
    quiva::ProcessResult result;
    std::vector<quiva::CommandLine> commands;
    quiva::ProcessResult run(const quiva::CommandLine& command, std::chrono::milliseconds) override {
        commands.push_back(command);
        return result;
    }
};
