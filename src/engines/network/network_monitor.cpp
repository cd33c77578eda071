#include "engines/network/network_monitor.h"

#include "engines/network/ping_result.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <map>
#include <unordered_map>

namespace quiva {

namespace {

double growth(std::uint64_t before, std::uint64_t after) {
    return after > before ? static_cast<double>(after - before) : 0.0;
}

}  // namespace

std::string ping_host_setting() {
    const char* host = std::getenv("QUIVA_PING_HOST");
    if (host && *host) return host;
    return "8.8.8.8";
}

NetworkMonitor::NetworkMonitor(std::shared_ptr<SystemStats> stats, std::shared_ptr<ProcessRunner> runner,
                               PingCommandBuilder ping_builder, Clock clock)
    : _stats_source(std::move(stats)),
      _runner(std::move(runner)),
      _ping_builder(std::move(ping_builder)),
      _clock(std::move(clock)),
      last_time(_clock()) {}

NetworkMonitor::~NetworkMonitor() {
    stop_monitor();
    std::lock_guard lock(_thread_mutex);
    if (monitor_thread.joinable()) monitor_thread.join();
}

double NetworkMonitor::steady_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void NetworkMonitor::start_monitor() {
    std::lock_guard lock(_thread_mutex);
    if (running.exchange(true)) return;
    // A loop told to stop may still be finishing its pass; only one loop may run.
    if (monitor_thread.joinable()) monitor_thread.join();
    {
        std::lock_guard wake(_wake_mutex);
        _stop_requested = false;
    }
    monitor_thread = std::thread([this] {
        try {
            _monitor_loop();
        } catch (const std::exception& e) {  // nothing may leave a thread's entry (out of memory)
            std::cout << "网络监控错误: " << e.what() << std::endl;
        }
    });
}

void NetworkMonitor::stop_monitor() {
    std::lock_guard lock(_thread_mutex);
    running = false;
    {
        std::lock_guard wake(_wake_mutex);
        _stop_requested = true;
    }
    _wake.notify_all();  // wakes the loop's wait at once
}

NetworkStats NetworkMonitor::get_current_stats() const {
    std::lock_guard lock(_mutex);
    return stats;
}

SpeedTest NetworkMonitor::get_speed_test() const {
    std::lock_guard lock(_mutex);
    return SpeedTest{stats.download_speed, stats.upload_speed};
}

void NetworkMonitor::_take_baseline() {
    // Without counters the first interval counts from construction and zero counters.
    const Outcome<NetIoCounters> counters = _stats_source->net_io_counters();
    if (!counters) return;
    last_bytes = {counters->bytes_sent, counters->bytes_recv};
    last_time = _clock();
}

void NetworkMonitor::_sample_once() {
    const Outcome<NetIoCounters> read = _stats_source->net_io_counters();
    if (!read) {
        std::cout << "网络监控错误: " << read.error() << std::endl;
        return;
    }
    const NetIoCounters& counters = *read;
    const double now = _clock();
    const double dt = now - last_time;
    std::vector<ConnectionSummary> connections = _get_connections();
    {
        // Speeds, totals and connections of one pass become visible together.
        std::lock_guard lock(_mutex);
        if (dt > 0) {
            // A counter that fell (an interface removed or reset) moved nothing we can measure.
            stats.upload_speed = growth(last_bytes.sent, counters.bytes_sent) / dt;
            stats.download_speed = growth(last_bytes.recv, counters.bytes_recv) / dt;
            stats.total_upload = counters.bytes_sent;
            stats.total_download = counters.bytes_recv;
        }
        stats.connections = std::move(connections);
    }
    last_bytes = {counters.bytes_sent, counters.bytes_recv};
    last_time = now;
}

// A plain flag under the wait's own mutex: the stop-token wait of MinGW's
// libstdc++ can miss a stop under load and sleep on for good.
void NetworkMonitor::_monitor_loop() {
    _take_baseline();
    for (;;) {
        {
            std::lock_guard lock(_wake_mutex);
            if (_stop_requested) return;
        }
        _sample_once();
        std::unique_lock lock(_wake_mutex);
        if (_wake.wait_for(lock, std::chrono::seconds(1), [this] { return _stop_requested; })) return;
    }
}

std::vector<ConnectionSummary> NetworkMonitor::_get_connections() const {
    const Outcome<std::vector<Connection>> all = _stats_source->net_connections();
    if (!all) return {};
    std::vector<ConnectionSummary> owners;
    std::unordered_map<std::string, std::size_t> index_of;
    std::map<int, std::string> names;  // one name lookup per process and pass
    for (const Connection& c : *all) {
        if (c.status.empty()) continue;
        std::string owner;
        if (!c.pid || *c.pid == 0) {
            owner = "System";
        } else {
            auto known = names.find(*c.pid);
            if (known == names.end()) {
                // Empty when the process ended or hides its name.
                known = names.emplace(*c.pid, _stats_source->process_name(*c.pid).value_or("")).first;
            }
            if (known->second.empty()) continue;
            owner = known->second;
        }
        auto [it, added] = index_of.emplace(owner, owners.size());
        if (added) owners.push_back(ConnectionSummary{owner, 0, {}});
        ConnectionSummary& summary = owners[it->second];
        ++summary.count;
        if (std::find(summary.status.begin(), summary.status.end(), c.status) == summary.status.end())
            summary.status.push_back(c.status);
    }
    std::stable_sort(owners.begin(), owners.end(),
                     [](const ConnectionSummary& a, const ConnectionSummary& b) { return a.count > b.count; });
    if (owners.size() > 10) owners.resize(10);
    return owners;
}

int NetworkMonitor::test_ping(const std::string& host) const {
    const Outcome<CommandLine> command = _ping_builder(host);
    if (!command) return -1;
    return run_ping(*command).ms;
}

PingReading NetworkMonitor::run_ping(const CommandLine& command, const std::atomic<bool>* stop) const {
    const ProcessResult result = _runner->run(command, ping_time_limit, stop);
    if (!result.started || !result.exited) return {};
    return read_ping_output(result.exit_code, result.output);
}

namespace {

// `bytes` in the largest of B, KB, MB, GB (up to `largest`) it reaches, one decimal.
std::string in_binary_units(double bytes, int largest, const char* suffix) {
    static constexpr const char* kUnits[] = {"B", "KB", "MB", "GB"};
    int unit = largest;
    double scale = std::ldexp(1.0, 10 * unit);
    while (unit > 0 && !(bytes >= scale)) {
        --unit;
        scale = std::ldexp(1.0, 10 * unit);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %s%s", bytes / scale, kUnits[unit], suffix);
    return text;
}

}  // namespace

std::string NetworkMonitor::format_speed(double bytes_per_sec) { return in_binary_units(bytes_per_sec, 2, "/s"); }

std::string NetworkMonitor::format_size(double bytes_size) { return in_binary_units(bytes_size, 3, ""); }

}  // namespace quiva
