/*
 * Runs one scan on the calling thread: run() stamps the start time, has _scan_parallel() walk the
 * tree through the supervisor, and turns the outcome into a result or an error report. After the
 * walk, sizes are summed and children sorted in the arena, and only then is the FileInfo root made
 * on it. A stop reaches the walk through the shared state, and the later phases poll for it and
 * give up with null. The worker count is settled in the constructor, before the scan starts.
 */
#include "engines/scan/parallel_scan.h"

#include "engines/scan/scan_supervisor.h"

#include "platform/dir_listing.h"
#include "platform/system_stats.h"

#include <algorithm>
#include <exception>
#include <iostream>

namespace quiva {

namespace {

using Clock = ParallelScan::Clock;
using Seconds = std::chrono::duration<double>;

}  // namespace

// What the scan thread and stop() share.
struct ScanSharedState {
    explicit ScanSharedState(ScanSupervisor::Settings settings) : supervisor(settings) {}

    ScanSupervisor supervisor;
    std::atomic<bool> started{false};
    Clock::time_point start_time;  // written before `started`, read after it
    double max_scan_time = 30.0;
    std::shared_ptr<DirListing> listing;
    PathRules rules;
    bool cross_file_systems = false;

    bool stopped() const { return supervisor.stopped(); }

    bool timed_out() const {
        // The acquire load pairs with the release store in run(), so a true flag means the start
        // time can be read. Written as a negated range, the test also takes NaN as no limit.
        if (!started.load(std::memory_order_acquire) || !(max_scan_time > 0 && max_scan_time <= kLongestTimeLimit)) return false;
        return Seconds(Clock::now() - start_time).count() > max_scan_time;
    }
};

// Takes 70% of the processors, at least 4, then scales by load. For 16 processors: 11 at medium
// load, 6 above 60%, 13 below 30%. The cap of twice the processors bites for a single one, where
// an idle machine gets 2 instead of 4.
int optimal_worker_count(int logical, double load) {
    int n = std::max(4, static_cast<int>(logical * 0.7));
    if (load > 60) {
        n = std::max(4, static_cast<int>(n * 0.6));
    } else if (load < 30) {
        n = std::min(2 * logical, static_cast<int>(n * 1.2));
    }
    return n;
}

// The count is constant within each of the three load bands, so one sample from each settles it.
// With 4 processors all three give 4; with 8 they give 6, 5 and 4.
bool worker_count_depends_on_load(int logical) {
    const int mid = optimal_worker_count(logical, 45);
    return optimal_worker_count(logical, 0) != mid || optimal_worker_count(logical, 100) != mid;
}

int calculate_optimal_workers(SystemStats* stats) {
    // Without the statistics: eight workers.
    if (!stats) return 8;
    const Outcome<int> logical = stats->cpu_count(true);
    if (!logical || *logical <= 0) return 8;
    // The 0.1 s load sample blocks the caller; skip it where it cannot matter.
    if (!worker_count_depends_on_load(*logical)) return optimal_worker_count(*logical, 45);
    const Outcome<double> load = stats->cpu_percent(0.1);
    if (!load) return 8;
    return optimal_worker_count(*logical, *load);
}

// Members are initialized in declaration order, so `max_workers` and `_state` read `options`
// before it is moved into `_options`; whatever comes later must read `_options`. Reordering the
// declarations in the class would break this. A count of 0 both asks for the computed start count
// and lets it adapt.
ParallelScan::ParallelScan(std::string path_, int max_workers_, Options options)
    : path(std::move(path_)),
      max_workers(max_workers_ != 0 ? max_workers_ : [&] {
          auto stats = options.stats ? options.stats : default_system_stats();
          return calculate_optimal_workers(stats.get());
      }()),
      adaptive_workers(max_workers_ == 0),
      _state(std::make_shared<ScanSharedState>(ScanSupervisor::Settings{true, options.waiting_after})),
      _options(std::move(options)),
      _rules(_options.rules ? *_options.rules : native_path_rules()),
      _max_scan_time(_options.max_scan_time) {
    _state->max_scan_time = _max_scan_time;
    _state->rules = _rules;
    _state->listing = _options.listing ? _options.listing : default_dir_listing();
    _state->cross_file_systems = _options.cross_file_systems;
}

ParallelScan::~ParallelScan() = default;

void ParallelScan::stop() { _state->supervisor.stop(); }

bool ParallelScan::_is_stopped() const { return _state->stopped(); }

bool ParallelScan::_is_timeout() const { return _state->timed_out(); }

// Gives 0.0 both before the start and when no estimate can be made, so 0.0 does not mean that the
// scan is done.
double ParallelScan::_calculate_eta(int percent) const {
    if (!_state->started.load(std::memory_order_acquire)) return 0.0;
    return scan_eta(Seconds(Clock::now() - _state->start_time).count(), percent).value_or(0.0);
}

void ParallelScan::run(const ScanCallbacks& callbacks) {
    // The time must be written before the flag is released; a reader that sees the flag would
    // otherwise race on it.
    _state->start_time = Clock::now();
    _state->started.store(true, std::memory_order_release);
    auto progress = [&](int percent, const std::string& message, double eta) {
        if (callbacks.progress) callbacks.progress(percent, message, eta);
    };
    auto error = [&](const std::string& message) {
        if (callbacks.error) callbacks.error(message);
    };
    try {
        progress(0, "开始扫描 (使用" + std::to_string(max_workers) + "线程)...", 0.0);
        FileInfoPtr outcome = _scan_parallel(callbacks);
        // The stop is asked about before the null check, since a stopped scan also returns null
        // and would be reported as failed or timed out. A tree finished just before a stop is
        // dropped as cancelled too.
        if (_is_stopped()) {
            error("扫描已取消");
            return;
        }
        if (!outcome) {
            error("扫描失败或超时");
            return;
        }
        progress(100, "扫描完成", 0.0);
        if (callbacks.result) callbacks.result(std::move(outcome));
    } catch (const std::exception& e) {
        std::cerr << "扫描错误: " << e.what() << std::endl;
        error(std::string("扫描错误: ") + e.what());
    } catch (...) {  // the caller's callbacks may throw anything
        std::cerr << "扫描错误: unknown failure" << std::endl;
        error("扫描错误: unknown failure");
    }
}

// Relies on run() having set the start time, from which the deadline is counted.
FileInfoPtr ParallelScan::_scan_parallel(const ScanCallbacks& callbacks) {
    auto progress = [&](int percent, const std::string& message, double eta) {
        if (callbacks.progress) callbacks.progress(percent, message, eta);
    };
    ScanSharedState& st = *_state;
    _counts = {};

    WalkSettings settings;
    settings.listing = st.listing;
    settings.rules = _rules;
    settings.cross_file_systems = st.cross_file_systems;
    settings.records_usage = _options.records_usage;
    // The upper bound keeps the conversion to clock ticks and the addition from overflowing;
    // outside the range no deadline is set.
    if (_max_scan_time > 0 && _max_scan_time <= kLongestTimeLimit) {
        settings.deadline = st.start_time + std::chrono::duration_cast<Clock::duration>(Seconds(_max_scan_time));
    }
    settings.adaptive = adaptive_workers;
    settings.activity = _options.activity;
    const std::shared_ptr<TreeWalk> walk = st.supervisor.walk(
        path, std::move(settings), max_workers, st.start_time,
        [&](int percent, const std::string& line, std::optional<double> eta) { progress(percent, line, eta.value_or(0.0)); });
    // Copied before the stop check, so a cancelled run still tells whether the root opened and how
    // many workers ran.
    _counts.root_opened = walk->root_opened();
    _counts.root_error = walk->root_error();
    _counts.workers_started = walk->workers_started();
    if (_is_stopped()) return nullptr;

    const std::shared_ptr<ScanArena> arena = walk->arena();
    _arena = arena;
    const std::size_t n = arena->listed_directories;
    FileInfoPtr tree;
    // With no folder listed there is nothing to sum or sort; the bare root is returned, and the
    // directory and file counts stay 0.
    if (n == 0) {
        tree = FileInfo::scan_root(arena);
        tree->scan_incomplete = walk->incomplete();
        return tree;
    }
    progress(85, "汇总目录大小... (" + std::to_string(n) + "个目录)", 0.0);

    // Aggregation, children before parents, the root last.
    const bool summed = arena->sum_sizes([&](std::size_t i, std::size_t total) {
        if (_is_stopped()) return false;
        // Reports every hundredth step and maps the summing onto 85 to 95 percent: step 500 of
        // 1000 gives 90.
        if (i % 100 == 0) {
            progress(85 + static_cast<int>(10 * i / total),
                     "汇总中... (" + std::to_string(i) + "/" + std::to_string(total) + ")", 0.0);
        }
        return true;
    });
    if (!summed) return nullptr;

    progress(95, "构建结果...", 0.0);
    // Sorting breaks off on a stop as well, and the half-sorted arena is then not handed out as a
    // tree.
    if (!arena->sort_children([&] { return _is_stopped(); })) return nullptr;
    tree = FileInfo::scan_root(arena);
    tree->scan_incomplete = walk->incomplete();
    _counts.directories = arena->directories;
    _counts.files = arena->files;
    // Runs before run() looks at the stop flag again, so a stop made in this hook still ends the
    // scan as cancelled.
    if (_options.after_build) _options.after_build();
    return tree;
}

}  // namespace quiva
