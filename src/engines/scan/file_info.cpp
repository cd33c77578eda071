/*
 * Holds a scan tree as shared nodes whose children come out of the scan arena one level at a time.
 * scan_root() makes only the root handle; the first access to a node's children runs made(), which
 * builds one handle per child and leaves each child's own list pending. A list points back to its
 * node, whose path supplies the children's shared prefix, so constructors and assignments must set
 * that owner again. Destruction, pruning and lookup walk the tree with an explicit stack instead
 * of recursion.
 */
#include "engines/scan/file_info.h"

#include "engines/scan/scan_arena.h"
#include "platform/native_paths.h"

#include <algorithm>
#include <utility>

namespace quiva {

ChildList& ChildList::operator=(std::vector<FileInfoPtr> items) {
    _items = std::move(items);
    // With the flag left set, made() would append the scan's children to the given ones.
    _pending = false;
    return *this;
}

// Answers from the arena node while the list is pending, so size() and empty() never make handles.
std::size_t ChildList::size() const {
    if (_pending) return _arena->node(_node).child_count;
    return _items.size();
}

void ChildList::clear() {
    _items.clear();
    _pending = false;
}

// Const because reading children may trigger it: the handles and the pending flag are mutable. The
// flag falls only after the loop, and later calls return the same vector, edits included.
std::vector<FileInfoPtr>& ChildList::made() const {
    if (!_pending) return _items;
    const ScanArena& arena = *_arena;
    const TreeNode& dir = arena.node(_node);
    // One string serves all siblings. It is built from the owner's path, so `_owner` must point at
    // the live node that holds this list.
    auto prefix = std::make_shared<const std::string>(child_prefix(_owner->path(), arena.rules));
    _items.reserve(dir.child_count);
    for (std::uint32_t k = 0; k < dir.child_count; ++k) {
        // A folder's children lie side by side in the arena: with first_child 40 and child_count 3
        // they are nodes 40, 41 and 42.
        const std::uint32_t index = dir.first_child + k;
        const TreeNode& child = arena.node(index);
        auto handle = std::make_shared<FileInfo>(prefix, std::string(arena.name(child.name_ref())), child.size,
                                                 child.is_directory());
        handle->unlisted = child.is_directory() && !child.listed();
        handle->unreadable = child.unreadable();
        if (arena.records_usage()) handle->usage = arena.usage(index);
        if (child.is_directory()) handle->set_items(arena.items_below(index));
        // Only the link to the arena is stored, so the grandchildren get handles when this child's
        // list is first used. A child without children keeps no arena.
        if (child.child_count > 0) {
            handle->children._arena = _arena;
            handle->children._node = index;
            handle->children._pending = true;
        }
        _items.push_back(std::move(handle));
    }
    _pending = false;
    return _items;
}

FileInfo::FileInfo(std::string name, std::string path, std::uint64_t size, bool is_directory,
                   std::vector<FileInfoPtr> children)
    : size(size), is_directory(is_directory), children(std::move(children)), _name(std::move(name)) {
    // `this->` is needed: the parameter of the same name hides the member and has already been
    // moved from. set_path() must come after `_name` is set, since it compares the path's tail
    // with it.
    this->children._owner = this;
    set_path(std::move(path));
}

FileInfo::FileInfo(std::shared_ptr<const std::string> dir_prefix, std::string name, std::uint64_t size,
                   bool is_directory)
    : size(size), is_directory(is_directory), _prefix(std::move(dir_prefix)), _name(std::move(name)) {
    children._owner = this;
}

FileInfo::FileInfo(const FileInfo& other)
    : size(other.size),
      usage(other.usage),
      is_directory(other.is_directory),
      _path_is_prefix(other._path_is_prefix),
      scan_incomplete(other.scan_incomplete),
      unlisted(other.unlisted),
      unreadable(other.unreadable),
      children(other.children),
      _prefix(other._prefix),
      _name(other._name) {
    // The copied list still names the source node as its owner. Made children are shared with the
    // source, while a pending list will make handles of its own.
    children._owner = this;
}

FileInfo::FileInfo(FileInfo&& other) noexcept
    : size(other.size),
      usage(other.usage),
      is_directory(other.is_directory),
      _path_is_prefix(other._path_is_prefix),
      scan_incomplete(other.scan_incomplete),
      unlisted(other.unlisted),
      unreadable(other.unreadable),
      children(std::move(other.children)),
      _prefix(std::move(other._prefix)),
      _name(std::move(other._name)) {
    children._owner = this;
}

FileInfo& FileInfo::operator=(const FileInfo& other) {
    if (this != &other) {
        // The full copy is taken before anything here changes, so a failed allocation leaves this
        // node as it was, and `other` may even sit in the subtree that the assignment releases.
        FileInfo copy(other);
        *this = std::move(copy);
    }
    return *this;
}

FileInfo& FileInfo::operator=(FileInfo&& other) noexcept {
    size = other.size;
    usage = other.usage;
    is_directory = other.is_directory;
    _path_is_prefix = other._path_is_prefix;
    scan_incomplete = other.scan_incomplete;
    unlisted = other.unlisted;
    unreadable = other.unreadable;
    children = std::move(other.children);
    // The list assignment brought over the other node's owner pointer.
    children._owner = this;
    _prefix = std::move(other._prefix);
    _name = std::move(other._name);
    return *this;
}

FileInfo::~FileInfo() {
    if (children._items.empty()) return;
    // Children held only by this subtree are emptied one by one before they are
    // released, so no destructor call ever nests.
    std::vector<FileInfoPtr> pending = std::move(children._items);
    while (!pending.empty()) {
        FileInfoPtr node = std::move(pending.back());
        pending.pop_back();
        // A count of 1 means only this loop holds the node. One held elsewhere keeps its children.
        // In a chain A, B, C, destroying A takes B, moves C to `pending`, frees B with an empty
        // list, then frees C.
        if (node && node.use_count() == 1 && !node->children._items.empty()) {
            for (auto& child : node->children._items) pending.push_back(std::move(child));
            node->children._items.clear();
        }
    }
}

FileInfoPtr FileInfo::scan_root(std::shared_ptr<const ScanArena> arena) {
    const TreeNode& root = arena->node(ScanArena::kRoot);
    auto handle = std::make_shared<FileInfo>(directory_name(arena->root_path, arena->rules), arena->root_path,
                                             root.size, true);
    handle->unreadable = root.unreadable();
    if (arena->records_usage()) handle->usage = arena->usage(ScanArena::kRoot);
    handle->set_items(arena->items_below(ScanArena::kRoot));
    if (root.child_count > 0) {
        handle->children._node = ScanArena::kRoot;
        handle->children._pending = true;
        // Moved last, because `root` refers into the arena and the lines above still read from it.
        handle->children._arena = std::move(arena);
    }
    return handle;
}

std::optional<std::uint32_t> FileInfo::items() const {
    if (!children._items_known) return std::nullopt;
    return children._items_below;
}

void FileInfo::set_items(std::optional<std::uint32_t> count) {
    children._items_known = count.has_value();
    // The 0 stored for an unknown count is told apart from a real 0 by the flag.
    children._items_below = count.value_or(0);
}

std::string FileInfo::path() const {
    if (!_prefix) return _name;
    if (_path_is_prefix) return *_prefix;
    std::string out;
    out.reserve(_prefix->size() + _name.size());
    out.append(*_prefix).append(_name);
    return out;
}

bool FileInfo::path_equals(std::string_view other) const {
    if (!_prefix) return other == _name;
    const std::string& prefix = *_prefix;
    if (_path_is_prefix) return other == prefix;
    // The length test rejects most mismatches cheaply and keeps both substr() calls in range.
    return other.size() == prefix.size() + _name.size() && other.substr(0, prefix.size()) == prefix &&
           other.substr(prefix.size()) == _name;
}

void FileInfo::set_name(std::string name) {
    // The path is built from the old name, so it must be read before the name changes. Renaming
    // "/a/b" to "c" leaves the path at "/a/b".
    std::string full = path();
    _name = std::move(name);
    set_path(std::move(full));
}

void FileInfo::set_path(std::string path) {
    _path_is_prefix = false;
    // Name "b" with path "/a/b" leaves the prefix "/a/". A path equal to the name needs no prefix
    // at all.
    if (path.size() >= _name.size() && std::string_view(path).substr(path.size() - _name.size()) == _name) {
        path.resize(path.size() - _name.size());
        _prefix = path.empty() ? nullptr : std::make_shared<const std::string>(std::move(path));
    } else {
        // The name is not the tail, so the whole path is kept. An empty path also lands here when
        // the name is not empty; a null prefix would make path() return the name.
        _prefix = std::make_shared<const std::string>(std::move(path));
        _path_is_prefix = true;
    }
}

std::string FileInfo::to_string() const {
    return "FileInfo(name='" + _name + "', path='" + path() + "', size=" + std::to_string(size) +
           ", is_directory=" + (is_directory ? "True" : "False") +
           ", children=" + std::to_string(children.size()) + ")";
}

std::size_t remove_children_with_path(FileInfo& node, std::string_view path) {
    // Asking for the items turns a pending list into handles, so the removal edits those and the
    // arena stays unchanged.
    auto& kids = node.children.items();
    const auto keep_end = std::stable_partition(kids.begin(), kids.end(), [&](const FileInfoPtr& c) {
        return !(c && c->path_equals(path));
    });
    // Counted now, because the erase below invalidates `keep_end`.
    const std::size_t removed = static_cast<std::size_t>(kids.end() - keep_end);
    // Released outside the vector so a large removed subtree frees iteratively.
    std::vector<FileInfoPtr> gone(std::make_move_iterator(keep_end), std::make_move_iterator(kids.end()));
    kids.erase(keep_end, kids.end());
    return removed;
}

std::size_t remove_path_from_tree(const FileInfoPtr& root, std::string_view path) {
    if (!root) return 0;
    constexpr std::size_t kUnknown = std::string_view::npos;
    std::size_t removed = 0;
    // With each folder, where its children's names start in `path` when that is
    // known (a scanned folder on the way to it).
    std::vector<std::pair<FileInfo*, std::size_t>> pending{{root.get(), kUnknown}};
    while (!pending.empty()) {
        auto [node, offset] = pending.back();
        pending.pop_back();
        if (node->children.empty()) continue;
        const ScanArena* arena = node->children.arena();
        // A list without an arena may hold nodes with unrelated paths, so every folder below it
        // has to be visited.
        if (!arena) {
            removed += remove_children_with_path(*node, path);
            // Reverse push keeps the children's order of visiting.
            for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
                if (*it && (*it)->is_directory) pending.emplace_back(it->get(), kUnknown);
            }
            continue;
        }
        if (offset == kUnknown) {
            // Needed only where the walk enters scanned storage; folders below it receive their
            // offset from the parent.
            const std::string prefix = child_prefix(node->path(), arena->rules);
            if (path.substr(0, prefix.size()) != prefix) continue;
            offset = prefix.size();
        }
        const std::string_view rest = path.substr(offset);
        const std::size_t cut = rest.find(arena->rules.separator);
        // No separator is left, so the target can only be a direct child of this folder.
        if (cut == std::string_view::npos) {
            removed += remove_children_with_path(*node, path);
            continue;
        }
        const std::string_view next = rest.substr(0, cut);
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
            // For "/data/x/y.txt" under "/data" the offset is 6 and `next` is "x". The child gets
            // 6 + 1 + 1 = 8, where "y.txt" starts.
            if (*it && (*it)->is_directory && (*it)->name() == next) pending.emplace_back(it->get(), offset + cut + 1);
        }
    }
    return removed;
}

