#pragma once

#include "engines/scan/tree_walk.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace quiva {

// The discovery line while the walk runs and the line of a scan whose end
// waits on a folder the system does not answer for (a dead network mount).
std::string discovery_line(std::size_t discovered);
inline constexpr const char* kWaitingOnFolderLine =
    "正在停止扫描：等待系统应答一个没有响应的文件夹（如已断开的网络位置）...";

// Seconds left for a scan `elapsed` seconds in at `percent`: absent before any
// progress or within the first second, 0 once done.
std::optional<double> scan_eta(double elapsed, int percent);

struct ScanSupervisorSettings {
    // One more discovery line when the walk drains by itself.
    bool report_when_drained = false;
    // How long the walk's threads may take to end before the wait is reported.
    std::chrono::milliseconds waiting_after{500};
};

// Runs the listing walk of one scan for either engine: starts it, reports
// discovery until it drains, a stop comes or its time is up, then joins every
// one of its threads before handing it over, however long a listing hung in
// the kernel takes to return (that wait is reported, once). Call walk() on the
// scan's own thread; stop() from any.
class ScanSupervisor {
public:
    using Clock = std::chrono::steady_clock;
    // (percent, line, estimate in seconds or absent), on the scanning thread.
    using Report = std::function<void(int percent, const std::string& line, std::optional<double> eta)>;

    using Settings = ScanSupervisorSettings;

    explicit ScanSupervisor(Settings settings = {});
    ScanSupervisor(const ScanSupervisor&) = delete;
    ScanSupervisor& operator=(const ScanSupervisor&) = delete;

    // Stays in force until clear(); a running walk takes no further folder.
    void stop();
    void clear();
    bool stopped() const { return _stop->load(std::memory_order_relaxed); }

    // Lists `path` with `workers` threads; `start` is when the scan began (for
    // the estimate), on the walk's clock. The walk comes back closed, every
    // thread joined, also after a stop.
    std::shared_ptr<TreeWalk> walk(const std::string& path, WalkSettings settings, int workers,
                                   Clock::time_point start, const Report& report);

private:
    Settings _settings;
    std::shared_ptr<std::atomic<bool>> _stop = std::make_shared<std::atomic<bool>>(false);
    std::mutex _walk_lock;
    std::shared_ptr<TreeWalk> _walk;  // the running one, woken by stop()
};

}  // namespace quiva
