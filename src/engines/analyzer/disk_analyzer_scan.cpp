#include "engines/analyzer/disk_analyzer.h"

#include "engines/analyzer/disk_analyzer_records.h"
#include "engines/analyzer/task_pool.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <iostream>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace quiva {

// What one full scan shares between the calling thread and the pool.
struct DiskAnalyzer::ScanState {
    std::mutex pending_lock;  // pending_count and the two maps
    long pending_count = 1;
    std::unordered_map<std::string, DirListingResult> dir_children;
    std::unordered_map<std::string, std::uint64_t> dir_total_size;
    // A failure on the calling thread makes the remaining tasks end at once.
    std::atomic<bool> abandoned{false};
    // Results of finished tasks, in the order they finished.
    std::mutex done_lock;
    std::condition_variable done_wake;
    std::vector<std::optional<std::vector<std::string>>> finished;
    // The recorded directories, each after all of its subdirectories, the root last.
    std::vector<const std::string*> order;
};

namespace {

using Seconds = std::chrono::duration<double>;
using ChildPaths = std::optional<std::vector<std::string>>;

// Sets the flag when the scan leaves by a failure, so the pool's close is quick.
struct AbandonOnFailure {
    std::atomic<bool>& flag;
    bool done = false;
    ~AbandonOnFailure() {
        if (!done) flag.store(true);
    }
};

}  // namespace

