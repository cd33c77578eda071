#pragma once

#include "engines/scan/file_info.h"
#include "engines/scan/scan_supervisor.h"
#include "platform/path_rules.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quiva {

class DirListing;
class FollowedStatusReader;
class SystemStats;

struct DiskAnalyzerOptions {
    using Clock = std::chrono::steady_clock;
    std::shared_ptr<SystemStats> stats;              // null: the platform's
    std::shared_ptr<DirListing> listing;             // null: the platform's
    std::shared_ptr<FollowedStatusReader> followed;  // null: the platform's
    std::optional<PathRules> rules;                  // absent: the platform's
    std::function<Clock::time_point()> now;          // null: the steady clock
    // Enter folders that are mount points of other file systems (and bind mounts).
    bool cross_file_systems = false;
    // After a stop or the time limit, how long the listing threads may take to
    // end before the scan reports that it waits on a folder the system does not answer for.
    std::chrono::milliseconds waiting_after{500};
};

// The callback scan engine: builds the same FileInfo tree as the parallel scan,
// with the same walk, on the calling thread, reporting progress through a
// callback. Also lists one level (quick_scan) and sums a folder.
class DiskAnalyzer {
public:
    using Clock = std::chrono::steady_clock;
    // (percent, message, estimate in seconds or absent), on the scanning thread.
    using ProgressCallback = std::function<void(int, const std::string&, std::optional<double>)>;

    using Options = DiskAnalyzerOptions;

    explicit DiskAnalyzer(ProgressCallback progress_callback = {}, Options options = {});

    ProgressCallback progress_callback;

    // Any thread; stays in force until reset().
    void stop();
    bool is_stopped() const;
    // Clears the stop, forgets the start and measures the worker count again.
    void reset();

    // The tree root, or null after a stop or a failure.
    FileInfoPtr scan_directory_fast(const std::string& path);
    FileInfoPtr scan_directory(const std::string& path);
    // One level, largest first, directories with size 0; absent after a stop.
    std::optional<std::vector<FileInfoPtr>> quick_scan(const std::string& path);
    // Bytes of every file below `path`; links to files count their target,
    // links to folders are not entered. 0 after a stop.
    std::uint64_t calculate_folder_size(const std::string& path);
    static std::string format_size(std::uint64_t size_bytes);

    int worker_threads() const { return _worker_threads; }
    double max_scan_time() const { return _max_scan_time; }

    int _calculate_optimal_workers();
    std::optional<double> _calculate_eta(int percent) const;
    bool _is_timeout() const;

private:
    struct ListingEntry;
    struct DirListingResult;

    std::optional<DirListingResult> _list_directory_fast(const std::string& path) const;
    FileInfoPtr _scan_with_instant_calc(const std::string& path);
    void _report(int percent, const std::string& message, std::optional<double> eta) const;
    Clock::time_point _now() const;

    Options _options;
    PathRules _rules;
    // Holds the stop; the walk of a running scan watches it.
    std::shared_ptr<ScanSupervisor> _supervisor;
    std::optional<Clock::time_point> _start_time;
    int _worker_threads = 8;
    double _max_scan_time = 25.0;
};

// The pool size for `logical` processors at `load` percent.
int analyzer_worker_count(int logical, double load);

}  // namespace quiva
