#include "engines/scan/parallel_scan.h"

#include "engines/scan/node_slabs.h"

#include "platform/dir_listing.h"
#include "platform/system_stats.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <iostream>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace quiva {

// One recorded directory: its listing (entries are childless nodes) and sizes.
struct DirRecord {
    FileInfoPtr node;
    std::vector<FileInfoPtr> entries;
    std::vector<FileInfo*> subdirs;  // the directory entries, so summing touches only them
    std::uint64_t size = 0;  // immediate size after listing, total after aggregation
};

namespace {

using Clock = ParallelScan::Clock;
using Seconds = std::chrono::duration<double>;

struct Task {
    std::string path;
    FileInfoPtr node;  // the directory's own node in its parent's listing
};

enum class Take { task, retry, end };

}  // namespace

// What the scan thread and its workers share. Held by shared_ptr from every
// thread, so a worker still listing after the scan gave up on it stays safe.
struct ScanSharedState {
    std::atomic<bool> stop_requested{false};
    std::atomic<bool> started{false};
    Clock::time_point start_time;  // written before `started`, read after it
    double max_scan_time = 30.0;
    std::shared_ptr<DirListing> listing;
    PathRules rules;

    // data_lock: the two maps (one record per directory) and the discovered set.
    std::mutex data_lock;
    std::unordered_map<std::string, DirRecord> dir_children;
    std::unordered_set<std::string> processed_paths;

    // The task queue: its own lock; putting happens inside data_lock.
    std::mutex queue_lock;
    std::condition_variable queue_cv;
    std::deque<Task> task_queue;
    int busy = 0;          // workers holding a task; nothing can arrive once 0 with an empty queue
    bool drained = false;

    // Worker ends, watched by the supervising loop and the joins.
    std::mutex end_lock;
    std::condition_variable end_cv;
    std::vector<char> ended;
    int live_workers = 0;

    bool stopped() const { return stop_requested.load(std::memory_order_relaxed); }

    bool timed_out() const {
        if (!started.load(std::memory_order_acquire) || max_scan_time <= 0) return false;
        return Seconds(Clock::now() - start_time).count() > max_scan_time;
    }

    void request_stop() {
        stop_requested.store(true);
        { std::lock_guard<std::mutex> lock(queue_lock); }
        queue_cv.notify_all();
        { std::lock_guard<std::mutex> lock(end_lock); }
        end_cv.notify_all();
    }

    // Timed take (0.1 s). A wait that can no longer receive anything (no task
    // queued and no worker that could queue one) ends early instead of idling.
    Take take(Task& out) {
        std::unique_lock<std::mutex> lock(queue_lock);
        const bool got = queue_cv.wait_for(lock, std::chrono::milliseconds(100), [&] {
            return !task_queue.empty() || drained || stopped();
        });
        if (got && !task_queue.empty()) {
            out = std::move(task_queue.front());
            task_queue.pop_front();
            ++busy;
            return Take::task;
        }
        return task_queue.empty() ? Take::end : Take::retry;
    }

    void task_done() {
        bool notify = false;
        {
            std::lock_guard<std::mutex> lock(queue_lock);
            if (--busy == 0 && task_queue.empty()) {
                drained = true;
                notify = true;
            }
        }
        if (notify) queue_cv.notify_all();
    }

    // Caller holds data_lock.
    void enqueue_locked(Task task) {
        {
            std::lock_guard<std::mutex> lock(queue_lock);
            task_queue.push_back(std::move(task));
        }
        queue_cv.notify_one();
    }

    void worker_ended(std::size_t index) {
        {
            std::lock_guard<std::mutex> lock(end_lock);
            ended[index] = 1;
            --live_workers;
        }
        end_cv.notify_all();
    }
};

