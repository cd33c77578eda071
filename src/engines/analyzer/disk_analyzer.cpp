/*
 * Sets up the analyzer and answers the small questions: one folder level, the size of a folder,
 * how many threads to use. The constructor fills in platform services for the ones not given, then
 * measures the load to pick the worker count. Listings go through the injected DirListing, and the
 * stop is kept in the shared supervisor, so stop() from another thread is seen by the loops here.
 * A stop stays until reset(), and quick_scan gives no result until then.
 */
#include "engines/analyzer/disk_analyzer.h"

#include "engines/analyzer/disk_analyzer_records.h"
#include "engines/scan/format_size.h"
#include "platform/dir_listing.h"
#include "platform/followed_status.h"
#include "platform/native_paths.h"
#include "platform/system_stats.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <set>

namespace quiva {

// Truncates at each step. With 16 processors the base is 12 (12.8); above 60 % load it becomes 7
// (7.2), below 30 % it becomes 15 (15.6), and from 30 to 60 it stays 12. The floor of four holds
// for the base and the busy case, but the idle case is capped at two threads per processor, so one
// idle processor gives min(2, 5) = 2.
int analyzer_worker_count(int logical, double load) {
    int n = std::max(4, static_cast<int>(logical * 0.8));
    if (load > 60) {
        n = std::max(4, static_cast<int>(n * 0.6));
    } else if (load < 30) {
        n = std::min(2 * logical, static_cast<int>(n * 1.3));
    }
    return n;
}

// The initializers read `_options`, not the parameter, which has been moved from by then; this
// relies on `_options` being declared before `_rules` and `_supervisor`. The services must be
// filled in before the worker count is calculated, since that call uses `stats`.
DiskAnalyzer::DiskAnalyzer(ProgressCallback progress_callback_, Options options)
    : progress_callback(std::move(progress_callback_)),
      _options(std::move(options)),
      _rules(_options.rules ? *_options.rules : native_path_rules()),
      _supervisor(std::make_shared<ScanSupervisor>(ScanSupervisor::Settings{false, _options.waiting_after})) {
    if (!_options.stats) _options.stats = default_system_stats();
    if (!_options.listing) _options.listing = default_dir_listing();
    if (!_options.followed) _options.followed = default_followed_status_reader();
    _worker_threads = _calculate_optimal_workers();
}

int DiskAnalyzer::_calculate_optimal_workers() {
    // Without the statistics: eight workers.
    const Outcome<int> cpu_count = _options.stats->cpu_count(true);
    if (!cpu_count || *cpu_count <= 0) return 8;
    const Outcome<double> cpu_percent = _options.stats->cpu_percent(0.3);
    if (!cpu_percent) return 8;
    const int workers = analyzer_worker_count(*cpu_count, *cpu_percent);
    char load[32];
    std::snprintf(load, sizeof load, "%.1f", *cpu_percent);
    std::cout << "系统CPU核心数: " << *cpu_count << ", 当前负载: " << load << "%, 使用线程数: " << workers
              << std::endl;
    return workers;
}

void DiskAnalyzer::stop() { _supervisor->stop(); }

bool DiskAnalyzer::is_stopped() const { return _supervisor->stopped(); }

// Takes as long as the load sample, because the worker count is measured again. With the start
// forgotten, _calculate_eta gives nothing and _is_timeout is false until the next scan.
void DiskAnalyzer::reset() {
    _supervisor->clear();
    _start_time.reset();
    _worker_threads = _calculate_optimal_workers();
}

DiskAnalyzer::Clock::time_point DiskAnalyzer::_now() const { return _options.now ? _options.now() : Clock::now(); }

std::optional<double> DiskAnalyzer::_calculate_eta(int percent) const {
    if (!_start_time) return std::nullopt;
    return scan_eta(std::chrono::duration<double>(_now() - *_start_time).count(), percent);
}

bool DiskAnalyzer::_is_timeout() const {
    return _start_time && std::chrono::duration<double>(_now() - *_start_time).count() > _max_scan_time;
}

void DiskAnalyzer::_report(int percent, const std::string& message, std::optional<double> eta) const {
    if (progress_callback) progress_callback(percent, message, eta);
}

std::string DiskAnalyzer::format_size(std::uint64_t size_bytes) { return quiva::format_size(size_bytes); }

// Absent means stopped, and only that. A folder that cannot be listed comes back as an empty
// listing, with entries gathered before the failure dropped, so quick_scan shows it as empty.
std::optional<DiskAnalyzer::DirListingResult> DiskAnalyzer::_list_directory_fast(const std::string& path) const {
    DirListingResult result;
    result.prefix = std::make_shared<const std::string>(child_prefix(path, _rules));
    const ListOutcome outcome = _options.listing->list(path, [&](const DirEntryInfo& entry) {
        if (is_stopped()) return false;
        result.entries.push_back(ListingEntry{std::string(entry.name), entry.is_dir, entry.is_dir ? 0 : entry.size});
        if (!entry.is_dir) result.immediate_size += entry.size;
        return true;
    });
    if (outcome == ListOutcome::stopped) return std::nullopt;
    if (outcome == ListOutcome::failed) {
        result.entries.clear();
        result.immediate_size = 0;
    }
    return result;
}

std::optional<std::vector<FileInfoPtr>> DiskAnalyzer::quick_scan(const std::string& path) {
    try {
        if (is_stopped()) return std::nullopt;
        const auto listing = _list_directory_fast(path);
        if (!listing) return std::nullopt;
        std::vector<FileInfoPtr> items;
        items.reserve(listing->entries.size());
        for (const auto& entry : listing->entries) {
            if (is_stopped()) return std::nullopt;
            items.push_back(make_file_info(listing->prefix, entry.name, entry.size, entry.is_dir));
        }
        // Stable, so equal sizes keep their listing order; folders, all of size 0, end up last
        // together with empty files.
        std::stable_sort(items.begin(), items.end(),
                         [](const FileInfoPtr& a, const FileInfoPtr& b) { return a->size > b->size; });
        return items;
    } catch (const std::exception&) {  // out of memory: the listing reports by its outcome
        return std::nullopt;
    }
}

std::uint64_t DiskAnalyzer::calculate_folder_size(const std::string& path) {
    try {
        std::uint64_t total = 0;
        std::set<std::pair<std::uint64_t, std::uint64_t>> linked;  // files with several links, counted once
        // Top-down with an explicit stack: a deep chain cannot overflow the call stack.
        std::vector<std::string> pending{path};
        while (!pending.empty()) {
            // Moved out before the pop, which destroys the element.
            const std::string dir = std::move(pending.back());
            pending.pop_back();
            // The stop is looked at once per folder; the listing callback below does not check it,
            // so a large folder is finished first.
            if (is_stopped()) return 0;
            std::vector<std::string> subdirs;
            std::vector<std::string> files;
            const std::string prefix = child_prefix(dir, _rules);
            const ListOutcome outcome = _options.listing->list(dir, [&](const DirEntryInfo& entry) {
                (entry.is_dir ? subdirs : files).push_back(prefix + std::string(entry.name));
                return true;
            });
            // Names gathered before a failure are dropped too, so a folder counts in full or not
            // at all, and its subfolders are not visited.
            if (outcome != ListOutcome::complete) continue;  // unreadable: skipped
            for (const auto& file : files) {
                // A link counts with its target; a link to a folder is neither entered nor counted.
                const auto status = _options.followed->read(file);
                if (!status || status->is_directory) continue;
                // Device and inode together identify a file. One of 10 MB with three names below
                // `path` adds 10 MB: the first insert succeeds, the other two are refused.
                if (status->links > 1 && !linked.insert({status->device, status->inode}).second) continue;
                total += status->size;
            }
            // Pushed in reverse so that the first listed subfolder is on top of the stack and is
            // read next.
            for (auto it = subdirs.rbegin(); it != subdirs.rend(); ++it) pending.push_back(std::move(*it));
        }
        return total;
    } catch (const std::exception&) {  // out of memory: listing and status report by their results
        return 0;
    }
}

}  // namespace quiva
