#pragma once

#include "platform/outcome.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace quiva {

// Paths are byte strings on every call: a name that is not valid UTF-8 is
// handled by its exact bytes.

// Why the system refused to remove an entry, as far as a forced delete is
// concerned. read_only: the entry or the folder holding it lacks write
// permission that its owner, this user, can give back. other_owner: the
// folder (or, in a sticky folder, the entry) belongs to another user.
// immutable: the entry or its folder is marked immutable or append-only.
enum class DenialCause { unknown, read_only, other_owner, immutable };

// The outcome of one file-system action; empty message means success.
struct FsError {
    // system: the operating system refused (see message). mount_point: the
    // entry is a mount point, which a removal never enters or removes.
    // moved: a folder was moved away during a walk, so the walk stopped.
    // stopped: the walk was asked to stop and did, between two entries.
    enum class Cause { system, mount_point, moved, stopped };

    bool failed = false;
    bool permission = false;  // access denied or operation not permitted
    std::string message;      // the operating system's own description
    Cause cause = Cause::system;
    std::string path;         // the entry concerned, where known
    // For a permission failure inside a tree walk: why, as read at the spot
    // (unknown elsewhere; ask FileSystem::denial_cause).
    DenialCause denial = DenialCause::unknown;

    explicit operator bool() const { return failed; }
};

enum class PathKind { missing, file, directory, other };

// Lets another thread follow a tree removal and stop it. The walk checks
// `stop` before each entry it would remove and, once asked, ends without
// touching another entry (what went stays gone). `removed` counts the
// entries it removed below the top folder; `stopped` is set when it ended
// on `stop`.
struct RemovalWatch {
    std::stop_token stop;
    std::atomic<std::uint64_t> removed{0};
    std::atomic<bool> stopped{false};

    bool stop_requested() const { return stop.stop_requested(); }
    // Asked by the walk before each entry: whether it ends here, marked `stopped` when it does.
    bool ends_walk() {
        if (!stop_requested()) return false;
        stopped.store(true);
        return true;
    }
};

// One step of a tree removal that failed. `repeat` performs the same step on
// the same entry again, after giving the owner write permission on the folder
// that holds it; it stays bound to that folder, so a parent renamed meanwhile
// cannot redirect it, and it is valid only during the hook call. A step whose
// error cause is not `system` (a mount point) is not to be repeated.
struct TreeStepFailure {
    enum class Step { list, remove_file, remove_dir } step = Step::list;
    std::string path;
    FsError error;
    std::function<FsError(const std::string& path)> repeat;
};

// Called for each failing step of a tree removal; the walk then goes on with
// the next entry. Without a hook the first failure ends the walk.
using TreeErrorHook = std::function<void(const TreeStepFailure&)>;

// What a tree removal did, judged on the folder it started on rather than on
// whatever the path names afterwards.
struct TreeRemoval {
    FsError error;             // the step that ended the walk or failed last; empty when none failed
    bool top_removed = false;  // the folder the removal started on was removed by it
    bool path_moved = false;   // the path no longer names that folder
};

// Undoes, when it ends, what FileSystem::reach changed.
class ReachGuard {
public:
    virtual ~ReachGuard() = default;
};

// Tree walks never follow a symbolic link, never enter or remove a mount
// point, and hold a bounded number of open folders at any depth.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // What the path names, symbolic links followed (a dangling link is missing).
    virtual PathKind kind(const std::string& path) = 0;
    // True when the entry itself exists; a final symbolic link is not
    // followed, so a dangling link exists.
    virtual bool exists(const std::string& path) = 0;
    // True when the path itself is a symbolic link (or a junction on Windows).
    virtual bool is_link(const std::string& path) = 0;
    // True when the entry is a mount point (a mounted folder, a bind mount, a
    // drive root); a final symbolic link is not followed and is none.
    virtual bool is_mount_point(const std::string& path) = 0;
    // Removes a file or a symbolic link; never touches a link's target.
    virtual FsError remove_file(const std::string& path) = 0;
    // remove_file, with the owner given write permission on the folder that
    // holds the entry for the removal; the folder's mode is restored after.
    virtual FsError remove_file_unlocking_folder(const std::string& path) = 0;
    // Gives the path's owner write permission (clears the read-only attribute).
    // On POSIX only a folder changes, getting read, write and search
    // permission, which listing and removing its content need: removing a
    // file needs only its folder's permission, and a file's mode is shared
    // with its hard links elsewhere. A symbolic link is left alone.
    virtual FsError make_owner_writable(const std::string& path) = 0;
    // Removes the tree depth first, each folder's entries in listing order, a
    // folder after its content; symbolic links inside are removed as links.
    // A mount point inside fails its step (cause mount_point) and is neither
    // entered nor removed; a top folder that is one fails at once. An entry
    // that vanishes during the walk counts as removed, but the top folder
    // counts only when this walk removed it: one renamed or replaced meanwhile
    // is left as it is. With a `watch`, the walk can be stopped between
    // entries (cause stopped) and counts what it removed.
    virtual TreeRemoval remove_tree(const std::string& path, const TreeErrorHook& on_error, RemovalWatch* watch) = 0;
    // Walks the tree top-down without following links and, in each folder it
    // can list, makes every subfolder and then every file owner-writable (on
    // POSIX files keep their mode, as make_owner_writable says). Failures are
    // ignored; the top folder itself and mount points are not
    // changed. Ends early once `stop` is requested.
    virtual void make_tree_writable(const std::string& path, std::stop_token stop) = 0;
    // remove_tree after make_tree_writable, with `on_error` as the hook. A
    // backend that holds the folder open unlocks and removes through it.
    virtual TreeRemoval force_remove_tree(const std::string& path, const TreeErrorHook& on_error,
                                          RemovalWatch* watch) {
        const std::stop_token stop = watch ? watch->stop : std::stop_token{};
        make_tree_writable(path, stop);
        if (!stop.stop_requested()) return remove_tree(path, on_error, watch);
        watch->stopped.store(true);
        TreeRemoval removal;
        removal.error.failed = true;
        removal.error.cause = FsError::Cause::stopped;
        return removal;
    }
    // Gives this user search permission on each of its own folders that
    // refuses the way to the entry `path` (the folder holding it included),
    // for as long as the guard lives; their modes come back after. Null when
    // nothing was changed.
    virtual std::unique_ptr<ReachGuard> reach(const std::string&) { return nullptr; }
    // The first mount point below the folder `path` (a bind mount counts),
    // spelled as `path` followed by the rest of its own path; absent when
    // there is none or the path is a symbolic link.
    virtual std::optional<std::string> mount_point_below(const std::string& path) = 0;
    // Why removing the entry `path` (a final link not followed) was refused.
    virtual DenialCause denial_cause(const std::string& path) = 0;
    // The path made absolute against the current folder and normalised; a
    // failure when the current folder cannot be had.
    virtual Outcome<std::string> absolute(const std::string& path) = 0;
    // The absolute path of the entry the path names by the system's own
    // resolution: its folder resolved with every link and ".." as the system
    // follows them, its last component kept (a final link stays the link).
    // A failure when the folder cannot be resolved.
    virtual Outcome<std::string> resolved(const std::string& path) = 0;
};

std::shared_ptr<FileSystem> default_file_system();

}  // namespace quiva
