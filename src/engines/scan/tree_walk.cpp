#include "engines/scan/tree_walk.h"

#include "engines/scan/small_stable_sort.h"

#include "platform/descriptor_budget.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <iostream>

namespace quiva {

// An open folder whose subfolders are still to be opened. Each queued subfolder
// holds a reference; the handle is closed with the last one. Past the handle
// budget a folder gives its handle back at once and is reopened through its
// parent when a subfolder needs it (then it holds its parent instead).
struct DirRef {
    std::atomic<int> refs{0};
    DirListing::Handle handle = DirListing::kNoHandle;
    DirRef* parent = nullptr;  // only while `handle` is closed
    std::uint64_t name = 0;
};

namespace {

// Folders kept open at once, across the threads.
const int kHandleBudget = static_cast<int>(descriptor_budget().scan);

}  // namespace

std::shared_ptr<TreeWalk> TreeWalk::create(std::string root_path, WalkSettings settings) {
    return std::shared_ptr<TreeWalk>(new TreeWalk(std::move(root_path), std::move(settings)));
}

TreeWalk::TreeWalk(std::string root_path, WalkSettings settings)
    : _settings(std::move(settings)),
      _arena(std::make_shared<ScanArena>(std::move(root_path), _settings.rules, _settings.records_usage)) {}

TreeWalk::~TreeWalk() {
    // The threads use this object: they end first, whatever their listing waits on.
    stop();
    join(std::nullopt);
    close();
}

bool TreeWalk::stopped() const {
    return _stop.load(std::memory_order_relaxed) ||
           (_settings.also_stop && _settings.also_stop->load(std::memory_order_relaxed));
}

bool TreeWalk::time_up() const {
    if (!_settings.deadline) return false;
    const Clock::time_point now = _settings.now ? _settings.now() : Clock::now();
    return now > *_settings.deadline;
}

void TreeWalk::stop() {
    _stop.store(true);
    { std::lock_guard<std::mutex> lock(_queue_lock); }
    _queue_cv.notify_all();
    _park_cv.notify_all();
    { std::lock_guard<std::mutex> lock(_end_lock); }
    _end_cv.notify_all();
}

void TreeWalk::start(int workers) {
    const std::string& path = _arena->root_path;
    const DirListing::Handle root = _settings.listing->open_root(path, _root_identity, _root_error);
    _root_opened = root != DirListing::kNoHandle;
    {
        std::lock_guard<std::mutex> commit(_arena->commit_lock);
        _arena->root_device = _root_identity.device;
        _arena->root_length = _root_identity.length;
        _arena->root_allocated = _root_identity.allocated;
        if (_arena->records_usage()) _arena->usage(ScanArena::kRoot) = _root_identity.allocated;
    }
    {
        std::lock_guard<std::mutex> lock(_queue_lock);
        _discovered = 1;
        if (_root_opened) {
            auto* ref = new DirRef;
            ref->refs = 1;
            ref->handle = root;
            ++_open_handles;
            _queue.push_back(Task{ref, ScanArena::kRoot, 0});
        } else {
            // Listed as empty: a start that cannot be opened holds nothing.
            std::lock_guard<std::mutex> commit(_arena->commit_lock);
            _arena->node(ScanArena::kRoot).bits |= TreeNode::kListed | TreeNode::kUnreadable;
            ++_arena->listed_directories;
            _drained = true;
        }
    }
    const bool adaptive = _settings.adaptive;
    const int total = adaptive ? std::clamp(workers, 1, kMaxListingWorkers) : std::max(1, workers);
    {
        std::lock_guard<std::mutex> lock(_queue_lock);
        _target = total;
    }
    {
        std::lock_guard<std::mutex> lock(_end_lock);
        _live_workers = total;
    }
    std::lock_guard<std::mutex> threads(_threads_lock);
    _threads.reserve(static_cast<std::size_t>(adaptive ? kMaxListingWorkers : total));
    for (int i = 0; i < total; ++i) {
        try {
            _threads.emplace_back(worker_main, this, static_cast<std::size_t>(i));
        } catch (const std::exception&) {  // no thread (std::system_error) or no memory for it
            _threads.emplace_back();
            worker_ended();
        }
    }
    _started = total;
    if (!adaptive) return;
    if (!_settings.activity) _settings.activity = default_thread_activity();
    try {
        {
            std::lock_guard<std::mutex> lock(_end_lock);
            _tuner_running = true;
        }
        _tuner = std::thread(tuner_main, this);
    } catch (const std::exception&) {  // no thread (std::system_error) or no memory for it
        std::lock_guard<std::mutex> lock(_end_lock);
        _tuner_running = false;  // listing goes on with the start count
    }
}

void TreeWalk::tuner_main(TreeWalk* self) {
    self->tune(self->workers_started());
    {
        std::lock_guard<std::mutex> lock(self->_end_lock);
        self->_tuner_running = false;
    }
    self->_end_cv.notify_all();
}

void TreeWalk::tune(int start) {
    // Past the processors, threads only pay off while the device makes them wait.
    const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    ListingConcurrency control(start, kMaxListingWorkers, processors);
    ThreadActivityReader& reader = *_settings.activity;
    int target = start;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(_end_lock);
            if (_end_cv.wait_for(lock, _settings.census_interval,
                                 [&] { return _live_workers == 0 || stopped() || _tuning_over.load(); }))
                return;
        }
        if (time_up()) return;
        WorkerCensus census;
        {
            std::lock_guard<std::mutex> lock(_queue_lock);
            census.listing = _busy;
            census.queued = _queue.size();
        }
        const int started = _started.load();
        for (int i = 0; i < started; ++i) {
            const ThreadActivity activity = reader.read(_thread_ids[static_cast<std::size_t>(i)].load());
            if (activity == ThreadActivity::unknown) continue;
            ++census.known;
            if (activity == ThreadActivity::blocked) ++census.blocked;
        }
        census.idle_share = reader.idle_share();
        const int next = control.observe(census);
        if (next != target) {
            target = next;
            set_target(target);
        }
    }
}

