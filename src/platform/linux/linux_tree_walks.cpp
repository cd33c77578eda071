#include "platform/linux/bounded_tree_walk.h"
#include "platform/linux/denial_facts.h"
#include "platform/linux/folder_unlock.h"
#include "platform/linux/linux_file_system.h"
#include "platform/linux/path_parent.h"
#include "platform/linux/posix_dir_entries.h"
#include "platform/path_rules.h"
#include "platform/watched_removal.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quiva {
namespace {

using Step = TreeStepFailure::Step;
using Repeat = std::function<FsError(const std::string&)>;
using posix::WalkEntry;
using posix::WalkPath;

FsError refusal(FsError::Cause cause, int err, const std::string& path) {
    FsError e = posix::errno_error(err, path);
    e.cause = cause;
    e.path = path;
    return e;
}

// Gives the owner access to each folder of a listing, mount points aside.
void unlock_subfolders(int dir_fd, const std::vector<WalkEntry>& entries) {
    for (const WalkEntry& e : entries)
        if (e.is_dir() && !e.mount_point) posix::make_entry_owner_writable(dir_fd, e.name);
}

// Removes what the walk meets: files and links in their folder, folders
// after their content. Each failing step goes to the hook, or ends the walk.
// A forced removal first unlocks each folder it lists the subfolders of.
class Removal : public posix::TreeVisitor {
public:
    // `started` is the top folder as it was before the walk opened it.
    Removal(int top_parent_fd, std::optional<posix::EntryId> started, const TreeErrorHook& hook, RemovalWatch* watch,
            bool forced, const std::function<void()>& after_removal)
        : _top_parent_fd(top_parent_fd), _started(started), _hook(hook), _watch(watch), _forced(forced),
          _after_removal(after_removal) {}

    FsError result(const std::string& top) const {
        if (_watch.stopped()) return refusal(FsError::Cause::stopped, EINTR, top);
        return _failed ? _error : FsError{};
    }
    // True once the top folder itself was unlinked by this removal.
    bool top_removed() const { return _top_removed; }

    bool listed(int dir_fd, const std::vector<WalkEntry>& entries) override {
        if (_watch.stopping()) return false;
        if (_forced) unlock_subfolders(dir_fd, entries);
        return true;
    }

    bool leaf(int dir_fd, const std::string& name, const WalkPath& path) override {
        return remove(dir_fd, name, path, 0, Step::remove_file);
    }

    bool left(int parent_fd, const std::string& name, const WalkPath& path) override {
        return remove(parent_fd, name, path, AT_REMOVEDIR, Step::remove_dir);
    }

    bool unlisted(int parent_fd, const std::string& name, const WalkPath& where, int err) override {
        const std::string path = where.str();
        Repeat repeat = [parent_fd, name, path](const std::string&) {
            posix::make_entry_owner_writable(parent_fd, name);
            const int fd = posix::open_dir_nofollow(parent_fd, name);
            if (fd < 0) return posix::errno_error(errno, path);
            close(fd);
            return FsError{};
        };
        return fail(Step::list, path, denied(posix::errno_error(err, path), parent_fd, name), std::move(repeat));
    }

    bool mount_point(const WalkPath& where) override {
        const std::string path = where.str();
        FsError e = refusal(FsError::Cause::mount_point, EBUSY, path);
        return fail(Step::remove_dir, path, e, [e](const std::string&) { return e; });
    }

    void moved(const WalkPath& where) override {
        const std::string path = where.str();
        FsError e = refusal(FsError::Cause::moved, ESTALE, path);
        fail(Step::list, path, e, [e](const std::string&) { return e; });
    }

private:
    bool remove(int dir_fd, const std::string& name, const WalkPath& where, int flags, Step step) {
        if (_watch.stopping()) return false;
        const bool top = dir_fd == _top_parent_fd;
        // A top renamed away, or replaced by another entry, is not this
        // walk's to remove; the caller tells the user.
        if (top && !names_started(dir_fd, name)) return true;
        if (unlinkat(dir_fd, name.c_str(), flags) == 0) {
            went(top);
            return true;
        }
        // Gone already counts as removed; a top gone from its folder was
        // renamed away, not removed by this walk, which the caller tells.
        if (errno == ENOENT) return true;
        const int err = errno;
        const std::string path = where.str();
        Repeat repeat;
        if (top) {
            // The folder holding the top is not the user's to unlock for good.
            repeat = [this, dir_fd, name, flags, path](const std::string&) {
                if (!names_started(dir_fd, name)) return FsError{};
                FsError e = posix::unlink_in_unlocked_folder(dir_fd, name, flags, path);
                if (!e) _top_removed = true;
                return e;
            };
        } else {
            repeat = [dir_fd, name, flags, path](const std::string&) {
                posix::unlock_folder(dir_fd);
                if (unlinkat(dir_fd, name.c_str(), flags) == 0 || errno == ENOENT) return FsError{};
                return posix::errno_error(errno, path);
            };
        }
        return fail(step, path, denied(posix::errno_error(err, path), dir_fd, name), std::move(repeat));
    }

