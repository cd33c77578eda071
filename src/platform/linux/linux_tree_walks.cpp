#include "platform/linux/linux_file_system.h"

#include "platform/linux/posix_dir_entries.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quiva {
namespace {

using Step = TreeStepFailure::Step;

// One open folder of a walk. The walk keeps an explicit stack of these, so a
// deep chain of folders costs descriptors, never call-stack depth.
struct OpenDir {
    int fd = -1;
    std::string name;  // within the parent frame; empty for the top folder
    std::string path;
    std::vector<posix::DirEntry> entries;
    std::size_t next = 0;
};

// Lets the owner remove entries of the folder `dir_fd`: on POSIX the right to
// remove an entry lies in the folder that holds it.
void make_dir_fd_owner_writable(int dir_fd) {
    struct stat st {};
    if (fstat(dir_fd, &st) == 0 && !(st.st_mode & S_IWUSR)) fchmod(dir_fd, (st.st_mode & 07777) | S_IWUSR);
}

class TreeRemoval {
public:
    TreeRemoval(const std::string& path, const TreeErrorHook& hook) : _top(path), _hook(hook) {}
    ~TreeRemoval() {
        for (OpenDir& d : _stack) close(d.fd);
    }

    FsError run() {
        if (!open_into(AT_FDCWD, _top, "", _top)) return _error;
        while (!_stack.empty()) {
            OpenDir& dir = _stack.back();
            if (dir.next < dir.entries.size()) {
                const posix::DirEntry entry = dir.entries[dir.next++];
                const int dir_fd = dir.fd;
                const std::string child = dir.path + "/" + entry.name;
                if (entry.is_dir) {
                    if (!open_into(dir_fd, entry.name, entry.name, child)) return _error;
                } else if (!remove_entry(dir_fd, entry.name, child, 0, Step::remove_file)) {
                    return _error;
                }
                continue;
            }
            OpenDir done = std::move(dir);
            _stack.pop_back();
            close(done.fd);
            if (_stack.empty()) {
                if (!remove_top()) return _error;
            } else if (!remove_entry(_stack.back().fd, done.name, done.path, AT_REMOVEDIR, Step::remove_dir)) {
                return _error;
            }
        }
        return _failed ? _error : FsError{};
    }

private:
    // Opens and lists a folder and pushes it. On failure the hook, if any, is
    // told, and the folder itself is still removed if it can be. Returns
    // whether the walk goes on.
    bool open_into(int parent_fd, const std::string& open_name, const std::string& name, const std::string& path) {
        if (posix::has_nul(path)) {
            fail(Step::list, path, EINVAL, [](const std::string&) { return posix::errno_error(EINVAL); });
            return false;
        }
        int fd = posix::open_dir_nofollow(parent_fd, open_name);
        if (fd < 0 && !name.empty() && (errno == ENOTDIR || errno == ELOOP)) {
            // Replaced by a file or a link since it was listed: remove it as one.
            return remove_entry(parent_fd, name, path, 0, Step::remove_file);
        }
        OpenDir dir{fd, name, path, {}, 0};
        if (fd >= 0 && posix::read_entries(fd, dir.entries)) {
            _stack.push_back(std::move(dir));
            return true;
        }
        const int err = errno;
        if (fd >= 0) close(fd);
        auto repeat = [parent_fd, open_name](const std::string&) {
            int again = posix::open_dir_nofollow(parent_fd, open_name);
            if (again < 0) return posix::errno_error(errno);
            close(again);
            return FsError{};
        };
        if (!fail(Step::list, path, err, repeat)) return false;
        // Hooked: like the listing, the folder's own removal is still attempted.
        if (name.empty()) return remove_top();
        return remove_entry(parent_fd, name, path, AT_REMOVEDIR, Step::remove_dir);
    }

    bool remove_entry(int dir_fd, const std::string& name, const std::string& path, int flags, Step step) {
        if (unlinkat(dir_fd, name.c_str(), flags) == 0) return true;
        auto repeat = [dir_fd, name, flags](const std::string&) {
            make_dir_fd_owner_writable(dir_fd);
            return unlinkat(dir_fd, name.c_str(), flags) == 0 ? FsError{} : posix::errno_error(errno);
        };
        return fail(step, path, errno, repeat);
    }

    bool remove_top() {
        if (rmdir(_top.c_str()) == 0) return true;
        auto repeat = [top = _top](const std::string&) {
            return rmdir(top.c_str()) == 0 ? FsError{} : posix::errno_error(errno);
        };
        return fail(Step::remove_dir, _top, errno, repeat);
    }

    // Records a failed step. Returns true when a hook took it (the walk goes
    // on), false when it ends the walk.
    bool fail(Step step, const std::string& path, int err, std::function<FsError(const std::string&)> repeat) {
        _error = posix::errno_error(err, path);
        _failed = true;
        if (!_hook) return false;
        _hook(TreeStepFailure{step, path, _error, std::move(repeat)});
        return true;
    }

    std::string _top;
    const TreeErrorHook& _hook;
    std::vector<OpenDir> _stack;
    FsError _error;
    bool _failed = false;
};

}  // namespace

FsError LinuxFileSystem::remove_tree(const std::string& path, const TreeErrorHook& on_error) {
    return TreeRemoval(path, on_error).run();
}

void LinuxFileSystem::make_tree_writable(const std::string& path) {
    if (posix::has_nul(path)) return;
    std::vector<int> pending;
    int top = posix::open_dir_nofollow(AT_FDCWD, path);
    if (top >= 0) pending.push_back(top);
    std::vector<posix::DirEntry> entries;
    while (!pending.empty()) {
        int fd = pending.back();
        pending.pop_back();
        if (posix::read_entries(fd, entries)) {
            for (const auto& e : entries)
                if (e.is_dir) posix::make_entry_owner_writable(fd, e.name);
            for (const auto& e : entries)
                if (!e.is_dir && !e.is_link) posix::make_entry_owner_writable(fd, e.name);
            for (const auto& e : entries) {
                if (!e.is_dir) continue;
                int sub = posix::open_dir_nofollow(fd, e.name);
                if (sub >= 0) pending.push_back(sub);
            }
        }
        close(fd);
    }
}

}  // namespace quiva