void TreeWalk::set_target(int target) {
    {
        std::lock_guard<std::mutex> lock(_queue_lock);
        _target = target;
    }
    while (_started.load() < target && spawn_worker()) {
    }
    _queue_cv.notify_all();
    _park_cv.notify_all();
}

bool TreeWalk::spawn_worker() {
    std::lock_guard<std::mutex> threads(_threads_lock);
    const int index = _started.load();
    if (index >= kMaxListingWorkers || _tuning_over.load()) return false;
    {
        std::lock_guard<std::mutex> lock(_end_lock);
        if (_live_workers == 0) return false;  // the walk has ended
        ++_live_workers;
    }
    try {
        _threads.emplace_back(worker_main, this, static_cast<std::size_t>(index));
    } catch (const std::exception&) {  // no thread (std::system_error) or no memory for it
        worker_ended();
        return false;
    }
    _started = index + 1;
    return true;
}

void TreeWalk::end_tuning() {
    {
        std::lock_guard<std::mutex> threads(_threads_lock);
        _tuning_over = true;
    }
    { std::lock_guard<std::mutex> lock(_end_lock); }
    _end_cv.notify_all();
    if (_tuner.joinable() && _tuner.get_id() != std::this_thread::get_id()) _tuner.join();
}

int TreeWalk::listing_target() const {
    std::lock_guard<std::mutex> lock(_queue_lock);
    return _target;
}

int TreeWalk::threads_running() const {
    std::lock_guard<std::mutex> lock(_end_lock);
    return _live_workers + (_tuner_running ? 1 : 0);
}

TreeWalk::Progress TreeWalk::progress() const {
    Progress p;
    {
        std::lock_guard<std::mutex> lock(_queue_lock);
        p.discovered = _discovered;
        p.queued = _queue.size();
        p.pending = _queue.size() + static_cast<std::size_t>(_busy);
    }
    std::lock_guard<std::mutex> lock(_end_lock);
    p.ended = _live_workers == 0;
    return p;
}

bool TreeWalk::wait(std::chrono::milliseconds slice) {
    std::unique_lock<std::mutex> lock(_end_lock);
    _end_cv.wait_for(lock, slice, [&] { return _live_workers == 0 || stopped(); });
    return _live_workers == 0;
}

bool TreeWalk::join(std::optional<std::chrono::milliseconds> within) {
    end_tuning();  // no thread is added from here on
    if (within) {
        std::unique_lock<std::mutex> lock(_end_lock);
        if (!_end_cv.wait_for(lock, *within, [&] { return _live_workers == 0; })) return false;
    }
    for (std::thread& thread : _threads) {
        if (thread.joinable()) thread.join();
    }
    return true;
}