    // True when `name` in the top's folder is still the top the walk started
    // on (or when that was never known, as before any check).
    bool names_started(int dir_fd, const std::string& name) const {
        if (!_started) return true;
        const std::optional<posix::EntryId> now = posix::entry_id(dir_fd, name.c_str());
        return now && posix::same_entry(*now, *_started);
    }

    void went(bool top) {
        if (top) {
            _top_removed = true;
            return;  // the top folder is not one of its own entries
        }
        _watch.removed_one();
        if (_after_removal) _after_removal();
    }

    // Reads why a permission failure happened while its folder is at hand:
    // a deep path may be past what a path lookup later could reach.
    static FsError denied(FsError error, int dir_fd, const std::string& name) {
        if (error.permission) error.denial = posix::denial_cause_at(dir_fd, name);
        return error;
    }

    // Records a failed step. Returns true when a hook took it (the walk goes
    // on), false when it ends the walk.
    bool fail(Step step, const std::string& path, const FsError& error, Repeat repeat) {
        _error = error;
        _error.path = path;
        _failed = true;
        if (!_hook) return false;
        _hook(TreeStepFailure{step, path, error, std::move(repeat)});
        return true;
    }

    const int _top_parent_fd;
    const std::optional<posix::EntryId> _started;
    const TreeErrorHook& _hook;
    WatchedRemoval _watch;
    const bool _forced;
    const std::function<void()>& _after_removal;
    FsError _error;
    bool _failed = false;
    bool _top_removed = false;
};

// Makes, in each folder it lists, every subfolder owner-accessible; files,
// links and mount points are left alone, failures ignored.
class Unlocking : public posix::TreeVisitor {
public:
    explicit Unlocking(std::stop_token stop) : _stop(std::move(stop)) {}

    bool listed(int dir_fd, const std::vector<WalkEntry>& entries) override {
        if (_stop.stop_requested()) return false;
        unlock_subfolders(dir_fd, entries);
        return true;
    }
    bool leaf(int, const std::string&, const WalkPath&) override { return true; }
    bool left(int, const std::string&, const WalkPath&) override { return true; }
    bool unlisted(int, const std::string&, const WalkPath&, int) override { return true; }
    bool mount_point(const WalkPath&) override { return true; }
    void moved(const WalkPath&) override {}

private:
    std::stop_token _stop;
};

// True when `path` still names the entry `started`.
bool still_names(const std::string& path, const posix::EntryId& started) {
    const std::optional<posix::PathParent> parent = posix::open_parent(path);
    if (!parent) return false;
    const std::optional<posix::EntryId> now = posix::entry_id(parent->fd.get(), parent->name.c_str());
    return now && posix::same_entry(*now, started);
}

// One walk from one opened parent: unlocking (when forced) and removal both
// happen on the folders it holds, so a path renamed meanwhile can neither
// redirect it nor pass for a removed tree.
TreeRemoval remove_opened_tree(const std::string& path, const TreeErrorHook& on_error, RemovalWatch* watch,
                               bool forced, const std::function<void()>& after_removal) {
    TreeRemoval outcome;
    const std::optional<posix::PathParent> parent = posix::open_parent(path);
    if (!parent) {
        outcome.error = posix::errno_error(errno, path);
        return outcome;
    }
    const std::string top = strip_trailing_separators(path, linux_path_rules());
    const std::optional<posix::EntryId> started = posix::entry_id(parent->fd.get(), parent->name.c_str());
    Removal removal(parent->fd.get(), started, on_error, watch, forced, after_removal);
    posix::walk_tree(parent->fd.get(), parent->name, top, removal);
    outcome.error = removal.result(top);
    outcome.top_removed = removal.top_removed();
    if (!outcome.top_removed) outcome.path_moved = !started || !still_names(path, *started);
    return outcome;
}

}  // namespace

TreeRemoval LinuxFileSystem::remove_tree(const std::string& path, const TreeErrorHook& on_error,
                                         RemovalWatch* watch) {
    return remove_opened_tree(path, on_error, watch, false, _after_removal);
}

TreeRemoval LinuxFileSystem::force_remove_tree(const std::string& path, const TreeErrorHook& on_error,
                                               RemovalWatch* watch) {
    return remove_opened_tree(path, on_error, watch, true, _after_removal);
}

void LinuxFileSystem::make_tree_writable(const std::string& path, std::stop_token stop) {
    const std::optional<posix::PathParent> parent = posix::open_parent(path);
    if (!parent) return;
    Unlocking unlocking(std::move(stop));
    posix::walk_tree(parent->fd.get(), parent->name, path, unlocking);
}

}  // namespace quiva
