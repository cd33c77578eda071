/*
 * Reads a scan node's children for the file list. Null entries are left out, as the sort looks
 * into each child; sizes 5, 9, 5 come out as 9, first 5, second 5.
 */
#include "app/disk/file_list_rows.h"

#include <algorithm>

namespace quiva {

std::vector<FileInfoPtr> children_largest_first(const FileInfo& node) {
    std::vector<FileInfoPtr> children;
    children.reserve(node.children.size());
    for (const auto& child : node.children)
        if (child) children.push_back(child);
    std::stable_sort(children.begin(), children.end(),
                     [](const auto& a, const auto& b) { return a->size > b->size; });
    return children;
}

bool has_children(const FileInfo& node) { return !node.children.empty(); }

}  // namespace quiva