// Most separators first, the root last.
std::vector<const std::string*> DiskAnalyzer::_aggregation_order(const ScanState& state,
                                                                 const std::string& root_path) const {
    std::vector<std::pair<std::size_t, const std::string*>> by_depth;
    by_depth.reserve(state.dir_children.size());
    for (const auto& [dir, listing] : state.dir_children) {
        if (dir != root_path) by_depth.emplace_back(separator_count(dir, _rules), &dir);
    }
    std::sort(by_depth.begin(), by_depth.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<const std::string*> order;
    order.reserve(by_depth.size() + 1);
    for (const auto& entry : by_depth) order.push_back(entry.second);
    if (const auto root = state.dir_children.find(root_path); root != state.dir_children.end()) {
        order.push_back(&root->first);
    }
    return order;
}

FileInfoPtr DiskAnalyzer::scan_directory(const std::string& path) { return scan_directory_fast(path); }

FileInfoPtr DiskAnalyzer::scan_directory_fast(const std::string& path) {
    if (is_stopped()) return nullptr;
    _start_time = _now();
    try {
        _report(0, "开始快速扫描 (使用" + std::to_string(_worker_threads) + "线程)...", std::nullopt);
        return _scan_with_instant_calc(path);
    } catch (const std::exception& e) {
        std::cout << "扫描错误: " << e.what() << std::endl;
    } catch (...) {
        std::cout << "扫描错误: unknown failure" << std::endl;
    }
    return nullptr;
}

FileInfoPtr DiskAnalyzer::_scan_with_instant_calc(const std::string& path) {
    if (is_stopped()) return nullptr;
    auto state = std::make_shared<ScanState>();

    // The per-directory task, on a pool thread.
    auto task = [this, state](std::string dir) -> ChildPaths {
        auto finish_without_listing = [&] {
            std::lock_guard<std::mutex> lock(state->pending_lock);
            --state->pending_count;
        };
        if (is_stopped() || _is_timeout() || state->abandoned.load()) {
            finish_without_listing();
            return std::nullopt;
        }
        auto listing = _list_directory_fast(dir);
        if (!listing) {
            finish_without_listing();
            return std::nullopt;
        }
        std::vector<std::string> children;
        for (const auto& entry : listing->entries) {
            if (entry.is_dir) children.push_back(listing->full_path(entry));
        }
        std::lock_guard<std::mutex> lock(state->pending_lock);
        state->dir_total_size[dir] = listing->immediate_size;
        state->dir_children[dir] = std::move(*listing);
        state->pending_count += static_cast<long>(children.size()) - 1;
        return children;
    };

    std::unordered_set<std::string> processed_paths;
    {
        AbandonOnFailure abandon{state->abandoned};
        TaskPool pool(_worker_threads);
        // Tasks hand their results back through state->finished; `outstanding`
        // counts the submitted tasks whose result has not been taken yet.
        std::size_t outstanding = 0;
        auto submit = [&](const std::string& dir) {
            pool.submit([task, state, dir] {
                ChildPaths children;
                try {
                    children = task(dir);
                } catch (...) {
                    // A task that failed is passed over.
                }
                {
                    std::lock_guard<std::mutex> lock(state->done_lock);
                    state->finished.push_back(std::move(children));
                }
                state->done_wake.notify_one();
            });
            ++outstanding;
        };
        submit(path);
        processed_paths.insert(path);

        auto last_report = _now();
        int percent = 0;
        std::vector<ChildPaths> batch;
        while (outstanding > 0 && !is_stopped() && !_is_timeout()) {
            batch.clear();
            {
                std::lock_guard<std::mutex> lock(state->done_lock);
                batch.swap(state->finished);
            }
            outstanding -= batch.size();
            for (auto& children : batch) {
                if (!children) continue;
                for (auto& child : *children) {
                    if (processed_paths.insert(child).second) submit(child);
                }
            }

            long pending;
            {
                std::lock_guard<std::mutex> lock(state->pending_lock);
                pending = state->pending_count;
            }
            if (Seconds(_now() - last_report).count() > 0.3) {
                const double discovered = static_cast<double>(processed_paths.size());
                const double all = discovered + static_cast<double>(pending);
                if (all != 0) percent = std::min(80, static_cast<int>(80.0 * discovered / all));
                _report(percent, "扫描中... 已发现 " + std::to_string(processed_paths.size()) + " 个目录",
                        _calculate_eta(percent));
                last_report = _now();
            }
            if (batch.empty()) {
                if (pending <= 0) break;
                // An idle pass waits up to 50 ms; a finished listing ends the wait early.
                std::unique_lock<std::mutex> lock(state->done_lock);
                state->done_wake.wait_for(lock, std::chrono::milliseconds(50),
                                          [&] { return !state->finished.empty(); });
            }
        }
        abandon.done = true;
        pool.close();
    }
    // No task runs from here on.

    if (is_stopped() && state->dir_children.empty()) return nullptr;
    const std::size_t n = state->dir_children.size();
    _report(85, "汇总目录大小... (" + std::to_string(n) + "个目录)", std::nullopt);

    state->order = _aggregation_order(*state, path);
    const auto& order = state->order;
    for (std::size_t k = 1; k <= order.size(); ++k) {
        if (is_stopped()) return nullptr;
        if (k % 100 == 0) {
            _report(85 + static_cast<int>(10 * k / n), "汇总中... (" + std::to_string(k) + "/" + std::to_string(n) + ")",
                    std::nullopt);
        }
        const std::string& dir = *order[k - 1];
        const DirListingResult& listing = state->dir_children.at(dir);
        std::uint64_t total = listing.immediate_size;
        for (const auto& entry : listing.entries) {
            if (!entry.is_dir) continue;
            if (auto it = state->dir_total_size.find(listing.full_path(entry)); it != state->dir_total_size.end()) {
                total += it->second;
            }
        }
        state->dir_total_size[dir] = total;
    }

    _report(95, "构建结果...", std::nullopt);
    FileInfoPtr tree = _build_tree_fast(path, *state);
    _report(100, "完成", 0.0);
    // A stop that came while the tree was being built leaves it incomplete: give none.
    if (is_stopped()) return nullptr;
    return tree;
}

FileInfoPtr DiskAnalyzer::_build_tree_fast(const std::string& root_path, ScanState& state) const {
    if (is_stopped()) return nullptr;
    // Bottom-up without recursion: a directory's node is made once the nodes of
    // its recorded subdirectories exist, deepest first.
    std::unordered_map<std::string, FileInfoPtr> built;
    auto children_of = [&](const std::string& dir) {
        std::vector<FileInfoPtr> children;
        const auto it = state.dir_children.find(dir);
        if (it == state.dir_children.end()) return children;
        const DirListingResult& listing = it->second;
        children.reserve(listing.entries.size());
        for (const auto& entry : listing.entries) {
            if (!entry.is_dir) {
                children.push_back(make_file_info(listing.prefix, entry.name, entry.size, false));
                continue;
            }
            auto node = built.extract(listing.full_path(entry));
            // A directory never listed (time limit) stays in its parent, empty.
            children.push_back(node ? std::move(node.mapped())
                                    : make_file_info(listing.prefix, entry.name, std::uint64_t{0}, true));
        }
        std::stable_sort(children.begin(), children.end(),
                         [](const FileInfoPtr& a, const FileInfoPtr& b) { return a->size > b->size; });
        return children;
    };
    auto total_of = [&](const std::string& dir) {
        const auto it = state.dir_total_size.find(dir);
        return it == state.dir_total_size.end() ? std::uint64_t{0} : it->second;
    };

    for (const std::string* dir : state.order) {
        if (is_stopped()) return nullptr;
        if (*dir == root_path) continue;
        auto node = make_file_info(directory_name(*dir, _rules), *dir, total_of(*dir), true, children_of(*dir));
        built.emplace(*dir, std::move(node));
    }
    if (is_stopped()) return nullptr;
    return make_file_info(directory_name(root_path, _rules), root_path, total_of(root_path), true,
                          children_of(root_path));
}

}  // namespace quiva
