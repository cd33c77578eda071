#pragma once

#include "engines/scan/file_info.h"
#include "platform/native_paths.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quiva {

class DirListing;
class ScanArena;
class SystemStats;
class ThreadActivityReader;
struct ScanSharedState;

// Reports of one scan, called on the scan thread.
struct ScanCallbacks {
    std::function<void(int percent, const std::string& message, double eta)> progress;
    std::function<void(FileInfoPtr tree)> result;
    std::function<void(const std::string& message)> error;
};

// Figures of the last run, for the command-line front end.
struct ScanCounts {
    std::size_t directories = 0;  // directory nodes in the tree, root included
    std::size_t files = 0;        // non-directory nodes
    int workers_started = 0;      // listing threads started: the start count, more where they adapted
    bool root_opened = true;      // false: the start could not be opened (then `root_error` says why)
    std::string root_error;
};

// The longest time limit a scan keeps, in seconds (about 31 years): far inside
// what the steady clock's nanoseconds hold once added to the start time.
constexpr double kLongestTimeLimit = 1e9;

struct ParallelScanOptions {
    double max_scan_time = 30.0;  // seconds; 0 or less, or past kLongestTimeLimit: no limit
    std::shared_ptr<DirListing> listing;  // null: the platform's
    std::shared_ptr<SystemStats> stats;   // null: the platform's (only for the worker count)
    std::optional<PathRules> rules;       // absent: the platform's
    // Enter folders that are mount points of other file systems (and bind mounts).
    bool cross_file_systems = false;
    // Keep each entry's allocated space beside its length (8 more bytes per entry).
    bool records_usage = false;
    // Where the count adapts: what tells a listing thread blocked on the device (null: the platform's).
    std::shared_ptr<ThreadActivityReader> activity;
    // Called on the scan thread right after the tree is built (tests stop here).
    std::function<void()> after_build;
    // After a stop or the time limit, how long the listing threads may take to
    // end before the scan reports that it waits on a folder the system does not answer for.
    std::chrono::milliseconds waiting_after{500};
};

// One scan of a directory tree: a pool of worker threads lists directories in
// parallel under a time limit while this thread reports progress and then joins
// them all, also after a stop (ScanSupervisor); then sizes are summed bottom-up
// in place and the tree is handed over as FileInfo handles on its compact
// storage. Qt-free; ScanWorker runs it.
class ParallelScan {
public:
    using Clock = std::chrono::steady_clock;

    using Options = ParallelScanOptions;

    // max_workers 0: listing starts with the count _calculate_optimal_workers()
    // chooses now and adapts to the device while the walk runs; otherwise the
    // count is fixed.
    explicit ParallelScan(std::string path, int max_workers = 0, Options options = {});
    ~ParallelScan();
    ParallelScan(const ParallelScan&) = delete;
    ParallelScan& operator=(const ParallelScan&) = delete;

    const std::string path;
    const int max_workers;
    const bool adaptive_workers;

    // The thread body: start report, walk, outcome; exactly one ending.
    void run(const ScanCallbacks& callbacks);

    void stop();
    bool _is_stopped() const;
    bool _is_timeout() const;
    double _calculate_eta(int percent) const;
    // The tree root, or null after a stop request.
    FileInfoPtr _scan_parallel(const ScanCallbacks& callbacks);

    ScanCounts counts() const { return _counts; }
    // The storage of the last tree built; null before one is.
    std::shared_ptr<const ScanArena> arena() const { return _arena; }
    double max_scan_time() const { return _max_scan_time; }

private:
    std::shared_ptr<ScanSharedState> _state;  // stop flag and start time live here
    Options _options;
    PathRules _rules;
    double _max_scan_time;
    ScanCounts _counts;
    std::shared_ptr<const ScanArena> _arena;
};

// The worker count for `logical` processors at `load` percent; the load matters
// only for 1 and for 8 or more processors.
int optimal_worker_count(int logical, double load);
// Whether the load can change optimal_worker_count for this processor count.
bool worker_count_depends_on_load(int logical);
// The rule applied to a statistics facility; 8 when it fails or gives no count.
int calculate_optimal_workers(SystemStats* stats);

}  // namespace quiva
