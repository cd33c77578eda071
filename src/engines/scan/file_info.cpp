#include "engines/scan/file_info.h"

#include "engines/scan/path_rules.h"

#include <algorithm>
#include <utility>

namespace quiva {

FileInfo::FileInfo(std::string name, std::string path, std::uint64_t size, bool is_directory,
                   std::vector<FileInfoPtr> children)
    : size(size), is_directory(is_directory), children(std::move(children)), _name(std::move(name)) {
    set_path(std::move(path));
}

FileInfo::FileInfo(std::shared_ptr<const std::string> dir_prefix, std::string name, std::uint64_t size,
                   bool is_directory)
    : size(size), is_directory(is_directory), _prefix(std::move(dir_prefix)), _name(std::move(name)) {}

FileInfo::~FileInfo() {
    if (children.empty()) return;
    // Children held only by this subtree are emptied one by one before they are
    // released, so no destructor call ever nests.
    std::vector<FileInfoPtr> pending = std::move(children);
    while (!pending.empty()) {
        FileInfoPtr node = std::move(pending.back());
        pending.pop_back();
        if (node && node.use_count() == 1 && !node->children.empty()) {
            for (auto& child : node->children) pending.push_back(std::move(child));
            node->children.clear();
        }
    }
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
    return other.size() == prefix.size() + _name.size() && other.substr(0, prefix.size()) == prefix &&
           other.substr(prefix.size()) == _name;
}

void FileInfo::set_name(std::string name) {
    std::string full = path();
    _name = std::move(name);
    set_path(std::move(full));
}

void FileInfo::set_path(std::string path) {
    _path_is_prefix = false;
    if (path.size() >= _name.size() && std::string_view(path).substr(path.size() - _name.size()) == _name) {
        path.resize(path.size() - _name.size());
        _prefix = path.empty() ? nullptr : std::make_shared<const std::string>(std::move(path));
    } else {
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
    auto& kids = node.children;
    const auto keep_end = std::stable_partition(kids.begin(), kids.end(), [&](const FileInfoPtr& c) {
        return !(c && c->path_equals(path));
    });
    const std::size_t removed = static_cast<std::size_t>(kids.end() - keep_end);
    // Released outside the vector so a large removed subtree frees iteratively.
    std::vector<FileInfoPtr> gone(std::make_move_iterator(keep_end), std::make_move_iterator(kids.end()));
    kids.erase(keep_end, kids.end());
    return removed;
}

std::size_t remove_path_from_tree(const FileInfoPtr& root, std::string_view path) {
    if (!root) return 0;
    std::size_t removed = 0;
    std::vector<FileInfo*> pending{root.get()};
    while (!pending.empty()) {
        FileInfo* node = pending.back();
        pending.pop_back();
        if (node->children.empty()) continue;
        removed += remove_children_with_path(*node, path);
        // Reverse push keeps the children's order of visiting.
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
            if (*it && (*it)->is_directory) pending.push_back(it->get());
        }
    }
    return removed;
}

namespace {

bool is_component_prefix(const std::string& dir, const std::string& target, char sep) {
    if (target.size() <= dir.size() || target.compare(0, dir.size(), dir) != 0) return false;
    return dir.back() == sep || target[dir.size()] == sep;
}

}  // namespace

FileInfoPtr find_node(const FileInfoPtr& root, const std::string& path, const PathRules& rules) {
    if (!root) return nullptr;
    const std::string target = normalise_path(path, rules);
    std::string root_norm = normalise_path(root->path(), rules);
    if (root_norm == target) return root;

    // A child's normal form is its parent's joined with its name (names hold no
    // separator), so only directories on the way to the target can contain it;
    // the depth-first order among the rest is unchanged.
    struct Item {
        FileInfoPtr node;
        std::string norm;
    };
    std::vector<Item> pending;
    auto push_children = [&](const FileInfo& node, const std::string& norm) {
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) {
            if (!*it) continue;
            pending.push_back({*it, normalise_path(join_path(norm, (*it)->name(), rules), rules)});
        }
    };
    push_children(*root, root_norm);
    while (!pending.empty()) {
        Item item = std::move(pending.back());
        pending.pop_back();
        if (item.norm == target) return item.node;
        if (item.node->is_directory && is_component_prefix(item.norm, target, rules.separator)) {
            push_children(*item.node, item.norm);
        }
    }
    return nullptr;
}

FileInfoPtr find_node(const FileInfoPtr& root, const std::string& path) {
    return find_node(root, path, native_path_rules());
}

}  // namespace quiva
