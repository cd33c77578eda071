#pragma once

#include "engines/network/ping_result.h"
#include "platform/ping_command.h"
#include "platform/process_runner.h"
#include "platform/system_stats.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quiva {

// One owner's share of the machine's open connections.
struct ConnectionSummary {
    std::string name;                 // process name, or "System"
    int count = 0;
    std::vector<std::string> status;  // distinct state texts
};

// The monitor's figures; a copy is handed to readers.
struct NetworkStats {
    double upload_speed = 0.0;    // bytes per second
    double download_speed = 0.0;  // bytes per second
    int ping = 0;
    std::uint64_t total_upload = 0;
    std::uint64_t total_download = 0;
    std::vector<ConnectionSummary> connections;  // at most 10, most connections first
};

struct SpeedTest {
    double download = 0.0;
    double upload = 0.0;
};

struct ByteCounters {
    std::uint64_t sent = 0;
    std::uint64_t recv = 0;
};

// The probe target: the setting QUIVA_PING_HOST, else a public DNS resolver.
std::string ping_host_setting();

// Samples the machine's traffic once a second on its own thread and probes latency.
class NetworkMonitor {
public:
    using Clock = std::function<double()>;  // seconds, monotonic
    using PingCommandBuilder = std::function<Outcome<CommandLine>(const std::string& host)>;

    static constexpr std::chrono::milliseconds ping_time_limit{5000};

    explicit NetworkMonitor(std::shared_ptr<SystemStats> stats = default_system_stats(),
                            std::shared_ptr<ProcessRunner> runner = default_process_runner(),
                            PingCommandBuilder ping_builder = ping_command, Clock clock = steady_seconds);
    ~NetworkMonitor();  // ends the sampling thread at once
    NetworkMonitor(const NetworkMonitor&) = delete;
    NetworkMonitor& operator=(const NetworkMonitor&) = delete;

    void start_monitor();
    // The loop ends at once, or as soon as a pass under way is done; nothing waits for it.
    void stop_monitor();
    NetworkStats get_current_stats() const;
    SpeedTest get_speed_test() const;

    // Blocks up to 5 s; -1 on any failure.
    int test_ping(const std::string& host = ping_host_setting()) const;
    // Runs one probe command to its reading; blocks up to 5 s, or until `stop`
    // turns true. A failure or a stop reads -1.
    PingReading run_ping(const CommandLine& command, const std::atomic<bool>* stop = nullptr) const;
    // The probe command for `host`, for callers that run it themselves (asynchronously).
    // A failure for a host that could be read as an option.
    Outcome<CommandLine> ping_command_for(const std::string& host) const { return _ping_builder(host); }

    static std::string format_speed(double bytes_per_sec);
    static std::string format_size(double bytes_size);
    static double steady_seconds();

    std::atomic<bool> running{false};

    // The loop's steps, public so that tests drive passes with a fake clock.
    void _take_baseline();
    void _sample_once();
    std::vector<ConnectionSummary> _get_connections() const;

private:
    void _monitor_loop();

    std::shared_ptr<SystemStats> _stats_source;
    std::shared_ptr<ProcessRunner> _runner;
    PingCommandBuilder _ping_builder;
    Clock _clock;

    mutable std::mutex _mutex;  // guards stats
    NetworkStats stats;

    // Written by the sampling thread only.
    ByteCounters last_bytes;
    double last_time;

    std::mutex _wake_mutex;  // guards _stop_requested
    std::condition_variable _wake;
    bool _stop_requested = false;
    std::mutex _thread_mutex;  // serialises start and stop
    std::thread monitor_thread;
};

}  // namespace quiva
