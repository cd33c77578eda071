#pragma once

#include "platform/linux/entry_identity.h"

#include <string>
#include <vector>

namespace quiva::posix {

// One entry of a listed folder, with its identity when it could be read.
struct WalkEntry {
    std::string name;
    EntryId id;
    bool mount_point = false;  // a mount point: never entered, changed or removed

    bool is_dir() const;
};

// The path of what the walk meets, spelled out only when asked: building
// every path up front costs time and memory that grow with the square of
// the depth.
class WalkPath {
public:
    // `names` are the top's name and the folders below it; the path is
    // `top` followed by names[1..depth) and then `last`, when given.
    WalkPath(const std::string& top, const std::vector<std::string>& names, std::size_t depth,
             const std::string* last = nullptr)
        : _top(top), _names(names), _depth(depth), _last(last) {}

    std::string str() const;

private:
    const std::string& _top;
    const std::vector<std::string>& _names;
    std::size_t _depth;
    const std::string* _last;
};

// What a walk meets. Each call returns true to go on, false to end the walk.
class TreeVisitor {
public:
    virtual ~TreeVisitor() = default;
    // A folder was opened and listed; `dir_fd` stays open during the call.
    virtual bool listed(int dir_fd, const std::vector<WalkEntry>& entries) = 0;
    // An entry that is not a folder (file, link, FIFO, socket, device node).
    virtual bool leaf(int dir_fd, const std::string& name, const WalkPath& path) = 0;
    // A folder after its content, named `name` in the open folder `parent_fd`.
    virtual bool left(int parent_fd, const std::string& name, const WalkPath& path) = 0;
    // A folder that could not be opened or listed (errno `err`). On true the
    // walk tries to open it once more, then goes on as for a folder it left.
    virtual bool unlisted(int parent_fd, const std::string& name, const WalkPath& path, int err) = 0;
    // A mount point, the top folder included: neither entered nor left.
    virtual bool mount_point(const WalkPath& path) = 0;
    // A folder was moved elsewhere while the walk was below it; the walk ends.
    virtual void moved(const WalkPath& path) = 0;
};

// Walks the folder `name` of the open folder `parent_fd` depth first: each
// folder's entries in listing order, a subfolder's whole content before the
// next entry. Never follows a symbolic link, never leaves the mount the top
// folder is on. Keeps descriptor_budget().removal folders open at most,
// besides the top's parent; deeper ones are closed and reopened through ".."
// on the way back up, checked by device and inode. `path` names the top in
// what the visitor is told. Returns false when the visitor or a moved folder
// ended the walk. Time and memory grow linearly with the number of entries
// and the depth.
bool walk_tree(int parent_fd, const std::string& name, const std::string& path, TreeVisitor& visitor);

}  // namespace quiva::posix