void TreeWalk::close() {
    std::vector<Task> left;
    {
        std::lock_guard<std::mutex> lock(_queue_lock);
        if (!_closed) _incomplete = !_queue.empty() || _busy > 0;
        _closed = true;
        left.swap(_queue);
    }
    for (const Task& task : left) release(task.parent);
    std::lock_guard<std::mutex> lock(_arena->commit_lock);
    _arena->closed = true;
}

void TreeWalk::worker_main(TreeWalk* self, std::size_t index) { self->worker_loop(index); }

void TreeWalk::worker_loop(std::size_t index) {
    if (_settings.adaptive) _thread_ids[index] = current_thread_id();
    ScanArena::NameWriter names(*_arena);
    Scratch scratch;
    std::vector<Task> tasks;
    while (!stopped() && !time_up()) {
        Task task{};
        const Take took = take(task, index);
        if (took == Take::end) break;
        if (took == Take::retry) continue;
        if (stopped() || time_up()) {
            // Taken while waiting, after the limit: left for the tree as unlisted.
            tasks.push_back(task);
            push_tasks(tasks, false);
            task_done();
            break;
        }
        bool failed = false;
        // A worker goes on with one subfolder of the folder it listed, so a
        // chain of folders never waits in the queue.
        for (;;) {
            bool more = false;
            try {
                more = process(task, names, scratch, tasks);
            } catch (const std::exception& e) {
                std::cout << "扫描线程错误: " << e.what() << std::endl;
                failed = true;
            } catch (...) {  // nothing may leave a thread's entry
                failed = true;
            }
            if (failed || !more) break;
            task = tasks.back();
            tasks.pop_back();
            if (stopped() || time_up()) {
                tasks.push_back(task);
                push_tasks(tasks, false);
                break;
            }
        }
        task_done();
        if (failed) break;  // this worker alone ends
    }
    if (_settings.adaptive) _thread_ids[index] = 0;
    worker_ended();
}

TreeWalk::Take TreeWalk::take(Task& out, std::size_t index) {
    std::unique_lock<std::mutex> lock(_queue_lock);
    if (_settings.adaptive) {
        // Threads past the target sleep apart, so the others' wake-ups never
        // reach them; the rest wait for folders until the walk has drained.
        const auto slot = static_cast<int>(index);
        if (slot >= _target) {
            _park_cv.wait_for(lock, std::chrono::milliseconds(100),
                              [&] { return slot < _target || _drained || stopped(); });
            if (slot >= _target) return _drained ? Take::end : Take::retry;
        }
        const bool got = _queue_cv.wait_for(lock, std::chrono::milliseconds(100), [&] {
            return !_queue.empty() || _drained || stopped() || slot >= _target;
        });
        if (got && !_queue.empty() && slot < _target) {
            out = _queue.back();
            _queue.pop_back();
            ++_busy;
            return Take::task;
        }
        return _drained ? Take::end : Take::retry;
    }
    const bool got = _queue_cv.wait_for(lock, std::chrono::milliseconds(100),
                                        [&] { return !_queue.empty() || _drained || stopped(); });
    if (got && !_queue.empty()) {
        out = _queue.back();
        _queue.pop_back();
        ++_busy;
        return Take::task;
    }
    return _queue.empty() ? Take::end : Take::retry;
}

void TreeWalk::task_done() {
    bool notify = false;
    {
        std::lock_guard<std::mutex> lock(_queue_lock);
        if (--_busy == 0 && _queue.empty()) {
            _drained = true;
            notify = true;
        }
    }
    if (notify) {
        _queue_cv.notify_all();
        _park_cv.notify_all();
    }
}

void TreeWalk::push_tasks(std::vector<Task>& tasks, bool new_ones) {
    bool refused = false;
    {
        std::lock_guard<std::mutex> lock(_queue_lock);
        if (_closed) {
            refused = true;
        } else {
            _queue.insert(_queue.end(), tasks.begin(), tasks.end());
            if (new_ones) _discovered += tasks.size() + 1;  // and the one the worker keeps
        }
    }
    if (refused) {
        for (const Task& task : tasks) release(task.parent);
    } else if (tasks.size() == 1) {
        _queue_cv.notify_one();
    } else if (!tasks.empty()) {
        _queue_cv.notify_all();
    }
    tasks.clear();
}

