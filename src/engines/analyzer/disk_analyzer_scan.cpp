/*
 * Runs a full scan in stages: walk the folders into an arena, sum the sizes, sort the children,
 * wrap the root as a FileInfo tree. scan_directory_fast records the start time first, because the
 * deadline is reckoned from it, and turns exceptions into a null result. The stop is checked
 * between and within the later stages, and a stopped scan returns null.
 */
#include "engines/analyzer/disk_analyzer.h"

#include "engines/scan/scan_arena.h"
#include "engines/scan/scan_supervisor.h"

#include <algorithm>
#include <exception>
#include <iostream>

namespace quiva {

namespace {

using Seconds = std::chrono::duration<double>;

}  // namespace

FileInfoPtr DiskAnalyzer::scan_directory(const std::string& path) { return scan_directory_fast(path); }

FileInfoPtr DiskAnalyzer::scan_directory_fast(const std::string& path) {
    if (is_stopped()) return nullptr;
    _start_time = _now();
    try {
        _report(0, "开始快速扫描 (使用" + std::to_string(_worker_threads) + "线程)...", std::nullopt);
        return _scan_with_instant_calc(path);
    } catch (const std::exception& e) {
        std::cout << "扫描错误: " << e.what() << std::endl;
    } catch (...) {  // the caller's progress callback may throw anything
        std::cout << "扫描错误: unknown failure" << std::endl;
    }
    return nullptr;
}

FileInfoPtr DiskAnalyzer::_scan_with_instant_calc(const std::string& path) {
    if (is_stopped()) return nullptr;
    WalkSettings settings;
    settings.listing = _options.listing;
    settings.rules = _rules;
    settings.cross_file_systems = _options.cross_file_systems;
    // The start came from _now(), so with an injected clock the deadline and `settings.now` share
    // the same time base.
    settings.deadline = *_start_time + std::chrono::duration_cast<Clock::duration>(Seconds(_max_scan_time));
    settings.now = _options.now;
    const std::shared_ptr<TreeWalk> walk =
        _supervisor->walk(path, std::move(settings), _worker_threads, *_start_time,
                          [&](int percent, const std::string& line, std::optional<double> eta) { _report(percent, line, eta); });

    const std::shared_ptr<ScanArena> arena = walk->arena();
    const std::size_t n = arena->listed_directories;
    // A stop after some folders were listed goes on to the summing, whose callback ends it.
    if (is_stopped() && n == 0) return nullptr;
    _report(85, "汇总目录大小... (" + std::to_string(n) + "个目录)", std::nullopt);
    const bool summed = arena->sum_sizes([&](std::size_t i, std::size_t total) {
        if (is_stopped()) return false;
        const std::size_t k = i + 1;
        if (k % 100 == 0) {
            // Summing covers 85 to 95: folder 500 of 1000 reports 85 + 5000 / 1000 = 90.
            _report(85 + static_cast<int>(10 * k / total),
                    "汇总中... (" + std::to_string(k) + "/" + std::to_string(total) + ")", std::nullopt);
        }
        return true;
    });
    if (!summed) return nullptr;

    _report(95, "构建结果...", std::nullopt);
    const bool sorted = !is_stopped() && arena->sort_children([&] { return is_stopped(); });
    FileInfoPtr tree = sorted ? FileInfo::scan_root(arena) : nullptr;
    if (tree) tree->scan_incomplete = walk->incomplete();
    // Also sent when the sort was stopped, so only the returned tree tells success.
    _report(100, "完成", 0.0);
    // A stop that came while the tree was being built leaves it incomplete: give none.
    if (is_stopped()) return nullptr;
    return tree;
}

}  // namespace quiva
