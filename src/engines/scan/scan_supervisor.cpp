#include "engines/scan/scan_supervisor.h"

#include <algorithm>

namespace quiva {

namespace {

using Seconds = std::chrono::duration<double>;

// Discovery lines come at most this often.
constexpr Seconds kReportInterval{0.3};
// An idle pass waits this long; the last worker's end or a stop cuts it short.
constexpr std::chrono::milliseconds kPass{50};

}  // namespace

std::string discovery_line(std::size_t discovered) {
    return "扫描中... 已发现 " + std::to_string(discovered) + " 个目录";
}

std::optional<double> scan_eta(double elapsed, int percent) {
    if (percent <= 0 || elapsed < 1.0) return std::nullopt;
    if (percent >= 100) return 0.0;
    return std::max(0.0, elapsed / (percent / 100.0) - elapsed);
}

ScanSupervisor::ScanSupervisor(Settings settings) : _settings(settings) {}

void ScanSupervisor::stop() {
    _stop->store(true);
    std::lock_guard<std::mutex> lock(_walk_lock);
    if (_walk) _walk->stop();
}

void ScanSupervisor::clear() { _stop->store(false); }

std::shared_ptr<TreeWalk> ScanSupervisor::walk(const std::string& path, WalkSettings settings, int workers,
                                               Clock::time_point start, const Report& report) {
    const std::function<Clock::time_point()> clock = settings.now;
    const auto now = [&clock] { return clock ? clock() : Clock::now(); };
    settings.also_stop = _stop;
    const std::shared_ptr<TreeWalk> walk = TreeWalk::create(path, std::move(settings));
    {
        std::lock_guard<std::mutex> lock(_walk_lock);
        _walk = walk;
    }
    // Also when a report throws: every thread has ended before the walk is handed over or let go.
    struct Finish {
        ScanSupervisor& self;
        TreeWalk& walk;
        ~Finish() {
            walk.stop();
            walk.join(std::nullopt);
            walk.close();
            std::lock_guard<std::mutex> lock(self._walk_lock);
            self._walk.reset();
        }
    } finish{*this, *walk};

    // Taken first: the workers may list much before this thread looks again.
    auto last_report = now();
    walk->start(workers);
    int percent = 0;
    while (!stopped() && !walk->time_up()) {
        const TreeWalk::Progress progress = walk->progress();
        if (Seconds(now() - last_report) > kReportInterval || (progress.ended && _settings.report_when_drained)) {
            const double discovered = static_cast<double>(progress.discovered);
            percent = std::min(80, static_cast<int>(80.0 * discovered / (discovered + static_cast<double>(progress.pending))));
            report(percent, discovery_line(progress.discovered), scan_eta(Seconds(now() - start).count(), percent));
            last_report = now();
        }
        if (progress.ended) break;
        walk->wait(kPass);
    }
    // Listings under way finish; nothing new is taken once stopped or past the limit.
    if (!walk->join(_settings.waiting_after)) {
        report(percent, kWaitingOnFolderLine, std::nullopt);
        walk->join(std::nullopt);
    }
    walk->close();
    return walk;
}

}  // namespace quiva
