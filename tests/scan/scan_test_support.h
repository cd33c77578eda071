/*
 * Lets scan tests run without a real disk. FakeListing serves a tree from memory, options_with
 * puts it into scan options, and run_scan runs the scan and collects its callbacks into an
 * Outcome; FakeStats does the same service for system statistics, and TempDir gives a real folder
 * to tests that need one. Listings may run on several threads at once, so the counters are atomic
 * and the lookup is locked. The tree and the delays must be set before the scan starts, since a
 * test has no access to that lock.
 */
#pragma once

#include "support/blank_system_stats.h"
#include "engines/scan/file_info.h"
#include "engines/scan/parallel_scan.h"
#include "platform/dir_listing.h"
#include "platform/system_stats.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace scan_test {

// A temporary folder removed with everything in it.
class TempDir {
public:
    TempDir() {
        // create_directory is false when the name exists: another one is tried.
        std::random_device random;
        const auto base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
            const auto candidate = base / ("quiva-scan-test-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate)) path = candidate.string();
        }
        if (path.empty()) throw std::runtime_error("cannot create a temporary folder");
    }
    ~TempDir() {
        std::error_code ec;
        // Owner rights come back first, because a test that took them from the folder would make
        // the removal fail. Both calls take an error code, so a failure does not throw out of the
        // destructor.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path, ec);
    }
    // A copy would remove the folder while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path;
};

// A directory tree in memory, listed like the file system would list it.
class FakeListing : public quiva::DirListing {
public:
    // The defaults let tests write only name, kind and size. The full order continues with inode,
    // links and allocated bytes, as in {"a", false, 100, 7, 3, 4096}.
    struct Entry {
        std::string name;
        bool is_dir;
        std::uint64_t size;
        std::uint64_t inode = 0;
        std::uint32_t links = 1;
        std::uint64_t allocated = 0;
    };
    std::map<std::string, std::vector<Entry>> dirs;  // path -> entries; missing: listing fails
    std::chrono::milliseconds delay_per_entry{0};
    std::chrono::milliseconds delay_per_listing{0};
    bool ignore_stop_during_delay = false;  // models a listing stuck in the kernel
    // Directories made on demand: every path lists `generated` (infinite tree).
    std::function<std::vector<Entry>(const std::string&)> generated;
    // Counts calls as they begin, failed ones included.
    std::atomic<int> listings{0};
    std::atomic<int> most_at_once{0};  // listings under way together, at most

    // Hands over the entries in their stored order until on_entry returns false, which ends the
    // listing as stopped. A path missing from dirs fails at once, with no delay and no entries.
    quiva::ListOutcome list(const std::string& path,
                            const std::function<bool(const quiva::DirEntryInfo&)>& on_entry) override {
        ++listings;
        const int now = ++_at_once;
        // Raises the maximum without a lock. A failed exchange reloads `most`: with 3 under way
        // and 2 stored, if another thread stores 4 first, `most` becomes 4 and the loop ends.
        for (int most = most_at_once.load(); now > most && !most_at_once.compare_exchange_weak(most, now);) {
        }
        // Lowers the count on every way out, including the early returns and an exception from
        // on_entry.
        struct Leaving {
            std::atomic<int>& count;
            ~Leaving() { --count; }
        } leaving{_at_once};
        std::vector<Entry> entries;
        // The generator takes precedence over dirs and is called without the lock, so it must bear
        // calls from several threads.
        if (generated) {
            entries = generated(path);
        } else {
            // The entries are copied so that the lock is released before the sleeps and callbacks.
            // Holding it longer would make parallel listings wait for each other.
            std::lock_guard<std::mutex> lock(_mutex);
            auto it = dirs.find(path);
            if (it == dirs.end()) return quiva::ListOutcome::failed;
            entries = it->second;
        }
        if (delay_per_listing.count() > 0) std::this_thread::sleep_for(delay_per_listing);
        for (const auto& e : entries) {
            if (delay_per_entry.count() > 0) std::this_thread::sleep_for(delay_per_entry);
            quiva::DirEntryInfo info;
            info.name = e.name;
            info.is_dir = e.is_dir;
            // A directory shows size 0 whatever its entry says.
            info.size = e.is_dir ? 0 : e.size;
            info.inode = e.inode;
            info.links = e.links;
            info.regular = !e.is_dir;
            info.allocated = e.allocated;
            info.folder.allocated = e.is_dir ? e.allocated : 0;
            if (!on_entry(info)) return quiva::ListOutcome::stopped;
        }
        return quiva::ListOutcome::complete;
    }

private:
    std::mutex _mutex;
    std::atomic<int> _at_once{0};
};

// Statistics with a fixed processor count and load; counts the load samples.
class FakeStats : public BlankSystemStats {
public:
    int logical = 2;
    double load = 45.0;
    bool fail = false;
    int load_samples = 0;

    Outcome<int> cpu_count(bool) override {
        if (fail) return quiva::Failure{"no statistics"};
        return logical;
    }
    Outcome<double> cpu_percent(double) override {
        // Counted before the failure check, so failed samples count as well.
        ++load_samples;
        if (fail) return quiva::Failure{"no statistics"};
        return load;
    }
    Outcome<double> boot_time() override { return 0.0; }
};

struct Report {
    int percent;
    std::string message;
    double eta;
};

// Everything one run reported.
struct Outcome {
    std::vector<Report> reports;
    quiva::FileInfoPtr tree;
    std::vector<std::string> errors;
    // Counted apart from the tree, which would hide a result delivered twice.
    int results = 0;
};

// Runs one scan on this thread. `on_report` runs inside the progress report.
inline Outcome run_scan(quiva::ParallelScan& scan,
                        std::function<void(const Report&)> on_report = nullptr) {
    Outcome out;
    quiva::ScanCallbacks cb;
    cb.progress = [&](int p, const std::string& m, double eta) {
        // Recorded before on_report runs, so a report is kept even when on_report stops the scan
        // or throws.
        out.reports.push_back({p, m, eta});
        if (on_report) on_report(out.reports.back());
    };
    cb.result = [&](quiva::FileInfoPtr t) {
        out.tree = std::move(t);
        ++out.results;
    };
    cb.error = [&](const std::string& m) { out.errors.push_back(m); };
    scan.run(cb);
    return out;
}

inline quiva::ParallelScan::Options options_with(std::shared_ptr<quiva::DirListing> listing,
                                                 double max_scan_time = 30.0) {
    quiva::ParallelScan::Options o;
    o.listing = std::move(listing);
    o.max_scan_time = max_scan_time;
    // Set explicitly so that paths such as /r/a mean the same on every platform.
    o.rules = quiva::linux_path_rules();
    return o;
}

}  // namespace scan_test