void TreeWalk::release(DirRef* ref) {
    // Iterative: a chain of folders given back early is let go in one loop.
    while (ref && ref->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        if (ref->handle != DirListing::kNoHandle) {
            _settings.listing->close(ref->handle);
            --_open_handles;
        }
        DirRef* parent = ref->parent;
        delete ref;
        ref = parent;
    }
}

DirListing::Handle TreeWalk::open_folder(DirRef* parent, std::uint64_t name, bool& mount_checked) {
    DirListing& listing = *_settings.listing;
    mount_checked = false;
    auto open_last = [&](DirListing::Handle at) {
        if (_settings.cross_file_systems) return listing.open_child(at, _arena->name(name));
        return listing.open_child_in_mount(at, _arena->name(name), mount_checked);
    };
    if (parent->handle != DirListing::kNoHandle) return open_last(parent->handle);
    // The parent gave its handle back: reopen it from the nearest open ancestor,
    // one level at a time, never following a link.
    std::vector<std::uint64_t> names;
    DirRef* open = parent;
    while (open->handle == DirListing::kNoHandle) {
        names.push_back(open->name);
        open = open->parent;
    }
    DirListing::Handle at = open->handle;
    DirListing::Handle temporary = DirListing::kNoHandle;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        const DirListing::Handle next = listing.open_child(at, _arena->name(*it));
        if (temporary != DirListing::kNoHandle) listing.close(temporary);
        if (next == DirListing::kNoHandle) return DirListing::kNoHandle;
        at = temporary = next;
    }
    const DirListing::Handle result = open_last(at);
    if (temporary != DirListing::kNoHandle) listing.close(temporary);
    return result;
}

