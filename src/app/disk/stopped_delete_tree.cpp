/*
 * Corrects a scan tree in place after part of a folder was deleted. It walks from the root to the
 * folder by path text, works out how many bytes and entries went, swaps in the remaining children,
 * and takes the difference off every node on that walk.
 */
#include "app/disk/stopped_delete_tree.h"

#include "engines/scan/tree_edit.h"

#include <algorithm>
#include <vector>

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// True when `path` lies below the folder `folder` (by text).
bool lies_below(const std::string& folder, const std::string& path) {
    // The character after the prefix decides: "/a/b" holds "/a/b/c" but not "/a/bc". A folder that
    // itself ends in a separator, such as "/", needs no further one.
    if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return false;
    return is_separator(folder.back()) || is_separator(path[folder.size()]);
}

// The nodes from `root` down to the one whose path is `path`; empty when absent.
std::vector<quiva::FileInfo*> chain_to(const quiva::FileInfoPtr& root, const std::string& path) {
    std::vector<quiva::FileInfo*> chain;
    quiva::FileInfo* node = root.get();
    while (node) {
        chain.push_back(node);
        if (node->path_equals(path)) return chain;
        quiva::FileInfo* next = nullptr;
        for (const quiva::FileInfoPtr& child : node->children) {
            if (!child->is_directory) continue;
            const std::string child_path = child->path();
            if (child_path == path || lies_below(child_path, path)) {
                next = child.get();
                break;
            }
        }
        // Stays null when no child folder leads towards the path, which ends the loop and returns
        // an empty chain.
        node = next;
    }
    return {};
}

}  // namespace

void keep_only_remains(const quiva::FileInfoPtr& root, const std::string& path, const quiva::FileInfoPtr& remains) {
    if (!root || !remains) return;
    if (!root->path_equals(path) && !lies_below(root->path(), path)) return;
    const std::vector<quiva::FileInfo*> chain = chain_to(root, path);
    if (chain.empty()) return;
    quiva::FileInfo& folder = *chain.back();
    // A folder of 100 bytes with 30 left gives 70, and a parent of 500 then drops to 430. The
    // unsigned sizes are compared first so that nothing wraps below zero.
    const std::uint64_t went = folder.size > remains->size ? folder.size - remains->size : 0;
    const std::uint32_t items_left = quiva::count_entries_below(*remains);
    // Signed, since the fresh count may exceed the old one, in which case the counts above grow. A
    // folder without a known count yields 0 and leaves them alone.
    const std::int64_t items_went = std::int64_t{folder.items().value_or(items_left)} - items_left;
    folder.children = remains->children.items();
    for (quiva::FileInfo* node : chain) {
        node->size = node->size > went ? node->size - went : 0;
        // The count of what is left has no allocated space.
        node->usage = quiva::FileInfo::kUnknownUsage;
        if (const auto items = node->items())
            node->set_items(static_cast<std::uint32_t>(std::max<std::int64_t>(0, std::int64_t{*items} - items_went)));
    }
}
