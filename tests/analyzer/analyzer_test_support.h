/*
 * Gives the analyzer tests a recorder for progress reports, a clock moved by hand, and helpers
 * that make files and folders. The callback and the clock function both hold the rig's address, so
 * a rig must outlive the analyzers it makes. Reports are appended without a lock, while the clock
 * value is atomic.
 */
#pragma once

#include "engines/analyzer/disk_analyzer.h"
#include "fake_system_stats.h"

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

struct Report {
    int percent;
    std::string message;
    std::optional<double> eta;

    // The estimate is compared exactly, and an absent one equals only another absent one, not 0.0.
    bool operator==(const Report&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Report& r) {
    out << "(" << r.percent << ", \"" << r.message << "\", ";
    if (r.eta) {
        out << *r.eta;
    } else {
        out << "absent";
    }
    return out << ")";
}

// Records every report; the clock stands still unless a test moves it.
struct AnalyzerRig {
    using Clock = std::chrono::steady_clock;

    std::vector<Report> reports;
    // Read from the pool threads too.
    std::atomic<Clock::rep> ticks{std::chrono::duration_cast<Clock::duration>(std::chrono::hours(1)).count()};

    void advance(double seconds) {
        // Converts to whole clock ticks; any smaller fraction is dropped.
        ticks += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)).count();
    }

    quiva::DiskAnalyzer::Options options(std::shared_ptr<quiva::DirListing> listing = nullptr) {
        quiva::DiskAnalyzer::Options o;
        // Four cores at 10 percent load; the tests expect five threads from these numbers.
        o.stats = std::make_shared<FakeSystemStats>(4, 10.0);
        o.listing = std::move(listing);
        o.now = [this] { return Clock::time_point(Clock::duration(ticks.load())); };
        return o;
    }

    std::unique_ptr<quiva::DiskAnalyzer> make(std::shared_ptr<quiva::DirListing> listing = nullptr) {
        return std::make_unique<quiva::DiskAnalyzer>(
            [this](int percent, const std::string& message, std::optional<double> eta) {
                reports.push_back({percent, message, eta});
            },
            options(std::move(listing)));
    }
};

inline void write_bytes(const std::string& path, std::size_t count) {
    std::ofstream(path, std::ios::binary) << std::string(count, 'x');
}

// The result is dropped, so a missing parent shows up only in later checks.
inline void make_dir(const std::string& path) { ::mkdir(path.c_str(), 0755); }
