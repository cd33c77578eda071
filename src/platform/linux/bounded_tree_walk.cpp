#include "platform/linux/bounded_tree_walk.h"

#include "platform/descriptor_budget.h"
#include "platform/linux/posix_dir_entries.h"
#include "platform/linux/unique_fd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace quiva::posix {

bool WalkEntry::is_dir() const { return S_ISDIR(id.mode); }

std::string WalkPath::str() const {
    std::size_t size = _top.size() + (_last ? _last->size() + 1 : 0);
    for (std::size_t i = 1; i < _depth; ++i) size += _names[i].size() + 1;
    std::string path;
    path.reserve(size);
    path += _top;
    for (std::size_t i = 1; i < _depth; ++i) (path += '/') += _names[i];
    if (_last) (path += '/') += *_last;
    return path;
}

namespace {

int open_folder(int dir_fd, const char* name) {
    return openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// A folder being walked; its name is kept beside it in Walk::_names.
struct Frame {
    UniqueFd fd;  // closed while the folder is outside the open window
    EntryId id;
    std::vector<WalkEntry> entries;
    std::size_t next = 0;
};

class Walk {
public:
    Walk(int parent_fd, const std::string& top, TreeVisitor& visitor)
        : _parent_fd(parent_fd), _top(top), _visitor(visitor) {}

    bool run(const std::string& name) {
        if (name.empty()) return _visitor.mount_point(top_path());  // "/" itself
        const std::optional<EntryId> parent = entry_id(_parent_fd, "");
        const std::optional<EntryId> top = parent ? entry_id(_parent_fd, name.c_str()) : std::nullopt;
        if (!top) {
            const int err = errno;
            return _visitor.unlisted(_parent_fd, name, top_path(), err) && _visitor.left(_parent_fd, name, top_path());
        }
        if (is_mount_point_in(*parent, *top)) return _visitor.mount_point(top_path());
        _mount = *parent;
        return enter(_parent_fd, name, false) && loop();
    }

private:
    WalkPath top_path() const { return WalkPath(_top, _names, 0); }
    // The entry `name` of the folder on top of the stack, or the top itself.
    WalkPath child_path(const std::string& name) const {
        return _stack.empty() ? top_path() : WalkPath(_top, _names, _stack.size(), &name);
    }

    // Opens, checks and lists a folder and pushes it. A folder that cannot be
    // opened or listed goes to the visitor, then gets one more try.
    bool enter(int dir_fd, const std::string& name, bool retried) {
        Frame frame{UniqueFd(open_folder(dir_fd, name.c_str())), {}, {}, 0};
        int err = frame.fd.valid() ? 0 : errno;
        if (err == 0) {
            std::optional<EntryId> opened = entry_id(frame.fd.get(), "");
            if (!opened) {
                err = errno;
            } else if (is_mount_point_in(_mount, *opened)) {
                return _visitor.mount_point(child_path(name));  // mounted since it was listed
            } else {
                frame.id = *opened;
                if (!list(frame)) err = errno;
            }
        }
        if (err == 0) {
            if (!_visitor.listed(frame.fd.get(), frame.entries)) return false;
            push(std::move(frame), name);
            return true;
        }
        frame.fd.reset();
        // Replaced by a file or a link since it was listed: it goes as one.
        if (!_stack.empty() && (err == ENOTDIR || err == ELOOP)) return _visitor.leaf(dir_fd, name, child_path(name));
        if (retried) return _visitor.left(dir_fd, name, child_path(name));
        return _visitor.unlisted(dir_fd, name, child_path(name), err) && enter(dir_fd, name, true);
    }

    bool list(Frame& frame) {
        std::vector<DirEntry> names;
        if (!read_entries(frame.fd.get(), names)) return false;
        frame.entries.reserve(names.size());
        for (DirEntry& n : names) {
            WalkEntry entry{std::move(n.name), {}, false};
            if (std::optional<EntryId> id = entry_id(frame.fd.get(), entry.name.c_str())) {
                entry.id = *id;
                entry.mount_point = is_mount_point_in(frame.id, *id);
            } else if (errno == ENOENT) {
                continue;  // gone already
            }
            frame.entries.push_back(std::move(entry));
        }
        return true;
    }

    void push(Frame frame, const std::string& name) {
        _stack.push_back(std::move(frame));
        _names.push_back(name);
        if (_stack.size() - _first_open > descriptor_budget().removal) _stack[_first_open++].fd.reset();
    }

    bool loop() {
        while (!_stack.empty()) {
            Frame& dir = _stack.back();
            if (dir.next < dir.entries.size()) {
                const WalkEntry& entry = dir.entries[dir.next++];
                const int dir_fd = dir.fd.get();
                const std::string name = entry.name;
                bool go_on;
                if (entry.mount_point) {
                    go_on = _visitor.mount_point(child_path(name));
                } else if (entry.is_dir()) {
                    go_on = enter(dir_fd, name, false);
                } else {
                    go_on = _visitor.leaf(dir_fd, name, child_path(name));
                }
                if (!go_on) return false;
                continue;
            }
            Frame done = std::move(dir);
            _stack.pop_back();
            int parent_fd = _parent_fd;
            if (!_stack.empty()) {
                if (!_stack.back().fd.valid() && !reopen_parent(done.fd.get())) {
                    _visitor.moved(WalkPath(_top, _names, _stack.size()));
                    return false;
                }
                parent_fd = _stack.back().fd.get();
            }
            done.fd.reset();
            const std::string name = std::move(_names.back());
            _names.pop_back();
            if (!_visitor.left(parent_fd, name, child_path(name))) return false;
        }
        return true;
    }

    // Reopens the folder on top of the stack as the parent of `child_fd`,
    // accepting it only if it is still the same folder.
    bool reopen_parent(int child_fd) {
        Frame& parent = _stack.back();
        UniqueFd fd(openat(child_fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd.valid()) return false;
        const std::optional<EntryId> id = entry_id(fd.get(), "");
        if (!id || !same_entry(*id, parent.id)) return false;
        parent.fd = std::move(fd);
        _first_open = _stack.size() - 1;
        return true;
    }

    const int _parent_fd;
    const std::string& _top;
    TreeVisitor& _visitor;
    EntryId _mount;
    std::vector<Frame> _stack;
    std::vector<std::string> _names;  // the name of each folder on the stack
    std::size_t _first_open = 0;      // frames below this index are closed
};

}  // namespace

bool walk_tree(int parent_fd, const std::string& name, const std::string& path, TreeVisitor& visitor) {
    return Walk(parent_fd, path, visitor).run(name);
}

}  // namespace quiva::posix
