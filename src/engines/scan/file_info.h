#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quiva {

struct PathRules;
class FileInfo;
class ScanArena;

// Trees are held by several owners at once (the current result, the listed
// node, the per-drive cache) and pruned in place, so nodes are shared: a node
// someone still holds stays valid, with its children, after it is pruned away.
using FileInfoPtr = std::shared_ptr<FileInfo>;

// The children of a node, used like a vector of FileInfoPtr. For a node of a
// scan they stay in the scan's compact storage until first used; then one
// handle per child is made, once, and edits (pruning) apply to those. A tree is
// used by one thread at a time.
class ChildList {
public:
    using value_type = FileInfoPtr;
    using iterator = std::vector<FileInfoPtr>::iterator;
    using const_iterator = std::vector<FileInfoPtr>::const_iterator;
    using reverse_iterator = std::vector<FileInfoPtr>::reverse_iterator;
    using const_reverse_iterator = std::vector<FileInfoPtr>::const_reverse_iterator;
    using size_type = std::size_t;

    ChildList() = default;
    ChildList(std::vector<FileInfoPtr> items) : _items(std::move(items)) {}
    ChildList& operator=(std::vector<FileInfoPtr> items);

    std::size_t size() const;
    bool empty() const { return size() == 0; }

    std::vector<FileInfoPtr>& items() { return made(); }
    const std::vector<FileInfoPtr>& items() const { return made(); }

    FileInfoPtr& operator[](std::size_t i) { return made()[i]; }
    const FileInfoPtr& operator[](std::size_t i) const { return made()[i]; }
    FileInfoPtr& at(std::size_t i) { return made().at(i); }
    const FileInfoPtr& at(std::size_t i) const { return made().at(i); }
    FileInfoPtr& front() { return made().front(); }
    FileInfoPtr& back() { return made().back(); }
    iterator begin() { return made().begin(); }
    iterator end() { return made().end(); }
    const_iterator begin() const { return made().begin(); }
    const_iterator end() const { return made().end(); }
    reverse_iterator rbegin() { return made().rbegin(); }
    reverse_iterator rend() { return made().rend(); }
    const_reverse_iterator rbegin() const { return made().rbegin(); }
    const_reverse_iterator rend() const { return made().rend(); }

    void push_back(FileInfoPtr child) { made().push_back(std::move(child)); }
    iterator erase(const_iterator first, const_iterator last) { return made().erase(first, last); }
    void clear();

    // The scan storage behind a scanned directory's children; null otherwise.
    const ScanArena* arena() const { return _arena.get(); }
    const std::shared_ptr<const ScanArena>& shared_arena() const { return _arena; }
    // Whether no handle has been made yet: the children are read from arena()
    // at node arena_node(), with no edit among them.
    bool only_in_arena() const { return _pending; }
    std::uint32_t arena_node() const { return _node; }

private:
    friend class FileInfo;
    std::vector<FileInfoPtr>& made() const;

    mutable std::vector<FileInfoPtr> _items;
    // For a scanned directory: its storage and node, and the handle owning this
    // list (its path gives the children's); `_pending` until the handles are made.
    std::shared_ptr<const ScanArena> _arena;
    std::uint32_t _node = 0;
    std::uint32_t _items_below = 0;  // fills padding: the node keeps its size
    const FileInfo* _owner = nullptr;
    mutable bool _pending = false;
    bool _items_known = false;
};

// A node of the scan tree.
//
// `name` and `path` are read through name() and path(). Siblings share one copy
// of their directory's path (including its trailing separator), so a node keeps
// only its own name; path() joins the two. Paths are exact bytes.
class FileInfo {
public:
    // A node with its own full path. `children` may be left out.
    FileInfo(std::string name, std::string path, std::uint64_t size, bool is_directory,
             std::vector<FileInfoPtr> children = {});
    // A node inside the directory whose path plus separator is `*dir_prefix`:
    // its path is `*dir_prefix + name`.
    FileInfo(std::shared_ptr<const std::string> dir_prefix, std::string name, std::uint64_t size,
             bool is_directory);

    FileInfo(const FileInfo& other);
    FileInfo(FileInfo&& other) noexcept;
    FileInfo& operator=(const FileInfo& other);
    FileInfo& operator=(FileInfo&& other) noexcept;
    // Releases the subtree without recursion, so a deep chain cannot overflow the stack.
    ~FileInfo();

    // The root of a finished scan held in `arena`.
    static FileInfoPtr scan_root(std::shared_ptr<const ScanArena> arena);

    const std::string& name() const { return _name; }
    std::string path() const;
    // Exact byte comparison with path(), without building the path.
    bool path_equals(std::string_view other) const;
    void set_name(std::string name);
    void set_path(std::string path);

    // "FileInfo(name='…', path='…', size=…, is_directory=True|False, children=…)"
    std::string to_string() const;

    std::uint64_t size = 0;
    // Allocated space of the entry (a folder: of everything below it, each
    // inode once); kUnknownUsage when the tree does not record it.
    static constexpr std::uint64_t kUnknownUsage = ~std::uint64_t(0);
    std::uint64_t usage = kUnknownUsage;
    bool is_directory = false;

private:
    // Beside is_directory so the node stays one allocation size class smaller.
    bool _path_is_prefix = false;  // path() is *_prefix alone

public:
    // Set on the root of a scan that the time limit cut short: folders not yet
    // listed are missing from the totals.
    bool scan_incomplete = false;
    // A folder whose entries the tree does not hold (another file system, or
    // not reached before the time limit): its size says nothing of its contents.
    bool unlisted = false;
    // A folder of a scan that could not be listed: it shows as empty but is not.
    bool unreadable = false;

    ChildList children;

    // Files and folders anywhere below this folder; absent when unknown (not
    // listed by a scan, or read from disk).
    std::optional<std::uint32_t> items() const;
    void set_items(std::optional<std::uint32_t> count);

private:
    friend class ChildList;

    // path() is *_prefix + _name, or *_prefix alone when the name given at
    // construction is not the path's tail.
    std::shared_ptr<const std::string> _prefix;
    std::string _name;
};

template <class... Args>
FileInfoPtr make_file_info(Args&&... args) {
    return std::make_shared<FileInfo>(std::forward<Args>(args)...);
}

// Removes every child of `node` whose path equals `path` (exact bytes); one level.
// Sizes are left as they are. Returns the number of children removed.
std::size_t remove_children_with_path(FileInfo& node, std::string_view path);

// Removes every node whose path equals `path` (exact bytes) from the children of
// `root` and of every directory below it; no size changes. Iterative. Below a
// scanned directory only the folders on the way to `path` are visited (the
// paths of its nodes all extend its own). Returns the number of nodes removed.
std::size_t remove_path_from_tree(const FileInfoPtr& root, std::string_view path);

// The first node, in depth-first order (the root, then children in their order,
// descending only into directories), whose path equals `path` after both are
// normalised by `rules` (separators, ".", "..", trailing separator, and case where
// the platform ignores it). Null when `root` is null or nothing matches. Iterative.
FileInfoPtr find_node(const FileInfoPtr& root, const std::string& path, const PathRules& rules);
// Same, with the rules of the platform this is built for.
FileInfoPtr find_node(const FileInfoPtr& root, const std::string& path);

}  // namespace quiva
