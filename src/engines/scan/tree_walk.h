#pragma once

#include "engines/scan/listing_concurrency.h"
#include "engines/scan/scan_arena.h"
#include "platform/dir_listing.h"
#include "platform/path_rules.h"
#include "platform/thread_activity.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quiva {

struct WalkSettings {
    using Clock = std::chrono::steady_clock;
    std::shared_ptr<DirListing> listing;
    PathRules rules;
    bool cross_file_systems = false;
    // Keep allocated space and folders' own figures (ScanArena::records_usage).
    bool records_usage = false;
    // Workers take no new folder after this moment (a folder being listed is finished).
    std::optional<Clock::time_point> deadline;
    std::function<Clock::time_point()> now;  // null: the steady clock
    // The owner's stop flag, watched like stop().
    std::shared_ptr<const std::atomic<bool>> also_stop;
    // The count given to start() is where listing begins: threads are added
    // while they wait on the device and given back when listing is CPU-bound
    // (ListingConcurrency). False: the count stays as given.
    bool adaptive = false;
    std::shared_ptr<ThreadActivityReader> activity;  // null: the platform's
    std::chrono::milliseconds census_interval{25};
};

struct DirRef;

// The listing walk both scan engines share: worker threads list folders in
// parallel into one ScanArena, each folder opened relative to its parent's
// handle. Mount points of other file systems are left unentered (size 0, no
// children) unless settings say otherwise. Its threads are joined before it
// goes, however long a listing takes to return: none is left running alone.
class TreeWalk {
public:
    using Clock = WalkSettings::Clock;

    static std::shared_ptr<TreeWalk> create(std::string root_path, WalkSettings settings);
    ~TreeWalk();
    TreeWalk(const TreeWalk&) = delete;
    TreeWalk& operator=(const TreeWalk&) = delete;

    // Opens the start folder on this thread and starts the workers.
    void start(int workers);

    void stop();
    bool stopped() const;
    bool time_up() const;

    struct Progress {
        std::size_t discovered = 0;  // folders queued so far, the start included
        std::size_t queued = 0;      // waiting to be listed
        std::size_t pending = 0;     // queued or being listed
        bool ended = false;          // every worker has ended
    };
    Progress progress() const;

    // Waits up to `slice` for every worker to end or a stop; true when all ended.
    bool wait(std::chrono::milliseconds slice);
    // Joins every thread once all have ended, waiting at most `within` for that
    // (absent: however long it takes); false when some still run, all left joinable.
    bool join(std::optional<std::chrono::milliseconds> within);
    // No listing lands in the arena from here on; queued folders are let go.
    // The arena may then be summed, sorted and read.
    void close();

    // Listing threads started so far: the start count, or more where the walk adapted.
    int workers_started() const { return _started.load(); }
    // How many of them may list at once now.
    int listing_target() const;
    // Threads of this walk still running, the one that adapts the count included.
    int threads_running() const;

    const std::shared_ptr<ScanArena>& arena() const { return _arena; }
    // After close(): folders were queued or being listed that the tree misses.
    bool incomplete() const { return _incomplete; }
    bool root_opened() const { return _root_opened; }
    const std::string& root_error() const { return _root_error; }

private:
    struct Task {
        DirRef* parent;       // holds one reference; null for the start
        std::uint32_t node;   // the folder's node
        std::uint64_t name;   // its name in the pool
    };
    struct Entry {
        std::uint64_t name;
        std::uint64_t size;
        std::uint64_t folder_length;  // a folder's own status size: larger ones hold more entries
        bool is_dir;
        bool other_mount;
        bool regular;
    };
    // One folder's listing before it is committed. Links and allocated space
    // sit beside the entries, so a plain scan's buffer stays as small as before.
    struct Scratch {
        std::vector<Entry> entries;
        std::vector<std::pair<std::uint32_t, HardLink>> links;  // entry position, inode
        std::vector<FolderStatus> usage;  // per entry when usage is recorded (node = unused)
    };
    enum class Take { task, retry, end };

    TreeWalk(std::string root_path, WalkSettings settings);
    static void worker_main(TreeWalk* self, std::size_t index);
    static void tuner_main(TreeWalk* self);
    void tune(int start);
    // Raises or lowers how many threads may list at once, starting threads as needed.
    void set_target(int target);
    // Starts one more listing thread; false once the walk has ended or stopped growing.
    bool spawn_worker();
    void end_tuning();
    void worker_loop(std::size_t index);
    // Lists one folder; true when `tasks` then holds one subfolder for this worker.
    bool process(Task task, ScanArena::NameWriter& names, Scratch& scratch, std::vector<Task>& tasks);
    // `index`: the worker's number; adaptive walks let those below the target list.
    Take take(Task& out, std::size_t index);
    void task_done();
    // `new_ones`: subfolders just found (counted as discovered, with one kept back).
    void push_tasks(std::vector<Task>& tasks, bool new_ones);
    DirListing::Handle open_folder(DirRef* parent, std::uint64_t name, bool& mount_checked);
    void release(DirRef* ref);
    void worker_ended();

    WalkSettings _settings;
    std::shared_ptr<ScanArena> _arena;
    std::atomic<bool> _stop{false};

    FolderIdentity _root_identity;
    bool _root_opened = false;
    std::string _root_error;

    // Tasks: last in, first out, so few parents wait with an open handle.
    mutable std::mutex _queue_lock;
    std::condition_variable _queue_cv;
    std::condition_variable _park_cv;  // adaptive: threads over the target
    std::vector<Task> _queue;
    std::size_t _discovered = 0;
    int _busy = 0;
    int _target = 0;  // adaptive: threads numbered below it may take folders
    bool _drained = false;
    bool _closed = false;
    bool _incomplete = false;

    std::atomic<int> _open_handles{0};

    mutable std::mutex _end_lock;
    std::condition_variable _end_cv;
    int _live_workers = 0;
    std::mutex _threads_lock;  // adaptive: the tuner adds threads while the walk runs
    std::vector<std::thread> _threads;
    std::atomic<int> _started{0};
    std::array<std::atomic<ThreadId>, kMaxListingWorkers> _thread_ids{};
    std::thread _tuner;
    std::atomic<bool> _tuning_over{false};
    bool _tuner_running = false;  // under _end_lock
};

}  // namespace quiva