namespace {

bool is_component_prefix(const std::string& dir, const std::string& target, char sep) {
    if (target.size() <= dir.size() || target.compare(0, dir.size(), dir) != 0) return false;
    // The match must end at a component border: "/a" leads to "/a/b" but not to "/ab". A root such
    // as "/" already ends in the separator.
    return dir.back() == sep || target[dir.size()] == sep;
}

// A name that joins to its parent's normal form as plain text: no separator,
// not "." or "..", not empty.
bool is_plain_name(std::string_view name, const PathRules& rules) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        if (c == rules.separator || (rules.windows && c == '/')) return false;
    }
    return true;
}

bool same_component(std::string_view name, std::string_view component, const PathRules& rules) {
    if (name.size() != component.size()) return false;
    if (!rules.case_insensitive) return name == component;
    // Only ASCII letters of `name` are lowered. `component` is compared as it stands, so it must
    // come from an already normalised path.
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != component[i]) return false;
    }
    return true;
}

}  // namespace

FileInfoPtr find_node(const FileInfoPtr& root, const std::string& path, const PathRules& rules) {
    if (!root) return nullptr;
    const std::string target = normalise_path(path, rules);
    const std::string root_norm = normalise_path(root->path(), rules);
    if (root_norm == target) return root;
    // A target outside the root ends the search before any child handle is made.
    if (!is_component_prefix(root_norm, target, rules.separator)) return nullptr;

    // A child's normal form is its parent's joined with its name, so only
    // directories on the way to the target can contain it, and at each level
    // the name must equal the target's next component. The depth-first order
    // among matches is kept; a path never has to be rebuilt per level.
    struct Item {
        FileInfoPtr node;
        std::size_t end;  // where the node's normal form ends in `target`
    };
    const std::size_t root_end = root_norm.size();
    std::vector<Item> pending;
    auto push_children = [&](const FileInfo& node, std::size_t end) {
        std::size_t start = end;
        // After "/a" in "/a/b" the separator is skipped; after "/" the component starts at once.
        // Callers pass an `end` short of the target's size, so the index is valid.
        if (target[start] == rules.separator) ++start;
        std::size_t stop = target.find(rules.separator, start);
        if (stop == std::string::npos) stop = target.size();
        const std::string_view component(target.data() + start, stop - start);
        // Pushed in reverse so that the stack pops children in their own order.
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) {
            const FileInfoPtr& child = *it;
            if (!child) continue;
            if (is_plain_name(child->name(), rules)) {
                if (same_component(child->name(), component, rules)) pending.push_back({child, stop});
                continue;
            }
            // An odd name (made by hand): its normal form, compared as text.
            const std::string norm = normalise_path(join_path(target.substr(0, end), child->name(), rules), rules);
            if (norm == target) {
                pending.push_back({child, target.size()});
            } else if (is_component_prefix(norm, target, rules.separator)) {
                pending.push_back({child, norm.size()});
            }
        }
    };
    push_children(*root, root_end);
    while (!pending.empty()) {
        Item item = std::move(pending.back());
        pending.pop_back();
        // For "/a/b/c" under "/a" the end moves from 2 to 4 for "b" and to 6 for "c", the target's
        // full length. A file can match here, but only folders are opened below.
        if (item.end == target.size()) return item.node;
        if (item.node->is_directory && !item.node->children.empty()) push_children(*item.node, item.end);
    }
    return nullptr;
}

FileInfoPtr find_node(const FileInfoPtr& root, const std::string& path) {
    return find_node(root, path, native_path_rules());
}

}  // namespace quiva
