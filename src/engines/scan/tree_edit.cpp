/*
 * Edits a finished scan tree in place when a folder or file goes or is rescanned, so the whole
 * tree need not be built again. Both edits first resolve a path to the chain of nodes from the
 * root down, then use that chain to correct item counts, sizes and allocated space in the folders
 * above, and last move each changed folder to its new place among its siblings. The chain holds
 * raw pointers, so whatever is needed from a node is read before the tree lets go of it.
 */
#include "engines/scan/tree_edit.h"

#include "platform/path_rules.h"

#include <algorithm>

namespace quiva {

namespace {

// Strict comparison, so equal sizes count as in order and a stable sort leaves them alone. Both
// pointers must be non-null.
bool larger(const FileInfoPtr& a, const FileInfoPtr& b) { return a->size > b->size; }

// Keeps `child` at its place in `parent`'s largest-first order after its size changed.
void reorder_child(FileInfo& parent, const FileInfo* child) {
    auto& kids = parent.children.items();
    const auto at = std::find_if(kids.begin(), kids.end(), [&](const FileInfoPtr& c) { return c.get() == child; });
    if (at == kids.end()) return;
    // Taken out before the search, because upper_bound needs the remaining children to be in
    // order. With 90, 40, 50, 40 where the second just shrank, the rest is 90, 50, 40 and the node
    // lands last, after its equal.
    FileInfoPtr moving = std::move(*at);
    kids.erase(at);
    const auto place = std::upper_bound(kids.begin(), kids.end(), moving,
                                        [](const FileInfoPtr& a, const FileInfoPtr& b) { return a->size > b->size; });
    kids.insert(place, std::move(moving));
}

// A folder's allocated space after `gone` of it went; unknown stays unknown,
// and a part of unknown size leaves the rest unknown.
void shrink_usage(FileInfo& folder, std::uint64_t gone) {
    if (folder.usage == FileInfo::kUnknownUsage) return;
    // The unknown marker is an ordinary number to the subtraction below, so it has to be caught
    // first.
    if (gone == FileInfo::kUnknownUsage) {
        folder.usage = FileInfo::kUnknownUsage;
        return;
    }
    folder.usage = folder.usage > gone ? folder.usage - gone : 0;
}

// Moves the item counts of the folders in `chain` by `delta`; unknown counts stay unknown.
void adjust_items(const std::vector<FileInfo*>& chain, std::size_t folders, std::int64_t delta) {
    // Callers pass the chain's length less one, which leaves out the node being removed or
    // replaced.
    for (std::size_t i = 0; i < folders; ++i) {
        FileInfo& above = *chain[i];
        if (const auto items = above.items())
            above.set_items(static_cast<std::uint32_t>(std::max<std::int64_t>(0, std::int64_t{*items} + delta)));
    }
}

// The node itself plus what it holds; an unknown count adds nothing, so such a folder counts as 1.
std::int64_t entries_at(const FileInfo& node) { return 1 + std::int64_t{node.items().value_or(0)}; }

}  // namespace

std::vector<FileInfo*> path_in_tree(const FileInfoPtr& root, const std::string& path, const PathRules& rules) {
    if (!root) return {};
    const std::string root_path = root->path();
    std::vector<FileInfo*> chain{root.get()};
    if (path == root_path) return chain;
    const std::string prefix = child_prefix(root_path, rules);
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return {};
    std::size_t start = prefix.size();
    while (start < path.size()) {
        // Each round matches one name between separators against the children of the last node
        // found; a level without a match gives up the whole chain.
        std::size_t stop = path.find(rules.separator, start);
        if (stop == std::string::npos) stop = path.size();
        const std::string_view name(path.data() + start, stop - start);
        FileInfo* next = nullptr;
        for (const auto& child : chain.back()->children) {
            if (child && child->name() == name) {
                next = child.get();
                break;
            }
        }
        if (next == nullptr) return {};
        chain.push_back(next);
        start = stop + 1;
    }
    return chain;
}

std::optional<std::uint64_t> remove_and_shrink(const FileInfoPtr& root, const std::string& path,
                                               const PathRules& rules) {
    const std::vector<FileInfo*> chain = path_in_tree(root, path, rules);
    if (chain.size() < 2) return std::nullopt;
    // Read now, since removal may free the node and leave the chain's last pointer dangling.
    const std::uint64_t gone = chain.back()->size;
    const std::uint64_t gone_usage = chain.back()->usage;
    adjust_items(chain, chain.size() - 1, -entries_at(*chain.back()));
    FileInfo& folder = *chain[chain.size() - 2];
    remove_children_with_path(folder, path);
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        FileInfo& above = *chain[i];
        above.size = above.size > gone ? above.size - gone : 0;
        shrink_usage(above, gone_usage);
    }
    // Stops one level earlier than the loop above: the folder that lost the child keeps its order,
    // only the folders on the way to it changed size.
    for (std::size_t i = 0; i + 2 < chain.size(); ++i) reorder_child(*chain[i], chain[i + 1]);
    return gone;
}

bool graft_subtree(const FileInfoPtr& root, const FileInfoPtr& subtree, const PathRules& rules) {
    if (!root || !subtree) return false;
    const std::vector<FileInfo*> chain = path_in_tree(root, subtree->path(), rules);
    if (chain.size() < 2 || !chain.back()->is_directory) return false;
    const FileInfo* old = chain.back();
    adjust_items(chain, chain.size() - 1, entries_at(*subtree) - entries_at(*old));
    FileInfo& parent = *chain[chain.size() - 2];
    for (auto& child : parent.children) {
        if (child.get() == old) {
            const std::uint64_t before = child->size;
            const std::uint64_t before_usage = child->usage;
            child = subtree;
            for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
                FileInfo& above = *chain[i];
                // The subtraction is capped so it can't wrap. A folder of 100 whose child goes
                // from 30 to 50 ends at 100 - 30 + 50 = 120.
                above.size = above.size - std::min(above.size, before) + subtree->size;
                shrink_usage(above, before_usage);
                if (above.usage != FileInfo::kUnknownUsage) {
                    if (subtree->usage == FileInfo::kUnknownUsage)
                        above.usage = FileInfo::kUnknownUsage;
                    else
                        above.usage += subtree->usage;
                }
            }
            break;
        }
    }
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        // The chain still ends in the replaced node, so the lowest folder is given the new subtree
        // to move instead.
        const FileInfo* child = i + 2 < chain.size() ? chain[i + 1] : subtree.get();
        reorder_child(*chain[i], child);
    }
    if (subtree->scan_incomplete) root->scan_incomplete = true;
    return true;
}

std::uint32_t count_entries_below(const FileInfo& node) {
    std::uint64_t count = 0;
    std::vector<const FileInfo*> pending{&node};
    while (!pending.empty()) {
        const FileInfo* folder = pending.back();
        pending.pop_back();
        for (const FileInfoPtr& child : folder->children) {
            if (!child) continue;
            ++count;
            if (child->is_directory) pending.push_back(child.get());
        }
    }
    // Counted in 64 bits and capped, so a huge tree reports the largest value rather than
    // wrapping.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, UINT32_MAX));
}

void sort_children_largest_first(FileInfo& node) {
    auto& kids = node.children.items();
    // Empty slots go first because the comparison dereferences both sides.
    std::erase(kids, nullptr);
    if (!std::is_sorted(kids.begin(), kids.end(), larger)) std::stable_sort(kids.begin(), kids.end(), larger);
}

}  // namespace quiva