bool TreeWalk::process(Task task, ScanArena::NameWriter& names, Scratch& listed, std::vector<Task>& tasks) {
    DirListing& listing = *_settings.listing;
    const bool is_root = task.node == ScanArena::kRoot;
    // What this task still holds: its parent reference and, below the start, its own handle.
    struct Held {
        TreeWalk& walk;
        DirRef* parent;
        DirListing::Handle handle;
        ~Held() {
            if (handle != DirListing::kNoHandle) walk._settings.listing->close(handle);
            walk.release(parent);
        }
    } held{*this, task.parent, DirListing::kNoHandle};

    DirListing::Handle dir = task.parent->handle;  // the start lists its own handle
    int failure = 0;
    if (!is_root) {
        errno = 0;
        bool mount_checked = false;
        dir = held.handle = open_folder(task.parent, task.name, mount_checked);
        if (dir == DirListing::kNoHandle) failure = errno;
        // Judged again on the folder as opened: a file system mounted on it
        // since its parent was listed is left unentered like any other.
        const bool mounted_on = mount_checked ? dir == DirListing::kNoHandle && failure == EXDEV
                                              : dir != DirListing::kNoHandle && !_settings.cross_file_systems &&
                                                    is_other_mount(_root_identity, listing.identify(dir));
        if (mounted_on) {
            std::lock_guard<std::mutex> lock(_arena->commit_lock);
            if (!_arena->closed) {
                _arena->node(task.node).bits |= TreeNode::kOtherMount;
                if (_arena->records_usage()) _arena->usage(task.node) = 0;
            }
            return false;
        }
    }

    std::vector<Entry>& scratch = listed.entries;
    scratch.clear();
    listed.links.clear();
    listed.usage.clear();
    const bool usage = _arena->records_usage();
    ListOutcome outcome = ListOutcome::failed;
    if (dir != DirListing::kNoHandle) {
        errno = 0;
        outcome = listing.list_open(dir, [&](const DirEntryInfo& e) {
            if (stopped()) return false;
            Entry entry{};
            if (!names.add(e.name, entry.name)) return true;
            entry.is_dir = e.is_dir;
            entry.size = e.is_dir ? 0 : e.size;
            entry.folder_length = e.is_dir ? e.folder.length : 0;
            entry.other_mount =
                e.is_dir && !_settings.cross_file_systems && is_other_mount(_root_identity, e.folder);
            entry.regular = e.regular;
            if (!e.is_dir && e.links > 1) {
                listed.links.emplace_back(static_cast<std::uint32_t>(scratch.size()), HardLink{e.device, e.inode, e.links});
            }
            if (usage) {
                listed.usage.push_back(e.is_dir ? FolderStatus{0, e.folder.length, e.folder.allocated, e.folder.device}
                                                : FolderStatus{0, 0, e.allocated, 0});
            }
            scratch.push_back(entry);
            return true;
        });
        if (outcome == ListOutcome::failed) failure = errno;
    }
    if (outcome == ListOutcome::stopped) return false;
    if (outcome == ListOutcome::failed) {
        scratch.clear();
        listed.links.clear();
        listed.usage.clear();
    }

    // A folder with nothing left to list has its final sizes: it is put in
    // order here, while its entries are at hand, and the tree's sort finds it
    // done. Links and usage are kept by position, so those folders wait.
    const bool final_sizes = std::none_of(scratch.begin(), scratch.end(),
                                          [](const Entry& e) { return e.is_dir && !e.other_mount; });
    if (final_sizes && !usage && listed.links.empty()) {
        stable_sort_small_first(scratch.begin(), scratch.end(),
                                [](const Entry& a, const Entry& b) { return a.size > b.size; });
    }

    std::uint32_t first = 0;
    std::uint32_t subfolders = 0;
    {
        std::lock_guard<std::mutex> lock(_arena->commit_lock);
        if (_arena->closed) return false;  // too late: the tree is being summed
        first = _arena->reserve_locked(scratch.size());
        for (std::size_t k = 0; k < scratch.size(); ++k) {
            const Entry& e = scratch[k];
            TreeNode& node = _arena->node(first + static_cast<std::uint32_t>(k));
            const auto index = first + static_cast<std::uint32_t>(k);
            node.size = e.size;
            node.bits = e.name | (e.is_dir ? TreeNode::kDirectory : 0) | (e.other_mount ? TreeNode::kOtherMount : 0) |
                        (!e.is_dir && !e.regular ? TreeNode::kNotRegular : 0);
            node.first_child = 0;
            node.child_count = 0;
            if (e.is_dir && !e.other_mount) ++subfolders;
            if (usage && !e.other_mount) {
                FolderStatus status = listed.usage[k];
                _arena->usage(index) = status.allocated;
                status.node = index;
                if (e.is_dir) _arena->folder_status.push_back(status);
            }
        }
        for (const auto& [k, link] : listed.links) _arena->count_link_locked(first + k, link);
        TreeNode& folder = _arena->node(task.node);
        folder.first_child = first;
        folder.child_count = static_cast<std::uint32_t>(scratch.size());
        folder.bits |= TreeNode::kListed;
        if (outcome == ListOutcome::failed) {
            folder.bits |= TreeNode::kUnreadable;
            _arena->unreadable.push_back(UnreadableFolder{task.node, failure});
        }
        ++_arena->listed_directories;
    }
    if (subfolders == 0 || dir == DirListing::kNoHandle) return false;

    DirRef* ref = task.parent;
    if (is_root) {
        ref->refs.fetch_add(static_cast<int>(subfolders));  // the start's own reference goes with `held`
    } else {
        ref = new DirRef;
        ref->refs = static_cast<int>(subfolders);
        ref->name = task.name;
        if (_open_handles.load() < kHandleBudget) {
            ref->handle = held.handle;
            ++_open_handles;
        } else {
            listing.close(held.handle);
            ref->parent = held.parent;  // kept to reopen this folder
            held.parent = nullptr;
        }
        held.handle = DirListing::kNoHandle;
    }
    tasks.clear();
    // Last to first: the first subfolder stays with this worker, the next ones are taken first.
    for (std::size_t k = scratch.size(); k-- > 0;) {
        const Entry& e = scratch[k];
        if (e.is_dir && !e.other_mount) tasks.push_back(Task{ref, first + static_cast<std::uint32_t>(k), e.name});
    }
    // Larger folders first (kept, then taken first): a big one met last would
    // be listed by one thread while the others wait for the walk to end.
    auto length_of = [&](const Task& t) { return scratch[t.node - first].folder_length; };
    for (std::size_t i = 1; i < tasks.size(); ++i) {
        const Task moving = tasks[i];
        std::size_t j = i;
        for (; j > 0 && length_of(moving) < length_of(tasks[j - 1]); --j) tasks[j] = tasks[j - 1];
        tasks[j] = moving;
    }
    const Task kept = tasks.back();
    tasks.pop_back();
    push_tasks(tasks, true);
    tasks.push_back(kept);
    return true;
}

void TreeWalk::worker_ended() {
    {
        std::lock_guard<std::mutex> lock(_end_lock);
        --_live_workers;
    }
    _end_cv.notify_all();
}

}  // namespace quiva
