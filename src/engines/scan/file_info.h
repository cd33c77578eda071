#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quiva {

struct PathRules;
class FileInfo;

// Trees are held by several owners at once (the current result, the listed
// node, the per-drive cache) and pruned in place, so nodes are shared: a node
// someone still holds stays valid, with its children, after it is pruned away.
using FileInfoPtr = std::shared_ptr<FileInfo>;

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

    FileInfo(const FileInfo&) = default;
    FileInfo(FileInfo&&) noexcept = default;
    FileInfo& operator=(const FileInfo&) = default;
    FileInfo& operator=(FileInfo&&) noexcept = default;
    // Releases the subtree without recursion, so a deep chain cannot overflow the stack.
    ~FileInfo();

    const std::string& name() const { return _name; }
    std::string path() const;
    // Exact byte comparison with path(), without building the path.
    bool path_equals(std::string_view other) const;
    void set_name(std::string name);
    void set_path(std::string path);

    // "FileInfo(name='…', path='…', size=…, is_directory=True|False, children=…)"
    std::string to_string() const;

    std::uint64_t size = 0;
    bool is_directory = false;

private:
    // Beside is_directory so the node stays one allocation size class smaller.
    bool _path_is_prefix = false;  // path() is *_prefix alone

public:
    // Set on the root of a scan that the time limit cut short: folders not yet
    // listed are missing from the totals.
    bool scan_incomplete = false;

    std::vector<FileInfoPtr> children;

private:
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
// `root` and of every directory below it; the whole tree is visited and no size
// changes. Iterative. Returns the number of nodes removed.
std::size_t remove_path_from_tree(const FileInfoPtr& root, std::string_view path);

// The first node, in depth-first order (the root, then children in their order,
// descending only into directories), whose path equals `path` after both are
// normalised by `rules` (separators, ".", "..", trailing separator, and case where
// the platform ignores it). Null when `root` is null or nothing matches. Iterative.
FileInfoPtr find_node(const FileInfoPtr& root, const std::string& path, const PathRules& rules);
// Same, with the rules of the platform this is built for.
FileInfoPtr find_node(const FileInfoPtr& root, const std::string& path);

}  // namespace quiva
