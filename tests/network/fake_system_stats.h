#pragma once

#include "support/blank_system_stats.h"
#include "platform/process_runner.h"
#include "platform/system_stats.h"

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

// Answers the network queries from scripted values; everything else is unused here.
class FakeNetworkStats : public BlankSystemStats {
public:
    std::function<Outcome<quiva::NetIoCounters>()> counters = [] { return quiva::NetIoCounters{}; };
    std::function<Outcome<std::vector<quiva::Connection>>()> connections = [] {
        return std::vector<quiva::Connection>{};
    };
    std::map<int, std::string> names;  // pids without an entry are gone

    std::set<std::thread::id> counter_threads() {
        std::lock_guard lock(_mutex);
        return _counter_threads;
    }
    int counter_calls() {
        std::lock_guard lock(_mutex);
        return _counter_calls;
    }

    // The call is recorded before the script runs and the lock is released first, so a script may
    // block or call counter_calls() itself. Failed readings count too, and a waiting test can see
    // the new count before the reading has been returned.
    Outcome<quiva::NetIoCounters> net_io_counters() override {
        {
            std::lock_guard lock(_mutex);
            _counter_threads.insert(std::this_thread::get_id());
            ++_counter_calls;
        }
        return counters();
    }
    Outcome<std::vector<quiva::Connection>> net_connections() override { return connections(); }
    Outcome<std::string> process_name(int pid) override {
        const auto it = names.find(pid);
        if (it == names.end()) return quiva::Failure{"no such process"};
        return it->second;
    }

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
    quiva::ProcessResult run(const quiva::CommandLine& command, std::chrono::milliseconds,
                             const std::atomic<bool>* = nullptr) override {
        commands.push_back(command);
        return result;
    }
};