namespace {

// The listing of one directory (`_list_directory_fast`): false when a stop came
// during it. A directory that cannot be read lists as empty.
bool list_directory_fast(ScanSharedState& st, const std::string& path, std::vector<FileInfoPtr>& out,
                         std::uint64_t& immediate) {
    out.clear();
    immediate = 0;
    auto prefix = std::make_shared<const std::string>(child_prefix(path, st.rules));
    const ListOutcome outcome = st.listing->list(path, [&](const DirEntryInfo& e) {
        if (st.stopped()) return false;
        out.push_back(std::allocate_shared<FileInfo>(SlabAllocator<FileInfo>(), prefix, std::string(e.name),
                                                     e.size, e.is_dir));
        if (!e.is_dir) immediate += e.size;
        return true;
    });
    if (outcome == ListOutcome::stopped) return false;
    if (outcome == ListOutcome::failed) {
        out.clear();
        immediate = 0;
    }
    return true;
}

void worker_loop(std::shared_ptr<ScanSharedState> state, std::size_t index) {
    ScanSharedState& st = *state;
    std::vector<FileInfoPtr> scratch;
    while (!st.stopped() && !st.timed_out()) {
        Task task;
        const Take took = st.take(task);
        if (took == Take::end) break;
        if (took == Take::retry) continue;
        bool failed = false;
        try {
            std::uint64_t immediate = 0;
            if (list_directory_fast(st, task.path, scratch, immediate)) {
                // An exact-size copy: the listing lives on in the tree.
                std::vector<FileInfoPtr> entries(std::make_move_iterator(scratch.begin()),
                                                 std::make_move_iterator(scratch.end()));
                scratch.clear();
                std::vector<std::pair<std::string, FileInfoPtr>> subdirs;
                std::vector<FileInfo*> subdir_nodes;
                for (const auto& e : entries) {
                    if (e->is_directory) {
                        subdirs.emplace_back(e->path(), e);
                        subdir_nodes.push_back(e.get());
                    }
                }
                {
                    std::lock_guard<std::mutex> lock(st.data_lock);
                    DirRecord& rec = st.dir_children[task.path];
                    rec.node = std::move(task.node);
                    rec.entries = std::move(entries);
                    rec.subdirs = std::move(subdir_nodes);
                    rec.size = immediate;
                }
                for (auto& [path, node] : subdirs) {
                    std::lock_guard<std::mutex> lock(st.data_lock);
                    if (st.processed_paths.insert(path).second) {
                        st.enqueue_locked(Task{std::move(path), std::move(node)});
                    }
                }
            }
        } catch (const std::exception& e) {
            std::cout << "扫描线程错误: " << e.what() << std::endl;
            failed = true;
        } catch (...) {
            failed = true;
        }
        st.task_done();
        if (failed) break;  // this worker alone ends
    }
    st.worker_ended(index);
}

}  // namespace

int optimal_worker_count(int logical, double load) {
    int n = std::max(4, static_cast<int>(logical * 0.7));
    if (load > 60) {
        n = std::max(4, static_cast<int>(n * 0.6));
    } else if (load < 30) {
        n = std::min(2 * logical, static_cast<int>(n * 1.2));
    }
    return n;
}

bool worker_count_depends_on_load(int logical) {
    const int mid = optimal_worker_count(logical, 45);
    return optimal_worker_count(logical, 0) != mid || optimal_worker_count(logical, 100) != mid;
}

int calculate_optimal_workers(SystemStats* stats) {
    try {
        if (!stats) return 8;
        const int logical = stats->cpu_count(true);
        if (logical <= 0) return 8;
        // The 0.1 s load sample blocks the caller; skip it where it cannot matter.
        if (!worker_count_depends_on_load(logical)) return optimal_worker_count(logical, 45);
        return optimal_worker_count(logical, stats->cpu_percent(0.1));
    } catch (...) {
        return 8;
    }
}

ParallelScan::ParallelScan(std::string path_, int max_workers_, Options options)
    : path(std::move(path_)),
      max_workers(max_workers_ != 0 ? max_workers_ : [&] {
          auto stats = options.stats ? options.stats : default_system_stats();
          return calculate_optimal_workers(stats.get());
      }()),
      _state(std::make_shared<ScanSharedState>()),
      _options(std::move(options)),
      _rules(_options.rules ? *_options.rules : native_path_rules()),
      _max_scan_time(_options.max_scan_time) {
    _state->max_scan_time = _max_scan_time;
    _state->rules = _rules;
    _state->listing = _options.listing ? _options.listing : default_dir_listing();
}

ParallelScan::~ParallelScan() = default;

void ParallelScan::stop() { _state->request_stop(); }

bool ParallelScan::_is_stopped() const { return _state->stopped(); }

bool ParallelScan::_is_timeout() const { return _state->timed_out(); }

double ParallelScan::_calculate_eta(int percent) const {
    if (!_state->started.load(std::memory_order_acquire) || percent <= 0) return 0.0;
    const double elapsed = Seconds(Clock::now() - _state->start_time).count();
    if (elapsed < 1.0) return 0.0;
    if (percent >= 100) return 0.0;
    return std::max(0.0, elapsed / (percent / 100.0) - elapsed);
}

void ParallelScan::run(const ScanCallbacks& callbacks) {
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
        if (_is_stopped()) {
            error("扫描已取消");
            return;
        }
        if (!outcome) {
            error("扫描失败或超时");
            return;
        }
        outcome->scan_incomplete = _is_timeout();
        progress(100, "扫描完成", 0.0);
        if (callbacks.result) callbacks.result(std::move(outcome));
    } catch (const std::exception& e) {
        std::cerr << "扫描错误: " << e.what() << std::endl;
        error(std::string("扫描错误: ") + e.what());
    } catch (...) {
        std::cerr << "扫描错误: unknown failure" << std::endl;
        error("扫描错误: unknown failure");
    }
}

FileInfoPtr ParallelScan::_scan_parallel(const ScanCallbacks& callbacks) {
    auto progress = [&](int percent, const std::string& message, double eta) {
        if (callbacks.progress) callbacks.progress(percent, message, eta);
    };
    std::shared_ptr<ScanSharedState> st = _state;
    _counts = {};
    // Whatever the walk leaves behind is released when the scan ends, also for
    // a worker that goes on alone (its late records are dropped the same way).
    struct Leftovers {
        ScanSharedState& st;
        ~Leftovers() {
            std::unordered_map<std::string, DirRecord> records;
            std::unordered_set<std::string> seen;
            std::deque<Task> queued;
            {
                std::lock_guard<std::mutex> lock(st.data_lock);
                records.swap(st.dir_children);
                seen.swap(st.processed_paths);
                std::lock_guard<std::mutex> qlock(st.queue_lock);
                queued.swap(st.task_queue);
            }
        }
    } leftovers{*st};

    auto root = std::make_shared<FileInfo>(directory_name(path, _rules), path, 0, true);
    {
        std::lock_guard<std::mutex> lock(st->data_lock);
        st->processed_paths.insert(path);
        st->enqueue_locked(Task{path, root});
    }

    const int worker_total = std::max(1, max_workers);
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(st->end_lock);
        st->ended.assign(static_cast<std::size_t>(worker_total), 0);
        st->live_workers = worker_total;
    }
    for (int i = 0; i < worker_total; ++i) {
        try {
            workers.emplace_back(worker_loop, st, static_cast<std::size_t>(i));
        } catch (...) {
            st->worker_ended(static_cast<std::size_t>(i));
        }
    }

    // Supervising loop.
    auto last_report = Clock::now();
    while (!_is_stopped() && !_is_timeout()) {
        bool all_ended;
        {
            std::lock_guard<std::mutex> lock(st->end_lock);
            all_ended = st->live_workers == 0;
        }
        if (Seconds(Clock::now() - last_report).count() > 0.3 || all_ended) {
            std::size_t discovered, queued;
            {
                std::lock_guard<std::mutex> lock(st->data_lock);
                std::lock_guard<std::mutex> qlock(st->queue_lock);
                discovered = st->processed_paths.size();
                queued = st->task_queue.size();
            }
            const int percent =
                std::min<int>(80, static_cast<int>(80.0 * discovered / static_cast<double>(discovered + queued)));
            progress(percent, "扫描中... 已发现 " + std::to_string(discovered) + " 个目录",
                     _calculate_eta(percent));
            last_report = Clock::now();
        }
        if (all_ended) break;
        // 50 ms between passes, cut short when the last worker ends or a stop comes.
        std::unique_lock<std::mutex> lock(st->end_lock);
        st->end_cv.wait_for(lock, std::chrono::milliseconds(50),
                            [&] { return st->live_workers == 0 || st->stopped(); });
    }

    // Join in start order, at most 0.5 s each; a worker still busy goes on alone
    // with its own share of the state.
    for (std::size_t i = 0; i < workers.size(); ++i) {
        bool done;
        {
            std::unique_lock<std::mutex> lock(st->end_lock);
            done = st->end_cv.wait_for(lock, std::chrono::milliseconds(500), [&] { return st->ended[i] != 0; });
        }
        if (done) {
            workers[i].join();
        } else {
            workers[i].detach();
        }
    }

    if (_is_stopped()) return nullptr;

    std::unordered_map<std::string, DirRecord> records;
    {
        std::lock_guard<std::mutex> lock(st->data_lock);
        records.swap(st->dir_children);
    }
    if (records.empty()) return root;

    const std::size_t n = records.size();
    progress(85, "汇总目录大小... (" + std::to_string(n) + "个目录)", 0.0);

    // Aggregation, children before parents: most separators first, root last.
    std::vector<std::pair<std::size_t, DirRecord*>> order;
    order.reserve(n);
    DirRecord* root_record = nullptr;
    for (auto& [dir_path, rec] : records) {
        if (dir_path == path) {
            root_record = &rec;
        } else {
            order.emplace_back(separator_count(dir_path, _rules), &rec);
        }
    }
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (root_record) order.emplace_back(0, root_record);

    ScanCounts counts;
    counts.directories = 1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (_is_stopped()) return nullptr;
        DirRecord& rec = *order[i].second;
        // A subdirectory's node holds its total by now, or 0 when it was never recorded.
        std::uint64_t total = rec.size;
        for (const FileInfo* sub : rec.subdirs) total += sub->size;
        counts.directories += rec.subdirs.size();
        counts.files += rec.entries.size() - rec.subdirs.size();
        rec.size = total;
        rec.node->size = total;
        if (i % 100 == 0) {
            progress(85 + static_cast<int>(10 * i / n),
                     "汇总中... (" + std::to_string(i) + "/" + std::to_string(n) + ")", 0.0);
        }
    }

    progress(95, "构建结果...", 0.0);
    FileInfoPtr tree = _build_tree(root, records);
    if (!tree) return nullptr;
    _counts = counts;
    if (_options.after_build) _options.after_build();
    return tree;
}

FileInfoPtr ParallelScan::_build_tree(const FileInfoPtr& root,
                                      std::unordered_map<std::string, DirRecord>& records) {
    // Every recorded directory's node receives its listing, largest first (stable);
    // directories never recorded keep size 0 and no children. No recursion. The
    // directories are independent, so the sorting is shared among a few threads.
    std::vector<DirRecord*> list;
    list.reserve(records.size());
    for (auto& entry : records) list.push_back(&entry.second);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> cancelled{false};
    auto work = [&] {
        constexpr std::size_t kBatch = 64;
        for (;;) {
            const std::size_t first = next.fetch_add(kBatch);
            if (first >= list.size()) return;
            const std::size_t last = std::min(list.size(), first + kBatch);
            for (std::size_t i = first; i < last; ++i) {
                if (_is_stopped()) {
                    cancelled = true;
                    return;
                }
                DirRecord& rec = *list[i];
                std::stable_sort(rec.entries.begin(), rec.entries.end(),
                                 [](const FileInfoPtr& a, const FileInfoPtr& b) { return a->size > b->size; });
                rec.node->children = std::move(rec.entries);
            }
        }
    };
    std::vector<std::thread> helpers;
    const unsigned cores = std::thread::hardware_concurrency();
    const std::size_t helper_count = list.size() < 256 ? 0 : std::min(3u, cores > 1 ? cores - 1 : 0u);
    for (std::size_t i = 0; i < helper_count; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (...) {
            break;  // fewer hands, same result
        }
    }
    work();
    for (auto& t : helpers) t.join();
    if (cancelled || _is_stopped()) return nullptr;
    return root;
}

}  // namespace quiva
